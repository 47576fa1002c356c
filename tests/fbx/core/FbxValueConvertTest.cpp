// Value conversion: every pair of the 23 basic types (and the string-list
// enum) against a table of expected results, the saturating float-to-integer
// conversions, 64-bit values through text, the value objects and the
// per-type storage operations.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxValueConvert.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// One value of any basic type, in storage made by NewValue.
class ValueSlot {
public:
    // The slot owns its storage. The type code is kept because DeleteValue needs the same code
    // that NewValue was given.
    explicit ValueSlot(int32_t type) : type_(type), value_(NewValue(type)) {}
    ~ValueSlot() { DeleteValue(type_, value_); }
    // Two slots with one pointer would delete the same value twice.
    ValueSlot(const ValueSlot&) = delete;
    ValueSlot& operator=(const ValueSlot&) = delete;

    void* Get() const { return value_; }
    // The cast is unchecked: T must be the C++ type that belongs to the slot's type code.
    template <typename T>
    T& As() const
    {
        return *static_cast<T*>(value_);
    }

private:
    int32_t type_;
    void* value_;
};

// "%g" keeps six significant digits, so 4294967295 becomes "4.29497e+09" and the float nearest to
// -3.9 becomes "-3.9". The expected texts in the table rely on this form.
std::string ValueNum(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The value as a short text for comparisons with the table.
std::string ValueDescribe(int32_t type, const void* value)
{
    char buffer[96];
    // The prefixes h, f, d, t, b and L keep equal numbers of different types apart: 200 is "200"
    // as an integer, "h200" as a half and "d200" as a double.
    switch (type) {
    case kFbxInt8Type:
        return std::to_string(*static_cast<const int8_t*>(value));
    case kFbxUInt8Type:
        return std::to_string(*static_cast<const uint8_t*>(value));
    case kFbxInt16Type:
        return std::to_string(*static_cast<const int16_t*>(value));
    case kFbxUInt16Type:
        return std::to_string(*static_cast<const uint16_t*>(value));
    case kFbxUInt32Type:
        return std::to_string(*static_cast<const uint32_t*>(value));
    case kFbxInt64Type:
        return std::to_string(*static_cast<const int64_t*>(value));
    case kFbxUInt64Type:
        return std::to_string(*static_cast<const uint64_t*>(value));
    case kFbxHalfFloatType:
        return "h" + ValueNum(static_cast<const FbxHalfFloat*>(value)->ToFloat());
    // The bool is read as a byte, so any nonzero pattern, including the sentinel's 0x11, counts as
    // true.
    case kFbxBoolType:
        return *static_cast<const uint8_t*>(value) ? "T" : "F";
    // These three types share one storage form, a signed 32-bit integer.
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        return std::to_string(*static_cast<const int32_t*>(value));
    case kFbxFloatType:
        return "f" + ValueNum(*static_cast<const float*>(value));
    case kFbxDoubleType:
        return "d" + ValueNum(*static_cast<const double*>(value));
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type: {
        std::string out = "(";
        // Every component is printed, so a conversion that fills just some of them shows. Vector
        // to Vector4 gives "(1.5 2.5 3.5 -1)", where the -1 is left from the sentinel.
        for (int i = 0; i < ValueComponentCount(type); ++i) {
            if (i) out += ' ';
            out += ValueNum(static_cast<const double*>(value)[i]);
        }
        return out + ")";
    }
    case kFbxTextType:
        return "'" + std::string(static_cast<const FbxText*>(value)->GetChars()) + "'";
    case kFbxTimeType:
        return "t" + std::to_string(static_cast<const FbxTickTime*>(value)->Get());
    case kFbxBlobType: {
        const auto* blob = static_cast<const FbxBlobValue*>(value);
        std::string out = "b";
        // Bytes are printed in memory order, two digits each. The 16-bit value -300 is 0xFED4 and
        // appears as "bd4fe" on a little-endian machine.
        for (int i = 0; i < blob->GetSize(); ++i) {
            std::snprintf(buffer, sizeof buffer, "%02x", static_cast<const uint8_t*>(blob->GetData())[i]);
            out += buffer;
        }
        return out;
    }
    case kFbxDistanceType: {
        const auto* length = static_cast<const FbxLengthValue*>(value);
        return "L" + ValueNum(length->Value()) + length->UnitName();
    }
    case kFbxDateTimeType: {
        const auto* date = static_cast<const FbxDateTimeValue*>(value);
        // The fields are not padded with zeros, so 42 milliseconds appear as ".42", not ".042".
        return std::to_string(date->day) + "/" + std::to_string(date->month) + "/" + std::to_string(date->year) + "@"
               + std::to_string(date->hour) + ":" + std::to_string(date->minute) + ":" + std::to_string(date->second)
               + "." + std::to_string(date->millisecond);
    }
    // Reference values end up here as well; an address has no fixed text that a table could hold.
    default:
        return "?";
    }
}

// The destination before a conversion: a value unlike every source below, so
// that an untouched destination shows.
void ValueSentinel(int32_t type, void* value)
{
    // Text, time, blob, distance, date and half values are set through their own members or by
    // assignment, as they are class objects. Only the plain integers and the bool are filled
    // bytewise in the default branch.
    switch (type) {
    case kFbxTextType:
        static_cast<FbxText*>(value)->AssignChars("~");
        break;
    case kFbxTimeType:
        static_cast<FbxTickTime*>(value)->Set(-1);
        break;
    case kFbxBlobType:
        // Assign takes the length explicitly, so the blob holds the single byte 0x7E without a
        // terminating zero.
        static_cast<FbxBlobValue*>(value)->Assign("~", 1);
        break;
    case kFbxDistanceType:
        *static_cast<FbxLengthValue*>(value) = FbxLengthValue(-1.0f, 100.0);
        break;
    case kFbxDateTimeType: {
        auto* date = static_cast<FbxDateTimeValue*>(value);
        *date = FbxDateTimeValue{0, 1999, 1, 1, 0, 0, 0};
        break;
    }
    case kFbxHalfFloatType:
        *static_cast<FbxHalfFloat*>(value) = FbxHalfFloat(-1.0f);
        break;
    case kFbxFloatType:
        *static_cast<float*>(value) = -1.0f;
        break;
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type:
    case kFbxDoubleType:
        // All components get -1, so each one that a conversion leaves alone can be recognised.
        for (int i = 0; i < ValueComponentCount(type); ++i) static_cast<double*>(value)[i] = -1.0;
        break;
    case kFbxReferenceType:
        *static_cast<void**>(value) = nullptr;
        break;
    default:
        // Every byte becomes 0x11, which reads as 17 in 8 bits and as 286331153 in 32 bits.
        // ValueByteSize limits the fill to the storage of the type.
        std::memset(value, 0x11, ValueByteSize(type));
        break; // integers and bool
    }
}

// The source value of each type of the table.
void ValueSource(int32_t type, void* value)
{
    // Static, so that the address stored for a reference stays valid after this function returns.
    static int pointee = 0;
    // The integers are picked to strain narrower or differently signed targets. 200 does not fit a
    // signed byte, 60000 does not fit a signed 16-bit value, and 4294967298 is 2^32 + 2, so its
    // low 32 bits alone read as 2.
    switch (type) {
    case kFbxInt8Type:
        *static_cast<int8_t*>(value) = -5;
        break;
    case kFbxUInt8Type:
        *static_cast<uint8_t*>(value) = 200;
        break;
    case kFbxInt16Type:
        *static_cast<int16_t*>(value) = -300;
        break;
    case kFbxUInt16Type:
        *static_cast<uint16_t*>(value) = 60000;
        break;
    case kFbxUInt32Type:
        *static_cast<uint32_t*>(value) = 4294967295u;
        break;
    case kFbxInt64Type:
        *static_cast<int64_t*>(value) = 4294967298LL;
        break;
    case kFbxUInt64Type:
        *static_cast<uint64_t*>(value) = 18446744073709551615ULL;
        break;
    case kFbxHalfFloatType:
        *static_cast<FbxHalfFloat*>(value) = FbxHalfFloat(1.5f);
        break;
    case kFbxBoolType:
        *static_cast<uint8_t*>(value) = 1;
        break;
    case kFbxInt32Type:
        *static_cast<int32_t*>(value) = -70000;
        break;
    case kFbxFloatType:
        *static_cast<float*>(value) = -3.9f;
        break;
    case kFbxDoubleType:
        *static_cast<double*>(value) = 2.5;
        break;
    case kFbxDouble2Type:
    case kFbxDouble3Type:
    case kFbxDouble4Type:
    case kFbxDouble4x4Type:
        // The components run 1.5, 2.5 and so on up to 16.5 for a matrix. As no two are equal, a
        // swapped or repeated component would show.
        for (int i = 0; i < ValueComponentCount(type); ++i) static_cast<double*>(value)[i] = i + 1.5;
        break;
    case kFbxEnumType:
    case kFbxStringListType:
        *static_cast<int32_t*>(value) = 7;
        break;
    case kFbxTextType:
        // 300 is too large for a byte, so reading it into either 8-bit type gives 300 - 256 = 44.
        static_cast<FbxText*>(value)->AssignChars("300");
        break;
    case kFbxTimeType:
        static_cast<FbxTickTime*>(value)->Set(2 * kFbxTicksPerSecond);
        break;
    case kFbxReferenceType:
        *static_cast<void**>(value) = &pointee;
        break;
    case kFbxBlobType:
        static_cast<FbxBlobValue*>(value)->Assign("ab", 2);
        break;
    // The second argument selects the unit: 1.0 gives "cm" as the unit name, while the sentinel
    // uses 100.0 so that it differs in unit as well as in value.
    case kFbxDistanceType:
        *static_cast<FbxLengthValue*>(value) = FbxLengthValue(2.5f, 1.0);
        break;
    // The initialiser starts with the milliseconds, followed by year, month, day, hour, minute and
    // second. This value is therefore 5 March 2018, 14:07:09.042.
    case kFbxDateTimeType:
        *static_cast<FbxDateTimeValue*>(value) = FbxDateTimeValue{42, 2018, 3, 5, 14, 7, 9};
        break;
    default:
        break;
    }
}

// This order fixes the columns of the table below: the string-list code -17 comes last here,
// although its row follows that of 17. Moving an entry means moving the matching column in every
// row.
const int32_t kValueTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, -17};

