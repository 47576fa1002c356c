// Reads FBX property values from text: the first byte picks the path (a
// conversion from text into one of the basic types, one of the text parsers,
// a curve-node value type's text form or the date-time form), the rest is the
// text. Whatever was read must print, and the printed text must read back to
// the same value (for floating-point values: to one that prints the same; a
// time's fraction of a frame is not printed).
#include "sdk/fbx/core/FbxCurveNodeTypes.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxTypeNames.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

struct Value {
    explicit Value(int32_t type) : type_(type), value_(NewValue(type)) {}
    ~Value() { DeleteValue(type_, value_); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    int32_t type_;
    void* value_;
};

std::string Print(int32_t type, const void* value)
{
    FbxText text;
    Check(FbxValueConvert(&text, kFbxTextType, value, type));
    return text.GetChars();
}

const int32_t kTypes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12, 13,
                          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, -17, 0,  24};
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

// Text into a basic type through the conversion.
void ConvertPath(int32_t type, const FbxText& text)
{
    Value value(type);
    if (!value.value_) {
        double scratch = 0;
        Check(!FbxValueConvert(&scratch, kFbxDoubleType, &text, type));
        return;
    }
    const bool read = FbxValueConvert(value.value_, type, &text, kFbxTextType);
    switch (type) {
    case kFbxHalfFloatType:
    case kFbxFloatType:
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type:
    case kFbxTimeType:
    case kFbxReferenceType:
    case kFbxDistanceType:
        Check(!read);
        return;
    case kFbxDateTimeType:
        if (!read) return;
        break;
    default:
        Check(read);
        break;
    }
    if (type == kFbxBlobType) {
        const auto* blob = static_cast<const FbxBlobValue*>(value.value_);
        Check(static_cast<size_t>(blob->GetSize()) == std::strlen(text.GetChars()));
        Check(blob->GetSize() == 0 || std::memcmp(blob->GetData(), text.GetChars(), std::strlen(text.GetChars())) == 0);
        Check(Print(type, value.value_) == "<blob>");
        return;
    }
    const std::string printed = Print(type, value.value_);
    const FbxText printedText(printed.c_str());
    Value again(type);
    Check(FbxValueConvert(again.value_, type, &printedText, kFbxTextType));
    Check(Print(type, again.value_) == printed);
    if (type != kFbxDoubleType) Check(ValuesEqual(value.value_, again.value_, type));
}

// The parsers by name; each answers true and agrees with the conversion.
void ParserPath(int which, const FbxText& text)
{
    switch (which) {
    case 0: {
        double a = 1, b = 2;
        Check(ParseTextAsDouble(a, text));
        Check(FbxValueConvert(&b, kFbxDoubleType, &text, kFbxTextType));
        Check(std::memcmp(&a, &b, sizeof a) == 0);
        break;
    }
    case 1: {
        bool a = false;
        Check(ParseTextAsBool(a, text));
        Check(a == (std::strcmp(text.GetChars(), "true") == 0));
        break;
    }
    case 2: {
        int32_t a = 1, b = 2;
        Check(ParseTextAsInt(a, text));
        Check(FbxValueConvert(&b, kFbxInt32Type, &text, kFbxTextType));
        Check(a == b);
        int8_t c = 0;
        uint8_t uc = 0;
        int16_t s = 0;
        uint16_t us = 0;
        Check(ParseTextAsChar(c, text) && ParseTextAsUChar(uc, text));
        Check(ParseTextAsShort(s, text) && ParseTextAsUShort(us, text));
        Check(static_cast<uint8_t>(c) == static_cast<uint8_t>(a) && uc == static_cast<uint8_t>(a));
        Check(static_cast<uint16_t>(s) == static_cast<uint16_t>(a) && us == static_cast<uint16_t>(a));
        break;
    }
    case 3: {
        uint32_t a = 1;
        int64_t b = 2;
        uint64_t c = 3;
        Check(ParseTextAsUInt(a, text) && ParseTextAsLongLong(b, text) && ParseTextAsULongLong(c, text));
        // Within the 32-bit range the three readings agree.
        if (b >= 0 && b <= 0xFFFFFFFFLL) Check(a == static_cast<uint32_t>(b) && c == static_cast<uint64_t>(b));
        if (b >= 0) Check(c == static_cast<uint64_t>(b) || b == INT64_MAX);
        break;
    }
    default: {
        FbxHalfFloat half;
        Check(ParseTextAsHalfFloat(half, text));
        // Every half that is not NaN survives a trip through float.
        if ((half.GetBits() & 0x7C00) != 0x7C00 || (half.GetBits() & 0x3FF) == 0) {
            Check(FbxHalfFloat(half.ToFloat()) == half);
        }
        break;
    }
    }
}

// Text into a curve-node value type and back.
void CurveTypePath(int which, const char* text)
{
    static const char* const kNames[] = {"Intensity", "Lcl Translation", "Quaternion", "Matrix", "Time", "Color"};
    const KFCurveNodeType* type = KFCurveNodeType::Find(kNames[which % 6]);
    Check(type != nullptr);
    alignas(double) unsigned char value[128] = {};
    alignas(double) unsigned char again[128] = {};
    type->SetDefault(value);
    if (!type->FromText(text, value)) return;
    if (type->GetComponentCount() == 0) {
        // A time prints a fraction of a frame as a trailing "*", which reads
        // back as the whole frames: compare from the second trip on.
        std::vector<char> first(256);
        Check(type->ToText(first.data(), static_cast<int>(first.size()), value));
        Check(type->FromText(first.data(), value));
        // The infinite times print as dashes, which are no time to read.
        const FbxTickTime& time = *reinterpret_cast<const FbxTickTime*>(value);
        if (time.Get() == FbxTickTime::kInfinite || time.Get() == FbxTickTime::kMinusInfinite) return;
    }
    std::vector<char> printed(8192);
    Check(type->ToText(printed.data(), static_cast<int>(printed.size()), value));
    Check(std::strlen(printed.data()) < printed.size());
    Check(type->FromText(printed.data(), again));
    std::vector<char> reprinted(8192);
    Check(type->ToText(reprinted.data(), static_cast<int>(reprinted.size()), again));
    Check(std::strcmp(printed.data(), reprinted.data()) == 0);
    // A short buffer holds a cut, terminated copy.
    char small[7];
    Check(type->ToText(small, sizeof small, value));
    Check(std::strncmp(small, printed.data(), 6) == 0 && std::strlen(small) <= 6);
}

void DateTimePath(const char* text)
{
    FbxDateTimeValue date;
    if (!date.FromChars(text)) {
        Check(date == FbxDateTimeValue());
        return;
    }
    Check(date.IsValid());
    char buffer[48];
    Check(date.ToChars(buffer, sizeof buffer) > 0);
    FbxDateTimeValue again;
    Check(again.FromChars(buffer));
    Check(again == date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const std::string chars(reinterpret_cast<const char*>(data) + 1, size - 1);
    const FbxText text(chars.c_str());
    const int path = data[0] % (kTypeCount + 5 + 6 + 1);
    if (path < kTypeCount) ConvertPath(kTypes[path], text);
    else if (path < kTypeCount + 5) ParserPath(path - kTypeCount, text);
    else if (path < kTypeCount + 11) CurveTypePath(path - kTypeCount - 5, chars.c_str());
    else DateTimePath(chars.c_str());
    return 0;
}
