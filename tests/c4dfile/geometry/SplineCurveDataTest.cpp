// The spline curve and unit scale values: knots, the default curve, flips,
// their records at every level, and the custom data operations that values
// and containers use.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/SplineCurveData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

using namespace C4DElementTest;

namespace
{

// Curves made by NewSplineCurveData go back through FreeSplineCurveData, so the smart pointer
// needs this deleter in place of a plain delete.
struct ScFree
{
    void operator()(SplineCurveData* c) const { FreeSplineCurveData(c); }
};
using ScCurve = std::unique_ptr<SplineCurveData, ScFree>;

// Builds a curve whose fields differ from a new one in many places, so a field lost in a copy or a
// record shows up in IsDifferent. The steps 0.5 and 0.25 matter most: a new curve has 0.1, and the
// record tests depend on that gap.
ScCurve ScSample()
{
    ScCurve curve(NewSplineCurveData());
    curve->SetRanges(-1.0, 2.0, 0.5, 0.0, 4.0, 0.25);
    // The ranges are set first because the default knots are laid out inside them. Four knots make
    // index 3 the last one, which the change list in CopyAndCompare writes to.
    curve->MakeDefaultCurve(4);
    curve->knots[1].flag = 1;
    curve->knots[2].mode = 3;
    curve->headValue = 1.5;
    curve->xMin2 = -7.0;
    curve->flagA = 1;
    curve->flagC = 1;
    curve->formula = GeString("x * x", EncodingCodePage);
    return curve;
}

std::string ScText(const GeString& s)
{
    char text[64] = {};
    s.GetCString(text, sizeof text, EncodingCodePage);
    return text;
}

} // namespace

