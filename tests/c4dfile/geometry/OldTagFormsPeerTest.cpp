// Data tags in the forms of older files, written by the independent Python
// writer (tests/tools/c4d_geometry.py) and read by the library; what the
// library writes back from them reads the same in the current form.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/Tags.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace C4DElementTest;

namespace
{

// The fixtures, written once by one run of the Python writer.
Bytes OtFixture(const std::string& name)
{
    // Static, so the folder outlives a single call and the tests share one set of fixtures. It has
    // to come before the command, which contains its path.
    static TessTest::TempFolder folder;
    static const std::string command =
            "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_geometry.py fixtures " + folder.Disk("");
    // The script runs on the first call only and its outcome is remembered. After a failure each
    // later call returns empty bytes without trying again.
    static const bool written = TessTest::ShellStatus(command) == 0;
    if (!written) return {};
    // A fixture that cannot be opened also gives empty bytes, so a caller's check for an empty
    // result covers both failures. Binary mode keeps line-end bytes unchanged.
    std::ifstream in(folder.Disk(name + ".c4d"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives null for a position past the end and for a tag of another class, so the positions used
// below depend on the order in which the fixture holds its tags.
template <typename T> T* OtNth(RootTag& list, int n)
{
    BaseList2D* e = list.GetFirst();
    while (e != nullptr && n-- > 0) e = e->GetNext();
    return dynamic_cast<T*>(e);
}

std::string OtName(const BaseList2D& element)
{
    // Zero filled, so an unnamed element gives an empty string.
    char text[32] = {};
    element.GetName().GetCString(text, sizeof text, EncodingCodePage);
    return text;
}

// A tolerance of 0 demands an exact match. The message names the polygon and corner, since a
// failure is reported at these lines and not at the call.
void OtExpectCorner(const UVWTag& tag, int32_t polygon, int32_t corner, double u, double v, double w, double tolerance)
{
    const GeVector got = tag.GetCorner(polygon, corner);
    EXPECT_NEAR(got.x, u, tolerance) << polygon << "/" << corner;
    EXPECT_NEAR(got.y, v, tolerance) << polygon << "/" << corner;
    EXPECT_NEAR(got.z, w, tolerance) << polygon << "/" << corner;
}

// A failed assertion leaves only this helper, and the calling test goes on. The coordinates are
// exact in single precision, so the same check serves files that hold singles and files that hold
// doubles.
void OtExpectPoints(const PointTag* tag)
{
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(tag->GetCount(), 3);
    EXPECT_TRUE(IsEqual(tag->GetPoints()[0], GeVector(1, 2, 3)));
    EXPECT_TRUE(IsEqual(tag->GetPoints()[1], GeVector(-4.5, 0.25, 6)));
    EXPECT_TRUE(IsEqual(tag->GetPoints()[2], GeVector(7, -8, 9.5)));
}

// The list written by the library and read again: the same tags, the same
// elements.
void OtExpectRewriteKeeps(RootTag& list)
{
    RootTag again;
    ASSERT_EQ(ReadFromChunk(again, WriteInChunk(list)), 0);
    // Equal counts are what allow the loop to advance b alongside a without testing it for null.
    ASSERT_EQ(again.GetCount(), list.GetCount());
    BaseList2D* b = again.GetFirst();
    for (BaseList2D* a = list.GetFirst(); a != nullptr; a = a->GetNext(), b = b->GetNext()) {
        ASSERT_EQ(a->GetType(), b->GetType());
        // Each cast below gives null unless the tag is of that kind, so comparisons that do not
        // apply return at once. Kinds outside the six are compared by type only.
        auto compare = [&](auto* x, auto* y) {
            if (x == nullptr) return;
            ASSERT_NE(y, nullptr);
            ASSERT_EQ(x->GetCount(), y->GetCount());
            using T = std::remove_pointer_t<decltype(x)>;
            // Compares raw bytes, so the rewritten elements must match bit for bit and not just
            // closely. The counts are checked first, because the length is taken from x and would
            // otherwise run past a shorter y.
            EXPECT_EQ(std::memcmp(x->GetElements(), y->GetElements(), size_t(x->GetCount()) * T::kElementSize), 0)
                << a->GetType();
        };
        compare(dynamic_cast<PointTag*>(a), dynamic_cast<PointTag*>(b));
        compare(dynamic_cast<PolygonTag*>(a), dynamic_cast<PolygonTag*>(b));
        compare(dynamic_cast<UVWTag*>(a), dynamic_cast<UVWTag*>(b));
        compare(dynamic_cast<NormalTag*>(a), dynamic_cast<NormalTag*>(b));
        compare(dynamic_cast<VertexMapTag*>(a), dynamic_cast<VertexMapTag*>(b));
        compare(dynamic_cast<TangentTag*>(a), dynamic_cast<TangentTag*>(b));
    }
}

} // namespace

TEST(C4DTagsPeer, FilesBefore11600)
{
    const Bytes file = OtFixture("before11600");
    ASSERT_FALSE(file.empty());
    RootTag list;
    ASSERT_EQ(ReadFromChunk(list, file, 11000), 0);
    ASSERT_EQ(list.GetCount(), 7);
    OtExpectPoints(OtNth<PointTag>(list, 0));
    auto* shortPolygons = OtNth<PolygonTag>(list, 1);
    ASSERT_EQ(shortPolygons->GetCount(), 2);
    EXPECT_EQ(shortPolygons->GetPolygons()[0].d, 2);
    EXPECT_EQ(shortPolygons->GetPolygons()[1].a, 2);
    // 65535 is the largest unsigned 16-bit value. An index widened as a signed one would come back
    // as -1.
    EXPECT_EQ(shortPolygons->GetPolygons()[1].d, 65535);
    auto* longPolygons = OtNth<PolygonTag>(list, 2);
    ASSERT_EQ(longPolygons->GetCount(), 1);
    EXPECT_EQ(longPolygons->GetPolygons()[0].d, 3);
    auto* normals = OtNth<NormalTag>(list, 3);
    ASSERT_EQ(normals->GetCount(), 2);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(normals->GetNormals()[i], i - 12);
    auto* weights = OtNth<VertexMapTag>(list, 4);
    ASSERT_EQ(weights->GetCount(), 3);
    EXPECT_EQ(weights->GetWeights()[2], -2.0f);
    EXPECT_EQ(OtName(*weights), "");

    // int16 packed reals (level 0): 0.6 and -0.001 come back, the 3D corner
    // with 15 mantissa bits.
    auto* packed = OtNth<UVWTag>(list, 5);
    ASSERT_EQ(packed->GetCount(), 2);
    OtExpectCorner(*packed, 0, 0, 0.25, 0.5, 0, 1e-6);
    OtExpectCorner(*packed, 0, 3, 0.6, -0.001, 0, 1e-6);
    // The looser tolerance allows for the 3D form: near 0.2 the kept 15 mantissa bits give steps
    // of about 0.000004, coarser than the 1e-6 used for the flat corners.
    OtExpectCorner(*packed, 1, 0, 0.1, 0.2, 1.0, 1e-4);
    EXPECT_EQ(packed->GetSetting1000(), 0);
    // Level 2: the int16 array is dropped, the vector array holds the corners.
    auto* vectors = OtNth<UVWTag>(list, 6);
    ASSERT_EQ(vectors->GetCount(), 2);
    OtExpectCorner(*vectors, 0, 1, 1.0, 0.75, 0, 1e-7);
    // Between 0.5 and 1 singles lie about 6e-8 apart. Rounding costs up to half a step and
    // clearing the low bit of v up to one more, which together stay just under 1e-7.
    OtExpectCorner(*vectors, 1, 3, 0.7, 0.8, 0, 1e-7);
    EXPECT_EQ(vectors->GetSetting1000(), 1);
    OtExpectRewriteKeeps(list);
}

TEST(C4DTagsPeer, FilesBefore11924)
{
    const Bytes file = OtFixture("before11924");
    ASSERT_FALSE(file.empty());
    RootTag list;
    ASSERT_EQ(ReadFromChunk(list, file, 11900), 0);
    ASSERT_EQ(list.GetCount(), 4);
    OtExpectPoints(OtNth<PointTag>(list, 0));
    // 16 floats adopted as they are: 2 polygons.
    auto* floats = OtNth<UVWTag>(list, 1);
    // Each polygon takes 4 corners of 2 values, so 16 floats make 2 polygons.
    ASSERT_EQ(floats->GetCount(), 2);
    // 1.0 and 0.75 are exact singles and adopting the floats changes nothing, hence the tolerance
    // of 0. The next corner holds 0.7 and 0.8, which are not exact.
    OtExpectCorner(*floats, 0, 1, 1.0, 0.75, 0, 0);
    OtExpectCorner(*floats, 1, 3, 0.7, 0.8, 0, 1e-7);
    EXPECT_EQ(floats->GetSetting1000(), 1);
    auto* words = OtNth<UVWTag>(list, 2);
    ASSERT_EQ(words->GetCount(), 1);
    // Both values are whole steps of the packed reals: 0.6 is 3 steps of 0.2, and -0.001 is 5
    // steps of 0.0002 with the sign set.
    OtExpectCorner(*words, 0, 3, 0.6, -0.001, 0, 1e-7);
    auto* weights = OtNth<VertexMapTag>(list, 3);
    ASSERT_EQ(weights->GetCount(), 1);
    EXPECT_EQ(OtName(*weights), "");
    OtExpectRewriteKeeps(list);
}

TEST(C4DTagsPeer, LegacyAndFloatModeFiles)
{
    const Bytes legacy = OtFixture("legacy7400");
    ASSERT_FALSE(legacy.empty());
    RootTag names;
    ASSERT_EQ(ReadFromChunk(names, legacy, 7400), 0);
    auto* weights = OtNth<VertexMapTag>(names, 0);
    ASSERT_NE(weights, nullptr);
    // A name is expected from this version, whereas the weight maps of the two later fixtures come
    // back without one.
    EXPECT_EQ(OtName(*weights), "Legacy");
    ASSERT_EQ(weights->GetCount(), 2);
    EXPECT_EQ(weights->GetWeights()[0], 0.75f);

    const Bytes singles = OtFixture("floatmode");
    ASSERT_FALSE(singles.empty());
    RootTag list;
    // Read as version 6000. The coordinates and tangents are short binary fractions, so widening
    // them from singles would lose nothing and the rewritten list can still be compared byte for
    // byte.
    ASSERT_EQ(ReadFromChunk(list, singles, 6000), 0);
    OtExpectPoints(OtNth<PointTag>(list, 0));
    auto* tangents = OtNth<TangentTag>(list, 1);
    ASSERT_NE(tangents, nullptr);
    ASSERT_EQ(tangents->GetCount(), 1);
    EXPECT_TRUE(IsEqual(tangents->GetTangents()[0].left, GeVector(1, -2, 0.5)));
    EXPECT_TRUE(IsEqual(tangents->GetTangents()[0].right, GeVector(0.25, 4, -8)));
    OtExpectRewriteKeeps(list);
}
