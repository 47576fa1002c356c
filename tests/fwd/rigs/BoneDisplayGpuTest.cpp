// A bone drawn in an editor view, seen along +Z through an orthographic
// view 0.25 units across: the pink spike along its own Y axis, the blue box
// outline from the bone to each enabled child bone (or, without one, the
// blue pyramid along its own length), and nothing of a box for a child at
// the bone's own place, which has no direction.
#include "FwdTestSupport.h"

#include "fwd/rigs/Bone.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kBoneView = 0.25f; // units across the target
constexpr uint32_t kBoneSize = 64;  // the fixture's target

// The pixel column or row of a world x (or y, downwards) in the view.
uint32_t BonePixel(float world, bool vertical)
{
    const float p = (world / kBoneView + 0.5f) * float(kBoneSize);
    return uint32_t(vertical ? float(kBoneSize) - p : p);
}

bool BonePink(const Rgba& p) { return p.r > 40 && p.r > p.g + 20 && p.r > p.b + 20; }
bool BoneBlue(const Rgba& p) { return p.b > 40 && p.b > p.r + 20; }

class BoneDisplayGpuTest : public FwdDirectDrawFixture {
protected:
    static_assert(kSize == kBoneSize);

    std::vector<Rgba> BoneDraw(Fwd::Bone& bone)
    {
        m_target->Clear(0, 0, 0, 1);
        m_context->m_projection.SetOrthographic(kBoneView, kBoneView, 0.1f, 10.0f);
        m_context->m_view.SetTranslation(0.0f, 0.0f, 5.0f);
        m_context->UpdateViewMatrices();
        bone.DrawInViewport(m_context.get());
        return ReadPixels();
    }

    // How many pixels of the rectangle (inclusive) pass the test.
    template <class Test> int BoneCount(const std::vector<Rgba>& pixels, uint32_t x0, uint32_t y0, uint32_t x1,
                                        uint32_t y1, Test test)
    {
        int n = 0;
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x) n += test(Pixel(pixels, x, y));
        return n;
    }
};

TEST_F(BoneDisplayGpuTest, SpikesAndBoxesReachTheChildBones)
{
    const uint32_t centre = BonePixel(0.0f, false);
    const struct {
        const char* name;
        bool hasChild, childEnabled;
        Tessarine::Core::Vector3 child;
        bool boxToChild, pyramid;
        // Whether the box outline has an edge along x = 0.05 (at y 0.065 to
        // 0.09) and along y = 0.05 (at x 0.065 to 0.09).
        bool edgeX, edgeY;
    } cases[] = {
        {"child straight above", true, true, {0, 0.1f, 0}, true, false, true, false},
        {"child to the side", true, true, {0.1f, 0, 0}, true, false, false, true},
        {"child disabled: drawn alone", true, false, {0.1f, 0, 0}, false, true, false, false},
        {"no child: drawn alone", false, false, {}, false, true, false, false},
        {"child at the bone's place", true, true, {0, 0, 0}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::Bone bone, child;
        bone.m_restLength = 0.1f;
        if (c.hasChild) {
            child.m_worldMatrix.SetTranslation(c.child.x, c.child.y, c.child.z);
            child.m_enabled = c.childEnabled ? 1 : 0;
            bone.AddChild(&child);
        }
        const std::vector<Rgba> pixels = BoneDraw(bone);
        if (c.hasChild) {
            // The box's frame: none for a child at the bone's own place.
            Tessarine::Core::Matrix44 box;
            box.SetTranslation(7, 7, 7);
            ASSERT_EQ(bone.ChildBoxMatrix(c.child, box), c.child.Length() > 0.0f);
            for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(box.Element(i))) << i;
        }
        // The spike: up the bone's own Y axis, 0.1 long, whatever the child
        // (above the pyramid's base where there is one).
        const float spikeFrom = c.pyramid ? 0.052f : 0.01f, spikeTo = c.pyramid ? 0.06f : 0.02f;
        if (c.child.Length() > 0.0f || !c.hasChild || !c.childEnabled) {
            EXPECT_GT(BoneCount(pixels, centre - 1, BonePixel(spikeTo, true), centre + 1, BonePixel(spikeFrom, true),
                                BonePink),
                      0);
        }
        const int blueAll = BoneCount(pixels, 0, 0, kSize - 1, kSize - 1, BoneBlue);
        if (!c.boxToChild && !c.pyramid) {
            EXPECT_EQ(blueAll, 0);
        }
        if (c.pyramid) {
            // Seen end-on, the pyramid's four-sided base (corners 0.05 out
            // along x and y).
            EXPECT_TRUE(BoneBlue(Pixel(pixels, BonePixel(0.02f, false), BonePixel(-0.02f, true))));
            EXPECT_FALSE(BoneBlue(Pixel(pixels, BonePixel(0.08f, false), BonePixel(-0.08f, true))));
        }
        if (c.boxToChild) {
            const uint32_t edge = BonePixel(0.05f, false), row = BonePixel(0.05f, true);
            const int alongX =
                BoneCount(pixels, edge - 1, BonePixel(0.09f, true), edge + 1, BonePixel(0.065f, true), BoneBlue);
            const int alongY =
                BoneCount(pixels, BonePixel(0.065f, false), row - 1, BonePixel(0.09f, false), row + 1, BoneBlue);
            EXPECT_EQ(alongX > 0, c.edgeX) << alongX;
            EXPECT_EQ(alongY > 0, c.edgeY) << alongY;
            // Nothing beyond the box's width.
            EXPECT_EQ(BoneCount(pixels, BonePixel(-0.11f, false), 0, BonePixel(-0.07f, false), kSize - 1, BoneBlue), 0);
        }
    }
}

} // namespace
