// Built-in data types by code, the older type-name table and the text parsers.
#include "sdk/fbx/core/FbxTypeNames.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdlib>
#include <limits>

namespace Tessarine::fbx {

namespace {

// One row ties the older name that is written out to a built-in type. Look-ups match on the type
// alone; registeredName is never compared and only leaves through GetLegacyTypeNameAt. The two
// names can differ, as with "int" and "Integer".
struct LegacyRow {
    const char* legacyName;
    const char* registeredName;
    // Held as an index, not as a type object, so the table can be constexpr. Each look-up resolves
    // it through FbxDataTypeHandle at the time of the call, which lets rows start to match once
    // the types are registered.
    FbxDataTypeIndex type;
};

// Row order matters: the second pass of the look-up answers the first row of
// a basic type code, so "ColorRGB" names other three-double types, "Action"
// other bools and "KString" other texts.
constexpr LegacyRow kLegacyRows[] = {
        {"Byte", "Byte", FbxDataTypeIndex::Byte},
        {"UByte", "UByte", FbxDataTypeIndex::UByte},
        {"Short", "Short", FbxDataTypeIndex::Short},
        {"UShort", "UShort", FbxDataTypeIndex::UShort},
        {"UInteger", "UInteger", FbxDataTypeIndex::UInteger},
        {"LongLong", "LongLong", FbxDataTypeIndex::LongLong},
        {"ULongLong", "ULongLong", FbxDataTypeIndex::ULongLong},
        {"HalfFloat", "HalfFloat", FbxDataTypeIndex::HalfFloat},
        {"Action", "Action", FbxDataTypeIndex::Action},
        {"bool", "Bool", FbxDataTypeIndex::Bool},
        {"int", "Integer", FbxDataTypeIndex::Integer},
        {"ColorRGB", "Color", FbxDataTypeIndex::Color},
        {"ColorRGBA", "ColorAndAlpha", FbxDataTypeIndex::ColorAndAlpha},
        {"KTime", "Time", FbxDataTypeIndex::Time},
        {"KTimeCode", "TimeCode", FbxDataTypeIndex::TimeCode},
        {"enum", "Enum", FbxDataTypeIndex::Enum},
        {"double", "Number", FbxDataTypeIndex::Number},
        {"Vector2D", "Vector2", FbxDataTypeIndex::Vector2},
        {"Vector3D", "Vector", FbxDataTypeIndex::Vector},
        {"Vector4D", "Vector4", FbxDataTypeIndex::Vector4},
        {"ReferenceProperty", "ReferenceProperty", FbxDataTypeIndex::ReferenceProperty},
        {"KString", "KString", FbxDataTypeIndex::KString},
        {"object", "object", FbxDataTypeIndex::Object},
        {"event", "event", FbxDataTypeIndex::Event},
        {"stringlist", "stringlist", FbxDataTypeIndex::Stringlist},
        {"float", "Float", FbxDataTypeIndex::Float},
        {"charptr", "charptr", FbxDataTypeIndex::Charptr},
        {"Blob", "Blob", FbxDataTypeIndex::Blob},
        {"matrix4x4", "Matrix", FbxDataTypeIndex::Matrix},
        {"Compound", "Compound", FbxDataTypeIndex::Compound},
        {"Distance", "Distance", FbxDataTypeIndex::Distance},
        {"Presets", "Presets", FbxDataTypeIndex::Presets},
        {"Statistics", "Statistics", FbxDataTypeIndex::Statistics},
        {"Units", "Units", FbxDataTypeIndex::Units},
        {"Warning", "Warning", FbxDataTypeIndex::Warning},
        {"DateTime", "DateTime", FbxDataTypeIndex::DateTime},
        {"Web", "Web", FbxDataTypeIndex::Web},
        {"TextLine", "TextLine", FbxDataTypeIndex::TextLine},
        {"Alias", "Alias", FbxDataTypeIndex::Alias},
        {"Visibility Inheritance", "Visibility Inheritance", FbxDataTypeIndex::VisibilityInheritance},
};

constexpr int kLegacyRowCount = static_cast<int>(sizeof kLegacyRows / sizeof kLegacyRows[0]);
// Adding or dropping a row stops the build until this number is changed too.
static_assert(kLegacyRowCount == 40);

// The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
// return. Plain comparisons keep the test independent of the locale and valid for negative char
// values.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space, an optional sign and decimal digits; the magnitude
// saturates at 2^64 - 1 (overflow set).
struct DecimalDigits {
    // Kept without the sign, so that the size of the lowest 64-bit integer, 2^63, still fits. Each
    // parser applies the sign and its own limits afterwards.
    uint64_t magnitude = 0;
    bool negative = false;
    // Needed because 2^64 - 1 is also a value that can be read exactly. Only ParseCharsAsULongLong
    // consults it; for the narrower results the saturated magnitude is already past their limit.
    bool overflow = false;
};

// Stops at the first character that is not a digit and ignores the rest, so "12abc" reads as 12.
// Null, empty text or a lone sign leave the magnitude at 0.
DecimalDigits ReadDecimal(const char* chars)
{
    DecimalDigits out;
    if (!chars) return out;
    while (IsSpace(*chars)) ++chars;
    // Takes one sign at most: in "+-5" the '-' ends the number before any digit, giving 0.
    if (*chars == '+' || *chars == '-') out.negative = *chars++ == '-';
    for (; *chars >= '0' && *chars <= '9'; ++chars) {
        const uint64_t digit = static_cast<uint64_t>(*chars - '0');
        // Tests before multiplying, since the product itself could wrap. With 1844674407370955161
        // read so far, a next digit 5 gives exactly 2^64 - 1 and passes, while 6 lowers the
        // quotient by one and overflows. Once saturated, the magnitude fails this test for every
        // further digit and stays put.
        if (out.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            out.overflow = true;
            out.magnitude = std::numeric_limits<uint64_t>::max();
        } else if (!out.overflow) {
            out.magnitude = out.magnitude * 10 + digit;
        }
    }
    return out;
}

// Turns a null character pointer into "", which ParseTextAsBool relies on because it indexes the
// characters without a check of its own.
const char* Chars(const FbxText& text)
{
    const char* chars = text.GetChars();
    return chars ? chars : "";
}

} // namespace

// Gives one type per code, so types sharing a code cannot be told apart here: three doubles give
// Vector, not Color.
const FbxValueType& GetDataTypeForCode(int32_t basicType)
{
    switch (basicType) {
    case kFbxInt8Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Byte);
    case kFbxUInt8Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::UByte);
    case kFbxInt16Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Short);
    case kFbxUInt16Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::UShort);
    case kFbxUInt32Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::UInteger);
    case kFbxInt64Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::LongLong);
    case kFbxUInt64Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::ULongLong);
    case kFbxHalfFloatType:
        return FbxDataTypeHandle(FbxDataTypeIndex::HalfFloat);
    case kFbxBoolType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    case kFbxInt32Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Integer);
    case kFbxFloatType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Float);
    case kFbxDoubleType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Number);
    case kFbxDouble2Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Vector2);
    case kFbxDouble3Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Vector);
    case kFbxDouble4Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Vector4);
    case kFbxDouble4x4Type:
        return FbxDataTypeHandle(FbxDataTypeIndex::Matrix);
    case kFbxEnumType:
    case kFbxStringListType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Enum);
    case kFbxTextType:
        return FbxDataTypeHandle(FbxDataTypeIndex::KString);
    case kFbxTimeType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Time);
    case kFbxReferenceType:
        // This is Reference, a different index from the ReferenceProperty listed in kLegacyRows.
        return FbxDataTypeHandle(FbxDataTypeIndex::Reference);
    case kFbxBlobType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Blob);
    case kFbxDistanceType:
        return FbxDataTypeHandle(FbxDataTypeIndex::Distance);
    case kFbxDateTimeType:
        return FbxDataTypeHandle(FbxDataTypeIndex::DateTime);
    default:
        return FbxUndefinedDataTypeHandle();
    }
}

