// The container's media folder and path operations, embedded files read and written, the template
// folders of containers and the opening of take files.
//
// Paths are engine paths (see FbxPathTools); a file opened by a disk path ("/data/a.fbx") is taken
// in the engine's absolute form ("C:/data/a.fbx", which maps to the same file) so that the text
// rules do not mistake its folder for a relative one.

#include <algorithm>
#include <cstring>
#include <string>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/core/FbxXRefResolver.h"

namespace Tessarine::fbx {

namespace {

// Largest piece copied from an embedded file at a time.
constexpr size_t kEmbeddedCopyPiece = 524288;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool EndsWithSeparator(const FbxText& text)
{
    const int length = text.GetLength();
    return length > 0 && IsSeparator(text.GetChars()[length - 1]);
}

// A path that starts with exactly one separator is a disk path: give it the engine's drive.
FbxText EngineForm(const char* path)
{
    if (path && IsSeparator(path[0]) && !IsSeparator(path[1])) return FbxText("C:") + path;
    return FbxText(path);
}

// The folder of the file: "." for a name without one (a file in the current folder, or no file at all).
FbxText FolderOf(const FbxText& filePath)
{
    const FbxText folder = FbxPathTools::GetFolderName(EngineForm(filePath.GetChars()).GetChars());
    return folder.IsEmpty() ? FbxText(".") : folder;
}

bool InSorted(const std::vector<std::string>& names, const std::string& name)
{
    return std::binary_search(names.begin(), names.end(), name);
}

void AddSorted(std::vector<std::string>& names, const std::string& name)
{
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) names.insert(at, name);
}

} // namespace

// ---- Take files ----

bool FbxFieldFile::OpenSecondaryFile(const char* path, FbxFileReader* reader)
{
    // A take file that is missing (or a folder) reports the path so that the readers can recognise a missing
    // ".tak" file and go on with the take data of the main file.
    if (!path || !*path || !FbxFileTools::Exists(path) || FbxPathTools::FolderExists(path)) {
        if (mStatus) mStatus->SetError(1, "Unable to open file %s", path ? path : "");
        return false;
    }
    return OpenFile(path, reader, nullptr);
}

// ---- Media folder ----

void FbxFieldFile::SetMediaFolder(const char* folder)
{
    mMediaFolder = FbxText(folder);
    if (!mMediaFolder.IsEmpty() && !EndsWithSeparator(mMediaFolder)) mMediaFolder += '/';
}

const char* FbxFieldFile::GetMediaFolder(bool create, const char* preferredFolder)
{
    if (mMediaFolder.IsEmpty()) {
        if (!create) return mMediaFolder.GetChars();
        FbxText chosen;
        if (preferredFolder && *preferredFolder) {
            chosen = FbxText(preferredFolder);
        } else if (!mFilePath.IsEmpty()) {
            const FbxText path = EngineForm(mFilePath.GetChars());
            chosen = FbxPathTools::ChangeExtension(path.GetChars(), ".fbm");
            // A media folder kept elsewhere (in one of the resolver's folders) is used when the default is not
            // there.
            FbxText found;
            if (mXRefResolver && mXRefResolver->ResolveInDocument(chosen.GetChars(), nullptr, found)
                && FbxPathTools::FolderExists(found.GetChars())) {
                chosen = found;
            }
        }
        if (chosen.IsEmpty()) return mMediaFolder.GetChars(); // a stream: no folder to put media beside
        if (!EndsWithSeparator(chosen)) chosen += '/';
        mMediaFolder = chosen;
    }
    if (create && !FbxPathTools::FolderExists(mMediaFolder.GetChars())
        && !FbxPathTools::CreateFolder(mMediaFolder.GetChars()) && mStatus) {
        mStatus->SetError(1, "Unable to create directory %s", mMediaFolder.GetChars());
    }
    return mMediaFolder.GetChars();
}

// ---- Paths beside the file ----

const char* FbxFieldFile::BuildMediaFolderPath(const char* name)
{
    const FbxText folder = FolderOf(mFilePath);
    mScratchPath = FbxPathTools::Join(folder.GetChars(), name ? name : "", true);
    return mScratchPath.GetChars();
}

const char* FbxFieldFile::PathInFileFolder(const char* name)
{
    const FbxText folder = FolderOf(mFilePath);
    if (!name || !*name) mFileFolderPath = folder + "/";
    else mFileFolderPath = FbxPathTools::Join(folder.GetChars(), name, true);
    return mFileFolderPath.GetChars();
}

const char* FbxFieldFile::MakeRelativeToFileFolder(const char* path)
{
    const FbxText folder = FolderOf(mFilePath) + "/";
    mScratchPath = FbxPathTools::GetRelativeFilePath(folder.GetChars(), path ? path : "");
    return mScratchPath.GetChars();
}

const char* FbxFieldFile::MakeRelativePath(const char* path) { return MakeRelativeToFileFolder(path); }

// ---- Template folders ----

