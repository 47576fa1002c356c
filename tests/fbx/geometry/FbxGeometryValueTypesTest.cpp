// Geometry value types: half floats bit for bit, vector algebra at its edges, clamped colours, shared blobs,
// date-time text and setters, length units by name and their conversions, and the base-type utilities.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"

using namespace Tessarine::fbx;

namespace {

// Copying the bytes keeps the exact pattern, sign and NaN payload included. The NaN checks below
// need this, because a NaN compares unequal even to itself as a float.
uint32_t ValueBitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float ValueFloatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(ValueTypesHalfTest, FloatToHalfTruncatesAndSaturates)
{
    struct ValueHalfRow {
        float value;
        uint16_t bits;
    };
    // Halves just below 65536 are 32 apart, so 65535 truncates to 65504, the largest finite half,
    // while 65536 needs one exponent more and becomes infinity. At the small end 2^-14 is the last
    // normal half, 2^-15 is subnormal with mantissa 0x200, 2^-24 is the last bit, and 2^-25 drops
    // to zero.
    const ValueHalfRow rows[] = {
            {65504.0f, 0x7BFF},
            {65535.0f, 0x7BFF},
            {65536.0f, 0x7C00},
            {-65536.0f, 0xFC00},
            {1.0f, 0x3C00},
            {1.0009765625f, 0x3C01},
            {1.00097f, 0x3C00}, // below the next half: truncated, never rounded up
            {std::ldexp(1.0f, -14), 0x0400},
            {std::ldexp(1.0f, -15), 0x0200},
            {std::ldexp(1.0f, -24), 0x0001},
            {std::ldexp(1.0f, -25), 0x0000},
            {-0.0f, 0x8000},
            {std::numeric_limits<float>::infinity(), 0x7C00},
            {std::numeric_limits<float>::quiet_NaN(), 0x7FFF},
            {-std::numeric_limits<float>::quiet_NaN(), 0xFFFF},
    };
    for (const ValueHalfRow& row : rows) {
        // Comparing bits rather than floats lets the table tell -0.0 from 0.0 and check NaN rows.
        // The constructor must agree with the static conversion.
        EXPECT_EQ(FbxHalfFloat::FloatToHalf(row.value), row.bits) << row.value;
        EXPECT_EQ(FbxHalfFloat(row.value).GetBits(), row.bits) << row.value;
    }
}

TEST(ValueTypesHalfTest, EveryHalfSurvivesTheRoundTripBitForBit)
{
    // The counter is wider than a half on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t bits = 0; bits <= 0xFFFF; ++bits) {
        const auto half = static_cast<uint16_t>(bits);
        const float value = FbxHalfFloat::HalfToFloat(half);
        // An all-ones exponent with a zero mantissa is infinity and must survive exactly, so
        // 0x7C00 takes the else branch while 0x7C01 counts as a NaN.
        const bool nan = (half & 0x7C00) == 0x7C00 && (half & 0x3FF) != 0;
        if (nan) {
            // Every NaN widens to the all-ones mantissa and narrows back to it.
            ASSERT_EQ(ValueBitsOf(value), (half & 0x8000 ? 0x80000000u : 0u) | 0x7FFFFFFFu) << bits;
            // A NaN keeps its sign but not its payload: 0xFC01 widens to 0xFFFFFFFF and comes back
            // as 0xFFFF.
            ASSERT_EQ(FbxHalfFloat::FloatToHalf(value), (half & 0x8000) | 0x7FFF) << bits;
        } else {
            ASSERT_EQ(FbxHalfFloat::FloatToHalf(value), half) << bits;
        }
    }
    EXPECT_EQ(FbxHalfFloat::HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(FbxHalfFloat::HalfToFloat(0x0200), std::ldexp(1.0f, -15));
    // The exponent field of 0x33800000 is 103, and 103 - 127 = -24 with an empty mantissa, so this
    // is exactly 2^-24.
    EXPECT_EQ(FbxHalfFloat::HalfToFloat(0x0001), ValueFloatOf(0x33800000u)); // 2^-24
    // Equality of halves follows the bits, not float rules: the two zeros differ (0x0000 and
    // 0x8000), and on the next line a NaN equals a NaN with the same bits.
    EXPECT_NE(FbxHalfFloat(0.0f), FbxHalfFloat(-0.0f));
    EXPECT_EQ(FbxHalfFloat::FromBits(0x7FFF), FbxHalfFloat(std::numeric_limits<float>::quiet_NaN()));
}

TEST(ValueTypesVectorTest, FourDoubleEdges)
{
    FbxVec4d onlyW(0.0, 0.0, 0.0, 5.0);
    // The length is taken from x, y and z alone. With all three zero the vector is left as it was
    // instead of being divided by zero, and w stays 5.
    onlyW.Normalize();
    EXPECT_EQ(onlyW, FbxVec4d(0.0, 0.0, 0.0, 5.0));

    // The w inputs 7 and -3 play no part in the product, and the result carries w = 1.
    const FbxVec4d cross = FbxVec4d(1.0, 0.0, 0.0, 7.0).CrossProduct(FbxVec4d(0.0, 1.0, 0.0, -3.0));
    EXPECT_EQ(cross, FbxVec4d(0.0, 0.0, 1.0, 1.0));

    // The argument is how many leading components to test. A negative zero has its sign bit set
    // and so fails, w = 7 matters only when the count reaches 4, and a count of 0 is true for
    // whatever the vector holds.
    EXPECT_FALSE(FbxVec4d(-0.0, 0.0, 0.0, 7.0).IsBitwiseZero(3));
    EXPECT_TRUE(FbxVec4d(0.0, 0.0, 0.0, 7.0).IsBitwiseZero(3));
    EXPECT_FALSE(FbxVec4d(0.0, 0.0, 0.0, 7.0).IsBitwiseZero(4));
    EXPECT_TRUE(FbxVec4d(1.0, 0.0, 0.0, 0.0).IsBitwiseZero(0));

    // A difference equal to the tolerance is no difference; tolerance 0 compares bytes.
    const FbxVec4d a(1.0, 2.0, 3.0, 0.0);
    // Here x differs by exactly 0.5 and w by 9, yet the result is 0 because w is ignored. On the
    // next line z differs by 0.75, which exceeds the tolerance.
    EXPECT_EQ(a.CompareXYZ(FbxVec4d(1.5, 2.0, 3.0, 9.0), 0.5), 0);
    EXPECT_EQ(a.CompareXYZ(FbxVec4d(1.0, 2.0, 3.75, 0.0), 0.5), 1);
    EXPECT_EQ(a.CompareXYZ(FbxVec4d(1.0, 2.0, 3.0, 9.0), 0.0), 0);
    EXPECT_NE(FbxVec4d(0.0, 0.0, 0.0).CompareXYZ(FbxVec4d(-0.0, 0.0, 0.0), 0.0), 0);
    // The built-in tolerance lies between these two probes: 1e-7 still counts as equal and 1e-5
    // counts as different.
    EXPECT_TRUE(a.EqualsXYZ(FbxVec4d(1.0 + 1e-7, 2.0, 3.0, 4.0)));
    EXPECT_TRUE(a.DiffersXYZ(FbxVec4d(1.0 + 1e-5, 2.0, 3.0, 0.0)));

    FbxVec4d wild(std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                  std::nan(""));
    // Only x, y and z are cleaned, so a caller can still find a NaN in w afterwards.
    wild.ZeroNonFinite();
    EXPECT_EQ(wild.x, 0.0);
    EXPECT_EQ(wild.y, 0.0);
    EXPECT_EQ(wild.z, 0.0);
    EXPECT_TRUE(std::isnan(wild.w));

    EXPECT_EQ(-FbxVec4d(1.0, -2.0, 0.0, 4.0), FbxVec4d(-1.0, 2.0, -0.0, -4.0));
    EXPECT_EQ(FbxVec4d(1.0, 2.0, 3.0, 4.0) * FbxVec4d(2.0, 2.0, 2.0, 0.5), FbxVec4d(2.0, 4.0, 6.0, 2.0));
    EXPECT_EQ(FbxVec4d(1.0, 2.0, 3.0, 4.0) + 1.0, FbxVec4d(2.0, 3.0, 4.0, 5.0));
    // Unlike the componentwise operators above, distance leaves w out: sqrt(9 + 16) is 5 despite
    // the 99.
    EXPECT_DOUBLE_EQ(FbxVec4d(3.0, 4.0, 0.0, 99.0).DistanceTo(FbxVec4d(0.0, 0.0, 0.0, 0.0)), 5.0);
}

TEST(ValueTypesVectorTest, EulerBetweenDirections)
{
    struct ValueEulerRow {
        FbxVec4d b;
        FbxVec4d c;
        FbxVec4d expected;
    };
    // Directions run from this point to b and c, so the third row compares (1, 0, 0) with (0, 2,
    // 0) and gets 90 degrees about z. The differing lengths do not affect the angle.
    const FbxVec4d origin(1.0, 1.0, 1.0);
    const ValueEulerRow rows[] = {
            {{2.0, 1.0, 1.0}, {5.0, 1.0, 1.0}, {0.0, 0.0, 0.0}},    // same direction
            {{2.0, 1.0, 1.0}, {-3.0, 1.0, 1.0}, {180.0, 0.0, 0.0}}, // opposite
            {{2.0, 1.0, 1.0}, {1.0, 3.0, 1.0}, {0.0, 0.0, 90.0}},   // x turns into y about z
            {{1.0, 2.0, 1.0}, {1.0, 1.0, 4.0}, {90.0, 0.0, 0.0}},   // y turns into z about x
    };
    for (const ValueEulerRow& row : rows) {
        // The nonzero start values expose a component that was never written, and 42 shows that w
        // is left alone.
        FbxVec4d out(7.0, 7.0, 7.0, 42.0);
        EXPECT_TRUE(FbxVec4d::EulerBetweenDirections(origin, row.b, row.c, out));
        EXPECT_NEAR(out.x, row.expected.x, 1e-9);
        EXPECT_NEAR(out.y, row.expected.y, 1e-9);
        EXPECT_NEAR(out.z, row.expected.z, 1e-9);
        EXPECT_EQ(out.w, 42.0);
    }
    FbxVec4d euler;
    euler.AssignEulerOfQuaternion(FbxQuat::ConstructFromEuler(30.0, 0.0, 0.0));
    EXPECT_NEAR(euler.x, 30.0, 1e-9);
}

TEST(ValueTypesVectorTest, TwoDoubleEdges)
{
    FbxVec2d zero;
    // The two-component type has no exception for zero length, unlike the four-component one: 0/0
    // turns both components into NaN.
    zero.Normalize();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));
    EXPECT_NE(zero, zero); // NaN equals nothing
    FbxVec2d v(3.0, 4.0);
    v.Normalize();
    EXPECT_EQ(v, FbxVec2d(0.6, 0.8));
    EXPECT_FALSE(FbxVec2d(0.0, -0.0).IsBitwiseZero(2));
    EXPECT_TRUE(FbxVec2d(0.0, -0.0).IsBitwiseZero(1));
    EXPECT_EQ(FbxVec2d(1.0, 2.0) / FbxVec2d(2.0, 4.0), FbxVec2d(0.5, 0.5));
    EXPECT_DOUBLE_EQ(FbxVec2d(1.0, 1.0).DistanceTo(FbxVec2d(4.0, 5.0)), 5.0);
}

