// Basic value types of FBX properties and the one routine that converts a
// value of one basic type into another.
//
// Every property value has a basic type code that fixes its in-memory form.
// Property reads and writes, value-block copies and data-type defaults all go
// through FbxValueConvert; the small value objects (half float, blob, length,
// date-time) and the per-type storage operations (NewValue, DeleteValue,
// ValuesEqual, ValueByteSize, ValueComponentCount) live here beside it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Tessarine::fbx {

// Float to integer, truncating toward zero and saturating at the limits of T;
// NaN gives 0. (A plain cast is undefined for NaN and out-of-range values.)
template <typename T>
T FbxSaturateCast(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // 2^bits for unsigned, 2^(bits-1) for signed: the first value past the top.
    constexpr double past =
            std::numeric_limits<T>::is_signed ? -lo : 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    if (value <= lo) return std::numeric_limits<T>::min();
    if (value >= past) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Basic type codes (signed 32-bit). Any code not listed behaves like
// kFbxUndefinedType: no storage, every conversion fails.
enum FbxBasicType : int32_t {
    kFbxUndefinedType = 0,
    kFbxInt8Type = 1,         // signed 8-bit ("Byte")
    kFbxUInt8Type = 2,        // unsigned 8-bit ("UByte")
    kFbxInt16Type = 3,        // signed 16-bit ("Short")
    kFbxUInt16Type = 4,       // unsigned 16-bit ("UShort")
    kFbxUInt32Type = 5,       // unsigned 32-bit ("UInteger")
    kFbxInt64Type = 6,        // signed 64-bit ("LongLong")
    kFbxUInt64Type = 7,       // unsigned 64-bit ("ULongLong")
    kFbxHalfFloatType = 8,    // FbxHalfFloat ("HalfFloat")
    kFbxBoolType = 9,         // bool in one byte, 0 or 1 ("Bool")
    kFbxInt32Type = 10,       // signed 32-bit ("Integer")
    kFbxFloatType = 11,       // float ("Float")
    kFbxDoubleType = 12,      // double ("Number")
    kFbxDouble2Type = 13,     // two doubles ("Vector2")
    kFbxDouble3Type = 14,     // three doubles ("Vector")
    kFbxDouble4Type = 15,     // four doubles ("Vector4")
    kFbxDouble4x4Type = 16,   // 16 doubles, four rows of four ("Matrix")
    kFbxEnumType = 17,        // signed 32-bit index into the enum list ("Enum")
    kFbxStringListType = -17, // signed 32-bit index, duplicates allowed ("stringlist")
    kFbxTextType = 18,        // FbxText ("KString")
    kFbxTimeType = 19,        // FbxTickTime, one signed 64-bit tick count ("Time")
    kFbxReferenceType = 20,   // object pointer ("Reference")
    kFbxBlobType = 21,        // FbxBlobValue ("Blob")
    kFbxDistanceType = 22,    // FbxLengthValue ("Distance")
    kFbxDateTimeType = 23,    // FbxDateTimeValue ("DateTime")
};

// Ticks of one second of FbxTickTime.
inline constexpr int64_t kFbxTicksPerSecond = 46186158000LL;

// IEEE 754 binary16 value. Conversion from float truncates the mantissa;
// magnitudes of 65536 and above become infinity, NaN stays NaN.
class FbxHalfFloat {
public:
    FbxHalfFloat() = default;
    explicit FbxHalfFloat(float value) : bits_(FloatToHalf(value)) {}

    float ToFloat() const { return HalfToFloat(bits_); }
    uint16_t GetBits() const { return bits_; }
    bool operator==(const FbxHalfFloat& other) const { return bits_ == other.bits_; }
    bool operator!=(const FbxHalfFloat& other) const { return bits_ != other.bits_; }

    static FbxHalfFloat FromBits(uint16_t bits)
    {
        FbxHalfFloat half;
        half.bits_ = bits;
        return half;
    }
    static uint16_t FloatToHalf(float value);
    static float HalfToFloat(uint16_t bits);

private:
    uint16_t bits_ = 0;
};

// Shared, reference-counted byte buffer. Copies share the buffer; the last
// reference frees it. Modify gives a private copy before writing.
class FbxBlobValue {
public:
    FbxBlobValue() = default;
    FbxBlobValue(const void* bytes, int32_t size) { Assign(bytes, size); }
    FbxBlobValue(const FbxBlobValue& other);
    FbxBlobValue& operator=(const FbxBlobValue& other);
    ~FbxBlobValue() { Release(); }

    // Replaces the content with a copy of size bytes (size <= 0: empty).
    // False when the copy cannot be allocated (the blob is then empty).
    bool Assign(const void* bytes, int32_t size);
    void Release();
    void* Modify();
    const void* GetData() const { return data_; }
    int32_t GetSize() const { return size_; }
    bool operator==(const FbxBlobValue& other) const;
    bool operator!=(const FbxBlobValue& other) const { return !(*this == other); }

private:
    int32_t* count_ = nullptr;
    uint8_t* data_ = nullptr;
    int32_t size_ = 0;
};

// A single-precision length and its unit, given as centimetres per unit and
// a multiplier (the centimetre is {1, 1}).
class FbxLengthValue {
public:
    FbxLengthValue() = default;
    FbxLengthValue(float value, double centimetresPerUnit, double multiplier = 1.0)
        : value_(value), centimetres_(centimetresPerUnit), multiplier_(multiplier)
    {
    }

    float Value() const { return value_; }
    double CentimetresPerUnit() const { return centimetres_; }
    double Multiplier() const { return multiplier_; }
    // Abbreviated unit name ("cm", "m", "in" ...); "custom" for other scales.
    const char* UnitName() const;
    bool operator==(const FbxLengthValue& other) const;
    bool operator!=(const FbxLengthValue& other) const { return !(*this == other); }

private:
    float value_ = 0.0f;
    double centimetres_ = 1.0;
    double multiplier_ = 1.0;
};

// Calendar date and time of day. Valid when month is 1..12, day 1..31, year
// not negative, hour 0..23, minute and second 0..59, millisecond 0..999; the
// cleared value (all zero) is invalid.
struct FbxDateTimeValue {
    int16_t millisecond = 0;
    int16_t year = 0;
    int8_t month = 0;
    int8_t day = 0;
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;

    bool IsValid() const;
    void Clear() { *this = FbxDateTimeValue(); }
    // "dd/mm/yyyy hh:mm:ss.mmm" (day first) into the buffer; the empty text
    // for an invalid value. Answers the length written.
    size_t ToChars(char* buffer, size_t capacity) const;
    // Reads the seven fields of that form; false, with the value unchanged,
    // unless all seven are read, only blanks follow and they form a valid
    // value.
    bool FromChars(const char* text);
    bool operator==(const FbxDateTimeValue& other) const;
    bool operator!=(const FbxDateTimeValue& other) const { return !(*this == other); }
};

// Converts the value at src (of basic type srcType) into the value at dst (of
// basic type dstType). True when the pair is supported and dst was written;
// false, with dst untouched, otherwise. Same-type pairs copy. dst and src
// point at storage of their types (as made by NewValue or a plain variable
// of the type: int8_t, ..., FbxText, FbxTickTime, double[3], ...).
bool FbxValueConvert(void* dst, int32_t dstType, const void* src, int32_t srcType);

// Storage of one value in bytes (in-memory size; 0 for no storage).
size_t ValueByteSize(int32_t type);
// Number of scalar components: 1 for 1..12, 17, -17; 2, 3, 4, 16 for the
// vectors and the matrix; 0 otherwise.
int ValueComponentCount(int32_t type);
// A new heap value of the type, zero / empty; null for a type without storage
// or when memory runs out.
void* NewValue(int32_t type);
// Destroys and frees a value made by NewValue; false (nothing freed) for a
// type without storage.
bool DeleteValue(int32_t type, void* value);
// Value equality by type; references, undefined and unknown types compare
// unequal.
bool ValuesEqual(const void* a, const void* b, int32_t type);

} // namespace Tessarine::fbx
