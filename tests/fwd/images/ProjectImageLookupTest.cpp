// Where the projected image reads its picture for a point in the
// projector's frame (the effect's mapping: scale, offset, clamp or wrap,
// flip, crop to the square), and the blend-state entry of each blend
// function, out-of-range ones included.
#include "fwd/images/ProjectImageNode.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Tessarine::Fwd::ProjectImageNode;

// Exercises two calculations of the node that need no device and no drawing. The first test sets
// the mapping fields on a fresh node for each row, asks PictureLookup for one point and compares
// the coordinate and the drawn flag. The second sends function numbers from both sides of the
// valid range through BlendStateIndex.
TEST(ProjectImageLookup, MapsLocalXYOntoThePictureWithFlipWrapAndCrop)
{
    // With scale s and offset o, a local x becomes (x * 0.5 + 0.5) * s + o: 0.5 gives 0.75, and 0
    // with 2 and 0.25 gives 1.25. That 1.25 fails the crop although the local point is the centre,
    // so the crop judges the scaled coordinate. The last row clamps it to 1 and flips v to 0; a
    // flip before the scale would end at 1.
    struct Case {
        const char* what;
        float x, y;
        int32_t flip, wrapU, wrapV, crop;
        float scale, offset;
        float u, v;
        bool drawn;
    } cases[] = {
        {"flip on: the top of the picture at +Y", 0.5f, 0.5f, 1, 0, 0, 0, 1, 0, 0.75f, 0.25f, true},
        {"flip off", 0.5f, 0.5f, 0, 0, 0, 0, 1, 0, 0.75f, 0.75f, true},
        {"the square's corner", -1.0f, -1.0f, 0, 0, 0, 0, 1, 0, 0.0f, 0.0f, true},
        {"outside, clamped to the edge", 3.0f, -2.0f, 0, 0, 0, 0, 1, 0, 1.0f, 0.0f, true},
        {"outside, wrapped", 3.0f, -2.0f, 0, 1, 1, 0, 1, 0, 2.0f, -0.5f, true},
        {"outside, cropped", 3.0f, 0.0f, 0, 0, 0, 1, 1, 0, 1.0f, 0.5f, false},
        {"on the square's edge is outside", 1.0f, 0.0f, 0, 0, 0, 1, 1, 0, 1.0f, 0.5f, false},
        {"inside, cropped", 0.0f, 0.0f, 1, 0, 0, 1, 1, 0, 0.5f, 0.5f, true},
        {"scaled and offset", 0.0f, 0.0f, 0, 1, 1, 1, 2, 0.25f, 1.25f, 1.25f, false},
        {"scaled, offset and clamped, then flipped", 0.0f, 0.0f, 1, 0, 0, 0, 2, 0.25f, 1.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        ProjectImageNode node;
        node.m_flipImage = c.flip;
        node.m_wrapModeU = c.wrapU;
        node.m_wrapModeV = c.wrapV;
        node.m_uvCropEnabled = c.crop;
        node.m_uvScaleX.SetValue(c.scale);
        node.m_uvScaleY.SetValue(c.scale);
        node.m_uvOffsetX.SetValue(c.offset);
        node.m_uvOffsetY.SetValue(c.offset);
        const ProjectImageNode::Lookup l = node.PictureLookup(c.x, c.y);
        EXPECT_NEAR(l.m_u, c.u, 1e-6f) << c.what;
        EXPECT_NEAR(l.m_v, c.v, 1e-6f) << c.what;
        EXPECT_EQ(l.m_drawn, c.drawn) << c.what;
    }
}

TEST(ProjectImageLookup, BlendFunctionsBeyondTheTableTakeItsLastEntry)
{
    // Negative numbers need the fallback as much as large ones: -1 used directly would index
    // before the table.
    const struct {
        int32_t function, entry;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {10, 10}, {11, 10}, {12, 10}, {-1, 10}, {INT_MIN, 10}, {INT_MAX, 10}};
    for (const auto& c : cases) EXPECT_EQ(ProjectImageNode::BlendStateIndex(c.function), c.entry) << c.function;
}

} // namespace