// Searches the table twice, by type and then by code. The exact pass must come first: Bool has to
// reach its own row "bool", although the "Action" row stands before it. The result is always a
// string literal, so it is never null and the caller must not free it.
const char* GetLegacyTypeName(const FbxValueType& type)
{
    // Rows whose type is not registered (no manager yet) take no part.
    for (const LegacyRow& row : kLegacyRows) {
        const FbxValueType& rowType = FbxDataTypeHandle(row.type);
        if (rowType.IsValid() && rowType == type) return row.legacyName;
    }
    // Reached only when no registered row equals the type; from here the table order decides the
    // answer.
    const int32_t code = type.GetType();
    for (const LegacyRow& row : kLegacyRows) {
        const FbxValueType& rowType = FbxDataTypeHandle(row.type);
        if (rowType.IsValid() && rowType.GetType() == code) return row.legacyName;
    }
    return "unknown";
}

int GetLegacyTypeNameCount() { return kLegacyRowCount; }

const char* GetLegacyTypeNameAt(int row, const char** registeredName)
{
    if (row < 0 || row >= kLegacyRowCount) {
        // Clears the caller's variable, so it does not keep the name from an earlier row.
        if (registeredName) *registeredName = nullptr;
        return nullptr;
    }
    if (registeredName) *registeredName = kLegacyRows[row].registeredName;
    return kLegacyRows[row].legacyName;
}

// ---- Parsers ----------------------------------------------------------------

