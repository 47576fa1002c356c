#include "sdk/fbx/motion/FbxAoaFile.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxMotionFormats.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <strings.h>

namespace Tessarine::fbx {

namespace {

bool ReadAoaWord(FbxMotionTextFile& file, const char* word)
{
    char token[64];
    return file.ReadToken(token, 63) && strcasecmp(token, word) == 0;
}

} // namespace

FbxAoaFile::FbxAoaFile() : FbxMotionTextFile("AOA", " \t\r\n", "", true, false) {}

FbxAoaFile::~FbxAoaFile() { Close(); }

bool FbxAoaFile::Open(const char* path, const char* mode)
{
    mSize = 0;
    if (path != nullptr && mode != nullptr && mode[0] == 'r') {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (!error) mSize = size;
    }
    return FbxMotionTextFile::Open(path, mode);
}

bool FbxAoaFile::OpenMemory(const void* data, size_t size)
{
    mSize = size;
    return FbxMotionTextFile::OpenMemory(data, size);
}

bool FbxAoaFile::Close() { return FbxMotionTextFile::Close(); }

bool FbxAoaFile::ReadHeader(int32_t& markerCount, FbxTickTime& start, int32_t& frameCount, double& frameRate,
                            double& unitFactor)
{
    if (!Rewind()) return false;
    // Free text until the word "frames".
    char token[1024];
    for (;;) {
        if (AtLineEnd()) {
            if (!NextLine()) return false;
            continue;
        }
        if (!ReadToken(token, 1023)) return false;
        if (strcasecmp(token, "frames") == 0) break;
    }
    int frames = 0, markers = 0;
    double rate = 0.0;
    if (!ReadAoaWord(*this, "=") || !ReadInt(frames) || frames < 0) return false;
    if (!ReadAoaWord(*this, "markers") || !ReadAoaWord(*this, "=") || !ReadInt(markers) || markers < 0) return false;
    if (!ReadAoaWord(*this, "Hz") || !ReadAoaWord(*this, "=") || !ReadDouble(rate, 1.0)) return false;
    if (!(rate > 0.0) || !std::isfinite(rate)) return false;
    mMarkerCount = markers;
    mFrameCount = frames;
    markerCount = markers;
    start = FbxTickTime(0);
    frameCount = frames;
    frameRate = rate;
    unitFactor = 1.0;
    return true;
}

bool FbxAoaFile::ReadMarkerNames(std::vector<FbxText>& names, bool)
{
    // The names are made, not read: the count must still be one the file can back. Every marker of a frame takes
    // a line of at least "0 0 0" and a line end; without frames each marker still takes a byte of the file.
    const uint64_t markers = uint64_t(mMarkerCount);
    if (mFrameCount > 0 ? markers > mSize / 6 + 1 : markers > mSize) return false;
    names.clear();
    for (int32_t i = 0; i < mMarkerCount; ++i) {
        std::string name = "Marker";
        name += std::to_string(int64_t(i) + 1);
        names.emplace_back(name.c_str());
    }
    return true;
}

bool FbxAoaFile::ReadFrame(FbxMarkerFrame& frame, int32_t markerCount, FbxTickTime& time, int32_t& counter,
                           FbxTickTime period, bool exactZeroAsOccluded)
{
    // Grown as the lines are read, never by the declared count up front.
    for (int32_t i = 0; i < markerCount; ++i) {
        double xyz[3];
        if (!NextLine()) return false;
        for (double& value : xyz)
            if (!ReadDouble(value, 1.0)) return false;
        const bool zero = xyz[0] == 0.0 && xyz[1] == 0.0 && xyz[2] == 0.0;
        frame.emplace_back(xyz[0], xyz[1], xyz[2], exactZeroAsOccluded && zero ? 1.0 : 0.0);
    }
    ++counter;
    time = time + period;
    return true;
}

bool FbxAoaFile::WriteHeader(int32_t markerCount, FbxTickTime, int32_t frameCount, double frameRate, double)
{
    return PrintIndented(0, "frames = %d markers = %d Hz = %g\n", frameCount, markerCount, frameRate);
}

bool FbxAoaFile::WriteFrame(const FbxVec4d* entries, int32_t count, FbxTickTime, int32_t)
{
    for (int32_t i = 0; i < count; ++i)
        if (!PrintIndented(0, "%g %g %g\n", entries[i].x, entries[i].y, entries[i].z)) return false;
    return true;
}

bool FbxAoaFile::EndWrite()
{
    const bool good = !HasWriteError();
    return Close() && good;
}

// ---- The AOA and MCD reader and writer ----

FbxFileReaderMcdAoa::FbxFileReaderMcdAoa(FbxManager& manager, int readerId, FbxErrorState* status, bool mcd)
    : FbxFileReaderOptical(manager, readerId, status,
                           mcd ? "Superfluo MCD File Importer" : "Adaptive Optics AOA File Importer",
                           mcd ? "MCD" : "AOA")
{
}

std::unique_ptr<FbxMarkerMotionFile> FbxFileReaderMcdAoa::NewMarkerFile() { return std::make_unique<FbxAoaFile>(); }

void FbxFileReaderMcdAoa::SetDefaultOptions()
{
    FbxIOSettings* settings = IOSettingsObject();
    if (settings == nullptr) return;
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments", true);
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionExactZeroAsOccluded", true);
    settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionSetOccludedToLastValidPos", true);
}

FbxFileWriterMcdAoa::FbxFileWriterMcdAoa(FbxManager& manager, int writerId, FbxErrorState* status, bool mcd)
    : FbxFileWriterOptical(manager, writerId, status,
                           mcd ? "Superfluo MCD File Exporter" : "Adaptive Optics AOA File Exporter")
{
}

std::unique_ptr<FbxMarkerMotionFile> FbxFileWriterMcdAoa::NewMarkerFile() { return std::make_unique<FbxAoaFile>(); }

bool FbxFileWriterMcdAoa::SetDefaultOptions()
{
    FbxIOSettings* settings = OptionsObject();
    return settings != nullptr
           && settings->GetBoolOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", false);
}

FbxFileReader* CreateAoaReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileReaderMcdAoa(*manager, formatIndex, importer ? &importer->GetStatus() : nullptr, false);
}

FbxFileReader* CreateMcdReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileReaderMcdAoa(*manager, formatIndex, importer ? &importer->GetStatus() : nullptr, true);
}

FbxFileWriter* CreateAoaWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileWriterMcdAoa(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr, false);
}

FbxFileWriter* CreateMcdWriter(FbxManager* manager, FbxExporter* exporter, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    return new FbxFileWriterMcdAoa(*manager, formatIndex, exporter ? &exporter->GetStatus() : nullptr, true);
}

} // namespace Tessarine::fbx
