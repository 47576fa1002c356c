#pragma once
// Writes ZIP archives: creates or appends to an archive and adds disk files,
// memory blocks and folder trees. With a password, entries are encrypted
// with the traditional PKWARE scheme. Entry names use '/' separators as the
// format requires; they never contain ':' or a ".." part. Nothing here logs;
// callers do.

#include <cstdint>
#include <ctime>
#include <string>

namespace Tessarine::Core {

class Stream;

class CZipper {
public:
    struct Counters {
        uint32_t filesAdded = 0;
        uint32_t foldersAdded = 0;
        uint64_t bytesAdded = 0;
    };

    // An empty path leaves the object closed; an empty root folder means
    // the archive's own folder.
    explicit CZipper(const std::string& path = std::string(), const std::string& rootFolder = std::string(),
                     bool append = false);
    virtual ~CZipper();

    CZipper(const CZipper&) = delete;
    CZipper& operator=(const CZipper&) = delete;

    bool Open(const std::string& path, const std::string& rootFolder, bool append);
    bool Close();
    bool IsOpen() const { return m_archive != nullptr; }

    void SetPassword(const std::string& password) { m_password = password; }
    const std::string& GetPassword() const { return m_password; }
    const std::string& GetRootFolder() const { return m_rootFolder; }

    bool AddDiskFile(const std::string& path, bool flatten);
    bool AddDiskFileAs(const std::string& path, const std::string& entryPath);
    bool AddBlock(const void* data, uint64_t size, const std::string& entryName);
    bool AddFolderTree(const std::string& folder, bool flatten);
    // One folder entry, time-stamped with the current time.
    bool AddFolderEntry(const std::string& entryName);

    void GetCounters(Counters& out) const { out = m_counters; }
    // A relative path becomes root folder + path.
    void MakeSourcePath(std::string& path) const;
    static bool GetLastWriteTime(const std::string& path, std::tm& out);
    static int ComputeCrc(const void* data, uint64_t size, uint32_t& out);

    static bool ZipSingleFile(const std::string& path);
    static bool ZipWholeFolder(const std::string& folder, bool flatten);

    // Leading and trailing white space and separators removed, '\' turned
    // into '/'. Empty when the name has a ':' or a ".." part.
    static std::string MakeEntryName(const std::string& name);

private:
    class EntryWriter;

    bool AddStream(Stream& source, uint64_t size, const std::string& entryName, const std::tm& time,
                   uint32_t attributes);
    bool AddFolder(const std::string& entryName, const std::tm& time, uint32_t attributes);
    bool AddDiskSource(const std::string& source, const std::string& entryName);
    // The part of a disk path below the root folder (empty for the root
    // itself); false for a path outside the root.
    bool NameBelowRoot(const std::string& fullPath, std::string& name) const;

    void* m_archive = nullptr;
    std::string m_rootFolder;
    Counters m_counters;
    std::string m_password;
};

} // namespace Tessarine::Core
