#pragma once
// Reads ZIP archives: walks and finds entries, extracts them to disk or into
// a memory stream. Entries encrypted with the traditional PKWARE scheme are
// decrypted with the password. Every entry read is checked: its data must
// decode without error, give exactly the stated size and match the stored
// CRC-32, or the read fails. Nothing here logs; callers do.

#include <cstdint>
#include <functional>
#include <string>

namespace Tessarine::Core {

class MemFill;
class MemStream;
class Stream;

class CUnzipper {
public:
    struct EntryInfo {
        std::string name;     // '/' turned into '\'
        std::string comment;  // at most 255 characters
        uint32_t versionMadeBy = 0;
        uint32_t versionNeeded = 0;
        uint32_t flags = 0;
        uint32_t compressionMethod = 0;
        uint32_t dosDateTime = 0;  // date in the high 16 bits, time in the low
        uint32_t crc = 0;
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint32_t internalAttributes = 0;
        uint32_t externalAttributes = 0;
        uint32_t folder = 0;

        // Encrypted with the traditional PKWARE scheme.
        bool IsEncrypted() const { return (flags & 1u) != 0; }
    };

    // An empty path leaves the object closed.
    explicit CUnzipper(const std::string& path = std::string());
    virtual ~CUnzipper();

    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool Open(const std::string& path);
    bool Close();
    bool IsOpen() const { return m_archive != nullptr; }

    void SetPassword(const std::string& password) { m_password = password; }
    const std::string& GetPassword() const { return m_password; }
    const std::string& GetOutputFolder() const { return m_outputFolder; }
    bool SetOutputFolder(const std::string& folder);

    uint64_t GetEntryCount();
    bool GotoEntryIndex(int64_t index);
    // With an extension (without the dot), only entries whose extension
    // matches without regard to case.
    bool GotoFirstEntry(const char* extension = nullptr);
    bool GotoNextEntry(const char* extension = nullptr);
    bool GotoEntry(const std::string& name, bool ignorePath);
    bool GetEntryInfo(EntryInfo& info);
    bool GetEntryInfoAt(int64_t index, EntryInfo& info);

    // An empty folder means the output folder. Entry names that would leave
    // the folder (absolute, with a drive or with a ".." part) are refused.
    bool ExtractEntry(const std::string& folder, bool flatten);
    bool ExtractEntryAt(int64_t index, const std::string& folder, bool flatten);
    // Stores a new memory stream holding the whole entry, owned by the caller.
    // A large entry is read, decrypted and inflated in pieces that look at
    // the quit request: when it stops the read, the call fails and
    // StoppedByQuit says so, GetStoppedAt how many bytes were inflated.
    bool ExtractEntryToStream(Stream** out);
    // The same, but a large encrypted deflated entry (of 4 MiB stored or
    // more, decrypted and inflated piece by piece) is handed to `started`
    // with its information, `started` owning it from then on, as soon as
    // its block begins to be written: the stream carries the block's
    // MemFill, published piece by piece and finished when the read ends (its
    // bytes whole and checked, or the read failed: the answer, as
    // ExtractEntryToStream's, and StoppedByQuit). Other entries are read
    // whole into *out, as ExtractEntryToStream reads them: a plain entry's
    // whole inflate is faster than any piecewise one by more than reading
    // it as it comes saves.
    bool ExtractEntryFilling(Stream** out, const std::function<void(MemStream*, const EntryInfo&)>& started);
    bool StoppedByQuit() const { return m_stoppedByQuit; }
    uint64_t GetStoppedAt() const { return m_stoppedAt; }
    // The password did not pass the entry's check byte; a failed read that
    // was neither stopped nor refused this way is of damaged data.
    bool PasswordRefused() const { return m_passwordRefused; }
    bool ExtractAllTo(const std::string& folder, bool flatten);
    bool ExtractAllToOutput(bool flatten) { return ExtractAllTo(m_outputFolder, flatten); }

    static bool ExtractArchiveTo(const std::string& archivePath, const std::string& folder, bool flatten);
    static bool MakeFolders(const std::string& path);
    static bool MakeParentFolders(const std::string& path);
    static bool SetEntryFileTime(const std::string& path, uint32_t dosDateTime);

private:
    class EntryReader;

    static bool IsSafeEntryName(const std::string& name);

    void* m_archive = nullptr;
    std::string m_outputFolder;
    std::string m_password;
    uint64_t m_archiveSize = 0;
    int m_handle = -1;  // the archive's file, for entries read whole
    bool m_stoppedByQuit = false;  // the last ExtractEntryToStream's
    uint64_t m_stoppedAt = 0;
    bool m_passwordRefused = false;
};

} // namespace Tessarine::Core
