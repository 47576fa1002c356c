/*
 * Assembles LWO2 data as nested big-endian chunks in memory and puts the finished bytes on disk.
 * Each particle layer is appended to the third section; Finish then wraps the tags and all three
 * sections in the outer FORM chunk. WriteToFile and GetOutput see only what the last Finish built,
 * so layers and tags must be added before it.
 */
#include "resource/lightwave/LwoBuilder.h"

#include "core/system/LogMessage.h"
#include "resource/LoadDiagnostics.h"
#include "resource/lightwave/LwoObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "LwoBuilder";
constexpr float kLargest = 3.4028235e38f;
} // namespace

void LwoChunkWriter::BeginChunk(uint32_t id)
{
    m_chunkStack.push_back({id, m_data.size()});
    WriteU4(id);
    WriteU4(0);
}

uint32_t LwoChunkWriter::EndChunk()
{
    // With no chunk open there is nothing to patch, so the call ends here. The id comparison below
    // only reports a mismatch and the chunk is still closed.
    if (!Check(!m_chunkStack.empty(), kSource, "m_chunkStack.size() > 0")) return 0;
    const OpenChunk chunk = m_chunkStack.back();
    const uint8_t* start = m_data.data() + chunk.m_start;
    const uint32_t written = uint32_t(start[0]) << 24 | uint32_t(start[1]) << 16 | uint32_t(start[2]) << 8 | start[3];
    Check(written == chunk.m_id, kSource, "checkId == stack.m_chunkId");
    // The size leaves out the 8 bytes of id and size: a chunk at 0 with 5 data bytes ends at 13
    // and stores 5, then gets a pad byte. An enclosing chunk closes later and so counts that pad.
    const size_t size = m_data.size() - chunk.m_start - 8;
    for (int i = 0; i < 4; ++i) m_data[chunk.m_start + 4 + size_t(i)] = uint8_t(size >> (24 - 8 * i));
    if (size % 2) m_data.push_back(0);
    m_chunkStack.pop_back();
    return uint32_t(m_chunkStack.size());
}

void LwoChunkWriter::WriteU4(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) m_data.push_back(uint8_t(value >> shift));
}

void LwoChunkWriter::WriteU2(uint32_t value)
{
    m_data.push_back(uint8_t(value >> 8));
    m_data.push_back(uint8_t(value));
}

void LwoChunkWriter::WriteF4(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteU4(bits);
}

void LwoChunkWriter::WriteVX(uint32_t index)
{
    // A first byte of 0xFF marks the long form, so 0xFF00 and above cannot use two bytes: 0xFF00
    // is written as FF 00 FF 00.
    if (index <= 0xFEFF) WriteU2(index);
    else WriteU4(0xFF000000u | (index & 0xFFFFFF));
}

void LwoChunkWriter::WriteS0(const std::string& text)
{
    m_data.insert(m_data.end(), text.begin(), text.end());
    m_data.push_back(0);
    // The terminator counts towards the even length: "ab" takes 3 bytes and gets a pad, "abc"
    // takes 4 and gets none.
    if ((text.size() + 1) % 2) m_data.push_back(0);
}

void LwoChunkWriter::AppendBytes(const LwoChunkWriter& other)
{
    m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
}

bool LwoBuilder::AddParticleLayer(const float* positions, const uint16_t* colours, uint32_t count, uint32_t layerNumber)
{
    LwoChunkWriter& out = m_sections[2];
    out.BeginChunk(MakeLwoId('L', 'A', 'Y', 'R'));
    out.WriteU2(layerNumber);
    out.WriteU2(0);
    for (int k = 0; k < 3; ++k) out.WriteF4(0.0f);
    out.WriteS0("");
    // The parent field; LwoReader.cpp reads 0xFFFF back as -1.
    out.WriteU2(0xFFFF);
    out.EndChunk();

    float minimum[3] = {kLargest, kLargest, kLargest};
    float maximum[3] = {-kLargest, -kLargest, -kLargest};
    out.BeginChunk(MakeLwoId('P', 'N', 'T', 'S'));
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = positions + size_t(i) * 4;
        // Written as a negated comparison so that a NaN w is dropped as well. The polygon and
        // colour loops must use the same test, or their indices would no longer match the points.
        if (!(p[3] > 0.0f)) continue;
        for (int k = 0; k < 3; ++k) {
            out.WriteF4(p[k]);
            minimum[k] = std::min(minimum[k], p[k]);
            maximum[k] = std::max(maximum[k], p[k]);
        }
    }
    out.EndChunk();
    out.BeginChunk(MakeLwoId('B', 'B', 'O', 'X'));
    for (float value : minimum) out.WriteF4(value);
    for (float value : maximum) out.WriteF4(value);
    out.EndChunk();

    out.BeginChunk(MakeLwoId('P', 'O', 'L', 'S'));
    out.WriteU4(MakeLwoId('F', 'A', 'C', 'E'));
    uint32_t live = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!(positions[size_t(i) * 4 + 3] > 0.0f)) continue;
        out.WriteU2(1);
        // Counts written points, not particles: with w values 1, 0, 2 the particles 0 and 2 become
        // points 0 and 1.
        out.WriteVX(live++);
    }
    out.EndChunk();

    out.BeginChunk(MakeLwoId('V', 'M', 'A', 'P'));
    out.WriteU4(MakeLwoId('R', 'G', 'B', ' '));
    out.WriteU2(3);
    out.WriteS0("ParticleColours");
    live = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!(positions[size_t(i) * 4 + 3] > 0.0f)) continue;
        out.WriteVX(live++);
        for (int k = 0; k < 3; ++k)
            out.WriteF4(std::clamp(float(colours[size_t(i) * 4 + k]) * 0.003921569f, 0.0f, 1.0f));
    }
    out.EndChunk();
    return true;
}

void LwoBuilder::Finish()
{
    // Starting from an empty writer lets Finish be called again after more layers without doubling
    // the earlier output.
    m_output = LwoChunkWriter();
    m_output.BeginChunk(MakeLwoId('F', 'O', 'R', 'M'));
    m_output.WriteU4(MakeLwoId('L', 'W', 'O', '2'));
    if (!m_tags.empty()) {
        m_output.BeginChunk(MakeLwoId('T', 'A', 'G', 'S'));
        for (const std::string& tag : m_tags) m_output.WriteS0(tag);
        m_output.EndChunk();
    }
    m_output.AppendBytes(m_sections[1]);
    m_output.AppendBytes(m_sections[2]);
    m_output.AppendBytes(m_sections[0]);
    m_output.EndChunk();
}

bool LwoBuilder::WriteToFile(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        TESS_LOG(2, kSource, "") << "Error: unable to create " << path;
        return false;
    }
    const std::vector<uint8_t>& data = m_output.GetData();
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        TESS_LOG(2, kSource, "") << "Error: unable to write " << path;
        return false;
    }
    return true;
}

} // namespace Tessarine::TessarineResource
