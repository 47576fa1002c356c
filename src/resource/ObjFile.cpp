#include "resource/ObjFile.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/PolygonTriangulation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Tessarine::TessarineResource {

namespace {
const char* const kObjFileSource = "ObjFile";

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// A decimal integer of at most the field limit's characters, as strtol reads
// it (leading digits, else 0), saturated to 32 bits.
int32_t ParseIndex(const char* begin, const char* end)
{
    // Plain digits with an optional minus, the form nearly every file
    // writes, are read here; anything else goes through the C library.
    const char* p = begin + (begin < end && *begin == '-');
    if (end - p > 0 && end - p <= 9) {
        int32_t value = 0;
        while (p < end && *p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
        if (p == end) return *begin == '-' ? -value : value;
    }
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

// A number as strtod reads it (leading part, else 0), of at most the token
// limit's characters.
float ParseNumber(const char* begin, const char* end)
{
    size_t length = size_t(end - begin);
    if (length > ObjFile::kMaxNumberLength) length = ObjFile::kMaxNumberLength;
    // Decimal numbers go through the exact-rounding reader of the standard
    // library, which reads the same double as strtod; signs, hexadecimal
    // and the rest go through strtod itself.
    const char first = length ? begin[0] : '\0';
    if ((first >= '0' && first <= '9') || first == '-' || first == '.') {
        bool hexadecimal = false;
        for (size_t i = 0; i < length && i < 3; ++i) hexadecimal = hexadecimal || begin[i] == 'x' || begin[i] == 'X';
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(begin, begin + length, value);
        if (!hexadecimal && result.ec == std::errc()) return float(value);
    }
    char buffer[ObjFile::kMaxNumberLength + 1];
    std::memcpy(buffer, begin, length);
    buffer[length] = '\0';
    return float(std::strtod(buffer, nullptr));
}

// A relative (negative) index counts back from the end of the list read so
// far: -1 is the last entry.
int32_t ResolveRelative(int32_t index, uint32_t count)
{
    return index < 0 ? int32_t(int64_t(count) + 1 + index) : index;
}
} // namespace

void ObjFile::Seed(const char* text, size_t size)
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
    m_numSplitFaces = 0;
    m_firstSplitLine = 0;
    m_firstSplitCorners = 0;
    m_numClippedFaces = 0;
    m_firstClippedLine = 0;
    m_firstClippedCorners = 0;
    m_splitFaces.clear();
    // One quick pass counts the lines of each kind, so that every list is
    // reserved once with room for all it will hold: growing lists of
    // millions of entries copy them over and over into fresh memory. Room
    // reserved and never used costs nothing, so faces get room for four
    // corners (lines ending at a carriage return or a NUL alone are not
    // counted; their lists grow as they need).
    size_t positions = 0, normals = 0, coordinates = 0, faces = 0;
    const char* const end = text + size;
    for (const char* line = text; line < end;) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd) lineEnd = end;
        if (lineEnd - line >= 3) {
            if (line[0] == 'v') {
                positions += line[1] == ' ';
                coordinates += line[1] == 't';
                normals += line[1] == 'n';
            } else {
                faces += line[0] == 'f';
            }
        }
        line = lineEnd + 1;
    }
    const size_t corners = faces * 4;
    m_faceReserve = faces;
    // The lists filled to their room (and the corners, three quarters full
    // for triangles) are prepared as fresh memory; the vertex keys, one per
    // distinct corner, are left to fault in as they are used.
    Platform::Os::ReserveFresh(m_positions, positions * 3);
    Platform::Os::ReserveFresh(m_positionKeyHeads, positions + 1);
    Platform::Os::ReserveFresh(m_normals, (normals + 1) * 3);
    Platform::Os::ReserveFresh(m_textureCoords, (coordinates + 1) * 2);
    Platform::Os::ReserveFresh(m_corners, corners);
    m_vertexKeys.reserve(corners);
    m_positionKeyHeads.push_back(-1);
    m_normals.insert(m_normals.end(), {0.0f, 0.0f, 0.0f});
    m_textureCoords.insert(m_textureCoords.end(), {0.0f, 0.0f});
}

