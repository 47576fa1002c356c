#pragma once
// Permutation packs (".ubc"): an uber shader's compiled permutations with
// their keys, and the list of used permutations, the short text a player
// precompiles while a document loads.
//
// Pack, little-endian:
//   u32 magic 0x13371337, u32 version, u32 count, u32 reserved 0;
//   count records of: u32 features, u32 custom mask,
//     [u32 view count: version 2 and later; 0 for version 1],
//     generated code: version 1 and 2 the text with "\r\n" line ends and a
//       zero byte; version 3 a u32 byte count and the bytes as they are,
//     u32 data size, the data (a compiled effect).
// Version 3 is written; 1 and 2 are read. Every count and size read is
// bounded by the bytes left in the stream, so no input makes the reader
// allocate or seek beyond its end.
//
// List of used permutations: "version_001 " then "<features>_<mask> " per
// permutation (lower-case hexadecimal), e.g. "version_001 1000_0 ".

#include "core/system/Stream.h"
#include "fwd/render/Shader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::Fwd {

class PermutationPackReader {
public:
    static constexpr uint32_t kMagic = 0x13371337u;
    static constexpr uint32_t kWrittenVersion = 3;

    explicit PermutationPackReader(Core::Stream& stream) : m_stream(stream) {}

    // False for a wrong magic, an unknown version or a count of records
    // that cannot fit in the rest of the stream.
    bool ReadHeader();
    uint32_t GetVersion() const { return m_version; }
    uint32_t GetCount() const { return m_count; }

    // The next record's key and data size, the stream left at its data;
    // false when the record runs past the end of the stream.
    bool NextRecord(ShaderPermutationKey& key, uint32_t& dataSize);
    bool ReadData(uint32_t dataSize, std::vector<uint8_t>& data);
    bool SkipData(uint32_t dataSize);

private:
    uint64_t Remaining();
    bool ReadU32(uint32_t& value);

    Core::Stream& m_stream;
    uint32_t m_version = 0;
    uint32_t m_count = 0;
};

// True when the stream from its position is one whole pack: a known header
// and exactly its count of records, every length inside the stream and
// nothing after the last record. The position is restored.
bool IsWholePermutationPack(Core::Stream& stream);

// The pack header and one record, as version 3 writes them.
void WritePermutationPackHeader(Core::Stream& stream, uint32_t count);
void WritePermutationPackRecord(Core::Stream& stream, const ShaderPermutationKey& key, const void* data,
                                uint32_t size);

// "version_001 " and one "%x_%x " token per key.
std::string FormatPermutationList(const std::vector<std::pair<uint32_t, uint32_t>>& keys);
// Feature and custom-mask words of the list's tokens, in order: a token
// without '_' or starting with "version" (any case) is skipped, and so is
// one whose halves are not both hexadecimal numbers.
std::vector<std::pair<uint32_t, uint32_t>> ParsePermutationList(const std::string& text);

} // namespace Tessarine::Fwd
