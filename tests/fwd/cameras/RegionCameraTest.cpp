// The region camera: where it stands, where it looks and what its
// projection covers for rectangles on each axis, orthographic or not; a
// rectangle or distance of zero keeps the last projection and view; the
// editor outline lies on the framed rectangle.
#include "fwd/cameras/RegionCameraNode.h"
#include "core/system/LogMessage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine;

namespace {

struct RegionCase {
    const char* name;
    float left, top, right, bottom, distance;
    int32_t axis;
    bool orthographic;
    Core::Vector3 eye, centre, up;
};

void RegionSet(Fwd::RegionCameraNode& camera, const RegionCase& c)
{
    camera.m_topLeftX.SetValue(c.left);
    camera.m_topLeftY.SetValue(c.top);
    camera.m_bottomRightX.SetValue(c.right);
    camera.m_bottomRightY.SetValue(c.bottom);
    camera.m_distance.SetValue(c.distance);
    camera.m_axis = c.axis;
    camera.m_orthographic = c.orthographic;
    camera.SetAspectRatio(2.5f); // the view's own aspect never counts
    camera.SetWorldTransform(nullptr, nullptr);
}

// A world point through view and projection to normalised device x, y.
Core::Vector2 RegionProject(const Fwd::RegionCameraNode& camera, const Core::Vector3& p)
{
    const Core::Matrix44 m = camera.m_view * camera.m_projection;
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return Core::Vector2(x / w, y / w);
}

// The rectangle's corner (x, y) of its own coordinates in the world.
Core::Vector3 RegionCorner(int32_t axis, float x, float y)
{
    switch (axis) {
    case 0: return Core::Vector3(0, y, x);
    case 1: return Core::Vector3(x, 0, y);
    default: return Core::Vector3(x, y, 0);
    }
}

const RegionCase kRegionCases[] = {
    {"defaults", -10, -10, 10, 10, 10, 2, false, {0, 0, -10}, {0, 0, 0}, {0, 1, 0}},
    {"16 by 9 on Z", 0, 0, 16, 9, 5, 2, false, {8, 4.5f, -5}, {8, 4.5f, 0}, {0, 1, 0}},
    {"16 by 9 on Y", 0, 0, 16, 9, 5, 1, false, {8, 5, 4.5f}, {8, 0, 4.5f}, {0, 0, 1}},
    {"16 by 9 on X", 0, 0, 16, 9, 5, 0, false, {-5, 4.5f, 8}, {0, 4.5f, 8}, {0, 1, 0}},
    {"corners reversed", 16, 9, 0, 0, 5, 2, false, {8, 4.5f, -5}, {8, 4.5f, 0}, {0, 1, 0}},
    {"orthographic far away", 0, 0, 16, 9, 500, 2, true, {8, 4.5f, -500}, {8, 4.5f, 0}, {0, 1, 0}},
    {"any other axis is Z", 0, 0, 16, 9, 5, 7, false, {8, 4.5f, -5}, {8, 4.5f, 0}, {0, 1, 0}},
};

TEST(RegionCameraTest, TheRectangleFillsTheViewFromItsCentre)
{
    for (const RegionCase& c : kRegionCases) {
        SCOPED_TRACE(c.name);
        Fwd::RegionCameraNode camera;
        RegionSet(camera, c);
        // The camera stands at the eye (its world position) with the up
        // vector as its y axis.
        EXPECT_NEAR(camera.m_worldMatrix.m[3][0], c.eye.x, 1e-4f);
        EXPECT_NEAR(camera.m_worldMatrix.m[3][1], c.eye.y, 1e-4f);
        EXPECT_NEAR(camera.m_worldMatrix.m[3][2], c.eye.z, 1e-4f);
        EXPECT_NEAR(camera.m_worldMatrix.m[1][0], c.up.x, 1e-5f);
        EXPECT_NEAR(camera.m_worldMatrix.m[1][1], c.up.y, 1e-5f);
        EXPECT_NEAR(camera.m_worldMatrix.m[1][2], c.up.z, 1e-5f);
        // The centre projects to the middle, the corners to the view's
        // corners (x of the rectangle to x of the image).
        const Core::Vector2 middle = RegionProject(camera, c.centre);
        EXPECT_NEAR(middle.x, 0.0f, 1e-5f);
        EXPECT_NEAR(middle.y, 0.0f, 1e-5f);
        const float xs[2] = {std::min(c.left, c.right), std::max(c.left, c.right)};
        const float ys[2] = {std::min(c.top, c.bottom), std::max(c.top, c.bottom)};
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                const Core::Vector2 p = RegionProject(camera, RegionCorner(c.axis > 1 ? 2 : c.axis, xs[i], ys[j]));
                EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-4f) << i << j;
                EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-4f) << i << j;
            }
        }
        if (c.orthographic) {
            EXPECT_NEAR(camera.m_projection.m[2][2], 1.0f / 4000.0f, 1e-9f);
            EXPECT_NEAR(camera.m_projection.m[3][2], 2000.0f / 4000.0f, 1e-6f);
        } else {
            EXPECT_NEAR(camera.m_projection.m[1][1], 2.0f * c.distance / std::fabs(c.bottom - c.top), 1e-4f);
            EXPECT_NEAR(camera.m_projection.m[1][1] / camera.m_projection.m[0][0],
                        std::fabs((c.right - c.left) / (c.bottom - c.top)), 1e-5f);
        }
    }
}

