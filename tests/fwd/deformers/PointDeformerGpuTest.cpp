// The point deformer on the GPU, with one source point (a particle of a
// particle system) so that every cell's first candidate is that point: the
// vertices move against a CPU form of the weights (distance falloff and
// power, the point's alpha, the normal direction weight) in the three
// modes, never past the point when attracted; each axis is clamped to "Max
// Displacement"; colours blend towards the point's colour or the fixed one
// and are rewritten unchanged where nothing wins; without a source nothing
// moves; a grid without extent still works; particles below the deformer
// move against its latest grid; a displacement amount that is not a number
// is logged and moves nothing.
#include "FwdTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "core/renderer/ExrWriter.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deformers/PointDeformerNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "support/LogCapture.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::DeformerBuffers;
using Tessarine::Fwd::PointDeformerNode;
namespace OC = Tessarine::Fwd::ObjectCompute;

namespace {

using PointF4 = std::array<float, 4>;
using PointF3 = std::array<float, 3>;

// The source point, its colour (red, half green, no blue) and alpha.
const PointF3 kPointAt = {0.0f, 0.0f, 1.0f};

// Packs two 16-bit floats into one word, a in the low half and b in the high half, so
// PointHalves(1.0f, 0.0f) is 0x00003C00. The cast comes before the shift so that b's sign bit can
// reach bit 31 in unsigned arithmetic.
uint32_t PointHalves(float a, float b) { return Tessarine::Core::FloatToHalf(a) | (uint32_t(Tessarine::Core::FloatToHalf(b)) << 16); }

// Cases are built by aggregate initialisation, so the order of these members is part of the case
// lists below. Members a case leaves out keep their defaults, under which the limit of 10 has no
// effect on the fixture, whose vertices lie at most 3 from the point.
struct PointCase {
    const char* what;
    int32_t mode = PointDeformerNode::kAttract;
    int32_t colourMode = PointDeformerNode::kPointColour;
    float amount = 1.0f, maxDisplacement = 10.0f, distance = 2.0f, power = 1.0f, facingWeight = 0.0f, blend = 1.0f;
    float alpha = 1.0f;
};

class PointDeformerGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    // A particle system holding the source point with the given alpha and
    // a second particle, dead far away unless placed.
    std::unique_ptr<Tessarine::Fwd::ParticleGPUNode> MakeSource(float alpha, const PointF3* second = nullptr)
    {
        auto system = std::make_unique<Tessarine::Fwd::ParticleGPUNode>();
        system->SetParticleCount(2);
        Tessarine::Fwd::ParticleGPUBufferSet& set = *system->GetBufferSet();
        EXPECT_TRUE(set.Allocate(2));
        float positionLife[8] = {kPointAt[0], kPointAt[1], kPointAt[2], 1.0f, 0.3f, 0.3f, 0.3f, -1.0f};
        if (second) {
            std::copy(second->begin(), second->end(), positionLife + 4);
            positionLife[7] = 1.0f;
        }
        // Two words of halves per particle, in the order red, blue, green, alpha: the first word
        // pairs 1.0 with 0.0 and the second 0.5 with alpha. Writing them in plain RGBA order would
        // swap green and blue.
        const uint32_t shaded[4] = {PointHalves(1.0f, 0.0f), PointHalves(0.5f, alpha), PointHalves(1, 1), PointHalves(1, 1)};
        Ref<D3D11::StructuredBuffer> p(OC::Make(2, 16, positionLife));
        Ref<D3D11::StructuredBuffer> c(OC::Make(2, 8, shaded));
        OC::Copy(set.m_positionLife, p);
        OC::Copy(set.m_shadedColour, c);
        // The caller owns the system while a deformer links to it by raw pointer, so the tests
        // declare the source before the deformer and the deformer is destroyed first.
        return system;
    }