TEST(ValueTypesColorTest, EveryStoreClamps)
{
    const FbxRgbaValue white;
    // Stored colours are clamped to at most 1, so a sum of 4 means each channel, alpha included,
    // defaults to 1.
    EXPECT_EQ(white.red + white.green + white.blue + white.alpha, 4.0);

    // NaN passes through the clamp, unlike -1 and 2, which move to the nearest bound. Code that
    // must reject it has to ask IsValid.
    const FbxRgbaValue clamped(-1.0, 2.0, 0.5, std::nan(""));
    EXPECT_EQ(clamped.red, 0.0);
    EXPECT_EQ(clamped.green, 1.0);
    EXPECT_EQ(clamped.blue, 0.5);
    EXPECT_TRUE(std::isnan(clamped.alpha));
    EXPECT_FALSE(clamped.IsValid());
    EXPECT_TRUE(FbxRgbaValue(0.0, 1.0, 0.25, 1.0).IsValid());

    FbxRgbaValue color(0.1, 0.2, 0.3, 0.4);
    // Three components are given, so alpha keeps its 0.4 while 5 and -5 are clamped to 1 and 0.
    color.AssignColor({5.0, -5.0, 0.5});
    EXPECT_EQ(color, FbxRgbaValue(1.0, 0.0, 0.5, 0.4));
    EXPECT_EQ(FbxRgbaValue(FbxVec4d(0.5, 0.5, 0.5, 9.0)), FbxRgbaValue(0.5, 0.5, 0.5, 1.0));
    // Colour equality has a tolerance between 5e-7 and 5e-6, so equal colours need not have
    // identical bytes.
    EXPECT_EQ(FbxRgbaValue(0.5, 0.5, 0.5, 0.5), FbxRgbaValue(0.5 + 5e-7, 0.5, 0.5, 0.5));
    EXPECT_NE(FbxRgbaValue(0.5, 0.5, 0.5, 0.5), FbxRgbaValue(0.5 + 5e-6, 0.5, 0.5, 0.5));
    *color[2] = 0.75;
    EXPECT_EQ(color.blue, 0.75);
}