int32_t ParseCharsAsInt(const char* chars)
{
    const DecimalDigits d = ReadDecimal(chars);
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (d.negative) {
        // The negative side reaches one further than the positive: 2147483648 passes and becomes
        // exactly the minimum, while anything larger is clamped to it.
        if (d.magnitude > kMaxPositive + 1) return std::numeric_limits<int32_t>::min();
        // Negated in 64 bits, because 2147483648 has no positive int32_t form.
        return static_cast<int32_t>(-static_cast<int64_t>(d.magnitude));
    }
    if (d.magnitude > kMaxPositive) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(d.magnitude);
}

uint32_t ParseCharsAsUInt(const char* chars)
{
    const DecimalDigits d = ReadDecimal(chars);
    // Clamps before the sign is applied, so "-4294967295" gives 1 but "-4294967296" gives
    // 4294967295, not 0.
    if (d.magnitude > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    const uint32_t magnitude = static_cast<uint32_t>(d.magnitude);
    return d.negative ? 0u - magnitude : magnitude;
}

int64_t ParseCharsAsLongLong(const char* chars)
{
    const DecimalDigits d = ReadDecimal(chars);
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (d.negative) {
        // A magnitude of exactly 2^63 takes this branch too and gets its correct value, the
        // minimum. Letting it through would overflow the signed conversion and negation below.
        if (d.magnitude > kMaxPositive) return std::numeric_limits<int64_t>::min();
        return -static_cast<int64_t>(d.magnitude);
    }
    if (d.magnitude > kMaxPositive) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(d.magnitude);
}

uint64_t ParseCharsAsULongLong(const char* chars)
{
    const DecimalDigits d = ReadDecimal(chars);
    // Tests the flag, not the magnitude: "-18446744073709551615" is in range and gives 1, whereas
    // one more in size returns the maximum whatever the sign.
    if (d.overflow) return std::numeric_limits<uint64_t>::max();
    return d.negative ? 0u - d.magnitude : d.magnitude;
}

// The null end pointer means trailing characters go unnoticed. Besides decimals, strtod takes
// exponents, hexadecimal floats, "inf" and "nan".
double ParseCharsAsDouble(const char* chars) { return chars ? std::strtod(chars, nullptr) : 0.0; }

bool ParseTextAsDouble(double& out, const FbxText& text)
{
    out = ParseCharsAsDouble(Chars(text));
    return true;
}

bool ParseTextAsBool(bool& out, const FbxText& text)
{
    const char* chars = Chars(text);
    // The && chain stops at the first mismatch, so a shorter text such as "tr" is never read past
    // its terminator. "True", "1" and " true" all give false.
    out = chars[0] == 't' && chars[1] == 'r' && chars[2] == 'u' && chars[3] == 'e' && chars[4] == '\0';
    return true;
}

bool ParseTextAsInt(int32_t& out, const FbxText& text)
{
    out = ParseCharsAsInt(Chars(text));
    return true;
}

bool ParseTextAsChar(int8_t& out, const FbxText& text)
{
    // Clamped to 32 bits first, then cut to the low 8: "200" gives -56 and "300" gives 44. A text
    // beyond the 32-bit range, such as "3000000000", clamps to 2147483647 and ends as -1.
    out = static_cast<int8_t>(static_cast<uint8_t>(ParseCharsAsInt(Chars(text))));
    return true;
}

bool ParseTextAsUChar(uint8_t& out, const FbxText& text)
{
    // Negative text wraps, so "-1" gives 255.
    out = static_cast<uint8_t>(ParseCharsAsInt(Chars(text)));
    return true;
}

bool ParseTextAsShort(int16_t& out, const FbxText& text)
{
    // Keeps the low 16 bits and reads them as signed: "40000" gives -25536.
    out = static_cast<int16_t>(static_cast<uint16_t>(ParseCharsAsInt(Chars(text))));
    return true;
}

bool ParseTextAsUShort(uint16_t& out, const FbxText& text)
{
    // "70000" gives 4464, its remainder modulo 65536.
    out = static_cast<uint16_t>(ParseCharsAsInt(Chars(text)));
    return true;
}

bool ParseTextAsUInt(uint32_t& out, const FbxText& text)
{
    out = ParseCharsAsUInt(Chars(text));
    return true;
}

bool ParseTextAsLongLong(int64_t& out, const FbxText& text)
{
    out = ParseCharsAsLongLong(Chars(text));
    return true;
}

bool ParseTextAsULongLong(uint64_t& out, const FbxText& text)
{
    out = ParseCharsAsULongLong(Chars(text));
    return true;
}

bool ParseTextAsHalfFloat(FbxHalfFloat& out, const FbxText& text)
{
    // The value is rounded on the way to float and again on the way to half, so the last bit can
    // differ from a direct conversion.
    out = FbxHalfFloat(static_cast<float>(ParseCharsAsDouble(Chars(text))));
    return true;
}

} // namespace Tessarine::fbx