bool ObjFile::Load(const std::string& path)
{
    m_path = path;
    m_failure.clear();
    Core::FileStream file;
    if (!file.Open(path, true, false)) {
        m_failure = "the file cannot be opened";
        return false;
    }
    const uint64_t size = file.GetSize();
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    if (!buffer) {
        TESS_LOG(2, kObjFileSource, "buffer") << "Error: OBJ file too large: " << path;
        m_failure = "the file is too large to read (" + std::to_string(size) + " bytes)";
        return false;
    }
    Platform::Os::PrepareFreshMemory(buffer.get(), size);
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
    if (m_groups.size() == 1) m_groups.back().m_faces.reserve(m_faceReserve);
}

void ObjFile::UseMaterial(const std::string& name)
{
    // The material holds for the faces that follow, whatever line they
    // follow ("g", "o" or none): writers name it once an object ("o" then
    // "usemtl", as Blender's does), once a group, or at any face. Faces
    // already read keep the material they were read with, so a new name
    // after them opens a group of its own.
    if (m_groups.empty() || (!m_groups.back().m_faces.empty() && m_groups.back().m_materialName != name)) AddGroup();
    m_groups.back().m_materialName = name;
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
        out[found++] = ParseNumber(p, tokenEnd);
        p = tokenEnd;
    }
}

void ObjFile::Parse(const char* text, size_t size)
{
    Seed(text, size);
    const char* const end = text + size;
    const char* line = text;
    // Lines counted as an editor counts them (CR LF is one line break).
    uint32_t lineNumber = 1;
    std::string materialLibrary;
    while (line < end) {
        const char* lineEnd = line;
        while (lineEnd < end && !IsLineEnd(*lineEnd)) ++lineEnd;
        const uint32_t thisLine = lineNumber;
        if (lineEnd < end && (*lineEnd == '\n' || (*lineEnd == '\r' && (lineEnd + 1 == end || lineEnd[1] != '\n'))))
            ++lineNumber;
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
                ParseFace(line + 2, lineEnd, thisLine);
                break;
            case 'g':
                AddGroup();
                break;
            case 'u':
                if (length >= 6 && Core::CompareNoCaseRaw(line, "usemtl", 6) == 0) {
                    const char* name = length > 7 ? line + 7 : lineEnd;
                    size_t nameLength = size_t(lineEnd - name);
                    if (nameLength > kMaxFieldLength) nameLength = kMaxFieldLength;
                    UseMaterial(std::string(name, nameLength));
                }
                break;
            case 'm':
                // Materials are matched by name only; the library is named
                // in the log, once.
                if (materialLibrary.empty() && length > 7 && Core::CompareNoCaseRaw(line, "mtllib", 6) == 0)
                    materialLibrary.assign(line + 7, std::min(size_t(lineEnd - line - 7), size_t(kMaxFieldLength)));
                break;
            default:
                break;
            }
        }
        line = lineEnd + 1;
    }
    if (!materialLibrary.empty())
        TESS_LOG(0, kObjFileSource, "") << "the material library \"" << materialLibrary << "\" of " << m_path
                                 << " is not read by \"3D Object\" (its materials are matched by name and drawn"
                                    " with the node's material settings); \"FBX Scene\" reads it, colours and textures";
    m_numLines = size == 0 ? 0 : (IsLineEnd(text[size - 1]) ? lineNumber - 1 : lineNumber);
    for (const ObjGroup& group : m_groups) {
        bool known = false;
        for (const std::string& name : m_materialNames) known = known || name == group.m_materialName;
        if (!known) m_materialNames.push_back(group.m_materialName);
    }
    if (m_numRejectedFaces)
        TESS_LOG(1, kObjFileSource, "") << "Warning: " << m_numRejectedFaces
                                 << " faces with position indices out of range left out of " << m_path;
    if (m_numSplitFaces > m_numClippedFaces)
        TESS_LOG(1, kObjFileSource, "") << "Warning: " << m_numSplitFaces - m_numClippedFaces << " faces of more than "
                                 << kMaxFaceCorners << " corners split into fans of at most " << kMaxFaceCorners
                                 << " in " << m_path << "; the first is the face of " << m_firstSplitCorners
                                 << " corners at line " << m_firstSplitLine;
    if (m_numClippedFaces)
        TESS_LOG(1, kObjFileSource, "") << "Warning: " << m_numClippedFaces << " concave faces of more than "
                                 << kMaxFaceCorners << " corners split into their triangles in " << m_path
                                 << "; the first is the face of " << m_firstClippedCorners << " corners at line "
                                 << m_firstClippedLine;
}