// A null entry stands for a pair that the table does not check. As an example of a row, the 32-bit
// value -70000 keeps only its low bits in small targets: -112 or 144 in a byte, -4464 or 61072 in
// 16 bits. It is beyond the range of a half, which becomes -inf. The same table rejects -300 from
// a 16-bit source for both byte types, so what happens to a value that does not fit depends on the
// source type too.
struct ValuePairRow {
    int32_t source;
    // Destinations in the order of kValueTypes; "-" for a failed conversion
    // that leaves the destination as it was.
    std::vector<const char*> results;
};

// Expected results. Sources: -5, 200, -300, 60000, 4294967295, 4294967298,
// 2^64 - 1, half 1.5, true, -70000, float -3.9, 2.5, (1.5 2.5 ...), 7, "300",
// 2 s, a pointer, blob "ab", 2.5 cm, 05/03/2018 14:07:09.042.
// clang-format off
const ValuePairRow kValuePairs[] = {
        {1,
         {"-5", "251", "-5", "65531", "4294967291", "-5", "18446744073709551611", "h-5", "T", "-5", "f-5", "d-5",
          "(-5 -5)", "(-5 -5 -5)", "-", "-", "-5", "'-5'", "-", "-", "bfb", "-", "-", "-5"}},
        {2,
         {"-56", "200", "200", "200", "200", "200", "200", "h200", "T", "200", "f200", "d200", "(200 200)",
          "(200 200 200)", "-", "-", "200", "'200'", "-", "-", "bc8", "-", "-", "200"}},
        {3,
         {"-", "-", "-300", "65236", "4294966996", "-300", "18446744073709551316", "h-300", "T", "-300", "f-300",
          "d-300", "(-300 -300)", "(-300 -300 -300)", "-", "-", "-300", "'-300'", "-", "-", "bd4fe", "-", "-",
          "-300"}},
        {4,
         {"-", "-", "-", "60000", "60000", "60000", "60000", "h60000", "T", "60000", "f60000", "d60000",
          "(60000 60000)", "(60000 60000 60000)", "-", "-", "60000", "'60000'", "-", "-", "b60ea", "-", "-",
          "60000"}},
        {5,
         {"-", "-", "-", "-", "4294967295", "4294967295", "4294967295", "hinf", "T", "-1", "f4.29497e+09",
          "d4.29497e+09", "(4.29497e+09 4.29497e+09)", "(4.29497e+09 4.29497e+09 4.29497e+09)", "-", "-", "-1",
          "'-1'", "-", "-", "bffffffff", "-", "-", "-1"}},
        {6,
         {"-", "-", "-", "-", "2", "4294967298", "4294967298", "hinf", "T", "2", "-", "d4.29497e+09",
          "(4.29497e+09 4.29497e+09)", "(4.29497e+09 4.29497e+09 4.29497e+09)", "-", "-", "2", "'4294967298'", "-",
          "-", "b0200000001000000", "-", "-", "2"}},
        {7,
         {"-", "-", "-", "-", "4294967295", "-1", "18446744073709551615", "hinf", "T", "-1", "-", "d1.84467e+19",
          "(1.84467e+19 1.84467e+19)", "(1.84467e+19 1.84467e+19 1.84467e+19)", "-", "-", "-1",
          "'18446744073709551615'", "-", "-", "bffffffffffffffff", "-", "-", "-1"}},
        {8,
         {"-", "-", "-", "-", "-", "-", "-", "h1.5", "-", "-", "f1.5", "d1.5", "(1.5 1.5)", "(1.5 1.5 1.5)", "-",
          "-", "-", "'1.500000'", "-", "-", "b003e", "-", "-", "-"}},
        {9,
         {"1", "1", "1", "1", "1", "1", "1", "h1", "T", "1", "f1", "d1", "(1 1)", "(1 1 1)", "-", "-", "1",
          "'true'", "-", "-", "b01", "-", "-", "1"}},
        {10,
         {"-112", "144", "-4464", "61072", "4294897296", "-70000", "18446744073709481616", "h-inf", "T", "-70000",
          "f-70000", "d-70000", "(-70000 -70000)", "(-70000 -70000 -70000)", "-", "-", "-70000", "'-70000'", "-",
          "-", "b90eefeff", "-", "-", "-70000"}},
        {11,
         {"-3", "253", "-3", "65533", "0", "-3", "0", "h-3.89844", "T", "-3", "f-3.9", "d-3.9", "(-3.9 -3.9)",
          "(-3.9 -3.9 -3.9)", "-", "-", "-3", "'-3.900000'", "-", "-", "b9a9979c0", "-", "-", "-3"}},
        {12,
         {"2", "2", "2", "2", "2", "2", "2", "h2.5", "T", "2", "f2.5", "d2.5", "(2.5 2.5)", "(2.5 2.5 2.5)", "-",
          "-", "2", "'2.500000'", "-", "-", "b0000000000000440", "-", "-", "2"}},
        {13,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "d1.5", "(1.5 2.5)", "-", "-", "-", "-",
          "'1.500000,2.500000'", "-", "-", "b000000000000f83f0000000000000440", "-", "-", "-"}},
        {14,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "d1.5", "-", "(1.5 2.5 3.5)", "(1.5 2.5 3.5 -1)",
          "-", "-", "'1.500000,2.500000,3.500000'", "-", "-",
          "b000000000000f83f00000000000004400000000000000c40", "-", "-", "-"}},
        {15,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "d1.5", "-", "(1.5 2.5 3.5)",
          "(1.5 2.5 3.5 4.5)", "-", "-", "'1.500000,2.500000,3.500000,4.500000'", "-", "-", nullptr, "-", "-",
          "-"}},
        {16,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "d1.5", "-", "-", "-",
          "(1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5 13.5 14.5 15.5 16.5)", "-",
          "'1.500000,2.500000,3.500000,4.500000'", "-", "-", nullptr, "-", "-", "-"}},
        {17,
         {"7", "7", "7", "7", "7", "7", "7", "h7", "T", "7", "f7", "d7", "(7 7)", "(7 7 7)", "-", "-", "7", "'7'",
          "-", "-", "b07000000", "-", "-", "7"}},
        {-17,
         {"7", "7", "7", "7", "7", "7", "7", "h7", "T", "7", "f7", "d7", "(7 7)", "(7 7 7)", "-", "-", "7", "'7'",
          "-", "-", "b07000000", "-", "-", "7"}},
        {18,
         {"44", "44", "300", "300", "300", "300", "300", "-", "F", "300", "-", "d300", "-", "-", "-", "-", "300",
          "'300'", "-", "-", "b333030", "-", "-", "300"}},
        {19,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "d2", "-", "-", "-", "-", "-", nullptr,
          "t92372316000", "-", "b60afd18115000000", "-", "-", "-"}},
        {20,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
          "-", "-", "-"}},
        {21,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "'<blob>'", "-", "-",
          "b6162", "-", "-", "-"}},
        {22,
         {"-", "-", "-", "-", "-", "-", "-", "h2.5", "-", "-", "f2.5", "d2.5", "-", "-", "-", "-", "-",
          "'2.500000 cm'", "-", "-", "-", "L2.5cm", "-", "-"}},
        {23,
         {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
          "'05/03/2018 14:07:09.042'", "-", "-", "-", "-", "5/3/2018@14:7:9.42", "-"}},
};
// clang-format on

