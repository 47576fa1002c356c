/*
 * Supplies the neutral answers of a format reader and the helpers that concrete readers share.
 * Opening a file object or opening with flags both end in the virtual OpenFileName, which a
 * concrete reader overrides to do the real work. A file object with no file on disk is first
 * copied to a temporary file, whose path the reader keeps so that it can delete the copy later.
 * The camera resolution is stored once by a reader and handed out from there, either as it is or
 * with its sizes turned into whole pixels. Plug-ins are reached through the manager, which must
 * outlive the reader.
 */
#include "sdk/fbx/io/FbxFileReader.h"

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxPluginLoader.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include <new>

namespace Tessarine::fbx {

// ---- Header record ----

FbxFileHeaderRecord::~FbxFileHeaderRecord() = default;

void FbxFileHeaderRecord::Reset()
{
    valid = false;
    text1.Clear();
    text2.Clear();
    value1 = 0;
    value2 = 0;
    fileVersion = 0;
    creationTimeStampValid = false;
    year = month = day = hour = minute = second = millisecond = 0;
    creator.Clear();
    flagPLE = false;
    flagIOPlugin = false;
}

bool FbxFileHeaderRecord::ReadHeaderSceneInfo(FbxFieldFile&) { return true; }

// ---- Reader interface: what a reader that does not override an operation answers ----

FbxText FbxMissingPluginDetail(const char* name, const char* version)
{
    FbxText detail("The FBX plug-in cannot locate FBX plug-in extension ");
    detail += name ? name : "";
    detail += " version ";
    detail += version ? version : "";
    detail += " that is associated with this file. The import process will continue without it, which may cause "
              "unexpected results.";
    return detail;
}

// With no status record given, the pointer refers to a member of this same reader, so a
// member-wise copy would report into the original's record.
FbxFileReader::FbxFileReader(FbxManager& manager, int readerId, FbxErrorState* status)
    : mManager(&manager), mReaderId(readerId), mStatus(status ? status : &mOwnStatus)
{
}

FbxFileReader::~FbxFileReader()
{
    // The derived reader's destructor has already run at this point, so a file it closes there is
    // closed before the copy is deleted. An empty path means that no copy was made.
    if (!mTemporaryCopy.IsEmpty()) std::remove(mTemporaryCopy.GetChars());
}

void FbxFileReader::QueryFileVersion(int& major, int& minor, int& revision)
{
    major = 0;
    minor = 0;
    revision = 0;
}

bool FbxFileReader::OpenFileObject(FbxFileAccess* file)
{
    if (!file || !file->IsOpen()) return false;
    const char* path = file->GetPath();
    FbxFileStatus info;
    // A path alone does not decide it: an object may carry a name that no file on disk has, or one
    // that names a folder. Both cases fall through to the byte copy.
    if (path && *path && FbxFileTools::Stat(info, path) && !info.isFolder) {
        return OpenFileName(path);
    }

    // No file on disk behind the object (a stream or memory): copy its bytes into a temporary file.
    if (!mTemporaryCopy.IsEmpty()) {
        // Only one path is remembered, so the copy of an earlier call is deleted before its name
        // is replaced; otherwise that file would stay behind.
        std::remove(mTemporaryCopy.GetChars());
        mTemporaryCopy.Clear();
    }
    FbxText copyPath;
    const int descriptor =
            FbxPathTools::CreateTempFile(FbxPathTools::GetTempFolder().GetChars(), "kfbxreader", copyPath);
    if (descriptor < 0) return false;
    // Remembered before the first byte is written, so that a copy that fails below is still
    // deleted, by the next copying call or by the destructor.
    mTemporaryCopy = Platform::ResolvePath(copyPath.GetChars()).c_str();
    constexpr size_t kChunk = 32768;
    char* chunk = static_cast<char*>(MemAllocate(kChunk));
    // The caller may have left the object at any position, so the copy starts by rewinding it; the
    // old position is not restored. A failed allocation or seek skips the loop, but the descriptor
    // is still closed below.
    bool copied = chunk != nullptr && file->Seek(0, SEEK_SET) == 0;
    while (copied) {
        const size_t got = file->Read(chunk, kChunk);
        if (got == 0) break;
        size_t written = 0;
        // A write may take fewer bytes than offered, so the rest is offered again. If 20000 bytes
        // of a full 32768-byte chunk are taken, the next call offers 12768 bytes from offset
        // 20000.
        while (written < got) {
            const ssize_t put = ::write(descriptor, chunk + written, got - written);
            if (put <= 0) break;
            written += static_cast<size_t>(put);
        }
        if (written != got) copied = false; // a short write ends the copy as a failure
    }
    MemRelease(chunk);
    // Closed before OpenFileName opens the copy by its path. A delayed write error can surface
    // only here, so a failed close counts as a failed copy.
    if (::close(descriptor) != 0) copied = false;
    if (!copied) return false;
    return OpenFileName(mTemporaryCopy.GetChars());
}

bool FbxFileReader::OpenFileWithOptions(const char* fileName, int) { return OpenFileName(fileName); }

bool FbxFileReader::OpenStream(FbxStream*, void*) { return false; }

bool FbxFileReader::OpenFileName(const char*) { return false; }

bool FbxFileReader::CloseFile() { return false; }

bool FbxFileReader::HasOpenFile() const { return false; }

void FbxFileReader::ReadObjectProperties(FbxObject*) {}

bool FbxFileReader::QueryAxisAndUnit(FbxFileAxisConvention*, FbxFileUnitScale*) { return false; }

bool FbxFileReader::QueryStatistics(FbxObjectStatistics*) { return false; }

bool FbxFileReader::QueryTimeMode(int32_t& timeMode)
{
    timeMode = 0;
    return false;
}

FbxObject* FbxFileReader::HeaderSceneInfo() { return nullptr; }

FbxDynArray<FbxTakeRecord*>* FbxFileReader::HeaderTakeList() { return nullptr; }

namespace {

// A size as whole pixels: negative and not-a-number give 0, too large ones saturate.
uint64_t PixelCount(double size)
{
    // Written as a negated comparison because comparing not-a-number gives false, which sends it
    // into this branch; size <= 0.0 would let it through to the cast.
    if (!(size > 0.0)) return 0;
    // As a double this literal is 2 to the 64th, the first value too large for the result type,
    // and casting it would be undefined. Below it the cast drops the fraction: 1919.9 gives 1919.
    if (size >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(size);
}

} // namespace

bool FbxFileReader::QueryHeaderFields(FbxText& text1, FbxText& text2, uint64_t& value1, uint64_t& value2)
{
    double width = 0.0;
    double height = 0.0;
    if (!QueryCameraResolution(text1, text2, width, height)) return false;
    value1 = PixelCount(width);
    value2 = PixelCount(height);
    return true;
}

FbxIOSettings* FbxFileReader::IOSettingsObject() const { return mIOSettings; }

void FbxFileReader::SetIOSettingsObject(FbxIOSettings* settings) { mIOSettings = settings; }

void FbxFileReader::SetProgressTracker(FbxProgressTracker*) {}

void FbxFileReader::SetMediaFolder(const char*) {}

bool FbxFileReader::AcceptsStreams() const { return false; }

bool FbxFileReader::ListNameClashes(FbxObject*, FbxText&) { return true; }

// ---- Helpers of the readers ----

bool FbxFileReader::AppendNameClashes(const char* const* names, int count, FbxText& out)
{
    if (!names || count <= 0) return true;
    const auto nameAt = [names](int index) { return names[index] ? names[index] : ""; };
    // Sorted by name, equal names in their original order: each run of two or more is one clash, reported where
    // its name first occurs.
    std::vector<int> order(static_cast<size_t>(count));
    // Indices are sorted instead of names, which leaves the caller's array alone. For B, A, B, A
    // the order becomes 1, 3, 0, 2, the runs start at 1 and 0, and after the second sort B is
    // reported before A. Null names compare as empty, so two of them clash.
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return std::strcmp(nameAt(a), nameAt(b)) < 0; });
    std::vector<int> firsts;
    for (size_t i = 0; i < order.size();) {
        size_t end = i + 1;
        while (end < order.size() && std::strcmp(nameAt(order[i]), nameAt(order[end])) == 0) ++end;
        if (end - i > 1) firsts.push_back(order[i]);
        i = end;
    }
    std::sort(firsts.begin(), firsts.end());
    for (int first : firsts) {
        out += "\n    ";
        out += nameAt(first);
    }
    return firsts.empty();
}

