#pragma once
// File streams: every file the engine reads is opened by a name relative to
// something, through the search folders (most recently pushed first), the
// current project archive (while one is current, files come only from it),
// the path itself and a fallback folder. Paths are the engine's Windows
// paths; the platform layer maps them onto the disk.

#include "core/system/Stream.h"

#include <string>

namespace Tessarine::Core {

namespace ZipUtils { struct ZipFile; }

// The current project archive; not owned. Set by the player after opening it.
extern ZipUtils::ZipFile* g_currentZipFile;

void PushSearchFolder(const std::string& folder);
void PopSearchFolder();
bool HasSearchFolders();
void SetFallbackFolder(const std::string& folder);

// In place: '/' becomes '\', and each pair of adjacent '\' becomes one.
void NormalisePath(std::string& path);

class BaseFileStream : public Stream {
public:
    BaseFileStream() = default;
    ~BaseFileStream() override;

    BaseFileStream(const BaseFileStream&) = delete;
    BaseFileStream& operator=(const BaseFileStream&) = delete;

    uint64_t Read(void* buffer, uint64_t size) override;
    uint64_t Write(const void* data, uint64_t size) override;
    uint64_t GetSize() override;
    uint64_t Tell() override;
    uint64_t Seek(int64_t offset, int32_t origin) override = 0;

    virtual bool Open(const std::string& path, bool readOnly, bool overlapped);
    virtual bool Create(const std::string& path, bool truncate, bool overlapped);
    virtual void Close();
    virtual void WaitForAsync();
    virtual bool WriteAsync(const void* data, uint64_t size, uint64_t offset);
    virtual bool ReadAsync(void* buffer, uint64_t size, uint64_t offset);
    virtual bool OpenFile(const std::string& path, bool readOnly, bool overlapped) = 0;

    // Disk only: no search folders, no archive.
    bool OpenDirect(const std::string& path, bool readOnly, bool overlapped);

    // The memory stream holding the stream's bytes where they lie: the
    // stream itself when it is one, or the archive entry (cached or not) a
    // file stream was opened on; null for a file on disk. Readers that take
    // whole files read it in place instead of copying the stream.
    static MemStream* GetMemoryOf(Stream& stream);

    const std::string& GetPath() const { return m_path; }
    bool IsOpen() const;
    // For a reader that waits for its bytes (MemStream::GetFill): a large
    // archive entry read ahead may be given while it is still being read.
    void AcceptFilling(bool on) { m_filling = on; }

protected:
    virtual bool HasHandle() const = 0;

    Stream* m_inner = nullptr;
    std::string m_path;
    bool m_overlapped = false;
    bool m_filling = false;

private:
    // Normalises the candidate and opens it in the current archive, or on
    // the disk when there is none.
    bool TryOpen(std::string candidate, bool readOnly, bool overlapped);
};

// The file stream over POSIX descriptors, with 64-bit offsets.
class FileStreamPosix : public BaseFileStream {
public:
    FileStreamPosix() = default;
    ~FileStreamPosix() override;

    uint64_t Read(void* buffer, uint64_t size) override;
    uint64_t Write(const void* data, uint64_t size) override;
    uint64_t GetSize() override;
    uint64_t Tell() override;
    uint64_t Seek(int64_t offset, int32_t origin) override;

    bool Create(const std::string& path, bool truncate, bool overlapped) override;
    void Close() override;
    void WaitForAsync() override;
    bool WriteAsync(const void* data, uint64_t size, uint64_t offset) override;
    bool ReadAsync(void* buffer, uint64_t size, uint64_t offset) override;
    bool OpenFile(const std::string& path, bool readOnly, bool overlapped) override;

protected:
    bool HasHandle() const override { return m_handle >= 0; }

private:
    // Takes a newly opened descriptor (closing one already held); false for -1.
    bool Adopt(int handle, const std::string& path, bool overlapped);

    int m_handle = -1;
    // The pending overlapped transfer: its result is taken by WaitForAsync.
    int64_t m_pendingCount = 0;
};

// The class the engine instantiates.
class FileStream : public FileStreamPosix {
public:
    FileStream() = default;
    ~FileStream() override;
};

} // namespace Tessarine::Core
