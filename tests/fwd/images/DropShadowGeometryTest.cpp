// Where the drop shadow puts a vertex and where its light stands: the
// vertex pushed along the light's ray onto the ground only while the light
// is above it (level or below: it stays, never divided by zero nor pushed
// up), and a directional light 100 units back along its Z axis from the
// node, whatever the light's own position.
#include "core/math/Matrix44.h"
#include "fwd/images/DropShadowImageNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Tessarine::Fwd::DropShadowImageNode;
using ShadowPoint = std::array<float, 3>;

TEST(DropShadowGeometry, AVertexMovesOntoTheGroundOnlyWhileTheLightIsAboveIt)
{
    struct Case {
        const char* what;
        ShadowPoint vertex, light, expected;
    } cases[] = {
        {"straight below the light", {0, 1, 0}, {0, 5, 0}, {0, 0, 0}},
        {"beside it: along the ray", {1, 2, 0}, {0, 6, -2}, {1.5f, 0, 1}},
        {"far off: a long shadow", {2, 1, 3}, {0, 2, 0}, {4, 0, 6}},
        {"light level with the vertex", {1, 2, 0}, {0, 2, -2}, {1, 2, 0}},
        {"light below the vertex", {1, 2, 0}, {0, 1, -2}, {1, 2, 0}},
        {"vertex on the ground", {1, 0, 1}, {0, 5, 0}, {1, 0, 1}},
        {"vertex below the ground", {1, -1, 1}, {0, 5, 0}, {1, -1, 1}},
        {"light at the vertex", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const ShadowPoint p = DropShadowImageNode::ProjectVertex(c.vertex, c.light);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(p[size_t(i)])) << c.what;
            EXPECT_NEAR(p[size_t(i)], c.expected[size_t(i)], 1e-5f) << c.what << " axis " << i;
        }
        // The moved vertex lies on the ray from the light through the vertex.
        if (p[1] == 0.0f && c.vertex[1] > 0.0f) {
            const float t = (c.vertex[1] - c.light[1]) / (p[1] - c.light[1]);
            for (int i = 0; i < 3; i += 2)
                EXPECT_NEAR(c.light[size_t(i)] + (p[size_t(i)] - c.light[size_t(i)]) * t, c.vertex[size_t(i)], 1e-5f)
                    << c.what;
        }
    }
}

TEST(DropShadowGeometry, ADirectionalLightStandsBackAlongItsAxisFromTheNode)
{
    Tessarine::Core::Matrix44 node, light;
    node.SetTranslation(3, 0, 4);
    // Pointing straight down (local Z = world -Y), placed far away: only
    // its direction counts, and its axis' length does not.
    light.SetRotationX(float(M_PI / 2));
    light.m[2][0] *= 2.0f, light.m[2][1] *= 2.0f, light.m[2][2] *= 2.0f;
    light.m[3][0] = 50, light.m[3][1] = 50, light.m[3][2] = 50;
    struct Case {
        const char* what;
        int32_t kind;
        ShadowPoint expected;
    } cases[] = {
        {"directional", 0, {3, 100, 4}},
        {"omni", 1, {50, 50, 50}},
        {"spot", 2, {50, 50, 50}},
    };
    for (const Case& c : cases) {
        const ShadowPoint at = DropShadowImageNode::LightPosition(node, light, c.kind);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[size_t(i)], c.expected[size_t(i)], 1e-4f) << c.what << " " << i;
    }
    // Moving the node moves a directional light with it.
    node.SetTranslation(-2, 1, 0);
    const ShadowPoint moved = DropShadowImageNode::LightPosition(node, light, 0);
    EXPECT_NEAR(moved[0], -2, 1e-4f);
    EXPECT_NEAR(moved[1], 101, 1e-4f);
    EXPECT_NEAR(moved[2], 0, 1e-4f);
}

} // namespace