TEST(ValueTypesBlobTest, SharedBuffersCopyOnModify)
{
    FbxBlobValue first("abcd", 4);
    FbxBlobValue second(first);
    // Copying shares the buffer, so both blobs return the same address until one of them asks to
    // modify it.
    EXPECT_EQ(second.GetData(), first.GetData());

    // Modify has to come before the write: it gives second its own copy, so the X never reaches
    // first.
    auto* bytes = static_cast<char*>(second.Modify());
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 'X';
    EXPECT_NE(second.GetData(), first.GetData());
    EXPECT_EQ(std::memcmp(first.GetData(), "abcd", 4), 0);
    EXPECT_EQ(std::memcmp(second.GetData(), "Xbcd", 4), 0);
    EXPECT_NE(first, second);

    // A private buffer is written in place.
    const void* before = second.GetData();
    EXPECT_EQ(second.Modify(), before);

    // Assigning a blob its own bytes keeps them (the copy is made before the old buffer goes).
    second.Assign(second.GetData(), second.GetSize());
    EXPECT_EQ(std::memcmp(second.GetData(), "Xbcd", 4), 0);

    FbxBlobValue third;
    third = first;
    // Release empties first but gives up only its own hold on the buffer, so third can still read
    // the bytes.
    first.Release();
    EXPECT_EQ(first.GetSize(), 0);
    EXPECT_EQ(first.GetData(), nullptr);
    EXPECT_EQ(std::memcmp(third.GetData(), "abcd", 4), 0);

    const FbxBlobValue sized(3);
    ASSERT_EQ(sized.GetSize(), 3);
    EXPECT_EQ(std::memcmp(sized.GetData(), "\0\0\0", 3), 0);
    // A negative size is treated as empty, giving no buffer and equality with a default blob.
    // Modify on an empty blob returns null, so callers must check before writing.
    const FbxBlobValue negative(-4);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_EQ(negative.GetData(), nullptr);
    EXPECT_EQ(negative, FbxBlobValue());
    EXPECT_EQ(FbxBlobValue().Modify(), nullptr);
}

