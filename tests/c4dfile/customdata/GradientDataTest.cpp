// Gradients as custom data: knots and their indices, the alpha
// arrangements, old files' alpha knots, comparison and the value record.

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GradientData.h"
#include "sdk/c4dfile/HyperFile.h"

#include "values/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace
{

// Gradients from NewGradientData have to go back through FreeGradientData, not plain delete.
// unique_ptr does not call this for a null pointer.
struct GradientDeleter {
    void operator()(GradientData* g) const { FreeGradientData(g); }
};
using GradientHolder = std::unique_ptr<GradientData, GradientDeleter>;

// Builds a knot as it would stand in a file, past InsertKnot, which hands out indices itself. An
// index of 0 stands for a knot that has none yet.
GeContainer GradKnot(const GeVector& color, double brightness, double position, int32_t index)
{
    GeContainer knot;
    knot.SetVector(kKnotColor, color);
    knot.SetFloat(kKnotBrightness, brightness);
    knot.SetFloat(kKnotPosition, position);
    knot.SetFloat(kKnotBias, 0.5);
    knot.SetInt32(kKnotIndex, index);
    return knot;
}

// A gradient data container holding the given knots.
GeContainer GradData(const std::vector<GeContainer>& knots)
{
    GeContainer list;
    // The knots get the ids 0, 1, 2 and so on, in the order given, which is the order GetKnot
    // returns them in after reading.
    for (size_t i = 0; i < knots.size(); ++i) list.InsertValue(int32_t(i), GeValue(knots[i]));
    GeContainer data;
    data.SetInt32(kGradientMode, 2);
    data.SetContainer(kGradientKnots, list);
    return data;
}

} // namespace

TEST(C4DGradientTest, KnotsAndIndices)
{
    GradientHolder g(NewGradientData());
    ASSERT_TRUE(g);
    // A new gradient has a knot list, though an empty one, so knots can be inserted at once; an
    // alpha gradient is not made until it is asked for.
    EXPECT_EQ(g->KnotCount(), 0);
    EXPECT_EQ(g->data.GetInt32(kGradientMode), 2);
    EXPECT_EQ(g->alpha, nullptr);
    const GradientKnot knots[] = {{GeVector(1, 0, 0), 1.0, 0.0, 0.5},
                                  {GeVector(0, 1, 0), 0.8, 0.5, 0.4},
                                  {GeVector(0, 0, 1), 0.6, 1.0, 0.3}};
    // The return value is the position in the list, counted from 0. The knot's own index is
    // another number, counted from 1: the first knot is at position 0 with index 1.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g->InsertKnot(knots[i]), i);
    for (int32_t i = 0; i < 3; ++i) {
        const GeContainer* knot = g->GetKnot(i);
        ASSERT_NE(knot, nullptr);
        EXPECT_EQ(knot->GetInt32(kKnotIndex), i + 1);
        EXPECT_TRUE(IsEqual(knot->GetVector(kKnotColor), knots[i].color));
        EXPECT_EQ(knot->GetFloat(kKnotBrightness), knots[i].brightness);
        EXPECT_EQ(knot->GetFloat(kKnotPosition), knots[i].position);
        EXPECT_EQ(knot->GetFloat(kKnotBias), knots[i].bias);
    }
    // Clearing empties the list but keeps it in the data, otherwise the insertion below would have
    // nowhere to go.
    g->ClearKnots();
    EXPECT_EQ(g->KnotCount(), 0);

    // An alpha gradient keeps grey knots.
    g->alphaOnly = 1;
    g->InsertKnot({GeVector(0.3, 0.9, 0.1), 1.0, 0.0, 0.5});
    // The first component is taken for all three: (0.3, 0.9, 0.1) becomes 0.3 grey, where an
    // average would give about 0.43.
    EXPECT_TRUE(IsEqual(g->GetKnot(0)->GetVector(kKnotColor), GeVector(0.3, 0.3, 0.3)));
    // Without a knot list there is nowhere to insert.
    g->data.RemoveValue(kGradientKnots);
    // Failure is reported as -1, as 0 is a valid position. Counting the knots without a list gives
    // 0.
    EXPECT_EQ(g->InsertKnot({}), -1);
    EXPECT_EQ(g->KnotCount(), 0);
}

