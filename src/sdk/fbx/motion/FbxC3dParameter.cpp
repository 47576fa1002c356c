/*
 * Turns the records of a C3D parameter section into typed arrays and back. On reading, the length
 * word after a record's name sets a byte budget that the value and the description draw on, and
 * what is left is skipped so that the stream lands on the next record. On writing, the body is
 * collected in memory first, because its length goes in front of it. The POINT group is built from
 * the same pieces: a group record numbered -1, then parameters carrying group 1. Dimensions are
 * held in the reverse of their order in the file.
 */
#include "sdk/fbx/motion/FbxC3dParameter.h"

#include <algorithm>
#include <cstdio>

namespace Tessarine::fbx {

// ---- record reader and writer ----

void FbxC3dRecordReader::SkipRest()
{
    if (remaining > 0) stream.SkipBytes(remaining);
    remaining = 0;
}

// The buffer needs room for n + 1 characters, since a terminator follows whatever was read. Stops
// early, with a smaller count, when the record or the stream runs out.
int32_t FbxC3dRecordReader::ReadChars(char* buffer, int32_t n)
{
    int32_t got = 0;
    while (remaining > 0 && got < n) {
        --remaining;
        char c = 0;
        if (!stream.GetByte(c)) break;
        buffer[got++] = c;
    }
    buffer[got] = '\0';
    return got;
}

// Converts an IEEE single to DEC form by swapping its two 16-bit halves and adding 1 to the byte
// with the sign and upper exponent bits, which raises the exponent by 2. 1.0f is 0x3F800000 and
// goes out as 80 40 00 00.
void FbxC3dRecordWriter::DecFloat(float value)
{
    uint32_t v = 0;
    std::memcpy(&v, &value, 4);
    unsigned char out[4] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24),
                            static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    // Negative zero has the top byte 0x80; clearing it leaves four zero bytes, which the next test
    // then keeps as plain zero instead of raising the exponent.
    if (out[1] == 0x80) out[1] = 0;
    if (out[0] || out[1] || out[2] || out[3]) out[1] = static_cast<unsigned char>(out[1] + 1);
    bytes.insert(bytes.end(), out, out + 4);
}

// ---- array ----

FbxC3dArray::FbxC3dArray(const void* source, uint32_t typeCode, std::vector<int32_t> storedDims)
{
    // No dimensions means a scalar: one element with dims {1, 1}. A negative dimension counts as 0
    // and gives an array without elements. The source, when given, must hold the full product: {3,
    // 8} characters copy 24 bytes.
    type = typeCode;
    dimensionCount = std::max<int32_t>(1, static_cast<int32_t>(storedDims.size()));
    if (storedDims.empty()) storedDims.push_back(1);
    size_t count = 1;
    for (int32_t d : storedDims) count *= static_cast<size_t>(std::max(0, d));
    dims = std::move(storedDims);
    // The extra 1 after the real dimensions lets Row read dims[1] even for a one-dimensional
    // array.
    dims.push_back(1);
    mStorage.assign(count * ElementSize(), 0);
    if (source && !mStorage.empty()) std::memcpy(mStorage.data(), source, mStorage.size());
    data = mStorage.data();
    heldBytes = mStorage.size();
}

FbxC3dArray& FbxC3dArray::operator=(const FbxC3dArray& other)
{
    if (this == &other) return *this;
    // An owning source has data pointing into its own storage, so the copy must point data at its
    // own duplicate. A view is copied as a bare pointer and stays valid only as long as the array
    // it looks into.
    const bool owned = !other.mStorage.empty() && other.data == other.mStorage.data();
    mStorage = owned ? other.mStorage : std::vector<unsigned char>();
    data = owned ? mStorage.data() : other.data;
    dims = other.dims;
    type = other.type;
    dimensionCount = other.dimensionCount;
    heldBytes = other.heldBytes;
    return *this;
}

