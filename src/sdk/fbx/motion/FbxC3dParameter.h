#pragma once
// The parameter section of a C3D file: group and parameter records, each parameter holding a typed array of one
// or more dimensions (numbers, or characters laid out as fixed-width strings). Reading is bounded by the record's
// own length: a dimension product larger than the bytes the record holds never sizes memory.
#include "sdk/fbx/motion/FbxC3dStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Tessarine::fbx {

class FbxC3dRecordReader;
class FbxC3dRecordWriter;

// Type codes of an array: the low four bits hold the element size.
enum FbxC3dType : uint32_t {
    eC3dChar = 0x40000001u,
    eC3dUInt8 = 0x00000001u,
    eC3dUInt16 = 0x00000002u,
    eC3dUInt32 = 0x00000004u,
    eC3dUInt64 = 0x00000008u,
    eC3dInt8 = 0x80000001u,
    eC3dInt16 = 0x80000002u,
    eC3dInt32 = 0x80000004u,
    eC3dInt64 = 0x80000008u,
    eC3dFloat = 0xA0000004u,
    eC3dDouble = 0xA0000008u,
};

class FbxC3dArray {
public:
    FbxC3dArray() = default;
    // An array of the given type and dimensions (stored order, slowest varying first); the elements are copied from
    // data when given, else zero.
    FbxC3dArray(const void* data, uint32_t type, std::vector<int32_t> storedDims);
    // Copies own their elements when the source did; a view stays a view.
    FbxC3dArray(const FbxC3dArray& other) { *this = other; }
    FbxC3dArray& operator=(const FbxC3dArray& other);

    bool Read(FbxC3dRecordReader& reader);
    void Write(FbxC3dRecordWriter& writer) const;
    // Row i of the first stored dimension as a view (owning nothing); false when the row lies outside the elements.
    bool Row(FbxC3dArray& view, int32_t index) const;
    int32_t GetDimension(int32_t i) const { return i >= 0 && i < dimensionCount ? dims[static_cast<size_t>(i)] : 0; }
    // The characters of a character array (not terminated), else null.
    const char* GetText() const { return type == eC3dChar ? reinterpret_cast<const char*>(data) : nullptr; }
    // Copies text into a character view up to length positions; from the first code below 2 on, blanks.
    static void FillText(FbxC3dArray view, const char* text, int32_t length);

    uint32_t ElementSize() const { return type & 0xF; }
    // Elements actually held (a record too short for its dimensions holds fewer).
    size_t HeldElements() const { return ElementSize() ? heldBytes / ElementSize() : 0; }

    // Element i converted to T: 0 for an element not held or a type outside the table.
    template <class T>
    T Get(size_t i = 0) const;
    // Stores value in element 0 in the stored type; returns the stored value as T.
    template <class T>
    T Set(T value);

    unsigned char* data = nullptr;
    std::vector<int32_t> dims; // stored order, then the sentinel 1
    uint32_t type = 0;
    int32_t dimensionCount = 0;
    size_t heldBytes = 0;

private:
    std::vector<unsigned char> mStorage;
};

class FbxC3dParameter {
public:
    static constexpr int kNameField = 32;

    // Reads the rest of a record whose name length and group bytes were read.
    bool Read(FbxC3dStream& stream, int8_t nameLength, int8_t groupByte);
    // Fills a record for writing; the name is cut to the field.
    void Set(const char* name, int8_t group, bool locked, const char* description, const FbxC3dArray* value);
    void Write(FbxC3dStream& stream) const;

    bool IsGroup() const { return group < 0; }
    bool IsParameter() const { return group > 0; }
    int32_t GroupNumber() const { return group < 0 ? -group : group; }
    bool Locked() const { return locked != 0; }
    const FbxC3dArray* Value() const { return value.get(); }
    const char* Description() const { return hasDescription ? description.c_str() : nullptr; }
    const char* Name() const { return name; }

    char name[kNameField] = {};
    int32_t locked = 0;
    int8_t group = 0;
    std::unique_ptr<FbxC3dArray> value;
    std::string description;
    bool hasDescription = false;
};