TEST(C4DSplineCurve, KnotsDefaultCurveAndFlip)
{
    ScCurve curve(NewSplineCurveData());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(ScText(curve->formula), "sin(x * pi)");
    EXPECT_FALSE(curve->AllocateKnots(0));
    // One knot is raised to the minimum of two, while zero is refused outright. The ids count from
    // one in the upper 16 bits, so knot 0 gets 1 << 16 and knot 1 gets 2 << 16.
    ASSERT_TRUE(curve->AllocateKnots(1));
    ASSERT_EQ(curve->knotCount, 2);
    EXPECT_EQ(curve->knots[0].idWord, 0x10000);
    EXPECT_EQ(curve->knots[1].idWord, 0x20000);
    EXPECT_TRUE(curve->AllocateKnots(-3)); // keeps the knots it has
    EXPECT_EQ(curve->knotCount, 2);

    ASSERT_TRUE(curve->MakeDefaultCurve(3));
    const double pi = std::numbers::pi;
    // The x values are spread evenly over 0 to 1, and y equals 1 - sin(x * pi) at these three
    // knots: 1 - 0, 1 - 1 and 1 - 0.
    const double expected[3][2] = {{0, 1}, {0.5, 0}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(curve->knots[i].point.x, expected[i][0], 1e-15);
        EXPECT_NEAR(curve->knots[i].point.y, expected[i][1], 1e-15);
    }
    EXPECT_NEAR(curve->knots[1].leftTangent.x, -0.05, 1e-15);
    EXPECT_NEAR(curve->knots[1].leftTangent.y, 0.05 * pi, 1e-15);
    EXPECT_NEAR(curve->knots[1].rightTangent.x, 0.05, 1e-15);
    EXPECT_NEAR(curve->knots[1].rightTangent.y, 0.05 * pi, 1e-15);
    // Outer knots: left = ((5/3) * -0.05, ...), right = -left.
    EXPECT_NEAR(curve->knots[0].leftTangent.x, -0.05 * 5.0 / 3.0, 1e-15);
    EXPECT_NEAR(curve->knots[2].rightTangent.x, 0.05 * 5.0 / 3.0, 1e-15);

    // In the default 0 to 1 range the flip turns y into 1 - y, so 1, 0, 1 becomes 0, 1, 0.
    // Tangents are offsets from their knot, so their y only changes sign.
    curve->FlipVertically();
    const double flipped[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(curve->knots[i].point.y, flipped[i], 1e-15);
    EXPECT_NEAR(curve->knots[1].leftTangent.y, -0.05 * pi, 1e-15);

    // Ranges stretch the curve.
    ScCurve ranged(NewSplineCurveData());
    // The arguments are minimum, maximum and step for x, then the same for y. Knot 2 lands at 10 +
    // 1 * 10 = 20, the middle knot's y of 0 maps to the minimum -1, and its tangent x grows from
    // 0.05 to 0.05 * 10 = 0.5.
    ranged->SetRanges(10.0, 20.0, 1.0, -1.0, 1.0, 0.5);
    EXPECT_EQ(ranged->rangesSet, 1);
    ASSERT_TRUE(ranged->MakeDefaultCurve(3));
    EXPECT_NEAR(ranged->knots[2].point.x, 20.0, 1e-12);
    EXPECT_NEAR(ranged->knots[1].point.y, -1.0, 1e-12);
    EXPECT_NEAR(ranged->knots[1].rightTangent.x, 0.5, 1e-12);
}

TEST(C4DSplineCurve, CopyAndCompare)
{
    ScCurve a = ScSample();
    ScCurve b(NewSplineCurveData());
    EXPECT_TRUE(SplineCurveData::IsDifferent(a.get(), b.get()));
    ASSERT_TRUE(CopySplineCurveData(a.get(), b.get()));
    EXPECT_FALSE(SplineCurveData::IsDifferent(a.get(), b.get()));
    // The copy must have its own knot array: both curves are freed separately, and a shared array
    // would also let a change to one show in the other.
    EXPECT_NE(a->knots, b->knots);
    EXPECT_TRUE(SplineCurveData::IsDifferent(a.get(), nullptr));
    EXPECT_FALSE(CopySplineCurveData(nullptr, b.get()));
    // Every field takes part.
    auto changes = {
        +[](SplineCurveData& c) { c.knots[2].mode = 0; }, +[](SplineCurveData& c) { c.knots[0].idWord = 7; },
        +[](SplineCurveData& c) { c.knots[3].rightTangent.z = 1; }, +[](SplineCurveData& c) { c.flagD = 1; },
        +[](SplineCurveData& c) { c.formula = GeString("x * y", EncodingCodePage); },
        +[](SplineCurveData& c) { c.yStep = 0.2; }, +[](SplineCurveData& c) { c.headValue = 1.0; },
    };
    // Each change is applied to a new copy of the sample, so one altered field alone must cause
    // the difference, for example yStep 0.2 against the sample's 0.25. The plus signs turn the
    // lambdas into function pointers, which gives the braced list a single element type.
    for (auto change : changes) {
        ScCurve c(NewSplineCurveData());
        CopySplineCurveData(a.get(), c.get());
        change(*c);
        EXPECT_TRUE(SplineCurveData::IsDifferent(a.get(), c.get()));
    }

    // Unit scales compare by content.
    UnitScaleValue one, two;
    EXPECT_FALSE(UnitScaleValue::IsDifferent(&one, &two));
    two.Set(0.01, 5);
    EXPECT_TRUE(UnitScaleValue::IsDifferent(&one, &two));
    EXPECT_TRUE(UnitScaleValue::IsDifferent(&one, nullptr));
    ASSERT_TRUE(CopyUnitScaleValue(&two, &one));
    EXPECT_FALSE(UnitScaleValue::IsDifferent(&one, &two));
    EXPECT_FALSE(CopyUnitScaleValue(nullptr, &one));

    // ... also as container values.
    GeContainer first, second;
    first.SetValue(7, GeValue(kUnitScaleDataId, &one));
    second.SetValue(7, GeValue(kUnitScaleDataId, &two));
    EXPECT_TRUE(first.IsEqual(second));
    // The pointer leads to the value held inside the container, not to a copy. Setting unit 6
    // through it therefore makes the container differ from the first one, which still holds 5.
    auto* held = static_cast<UnitScaleValue*>(second.GetCustomData(7, kUnitScaleDataId));
    ASSERT_NE(held, nullptr);
    held->Set(0.01, 6);
    EXPECT_FALSE(first.IsEqual(second));
}

TEST(C4DSplineCurve, RecordsAtEachLevel)
{
    ScCurve sample = ScSample();
    const Bytes bytes = WriteFile([&](HyperFile& f) { WriteSplineCurveData(sample.get(), f); });
    ASSERT_FALSE(bytes.empty());
    {
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, bytes, 13000));
        ScCurve back(NewSplineCurveData());
        ASSERT_TRUE(ReadSplineCurveData(back.get(), file, 9));
        // The record holds no steps: they keep the reader's values.
        EXPECT_EQ(back->xStep, 0.1);
        // The sample's steps are 0.5 and 0.25 while the reader keeps 0.1, so they are carried over
        // by hand; without this the comparison below would report a difference that the record
        // cannot avoid.
        back->xStep = sample->xStep;
        back->yStep = sample->yStep;
        EXPECT_FALSE(SplineCurveData::IsDifferent(sample.get(), back.get()));
    }
    // Files before 12606 mark the curve converted.
    {
        HyperFile file;
        // The same bytes are opened again as version 12605, the last one below the limit, so the
        // file version alone decides the mark.
        ASSERT_TRUE(OpenRead(file, bytes, 12605));
        ScCurve back(NewSplineCurveData());
        ASSERT_TRUE(ReadSplineCurveData(back.get(), file, 9));
        EXPECT_EQ(back->converted, 1);
    }
    // Older levels: records written field by field as that level stores them.
    struct Case
    {
        // The three flags say which groups a level stores: the formula from level 4, tangents and
        // ids from 5, ranges from 6. The levels in the table lie on both sides of each of these
        // steps.
        int32_t level;
        bool formula;
        bool tangents;
        bool ranges;
    };
    const Case cases[] = {{1, false, false, false}, {3, false, false, false}, {4, true, false, false},
                          {5, true, true, false},  {6, true, true, true},   {8, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const Bytes old = WriteFile([&](HyperFile& f) {
            // Fields are written in the order the reader takes them, and each condition below adds
            // a group at the level that introduced it. Moving a line or changing a limit shifts
            // everything after it in the record.
            f.WriteInt32(2);
            f.WriteReal(1.0);
            for (int i = 0; i < 2; ++i) {
                f.WriteBool(1);
                f.WriteVector(GeVector(i, 1 - i, 0));
            }
            if (c.level >= 2)
                for (int i = 0; i < 2; ++i) f.WriteInt32(0);
            if (c.level >= 4) f.WriteString(GeString("cos(x)", EncodingCodePage));
            if (c.level > 4) {
                for (int i = 0; i < 2; ++i) {
                    f.WriteBool(1);
                    f.WriteVector(GeVector(-0.1, 0, 0));
                    f.WriteVector(GeVector(0.1, 0, 0));
                    // The knots get ids 5 and 6 in the upper half, unlike the 1 and 2 that
                    // allocation gives, so a match proves that the id came from the record. The
                    // shift is done unsigned and then cast.
                    f.WriteInt32(int32_t(uint32_t(i + 5) << 16));
                    f.WriteInt32(2);
                }
                f.WriteInt32(0);
            }
            if (c.level > 5) {
                if (c.level <= 8) f.WriteBool(1);
                else f.WriteInt32(1);
                // The fourth real is the y maximum, expected below as 2; levels without ranges
                // leave it at 1.
                for (double v : {-1.0, 1.0, -2.0, 2.0, 0.0, 1.0, 0.0, 1.0}) f.WriteReal(v);
            }
            if (c.level >= 7)
                for (int i = 0; i < 3; ++i) f.WriteBool(i == 1);
            if (c.level >= 8) f.WriteBool(0);
        });
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, old, 13000));
        ScCurve back(NewSplineCurveData());
        ASSERT_TRUE(ReadSplineCurveData(back.get(), file, c.level));
        ASSERT_EQ(back->knotCount, 2);
        EXPECT_EQ(back->knots[1].point.x, 1.0);
        EXPECT_EQ(ScText(back->formula), c.formula ? "cos(x)" : "");
        // Levels 3 and 4 store no ids and give none.
        EXPECT_EQ(back->knots[1].idWord, c.tangents ? 6 << 16 : c.level < 3 ? 2 << 16 : 0);
        EXPECT_EQ(back->knots[0].rightTangent.x, c.tangents ? 0.1 : 0.0);
        EXPECT_EQ(back->rangesSet, c.ranges ? 1 : 0);
        EXPECT_EQ(back->yMax, c.ranges ? 2.0 : 1.0);
        EXPECT_EQ(back->flagB, c.level >= 7 ? 1 : 0);
        EXPECT_EQ(file.GetError(), 0);
    }

    // A knot count beyond the record fails without allocating it.
    const Bytes absurd = WriteFile([](HyperFile& f) {
        // The count asks for 2147483632 knots, yet a single real follows it. The reader has to
        // return false and also leave the error set on the file.
        f.WriteInt32(0x7FFFFFF0);
        f.WriteReal(1.0);
    });
    HyperFile file;
    ASSERT_TRUE(OpenRead(file, absurd, 13000));
    ScCurve back(NewSplineCurveData());
    EXPECT_FALSE(ReadSplineCurveData(back.get(), file, 9));
    EXPECT_NE(file.GetError(), 0);
}