// Reads type byte, dimension count, dimensions and elements, taking each byte off the record's
// budget before reading it. A record that ends early or has type 0 is no failure and leaves an
// empty or shorter array.
bool FbxC3dArray::Read(FbxC3dRecordReader& reader)
{
    *this = FbxC3dArray();
    FbxC3dStream& stream = reader.stream;
    char byte = 0;
    if (reader.remaining < 1) return true;
    --reader.remaining;
    if (!stream.GetByte(byte) || byte == 0) return byte == 0;
    const int8_t t = static_cast<int8_t>(byte);
    if (reader.remaining < 1) return true;
    --reader.remaining;
    char kByte = 0;
    if (!stream.GetByte(kByte)) return false;
    const int32_t k = static_cast<unsigned char>(kByte);
    switch (t) {
    case -1: type = eC3dChar; break;
    case 1: type = eC3dUInt8; break;
    case 2: type = eC3dInt16; break;
    case 4: type = eC3dFloat; break;
    // Type 0 has element size 0, so nothing is held for an unknown code and its bytes stay in the
    // budget for the caller to skip.
    default: type = 0; break;
    }
    dimensionCount = k == 0 ? 1 : k;
    dims.assign(static_cast<size_t>(dimensionCount) + 1, 1);
    // The file lists the fastest varying dimension first, so the slots are filled from the back:
    // bytes 8, 3 for three names of eight characters become dims {3, 8}. A dimension the record
    // has no byte for becomes 0, which makes the whole product 0.
    for (int32_t i = dimensionCount - 1; i >= 0 && k != 0; --i) {
        if (reader.remaining < 1) {
            dims[static_cast<size_t>(i)] = 0;
            continue;
        }
        --reader.remaining;
        char d = 0;
        if (!stream.GetByte(d)) return false;
        dims[static_cast<size_t>(i)] = static_cast<unsigned char>(d);
    }
    // The dimensions multiply to as much as 255^255 elements: storage is sized by the bytes the record still holds,
    // never by that product; elements beyond those bytes are not held.
    const size_t size = ElementSize();
    size_t declared = size;
    for (int32_t i = 0; i < dimensionCount && declared; ++i) {
        const size_t d = static_cast<size_t>(dims[static_cast<size_t>(i)]);
        // Capping at each step keeps the product from overflowing, as a factor is at most 255. The
        // cap loses nothing, because a 16-bit record length cannot cover 1 << 20 bytes.
        declared = d == 0 ? 0 : std::min<size_t>(declared * d, 1u << 20);
    }
    const size_t bytes = std::min<size_t>(declared, static_cast<size_t>(std::max<int32_t>(0, reader.remaining)));
    // Rounds down to whole elements: 7 bytes left for floats hold one element of 4 bytes, and the
    // other 3 stay in the budget.
    const size_t held = size ? bytes / size * size : 0;
    mStorage.assign(held, 0);
    data = mStorage.data();
    heldBytes = held;
    for (size_t off = 0; off < held; off += size) {
        unsigned char* p = data + off;
        reader.remaining -= static_cast<int32_t>(size);
        bool ok = true;
        if (type == eC3dChar) {
            char c = 0;
            ok = stream.GetByte(c);
            *p = static_cast<unsigned char>(c);
        } else if (type == eC3dUInt8) {
            // Byte parameters read as flags.
            char c = 0;
            ok = stream.GetByte(c);
            *p = c != 0 ? 1 : 0;
        } else if (type == eC3dInt16) {
            uint16_t w = 0;
            ok = stream.GetWord(w);
            std::memcpy(p, &w, 2);
        } else {
            float f = 0.0f;
            ok = stream.GetFloat(f);
            std::memcpy(p, &f, 4);
        }
        if (!ok) {
            // Only the elements before the failed one count as held, so Get returns 0 for the
            // rest.
            heldBytes = off;
            return false;
        }
    }
    return true;
}

// Mirrors Read: type byte, dimension count, dimensions fastest first, then the elements. A type
// without a code in the file writes nothing at all, not even the type byte.
void FbxC3dArray::Write(FbxC3dRecordWriter& writer) const
{
    switch (type) {
    case eC3dUInt8: writer.Byte(1); break;
    case eC3dUInt16:
    case eC3dInt16: writer.Byte(2); break;
    case eC3dChar: writer.Byte(0xFF); break;
    case eC3dFloat: writer.Byte(4); break;
    default: return;
    }
    // A single element is stored as a scalar with dimension count 0, which Read turns back into
    // dims {1, 1}.
    if (dimensionCount == 1 && dims.size() > 0 && dims[0] == 1) {
        writer.Byte(0);
    } else {
        writer.Byte(static_cast<unsigned char>(dimensionCount));
        // Each dimension has one byte, so callers must keep dimensions at 255 or below.
        for (int32_t i = dimensionCount - 1; i >= 0; --i) writer.Byte(static_cast<unsigned char>(dims[static_cast<size_t>(i)]));
    }
    const size_t size = ElementSize();
    for (size_t off = 0; off + size <= heldBytes; off += size) {
        if (type == eC3dFloat) {
            float f = 0.0f;
            std::memcpy(&f, data + off, 4);
            writer.DecFloat(f);
        } else if (size == 2) {
            uint16_t w = 0;
            std::memcpy(&w, data + off, 2);
            writer.Word(w);
        } else {
            writer.Byte(data[off]);
        }
    }
}