TEST(ValueTypesDateTest, TextAndSetters)
{
    FbxDateTimeValue value;
    EXPECT_TRUE(value.FromChars("31/02/2020 10:00:00.000")); // the day is not checked against the month
    EXPECT_EQ(value.day, 31);
    EXPECT_EQ(value.month, 2);
    // A failed parse must leave the old value whole, whether the time is missing, the month is 13
    // or the text is null. The setters further down behave differently.
    const FbxDateTimeValue kept = value;
    EXPECT_FALSE(value.FromChars("1/1/2020"));
    EXPECT_FALSE(value.FromChars("01/13/2020 10:00:00.000"));
    EXPECT_FALSE(value.FromChars(nullptr));
    EXPECT_EQ(value, kept);

    char text[32];
    const FbxDateTimeValue fields = FbxDateTimeValue::FromFields(5, 6, 2021, 7, 8, 9, 10);
    ASSERT_TRUE(fields.IsValid());
    // The text takes 23 characters plus the terminator. Milliseconds are padded to three digits,
    // so 10 prints as 010.
    fields.ToChars(text, sizeof text);
    EXPECT_STREQ(text, "05/06/2021 07:08:09.010");
    // A default value is not a valid date, so the result is length 0 and an empty string, which
    // also clears the earlier text from the buffer.
    EXPECT_EQ(FbxDateTimeValue().ToChars(text, sizeof text), 0u);
    EXPECT_STREQ(text, "");

    // Numbers beyond a field's range are refused, not wrapped into it (300 would narrow to day 44).
    FbxDateTimeValue date = fields;
    EXPECT_FALSE(date.SetDate(300, 1, 2020));
    // A refused setter resets the whole value to the default, not just the fields it was given.
    // The bad hour below therefore loses the date as well.
    EXPECT_EQ(date, FbxDateTimeValue());
    date = fields;
    EXPECT_FALSE(date.SetTime(24, 0, 0, 0));
    EXPECT_EQ(date, FbxDateTimeValue());
    EXPECT_FALSE(FbxDateTimeValue::FromFields(1, 1, 2020, 0, 0, 0, 1000).IsValid());
    date = fields;
    EXPECT_TRUE(date.SetTime(23, 59, 59, 999));
    // A successful SetTime leaves the date part in place.
    EXPECT_EQ(date.day, 5);
    EXPECT_TRUE(FbxDateTimeValue::Now().IsValid());
}

