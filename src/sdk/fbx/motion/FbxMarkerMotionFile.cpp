#include "sdk/fbx/motion/FbxMarkerMotionFile.h"

#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxPathTools.h"

#include <charconv>
#include <cmath>

namespace Tessarine::fbx {

FbxMarkerMotionFile::~FbxMarkerMotionFile() = default;

FbxMarkerFileOutput::~FbxMarkerFileOutput() { Abandon(); }

bool FbxMarkerFileOutput::Begin(const char* path)
{
    Abandon();
    if (path == nullptr || *path == '\0') return false;
    FbxText folder = FbxPathTools::GetFolderName(path);
    if (folder.IsEmpty()) folder = ".";
    mTemporary = FbxPathTools::GenerateTempFileName(folder.GetChars(), "mkrw");
    if (mTemporary.IsEmpty()) return false;
    mFile = FbxFileTools::OpenFile(mTemporary.GetChars(), "wb");
    if (mFile == nullptr) {
        FbxFileTools::Remove(mTemporary.GetChars());
        mTemporary = "";
        return false;
    }
    mPath = path;
    mFailed = false;
    return true;
}

void FbxMarkerFileOutput::Put(const void* data, size_t size)
{
    if (mFile == nullptr || mFailed || size == 0) return;
    if (std::fwrite(data, 1, size, mFile) != size) mFailed = true;
}

bool FbxMarkerFileOutput::Commit()
{
    if (mFile == nullptr) return false;
    bool ok = !mFailed;
    if (std::fclose(mFile) != 0) ok = false;
    mFile = nullptr;
    if (ok) ok = FbxFileTools::Rename(mTemporary.GetChars(), mPath.GetChars());
    if (!ok) FbxFileTools::Remove(mTemporary.GetChars());
    mTemporary = "";
    return ok;
}

void FbxMarkerFileOutput::Abandon()
{
    if (mFile != nullptr) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    if (!mTemporary.IsEmpty()) FbxFileTools::Remove(mTemporary.GetChars());
    mTemporary = "";
}

namespace {

void AppendNonFinite(std::string& out, double value)
{
    if (std::isnan(value)) out += "nan";
    else out += value < 0 ? "-inf" : "inf";
}

} // namespace

void AppendMarkerGeneral(std::string& out, double value)
{
    if (!std::isfinite(value)) return AppendNonFinite(out, value);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

void AppendMarkerFixed(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value)) return AppendNonFinite(out, value);
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        out += "0";
        return;
    }
    out.append(buffer, result.ptr);
}

void AppendMarkerInt(std::string& out, int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace Tessarine::fbx