// Bounds reading to the bytes of one record.
class FbxC3dRecordReader {
public:
    FbxC3dRecordReader(FbxC3dStream& s, int32_t left) : stream(s), remaining(left) {}
    void SkipRest();
    int32_t ReadChars(char* buffer, int32_t n);

    FbxC3dStream& stream;
    int32_t remaining;
};

// Collects the bytes of one record so that its length is known before it is written.
class FbxC3dRecordWriter {
public:
    void Byte(unsigned char b) { bytes.push_back(b); }
    void Word(uint16_t w)
    {
        bytes.push_back(static_cast<unsigned char>(w & 0xFF));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
    }
    void DecFloat(float value);
    // Bytes counted since the length word began.
    int32_t Written() const { return static_cast<int32_t>(bytes.size()) + 2; }

    std::vector<unsigned char> bytes;
};

// The marker labels and descriptions as parameters of the POINT group: rows of width (longest name + 1), at most 255
// rows per parameter ("LABELS", "LABELS2", ...).
void WriteC3dLabels(FbxC3dStream& stream, const std::vector<std::string>& names);

// ---- element access ----

namespace c3d_detail {
// Converts toward zero; a real outside the target integer's range (or NaN) gives 0 rather than an undefined value.
template <class T, class S>
T Convert(S v)
{
    if constexpr (std::is_floating_point_v<S> && std::is_integral_v<T>) {
        if (!(v > -9.2e18 && v < 9.2e18)) return T(0);
        return static_cast<T>(static_cast<int64_t>(v));
    } else {
        return static_cast<T>(v);
    }
}
} // namespace c3d_detail

template <class T>
T FbxC3dArray::Get(size_t i) const
{
    const size_t size = ElementSize();
    if (!data || size == 0 || (i + 1) * size > heldBytes) return T(0);
    const unsigned char* p = data + i * size;
    auto load = [p](auto probe) {
        decltype(probe) v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    switch (type) {
    case eC3dChar: return c3d_detail::Convert<T>(load(char()));
    case eC3dUInt8: return c3d_detail::Convert<T>(load(uint8_t()));
    case eC3dUInt16: return c3d_detail::Convert<T>(load(uint16_t()));
    case eC3dUInt32: return c3d_detail::Convert<T>(load(uint32_t()));
    case eC3dUInt64: return c3d_detail::Convert<T>(load(uint64_t()));
    case eC3dInt8: return c3d_detail::Convert<T>(load(int8_t()));
    case eC3dInt16: return c3d_detail::Convert<T>(load(int16_t()));
    case eC3dInt32: return c3d_detail::Convert<T>(load(int32_t()));
    case eC3dInt64: return c3d_detail::Convert<T>(load(int64_t()));
    case eC3dFloat: return c3d_detail::Convert<T>(load(float()));
    case eC3dDouble: return c3d_detail::Convert<T>(load(double()));
    default: return T(0);
    }
}

template <class T>
T FbxC3dArray::Set(T value)
{
    const size_t size = ElementSize();
    if (!data || size == 0 || size > heldBytes) return T(0);
    auto store = [this](auto v) {
        std::memcpy(data, &v, sizeof v);
    };
    switch (type) {
    case eC3dChar: store(c3d_detail::Convert<char>(value)); break;
    case eC3dUInt8: store(c3d_detail::Convert<uint8_t>(value)); break;
    case eC3dUInt16: store(c3d_detail::Convert<uint16_t>(value)); break;
    case eC3dUInt32: store(c3d_detail::Convert<uint32_t>(value)); break;
    case eC3dUInt64: store(c3d_detail::Convert<uint64_t>(value)); break;
    case eC3dInt8: store(c3d_detail::Convert<int8_t>(value)); break;
    case eC3dInt16: store(c3d_detail::Convert<int16_t>(value)); break;
    case eC3dInt32: store(c3d_detail::Convert<int32_t>(value)); break;
    case eC3dInt64: store(c3d_detail::Convert<int64_t>(value)); break;
    case eC3dFloat: store(c3d_detail::Convert<float>(value)); break;
    case eC3dDouble: store(c3d_detail::Convert<double>(value)); break;
    default: return T(0);
    }
    return Get<T>(0);
}

} // namespace Tessarine::fbx
