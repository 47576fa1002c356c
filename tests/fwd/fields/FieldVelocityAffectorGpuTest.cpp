// The field velocity affector on the headless device against its CPU
// reference (FieldAffectorReference.h): falloff shapes and radii, the three
// modes, spread and randomness with the cells' seeds, a linked "Velocity
// Node", the 3D pass with its per-ray seeds and the level-set variant.
//
// Tolerance: the velocity targets hold half floats (11 significant bits), so
// values are compared within 2e-3 relative to their size (at least 2e-3).
#include "support/FieldAffectorReference.h"
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace FieldRef = TessTest::FieldAffectorReference;
using Tessarine::Core::Matrix44;

namespace {

// Adjacent half floats just above 1 are 1/1024, about 0.00098, apart, so this allows roughly two
// steps of rounding at that size.
constexpr float kVelocityTolerance = 2e-3f;

// Copies element by element without transposing, so the reference also finds the axes in rows 0 to
// 2 and the translation in row 3.
FieldRef::Mat4 VelocityMat(const Matrix44& m)
{
    FieldRef::Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[size_t(i)][size_t(j)] = m.m[i][j];
    return r;
}

// Rotation about x by a, then about y by b (radians), then the translation.
Matrix44 VelocityPlacement(float a, float b, float x, float y, float z, float scale = 1.0f)
{
    // The identity supplies the fourth column, (0, 0, 0, 1), which nothing below writes. The scale
    // reaches only the three axis rows; the translation is stored unscaled.
    Matrix44 m;
    m.SetIdentity();
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // Rows are the images of the local axes.
    const float rx[3][3] = {{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}};
    const float ry[3][3] = {{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}};
    // Multiplying rx by ry in this order applies the x rotation first, since points are row
    // vectors. The local z axis becomes (cos a sin b, -sin a, cos a cos b): a = -0.6, b = 0.3
    // gives about (0.244, 0.565, 0.789), whose x and y parts are what a 2D grid can show.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += rx[i][k] * ry[k][j];
            m.m[i][j] = s * scale;
        }
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Filled by position in the case tables, so the field order matters. In those tables mode 0 is
// directional, 1 repels and 2 attracts; shape 0 is a point, 1 a line and 2 a plane.
struct VelocityCase {
    const char* name;
    Matrix44 world;
    float inner, radius, spreadDegrees, amount, randomness;
    int mode, shape;
};

// The grid tests share one pattern: configure a node, clear a borrowed velocity target, apply the
// node, read the texels back and compare them with the reference evaluated from the same settings.
class FieldVelocityAffectorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // The tests pass this same 0.5 to Settings as the reference's time step; changing one
        // without the other makes the expected velocities wrong.
        m_context->m_deltaTime = 0.5f;
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
    }

    void Configure(Fwd::FieldVelocityAffectorNode& node, const VelocityCase& c)
    {
        node.m_worldMatrix = c.world;
        node.m_innerRadius.SetValue(c.inner);
        node.m_radius.SetValue(c.radius);
        node.m_spreadAngle.SetValue(c.spreadDegrees);
        node.m_velocityAmount.SetValue(c.amount);
        node.m_randomness.SetValue(c.randomness);
        node.m_velocityMode = c.mode;
        node.m_falloffShape = c.shape;
    }

    // The world matrix is a separate argument because a linked velocity node replaces the
    // affector's own transform, and the reference must use the one that took effect.
    static FieldRef::VelocitySettings Settings(Fwd::FieldVelocityAffectorNode& node, const Matrix44& world, float step)
    {
        FieldRef::VelocitySettings s;
        s.world = VelocityMat(world);
        // The radii come from the node rather than from the case, so odd inputs such as a radius
        // below the inner radius are compared using the pair the node resolves them to.
        node.GetRadii(s.inner, s.outer);
        // The node holds degrees and the reference takes radians: 30 becomes about 0.5236.
        s.spread = node.m_spreadAngle.GetValue() * 0.017453292519943295f;
        s.scale = node.m_velocityAmount.GetValue();
        s.randomness = node.m_randomness.GetValue();
        s.timeDelta = step;
        s.mode = node.m_velocityMode;
        s.shape = node.m_falloffShape;
        return s;
    }

    static void ExpectVelocityNear(float actual, float expected, const std::string& what)
    {
        // The allowance grows with the expected value but has a floor: an expected 4 may be off by
        // 0.008, while 0.1 still gets the full 0.002.
        EXPECT_NEAR(actual, expected, kVelocityTolerance * std::max(1.0f, std::fabs(expected))) << what;
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }
};

