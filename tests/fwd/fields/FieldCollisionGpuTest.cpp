// The primitive collision affector on the headless device against the CPU
// collision rule (FieldAffectorReference.h): every shape in 2D (sphere,
// torus and plane acting as circle, ring and box) and 3D, inverted shapes,
// a collision velocity of 0, and the slot taking a new velocity resource.
// Cells whose distance lies on a decision boundary may go either way between
// two float implementations; a handful of such cells is allowed.
#include "support/FieldAffectorReference.h"
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace FieldRef = TessTest::FieldAffectorReference;
using Tessarine::Core::Matrix44;

namespace {

// Copies element by element without transposing, so the translation stays in the fourth row for
// the reference's functions too.
FieldRef::Mat4 CollisionMat(const Matrix44& m)
{
    FieldRef::Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[size_t(i)][size_t(j)] = m.m[i][j];
    return r;
}

// A turn about z by a (radians) and a translation.
Matrix44 CollisionPlacement(float a, float x, float y, float z)
{
    Matrix44 m;
    m.SetIdentity();
    // Points are row vectors multiplied from the left: (1, 0, 0) goes to (cos a, sin a, 0), a turn
    // from x towards y. The translation in the fourth row is added after the turn.
    m.m[0][0] = std::cos(a);
    m.m[0][1] = std::sin(a);
    m.m[1][0] = -std::sin(a);
    m.m[1][1] = std::cos(a);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// One placed shape with its settings. The tests hand the same values to the node and to the
// reference, so both always describe the same shape.
struct CollisionCase {
    const char* name;
    // The node's shape code: 0 circle, 1 sphere, 2 ring, 3 torus, 4 box, 5 plane.
    int shape;
    Matrix44 world;
    float outer, inner, collisionVelocity;
    bool invert;
};

// Which branch of the rule the reference's cells took, to show that a case
// exercises all of them.
struct CollisionTally {
    int outside = 0, deep = 0, shell = 0;
};

// Sets up the frame and holds the helpers both dimensions share: configuring the node, comparing a
// cell and sorting it by its distance.
class FieldCollisionGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // The reference rule takes no time step, so the expected velocities do not depend on this
        // value.
        m_context->m_deltaTime = 0.04f;
    }

    // Copies a case into the node and resets the context's world matrix, so that the node's own
    // matrix alone places the shape.
    void Configure(Fwd::FieldPrimitiveCollisionAffectorNode& node, const CollisionCase& c)
    {
        node.m_shapeType = c.shape;
        node.m_worldMatrix = c.world;
        node.m_radiusOuter.SetValue(c.outer);
        node.m_radiusInner.SetValue(c.inner);
        node.m_collisionVelocity.SetValue(c.collisionVelocity);
        node.m_invertShape = c.invert ? 1 : 0;
        m_context->m_world.SetIdentity();
        // Has to follow the assignment above, so that the matrices derived from the world matrix
        // match it.
        m_context->UpdateWorldMatrices();
    }

    // Compares the first `axes` components of one cell. `off` is shared by all cells of a case and
    // counts components, so a cell wrong in x and y adds two.
    static void CompareCell(const std::string& what, const std::array<float, 4>& got, const FieldRef::Vec3& expected,
                            int axes, int& off)
    {
        // The tolerance is 3e-3 for expected values up to 1 in size and grows in proportion
        // beyond. `off` rises only when a component misses it, and just the first three misses of
        // a case are written out.
        for (int a = 0; a < axes; ++a)
            if (std::fabs(got[size_t(a)] - expected[size_t(a)]) > 3e-3f * std::max(1.0f, std::fabs(expected[size_t(a)])) &&
                ++off <= 3)
                ADD_FAILURE() << what << " axis " << a << " is " << got[size_t(a)] << ", expected " << expected[size_t(a)];
    }

    // Sorts a cell by its signed distance, negative inside. With a cell length of 0.1, a distance
    // of 0.05 is outside, -0.05 in the shell and -0.2 deep; 0 and exactly -0.1 count as shell.
    static void Count(CollisionTally& tally, float distance, float cell)
    {
        if (distance > 0.0f) ++tally.outside;
        else if (distance < -cell) ++tally.deep;
        else ++tally.shell;
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }
};