void FbxFileReader::SetCameraResolution(const char* cameraName, const char* mode, double width, double height)
{
    // The first stored resolution wins. Later calls change nothing, so a reader has to store the
    // value it prefers first.
    if (mCameraResolution.valid) return;
    mCameraResolution.cameraName = cameraName ? cameraName : "";
    mCameraResolution.mode = mode ? mode : "";
    mCameraResolution.width = width;
    mCameraResolution.height = height;
    mCameraResolution.valid = true;
}

bool FbxFileReader::QueryCameraResolution(FbxText& cameraName, FbxText& mode, double& width, double& height) const
{
    if (!mCameraResolution.valid) return false;
    cameraName = mCameraResolution.cameraName;
    mode = mCameraResolution.mode;
    width = mCameraResolution.width;
    height = mCameraResolution.height;
    return true;
}

void FbxFileReader::NotifyPluginsReadBegin(FbxObject* scene)
{
    FbxCallPlugins(*mManager, &FbxPlugin::ReadBegin, scene);
}

void FbxFileReader::NotifyPluginsReadEnd(FbxObject* scene) { FbxCallPlugins(*mManager, &FbxPlugin::ReadEnd, scene); }

bool FbxFileReader::ReadPluginParameters(const char* name, const char* version)
{
    FbxPlugin* plugin = mManager->FindPlugin(name, version);
    if (!plugin) {
        // The user is told through the manager's notification target once one exists; the read goes on.
        return false;
    }
    FbxText objectName(name ? name : "");
    objectName += " Parameters";
    // This object only carries the values from the file to the plug-in. The virtual
    // ReadObjectProperties fills it, so with the base version the plug-in gets it as it was
    // created.
    FbxObject* parameters = FbxObject::Create(mManager, objectName.GetChars());
    if (!parameters) return false;
    ReadObjectProperties(parameters);
    // The plug-in has to take what it needs during this call, because the object is destroyed
    // right after it.
    plugin->ReadParameters(parameters);
    parameters->Destroy();
    return true;
}

} // namespace Tessarine::fbx