    // Puts a case on the deformer, except its alpha, which belongs to the source point: the same
    // case's alpha has to go to MakeSource, or Reference computes with a different one.
    static void Configure(PointDeformerNode& d, const PointCase& c)
    {
        d.m_displacementMode = c.mode;
        d.m_colourMode = c.colourMode;
        d.m_displacementAmount.SetValue(c.amount);
        d.m_maxDisplacement.SetValue(c.maxDisplacement);
        d.m_pointFalloffDistance.SetValue(c.distance);
        d.m_pointFalloffPower.SetValue(c.power);
        d.m_normalDirectionWeight.SetValue(c.facingWeight);
        d.m_colourBlendAmount.SetValue(1.0f);
        d.m_blendAmount.SetValue(c.blend);
        d.m_falloffEnabled = 0;
        // The same fixed colour stands in Reference; the two arrays have to change together.
        const float fixed[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(fixed, fixed + 4, d.m_pointColour);
    }

    struct Mesh {
        std::vector<PointF4> positions, normals;
        std::vector<uint32_t> colours;
    };

    Mesh Run(PointDeformerNode& d, const Mesh& in)
    {
        const uint32_t n = uint32_t(in.positions.size());
        Ref<D3D11::StructuredBuffer> p(OC::Make(n, 16, in.positions.data(), true));
        Ref<D3D11::StructuredBuffer> nb(OC::Make(n, 16, in.normals.data()));
        Ref<D3D11::StructuredBuffer> c(OC::Make(n, 4, in.colours.data(), true));
        DeformerBuffers buffers;
        buffers.m_positions = p;
        buffers.m_normals = nb;
        buffers.m_colours = c;
        d.DeformMesh(m_context.get(), buffers);
        Mesh out = in;
        out.positions = ReadStructuredBuffer<PointF4>(p);
        out.colours = ReadStructuredBuffer<uint32_t>(c);
        return out;
    }

    // Vertices in front of the point (normals towards it) and one behind
    // (normal away), at distances 0.5, 1, 1.5 and 3.
    static Mesh Fixture()
    {
        Mesh m;
        // The fourth vertex is 3 from the point, beyond the default reach of 2, so it has to come
        // back unchanged. The last vertex sits at distance 1 with its normal pointing away from
        // the point, for the normal direction weight.
        m.positions = {{0, 0, 0.5f, 1}, {0, 1, 1, 1}, {1.5f, 0, 1, 1}, {0, 0, 4, 1}, {0, 0, 0, 1}};
        m.normals = {{0, 0, 1, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}};
        m.colours.assign(m.positions.size(), 0xFF404040u);
        return m;
    }

    // What one vertex becomes: its position and its colour word.
    static std::pair<PointF3, uint32_t> Reference(const PointCase& c, const PointF4& v, const PointF4& n, uint32_t word)
    {
        // Traced for "attract" and the first vertex, (0, 0, 0.5): distance 0.5 of 2 gives a weight
        // of 0.75, the offset of 0.5 becomes a move of 0.375 and the vertex ends at z 0.875. Its
        // red goes from 64 to 207.
        const PointF3 d = {kPointAt[0] - v[0], kPointAt[1] - v[1], kPointAt[2] - v[2]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const PointF3 dir = dist > 0 ? PointF3{d[0] / dist, d[1] / dist, d[2] / dist} : d;
        const float cosine = dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2];
        // 0 when the point is in front and -1 when it is behind, with a short ramp between: a
        // cosine of 0.05 gives -0.5, and 0.1 or more gives 0. At a facing weight of 1 the factor
        // below is then 1 in front and 0 behind.
        const float facing = std::clamp(10.0f * cosine, 0.0f, 1.0f) - 1.0f;
        // The floors of 0.001 on distance and power keep a setting of 0 usable. A reach of 0
        // leaves every fixture vertex at weight 0, and a power of 0 gives the first vertex 0.75 to
        // the power 0.001, about 0.9997.
        const float near = 1.0f - std::clamp(dist / std::max(c.distance, 0.001f), 0.0f, 1.0f);
        const float fall = near > 0 ? std::pow(near, std::max(c.power, 0.001f)) : 0.0f;
        const float w = (1.0f + std::clamp(c.facingWeight, 0.0f, 1.0f) * facing) * fall * c.alpha;
        PointF3 out = {v[0], v[1], v[2]};
        uint32_t colour = word;
        // A vertex with no weight keeps its word bit for bit instead of passing through floats and
        // the truncation below.
        if (w > 0) {
            for (int k = 0; k < 3; ++k) {
                // Attraction and repulsion use the whole offset, not its unit direction, so the
                // weight is the share of the way travelled: at amount 1 an attracted vertex cannot
                // go beyond the point.
                const float e = c.mode == 0 ? n[size_t(k)] : (c.mode == 1 ? d[size_t(k)] : -d[size_t(k)]);
                // Each axis is limited on its own and before the blend amount is applied. With
                // amount 3 and a limit of 0.2 the first vertex would be repelled by 3 * 0.75 * 0.5
                // = 1.125 and moves 0.2.
                const float moved = std::clamp(c.amount * w * e, -c.maxDisplacement, c.maxDisplacement);
                out[size_t(k)] += moved * c.blend;
            }
            const float point[4] = {1.0f, 0.5f, 0.0f, c.alpha};
            const float fixed[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            const float* k = c.colourMode == 0 ? point : fixed;
            // The colour's alpha scales the blend as well. With the point's colour it counts
            // twice, since w already holds the point's alpha.
            const float b = std::clamp(k[3] * w, 0.0f, 1.0f);
            colour = 0;
            for (int ch = 0; ch < 4; ++ch) {
                const float c0 = float((word >> (8 * ch)) & 255u) / 255.0f;
                // Red, green and blue head for the colour itself, alpha for the colour's alpha
                // times the weight: at weight 0.75 an opaque vertex goes to 1 + 0.75 * (0.75 - 1)
                // = 0.8125.
                const float kc = ch == 3 ? k[3] * w : k[ch];
                const float value = std::clamp(c0 + b * (kc - c0), 0.0f, 1.0f);
                // Truncated, not rounded: 0.8125 * 255 = 207.19 becomes 207. The test compares the
                // words exactly, so the conversion here has to give the same result as the
                // shader's.
                colour |= uint32_t(value * 255.0f) << (8 * ch);
            }
        }
        return {out, colour};
    }
};

TEST_F(PointDeformerGpuTest, VerticesMoveAndTakeColoursAsTheirReferenceSays)
{
    const PointCase cases[] = {
        {"attract", PointDeformerNode::kAttract},
        {"repel", PointDeformerNode::kRepel},
        {"displace along the normal", PointDeformerNode::kDisplace},
        {"power 0 acts at full weight inside the distance", PointDeformerNode::kAttract, 0, 1, 10, 2, 0},
        {"a distance of 0 reaches almost nothing", PointDeformerNode::kAttract, 0, 1, 10, 0},
        {"max displacement clamps each axis", PointDeformerNode::kRepel, 0, 3, 0.2f},
        {"the normal direction weight ignores points behind", PointDeformerNode::kAttract, 0, 1, 10, 2, 1, 1},
        {"weights above 1 act as 1", PointDeformerNode::kAttract, 0, 1, 10, 2, 1, 5},
        {"fixed colour, half blend", PointDeformerNode::kAttract, PointDeformerNode::kFixedColour, 1, 10, 2, 2, 0, 0.5f},
        {"a point of alpha 0 never acts", PointDeformerNode::kAttract, 0, 1, 10, 2, 1, 0, 1, 0.0f},
    };
    const Mesh mesh = Fixture();
    for (const PointCase& c : cases) {
        auto source = MakeSource(c.alpha);
        PointDeformerNode deformer;
        Configure(deformer, c);
        deformer.m_pointSource.AddLink(source.get());
        const Mesh out = Run(deformer, mesh);
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const auto [position, colour] = Reference(c, mesh.positions[i], mesh.normals[i], mesh.colours[i]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.positions[i][size_t(k)], position[size_t(k)], 2e-5f) << c.what << " " << i;
            EXPECT_EQ(out.colours[i], colour) << c.what << " " << i;
        }
    }
}

TEST_F(PointDeformerGpuTest, Float4ColoursBlendAsWordsDo)
{
    // Geometry nodes keep their colours as float4 records.
    const PointCase c{"attract"};
    const Mesh mesh = Fixture();
    auto source = MakeSource(1.0f);
    PointDeformerNode deformer;
    Configure(deformer, c);
    deformer.m_pointSource.AddLink(source.get());
    const uint32_t n = uint32_t(mesh.positions.size());
    std::vector<PointF4> colours(n);
    for (uint32_t i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) colours[i][size_t(k)] = float((mesh.colours[i] >> (8 * k)) & 255u) / 255.0f;
    Ref<D3D11::StructuredBuffer> p(OC::Make(n, 16, mesh.positions.data(), true));
    Ref<D3D11::StructuredBuffer> nb(OC::Make(n, 16, mesh.normals.data()));
    // Sixteen bytes an element instead of four is all that differs from Run's colour buffer; no
    // format is set on the buffers.
    Ref<D3D11::StructuredBuffer> cb(OC::Make(n, 16, colours.data(), true));
    DeformerBuffers buffers;
    buffers.m_positions = p;
    buffers.m_normals = nb;
    buffers.m_colours = cb;
    deformer.DeformMesh(m_context.get(), buffers);
    const auto out = ReadStructuredBuffer<PointF4>(cb);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t word = Reference(c, mesh.positions[i], mesh.normals[i], mesh.colours[i]).second;
        // Reference cuts its channels down to whole steps of 1/255 while the float records keep
        // the fraction, so the two may lie up to one step apart.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[i][size_t(k)], float((word >> (8 * k)) & 255u) / 255.0f, 1.0f / 255.0f) << i << "." << k;
    }
}

