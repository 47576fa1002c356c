// The primitive emitter on the headless device against the CPU formulas:
// every shape with its falloff in a 32 x 32 target and a 16^3 volume, the
// blend states 0-10 and one above, the emitter's own transform, the level
// sets (kept as the minimum), emit once, and a replacement effect that
// lacks the technique.
#include "fields/FieldTestSupport.h"
#include "support/FieldEmitterReference.h"

#include "d3d11/RenderTargetCache.h"
#include "fwd/fields/FieldPrimitiveEmitterNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/render/BaseShader.h"
#include "platform/gpu/GpuTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;
namespace PrimitiveEmitterRef = TessTest::FieldReference;

namespace {

constexpr int kFieldPrimitiveSide = 32;
constexpr int kFieldPrimitiveVolumeSide = 16;

// One row drives both sides of a comparison: Configure passes it to the node, Parameters and
// Expected pass it to the CPU reference. hardness is the node's input value, before the
// reference's factor of 20.
struct FieldPrimitiveCase {
    const char* name;
    int shape;
    float hardness;
    float radiusOuter, radiusInner;
    int blendMode;
    float translateX;
};

class FieldPrimitiveEmitterGpuTest : public FieldGpuFixture {
protected:
    void SetUp() override
    {
        FieldGpuFixture::SetUp();
        m_emitter = std::make_unique<Fwd::FieldPrimitiveEmitterNode>();
        m_emitter->m_worldMatrix.SetIdentity();
        // The context's world stands for the field transform. UpdateWorldMatrices has to follow a
        // change of m_world so that the matrices derived from it agree.
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
    }
    void TearDown() override
    {
        // Tests borrow what they need, so either pointer may still be null here.
        Fwd::ReturnFieldTarget(m_target);
        Fwd::ReturnFieldVolume(m_volume);
        m_emitter.reset();
        FieldGpuFixture::TearDown();
    }

    // Amount, angle, blade width and colour are fixed here and repeated as literals in Parameters
    // and Expected. Change them in all of these places together, or the reference describes a
    // different primitive.
    void Configure(const FieldPrimitiveCase& c)
    {
        m_emitter->m_shapeType = c.shape;
        m_emitter->m_hardness.SetValue(c.hardness);
        m_emitter->m_radiusOuter.SetValue(c.radiusOuter);
        m_emitter->m_radiusInner.SetValue(c.radiusInner);
        m_emitter->m_amount.SetValue(0.8f);
        m_emitter->m_angle.SetValue(3.0f);
        m_emitter->m_fanBladeWidth.SetValue(0.4f);
        m_emitter->m_blendMode = c.blendMode;
        const float colour[4] = {0.9f, 0.5f, 0.25f, 0.75f};
        std::copy(colour, colour + 4, m_emitter->m_colour);
        m_emitter->m_worldMatrix.SetIdentity();
        // Row 3 of the matrix holds the translation, so this moves the emitter along x within the
        // field.
        m_emitter->m_worldMatrix.m[3][0] = c.translateX;
    }

    PrimitiveEmitterRef::PrimitiveParameters Parameters(const FieldPrimitiveCase& c) const
    {
        PrimitiveEmitterRef::PrimitiveParameters p;
        p.shape = c.shape;
        // The node's hardness input corresponds to 20 times its value in the formulas: 0.5 gives
        // 10, and 0 stays 0, the case that empties the box but fills the circle.
        p.hardness = c.hardness * 20.0f;
        p.radiusOuter = c.radiusOuter;
        p.radiusInner = c.radiusInner;
        p.angle = 3.0f;
        p.fanBladeWidth = 0.4f;
        return p;
    }

    // The expected texel: the emitter's output blended over dst.
    PrimitiveEmitterRef::Float4 Expected(const FieldPrimitiveCase& c, const PrimitiveEmitterRef::Float3& fieldPoint, bool twoD, const PrimitiveEmitterRef::Float4& dst) const
    {
        // The emitter's translation is undone to get from field space to the primitive's own
        // space. For "moved circle", shifted by 0.5, the field point x = 0.5 becomes 0, the
        // circle's centre.
        const PrimitiveEmitterRef::Float3 p{fieldPoint[0] - c.translateX, fieldPoint[1], fieldPoint[2]};
        const PrimitiveEmitterRef::Shape s = PrimitiveEmitterRef::Primitive(p, Parameters(c), twoD);
        // Falloff and amount scale the alpha and leave the colour as it is. At full falloff the
        // alpha is 0.75 x 0.8 = 0.6.
        const PrimitiveEmitterRef::Float4 src{0.9f, 0.5f, 0.25f, 0.75f * s.falloff * 0.8f};
        return PrimitiveEmitterRef::Blend(c.blendMode, src, dst);
    }