TEST(C4DSplineCurve, ValuesTravelInContainers)
{
    ScCurve sample = ScSample();
    // This replaces the sample's steps of 0.5 and 0.25, which would come back as 0.1 and make both
    // comparisons below fail.
    sample->SetRanges(-1.0, 2.0, 0.1, 0.0, 4.0, 0.1); // default steps: the record holds none
    UnitScaleValue scale;
    scale.Set(2.54, 7);
    GeContainer container;
    container.SetValue(1, GeValue(kSplineCurveDataId, sample.get()));
    container.SetValue(2, GeValue(kUnitScaleDataId, &scale));
    // A container stores custom data under a type id, so both types have to be found by id before
    // their values can be read back.
    ASSERT_NE(FindCustomDataType(kSplineCurveDataId), nullptr);
    ASSERT_NE(FindCustomDataType(kUnitScaleDataId), nullptr);
    const Bytes bytes = WriteFile([&](HyperFile& f) { f.WriteContainer(container); });
    HyperFile file;
    ASSERT_TRUE(OpenRead(file, bytes));
    GeContainer back;
    ASSERT_TRUE(file.ReadContainer(back, true));
    EXPECT_TRUE(back.IsEqual(container));
    auto* curve = static_cast<SplineCurveData*>(back.GetCustomData(1, kSplineCurveDataId));
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(SplineCurveData::IsDifferent(curve, sample.get()));
    auto* unit = static_cast<UnitScaleValue*>(back.GetCustomData(2, kUnitScaleDataId));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->scale, 2.54);
    EXPECT_EQ(unit->unit, 7);
}
