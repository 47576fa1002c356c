/*
 * Reads and writes packs of compiled shader permutations and the text list of used ones. A reader
 * calls ReadHeader once, then for each record NextRecord followed by ReadData or SkipData with the
 * size it gave, since the records lie back to back and have no index. Each length is checked
 * against the bytes left before it is used. IsWholePermutationPack walks a pack in this way
 * without loading the data.
 */
#include "fwd/render/PermutationPack.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace Tessarine::Fwd {

namespace {

// The smallest record of a version: key words, an empty text, a size.
uint64_t MinimumRecordSize(uint32_t version)
{
    switch (version) {
    case 1: return 4 + 4 + 1 + 4;
    case 2: return 4 + 4 + 4 + 1 + 4;
    default: return 4 + 4 + 4 + 4 + 4;
    }
}

bool ParseHex(const std::string& text, uint32_t& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    // No digit was consumed, so the text does not start with a number.
    if (end == text.c_str()) return false;
    value = uint32_t(parsed);
    return true;
}

} // namespace

uint64_t PermutationPackReader::Remaining()
{
    const uint64_t size = m_stream.GetSize(), at = m_stream.Tell();
    // A position at or past the end counts as nothing left; the plain subtraction would wrap to a
    // huge value.
    return at < size ? size - at : 0;
}

bool PermutationPackReader::ReadU32(uint32_t& value)
{
    return Remaining() >= 4 && m_stream.Read32(value) == 4;
}

bool PermutationPackReader::ReadHeader()
{
    uint32_t magic = 0, reserved = 0;
    if (!ReadU32(magic) || magic != kMagic) return false;
    if (!ReadU32(m_version) || !ReadU32(m_count) || !ReadU32(reserved)) return false;
    if (m_version < 1 || m_version > kWrittenVersion) return false;
    // Refuses an impossible count before any record is read: a version 1 record takes at least 13
    // bytes, so 130 bytes left allow a count of 10 at most.
    return m_count <= Remaining() / MinimumRecordSize(m_version);
}

bool PermutationPackReader::NextRecord(ShaderPermutationKey& key, uint32_t& dataSize)
{
    // A fresh key empties the generated code, which the older versions append to, and leaves the
    // view count at its default for version 1, which stores none.
    key = ShaderPermutationKey();
    if (!ReadU32(key.m_features) || !ReadU32(key.m_customMask)) return false;
    if (m_version > 1 && !ReadU32(key.m_viewCount)) return false;
    if (m_version >= 3) {
        uint32_t length = 0;
        // The length is checked before the resize, so a damaged value cannot cause a huge
        // allocation.
        if (!ReadU32(length) || length > Remaining()) return false;
        key.m_generatedCode.resize(length);
        if (length && m_stream.Read(key.m_generatedCode.data(), length) != length) return false;
    } else {
        // Up to the zero byte, carriage returns dropped.
        for (;;) {
            uint8_t c = 0;
            if (m_stream.Read8(c) != 1) return false;
            if (c == 0) break;
            if (c != '\r') key.m_generatedCode.push_back(char(c));
        }
    }
    // On success the stream stands at the data, and the size is known to fit in what is left.
    return ReadU32(dataSize) && dataSize <= Remaining();
}

bool PermutationPackReader::ReadData(uint32_t dataSize, std::vector<uint8_t>& data)
{
    if (dataSize > Remaining()) return false;
    data.resize(dataSize);
    // An empty record clears the vector and succeeds without a read.
    return dataSize == 0 || m_stream.Read(data.data(), dataSize) == dataSize;
}

bool PermutationPackReader::SkipData(uint32_t dataSize)
{
    if (dataSize > Remaining()) return false;
    m_stream.Seek(int64_t(dataSize), Core::Stream::SeekCurrent);
    return true;
}

bool IsWholePermutationPack(Core::Stream& stream)
{
    const uint64_t start = stream.Tell();
    PermutationPackReader reader(stream);
    bool whole = reader.ReadHeader();
    for (uint32_t i = 0; whole && i < reader.GetCount(); ++i) {
        ShaderPermutationKey key;
        uint32_t size = 0;
        whole = reader.NextRecord(key, size) && reader.SkipData(size);
    }
    // Bytes after the last record also make the pack invalid.
    whole = whole && stream.Tell() == stream.GetSize();
    // The position goes back on failure too, so a caller can test a stream and then read it from
    // the same place.
    stream.Seek(int64_t(start), Core::Stream::SeekSet);
    return whole;
}

void WritePermutationPackHeader(Core::Stream& stream, uint32_t count)
{
    // The count must equal the number of records written afterwards, or IsWholePermutationPack
    // rejects the result.
    const uint32_t header[4] = {PermutationPackReader::kMagic, PermutationPackReader::kWrittenVersion, count, 0};
    stream.Write(header, sizeof(header));
}

void WritePermutationPackRecord(Core::Stream& stream, const ShaderPermutationKey& key, const void* data,
                                uint32_t size)
{
    const uint32_t words[4] = {key.m_features, key.m_customMask, key.m_viewCount,
                               uint32_t(key.m_generatedCode.size())};
    stream.Write(words, sizeof(words));
    if (!key.m_generatedCode.empty()) stream.Write(key.m_generatedCode.data(), key.m_generatedCode.size());
    stream.Write32(size);
    if (size) stream.Write(data, size);
}

std::string FormatPermutationList(const std::vector<std::pair<uint32_t, uint32_t>>& keys)
{
    std::string text = "version_001 ";
    // The longest token is two eight-digit numbers, an underscore, a space and the closing zero:
    // 19 bytes.
    char token[32];
    for (const auto& [features, mask] : keys) {
        std::snprintf(token, sizeof(token), "%x_%x ", features, mask);
        text += token;
    }
    return text;
}

std::vector<std::pair<uint32_t, uint32_t>> ParsePermutationList(const std::string& text)
{
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(at, end - at);
        // Steps over the space; after the last token this passes the end of the text and stops the
        // loop. Two spaces in a row give an empty token, which is skipped for lack of an
        // underscore.
        at = end + 1;
        const size_t underscore = token.find('_');
        if (underscore == std::string::npos) continue;
        // The heading "version_001" has an underscore as well, so the test above lets it through.
        if (token.size() >= 7 && strncasecmp(token.c_str(), "version", 7) == 0) continue;
        uint32_t features = 0, mask = 0;
        if (!ParseHex(token.substr(0, underscore), features) || !ParseHex(token.substr(underscore + 1), mask))
            continue;
        // The token "1000_0" gives features 0x1000 and mask 0. Repeated tokens are kept as
        // repeated entries.
        keys.emplace_back(features, mask);
    }
    return keys;
}

} // namespace Tessarine::Fwd