TEST(FbxValueConvert, EveryPairOfBasicTypesAsTheTableSays)
{
    for (const ValuePairRow& row : kValuePairs) {
        // The inner loop indexes results by column, so a row of the wrong length has to stop the
        // test here.
        ASSERT_EQ(row.results.size(), std::size(kValueTypes));
        // One source value serves the whole row, so no conversion may change it.
        ValueSlot source(row.source);
        ValueSource(row.source, source.Get());
        for (size_t column = 0; column < std::size(kValueTypes); ++column) {
            const int32_t destinationType = kValueTypes[column];
            const char* expected = row.results[column];
            // This concerns Vector4 and Matrix to blob, and time to text.
            if (!expected) continue; // checked by its own test
            // Each pair gets a fresh destination, so nothing from the previous column can pass for
            // a result.
            ValueSlot destination(destinationType);
            ValueSentinel(destinationType, destination.Get());
            // The text is taken after the sentinel is set and before the conversion; a failed
            // conversion must leave exactly this.
            const std::string before = ValueDescribe(destinationType, destination.Get());
            // The destination and its type come first, then the source and its type. A swapped
            // pair would still compile, since both values are untyped pointers.
            const bool converted = FbxValueConvert(destination.Get(), destinationType, source.Get(), row.source);
            SCOPED_TRACE("from " + std::to_string(row.source) + " to " + std::to_string(destinationType));
            // Both sides are C strings, so == would compare addresses.
            if (std::strcmp(expected, "-") == 0) {
                EXPECT_FALSE(converted);
                EXPECT_EQ(ValueDescribe(destinationType, destination.Get()), before);
            } else {
                EXPECT_TRUE(converted);
                EXPECT_EQ(ValueDescribe(destinationType, destination.Get()), expected);
            }
        }
    }
}