    // Texels off by more than the tolerance: half-float rounding, and the
    // rasteriser's sample point, which may sit 1/256 texel from the centre
    // (a slope times that shift, the falloff being the steepest part).
    static int CountOff(const std::vector<FieldTexel>& actual, const std::vector<PrimitiveEmitterRef::Float4>& expected,
                        std::string* first, float slope = 0.0f, int side = 32)
    {
        // The field is 2 units wide, so 1/256 texel is 2 / (256 x side) units. The callers' slope
        // is 18 at hardness 1, which allows 18 x 2 / 8192, about 0.0044, at side 32 and twice that
        // at side 16.
        const float shift = slope * 2.0f / (256.0f * float(side));
        int off = 0;
        for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
            for (size_t ch = 0; ch < 4; ++ch)
                if (std::fabs(actual[i][ch] - expected[i][ch]) > 4e-3f + 2e-3f * std::fabs(expected[i][ch]) + shift) {
                    // The first mismatch is described and later ones are just counted, so a
                    // failure message stays short.
                    if (off == 0 && first)
                        *first = "texel " + std::to_string(i) + " channel " + std::to_string(ch) + ": " +
                                 std::to_string(actual[i][ch]) + " vs " + std::to_string(expected[i][ch]);
                    ++off;
                    // A texel counts once however many of its channels differ, so the limit given
                    // to the fan is in texels.
                    break;
                }
        return off;
    }

