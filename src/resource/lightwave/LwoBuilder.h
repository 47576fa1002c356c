#pragma once
// Writes LightWave LWO2 object files: chunks are opened on a stack and their
// sizes patched in when they close, so the whole file is assembled in
// memory before it is written.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::TessarineResource {

class LwoChunkWriter {
public:
    void BeginChunk(uint32_t id);
    // Closes the innermost chunk, padding odd data with one zero byte (not
    // counted in its size); returns the number of chunks still open.
    uint32_t EndChunk();

    void WriteU4(uint32_t value);
    void WriteU2(uint32_t value);
    void WriteF4(float value);
    // Two bytes up to 0xFEFF, else 0xFF and the low 24 bits.
    void WriteVX(uint32_t index);
    void WriteS0(const std::string& text);
    void AppendBytes(const LwoChunkWriter& other);

    const std::vector<uint8_t>& GetData() const { return m_data; }

private:
    struct OpenChunk {
        uint32_t m_id;
        size_t m_start;
    };
    std::vector<uint8_t> m_data;
    std::vector<OpenChunk> m_chunkStack;
};

class LwoBuilder {
public:
    // One layer of one-point polygons, one per particle whose w is above 0,
    // with their colours (16-bit values over 255) as an RGB vertex map.
    bool AddParticleLayer(const float* positions, const uint16_t* colours, uint32_t count, uint32_t layerNumber);
    void Finish();
    // False (with a log record) when the file cannot be made or written
    // whole.
    bool WriteToFile(const std::string& path) const;

    const std::vector<uint8_t>& GetOutput() const { return m_output.GetData(); }

    LwoChunkWriter m_sections[3];
    std::vector<std::string> m_tags;

private:
    LwoChunkWriter m_output;
};

} // namespace Tessarine::TessarineResource