TEST(FbxValueConvert, UndefinedAndUnknownCodesNeverConvert)
{
    double number = 1.0;
    double out = 0.0;
    // 0 and 24 border the range of ordinary codes, and -16 and -18 border -17, the one negative
    // code that is valid.
    for (int32_t code : {0, 24, -1, -16, -18, 1000}) {
        EXPECT_FALSE(FbxValueConvert(&out, kFbxDoubleType, &number, code)) << code;
        // Here the unknown code is on the destination side, so both directions are covered.
        EXPECT_FALSE(FbxValueConvert(&number, code, &out, kFbxDoubleType)) << code;
        // An unknown code has size 0 and no storage, and deleting with it reports false even for a
        // null pointer.
        EXPECT_EQ(ValueByteSize(code), 0u);
        EXPECT_EQ(NewValue(code), nullptr);
        EXPECT_FALSE(DeleteValue(code, nullptr));
    }
    // The failed conversions into out must not have written to it.
    EXPECT_EQ(out, 0.0);
    // Both type codes are valid here, so the null destination alone makes the call fail.
    EXPECT_FALSE(FbxValueConvert(nullptr, kFbxDoubleType, &number, kFbxDoubleType));
}

TEST(FbxValueConvert, BlobsOfWideValuesAndTimeTextsFollowTheirSources)
{
    ValueSlot blob(kFbxBlobType);
    const double four[4] = {1, 2, 3, 4};
    ASSERT_TRUE(FbxValueConvert(blob.Get(), kFbxBlobType, four, kFbxDouble4Type));
    // Four doubles of 8 bytes each; the blob holds their raw bytes, as the memcmp confirms.
    ASSERT_EQ(blob.As<FbxBlobValue>().GetSize(), 32);
    EXPECT_EQ(std::memcmp(blob.As<FbxBlobValue>().GetData(), four, 32), 0);

    double matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = i;
    // The blob still holds the 32 bytes from before. A size of 128, which is 16 times 8, shows
    // that the new contents replace the old ones and are not appended.
    ASSERT_TRUE(FbxValueConvert(blob.Get(), kFbxBlobType, matrix, kFbxDouble4x4Type));
    EXPECT_EQ(blob.As<FbxBlobValue>().GetSize(), 128);

    // Blob to blob shares the buffer.
    ValueSlot shared(kFbxBlobType);
    ASSERT_TRUE(FbxValueConvert(shared.Get(), kFbxBlobType, blob.Get(), kFbxBlobType));
    // Comparing the pointers, not the bytes, is what proves that no copy was made.
    EXPECT_EQ(shared.As<FbxBlobValue>().GetData(), blob.As<FbxBlobValue>().GetData());

    // A time prints as the default time-code text of its formatter.
    const FbxTickTime time(2 * kFbxTicksPerSecond);
    char expected[128];
    // The expected text comes from the formatter itself, so this test follows the default time
    // mode and protocol instead of fixing one spelling.
    time.FormatTimeCodeChars(expected, sizeof expected, 5, FbxTickTime::eDefaultMode, FbxTickTime::eDefaultProtocol);
    FbxText text;
    ASSERT_TRUE(FbxValueConvert(&text, kFbxTextType, &time, kFbxTimeType));
    EXPECT_STREQ(text.GetChars(), expected);
    // Without this, two empty texts would also pass the comparison above.
    EXPECT_GT(text.GetLength(), 0);
}

