// The mirror's reflection matrix and plane: points reflected in planes of
// every orientation (normal given at any length), the matrix its own
// inverse, the plane of a node's world matrix and the flattened node that
// has none, and the reflection target's size limits.
#include "core/math/Matrix44.h"
#include "fwd/images/PlanarReflectionNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace {

using Tessarine::Core::Matrix44;
using Tessarine::Fwd::PlanarReflectionNode;
using MirrorPoint = std::array<float, 3>;

MirrorPoint MirrorTransform(const Matrix44& m, const MirrorPoint& p)
{
    MirrorPoint out{};
    for (int c = 0; c < 3; ++c)
        out[size_t(c)] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return out;
}

TEST(PlanarReflectionMatrix, ReflectsPointsInThePlane)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* what;
        float plane[4];
        MirrorPoint point, expected;
    } cases[] = {
        {"ground", {0, 1, 0, 0}, {1, 2, 3}, {1, -2, 3}},
        {"raised ground", {0, 1, 0, -2}, {1, 3, 1}, {1, 1, 1}},
        {"normal of length 2 (d scaled with it)", {0, 2, 0, -4}, {1, 3, 1}, {1, 1, 1}},
        {"wall facing -Z at Z = 1", {0, 0, -1, 1}, {0.5f, 0.5f, -1}, {0.5f, 0.5f, 3}},
        {"side wall", {1, 0, 0, 0}, {-0.5f, 0.25f, 2}, {0.5f, 0.25f, 2}},
        {"diagonal X = Y", {s, -s, 0, 0}, {2, 0, 5}, {0, 2, 5}},
        {"a point on the plane stays", {0, 1, 0, -2}, {4, 2, -7}, {4, 2, -7}},
    };
    for (const Case& c : cases) {
        const Matrix44 r = PlanarReflectionNode::MakeReflectionMatrix(c.plane);
        const MirrorPoint p = MirrorTransform(r, c.point);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[size_t(i)], c.expected[size_t(i)], 1e-5f) << c.what << " " << i;
        // Reflecting twice gives the point back.
        const MirrorPoint back = MirrorTransform(r, p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[size_t(i)], c.point[size_t(i)], 1e-4f) << c.what;
        EXPECT_EQ(r.m[0][3], 0.0f);
        EXPECT_EQ(r.m[3][3], 1.0f);
    }
}

TEST(PlanarReflectionMatrix, ANearZeroNormalIsUsedAsItIs)
{
    // Below 1e-8 nothing is normalised: the matrix is (almost) the identity.
    const float plane[4] = {0, 1e-9f, 0, 5};
    const Matrix44 r = PlanarReflectionNode::MakeReflectionMatrix(plane);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f) << i << "," << j;
}

TEST(PlanarReflectionMatrix, TheNodesPlaneIsItsLocalYThroughItsPosition)
{
    Matrix44 scale, rotation, move;
    scale.SetScale(2, 3, 2);
    rotation.SetRotationX(float(M_PI / 2));
    move.SetTranslation(1, 2, 3);
    float plane[4] = {};
    ASSERT_TRUE(PlanarReflectionNode::MirrorPlane(scale * rotation * move, plane));
    // Local Y turned onto world +Z and normalised; the plane Z = 3.
    EXPECT_NEAR(plane[0], 0.0f, 1e-6f);
    EXPECT_NEAR(plane[1], 0.0f, 1e-6f);
    EXPECT_NEAR(plane[2], 1.0f, 1e-6f);
    EXPECT_NEAR(plane[3], -3.0f, 1e-5f);

    // Flattened along local Y: no normal, so no plane to mirror in.
    Matrix44 flat;
    flat.SetScale(1, 0, 1);
    EXPECT_FALSE(PlanarReflectionNode::MirrorPlane(flat * move, plane));
}

TEST(PlanarReflectionMatrix, TheTargetSizeIsKeptWithinOneTo8192)
{
    const struct {
        int32_t requested, size;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {1024, 1024}, {8192, 8192}, {10000, 8192}, {INT32_MAX, 8192}};
    for (const auto& c : cases) EXPECT_EQ(PlanarReflectionNode::TargetSize(c.requested), c.size) << c.requested;
}

} // namespace