// The view points into this array's bytes, so writing through it changes this array, and it must
// not outlive them. With dims {3, 8, 1} of characters, row 2 covers bytes 16 to 23. A row that is
// only partly held is refused.
bool FbxC3dArray::Row(FbxC3dArray& view, int32_t index) const
{
    view = FbxC3dArray();
    if (dimensionCount < 1 || index < 0 || index >= dims[0]) return false;
    const size_t rowBytes = ElementSize() * static_cast<size_t>(dims[1]);
    const size_t begin = rowBytes * static_cast<size_t>(index);
    if (begin + rowBytes > heldBytes) return false;
    view.data = data + begin;
    view.heldBytes = rowBytes;
    view.dims.assign(dims.begin() + 1, dims.end());
    view.type = type;
    view.dimensionCount = dimensionCount - 1;
    return true;
}

// Taking the view by value is enough, since its copy still points at the owner's bytes. An owning
// array passed here would be duplicated and the text lost with the duplicate. "AB" in a row of
// five becomes "AB" and three blanks.
void FbxC3dArray::FillText(FbxC3dArray view, const char* text, int32_t length)
{
    if (view.type != eC3dChar || !view.data) return;
    const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(view.heldBytes));
    int32_t i = 0;
    for (; i < n && text && static_cast<unsigned char>(text[i]) >= 2; ++i) view.data[i] = static_cast<unsigned char>(text[i]);
    for (; i < n; ++i) view.data[i] = ' ';
}

// ---- parameter ----

bool FbxC3dParameter::Read(FbxC3dStream& stream, int8_t nameLength, int8_t groupByte)
{
    group = groupByte;
    value.reset();
    description.clear();
    hasDescription = false;
    int32_t n = nameLength;
    // The sign of the name length carries the lock flag. Widening to 32 bits first lets -128
    // become 128.
    locked = n < 0 ? 1 : 0;
    if (n < 0) n = -n;
    // Names run to 128 characters; the field keeps the first 31 and the rest is passed over.
    const int32_t kept = std::min<int32_t>(n, kNameField - 1);
    // No terminator is added here: the name ends at the zeros a new record starts with, so Read
    // needs a fresh object.
    if (stream.GetBytes(name, kept) != kept) return false;
    if (n > kept && stream.SkipBytes(n - kept) != n - kept) return false;
    uint16_t next = 0;
    if (!stream.GetWord(next)) return false;
    // The length word counts itself, hence the 2 taken off. A value of 2 or less leaves no budget,
    // and the record then has neither elements nor description.
    FbxC3dRecordReader reader(stream, static_cast<int32_t>(next) - 2);
    // Group records have a negative number and carry no value; their description follows the
    // length word directly.
    if (group > 0) {
        value = std::make_unique<FbxC3dArray>();
        if (!value->Read(reader)) return false;
    }
    if (reader.remaining >= 1) {
        --reader.remaining;
        char d = 0;
        if (stream.GetByte(d) && d != 0) {
            const int32_t length = static_cast<unsigned char>(d);
            std::vector<char> text(static_cast<size_t>(length) + 1);
            reader.ReadChars(text.data(), length);
            description = text.data();
            hasDescription = true;
        }
    }
    // Needed even after a complete read, because unknown types and surplus bytes are still in
    // front of the next record.
    reader.SkipRest();
    return true;
}

void FbxC3dParameter::Set(const char* newName, int8_t newGroup, bool isLocked, const char* newDescription,
                          const FbxC3dArray* newValue)
{
    std::memset(name, 0, sizeof name);
    if (newName) std::strncpy(name, newName, kNameField - 1);
    group = newGroup;
    locked = isLocked ? 1 : 0;
    hasDescription = newDescription != nullptr;
    description = newDescription ? newDescription : "";
    // The array is copied, but a copied view still refers to its owner, which must then live until
    // Write has run.
    value = newValue ? std::make_unique<FbxC3dArray>(*newValue) : nullptr;
}

void FbxC3dParameter::Write(FbxC3dStream& stream) const
{
    const int32_t n = static_cast<int32_t>(std::strlen(name));
    FbxC3dRecordWriter writer;
    const size_t descLength = std::min<size_t>(description.size(), 255);
    if (group > 0 && value) value->Write(writer);
    writer.Byte(static_cast<unsigned char>(descLength));
    writer.bytes.insert(writer.bytes.end(), description.begin(), description.begin() + static_cast<std::ptrdiff_t>(descLength));
    // For a 16-bit scalar the body is type, dimension count, two value bytes and an empty
    // description's length, 5 bytes, so the length word holds 7.
    const int32_t next = writer.Written();
    stream.WriteByte(static_cast<unsigned char>(locked ? -n : n));
    stream.WriteByte(static_cast<unsigned char>(group));
    stream.WriteBytes(name, n);
    stream.WriteWord(static_cast<uint16_t>(next));
    stream.WriteBytes(writer.bytes.data(), static_cast<int32_t>(writer.bytes.size()));
}

