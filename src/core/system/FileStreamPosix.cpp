/*
 * Runs the stream on a descriptor, or passes calls on to m_inner when an archive entry is open.
 * Plain transfers return their byte count. Overlapped ones return at once with the count held in
 * m_pendingCount, and WaitForAsync then advances the position by it. There is one such count per
 * stream, so each overlapped transfer needs its WaitForAsync before the next.
 */
#include "core/system/FileStream.h"

#include "platform/os/FileSystem.h"

namespace Tessarine::Core {

// Overlapped transfers are done with pread/pwrite at the recorded position
// when they start; WaitForAsync only moves the position past them, as the
// descriptor's position is not moved by them.

FileStreamPosix::~FileStreamPosix()
{
    // In a destructor this runs this class's own Close; it nulls m_inner, so the base destructor
    // has nothing left to delete.
    Close();
}

uint64_t FileStreamPosix::Read(void* buffer, uint64_t size)
{
    if (m_inner) return m_inner->Read(buffer, size);
    if (m_handle < 0 || !buffer || size == 0) return 0;
    if (!m_overlapped) return Platform::ReadFile(m_handle, buffer, size);
    // Returns 0 even when bytes arrived. At position 100, a read of 50 bytes leaves Tell at 100
    // until WaitForAsync moves it to 150; a second read before that would start at 100 again.
    m_pendingCount = int64_t(Platform::ReadFileAt(m_handle, buffer, size, Tell()));
    return 0;
}

uint64_t FileStreamPosix::Write(const void* data, uint64_t size)
{
    if (m_inner) return m_inner->Write(data, size);
    if (m_handle < 0 || !data || size == 0) return 0;
    if (!m_overlapped) return Platform::WriteFile(m_handle, data, size);
    m_pendingCount = int64_t(Platform::WriteFileAt(m_handle, data, size, Tell()));
    return 0;
}

uint64_t FileStreamPosix::GetSize()
{
    if (m_inner) return m_inner->GetSize();
    return Platform::GetFileSize(m_handle);
}

uint64_t FileStreamPosix::Tell()
{
    if (m_inner) return m_inner->Tell();
    return Platform::TellFile(m_handle);
}

uint64_t FileStreamPosix::Seek(int64_t offset, int32_t origin)
{
    if (m_inner) return m_inner->Seek(offset, origin);
    Platform::SeekFile(m_handle, offset, origin);
    return Tell();
}

bool FileStreamPosix::OpenFile(const std::string& path, bool readOnly, bool overlapped)
{
    return Adopt(Platform::OpenFile(path, readOnly), path, overlapped);
}

bool FileStreamPosix::Create(const std::string& path, bool truncate, bool overlapped)
{
    return Adopt(Platform::CreateFile(path, truncate), path, overlapped);
}

bool FileStreamPosix::Adopt(int handle, const std::string& path, bool overlapped)
{
    // Checked before anything is closed, so a failed open or create leaves the current file, path
    // and mode as they were.
    if (handle < 0) return false;
    Platform::CloseFile(m_handle);
    m_handle = handle;
    m_path = path;
    m_overlapped = overlapped;
    m_pendingCount = 0;
    return true;
}

void FileStreamPosix::Close()
{
    m_pendingCount = 0;
    if (m_inner) {
        BaseFileStream::Close();
        return;
    }
    Platform::CloseFile(m_handle);
    m_handle = -1;
    m_path.clear();
}

void FileStreamPosix::WaitForAsync()
{
    if (!m_overlapped || m_handle < 0) return;
    const uint64_t position = Tell();
    Seek(int64_t(position + uint64_t(m_pendingCount)), SeekSet);
    // Cleared so that a second wait does not advance the position again.
    m_pendingCount = 0;
}

bool FileStreamPosix::WriteAsync(const void* data, uint64_t size, uint64_t offset)
{
    if (m_inner) return BaseFileStream::WriteAsync(data, size, offset);
    if (!m_overlapped || m_handle < 0 || !data || size == 0) return false;
    m_pendingCount = int64_t(Platform::WriteFileAt(m_handle, data, size, offset));
    // True means the transfer was issued; the number of bytes moved is only in m_pendingCount. For
    // an archive entry the result instead tells whether any bytes moved.
    return true;
}

bool FileStreamPosix::ReadAsync(void* buffer, uint64_t size, uint64_t offset)
{
    if (m_inner) return BaseFileStream::ReadAsync(buffer, size, offset);
    if (!m_overlapped || m_handle < 0 || !buffer || size == 0) return false;
    m_pendingCount = int64_t(Platform::ReadFileAt(m_handle, buffer, size, offset));
    return true;
}

} // namespace Tessarine::Core
