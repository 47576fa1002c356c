#include "sdk/fbx/zip/FbxFileReaderZip.h"

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "platform/os/FileSystem.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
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

// An archive's bytes read where they lie: minizip's file functions over a
// span of memory.
struct MemoryArchive {
    const unsigned char* bytes = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int mode)
{
    // Read only: an archive in memory is never written.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    static_cast<MemoryArchive*>(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* archive = static_cast<MemoryArchive*>(stream);
    const uint64_t left = archive->size - std::min(archive->position, archive->size);
    const uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
    if (count > 0) std::memcpy(buffer, archive->bytes + archive->position, count);
    archive->position += count;
    return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryArchive*>(stream)->position; }

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<MemoryArchive*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = archive->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = archive->size; break;
    default: return -1;
    }
    if (offset > archive->size || base > archive->size - offset) return -1;
    archive->position = base + offset;
    return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf) { return 0; }

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

struct ZipArchive {
    unzFile handle = nullptr;
    MemoryArchive memory;
    explicit ZipArchive(const std::string& path) : handle(unzOpen64(path.c_str())) {}
    ZipArchive(const void* bytes, uint64_t size) : memory{static_cast<const unsigned char*>(bytes), size, 0}
    {
        zlib_filefunc64_def functions {};
        functions.zopen64_file = MemoryOpen;
        functions.zread_file = MemoryRead;
        functions.zwrite_file = MemoryWrite;
        functions.ztell64_file = MemoryTell;
        functions.zseek64_file = MemorySeek;
        functions.zclose_file = MemoryClose;
        functions.zerror_file = MemoryError;
        functions.opaque = &memory;
        // minizip needs a name to open; the functions ignore it.
        handle = unzOpen2_64("memory", &functions);
    }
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
bool IsEmptyArchive(const unsigned char* bytes, size_t size)
{
    static const unsigned char kEmpty[22] = {'P', 'K', 5, 6};
    return size == 22 && std::memcmp(bytes, kEmpty, 22) == 0;
}

bool IsEmptyArchive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char record[23] = {};
    const ssize_t n = ::read(fd, record, sizeof(record));
    ::close(fd);
    return n >= 0 && IsEmptyArchive(record, size_t(n));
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

bool FbxFileReaderZip::OpenStream(FbxStream* stream, void* streamData)
{
    RemoveFolder();
    if (!stream || (stream->GetState() != FbxStream::StateOpen && !stream->Open(streamData))) return Refused();
    // A stream that holds its bytes in memory is read there; any other is read whole first.
    size_t size = 0;
    if (const void* memory = stream->GetMemory(size)) {
        const bool opened = OpenMemory(memory, size);
        stream->Close();
        return opened;
    }
    std::vector<char> bytes;
    char buffer[65536];
    for (size_t n; (n = stream->Read(buffer, sizeof(buffer))) > 0;) {
        if (bytes.size() + n > mSizeLimit) {
            stream->Close();
            return Refused();
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    stream->Close();
    return OpenMemory(bytes.data(), bytes.size());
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

    const std::string target = mFolder + "/files";
    if (::mkdir(target.c_str(), 0700) != 0 || !Extract(path, bytes, size, target)) {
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

bool FbxFileReaderZip::Extract(const char* archivePath, const void* bytes, size_t size, const std::string& target)
{
    // An archive in memory is read where it lies, never copied to disk.
    std::optional<ZipArchive> opened;
    if (archivePath) opened.emplace(std::string(archivePath));
    else opened.emplace(bytes, uint64_t(size));
    ZipArchive& archive = *opened;
    if (!archive.handle)
        return archivePath ? IsEmptyArchive(std::string(archivePath))
                    : bytes && IsEmptyArchive(static_cast<const unsigned char*>(bytes), size);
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
        // The entry's refusal as its reader gave it: code, message and place.
        if (nested.GetCode() != FbxErrorState::Success) GetStatus() = nested;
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