TEST_F(PointDeformerGpuTest, AttractionNeverPassesThePoint)
{
    PointCase c{"attract"};
    // With a reach of 1 just the first vertex, at distance 0.5, is inside; the others have to stay
    // where they are.
    c.distance = 1.0f;
    const Mesh mesh = Fixture();
    auto source = MakeSource(1.0f);
    PointDeformerNode deformer;
    Configure(deformer, c);
    deformer.m_pointSource.AddLink(source.get());
    const Mesh out = Run(deformer, mesh);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        float before = 0, after = 0;
        for (int k = 0; k < 3; ++k) {
            before += std::pow(mesh.positions[i][size_t(k)] - kPointAt[size_t(k)], 2.0f);
            after += std::pow(out.positions[i][size_t(k)] - kPointAt[size_t(k)], 2.0f);
        }
        EXPECT_LE(after, before + 1e-6f) << i;
        // The same side of the point: the move is a fraction of the way.
        EXPECT_GE((out.positions[i][2] - kPointAt[2]) * (mesh.positions[i][2] - kPointAt[2]), -1e-6f) << i;
    }
    EXPECT_NEAR(out.positions[0][2], 0.5f + 0.5f * 0.5f, 1e-5f) << "half way at half the distance";
}

TEST_F(PointDeformerGpuTest, WithoutASourceOrWithABadAmountNothingMoves)
{
    const Mesh mesh = Fixture();
    PointDeformerNode alone;
    Configure(alone, PointCase{"no source"});
    const Mesh untouched = Run(alone, mesh);
    EXPECT_EQ(untouched.positions, mesh.positions);
    EXPECT_EQ(untouched.colours, mesh.colours);

    LogCapture log;
    auto source = MakeSource(1.0f);
    PointDeformerNode bad;
    Configure(bad, PointCase{"not a number"});
    // Set after Configure, which writes the amount of the case.
    bad.m_displacementAmount.SetValue(std::numeric_limits<float>::quiet_NaN());
    bad.m_pointSource.AddLink(source.get());
    const Mesh out = Run(bad, mesh);
    // The second run has to stay silent: the count of 1 below covers both runs.
    Run(bad, mesh);
    EXPECT_EQ(out.positions, mesh.positions);
    size_t reports = 0;
    for (const LogRecord& record : log.Records()) reports += record.message.find("is not a number") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

TEST_F(PointDeformerGpuTest, AGridWithoutExtentStillPicksAPoint)
{
    // Points 0.2 apart on every axis: both corners of the grid meet.
    const PointF3 second = {kPointAt[0] + 0.2f, kPointAt[1] + 0.2f, kPointAt[2] + 0.2f};
    auto source = MakeSource(1.0f, &second);
    PointDeformerNode deformer;
    Configure(deformer, PointCase{"attract"});
    deformer.m_pointSource.AddLink(source.get());
    const Mesh mesh = Fixture();
    const Mesh out = Run(deformer, mesh);
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(out.positions[i][size_t(k)])) << i;
    // Holds whichever point is picked: towards the first the vertex moves 0.375 along z, towards
    // the second about 0.436.
    EXPECT_GT(out.positions[0][2], mesh.positions[0][2] + 0.1f) << "pulled towards the points";
}