// Reading: knots without an index get fresh ones above the largest; alpha
// knots of files before 11005 turn grey colour into brightness.
TEST(C4DGradientTest, ReadAcrossVersions)
{
    struct Case {
        int32_t version;
        GeVector alphaColor;
        double alphaBrightness;
        int32_t legacy;
    };
    // All versions read the same stored alpha knot, colour (0.5, 0.2, 0.1) and brightness 0.8. For
    // 11004 the colour turns white and the brightness becomes 0.5 * 0.8 = 0.4; from 11005 on both
    // stay as stored.
    const Case cases[] = {
            {11004, GeVector(1, 1, 1), 0.4, 1},
            {11005, GeVector(0.5, 0.2, 0.1), 0.8, 0},
            {13000, GeVector(0.5, 0.2, 0.1), 0.8, 0},
    };
    // The stored indices are 5, 0 and 0. The largest is 5, so the two knots without one receive 6
    // and 7 in list order.
    const GeContainer colour =
            GradData({GradKnot(GeVector(1, 0, 0), 1, 0, 5), GradKnot(GeVector(0, 1, 0), 1, 0.5, 0),
                      GradKnot(GeVector(0, 0, 1), 1, 1, 0)});
    const GeContainer alpha = GradData({GradKnot(GeVector(0.5, 0.2, 0.1), 0.8, 0.0, 1)});
    // The layout is the colour gradient's container, a flag telling whether an alpha gradient
    // follows, then that gradient's container. The version is not part of these bytes; each case
    // passes it when opening.
    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) {
        f.WriteContainer(colour);
        f.WriteBool(1);
        f.WriteContainer(alpha);
    });
    for (const Case& c : cases) {
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes, c.version));
        GradientHolder g(NewGradientData());
        ASSERT_TRUE(ReadGradientData(g.get(), file, 1)) << c.version;
        ASSERT_EQ(g->KnotCount(), 3);
        EXPECT_EQ(g->GetKnot(0)->GetInt32(kKnotIndex), 5);
        EXPECT_EQ(g->GetKnot(1)->GetInt32(kKnotIndex), 6);
        EXPECT_EQ(g->GetKnot(2)->GetInt32(kKnotIndex), 7);
        // The new gradient had no alpha, so reading must have made one, and marked it as alpha
        // only.
        ASSERT_NE(g->alpha, nullptr);
        EXPECT_EQ(g->alpha->alphaOnly, 1);
        const GeContainer* knot = g->alpha->GetKnot(0);
        ASSERT_NE(knot, nullptr);
        EXPECT_TRUE(IsEqual(knot->GetVector(kKnotColor), c.alphaColor)) << c.version;
        // Compared with a small tolerance because the old-file value is a product and may differ
        // from 0.4 in the last bits.
        EXPECT_DOUBLE_EQ(knot->GetFloat(kKnotBrightness), c.alphaBrightness) << c.version;
        EXPECT_EQ(g->legacy, c.legacy) << c.version;
    }
    // Level 0 reads nothing.
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, bytes));
    GradientHolder g(NewGradientData());
    EXPECT_TRUE(ReadGradientData(g.get(), file, 0));
    EXPECT_EQ(g->KnotCount(), 0);
    GeContainer next;
    // The file position must not have moved at level 0, so the next container read is still the
    // first one written, with its indices 5, 0 and 0 untouched.
    EXPECT_TRUE(file.ReadContainer(next, true));
    EXPECT_TRUE(next.IsEqual(colour));
}

