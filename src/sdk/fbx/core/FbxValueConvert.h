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
    // A private buffer of size zeroed bytes (size <= 0: empty, size 0).
    explicit FbxBlobValue(int32_t size);
    FbxBlobValue(const void* bytes, int32_t size) { Assign(bytes, size); }
    FbxBlobValue(const FbxBlobValue& other);
    FbxBlobValue& operator=(const FbxBlobValue& other);
    ~FbxBlobValue() { Release(); }

    // Replaces the content with a copy of size bytes (size <= 0: empty).
    // False when the copy cannot be allocated (the blob is then empty).
    bool Assign(const void* bytes, int32_t size);
    // Drops this reference (the last one frees the buffer); the blob becomes empty.
    void Release();
    // The data for writing: a buffer shared with other blobs is first replaced by a private copy, so the others
    // keep their bytes. Null for an empty blob or when the copy cannot be made.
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

// conv: types the unit conversion takes (scene/FbxUnitScale.h).
class FbxAffineMatrix;
class FbxAnimCurveNode;
class FbxNode;
class FbxScene;
class FbxText;
struct FbxUnitConversionOptions;

// A length unit: centimetres per unit and a multiplier. The default is the centimetre {1, 1}.
struct FbxUnitScale {
    double centimetresPerUnit = 1.0;
    double multiplier = 1.0;

    FbxUnitScale() = default;
    FbxUnitScale(double centimetres, double factor = 1.0) : centimetresPerUnit(centimetres), multiplier(factor) {}

    // The factor that converts values of this unit into the other: this unit's centimetres per unit (held at
    // +-2^-52 when its magnitude is no larger) divided by the other's. The multiplier takes no part.
    double GetConversionFactorTo(const FbxUnitScale& other) const;
    // "mm", "cm", "dm", "m", "km", "in", "ft", "yd", "mi" for the nine predefined units (their full names without
    // the abbreviation flag); "custom unit" for any other unit.
    const char* GetUnitName(bool abbreviate = true) const;
    // Both doubles within 1e-6.
    bool operator==(const FbxUnitScale& other) const;
    bool operator!=(const FbxUnitScale& other) const { return !(*this == other); }

    // ---- conv: names and scene unit conversion (scene/FbxUnitScale*.cpp) ----
    double GetScaleFactor() const { return centimetresPerUnit; }
    double GetMultiplier() const { return multiplier; }
    // The source's centimetres per unit (held at +-2^-52 as above) divided by this unit's.
    double GetConversionFactorFrom(const FbxUnitScale& source) const;
    // b (held at +-2^-52) divided by a.
    static double FactorRatio(double a, double b);
    // "mm"/"millimeter" ... "dm"/"decimeter" for the predefined units, "custom unit" for any other.
    FbxText FormatScaleFactor(bool abbreviated = true) const;
    // "Millimeters" ... "Decimeters", "Custom unit".
    FbxText GetScaleFactorDescription() const;
    // Scene conversion into this unit (scene/FbxUnitScaleConvert.cpp; null options: all conversions).
    void ConvertScene(FbxScene* scene, const FbxUnitConversionOptions* options = nullptr) const;
    void ConvertChildren(FbxNode* root, const FbxUnitScale& source,
                         const FbxUnitConversionOptions* options = nullptr) const;
    void ConvertSceneWithRoot(FbxScene* scene, FbxNode* root, const FbxUnitConversionOptions* options = nullptr) const;
    void ConvertNodeHierarchy(FbxNode* root, const FbxUnitScale& source, bool rootAlreadyScaled,
                              const FbxUnitConversionOptions* options = nullptr) const;
    // The steps of the conversion.
    void ApplyMultiplierToScaling(FbxNode* node, bool children) const;
    static void ScaleTranslationAndScaling(FbxNode* const* nodes, int32_t count, double factor);
    static void ScaleScaling(FbxNode* const* nodes, int32_t count, double factor);
    static void ScaleCurveNodes(FbxAnimCurveNode* const* curveNodes, int32_t count, double factor);
    static void AdjustPivots(FbxNode* node, double factor, const FbxAffineMatrix& localBefore);
    static void ScaleLimits(FbxNode* node, double factor);
    static void ConvertPoses(FbxScene* scene, double factor);
    static void ConvertClusters(FbxNode* node, double factor);
    static void ConvertLightIntensity(FbxNode* node, double factor);
    static void ConvertLightSizes(FbxNode* node, double factor);
    static void ConvertCameraPlanes(FbxNode* node, double factor);
    // ---- end conv ----
};

// A single-precision length and its unit (the centimetre by default).
class FbxLengthValue {
public:
    FbxLengthValue() = default;
    FbxLengthValue(float value, double centimetresPerUnit, double multiplier = 1.0)
        : value_(value), unit_(centimetresPerUnit, multiplier)
    {
    }
    FbxLengthValue(float value, const FbxUnitScale& unit) : value_(value), unit_(unit) {}
    // The unit by name, compared without regard to case: "mm", "millimeter", "millimetre", "millimeters",
    // "millimetres" and the like for cm, dm, m and km; "in", "inch", "\"", "inches"; "ft", "foot", "'", "feet";
    // "yd", "yard", "yards"; "mi", "mile", "miles". Unknown names (and null) give the centimetre.
    static FbxLengthValue FromUnitName(float value, const char* unitName);

    float Value() const { return value_; }
    const FbxUnitScale& GetUnit() const { return unit_; }
    double CentimetresPerUnit() const { return unit_.centimetresPerUnit; }
    double Multiplier() const { return unit_.multiplier; }
    // The unit's abbreviated name ("cm", "m", "in" ...; "custom unit" for other units).
    const char* UnitName() const { return unit_.GetUnitName(true); }
    // The value converted into the target unit (computed in double, returned as float); into inches.
    float ValueInUnit(const FbxUnitScale& target) const;
    float ValueInInches() const;
    // Values equal as floats and units equal by the unit's own comparison.
    bool operator==(const FbxLengthValue& other) const;
    bool operator!=(const FbxLengthValue& other) const { return !(*this == other); }

private:
    float value_ = 0.0f;
    FbxUnitScale unit_;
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

    // All seven fields, or the cleared value when they do not form a valid value.
    static FbxDateTimeValue FromFields(int dayOfMonth, int monthOfYear, int yearNumber, int hours, int minutes,
                                       int seconds, int milliseconds);
    // The current UTC date and time.
    static FbxDateTimeValue Now();

    bool IsValid() const;
    void Clear() { *this = FbxDateTimeValue(); }
    // Store the date (time) fields; when the whole value is then invalid it is cleared and false answered.
    bool SetDate(int dayOfMonth, int monthOfYear, int yearNumber);
    bool SetTime(int hours, int minutes, int seconds, int milliseconds);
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
