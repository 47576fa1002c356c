#include "resource/ObjFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "ObjFile";

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// A decimal integer of at most the field limit's characters, as strtol reads
// it (leading digits, else 0), saturated to 32 bits.
int32_t ParseIndex(const char* begin, const char* end)
{
    char buffer[ObjFile::kMaxFieldLength + 1];
    size_t length = size_t(end - begin);
    if (length > ObjFile::kMaxFieldLength) length = ObjFile::kMaxFieldLength;
    std::memcpy(buffer, begin, length);
    buffer[length] = '\0';
    const long long value = std::strtoll(buffer, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// A relative (negative) index counts back from the end of the list read so
// far: -1 is the last entry.
int32_t ResolveRelative(int32_t index, uint32_t count)
{
    return index < 0 ? int32_t(int64_t(count) + 1 + index) : index;
}
} // namespace

void ObjFile::Seed(size_t textSize)
{
    m_groups.clear();
    m_materialNames.clear();
    m_positions.clear();
    m_positionKeyHeads.clear();
    m_normals.clear();
    m_textureCoords.clear();
    m_corners.clear();
    m_vertexKeys.clear();
    m_numRejectedFaces = 0;
    // Up to 262,144 entries, but never more than the text has lines for
    // (a line holds at least four bytes with its end).
    m_reserve = uint32_t(std::min<size_t>(kReserve, textSize / 4 + 1));
    m_positions.reserve(size_t(m_reserve) * 3);
    m_positionKeyHeads.reserve(m_reserve);
    m_normals.reserve(size_t(m_reserve) * 3);
    m_textureCoords.reserve(size_t(m_reserve) * 2);
    m_positionKeyHeads.push_back(-1);
    m_normals.insert(m_normals.end(), {0.0f, 0.0f, 0.0f});
    m_textureCoords.insert(m_textureCoords.end(), {0.0f, 0.0f});
}

bool ObjFile::Load(const std::string& path)
{
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    if (!buffer) {
        TESS_LOG(2, kSource, "buffer") << "Error: OBJ file too large: " << path;
        return false;
    }
    const uint64_t read = file.Read(buffer.get(), size);
    buffer[read] = '\0';
    Parse(buffer.get(), size_t(read));
    file.Close();
    return true;
}

void ObjFile::AddGroup()
{
    // The first group's faces are reserved up front; later groups grow as
    // they need, so that a file of many group lines cannot claim memory
    // for faces it does not have.
    m_groups.emplace_back();
    if (m_groups.size() == 1) m_groups.back().m_faces.reserve(m_reserve);
}

void ObjFile::ParseFloats(const char* begin, const char* end, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    int found = 0;
    const char* p = begin;
    while (p < end && found < 3) {
        while (p < end && *p == ' ') ++p;
        const char* tokenEnd = p;
        while (tokenEnd < end && *tokenEnd != ' ') ++tokenEnd;
        if (tokenEnd == p) break;
        char buffer[kMaxNumberLength + 1];
        size_t length = size_t(tokenEnd - p);
        if (length > kMaxNumberLength) length = kMaxNumberLength;
        std::memcpy(buffer, p, length);
        buffer[length] = '\0';
        out[found++] = float(std::strtod(buffer, nullptr));
        p = tokenEnd;
    }
}

void ObjFile::Parse(const char* text, size_t size)
{
    Seed(size);
    const char* const end = text + size;
    const char* line = text;
    while (line < end) {
        const char* lineEnd = line;
        while (lineEnd < end && !IsLineEnd(*lineEnd)) ++lineEnd;
        const size_t length = size_t(lineEnd - line);
        if (length >= 3) {
            switch (line[0]) {
            case 'v':
                if (line[1] == ' ') {
                    float v[3];
                    ParseFloats(line + 2, lineEnd, v);
                    m_positions.insert(m_positions.end(), v, v + 3);
                    m_positionKeyHeads.push_back(-1);
                } else if (line[1] == 't') {
                    float v[3];
                    ParseFloats(line + 3, lineEnd, v);
                    m_textureCoords.insert(m_textureCoords.end(), v, v + 2);
                } else if (line[1] == 'n') {
                    float v[3];
                    ParseFloats(line + 3, lineEnd, v);
                    m_normals.insert(m_normals.end(), v, v + 3);
                }
                break;
            case 'f':
                ParseFace(line + 2, lineEnd);
                break;
            case 'g':
                AddGroup();
                break;
            case 'u':
                if (!m_groups.empty() && length >= 6 && Core::CompareNoCaseRaw(line, "usemtl", 6) == 0) {
                    const char* name = length > 7 ? line + 7 : lineEnd;
                    size_t nameLength = size_t(lineEnd - name);
                    if (nameLength > kMaxFieldLength) nameLength = kMaxFieldLength;
                    m_groups.back().m_materialName.assign(name, nameLength);
                }
                break;
            default:
                break;
            }
        }
        line = lineEnd + 1;
    }
    for (const ObjGroup& group : m_groups) {
        bool known = false;
        for (const std::string& name : m_materialNames) known = known || name == group.m_materialName;
        if (!known) m_materialNames.push_back(group.m_materialName);
    }
    if (m_numRejectedFaces)
        TESS_LOG(1, kSource, "") << "Warning: " << m_numRejectedFaces
                                 << " faces with position indices out of range left out of " << m_path;
}

void ObjFile::ParseFace(const char* begin, const char* end)
{
    if (m_groups.empty()) AddGroup();
    const uint32_t numPositions = GetNumPositions();
    const uint32_t numNormals = uint32_t(m_normals.size() / 3) - 1;
    const uint32_t numTextureCoords = uint32_t(m_textureCoords.size() / 2) - 1;
    m_faceCorners.clear();
    bool valid = true;
    const char* p = begin;
    while (p < end) {
        while (p < end && *p == ' ') ++p;
        if (p >= end) break;
        const char* cornerEnd = p;
        while (cornerEnd < end && *cornerEnd != ' ') ++cornerEnd;
        int32_t fields[3] = {0, 0, 0};
        int field = 0;
        const char* f = p;
        while (f <= cornerEnd && field < 3) {
            const char* fieldEnd = f;
            while (fieldEnd < cornerEnd && *fieldEnd != '/') ++fieldEnd;
            if (fieldEnd > f) fields[field] = ParseIndex(f, fieldEnd);
            ++field;
            f = fieldEnd + 1;
        }
        p = cornerEnd;
        // Position indices count from 1; negative ones from the end of the
        // positions read so far. Anything else names no position.
        const int32_t position = ResolveRelative(fields[0], numPositions);
        if (position < 1 || uint32_t(position) > numPositions) valid = false;
        ObjCorner corner;
        corner.m_keyId = -1;
        corner.m_position = position - 1;
        corner.m_texture = ResolveRelative(fields[1], numTextureCoords);
        corner.m_normal = ResolveRelative(fields[2], numNormals);
        m_faceCorners.push_back(corner);
    }
    if (!valid) {
        ++m_numRejectedFaces;
        return;
    }
    const int32_t groupNumber = int32_t(m_groups.size());
    const int32_t firstCorner = int32_t(m_corners.size());
    for (ObjCorner& corner : m_faceCorners) {
        int32_t& head = m_positionKeyHeads[size_t(corner.m_position)];
        int32_t key = head;
        while (key >= 0) {
            const ObjVertexKey& k = m_vertexKeys[size_t(key)];
            if (k.m_normal == corner.m_normal && k.m_texture == corner.m_texture && k.m_group == groupNumber) break;
            key = k.m_next;
        }
        if (key < 0) {
            key = int32_t(m_vertexKeys.size());
            m_vertexKeys.push_back({corner.m_normal, corner.m_texture, groupNumber, head});
            head = key;
        }
        corner.m_keyId = key;
        m_corners.push_back(corner);
    }
    m_groups.back().m_faces.push_back({int32_t(m_faceCorners.size()), firstCorner});
}

} // namespace Tessarine::TessarineResource