// Float and double to every integer type: truncation toward zero, with NaN
// giving 0 and values past the limits of the intermediate type saturating
// (the 8- and 16-bit targets keep the low bits of the saturated 32-bit value).
TEST(FbxValueConvert, FloatToIntegerSaturatesAndNaNGivesZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One input with the expected result for each target. The enum has no field of its own because
    // it must match i32.
    struct Case {
        double value;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        uint8_t u8;
    };
    // The byte column follows from the 32-bit one. Infinity saturates to INT32_MAX, whose low byte
    // is 0xFF; -infinity gives INT32_MIN with low byte 0; -3.9 becomes -3, or 0xFD; 300.7 becomes
    // 300, or 44. The wider unsigned targets turn negative input into 0. 9223372036854775808.0 is
    // 2^63, one more than INT64_MAX, so it saturates as signed but is exact as unsigned, while
    // 2^64 saturates both.
    const Case cases[] = {
            {nan, 0, 0, 0, 0, 0},
            {-nan, 0, 0, 0, 0, 0},
            {inf, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX, 0xFF},
            {-inf, INT32_MIN, 0, INT64_MIN, 0, 0},
            {1e10, INT32_MAX, UINT32_MAX, 10000000000LL, 10000000000ULL, 0xFF},
            {-1e10, INT32_MIN, 0, -10000000000LL, 0, 0},
            {1e30, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX, 0xFF},
            {-1e30, INT32_MIN, 0, INT64_MIN, 0, 0},
            {9223372036854775808.0, INT32_MAX, UINT32_MAX, INT64_MAX, 9223372036854775808ULL, 0xFF},
            {18446744073709551616.0, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX, 0xFF},
            {4294967295.5, INT32_MAX, UINT32_MAX, 4294967295LL, 4294967295ULL, 0xFF},
            {3.9, 3, 3, 3, 3, 3},
            {-3.9, -3, 0, -3, 0, 0xFD},
            {300.7, 300, 300, 300, 300, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // No expected result is 1, so an output that was never written fails the comparison.
        int32_t i32 = 1;
        uint32_t u32 = 1;
        int64_t i64 = 1;
        uint64_t u64 = 1;
        uint8_t u8 = 1;
        int32_t enumValue = 1;
        ASSERT_TRUE(FbxValueConvert(&i32, kFbxInt32Type, &c.value, kFbxDoubleType));
        ASSERT_TRUE(FbxValueConvert(&u32, kFbxUInt32Type, &c.value, kFbxDoubleType));
        ASSERT_TRUE(FbxValueConvert(&i64, kFbxInt64Type, &c.value, kFbxDoubleType));
        ASSERT_TRUE(FbxValueConvert(&u64, kFbxUInt64Type, &c.value, kFbxDoubleType));
        ASSERT_TRUE(FbxValueConvert(&u8, kFbxUInt8Type, &c.value, kFbxDoubleType));
        ASSERT_TRUE(FbxValueConvert(&enumValue, kFbxEnumType, &c.value, kFbxDoubleType));
        EXPECT_EQ(i32, c.i32);
        EXPECT_EQ(u32, c.u32);
        EXPECT_EQ(i64, c.i64);
        EXPECT_EQ(u64, c.u64);
        EXPECT_EQ(u8, c.u8);
        EXPECT_EQ(enumValue, c.i32);
        // A float source takes the same path where it can hold the value.
        const float narrow = static_cast<float>(c.value);
        // Converting to float may change the value. 1e10 fits exactly and is tested again, while
        // 3.9 and 4294967295.5 do not and are skipped. NaN needs its own check because it never
        // equals itself.
        if (static_cast<double>(narrow) == c.value || std::isnan(c.value)) {
            ASSERT_TRUE(FbxValueConvert(&i64, kFbxInt64Type, &narrow, kFbxFloatType));
            EXPECT_EQ(i64, c.i64);
        }
    }
}

// 64-bit values keep all their bits through text; the unsigned 32-bit text
// form "-1" reads back as 4294967295.
TEST(FbxValueConvert, SixtyFourBitValuesThroughTextKeepEveryBit)
{
    // text is what gets parsed, and printed is what the parsed value must look like when converted
    // back to text.
    struct Case {
        int32_t type;
        const char* text;
        const char* printed;
    };
    // 64-bit input beyond the limits stops at the nearest limit. For the unsigned 32-bit type,
    // "5000000000" stops at 4294967295, which prints as "-1". The narrow types keep low bits
    // instead: "70000" gives 70000 - 65536 = 4464. Parsing skips leading blanks, accepts a sign
    // and ends at the first other character, so "  +17xyz" is 17. For bool, "true" in lower case
    // is accepted, while "True" and "1" give false.
    const Case cases[] = {
            {kFbxInt64Type, "9223372036854775807", "9223372036854775807"},
            {kFbxInt64Type, "-9223372036854775808", "-9223372036854775808"},
            {kFbxInt64Type, "5000000000", "5000000000"},
            {kFbxInt64Type, "99999999999999999999", "9223372036854775807"},
            {kFbxInt64Type, "-99999999999999999999", "-9223372036854775808"},
            {kFbxUInt64Type, "18446744073709551615", "18446744073709551615"},
            {kFbxUInt64Type, "5000000000", "5000000000"},
            {kFbxUInt64Type, "-1", "18446744073709551615"},
            {kFbxUInt64Type, "99999999999999999999", "18446744073709551615"},
            {kFbxUInt32Type, "4294967295", "-1"},
            {kFbxUInt32Type, "-1", "-1"},
            {kFbxUInt32Type, "5000000000", "-1"},
            {kFbxUInt32Type, "  +17xyz", "17"},
            {kFbxInt32Type, "2147483648", "2147483647"},
            {kFbxInt32Type, "-2147483649", "-2147483648"},
            {kFbxInt8Type, "300", "44"},
            {kFbxUInt16Type, "70000", "4464"},
            {kFbxInt32Type, "abc", "0"},
            {kFbxBoolType, "True", "false"},
            {kFbxBoolType, "true", "true"},
            {kFbxBoolType, "1", "false"},
            {kFbxDoubleType, "0x10", "16.000000"},
            {kFbxDoubleType, "1e-9", "0.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.type));
        const FbxText text(c.text);
        ValueSlot value(c.type);
        // Text without a number, such as "abc", still counts as converted and gives 0. Success
        // here does not mean that the text was well formed.
        ASSERT_TRUE(FbxValueConvert(value.Get(), c.type, &text, kFbxTextType));
        FbxText printed;
        ASSERT_TRUE(FbxValueConvert(&printed, kFbxTextType, value.Get(), c.type));
        EXPECT_STREQ(printed.GetChars(), c.printed);
        // The printed form reads back to the same value (a double to one that
        // prints the same: six decimals are kept).
        ValueSlot again(c.type);
        // The second pass starts from the printed text, not from the original one, because the
        // original may have been clamped or cut.
        ASSERT_TRUE(FbxValueConvert(again.Get(), c.type, &printed, kFbxTextType));
        FbxText reprinted;
        ASSERT_TRUE(FbxValueConvert(&reprinted, kFbxTextType, again.Get(), c.type));
        EXPECT_STREQ(reprinted.GetChars(), printed.GetChars());
        // Doubles are left out because "1e-9" prints as "0.000000" and reads back as 0, a
        // different value with the same text.
        if (c.type != kFbxDoubleType) {
            EXPECT_TRUE(ValuesEqual(value.Get(), again.Get(), c.type));
        }
    }
}

TEST(FbxValueConvert, DateTimeTextsAreDayFirstAndChecked)
{
    FbxDateTimeValue date;
    // The largest month, hour, minute, second and millisecond are used, so the upper limits
    // themselves must be accepted.
    FbxText text("31/12/2017 23:59:59.999");
    ASSERT_TRUE(FbxValueConvert(&date, kFbxDateTimeType, &text, kFbxTextType));
    EXPECT_EQ(ValueDescribe(kFbxDateTimeType, &date), "31/12/2017@23:59:59.999");

    const FbxDateTimeValue before = date;
    // Most entries break a single rule: day 32, month 13, hour 24, minute 60, missing milliseconds
    // or day 0. The last two are the empty text and text that is no date at all.
    for (const char* bad : {"32/12/2017 23:59:59.999", "31/13/2017 23:59:59.999", "31/12/2017 24:00:00.000",
                            "31/12/2017 23:60:00.000", "31/12/2017 23:59:59", "00/01/2000 00:00:00.000", "", "x"}) {
        text.AssignChars(bad);
        EXPECT_FALSE(FbxValueConvert(&date, kFbxDateTimeType, &text, kFbxTextType)) << bad;
        // A rejected text must leave the whole value alone, including the fields that come before
        // the bad one.
        EXPECT_EQ(date, before) << bad;
    }

    // An invalid value prints as the empty text.
    FbxDateTimeValue cleared;
    // Starting from "x" shows that the conversion really clears the text; it also reports success
    // although the date is invalid.
    FbxText printed("x");
    ASSERT_TRUE(FbxValueConvert(&printed, kFbxTextType, &cleared, kFbxDateTimeType));
    EXPECT_TRUE(printed.IsEmpty());
}

TEST(FbxValueConvert, HalfFloatsTruncateAndKeepSpecialValues)
{
    struct Case {
        float value;
        uint16_t bits;
    };
    // Bits that do not fit are dropped, not rounded. 65535 therefore becomes 65504 (0x7BFF), the
    // largest finite half, and infinity begins only at 65536. At the small end 5.96046448e-8 is
    // 2^-24, the smallest nonzero half, and 1e-8 falls below it to zero.
    const Case cases[] = {
            {0.0f, 0x0000},
            {-0.0f, 0x8000},
            {1.0f, 0x3C00},
            {-2.0f, 0xC000},
            {65504.0f, 0x7BFF},
            {65535.0f, 0x7BFF},
            {65536.0f, 0x7C00},
            {1e-8f, 0x0000},
            {5.96046448e-8f, 0x0001},
            {std::numeric_limits<float>::infinity(), 0x7C00},
            {-std::numeric_limits<float>::infinity(), 0xFC00},
            {std::numeric_limits<float>::quiet_NaN(), 0x7FFF},
    };
    for (const Case& c : cases) {
        // The bits are compared because as numbers 0.0 and -0.0 are equal, and NaN is equal to
        // nothing.
        EXPECT_EQ(FbxHalfFloat(c.value).GetBits(), c.bits) << c.value;
    }
    EXPECT_EQ(FbxHalfFloat::FromBits(0x0001).ToFloat(), 5.96046448e-8f);
    // 0x3555 has an exponent of -2 and a fraction of 341/1024, so its value is 0.25 * 1365/1024 =
    // 0.333251953125.
    EXPECT_EQ(FbxHalfFloat::FromBits(0x3555).ToFloat(), 0.333251953125f);
    // All exponent bits set with a nonzero fraction means NaN.
    EXPECT_TRUE(std::isnan(FbxHalfFloat::FromBits(0x7E00).ToFloat()));
    // Every finite half survives a trip through float.
    for (uint32_t bits = 0; bits < 0x10000; ++bits) {
        // All exponent bits set means infinity or NaN. They are skipped because the fraction bits
        // of a NaN need not come back unchanged.
        if ((bits & 0x7C00) == 0x7C00) continue;
        const FbxHalfFloat half = FbxHalfFloat::FromBits(static_cast<uint16_t>(bits));
        ASSERT_EQ(FbxHalfFloat(half.ToFloat()).GetBits(), bits);
    }
}

TEST(FbxValueConvert, StorageOperationsByType)
{
    for (int32_t type : kValueTypes) {
        SCOPED_TRACE(type);
        void* a = NewValue(type);
        void* b = NewValue(type);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_GE(ValueByteSize(type), 1u);
        // Fresh values are zero or empty, and equal but for references.
        EXPECT_EQ(ValuesEqual(a, b, type), type != kFbxReferenceType);
        ValueSource(type, a);
        // For the other types, two separately filled values must be equal. For text and blobs this
        // means that the contents count, not the storage they live in.
        if (type != kFbxReferenceType) {
            ValueSource(type, b);
            EXPECT_TRUE(ValuesEqual(a, b, type));
        }
        // Each value is released with the code it was created with, and true confirms that the
        // code was known.
        EXPECT_TRUE(DeleteValue(type, a));
        EXPECT_TRUE(DeleteValue(type, b));
    }
    // The count covers numeric components: 16 for a matrix, 1 for the string-list integer and 0
    // for text, which has none. The size of a three-component vector is 3 * 8 = 24 bytes.
    EXPECT_EQ(ValueComponentCount(kFbxDouble4x4Type), 16);
    EXPECT_EQ(ValueComponentCount(kFbxStringListType), 1);
    EXPECT_EQ(ValueComponentCount(kFbxTextType), 0);
    EXPECT_EQ(ValueByteSize(kFbxDouble3Type), 24u);

    // Blobs share until modified.
    FbxBlobValue one("xyz", 3);
    FbxBlobValue two = one;
    EXPECT_EQ(one.GetData(), two.GetData());
    // Modify gives two a buffer of its own before the write. The change to 'X' therefore stays out
    // of one, which still reads "xyz".
    static_cast<char*>(two.Modify())[0] = 'X';
    EXPECT_NE(one.GetData(), two.GetData());
    EXPECT_EQ(std::memcmp(one.GetData(), "xyz", 3), 0);
    EXPECT_NE(one, two);
}

} // namespace