// Each case starts from a uniform velocity, so any change in the result comes from the shape
// alone, and works out every texel again with the reference.
TEST_F(FieldCollisionGpuTest, TwoDimensionalShapesReflectStopOrKeepTheVelocityAsTheReferenceDoes)
{
    constexpr int w = 32, h = 32;
    // The sphere, torus and plane entries check the mapping to flat shapes. Two cases are moved
    // along both axes and one is turned by 0.5 radians, so a wrongly inverted placement would
    // show.
    const CollisionCase cases[] = {
        {"circle at the centre", 0, CollisionPlacement(0, 0, 0, 0), 0.5f, 0.2f, 0.8f, false},
        {"sphere acts as a circle", 1, CollisionPlacement(0, 0.2f, -0.1f, 0), 0.4f, 0.2f, 1.0f, false},
        {"ring", 2, CollisionPlacement(0, 0.1f, 0.1f, 0), 0.7f, 0.3f, 0.5f, false},
        {"torus acts as a ring", 3, CollisionPlacement(0, 0, 0, 0), 0.6f, 0.25f, 1.0f, false},
        {"turned box", 4, CollisionPlacement(0.5f, 0.1f, 0, 0), 0.4f, 0.2f, 0.7f, false},
        {"plane acts as a box", 5, CollisionPlacement(0, 0, 0, 0), 0.3f, 0.2f, 1.0f, false},
        {"inverted circle", 0, CollisionPlacement(0, 0, 0, 0), 0.6f, 0.2f, 1.0f, true},
        {"collision velocity 0 makes a sink", 0, CollisionPlacement(0, 0, 0, 0), 0.5f, 0.2f, 0.0f, false},
    };
    const FieldRef::Vec3 start{0.5f, 0.25f, 0.0f};
    // The reciprocal of the grid size per axis; a 2D field counts as one cell deep.
    const FieldRef::Vec3 inverse{1.0f / w, 1.0f / h, 1.0f};
    for (const CollisionCase& c : cases) {
        Fwd::FieldPrimitiveCollisionAffectorNode node;
        Configure(node, c);
        D3D11::RenderTarget* velocity = Cache().GetRenderTarget(w, h, Gpu::FORMAT_R16G16_FLOAT, 1);
        ASSERT_NE(velocity, nullptr);
        velocity->Clear(start[0], start[1], 0, 0);
        // Kept to see that the slot was replaced: D3D11 does not let one texture be read and
        // rendered to in the same pass, so the result goes into another target.
        D3D11::RenderTarget* const before = velocity;
        node.Apply2D(m_context.get(), nullptr, &velocity, 0);
        ASSERT_NE(velocity, nullptr) << c.name;
        EXPECT_NE(velocity, before) << c.name << ": the slot takes a new target";
        const auto texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture()->GetTexture()), 2);
        // The node wrote its new target into this pointer, so that is the one given back. This
        // happens before the next assertion, which could leave the test early.
        Cache().UnlockRenderTarget(velocity);
        ASSERT_EQ(texels.size(), size_t(w * h)) << c.name;

        // Takes field points into the shape's own space, where the distances are measured.
        const FieldRef::Mat4 shapeInverse = FieldRef::AffineInverse(CollisionMat(c.world));
        // The expected shape goes through the node's own 2D mapping, as the reference is asked for
        // the flat form.
        const int shape = Fwd::FieldPrimitiveCollisionAffectorNode::ShapeIn2D(c.shape);
        const FieldRef::Distance distance = [&](const FieldRef::Vec3& p) {
            return FieldRef::PrimitiveDistance(shape, true, c.invert, c.outer, c.inner, FieldRef::TransformPoint(p, shapeInverse));
        };
        int off = 0;
        CollisionTally tally;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const FieldRef::Vec3 p = FieldRef::CellPoint2D(i, j, w, h);
                // The length of a step of one cell along x and y, measured in the shape's space.
                // Field space spans 2 units, so a step is 2 / 32 = 0.0625 per axis and the
                // diagonal about 0.088; turning and moving do not change it.
                const float cell = FieldRef::Length(FieldRef::Sub(FieldRef::TransformPoint(FieldRef::Add(p, {2.0f / w, 2.0f / h, 0}), shapeInverse),
                                                        FieldRef::TransformPoint(p, shapeInverse)));
                // The rule works in field space; the target holds the grid's frame.
                const FieldRef::Vec3 e = FieldRef::GridVelocity2D(FieldRef::Collide(
                    distance, p, inverse, true, cell, c.collisionVelocity, FieldRef::GridVelocity2D(start)));
                Count(tally, distance(p), cell);
                CompareCell(std::string(c.name) + " cell (" + std::to_string(i) + ", " + std::to_string(j) + ")",
                            texels[size_t(j * w + i)], e, 2, off);
            }
        EXPECT_LE(off, 3) << c.name;
        // Each case has to reach all three branches, or agreement with the reference would say
        // nothing about the one it missed.
        EXPECT_GT(tally.outside, 0) << c.name;
        EXPECT_GT(tally.deep, 0) << c.name;
        EXPECT_GT(tally.shell, 0) << c.name;
    }
}