TEST(ValueTypesUnitTest, NamesAndConversions)
{
    struct ValueUnitRow {
        const char* name;
        double centimetres;
        const char* abbreviation;
    };
    const ValueUnitRow rows[] = {
            {"INCH", 2.54, "in"},       {"\"", 2.54, "in"},     {"Feet", 30.48, "ft"}, {"'", 30.48, "ft"},
            {"Millimetres", 0.1, "mm"}, {"km", 100000.0, "km"}, {"metre", 100.0, "m"}, {"yards", 91.44, "yd"},
            {"MI", 160934.4, "mi"},     {"furlong", 1.0, "cm"}, {"", 1.0, "cm"},       {nullptr, 1.0, "cm"},
    };
    for (const ValueUnitRow& row : rows) {
        // Letter case is ignored, and an unknown, empty or null name falls back to centimetres
        // without an error, as the last three rows show.
        const FbxLengthValue length = FbxLengthValue::FromUnitName(1.0f, row.name);
        EXPECT_DOUBLE_EQ(length.CentimetresPerUnit(), row.centimetres) << (row.name ? row.name : "null");
        EXPECT_DOUBLE_EQ(length.Multiplier(), 1.0);
        EXPECT_STREQ(length.UnitName(), row.abbreviation);
    }
    const FbxLengthValue inch = FbxLengthValue::FromUnitName(1.0f, "inch");
    // A default unit scale is one centimetre, so one inch reads as 2.54.
    EXPECT_FLOAT_EQ(inch.ValueInUnit(FbxUnitScale()), 2.54f);
    EXPECT_FLOAT_EQ(FbxLengthValue(2.54f, 1.0).ValueInInches(), 1.0f);
    EXPECT_STREQ(FbxUnitScale(2.0).GetUnitName(), "custom unit");
    // Passing false selects the full name instead of the abbreviation.
    EXPECT_STREQ(FbxUnitScale(100.0).GetUnitName(false), "meter");
    // The multiplier takes no part in the factor; a vanishing unit is held at 2^-52.
    EXPECT_DOUBLE_EQ(FbxUnitScale(100.0, 3.0).GetConversionFactorTo(FbxUnitScale(1.0)), 100.0);
    EXPECT_DOUBLE_EQ(FbxUnitScale(0.0).GetConversionFactorTo(FbxUnitScale(1.0)), -std::ldexp(1.0, -52));
    EXPECT_EQ(FbxLengthValue(1.0f, 2.54), FbxLengthValue(1.0f, 2.54 + 5e-7));
    // The multiplier does count in equality, although it stays out of the conversion factor.
    EXPECT_NE(FbxLengthValue(1.0f, 2.54), FbxLengthValue(1.0f, 2.54, 2.0));
}

TEST(ValueTypesCodeTest, SizesAndEquality)
{
    // The pointer-valued types are as wide as a pointer here.
    EXPECT_EQ(ValueByteSize(kFbxTextType), sizeof(void*));
    EXPECT_EQ(ValueByteSize(kFbxReferenceType), sizeof(void*));
    EXPECT_EQ(ValueByteSize(kFbxDouble4x4Type), 128u);
    EXPECT_EQ(ValueByteSize(-5), 0u);
    EXPECT_EQ(ValueComponentCount(kFbxStringListType), 1);
    EXPECT_EQ(ValueComponentCount(kFbxTimeType), 0);

    void* reference = NewValue(kFbxReferenceType);
    ASSERT_NE(reference, nullptr);
    // References never compare equal here, not even one storage block with itself, so this result
    // cannot be used to detect identity.
    EXPECT_FALSE(ValuesEqual(reference, reference, kFbxReferenceType));
    EXPECT_TRUE(DeleteValue(kFbxReferenceType, reference));

    void* matrix = NewValue(kFbxDouble4x4Type);
    ASSERT_NE(matrix, nullptr);
    const double zeros[16] = {};
    EXPECT_EQ(std::memcmp(matrix, zeros, sizeof zeros), 0); // zero, not the identity
    EXPECT_TRUE(DeleteValue(kFbxDouble4x4Type, matrix));

    void* blob = NewValue(kFbxBlobType);
    ASSERT_NE(blob, nullptr);
    // NewValue built a real blob object, so it can be used through the cast. It must be deleted
    // under the same type code, or its buffer would not be released properly.
    static_cast<FbxBlobValue*>(blob)->Assign("xy", 2);
    EXPECT_TRUE(DeleteValue(kFbxBlobType, blob)); // releases the buffer (the leak checker sees it)
    EXPECT_EQ(NewValue(0), nullptr);
    int32_t plain = 0;
    // A code without a value type must return false and leave the pointer alone; plain lives on
    // the stack, so freeing it would be invalid.
    EXPECT_FALSE(DeleteValue(-3, &plain));
    EXPECT_FALSE(DeleteValue(0, &plain));
}

} // namespace
