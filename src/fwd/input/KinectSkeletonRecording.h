#pragma once
// A recorded depth-camera skeleton stream (".kskel"): a headerless sequence
// of 7,864-byte skeleton-frame records; a partial record at the end is
// ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Fwd {

class KinectSkeletonRecording {
public:
    static constexpr uint32_t kRecordSize = 7864;

    // Opens the file through the engine's file stream, or from the disk
    // only when fromDisk is set, and reads it.
    bool Load(const std::string& path, bool fromDisk = false);
    // Every whole record of the stream; false (logged) when a record does
    // not read whole.
    bool Read(Core::Stream& stream);

    int32_t GetNumRecords() const { return m_numRecords; }
    const uint8_t* GetRecord(int32_t index) const;

private:
    std::vector<uint8_t> m_records;
    int32_t m_numRecords = 0;
};

} // namespace Tessarine::Fwd
