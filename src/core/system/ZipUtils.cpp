/*
 * Reads and writes ZIP archives through a ZipFile handle that, for reading, holds little more than
 * a path and a password: the file is opened afresh for each lookup, extraction or copy, and
 * entries are found by walking the listing from its start. OpenEntryStream asks the cache first,
 * then the entries read ahead, then the file on disk. A handle from OpenForWriting instead keeps
 * one CZipper open until the handle is destroyed, and each add fetches it through WriterOf. Reads
 * that fail end in LogUnread, which words the reason and raises a count kept per thread.
 */
#include "core/system/ZipUtils.h"

#include "core/system/FileStream.h"
#include "core/system/FileUtils.h"
#include "core/system/LogMessage.h"
#include "core/system/MemFill.h"
#include "core/system/StringUtils.h"
#include "core/system/Unzipper.h"
#include "core/system/ZipReadAhead.h"
#include "core/system/Zipper.h"
#include "platform/os/FileSystem.h"

#include <utility>
#include <vector>

namespace Tessarine::Core::ZipUtils {

namespace {

const char* const kSource = "System\\ZipUtils";

#define ZIP_LOG TESS_LOG(2, kSource, "false")

// Logs an entry that could not be read. An encrypted one is said to be so,
// as the likely cause is the password, which is never written; a read
// stopped by a quit request says where it stopped.
// Entries this thread could not read, each said in a record.
thread_local uint64_t t_entriesRefused = 0;

void LogQuitStop(const std::string& name, uint64_t at, uint64_t size)
{
    TESS_LOG(1, kSource, "") << "Quit requested: the read of " << name << " stopped at byte " << at << " of " << size
                             << ".";
}

// Logs the first reason that holds: a quit request, then a refused password, then damage. Quit is
// tested first because a stopped read also leaves an unfinished entry, which would otherwise be
// put down to damage or the password. The count moves whatever the reason.
void LogUnread(const std::string& name, bool quit, uint64_t at, uint64_t size, bool encrypted, bool refused)
{
    ++t_entriesRefused;
    if (quit)
        LogQuitStop(name, at, size);
    else if (encrypted && refused)
        ZIP_LOG << "unable to decrypt file: " << name
                << ": the archive could not be decrypted, the password may be wrong";
    else if (encrypted)
        // The password passed the entry's one-byte check, as one wrong
        // password in 256 does.
        ZIP_LOG << "unable to unzip file to stream: " << name
                << ": its data does not inflate to its stated size and checksum: the entry is damaged, or the "
                   "password is wrong";
    else
        ZIP_LOG << "unable to unzip file to stream: " << name
                << ": its data is damaged (it does not inflate to its stated size and checksum)";
}

void LogUnreadableEntry(const CUnzipper& unzipper, const CUnzipper::EntryInfo& info, const std::string& name)
{
    // An empty password counts as a refused one, so an encrypted entry read without a password is
    // logged as one that could not be decrypted, not as a damaged one.
    LogUnread(name, unzipper.StoppedByQuit(), unzipper.GetStoppedAt(), info.uncompressedSize, info.IsEncrypted(),
              unzipper.PasswordRefused() || unzipper.GetPassword().empty());
}

// Positions the reader on the entry whose name equals the target without
// regard to case, and fills in its information. Silent when the entry is
// not there.
bool FindEntry(CUnzipper& unzipper, const std::string& target, const std::string& name,
               CUnzipper::EntryInfo& info)
{
    const uint64_t count = unzipper.GetEntryCount();
    if (count == 0 || !unzipper.GotoFirstEntry()) return false;
    // On a match the reader stays on that entry, which is what lets the caller extract it right
    // after. The first match wins: with a.txt and A.TXT in one archive, either spelling finds the
    // one listed earlier.
    for (uint64_t i = 0; i < count; ++i) {
        if (!unzipper.GetEntryInfo(info)) {
            ZIP_LOG << "unable to get fileInfo for file: " << name;
            return false;
        }
        if (CompareNoCase(info.name, target) == 0) return true;
        if (!unzipper.GotoNextEntry()) return false;
    }
    return false;
}

// Opens the archive for reading with the password; logs a failure.
bool OpenReader(CUnzipper& unzipper, const std::string& path, const std::string& password)
{
    unzipper.SetPassword(password);
    if (unzipper.Open(path)) return true;
    ZIP_LOG << "unable to open zipFile: " << path;
    return false;
}

// The archive's writer with the archive's password, or null (logged).
CZipper* WriterOf(ZipFile* archive)
{
    if (!archive || !archive->writer) {
        ZIP_LOG << "invalid handle";
        return nullptr;
    }
    // Handed over at each write, so a password set on the handle after OpenForWriting counts from
    // the next entry on.
    archive->writer->SetPassword(archive->password);
    return archive->writer;
}

// Frees the decoded entries and empties the list, so a second call finds nothing to free. A
// CachedFileStreamHandle points at one of these streams without owning it and must not be used
// afterwards.
void DeleteCachedEntries(ZipFile& archive)
{
    for (ZipFile::CachedEntry* entry : archive.cache) {
        delete entry->stream;
        delete entry;
    }
    archive.cache.SetCount(0);
}

} // namespace

ZipFile::ZipFile() = default;

ZipFile::~ZipFile()
{
    // An entry read ahead that a quit request stopped, and nobody asked for.
    if (readAhead)
        if (const std::optional<ZipReadAhead::QuitStop> stop = readAhead->Stop())
            LogQuitStop(stop->name, stop->at, stop->size);
    readAhead.reset();
    if (writer) {
        DeleteCachedEntries(*this);
        // Close writes the archive's directory, without which the file cannot be read as a ZIP, so
        // the archive is complete only once its handle has been deleted.
        writer->Close();
        delete writer;
        writer = nullptr;
    }
    // A reading archive's cache goes too, so that a forgotten ClearCache
    // does not leak the decoded entries.
    DeleteCachedEntries(*this);
    path.clear();
    password.clear();
}

void ZipFile::ClearCache()
{
    DeleteCachedEntries(*this);
}

uint64_t GetUnreadEntryCount() { return t_entriesRefused; }

bool Open(const std::string& path, ZipFile** out, bool quiet)
{
    // Opened just to check that the path is an archive, then closed again: the handle keeps the
    // path, and later calls open the file themselves. No password is involved yet, so a wrong one
    // shows when an entry is read.
    CUnzipper unzipper;
    if (!out || !unzipper.Open(path)) {
        if (!quiet) ZIP_LOG << "unable to open zipFile: " << path;
        return false;
    }
    unzipper.Close();
    auto* archive = new ZipFile();
    archive->path = path;
    *out = archive;
    return true;
}

bool OpenEntryStream(ZipFile* archive, const std::string& name, Stream** out, bool filling)
{
    if (!archive || !out) {
        ZIP_LOG << "invalid handle";
        return false;
    }
    const std::string target = GetPathWithoutDrive(name);
    // A filled cache answers alone: a name it lacks gives false without a look at the disk, and
    // that includes an entry CacheAllEntries could not decode.
    if (archive->cache.GetCount() > 0) {
        for (ZipFile::CachedEntry* entry : archive->cache) {
            if (CompareNoCase(entry->name, target) != 0) continue;
            if (!entry->stream) return false;
            // Handles on one entry share its position, so it goes back to the start for the new
            // reader. This also moves a handle on the same entry that is still in use.
            entry->stream->Seek(0, Stream::SeekSet);
            *out = new ZipFile::CachedFileStreamHandle(entry->stream);
            return true;
        }
        return false;
    }

    if (archive->readAhead) {
        bool encrypted = false;
        MemStream* ready = filling ? archive->readAhead->TakeFilling(target, archive->password, encrypted)
                                   : archive->readAhead->Take(target, archive->password);
        if (ready) {
            // Given while it is still read (past its password's check), its
            // failure is said by its reader as a failed read is said here.
            if (MemFill* fill = ready->GetFill())
                fill->SetFailureNote([name, encrypted](const MemFill& failed) {
                    LogUnread(name, failed.StoppedByQuit(), failed.GetStoppedAt(), failed.Size(), encrypted, false);
                });
            *out = ready;
            return true;
        }
    }

    CUnzipper unzipper;
    CUnzipper::EntryInfo info;
    if (!OpenReader(unzipper, archive->path, archive->password)) return false;
    if (!FindEntry(unzipper, target, name, info)) return false;
    if (!unzipper.ExtractEntryToStream(out)) {
        LogUnreadableEntry(unzipper, info, name);
        return false;
    }
    return true;
}

bool SayFailedFill(Stream& stream)
{
    MemStream* memory = BaseFileStream::GetMemoryOf(stream);
    MemFill* fill = memory ? memory->GetFill() : nullptr;
    return fill && fill->SayFailure();
}

bool ContainsFile(const std::string& archivePath, const std::string& name)
{
    CUnzipper unzipper;
    // The listing can be read without a password even when the entries are encrypted. False may
    // also mean that the archive did not open, which is logged.
    if (!OpenReader(unzipper, archivePath, std::string())) return false;
    CUnzipper::EntryInfo info;
    return FindEntry(unzipper, GetPathWithoutDrive(name), name, info);
}

void StartReadAhead(ZipFile* archive, const std::string& documentText)
{
    constexpr uint64_t kReadAheadSize = uint64_t(64) << 10;
    if (!archive || archive->writer) return;
    // An earlier read-ahead ends before the names are collected. When there are none the pointer
    // stays null and OpenEntryStream reads from the archive itself. The password is handed over
    // below, so it must be set on the handle before this call.
    archive->readAhead.reset();
    std::vector<std::string> names = ZipReadAhead::NamedEntries(archive->path, documentText, kReadAheadSize);
    if (names.empty()) return;
    archive->readAhead = std::make_unique<ZipReadAhead>(archive->path, archive->password, std::move(names));
}

bool ExtractFile(ZipFile* archive, const std::string& name, const std::string& folder)
{
    if (!archive) {
        ZIP_LOG << "invalid handle";
        return false;
    }
    CUnzipper unzipper;
    CUnzipper::EntryInfo info;
    if (!OpenReader(unzipper, archive->path, archive->password)) return false;
    if (!FindEntry(unzipper, GetPathWithoutDrive(name), name, info)) return false;
    if (!unzipper.ExtractEntry(folder, false)) {
        LogUnreadableEntry(unzipper, info, name);
        return false;
    }
    return true;
}

bool ExtractAll(const std::string& archivePath, const std::string& folder)
{
    Platform::CreateFolder(folder);
    if (!CUnzipper::ExtractArchiveTo(archivePath, folder, false)) {
        ZIP_LOG << "unable to extract zipFiles: " << archivePath;
        return false;
    }
    return true;
}

// Decodes the entries up front so that later opens are served from memory. One that cannot be
// decoded is logged and left out while the rest go on, and the result is then false. A failure in
// the listing itself ends the work at once, with what was decoded so far still cached.
bool CacheAllEntries(ZipFile* archive)
{
    if (!archive) {
        ZIP_LOG << "invalid handle";
        return false;
    }
    archive->ClearCache();
    CUnzipper unzipper;
    if (!OpenReader(unzipper, archive->path, archive->password)) return false;
    const uint64_t count = unzipper.GetEntryCount();
    if (count == 0 || !unzipper.GotoFirstEntry()) return count == 0;
    bool complete = true;
    CUnzipper::EntryInfo info;
    for (uint64_t i = 0; i < count; ++i) {
        if (!unzipper.GetEntryInfo(info)) {
            ZIP_LOG << "unable to get fileInfo for file ";
            return false;
        }
        Stream* stream = nullptr;
        if (unzipper.ExtractEntryToStream(&stream)) {
            auto* entry = new ZipFile::CachedEntry();
            entry->name = info.name;
            entry->stream = static_cast<MemStream*>(stream);
            archive->cache.PushBack(entry);
        } else {
            LogUnreadableEntry(unzipper, info, info.name);
            complete = false;
        }
        if (i + 1 < count && !unzipper.GotoNextEntry()) return false;
    }
    return complete;
}

bool CreateZipFile(const std::string& path)
{
    Platform::DeleteFile(path);
    CZipper zipper(path, std::string(), false);
    // Close also gives true when nothing was open, so IsOpen is what notices a file that could not
    // be created.
    if (!zipper.IsOpen() || !zipper.Close()) {
        ZIP_LOG << "unable to create zipFile: " << path;
        return false;
    }
    return true;
}

bool OpenForWriting(const std::string& path, ZipFile** out, bool append)
{
    if (!out) {
        ZIP_LOG << "invalid file";
        return false;
    }
    // Taken before CreateZipFile puts a file there: for a missing path, append && exists is false,
    // so the fresh empty archive is opened as a new one. An existing file opened without append
    // starts over empty.
    const bool exists = FileExists(path);
    if (!exists && !CreateZipFile(path)) return false;
    auto* writer = new CZipper();
    if (!writer->Open(path, std::string(), append && exists)) {
        delete writer;
        ZIP_LOG << "unable to open zipFile: " << path;
        return false;
    }
    auto* archive = new ZipFile();
    archive->writer = writer;
    archive->path = path;
    *out = archive;
    return true;
}

bool AddData(ZipFile* archive, const void* data, uint64_t size, const std::string& name)
{
    CZipper* writer = WriterOf(archive);
    if (!writer) return false;
    if (!data || size == 0) {
        ZIP_LOG << "invalid data/size";
        return false;
    }
    if (!writer->AddBlock(data, size, GetPathWithoutDrive(name))) {
        ZIP_LOG << "unable to add file to zip: " << name;
        return false;
    }
    return true;
}

bool AddFile(ZipFile* archive, const std::string& filePath)
{
    // The path on disk also serves as the entry name, less its drive: C:\data\a.txt is stored as
    // data/a.txt.
    return AddFileAs(archive, filePath, filePath);
}

bool AddFileAs(ZipFile* archive, const std::string& filePath, const std::string& name)
{
    CZipper* writer = WriterOf(archive);
    if (!writer) return false;
    if (!writer->AddDiskFileAs(filePath, GetPathWithoutDrive(name))) {
        ZIP_LOG << "unable to add file to zip: " << filePath;
        return false;
    }
    return true;
}

// Decodes each entry whole into memory with the source's password and packs it again with the
// target's, so the two may differ. Copies carry the current UTC time, not the one they had in the
// source. A failure stops the copy and leaves the entries already added in the target.
bool CopyEntries(ZipFile* source, ZipFile* target, const std::string& name)
{
    if (!source) {
        ZIP_LOG << "invalid handle";
        return false;
    }
    CZipper* writer = WriterOf(target);
    if (!writer) return false;
    CUnzipper unzipper;
    if (!OpenReader(unzipper, source->path, source->password)) return false;
    const uint64_t count = unzipper.GetEntryCount();
    if (count == 0 || !unzipper.GotoFirstEntry()) return count == 0;
    // Entry names are read with '\'; the excluded name may be spelt either
    // way, as stored or as the archive lists it.
    std::string excluded = name;
    ToBackslashes(excluded);
    CUnzipper::EntryInfo info;
    for (uint64_t i = 0; i < count; ++i) {
        if (!unzipper.GetEntryInfo(info)) {
            ZIP_LOG << "unable to get fileInfo for file: " << name;
            return false;
        }
        if (CompareNoCase(info.name, excluded) != 0) {
            const std::string entryName = GetPathWithoutDrive(info.name);
            bool added;
            if (info.folder) {
                added = writer->AddFolderEntry(entryName);
            } else {
                Stream* stream = nullptr;
                if (!unzipper.ExtractEntryToStream(&stream)) {
                    LogUnreadableEntry(unzipper, info, info.name);
                    return false;
                }
                auto* block = static_cast<MemStream*>(stream);
                // Empty entries are copied too, which AddData refuses.
                added = writer->AddBlock(block->GetData(), block->GetSize(), entryName);
                // Freed before the result is looked at, so a failed add does not leak the block.
                delete block;
            }
            if (!added) {
                ZIP_LOG << "unable to add file to zip: " << info.name;
                return false;
            }
        }
        if (i + 1 < count && !unzipper.GotoNextEntry()) return false;
    }
    return true;
}

#undef ZIP_LOG

} // namespace Tessarine::Core::ZipUtils
