#include "core/ui/picture_files.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace core {

std::string ConvertPictureToBitmapFile(const std::string& path) {
    const std::string ext = UpperCase(GetFileExtension(path));
    if (ext != "JPG" && ext != "JPEG" && ext != "PNG") return path;
    QImage picture;
    if (!picture.load(platform::ToQtPath(platform::FindPathCaseInsensitive(path)))) return path;
    const std::string bmp = BuildTempFolderPath("Tmp.bmp");
    if (!picture.save(platform::ToQtPath(bmp), "BMP")) return path;
    return bmp;
}

int GetCappedScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 1024;
    return width > 1024 ? 1024 : width;
}

}  // namespace core
