/*
 * Writes a shader stage to a flat byte string and reads it back. Serialize and Parse walk the same
 * fields in the same order, so a change to one needs the same change in the other and a new
 * kVersion. Parse reads through a bounds-checked cursor into a local blob and hands it over only
 * when everything has been accepted.
 */
#include "platform/gpu/ShaderBlob.h"

#include "platform/gpu/GpuLog.h"

#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// Limits on what Parse accepts, 16 MiB a string and 4096 entries a list, so that a damaged length
// cannot ask for a huge allocation.
constexpr uint32_t kMaxString = 16u << 20;
constexpr uint32_t kMaxEntries = 4096;

// Low byte first on any host: kMagic 0x42485354 goes out as 54 53 48 42, which reads "TSHB".
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutString(std::vector<uint8_t>& out, const std::string& s)
{
    PutU32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// A cursor over bytes it does not own. m_pos never passes m_size, so m_size - m_pos cannot wrap,
// and comparing that remainder avoids the overflow that m_pos + length could have. A failed read
// may already have consumed the length prefix, so reading stops at the first failure.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U32(uint32_t& v)
    {
        if (m_size - m_pos < 4) return false;
        v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16 |
            uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    bool String(std::string& s)
    {
        uint32_t length = 0;
        if (!U32(length) || length > kMaxString || m_size - m_pos < length) return false;
        s.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return true;
    }
    bool AtEnd() const { return m_pos == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

std::vector<uint8_t> ShaderBlob::Serialize() const
{
    std::vector<uint8_t> out;
    out.reserve(source.size() + 64 + bindings.size() * 32);
    PutU32(out, kMagic);
    PutU32(out, kVersion);
    PutU32(out, stage);
    PutU32(out, flags);
    for (uint32_t v : threadGroup) PutU32(out, v);
    PutString(out, source);
    PutU32(out, uint32_t(bindings.size()));
    for (const ShaderBinding& b : bindings) {
        PutU32(out, uint32_t(b.kind));
        PutU32(out, b.slot);
        PutU32(out, b.samplerSlot);
        PutU32(out, b.size);
        PutString(out, b.name);
    }
    PutU32(out, uint32_t(inputs.size()));
    for (const ShaderInput& in : inputs) {
        PutString(out, in.semantic);
        PutU32(out, in.semanticIndex);
        PutU32(out, in.location);
    }
    return out;
}

bool ShaderBlob::Parse(const void* data, size_t size, ShaderBlob& out)
{
    // Eight bytes cover the comparison below and the magic and version, which is why those two
    // reads go unchecked.
    if (!data || size < 8) {
        GpuLog(2, "shader blob of %zu bytes is too short", size);
        return false;
    }
    if (std::memcmp(data, "DXBC", 4) == 0) {
        GpuLog(2, "Direct3D shader bytecode is not supported: compile the shader source instead");
        return false;
    }
    Reader r(static_cast<const uint8_t*>(data), size);
    uint32_t magic = 0, version = 0, stageValue = 0, count = 0;
    r.U32(magic);
    r.U32(version);
    if (magic != kMagic) {
        GpuLog(2, "not a shader blob (bad magic 0x%08x)", magic);
        return false;
    }
    if (version != kVersion) {
        GpuLog(2, "shader blob version %u is not supported (expected %u)", version, kVersion);
        return false;
    }
    ShaderBlob blob;
    // The && chain reads the fields in stored order and stops at the first bad one.
    bool ok = r.U32(stageValue) && stageValue < STAGE_COUNT && r.U32(blob.flags) && r.U32(blob.threadGroup[0]) &&
              r.U32(blob.threadGroup[1]) && r.U32(blob.threadGroup[2]) && r.String(blob.source) && r.U32(count) &&
              count <= kMaxEntries;
    blob.stage = ShaderStage(stageValue);
    for (uint32_t i = 0; ok && i < count; ++i) {
        ShaderBinding b;
        uint32_t kind = 0;
        // Kinds 1 to 7 are the stored ones; TexelBuffer, 8, is refused because only the device
        // makes it.
        ok = r.U32(kind) && kind >= 1 && kind <= 7 && r.U32(b.slot) && r.U32(b.samplerSlot) && r.U32(b.size) &&
             r.String(b.name);
        b.kind = ShaderBindingKind(kind);
        blob.bindings.push_back(std::move(b));
    }
    ok = ok && r.U32(count) && count <= kMaxEntries;
    for (uint32_t i = 0; ok && i < count; ++i) {
        ShaderInput in;
        ok = r.String(in.semantic) && r.U32(in.semanticIndex) && r.U32(in.location);
        blob.inputs.push_back(std::move(in));
    }
    // Left-over bytes are an error too, so the blob must end exactly after the last input.
    if (!ok || !r.AtEnd()) {
        GpuLog(2, "shader blob is damaged or truncated (%zu bytes)", size);
        return false;
    }
    // The caller's object is untouched on every failing path.
    out = std::move(blob);
    return true;
}

} // namespace Tessarine::Platform::Gpu