TEST(RegionCameraTest, NothingToFrameKeepsTheLastProjectionAndViewLoggedOnce)
{
    const RegionCase degenerate[] = {
        {"zero width", 3, 0, 3, 9, 5, 2, false, {}, {}, {}},
        {"zero height", 0, 4, 16, 4, 5, 1, false, {}, {}, {}},
        {"zero distance", 0, 0, 16, 9, 0, 2, false, {}, {}, {}},
        {"zero distance orthographic", 0, 0, 16, 9, 0, 0, true, {}, {}, {}},
        {"zero rectangle orthographic", 0, 0, 0, 0, 5, 2, true, {}, {}, {}},
    };
    for (const RegionCase& bad : degenerate) {
        SCOPED_TRACE(bad.name);
        TessTest::LogCapture log;
        Fwd::RegionCameraNode camera;
        RegionSet(camera, kRegionCases[1]);
        const Core::Matrix44 projection = camera.m_projection, view = camera.m_view, world = camera.m_worldMatrix;
        RegionSet(camera, bad);
        RegionSet(camera, bad);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(camera.m_projection.Element(i), projection.Element(i)) << i;
            EXPECT_EQ(camera.m_view.Element(i), view.Element(i)) << i;
            EXPECT_NEAR(camera.m_worldMatrix.Element(i), world.Element(i), 1e-5f) << i;
        }
        EXPECT_EQ(log.Count(Core::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("previous projection is kept"));
        // A sound rectangle again is framed again.
        RegionSet(camera, kRegionCases[0]);
        EXPECT_NEAR(camera.m_worldMatrix.m[3][2], -10.0f, 1e-4f);
    }
}

TEST(RegionCameraTest, TheEditorOutlineLiesOnTheFramedRectangle)
{
    for (const RegionCase& c : kRegionCases) {
        SCOPED_TRACE(c.name);
        Fwd::RegionCameraNode camera;
        RegionSet(camera, c);
        const Core::Matrix44 m = camera.GetRectangleMatrix();
        const int32_t axis = c.axis > 1 ? 2 : c.axis;
        // The unit square's corners (+-1, +-1, 0) land on the rectangle's
        // four corners (the outline is the same rectangle, whichever way
        // round it is drawn).
        Core::Vector3 corners[4];
        int32_t found[4] = {};
        for (int i = 0; i < 4; ++i) corners[i] = RegionCorner(axis, i & 1 ? c.right : c.left, i & 2 ? c.bottom : c.top);
        for (const float sx : {-1.0f, 1.0f}) {
            for (const float sy : {-1.0f, 1.0f}) {
                const Core::Vector3 p(sx * m.m[0][0] + sy * m.m[1][0] + m.m[3][0],
                                      sx * m.m[0][1] + sy * m.m[1][1] + m.m[3][1],
                                      sx * m.m[0][2] + sy * m.m[1][2] + m.m[3][2]);
                for (int i = 0; i < 4; ++i)
                    found[i] += std::fabs(p.x - corners[i].x) < 1e-4f && std::fabs(p.y - corners[i].y) < 1e-4f
                             && std::fabs(p.z - corners[i].z) < 1e-4f;
            }
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(found[i], 1) << "corner " << i;
    }
}

} // namespace