TEST_F(PointDeformerGpuTest, ParticlesMoveAgainstTheLatestGrid)
{
    auto source = MakeSource(1.0f);
    PointDeformerNode deformer;
    PointCase c{"attract"};
    Configure(deformer, c);
    deformer.m_pointSource.AddLink(source.get());
    Tessarine::Fwd::ParticleGPUNode target;
    target.SetParticleCount(3);
    Tessarine::Fwd::ParticleGPUBufferSet& set = *target.GetBufferSet();
    ASSERT_TRUE(set.Allocate(3));
    const float positionLife[12] = {0, 0, 0, 1, 0, 0, 0.5f, 1, 5, 5, 5, 1};
    Ref<D3D11::StructuredBuffer> p(OC::Make(3, 16, positionLife));
    OC::Copy(set.m_positionLife, p);
    set.m_displacement->ClearUnorderedAccessView(0);

    deformer.DeformParticles(m_context.get(), &set);
    const auto before = ReadStructuredBuffer<uint32_t>(set.m_displacement);
    for (uint32_t w : before) EXPECT_EQ(w, 0u) << "no mesh run yet: no grid, nothing moves";

    Run(deformer, Fixture());
    deformer.DeformParticles(m_context.get(), &set);
    const auto words = ReadStructuredBuffer<uint32_t>(set.m_displacement);
    // Two words of halves per particle: x and z in the first, y in the low half of the second. Z
    // is thus the upper half of word 2 * i.
    auto z = [&](uint32_t i) { return Tessarine::Core::HalfToFloat(uint16_t(words[2 * i] >> 16)); };
    // The deformer's Y axis is the particles' normal; attraction pulls
    // along the offset: weight (1 - d / 2) times d.
    EXPECT_NEAR(z(0), 0.5f * 1.0f, 2e-3f);
    EXPECT_NEAR(z(1), 0.75f * 0.5f, 2e-3f);
    EXPECT_EQ(words[4], 0u) << "out of reach";
    EXPECT_EQ(words[5], 0u);
}

} // namespace
