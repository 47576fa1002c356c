/*
 * Loads a file of fixed-size skeleton records into one block of memory and hands out pointers into
 * it by index. Such a pointer holds only until the next read or the recording's end.
 */
#include "fwd/input/KinectSkeletonRecording.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"

#include <limits>

namespace Tessarine::Fwd {

namespace {
const char* const kSource = "Fwd\\KinectSkeletonRecording";
}

bool KinectSkeletonRecording::Load(const std::string& path, bool fromDisk)
{
    Core::FileStream file;
    if (!(fromDisk ? file.OpenDirect(path, true, false) : file.Open(path, true, false))) return false;
    return Read(file);
}

bool KinectSkeletonRecording::Read(Core::Stream& stream)
{
    // Cleared first, so a failed read leaves an empty recording, not the previous one.
    m_records.clear();
    m_numRecords = 0;
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    // Counts from the stream's current position and rounds down: 20,000 bytes hold 2 records, and
    // the last 4,272 bytes are left unread.
    const uint64_t count = (size > position ? size - position : 0) / kRecordSize;
    TESS_GUARD_FALSE(count <= uint64_t(std::numeric_limits<int32_t>::max()), Warning, kSource, "",
                     "skeleton recording too large");
    // Filled locally and moved into the member only after a full read, so a short read never
    // leaves partial records behind.
    std::vector<uint8_t> records(size_t(count) * kRecordSize);
    TESS_GUARD_FALSE(records.empty() || stream.Read(records.data(), records.size()) == records.size(), Warning, kSource, "",
                     "skeleton recording shorter than its size");
    m_records = std::move(records);
    m_numRecords = int32_t(count);
    return true;
}

const uint8_t* KinectSkeletonRecording::GetRecord(int32_t index) const
{
    if (index < 0 || index >= m_numRecords) return nullptr;
    return m_records.data() + size_t(index) * kRecordSize;
}

} // namespace Tessarine::Fwd
