#pragma once
// Small disk helpers shared by the archive classes, over the platform's
// file layer (engine paths: '\' or '/' separators, drive dropped, looked up
// without regard to case).

#include <cstdint>
#include <ctime>
#include <string>

namespace Tessarine::Core::ZipDiskPath {

// The disk path of an existing file, and of one about to be created.
std::string ExistingPath(const std::string& path);
std::string NewPath(const std::string& path);
// Contains a drive (':') or begins with a separator.
bool IsAbsolute(const std::string& path);
bool IsSeparator(char c);
// Position of the last '\' or '/', or npos.
size_t LastSeparator(const std::string& path);
// Strips trailing white space and separators.
void TrimTrailing(std::string& path);

bool GetFileSize(const std::string& path, uint64_t& size);
// Local last-write time of a file or folder.
bool GetLastWriteTime(const std::string& path, std::tm& out);
// Sets the last-write time from a DOS date (high 16 bits) and time (low 16
// bits) in local time; the last-access time is kept.
bool SetLastWriteTime(const std::string& path, uint32_t dosDateTime);

} // namespace Tessarine::Core::ZipDiskPath