// The alpha arrangement parameter and what the comparison sees.
TEST(C4DGradientTest, AlphaModesAndComparison)
{
    GradientHolder g(NewGradientData());
    struct Step {
        int32_t mode;
        bool hasAlpha;
        int32_t alphaOnly;
    };
    // The steps run on one gradient, each from the state the last one left: 2 adds an alpha
    // gradient, 0 and 1 remove it, and 1 also makes the gradient itself alpha only. After 2, the
    // values -1 and 3 return true but leave the arrangement as it was.
    const Step steps[] = {{2, true, 0}, {0, false, 0}, {1, false, 1}, {2, true, 0}, {-1, true, 0}, {3, true, 0},
                          {1, false, 1}};
    for (const Step& s : steps) {
        EXPECT_TRUE(g->SetParameter(kGradientAlphaMode, GeValue(s.mode))) << s.mode;
        EXPECT_EQ(g->alpha != nullptr, s.hasAlpha) << s.mode;
        EXPECT_EQ(g->alphaOnly, s.alphaOnly) << s.mode;
        if (g->alpha) {
            EXPECT_EQ(g->alpha->alphaOnly, 1);
        }
    }
    // An id without a special meaning is simply stored in the data container.
    g->SetParameter(4711, GeValue(int32_t(3)));
    EXPECT_EQ(g->data.GetInt32(4711), 3);

    GradientHolder a(NewGradientData()), b(NewGradientData());
    a->InsertKnot({GeVector(1, 1, 0), 1, 0, 0.5});
    ASSERT_TRUE(CopyGradientData(a.get(), b.get()));
    // The legacy mark is not part of the comparison, so the two still count as alike, and so does
    // a null operand.
    b->legacy = 1;
    EXPECT_FALSE(a->IsDifferent(b.get()));
    EXPECT_FALSE(a->IsDifferent(nullptr));
    a->SetParameter(kGradientAlphaMode, GeValue(int32_t(2)));
    EXPECT_TRUE(a->IsDifferent(b.get()));
    ASSERT_TRUE(CopyGradientData(a.get(), b.get()));
    EXPECT_FALSE(a->IsDifferent(b.get()));
    // Only a's alpha gradient gets the knot. For this to show as a difference, the copy above must
    // have given b an alpha gradient of its own.
    a->alpha->InsertKnot({GeVector(0.5, 0, 0), 1, 0, 0.5});
    EXPECT_TRUE(a->IsDifferent(b.get()));
    // Removes the knot added above, leaving the flag set next as the change to be noticed.
    a->alpha->ClearKnots();
    a->alphaOnly = 1;
    EXPECT_TRUE(a->IsDifferent(b.get()));
}

// A gradient inside a container travels as a custom value: read back
// equal, and written again byte for byte.
TEST(C4DGradientTest, ValueRecordRoundTrip)
{
    GradientHolder g(NewGradientData());
    g->InsertKnot({GeVector(1, 0.5, 0), 0.9, 0.25, 0.5});
    g->InsertKnot({GeVector(0, 0.5, 1), 0.7, 0.75, 0.6});
    // Has to come before the next line: until the mode is set, g has no alpha gradient to insert
    // into.
    g->SetParameter(kGradientAlphaMode, GeValue(int32_t(2)));
    g->alpha->InsertKnot({GeVector(0.4, 0, 0), 1.0, 0.5, 0.5});
    GeContainer settings;
    // The value holds its own copy, since g stays with its holder and is compared with the read
    // gradient later.
    settings.SetValue(10, GeValue(kGradientDataId, g.get()));
    ASSERT_NE(settings.GetCustomData(10, kGradientDataId), nullptr);

    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) { EXPECT_TRUE(f.WriteContainer(settings)); });
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, bytes));
    GeContainer back;
    ASSERT_TRUE(file.ReadContainer(back, true));
    const auto* read = static_cast<const GradientData*>(back.GetCustomData(10, kGradientDataId));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(g->IsDifferent(read));
    EXPECT_EQ(read->KnotCount(), 2);
    EXPECT_TRUE(back.IsEqual(settings));
    const std::vector<uint8_t> again = WriteToMemory([&](HyperFile& f) { f.WriteContainer(back); });
    EXPECT_EQ(again, bytes);
}
