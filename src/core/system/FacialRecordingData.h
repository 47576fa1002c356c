#pragma once
// A facial data recording (".frecord") for the graph-source nodes: a 32-bit
// record count, then that many 532-byte graph-source records.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

class Stream;

class FacialRecordingData {
public:
    static constexpr uint32_t kRecordSize = 532;

    // Opens the file through the engine's file stream and reads it.
    bool Load(const std::string& path);
    // False (logged) for a missing count, a negative count or more records
    // than the stream has bytes for; a failed read leaves it empty.
    bool Read(Stream& stream);

    int32_t GetNumRecords() const { return m_numRecords; }
    const uint8_t* GetRecord(int32_t index) const;

private:
    std::vector<uint8_t> m_records;
    int32_t m_numRecords = 0;
};

} // namespace Tessarine::Core
