/*
 * Loads a recording into one byte block and hands out pointers into it by index. The count is
 * checked against the bytes left before the block is allocated, and the members are set only once
 * every record has been read.
 */
#include "core/system/FacialRecordingData.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"

namespace Tessarine::Core {

namespace {
const char* const kSource = "System\\FacialRecordingData";
}

bool FacialRecordingData::Load(const std::string& path)
{
    FileStream file;
    // Opened without overlapped, because an overlapped read returns 0 and the count check in Read
    // would refuse it.
    if (!file.Open(path, true, false)) return false;
    return Read(file);
}

bool FacialRecordingData::Read(Stream& stream)
{
    m_records.clear();
    m_numRecords = 0;
    int32_t count = 0;
    TESS_GUARD_FALSE(stream.Read(&count, 4) == 4, Warning, kSource, "", "facial recording without a record count");
    const uint64_t position = stream.Tell(), size = stream.GetSize();
    const uint64_t left = size > position ? size - position : 0;
    // With 1064 bytes left, a count of 2 passes and 3 is refused.
    TESS_GUARD_FALSE(count >= 0 && uint64_t(count) <= left / kRecordSize, Warning, kSource, "",
                     "facial recording count " << count << " does not fit the file");
    std::vector<uint8_t> records(size_t(count) * kRecordSize);
    TESS_GUARD_FALSE(records.empty() || stream.Read(records.data(), records.size()) == records.size(), Warning, kSource, "",
                     "facial recording shorter than its records");
    m_records = std::move(records);
    m_numRecords = count;
    return true;
}

const uint8_t* FacialRecordingData::GetRecord(int32_t index) const
{
    if (index < 0 || index >= m_numRecords) return nullptr;
    // Points into m_records, so the next Read invalidates it; index 2 starts at byte 1064.
    return m_records.data() + size_t(index) * kRecordSize;
}

} // namespace Tessarine::Core