    std::unique_ptr<Fwd::FieldPrimitiveEmitterNode> m_emitter;
    D3D11::RenderTarget* m_target = nullptr;
    D3D11::VolumeTexture* m_volume = nullptr;
};

// The channels differ from each other and from zero, so a blend state that treats the destination
// wrongly changes the result.
const PrimitiveEmitterRef::Float4 kFieldDst{0.2f, 0.4f, 0.6f, 0.5f};

TEST_F(FieldPrimitiveEmitterGpuTest, EveryShapeAndBlendModeMatchesTheFormulasIn2D)
{
    // Rows up to "moved circle" vary shape, size and hardness under blend mode 1; the rows after
    // it keep one circle and vary the mode. Drawing a 3D shape into a flat target is expected to
    // give its 2D counterpart, so shape 3 is checked as a ring.
    const FieldPrimitiveCase cases[] = {
        {"circle", 0, 1.0f, 0.5f, 0.2f, 1, 0.0f},
        {"sphere draws as circle", 1, 0.5f, 0.6f, 0.2f, 1, 0.0f},
        {"ring", 2, 1.0f, 0.7f, 0.3f, 1, 0.0f},
        {"ring, inner above outer, is empty", 2, 1.0f, 0.3f, 0.6f, 1, 0.0f},
        {"torus draws as ring", 3, 1.0f, 0.7f, 0.3f, 1, 0.0f},
        {"box", 4, 1.0f, 0.5f, 0.2f, 1, 0.0f},
        {"box, hardness 0, is empty", 4, 0.0f, 0.5f, 0.2f, 1, 0.0f},
        {"circle, hardness 0, covers all", 0, 0.0f, 0.5f, 0.2f, 1, 0.0f},
        {"plane draws as box", 5, 2.0f, 0.4f, 0.2f, 1, 0.0f},
        {"line", 6, 1.0f, 0.1f, 0.2f, 1, 0.0f},
        {"fan", 7, 1.0f, 0.9f, 0.1f, 1, 0.0f},
        {"gradient", 8, 1.0f, 0.5f, 0.2f, 1, 0.0f},
        {"moved circle", 0, 1.0f, 0.4f, 0.2f, 1, 0.5f},
        {"solid", 0, 1.0f, 0.5f, 0.2f, 0, 0.0f},
        {"additive", 0, 1.0f, 0.5f, 0.2f, 2, 0.0f},
        {"subtractive", 0, 1.0f, 0.5f, 0.2f, 3, 0.0f},
        {"multiply", 0, 1.0f, 0.5f, 0.2f, 4, 0.0f},
        {"max", 0, 1.0f, 0.5f, 0.2f, 5, 0.0f},
        {"min", 0, 1.0f, 0.5f, 0.2f, 6, 0.0f},
        {"screen", 0, 1.0f, 0.5f, 0.2f, 7, 0.0f},
        {"light", 0, 1.0f, 0.5f, 0.2f, 8, 0.0f},
        {"pre-multiplied", 0, 1.0f, 0.5f, 0.2f, 9, 0.0f},
        {"mode 10", 0, 1.0f, 0.5f, 0.2f, 10, 0.0f},
        {"mode 12 uses 10", 0, 1.0f, 0.5f, 0.2f, 12, 0.0f},
    };
    m_target = Fwd::BorrowFieldTarget(kFieldPrimitiveSide, kFieldPrimitiveSide, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(m_target, nullptr);
    for (const FieldPrimitiveCase& c : cases) {
        // The blend reads what the target already holds, so each case has to start from kFieldDst
        // again, the same value Expected blends over.
        m_target->Clear(kFieldDst[0], kFieldDst[1], kFieldDst[2], kFieldDst[3]);
        Configure(c);
        m_emitter->Emit2D(m_context.get(), &m_target, nullptr);
        std::vector<PrimitiveEmitterRef::Float4> expected;
        // Row by row, then column by column: CountOff pairs texels by index, so this order has to
        // match the read-back's.
        for (int r = 0; r < kFieldPrimitiveSide; ++r)
            for (int col = 0; col < kFieldPrimitiveSide; ++col) {
                const auto p = FieldTexelPoint(col, r, 0, kFieldPrimitiveSide, kFieldPrimitiveSide, 1);
                expected.push_back(Expected(c, {p[0], p[1], 0.0f}, true, kFieldDst));
            }
        std::string first;
        // The fan's blade edges may fall either way at a few texels.
        EXPECT_LE(CountOff(ReadField(m_target), expected, &first, 1.5f * 0.6f * 20.0f * c.hardness, kFieldPrimitiveSide),
                  c.shape == 7 ? 8 : 0)
            << c.name << ": " << first;
    }
    // The context's world (the field transform) is put back.
    EXPECT_FLOAT_EQ(m_context->m_world.m[3][0], 0.0f);
}

TEST_F(FieldPrimitiveEmitterGpuTest, EveryShapeMatchesTheFormulasIn3DWithYUp)
{
    // Mode 0 writes the emitter's output directly, which isolates the shape; "moved sphere" uses
    // mode 1 to cover blending and translation as well. The fan has no row here, so no texel is
    // allowed to differ.
    const FieldPrimitiveCase cases[] = {
        {"circle", 0, 1.0f, 0.5f, 0.2f, 0, 0.0f},  {"sphere", 1, 1.0f, 0.6f, 0.2f, 0, 0.0f},
        {"ring", 2, 1.0f, 0.7f, 0.3f, 0, 0.0f},    {"torus", 3, 1.0f, 0.6f, 0.25f, 0, 0.0f},
        {"box", 4, 1.0f, 0.5f, 0.2f, 0, 0.0f},     {"plane", 5, 1.0f, 0.3f, 0.2f, 0, 0.0f},
        {"line", 6, 1.0f, 0.3f, 0.2f, 0, 0.0f},    {"gradient", 8, 1.0f, 0.5f, 0.2f, 0, 0.0f},
        {"moved sphere", 1, 1.0f, 0.4f, 0.2f, 1, 0.25f},
    };
    const int n = kFieldPrimitiveVolumeSide;
    m_volume = Fwd::BorrowFieldVolume(n, n, n, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(m_volume, nullptr);
    for (const FieldPrimitiveCase& c : cases) {
        // Expected is given zeros as the destination below, so the previous shape has to be wiped
        // first.
        Fwd::ClearFieldVolume(m_volume);
        Configure(c);
        m_emitter->Emit3D(m_context.get(), &m_volume, nullptr);
        std::vector<PrimitiveEmitterRef::Float4> expected;
        // Slices are outermost, then rows, then columns: texel (col, r, s) has index (s x 16 + r)
        // x 16 + col.
        for (int s = 0; s < n; ++s)
            for (int r = 0; r < n; ++r)
                for (int col = 0; col < n; ++col) {
                    // For the same row, y has the opposite sign to the flat target's: -p[1] here,
                    // p[1] in the 2D test.
                    const auto p = FieldTexelPoint(col, r, s, n, n, n);
                    expected.push_back(Expected(c, {p[0], -p[1], p[2]}, false, {0, 0, 0, 0}));
                }
        std::string first;
        EXPECT_EQ(CountOff(ReadField(m_volume), expected, &first, 1.5f * 0.6f * 20.0f * c.hardness, n), 0)
            << c.name << ": " << first;
    }
}

TEST_F(FieldPrimitiveEmitterGpuTest, LevelSetsKeepTheNearestSurface)
{
    m_target = Fwd::BorrowFieldTarget(kFieldPrimitiveSide, kFieldPrimitiveSide, Gpu::FORMAT_R16G16B16A16_FLOAT);
    m_volume = Fwd::BorrowFieldVolume(8, 8, 8, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_TRUE(m_target && m_volume);
    // The emitter keeps the minimum, so the start value has to exceed the distances in a field 2
    // units wide. expectedAt begins from the same 100.
    m_target->Clear(100, 100, 100, 100);
    FillFieldVolume(m_volume, 100.0f);
    // Two circles (2D) and two spheres (3D): the level set is the smaller distance.
    const FieldPrimitiveCase left{"left", 1, 1.0f, 0.3f, 0.2f, 0, -0.4f}, right{"right", 1, 1.0f, 0.2f, 0.2f, 0, 0.5f};
    // Nothing is cleared between the two shapes: the second has to leave the first one's values
    // wherever those are smaller.
    for (const FieldPrimitiveCase* c : {&left, &right}) {
        Configure(*c);
        m_emitter->EmitLevelSet2D(m_context.get(), &m_target, nullptr);
        m_emitter->EmitLevelSet3D(m_context.get(), &m_volume, nullptr);
    }
    const std::vector<FieldTexel> flat = ReadField(m_target);
    const std::vector<FieldTexel> volume = ReadField(m_volume);
    ASSERT_EQ(flat.size(), size_t(kFieldPrimitiveSide * kFieldPrimitiveSide));
    ASSERT_EQ(volume.size(), 512u);
    // Each shape is measured in its own space and the smaller distance wins. The field's origin,
    // for example, lies at x = 0.4 relative to the left shape and x = -0.5 relative to the right
    // one.
    auto expectedAt = [&](const PrimitiveEmitterRef::Float3& q, bool twoD) {
        float d = 100.0f;
        for (const FieldPrimitiveCase* c : {&left, &right}) {
            const PrimitiveEmitterRef::Float3 p{q[0] - c->translateX, q[1], q[2]};
            d = std::min(d, PrimitiveEmitterRef::Primitive(p, Parameters(*c), twoD).distance);
        }
        return d;
    };
    for (int r = 0; r < kFieldPrimitiveSide; ++r)
        for (int col = 0; col < kFieldPrimitiveSide; ++col) {
            const auto p = FieldTexelPoint(col, r, 0, kFieldPrimitiveSide, kFieldPrimitiveSide, 1);
            const float d = expectedAt({p[0], p[1], 0.0f}, true);
            const FieldTexel& t = flat[size_t(r * kFieldPrimitiveSide + col)];
            // In the flat target all four channels carry the distance; for the volume the loop
            // below checks the first channel.
            for (size_t ch = 0; ch < 4; ++ch) ASSERT_NEAR(t[ch], d, 2e-3) << "2D texel " << col << "," << r;
        }
    for (int s = 0; s < 8; ++s)
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                const auto p = FieldTexelPoint(col, r, s, 8, 8, 8);
                // y is negated as in the 3D shape test, since rows of a volume run the other way.
                const float d = expectedAt({p[0], -p[1], p[2]}, false);
                ASSERT_NEAR(volume[size_t((s * 8 + r) * 8 + col)][0], d, 2e-3) << "3D texel " << col << "," << r << "," << s;
            }
}

TEST_F(FieldPrimitiveEmitterGpuTest, EmitOnceAndAnEffectWithoutTheTechniqueLeaveTheCountAlone)
{
    m_target = Fwd::BorrowFieldTarget(8, 8, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(m_target, nullptr);
    Configure({"gradient", 8, 1.0f, 0.5f, 0.2f, 0, 0.0f});
    // With emit once set, the first call draws and raises the count to 1; the second finds that
    // count and draws nothing.
    m_emitter->m_emitOnce = 1;
    m_target->Clear(0, 0, 0, 0);
    m_emitter->Emit2D(m_context.get(), &m_target, nullptr);
    EXPECT_EQ(m_emitter->m_emissionCount, 1);
    EXPECT_NEAR(ReadField(m_target)[0][3], 0.75f * 0.8f, 2e-3);
    // Cleared again so that a second emission would show up as alpha 0.6 in texel 0.
    m_target->Clear(0, 0, 0, 0);
    m_emitter->Emit2D(m_context.get(), &m_target, nullptr);
    EXPECT_EQ(m_emitter->m_emissionCount, 1);
    EXPECT_NEAR(ReadField(m_target)[0][3], 0.0f, 1e-6);

    // A replacement effect that lacks "EmitPrimitive2D" draws nothing and counts nothing.
    m_emitter->m_emitOnce = 0;
    // Emit once is off and the count is back at 0, so the missing technique is the one thing left
    // that can stop the emission. The target is still zero from the clear above.
    m_emitter->m_emissionCount = 0;
    // `other` keeps the replacement effect alive while the emitter uses it.
    Tessarine::Core::Ref<Fwd::BaseShader> other = Fwd::BaseShader::CreateFromEmbedded("ClearGeneratorShader.fx");
    ASSERT_TRUE(other);
    m_emitter->m_shaderInUse = other.Get();
    m_emitter->Emit2D(m_context.get(), &m_target, nullptr);
    EXPECT_EQ(m_emitter->m_emissionCount, 0);
    EXPECT_NEAR(ReadField(m_target)[0][3], 0.0f, 1e-6);
    // The emitter lives until TearDown, but `other` ends with this test, so the emitter has to let
    // go of the effect first.
    m_emitter->m_shaderInUse = nullptr;
}

} // namespace
