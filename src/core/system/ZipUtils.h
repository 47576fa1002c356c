#pragma once
// The engine's ZIP archive layer: a handle on an archive and its password,
// entries opened as memory streams (looked up without regard to case, '/'
// and '\' alike, drive dropped), extraction, an optional cache of decoded
// entries, and archives written from files and memory blocks. Failures are
// logged with the source "System\ZipUtils" and give false.

#include "core/system/DynamicArray.h"
#include "core/system/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {

class CZipper;
class ZipReadAhead;

namespace ZipUtils {

struct ZipFile {
    struct CachedEntry {
        std::string name;            // as stored, '/' turned into '\'
        MemStream* stream = nullptr; // owned
    };

    // A handle on a cached entry's stream; all handles on one entry share
    // its position. Read-only.
    class CachedFileStreamHandle : public Stream {
    public:
        explicit CachedFileStreamHandle(MemStream* inner) : m_inner(inner) {}
        ~CachedFileStreamHandle() override { m_inner = nullptr; }

        uint64_t Read(void* buffer, uint64_t size) override { return m_inner->Read(buffer, size); }
        uint64_t Write(const void*, uint64_t) override { return 0; }
        uint64_t GetSize() override { return m_inner->GetSize(); }
        uint64_t Tell() override { return m_inner->Tell(); }
        uint64_t Seek(int64_t offset, int32_t origin) override { return m_inner->Seek(offset, origin); }
        MemStream* GetInner() const { return m_inner; }

    private:
        MemStream* m_inner;
    };

    ZipFile();
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    void ClearCache();

    CZipper* writer = nullptr;   // owned; null for an archive opened for reading
    std::string path;
    std::string password;        // empty: entries are read and written unencrypted
    DynamicArray<CachedEntry*> cache;
    // Entries being read on a thread of their own (see StartReadAhead).
    std::unique_ptr<ZipReadAhead> readAhead;
};

// Quiet: no record when the path is no archive (the caller says why).
bool Open(const std::string& path, ZipFile** out, bool quiet = false);
// How many entries this thread could not read, each said in a record with
// its reason: a caller whose own record would say the same again looks
// whether it moved.
uint64_t GetUnreadEntryCount();
// Stores a new stream holding the whole decoded entry, owned by the caller.
// Filling: a reader that reads the stream while it is still being written
// (MemStream::GetFill) may get a large entry read ahead as soon as its block
// begins to be written; the fill's SayFailure then says a failed read as a
// failed open says it here.
bool OpenEntryStream(ZipFile* archive, const std::string& name, Stream** out, bool filling = false);
// When the stream (a file stream, or an entry's memory) is an entry given
// while it was still being read: waits for that read's end, and when it
// failed says so as a failed open of the entry does (the entry counted
// among the unread ones): true then. False otherwise.
bool SayFailedFill(Stream& stream);
bool ContainsFile(const std::string& archivePath, const std::string& name);
// Starts reading, on a thread of its own, the entries of at least 64 KiB
// whose file names the document's text holds, with the archive's password;
// OpenEntryStream hands each of them over once instead of reading it then.
// Until the first is taken the calling thread may do other work (make the
// render device). Without such entries nothing starts.
void StartReadAhead(ZipFile* archive, const std::string& documentText);
bool ExtractFile(ZipFile* archive, const std::string& name, const std::string& folder);
bool ExtractAll(const std::string& archivePath, const std::string& folder);
// True when every entry was decoded into the cache.
bool CacheAllEntries(ZipFile* archive);

bool CreateZipFile(const std::string& path);
bool OpenForWriting(const std::string& path, ZipFile** out, bool append);
bool AddData(ZipFile* archive, const void* data, uint64_t size, const std::string& name);
bool AddFile(ZipFile* archive, const std::string& filePath);
bool AddFileAs(ZipFile* archive, const std::string& filePath, const std::string& name);
// Copies every entry but the named one into the target; false when any
// entry could not be read or written.
bool CopyEntries(ZipFile* source, ZipFile* target, const std::string& name);

} // namespace ZipUtils
} // namespace Tessarine::Core
