/*
 * Turns the contents of a HyperFile into comparable text by looking at each tag, going back to it
 * and letting the matching read operation consume the value. Walk calls itself for nested chunks
 * and hands containers to DumpContainer and DumpValue, which call each other for containers inside
 * containers. The reader's position and its lasting error code are the state that the steps share,
 * so the order of seeks and reads matters and the walk ends at the first failure. When a second
 * file is given, values are replayed into it in reading order, apart from a few tags that are only
 * listed.
 */
#pragma once
// A generic walk over a HyperFile's values for the file-layer tests: every
// value is read with the library's own operation for its tag and named in
// one line (the format tests/tools/c4d_hyperfile.py dumps), and optionally
// written again with the library's writer.

#include "sdk/c4dfile/BaseTime.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/GeVector.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Tessarine::c4dfile::walk
{

// 17 significant digits are enough to tell any two doubles apart, so equal text means equal
// values: 0.1 becomes 0.10000000000000001.
inline std::string Num(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// High nibble first, so 0xAB gives "ab". With size 0 the pointer is not touched.
inline std::string Hex(const void* data, int64_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < size; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Splits each 16-bit unit by shifting, which makes the text independent of the machine's byte
// order: 0x00E9 gives "00e9".
inline std::string TextHex(const GeString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        const uint16_t c = s.GetChars()[i];
        const uint8_t be[2] = {uint8_t(c >> 8), uint8_t(c)};
        out += Hex(be, 2);
    }
    return out;
}

// An empty payload would leave a blank after the keyword, as in "memory "; hex text has no blanks,
// so no data is lost by cutting them.
inline std::string Trim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline std::string VectorText(const GeVector& v)
{
    return Num(v.x) + " " + Num(v.y) + " " + Num(v.z);
}

// Declared ahead because DumpValue needs it for nested containers.
inline void DumpContainer(const GeContainer& c, std::vector<std::string>& lines);

// The entry line with id and type is written first for every value, so a type without a case below
// still shows up in the dump.
inline void DumpValue(int32_t id, const GeValue& v, std::vector<std::string>& lines)
{
    const int32_t type = v.GetStoredType();
    lines.push_back("entry " + std::to_string(id) + " " + std::to_string(type));
    switch (type) {
    case ValueInt32: lines.push_back("int32 " + std::to_string(v.GetInt32())); break;
    case ValueFloat: lines.push_back("real " + Num(v.GetFloat())); break;
    case ValueTime:
        lines.push_back("time " + Num(v.GetTime().Numerator()) + " " + Num(v.GetTime().Denominator()));
        break;
    case ValueVector: lines.push_back("vector " + VectorText(v.GetVector())); break;
    case ValueMatrix: {
        const GeMatrix& m = v.GetMatrix();
        lines.push_back("matrix " + VectorText(m.off) + " " + VectorText(m.axis1) + " " + VectorText(m.axis2) + " " +
                        VectorText(m.axis3));
        break;
    }
    case ValueInt64: lines.push_back("int64 " + std::to_string(v.GetInt64())); break;
    case ValueByteBlock: lines.push_back(Trim("memory " + Hex(v.GetByteBlock().data, v.GetByteBlock().length))); break;
    case ValueString: lines.push_back(Trim("string " + TextHex(v.GetString()))); break;
    case ValueFilename: lines.push_back(Trim("filename " + TextHex(v.GetFilename().GetName()))); break;
    case ValueContainer:
        // A null container leaves just its entry line.
        if (v.GetContainer()) DumpContainer(*v.GetContainer(), lines);
        break;
    case ValueKeptCustom: {
        const KeptCustomData* kept = v.GetKeptCustomData();
        lines.push_back("custom " + std::to_string(kept->typeId) + " " + std::to_string(kept->level) + " " +
                        Hex(kept->data, kept->length));
        break;
    }
    default: break;
    }
}

inline void DumpContainer(const GeContainer& c, std::vector<std::string>& lines)
{
    lines.push_back("container " + std::to_string(c.GetId()));
    // Entries follow the linked list, so the dump also reflects their order. The closing line
    // keeps nested containers distinguishable from the entries after them.
    for (const GeContainerEntry* e = c.GetFirst(); e; e = e->next) DumpValue(e->id, e->value, lines);
    lines.push_back("endcontainer");
}

// The kind is the index into the table, slot 0 being a filler. Kinds outside 1 to 6 give 0, which
// the caller must check before dividing.
inline int32_t ArrayElementBytes(int32_t kind)
{
    static const int32_t sizes[] = {0, 1, 2, 4, 8, 4, 8};
    return kind >= 1 && kind <= 6 ? sizes[kind] : 0;
}

// Reads the values up to the end of the current chunk (or of the file when
// untilEnd is false). False when a read fails.
inline bool Walk(HyperFile& in, HyperFile* out, std::vector<std::string>& lines, bool untilEnd)
{
    // This is the stream the reader itself uses, so seeking here moves the position of the next
    // read.
    BufferedFile& file = in.GetFile();
    for (;;) {
        // Running out of bytes is a regular end only at the top level. Inside a chunk the loop
        // goes on to ReadValueTag, which then has no tag to read.
        if (!untilEnd && in.GetBytesLeft() == 0) return in.GetError() == 0;
        const int64_t start = in.GetPosition();
        int32_t tag = 0;
        if (!in.ReadValueTag(tag)) return false;
        if (tag == HF_TAG_CHUNK_END) {
            lines.push_back("end");
            if (out) out->WriteChunkEnd();
            // An end tag closes a nested walk successfully, but at the top level there is no open
            // chunk and the result is false.
            return untilEnd;
        }
        if (tag == HF_TAG_CHUNK_START) {
            int32_t id = 0, level = 0;
            if (!in.ReadChunkHeader(id, level)) return false;
            // Containers begin with the same tag as chunks and are recognised by id and level: 01,
            // 00 00 00 84, 00 00 00 01 is a container of level 1, while the same id with level 0
            // is walked as a plain chunk.
            if (id != HF_TAG_CONTAINER || level < 1) {
                lines.push_back("chunk " + std::to_string(id) + " " + std::to_string(level));
                if (out) out->WriteChunkStart(id, level);
                // The nested call consumes the end tag, adds the "end" line and writes the
                // matching chunk end, so nothing is left to close here.
                if (!Walk(in, out, lines, true)) return false;
                continue;
            }
            tag = HF_TAG_CONTAINER; // a container in chunk form
        }
        // The read operations check the tag themselves, so the position returns to it. For a
        // container this also takes back the chunk header read above.
        if (!file.Seek(start, 0)) return false;
        switch (tag) {
        case HF_TAG_BOOL: {
            int32_t v = 0;
            if (!in.ReadBool(v)) return false;
            lines.push_back("bool " + std::to_string(v));
            if (out) out->WriteBool(v);
            break;
        }
        case HF_TAG_UINT8: {
            uint8_t v = 0;
            if (!in.ReadUInt8(v)) return false;
            lines.push_back("uint8 " + std::to_string(v));
            if (out) out->WriteUInt8(v);
            break;
        }
        case HF_TAG_INT32: {
            int32_t v = 0;
            if (!in.ReadInt32(v)) return false;
            lines.push_back("int32 " + std::to_string(v));
            if (out) out->WriteInt32(v);
            break;
        }
        case HF_TAG_UINT32: {
            uint32_t v = 0;
            if (!in.ReadUInt32(v)) return false;
            lines.push_back("uint32 " + std::to_string(v));
            if (out) out->WriteUInt32(v);
            break;
        }
        case HF_TAG_INT64: {
            int64_t v = 0;
            if (!in.ReadInt64(v)) return false;
            lines.push_back("int64 " + std::to_string(v));
            if (out) out->WriteInt64(v);
            break;
        }
        case HF_TAG_REAL: {
            double v = 0;
            if (!in.ReadReal(v)) return false;
            lines.push_back("real " + Num(v));
            if (out) out->WriteReal(v);
            break;
        }
        // Listed but not written to out, as are the vector, polygon, int16 and float arrays and
        // skipped values below. A copy can therefore match its source only when the source has
        // none of these.
        case HF_TAG_DOUBLE: {
            double v = 0;
            if (!in.ReadDouble(v)) return false;
            lines.push_back("double " + Num(v));
            break;
        }
        case HF_TAG_TIME: {
            BaseTime v;
            if (!in.ReadTime(v)) return false;
            lines.push_back("time " + Num(v.Numerator()) + " " + Num(v.Denominator()));
            if (out) out->WriteTime(v);
            break;
        }
        case HF_TAG_VECTOR: {
            GeVector v;
            if (!in.ReadVector(v)) return false;
            lines.push_back("vector " + VectorText(v));
            if (out) out->WriteVector(v);
            break;
        }
        case HF_TAG_MATRIX: {
            GeMatrix m;
            if (!in.ReadMatrix(m)) return false;
            lines.push_back("matrix " + VectorText(m.off) + " " + VectorText(m.axis1) + " " + VectorText(m.axis2) +
                            " " + VectorText(m.axis3));
            if (out) out->WriteMatrix(m);
            break;
        }
        case HF_TAG_MEMORY:
        case HF_TAG_LARGE_MEMORY: {
            void* data = nullptr;
            int32_t size = 0;
            if (!in.ReadMemory(data, size)) return false;
            lines.push_back(Trim("memory " + Hex(data, size)));
            if (out) out->WriteMemory(data, size);
            // ReadMemory passes ownership to the caller; the buffer is released only after it has
            // been written.
            HostFree(data);
            break;
        }
        case HF_TAG_STRING: {
            GeString v;
            if (!in.ReadString(v)) return false;
            lines.push_back(Trim("string " + TextHex(v)));
            if (out) out->WriteString(v);
            break;
        }
        case HF_TAG_FILENAME: {
            GeFilename v;
            if (!in.ReadFilename(v)) return false;
            lines.push_back(Trim("filename " + TextHex(v.GetName())));
            if (out) out->WriteFilename(v);
            break;
        }
        case HF_TAG_CONTAINER: {
            GeContainer c;
            if (!in.ReadContainer(c, true)) return false;
            DumpContainer(c, lines);
            if (out) out->WriteContainer(c);
            break;
        }
        case HF_TAG_ARRAY: {
            // Peek at the kind and size to ask for exactly what is stored.
            int32_t kind = 0;
            int64_t bytes = 0;
            uint8_t k = 0;
            int32_t l = 0;
            // Moves one byte on from the current position, past the tag.
            file.Seek(1, 2);
            // From version 11904 on the length comes first and includes the kind byte; before that
            // the kind comes first and the length covers the elements alone. For 8C 00 00 00 05 02
            // the length 5 leaves 4 bytes of kind 2, so two elements.
            if (in.GetFileVersion() >= 11904) {
                if (!file.ReadInt32(l) || file.Read(&k, 1) != 1) return in.TakeFileError();
                bytes = int64_t(l) - 1;
            } else {
                if (file.Read(&k, 1) != 1 || !file.ReadInt32(l)) return in.TakeFileError();
                bytes = l;
            }
            kind = k;
            // An unknown kind gives size 0 and count 0, which avoids the division and leaves the
            // verdict to ReadArray.
            const int32_t size = ArrayElementBytes(kind);
            const int32_t count = size ? int32_t(bytes / size) : 0;
            if (!file.Seek(start, 0)) return false;
            // Eight bytes suffice for the widest element, and the extra eight keep the buffer
            // non-empty when count is 0.
            std::vector<uint8_t> data(size_t(count) * 8 + 8);
            if (!in.ReadArray(data.data(), kind, size ? size : 1, count)) return false;
            std::string line = "array " + std::to_string(kind);
            for (int32_t i = 0; i < count; ++i) {
                const uint8_t* p = data.data() + size_t(i) * size;
                int64_t iv = 0;
                switch (kind) {
                // Kind 1 is shown unsigned, so 0xFE prints as 254; the other integer kinds keep
                // their sign.
                case 1: iv = *p; break;
                case 2: iv = *reinterpret_cast<const int16_t*>(p); break;
                case 3: iv = *reinterpret_cast<const int32_t*>(p); break;
                case 4: iv = *reinterpret_cast<const int64_t*>(p); break;
                default: break;
                }
                if (kind == 5) line += " " + Num(*reinterpret_cast<const float*>(p));
                else if (kind == 6) line += " " + Num(*reinterpret_cast<const double*>(p));
                else line += " " + std::to_string(iv);
            }
            lines.push_back(line);
            if (out) out->WriteArray(data.data(), kind, size, count);
            break;
        }
        case HF_TAG_VECTOR_ARRAY: {
            double* v = nullptr;
            int32_t n = 0;
            if (!in.ReadVectorArray(v, n)) return false;
            std::string line = "vectors";
            // The count is in vectors of three doubles: n = 2 prints six numbers.
            for (int32_t i = 0; i < n * 3; ++i) line += " " + Num(v[i]);
            lines.push_back(line);
            HostFree(v);
            break;
        }
        case HF_TAG_POLYGON_ARRAY: {
            int32_t* v = nullptr;
            int32_t n = 0;
            if (!in.ReadPolygonArray(v, n)) return false;
            std::string line = "polygons";
            // Here the count is in polygons of four indices each.
            for (int32_t i = 0; i < n * 4; ++i) line += " " + std::to_string(v[i]);
            lines.push_back(line);
            HostFree(v);
            break;
        }
        case HF_TAG_INT16_ARRAY: {
            int16_t* v = nullptr;
            int32_t n = 0;
            if (!in.ReadInt16Array(v, n)) return false;
            std::string line = "int16s";
            for (int32_t i = 0; i < n; ++i) line += " " + std::to_string(v[i]);
            lines.push_back(line);
            HostFree(v);
            break;
        }
        case HF_TAG_FLOAT_ARRAY: {
            float* v = nullptr;
            int32_t n = 0;
            if (!in.ReadFloatArray(v, n)) return false;
            std::string line = "floats";
            // The float is widened before printing, so 0.1f shows as 0.10000000149011612.
            for (int32_t i = 0; i < n; ++i) line += " " + Num(v[i]);
            lines.push_back(line);
            HostFree(v);
            break;
        }
        default:
            // SkipValue is told the tag and starts at the payload, so the tag byte is stepped over
            // again first.
            if (!file.Seek(1, 2) || !in.SkipValue(tag)) return false;
            lines.push_back("skip " + std::to_string(tag));
            break;
        }
        // Also catches an error recorded by an operation whose result was not tested, such as the
        // writes' effect on the reader's side or a container read.
        if (in.GetError() != 0) return false;
    }
}

} // namespace Tessarine::c4dfile::walk