TEST_F(FieldVelocityAffectorGpuTest, TwoDimensionalCellsGetTheReferenceVelocityAddedToTheirOwn)
{
    constexpr int w = 32, h = 32;
    // A start value other than zero shows that the pass adds to the velocity already there; a pass
    // that overwrote it would miss by this amount in every cell.
    const float start[2] = {0.1f, -0.05f};
    // The centre of cell (16, 16), where repelling has no direction.
    const float centre = 2.0f * 16.5f / 32.0f - 1.0f;
    // Besides each mode and shape, the table covers degenerate input: radii that are negative or
    // in the wrong order, a repeller with no direction at its own centre, and a directional axis
    // along z that has no part in the plane.
    const VelocityCase cases[] = {
        {"repel from a point, fading from inner to outer", VelocityPlacement(0, 0, 0.2f, -0.1f, 0), 0.2f, 0.8f, 0, 1.5f, 0, 1, 0},
        {"attract to a line along a tilted x axis", VelocityPlacement(0.4f, 0.9f, 0, 0.3f, 0), 0.1f, 0.5f, 0, 2.0f, 0, 2, 1},
        {"directional about a tilted z with spread and randomness near a plane",
         VelocityPlacement(0.7f, -0.5f, 0.1f, 0.2f, 0.05f), 0, 0.5f, 30, 1.0f, 1, 0, 2},
        {"directional without spread: exactly the tilted z axis", VelocityPlacement(-0.6f, 0.3f, 0, 0, 0), 0, 2, 0, 0.8f, 0, 0, 0},
        {"a radius below the inner radius and a negative inner radius", VelocityPlacement(0, 0, -0.3f, 0.4f, 0), -1, -2, 0, 1, 0, 1, 0},
        {"radius below inner plus 0.001", VelocityPlacement(0, 0, 0, 0, 0), 0.5f, 0.1f, 0, 1, 0, 2, 0},
        {"repel with the affector at a cell centre", VelocityPlacement(0, 0, centre, centre, 0), 0, 0.3f, 0, 1, 0, 1, 0},
        {"an unrotated directional affector adds nothing in the plane", VelocityPlacement(0, 0, 0, 0, 0), 0, 1000, 0, 1, 0, 0, 0},
    };
    for (const VelocityCase& c : cases) {
        // A new node for each case keeps settings or cached state from leaking into the next one.
        Fwd::FieldVelocityAffectorNode node;
        Configure(node, c);
        D3D11::RenderTarget* velocity = Cache().GetRenderTarget(w, h, Gpu::FORMAT_R16G16_FLOAT, 1);
        ASSERT_NE(velocity, nullptr);
        velocity->Clear(start[0], start[1], 0, 0);
        // The colour target is missing here as a null behind a valid pointer; the linked-node test
        // passes a null pointer instead, so both forms are exercised.
        D3D11::RenderTarget* colour = nullptr;
        node.Apply2D(m_context.get(), &colour, &velocity, 0);
        const auto texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture()->GetTexture()), 2);
        // The texels are already copied to the CPU, so the target can go back to the cache before
        // the comparison.
        Cache().UnlockRenderTarget(velocity);
        ASSERT_EQ(texels.size(), size_t(w * h)) << c.name;
        const FieldRef::VelocitySettings s = Settings(node, c.world, 0.5f);
        // Counts every mismatch while only the first three are printed, which keeps a broken pass
        // from flooding the log with up to 2048 messages.
        int off = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // The seed depends only on the cell's indices, so even the randomised case has one
                // definite expected value per cell.
                const FieldRef::Vec3 add = FieldRef::GridVelocity2D(
                    FieldRef::VelocityAt(s, FieldRef::CellPoint2D(i, j, w, h), FieldRef::VelocitySeed2D(i, j)));
                const auto& t = texels[size_t(j * w + i)];
                for (int a = 0; a < 2; ++a) {
                    const float expected = start[a] + add[size_t(a)];
                    if (std::fabs(t[size_t(a)] - expected) > kVelocityTolerance * std::max(1.0f, std::fabs(expected)) &&
                        ++off <= 3)
                        ADD_FAILURE() << c.name << ": cell (" << i << ", " << j << ") axis " << a << " is "
                                      << t[size_t(a)] << ", expected " << expected;
                }
            }
        EXPECT_EQ(off, 0) << c.name;
    }
}

