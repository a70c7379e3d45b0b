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
    // Only a regular file is handed to the reader: a pipe would keep it waiting for a writer.
    const std::string found = platform::FindPathCaseInsensitive(path);
    QImage picture;
    if (!platform::FileExists(found) || !picture.load(platform::ToQtPath(found))) return path;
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
