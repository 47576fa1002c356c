#include "sdk/fbx/zip/FbxFileReaderZip.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "platform/os/FileSystem.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessarine::fbx {

namespace {

// Archives being read on this thread, the outermost included.
thread_local int gZipDepth = 0;

struct ZipDepthGuard {
    ZipDepthGuard() { ++gZipDepth; }
    ~ZipDepthGuard() { --gZipDepth; }
    ZipDepthGuard(const ZipDepthGuard&) = delete;
    ZipDepthGuard& operator=(const ZipDepthGuard&) = delete;
};

// The name's parts between separators ('/' or '\'), empty and "." parts dropped.
std::vector<std::string> NameParts(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    return parts;
}

bool IsFolderName(const std::string& name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

// Creates the folders of the parts below the root (each made 0700 when missing); false when one is not a folder.
bool MakeFolders(const std::string& root, const std::vector<std::string>& parts, size_t count)
{
    std::string path = root;
    for (size_t i = 0; i < count; ++i) {
        path += '/';
        path += parts[i];
        if (::mkdir(path.c_str(), 0700) == 0) continue;
        struct stat info {};
        if (errno != EEXIST || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    return true;
}

struct ZipArchive {
    unzFile handle = nullptr;
    explicit ZipArchive(const std::string& path) : handle(unzOpen64(path.c_str())) {}
    ~ZipArchive()
    {
        if (handle) unzClose(handle);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
};

struct ZipEntry {
    std::string name;
    uint64_t size = 0;
};

// The current entry's name and declared size.
bool ReadEntry(unzFile archive, ZipEntry& entry)
{
    unz_file_info64 info {};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.size_filename == 0 || info.size_filename > FbxFileReaderZip::kMaxNameLength) return false;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return false;
    if (name.find('\0') != std::string::npos) return false;
    entry.name = std::move(name);
    entry.size = info.uncompressed_size;
    return true;
}

// minizip refuses an archive without entries; it is nothing but the 22-byte end record with zero counts.
bool IsEmptyArchive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char record[23] = {};
    const ssize_t n = ::read(fd, record, sizeof(record));
    ::close(fd);
    static const unsigned char kEmpty[22] = {'P', 'K', 5, 6};
    return n == 22 && std::memcmp(record, kEmpty, 22) == 0;
}

} // namespace

FbxFileReaderZip::FbxFileReaderZip(FbxManager& manager, int readerId, FbxErrorState* status, const char* presetFolder)
    : FbxFileReader(manager, readerId, status), mPresetFolder(presetFolder ? presetFolder : "")
{
}

FbxFileReaderZip::~FbxFileReaderZip() { RemoveFolder(); }

bool FbxFileReaderZip::IsConfinedName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // A drive ("C:") or any other ':' would name something else on the system the archive came from.
    if (name.find(':') != std::string::npos) return false;
    for (const std::string& part : NameParts(name))
        if (part == "..") return false;
    return true;
}

void FbxFileReaderZip::RemoveFolder()
{
    if (!mFolder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    mFolder.clear();
    mEntryCount = 0;
    mExtracted.clear();
    mChosen.clear();
}

bool FbxFileReaderZip::CloseFile()
{
    RemoveFolder();
    mPresetFolder = "";
    return true;
}

bool FbxFileReaderZip::GetReadOptions(bool /*parse*/) { return true; }

bool FbxFileReaderZip::OpenFileName(const char* fileName)
{
    RemoveFolder();
    if (!fileName || !*fileName) return false;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
    return (!error && OpenArchive(absolute.string().c_str(), nullptr, 0)) || Refused();
}

bool FbxFileReaderZip::OpenMemory(const void* bytes, size_t size)
{
    RemoveFolder();
    return ((bytes || size == 0) && OpenArchive(nullptr, bytes, size)) || Refused();
}

bool FbxFileReaderZip::Refused()
{
    // Still open: extracted, with no file a reader opens.
    GetStatus().SetError(FbxErrorState::InvalidFile, "%s", HasOpenFile() ? kZipUnsupportedContent : kZipNoContent);
    return false;
}

bool FbxFileReaderZip::OpenArchive(const char* path, const void* bytes, size_t size)
{
    if (gZipDepth >= kMaxNesting) return false;
    // The library's temporary folder comes in its own form (C:\tmp\): its disk path is used.
    std::string parent = Platform::ResolvePath(mPresetFolder.IsEmpty() ? FbxPathTools::GetTempFolder().GetChars()
                                                                       : mPresetFolder.GetChars());
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    if (parent.empty()) parent = "/tmp";
    std::string folder = parent + "/fbxzip-XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    mFolder = folder;

    // minizip reads files: bytes go into the private folder, beside (not among) the extracted files.
    std::string archivePath = path ? path : "";
    if (!path) {
        archivePath = mFolder + "/archive.zip";
        const int fd = ::open(archivePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        bool written = fd >= 0;
        const char* data = static_cast<const char*>(bytes);
        for (size_t at = 0; written && at < size;) {
            const ssize_t n = ::write(fd, data + at, size - at);
            if (n <= 0) written = false;
            else at += static_cast<size_t>(n);
        }
        if (fd >= 0 && ::close(fd) != 0) written = false;
        if (!written) {
            RemoveFolder();
            return false;
        }
    }
    const std::string target = mFolder + "/files";
    if (::mkdir(target.c_str(), 0700) != 0 || !Extract(archivePath, target)) {
        RemoveFolder();
        return false;
    }

    // The first extracted file that a reader opens is the one imported. An archive without entries opens with
    // nothing to import.
    if (mEntryCount == 0) return true;
    for (const std::string& extracted : mExtracted) {
        if (FbxImporter* importer = OpenNested(extracted)) {
            importer->Destroy();
            mChosen = extracted;
            return true;
        }
    }
    return false;
}

bool FbxFileReaderZip::Extract(const std::string& archivePath, const std::string& target)
{
    ZipArchive archive(archivePath);
    if (!archive.handle) return IsEmptyArchive(archivePath);
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(archive.handle, &global) != UNZ_OK) return false;
    mEntryCount = global.number_entry;
    if (global.number_entry == 0) return true;
    if (global.number_entry > kMaxEntries) return false;

    // First pass: every name confined and the declared sizes within the limit, before anything is written.
    uint64_t declared = 0;
    std::vector<ZipEntry> entries;
    for (int status = unzGoToFirstFile(archive.handle); status == UNZ_OK; status = unzGoToNextFile(archive.handle)) {
        ZipEntry entry;
        if (!ReadEntry(archive.handle, entry) || !IsConfinedName(entry.name)) return false;
        if (entry.size > mSizeLimit || declared + entry.size > mSizeLimit) return false;
        declared += entry.size;
        entries.push_back(std::move(entry));
        if (entries.size() > kMaxEntries) return false;
    }
    if (entries.size() != global.number_entry) return false;

    // Second pass: the data, counted as written.
    uint64_t written = 0;
    std::vector<char> buffer(8192);
    size_t index = 0;
    for (int status = unzGoToFirstFile(archive.handle); status == UNZ_OK && index < entries.size();
         status = unzGoToNextFile(archive.handle), ++index) {
        const ZipEntry& entry = entries[index];
        const std::vector<std::string> parts = NameParts(entry.name);
        if (parts.empty()) continue;
        if (IsFolderName(entry.name)) {
            if (!MakeFolders(target, parts, parts.size())) return false;
            continue;
        }
        if (!MakeFolders(target, parts, parts.size() - 1)) return false;
        std::string path = target;
        for (const std::string& part : parts) path += "/" + part;
        // A second entry of the same name is skipped: the first one stays.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        mExtracted.push_back(path);
        bool ok = unzOpenCurrentFile(archive.handle) == UNZ_OK;
        uint64_t entryBytes = 0;
        while (ok) {
            const int n = unzReadCurrentFile(archive.handle, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n == 0) break;
            if (n < 0) {
                ok = false;
                break;
            }
            entryBytes += static_cast<uint64_t>(n);
            written += static_cast<uint64_t>(n);
            if (entryBytes > entry.size || written > mSizeLimit) {
                ok = false;
                break;
            }
            for (int at = 0; ok && at < n;) {
                const ssize_t put = ::write(fd, buffer.data() + at, static_cast<size_t>(n - at));
                if (put <= 0) ok = false;
                else at += static_cast<int>(put);
            }
        }
        if (::close(fd) != 0) ok = false;
        // Closing the entry checks its CRC once all of it was read.
        if (unzCloseCurrentFile(archive.handle) != UNZ_OK) ok = false;
        if (!ok || entryBytes != entry.size) return false;
    }
    return index == entries.size();
}

FbxImporter* FbxFileReaderZip::OpenNested(const std::string& path)
{
    FbxFormatRegistry* registry = GetManager().GetFormatRegistry();
    if (!registry) return nullptr;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    const int readerIndex = registry->FindReaderByExtension(path.c_str() + dot + 1);
    if (readerIndex < 0) return nullptr;
    FbxImporter* importer = FbxImporter::Create(&GetManager(), "");
    if (!importer) return nullptr;
    FbxIOSettings* settings = IOSettingsObject() ? IOSettingsObject() : GetManager().GetIOSettings();
    ZipDepthGuard depth;
    if (!importer->OpenFile(path.c_str(), readerIndex, settings)) {
        importer->Destroy();
        return nullptr;
    }
    return importer;
}

bool FbxFileReaderZip::Read(FbxObject* document)
{
    if (!document) {
        GetStatus().SetError(FbxErrorState::UnknownError, "%s", kZipInvalidDocument);
        return false;
    }
    if (!HasOpenFile()) {
        GetStatus().SetError(FbxErrorState::UnknownError, "%s", kZipNoContent);
        return false;
    }
    if (mChosen.empty()) {
        GetStatus().SetError(FbxErrorState::UnknownError, "%s", kZipUnsupportedContent);
        return false;
    }
    FbxImporter* importer = OpenNested(mChosen);
    if (!importer) {
        GetStatus().SetError(FbxErrorState::UnknownError, "%s", kZipUnsupportedContent);
        return false;
    }
    bool ok = false;
    {
        ZipDepthGuard depth;
        ok = importer->ImportInto(document, false);
    }
    if (!ok) {
        const FbxErrorState& nested = importer->GetStatus();
        if (nested.GetCode() != FbxErrorState::Success)
            GetStatus().SetError(nested.GetCode(), "%s", nested.GetMessage());
        else
            GetStatus().SetError(FbxErrorState::UnknownError, "%s", kZipUnsupportedContent);
    }
    importer->Destroy();
    return ok;
}

namespace {

void* ZipFormatInfo(int request, int)
{
    static const char* const extensions[] = {"zip", nullptr};
    static const char* const descriptions[] = {"(*.zip)", nullptr};
    return FbxFormatInfoAnswer(request, extensions, descriptions);
}

} // namespace

FbxFileReader* CreateZipReader(FbxManager* manager, FbxImporter* importer, int, int formatIndex)
{
    if (manager == nullptr) return nullptr;
    FbxErrorState* status = importer ? &importer->GetStatus() : nullptr;
    return new FbxFileReaderZip(*manager, formatIndex, status);
}

bool RegisterZipReader(FbxFormatRegistry& registry, int& outFirst, int& outCount)
{
    return registry.RegisterReaders(CreateZipReader, ZipFormatInfo, outFirst, outCount, nullptr, true);
}

} // namespace Tessarine::fbx