TEST_F(FieldVelocityAffectorGpuTest, ALinkedVelocityNodeLendsItsTransformAndTheContextKeepsIt)
{
    Fwd::FieldVelocityAffectorNode node;
    // Placed at (5, 5, 5) with a radius of 0.6, the node's own transform is far from the grid, so
    // a pass that ignored the link could not produce the expected velocities.
    Configure(node, {"", VelocityPlacement(0, 0, 5, 5, 5), 0, 0.6f, 0, 1, 0, 1, 0});
    Tessarine::Scenegraph::Node source;
    source.m_worldMatrix = VelocityPlacement(0, 0, -0.25f, 0.25f, 0);
    node.m_velocityNode.AddLink(&source);
    D3D11::RenderTarget* velocity = Cache().GetRenderTarget(16, 16, Gpu::FORMAT_R16G16_FLOAT, 1);
    ASSERT_NE(velocity, nullptr);
    velocity->Clear(0, 0, 0, 0);
    node.Apply2D(m_context.get(), nullptr, &velocity, 0);
    const auto texels =
        HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture()->GetTexture()), 2);
    Cache().UnlockRenderTarget(velocity);
    const FieldRef::VelocitySettings s = Settings(node, source.m_worldMatrix, 0.5f);
    // A stride of 3 visits 0, 3, ..., 15, which samples 36 of the 256 cells and still includes
    // both edges.
    for (int j = 0; j < 16; j += 3)
        for (int i = 0; i < 16; i += 3) {
            const FieldRef::Vec3 add = FieldRef::GridVelocity2D(
                FieldRef::VelocityAt(s, FieldRef::CellPoint2D(i, j, 16, 16), FieldRef::VelocitySeed2D(i, j)));
            ExpectVelocityNear(texels[size_t(j * 16 + i)][0], add[0], "x at " + std::to_string(i) + "," + std::to_string(j));
            ExpectVelocityNear(texels[size_t(j * 16 + i)][1], add[1], "y at " + std::to_string(i) + "," + std::to_string(j));
        }
    // The pass leaves the context's world matrix at the transform it used.
    EXPECT_FLOAT_EQ(m_context->m_world.m[3][0], -0.25f);
}

