#pragma once
// Helpers of the shared routines that need pictures or the screen (hence windows-side code).
#include <string>

namespace core {

// JPG/JPEG and PNG pictures are converted to "Tmp.bmp" in the temporary folder, whose path is
// returned; any other file (or a picture that cannot be read) is returned as given.
std::string ConvertPictureToBitmapFile(const std::string& path);
// The screen width, at most 1024.
int GetCappedScreenWidth();

}  // namespace core