// The same comparison in volumes, where the shape codes are used unmapped: a torus stays a torus
// and the velocity has three components to check.
TEST_F(FieldCollisionGpuTest, VolumeShapesIncludingTheTorusFollowTheReference)
{
    constexpr int n = 16;
    const CollisionCase cases[] = {
        {"sphere", 1, CollisionPlacement(0, 0.1f, 0, 0), 0.5f, 0.2f, 0.9f, false},
        {"inverted sphere", 1, CollisionPlacement(0, 0, 0, 0), 0.6f, 0.2f, 1.0f, true},
        {"torus", 3, CollisionPlacement(0, 0, 0, 0.1f), 0.5f, 0.25f, 1.0f, false},
        {"circle slab", 0, CollisionPlacement(0.3f, 0, 0, 0), 0.6f, 0.2f, 0.5f, false},
        {"ring", 2, CollisionPlacement(0, 0, 0, 0), 0.7f, 0.3f, 1.0f, false},
        {"turned box", 4, CollisionPlacement(0.6f, 0, 0.1f, 0), 0.45f, 0.2f, 1.0f, false},
        {"plane", 5, CollisionPlacement(0, 0, 0, 0), 0.25f, 0.2f, 1.0f, false},
    };
    // The fourth component is no part of the velocity. Its own value, 0.7, makes it visible if the
    // affector overwrites it.
    const float start[4] = {0.5f, 0.25f, -0.4f, 0.7f};
    const FieldRef::Vec3 startXYZ{start[0], start[1], start[2]};
    const FieldRef::Vec3 inverse{1.0f / n, 1.0f / n, 1.0f / n};
    for (const CollisionCase& c : cases) {
        Fwd::FieldPrimitiveCollisionAffectorNode node;
        Configure(node, c);
        D3D11::VolumeTexture* velocity = Cache().GetVolumeTexture(n, n, n, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                                  Gpu::FORMAT_R16G16B16A16_FLOAT, 1, false);
        ASSERT_NE(velocity, nullptr);
        velocity->GetRenderTarget()->Clear(start[0], start[1], start[2], start[3]);
        node.Apply3D(m_context.get(), nullptr, &velocity, 0);
        const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture(), 0));
        // Given back as soon as the texels are read, ahead of the assertion that could end the
        // test.
        Cache().UnlockCacheEntry(Cache().GetVolumeTextureList(), velocity);
        ASSERT_EQ(texels.size(), size_t(n * n * n)) << c.name;

        const FieldRef::Mat4 shapeInverse = FieldRef::AffineInverse(CollisionMat(c.world));
        const FieldRef::Distance distance = [&](const FieldRef::Vec3& p) {
            // The code goes in directly and the 2D flag is false, unlike in the flat test above.
            return FieldRef::PrimitiveDistance(c.shape, false, c.invert, c.outer, c.inner, FieldRef::TransformPoint(p, shapeInverse));
        };
        int off = 0;
        CollisionTally tally;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const FieldRef::Vec3 p = FieldRef::CellPoint3D(i, j, k, n, n, n);
                    // One cell along all three axes, 0.125 each, so about 0.217 long. The sign of
                    // y does not affect that length, as the placements only turn and move.
                    const FieldRef::Vec3 step{2.0f / n, -2.0f / n, 2.0f / n};
                    const float cell = FieldRef::Length(FieldRef::Sub(FieldRef::TransformPoint(FieldRef::Add(p, step), shapeInverse),
                                                            FieldRef::TransformPoint(p, shapeInverse)));
                    // The start velocity goes in and the result comes out without the change of
                    // frame the 2D test needs.
                    const FieldRef::Vec3 e = FieldRef::Collide(distance, p, inverse, false, cell, c.collisionVelocity, startXYZ);
                    Count(tally, distance(p), cell);
                    // Slices, then rows, then columns: cell (1, 2, 3) is texel (3 * 16 + 2) * 16 +
                    // 1 = 801.
                    const auto& got = texels[size_t((k * n + j) * n + i)];
                    CompareCell(std::string(c.name) + " cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " +
                                    std::to_string(k) + ")",
                                got, e, 3, off);
                    EXPECT_NEAR(got[3], start[3], 2e-3f) << c.name << ": w is carried";
                }
        EXPECT_LE(off, 8) << c.name;
        // Deep cells are not demanded here: at 16 cells a side the shell is already about 0.217
        // thick, close to the torus's inner value of 0.25.
        EXPECT_GT(tally.shell, 0) << c.name << " has no shell";
        EXPECT_GT(tally.outside, 0) << c.name;
    }
}

// Null velocity slots in 2D and 3D: the calls must return with the slots still null.
TEST_F(FieldCollisionGpuTest, WithoutAVelocityResourceOrTechniqueNothingHappens)
{
    Fwd::FieldPrimitiveCollisionAffectorNode node;
    Configure(node, {"", 0, CollisionPlacement(0, 0, 0, 0), 0.5f, 0.2f, 1.0f, false});
    D3D11::RenderTarget* none = nullptr;
    node.Apply2D(m_context.get(), nullptr, &none, 0);
    EXPECT_EQ(none, nullptr);
    D3D11::VolumeTexture* noVolume = nullptr;
    node.Apply3D(m_context.get(), nullptr, &noVolume, 0);
    EXPECT_EQ(noVolume, nullptr);
    // Nothing may stay borrowed either: a target taken from the cache before the node noticed the
    // empty slot would be counted here.
    EXPECT_EQ(CountLent(Cache()), 0);
}

} // namespace