TEST_F(FieldVelocityAffectorGpuTest, VolumeCellsFollowTheReferenceAndTheLevelSetVariantActsOnlyNearTheSurface)
{
    constexpr int n = 16;
    // The outer name is the one reported, so the nested settings leave theirs empty.
    struct VolumeCase {
        const char* name;
        VelocityCase settings;
        bool levelSet;
    };
    const VolumeCase cases[] = {
        {"repel from a sphere", {"", VelocityPlacement(0, 0, 0.1f, 0, -0.2f), 0.1f, 0.9f, 0, 1, 0, 1, 0}, false},
        {"directional with spread: cells on one ray share their sample",
         {"", VelocityPlacement(0.5f, 0.2f, 0, 0, 0), 0, 3, 40, 1, 0.5f, 0, 0}, false},
        {"attract to a line", {"", VelocityPlacement(0, 0.8f, 0, 0.2f, 0), 0.2f, 0.7f, 0, 2, 0, 2, 1}, true},
    };
    // A level set growing along x: full strength up to 0.02, none from 0.03.
    std::vector<float> phi(size_t(n) * n * n);
    // x varies fastest, so t % n is the x index and each row repeats the same 16 values, from
    // 0.015 to 0.045.
    for (size_t t = 0; t < phi.size(); ++t) phi[t] = 0.015f + 0.002f * float(t % n);
    Tessarine::Core::Ref<D3D11::VolumeTexture> levelSet(new D3D11::VolumeTexture());
    ASSERT_TRUE(levelSet->Create(n, n, n, 1, Gpu::FORMAT_R32_FLOAT, 0, phi.data(), n * 4, Gpu::FORMAT_R32_FLOAT, false));
    for (const VolumeCase& c : cases) {
        Fwd::FieldVelocityAffectorNode node;
        Configure(node, c.settings);
        D3D11::VolumeTexture* velocity = Cache().GetVolumeTexture(n, n, n, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                                  Gpu::FORMAT_R16G16B16A16_FLOAT, 1, false);
        ASSERT_NE(velocity, nullptr);
        // Starting from zero means the texels read back are the added velocity itself, with no
        // start value in the comparison.
        velocity->ClearUnorderedAccessViewFloat(0.0f);
        // The level set travels in the first volume slot, and the last argument of 1 goes with it;
        // the other cases pass a null volume and 0.
        D3D11::VolumeTexture* first = c.levelSet ? levelSet.Get() : nullptr;
        node.Apply3D(m_context.get(), &first, &velocity, c.levelSet ? 1 : 0);
        const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture(), 0));
        Cache().UnlockCacheEntry(Cache().GetVolumeTextureList(), velocity);
        ASSERT_EQ(texels.size(), size_t(n * n * n)) << c.name;
        const FieldRef::VelocitySettings s = Settings(node, c.settings.world, 0.5f);
        int off = 0;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const FieldRef::Vec3 p = FieldRef::CellPoint3D(i, j, k, n, n, n);
                    // Unlike in 2D, the seed is derived from the cell's point, which is how cells
                    // on one ray come to share a sample.
                    FieldRef::Vec3 e = FieldRef::VelocityAt(s, p, FieldRef::VelocitySeed3D(p));
                    // The x index alone finds the level-set value because it varies only along x.
                    // At i = 3 it is 0.021 and the weight 0.9; at i = 7, 0.029 gives 0.1; from i =
                    // 8, 0.031 and above, the weight is 0.
                    if (c.levelSet) e = FieldRef::Scale(e, FieldRef::Saturate(1.0f - 100.0f * (phi[size_t(i)] - 0.02f)));
                    const auto& t = texels[size_t((k * n + j) * n + i)];
                    // Only the three velocity components are compared; the fourth channel is left
                    // unchecked.
                    for (int a = 0; a < 3; ++a)
                        if (std::fabs(t[size_t(a)] - e[size_t(a)]) > 3e-3f * std::max(1.0f, std::fabs(e[size_t(a)])) &&
                            ++off <= 3)
                            ADD_FAILURE() << c.name << ": cell (" << i << ", " << j << ", " << k << ") axis " << a
                                          << " is " << t[size_t(a)] << ", expected " << e[size_t(a)];
                }
        EXPECT_EQ(off, 0) << c.name;
    }
}

} // namespace

namespace {

class FieldVelocityGizmoGpuTest : public FwdDirectDrawFixture {};

TEST_F(FieldVelocityGizmoGpuTest, EachFalloffShapeDrawsItsMarkerBesideTheRangeGizmo)
{
    // Drawn over the fixture's black target with the orthographic camera
    // over (-1, -1)..(1, 1): the line marker spans the outer radius along x.
    for (int shape : {0, 1, 2}) {
        // Cleared for each shape, so white pixels from the previous marker cannot satisfy the
        // count.
        m_target->Clear(0, 0, 0, 1);
        Fwd::FieldVelocityAffectorNode node;
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.m[3][2] = 5.0f;
        node.m_falloffShape = shape;
        node.m_radius.SetValue(0.8f);
        node.DrawInViewport(m_context.get());
        const std::vector<Rgba> pixels = ReadPixels();
        const size_t white = CountNear(pixels, Rgba{255, 255, 255, 255}, 0, 0, kSize, kSize, 8);
        EXPECT_GT(white, 0u) << "shape " << shape;
        // The strip covers x from -1 to -0.5 around the middle row. An end at -0.8 falls a tenth
        // of the way across the target, inside it, while a line reaching only -0.4 would leave it
        // empty.
        if (shape == 1) {
            // The line's ends reach x = +-0.8 on the middle row.
            EXPECT_GT(CountNear(pixels, Rgba{255, 255, 255, 255}, 0, kSize / 2 - 3, kSize / 4, kSize / 2 + 3, 8), 0u);
        }
    }
}

} // namespace