void ObjFile::ParseFace(const char* begin, const char* end, uint32_t line)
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
    const uint32_t count = uint32_t(m_faceCorners.size());
    if (count <= kMaxFaceCorners) {
        AddFace(m_faceCorners.data(), count, groupNumber);
        return;
    }
    // The face is triangulated once, whole, in its plane, and its normal
    // kept for all of its pieces.
    std::vector<uint32_t> triangles(3 * size_t(count - 2));
    double normal[3];
    const auto position = [&](uint32_t i) { return &m_positions[size_t(m_faceCorners[i].m_position) * 3]; };
    const bool clipped = TriangulatePolygon(position, count, triangles.data(), normal);
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    ObjSplitFace split;
    split.m_group = uint32_t(groupNumber - 1);
    split.m_firstFace = uint32_t(m_groups.back().m_faces.size());
    for (int k = 0; k < 3; ++k) split.m_normal[k] = length > 0.0 ? float(normal[k] / length) : 0.0f;
    ++m_numSplitFaces;
    if (clipped) {
        // A concave face: its own triangles, each a face of three corners.
        if (m_numClippedFaces++ == 0) {
            m_firstClippedLine = line;
            m_firstClippedCorners = count;
        }
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const ObjCorner corners[3] = {m_faceCorners[triangles[t]], m_faceCorners[triangles[t + 1]],
                                          m_faceCorners[triangles[t + 2]]};
            AddFace(corners, 3, groupNumber);
        }
        split.m_numFaces = uint32_t(m_groups.back().m_faces.size()) - split.m_firstFace;
        m_splitFaces.push_back(split);
        return;
    }
    if (m_numSplitFaces - m_numClippedFaces == 1) {
        m_firstSplitLine = line;
        m_firstSplitCorners = count;
    }
    // A convex face (or one without area) gives the fan: fans around the
    // first corner, each going on from the edge where the one before it
    // ended: (0, 1 .. k), (0, k .. 2k - 1), ... with k + 1 the limit, so fan
    // triangle (0, i, i + 1) of the face lies in exactly one.
    std::vector<ObjCorner> fan;
    fan.reserve(kMaxFaceCorners);
    for (uint32_t start = 1; start + 1 < count;) {
        const uint32_t stop = std::min(start + kMaxFaceCorners - 1, count);
        fan.assign(1, m_faceCorners[0]);
        fan.insert(fan.end(), m_faceCorners.begin() + start, m_faceCorners.begin() + stop);
        AddFace(fan.data(), uint32_t(fan.size()), groupNumber);
        if (stop == count) break;
        start = stop - 1;
    }
    split.m_numFaces = uint32_t(m_groups.back().m_faces.size()) - split.m_firstFace;
    m_splitFaces.push_back(split);
}

void ObjFile::AddFace(const ObjCorner* corners, uint32_t count, int32_t groupNumber)
{
    const int32_t firstCorner = int32_t(m_corners.size());
    for (uint32_t i = 0; i < count; ++i) {
        ObjCorner corner = corners[i];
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
    m_groups.back().m_faces.push_back({int32_t(count), firstCorner});
}

} // namespace Tessarine::TessarineResource