// ---- stream members that deal in records ----

std::unique_ptr<FbxC3dParameter> FbxC3dStream::ReadParameter()
{
    // A zero name length or group number ends the section. Null is also returned when a record
    // cannot be read, so the caller cannot tell the two apart from the result.
    char n = 0, g = 0;
    if (!GetByte(n) || !GetByte(g) || n == 0 || g == 0) return nullptr;
    auto record = std::make_unique<FbxC3dParameter>();
    if (!record->Read(*this, static_cast<int8_t>(n), static_cast<int8_t>(g))) return nullptr;
    return record;
}

namespace {

// The empty dimension list makes a one-element array, so bytes must point to at least one element
// of the given type.
void WriteC3dScalar(FbxC3dStream& stream, const char* name, uint32_t type, const void* bytes)
{
    FbxC3dArray array(bytes, type, {});
    FbxC3dParameter p;
    p.Set(name, 1, false, nullptr, &array);
    p.Write(stream);
}

void WriteC3dText(FbxC3dStream& stream, const char* name, const char* text)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    FbxC3dArray array(text, eC3dChar, {length});
    FbxC3dParameter p;
    p.Set(name, 1, false, nullptr, &array);
    p.Write(stream);
}

void WriteC3dRows(FbxC3dStream& stream, const char* base, int32_t width, const std::vector<std::string>& rows)
{
    const size_t total = rows.size();
    int part = 1;
    // The row count has to fit one dimension byte, so 600 rows become parts of 255, 255 and 90
    // named base, base2 and base3. A full part of 255 rows of 255 characters gives a length word
    // of 65032, which still fits 16 bits.
    for (size_t first = 0; first < total; first += 255, ++part) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(255, total - first));
        FbxC3dArray array(nullptr, eC3dChar, {count, width});
        for (int32_t r = 0; r < count; ++r) {
            FbxC3dArray view;
            if (array.Row(view, r)) FbxC3dArray::FillText(view, rows[first + static_cast<size_t>(r)].c_str(), width);
        }
        char name[FbxC3dParameter::kNameField];
        if (part == 1) std::snprintf(name, sizeof name, "%s", base);
        else std::snprintf(name, sizeof name, "%s%i", base, part);
        FbxC3dParameter p;
        p.Set(name, 1, false, nullptr, &array);
        p.Write(stream);
    }
}

} // namespace

void FbxC3dStream::WritePointGroup()
{
    const unsigned char head[4] = {0x01, 0x50, 0x08, 0x55};
    WriteBytes(head, 4);
    FbxC3dParameter point;
    point.Set("POINT", -1, false, nullptr, nullptr);
    point.Write(*this);
    const uint16_t used = static_cast<uint16_t>(pointCount);
    // Both ends count: frames 1 to 100 give 100. The value is stored in 16 bits.
    const uint16_t frames = static_cast<uint16_t>(lastFrame - firstFrame + 1);
    const uint16_t start = static_cast<uint16_t>(dataStart);
    WriteC3dScalar(*this, "USED", eC3dInt16, &used);
    WriteC3dScalar(*this, "FRAMES", eC3dInt16, &frames);
    // The value sits after the name length, group, ten name characters, length word, type and dimension count.
    dataStartParamPatch = std::make_unique<FbxC3dPatch>();
    // Must be taken before DATA_START is written, while Tell still gives the start of its record.
    dataStartParamPatch->offset = static_cast<int32_t>(Tell()) + 16;
    dataStartParamPatch->value = start;
    WriteC3dScalar(*this, "DATA_START", eC3dInt16, &start);
    WriteC3dScalar(*this, "SCALE", eC3dFloat, &scale);
    WriteC3dScalar(*this, "RATE", eC3dFloat, &rate);
    WriteC3dText(*this, "X_SCREEN", "+X");
    WriteC3dText(*this, "Y_SCREEN", "+Z");
    WriteC3dText(*this, "UNITS", "mm  ");
}

void WriteC3dLabels(FbxC3dStream& stream, const std::vector<std::string>& names)
{
    if (names.empty()) return;
    size_t longest = 0;
    for (const std::string& n : names) longest = std::max(longest, n.size());
    // A row is at most 255 characters wide (one dimension byte); longer names are cut.
    const int32_t width = static_cast<int32_t>(std::min<size_t>(longest + 1, 255));
    WriteC3dRows(stream, "LABELS", width, names);
    // Writes one blank description per marker, so both parameters have the same number of rows and
    // split into parts at the same places.
    WriteC3dRows(stream, "DESCRIPTIONS", 32, std::vector<std::string>(names.size()));
}

} // namespace Tessarine::fbx