const char* FbxFieldFile::GetContainerTemplateFolder(const char* templateName, bool create)
{
    mTemplateFolder = FbxText();
    // Each dot-separated part but the last names a folder: it must be a plain name, so that the folders stay
    // below "templates". The last part names the template file.
    const std::string name = templateName ? templateName : "";
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t dot = name.find('.', start);
        parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    for (const std::string& part : parts) {
        if (!FbxIsPlainFileName(part.c_str())) {
            if (mStatus) mStatus->SetError(FbxErrorState::InvalidParameter, "Invalid template name %s", name.c_str());
            return mTemplateFolder.GetChars();
        }
    }
    const FbxText media(GetMediaFolder(create));
    if (media.IsEmpty()) return mTemplateFolder.GetChars();
    FbxText folder = media + "templates";
    for (size_t i = 0; i + 1 < parts.size(); ++i) folder = folder + "/" + parts[i].c_str();
    if (create && !FbxPathTools::CreateFolder(folder.GetChars()) && mStatus)
        mStatus->SetError(1, "Unable to create directory %s", folder.GetChars());
    mTemplateFolder = folder;
    return mTemplateFolder.GetChars();
}

// ---- Embedded files read ----

// The file is written under the last component of its name (its absolute name, else its relative one) in the
// target folder (the media folder when none is given): a name from the file never reaches outside that folder.
// A name whose last component is not a plain file name is refused with code 1. Each target is written once per
// read; a later field naming it again only gets the names updated.
bool FbxFieldFile::FieldReadEmbeddedFile(FbxText& fileName, FbxText& relativeName, const char* targetFolder,
                                         bool* written)
{
    if (written) *written = false;
    const FbxText& name = fileName.IsEmpty() ? relativeName : fileName;
    const FbxText leaf = FbxLastPathComponent(name.GetChars());
    if (!FbxIsPlainFileName(leaf.GetChars())) {
        if (mStatus)
            mStatus->SetError(FbxErrorState::InvalidParameter, "Invalid embedded file name %s", name.GetChars());
        return false;
    }
    const FbxText folder(targetFolder && *targetFolder ? targetFolder : GetMediaFolder(true));
    if (folder.IsEmpty()) return false;
    const FbxText target = FbxPathTools::Join(folder.GetChars(), leaf.GetChars());

    if (!InSorted(mEmbeddedRead, target.GetChars())) {
        // Every value of the field is one piece of the file (ASCII files split it over several values).
        const int count = FieldReadValueCount();
        if (count <= 0) return false; // an empty "Content" stands for a file embedded once before: nothing to write
        std::vector<std::pair<const void*, int>> pieces;
        for (int i = 0; i < count; ++i) {
            int length = 0;
            const void* bytes = FieldReadBytes(length);
            if (!bytes && length != 0) return false;
            pieces.emplace_back(bytes, length);
        }
        if (!FbxPathTools::CreateFolder(folder.GetChars())) {
            if (mStatus) mStatus->SetError(1, "Unable to create directory %s", folder.GetChars());
            return false;
        }
        FbxFileAccess file;
        bool ok = file.OpenPath(target.GetChars(), FbxFileAccess::ModeWrite, true);
        for (const auto& piece : pieces) {
            if (!ok) break;
            if (piece.second > 0) ok = file.Write(piece.first, size_t(piece.second)) == size_t(piece.second);
        }
        const bool opened = file.IsOpen();
        ok = file.Close() && ok;
        if (!ok) {
            if (opened) FbxFileTools::Remove(target.GetChars());
            if (mStatus) mStatus->SetError(1, "Unable to create file %s", target.GetChars());
            return false;
        }
        AddSorted(mEmbeddedRead, target.GetChars());
        if (written) *written = true;
    }
    fileName = target;
    relativeName = FbxText(MakeRelativeToFileFolder(target.GetChars()));
    return true;
}

// ---- Embedded files written ----

bool FbxFieldFile::FieldWriteEmbeddedFile(const char* fileName, const char* secondName)
{
    if (!fileName || FbxPathTools::FolderExists(fileName)) return false;
    FbxFileAccess file;
    if (!file.OpenPath(fileName, FbxFileAccess::ModeRead, true)
        && !(secondName && *secondName && file.OpenPath(secondName, FbxFileAccess::ModeRead, true))) {
        return false;
    }
    // Each file is stored once per written file; later fields naming it stay without a value.
    if (InSorted(mEmbeddedWritten, fileName)) return true;

    const int64_t size = file.GetSize();
    const int64_t limit = RawDataLimit();
    if (size < 0 || (mBinary && size > limit) || limit <= 0) {
        if (mStatus) mStatus->SetError(1, "Raw data size too large for current file mode");
        return false;
    }
    // Binary files take the file as one raw value; ASCII files in values of at most the raw-data limit (the reader
    // joins the values of the field again).
    int64_t left = size;
    do {
        const int64_t valueSize = mBinary ? left : std::min(left, limit);
        uint8_t* value = WriteRawValue(uint64_t(valueSize));
        if (!value) return false;
        for (int64_t done = 0; done < valueSize;) {
            const size_t piece = size_t(std::min<int64_t>(valueSize - done, int64_t(kEmbeddedCopyPiece)));
            const size_t got = file.Read(value + done, piece);
            if (got != piece) {
                // The file shrank while it was copied: the value keeps zeros for the missing bytes.
                std::memset(value + done + got, 0, size_t(valueSize - done) - got);
                if (mStatus) mStatus->SetError(1, "Unable to read file %s", fileName);
                return false;
            }
            done += int64_t(piece);
        }
        left -= valueSize;
    } while (left > 0);
    AddSorted(mEmbeddedWritten, fileName);
    return true;
}

} // namespace Tessarine::fbx
