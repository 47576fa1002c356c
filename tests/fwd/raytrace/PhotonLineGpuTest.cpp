// The photon visualiser's line stage against a CPU reference: each segment
// record becomes a line that grows along its path at the grow rate from its
// photon's emission time and fades (1 - fade)^2 after it arrives, a faded
// line collapsing onto its origin. Also: the four effects of the family
// compile with the techniques their nodes look up, the emission arithmetic
// (fractional photons carried, pre-roll steps) and the screen dispatch size.
#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/raytrace/CSGRaytracer.h"
#include "fwd/raytrace/LineRenderNode.h"
#include "fwd/raytrace/PhotonVisualiserNode.h"
#include "fwd/render/BaseShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
using Tessarine::Core::Ref;

namespace {

struct PhotonLineHit {
    float origin[3];
    float emissionTime;
    float hit[3];
    float lengthStart;
    float normal[3];
    uint32_t seed;
    float startColour[4];
    float endColour[4];
};
static_assert(sizeof(PhotonLineHit) == 80);

struct PhotonLineRecord {
    float start[3];
    float end[3];
    float startColour[4];
    float endColour[4];
};
static_assert(sizeof(PhotonLineRecord) == 56);

struct PhotonLineTiming {
    float time, growRate, fadeStart, fadeRate;
};

float PhotonLineSaturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The line stage on the CPU, written from the rules, not from the shader.
PhotonLineRecord PhotonLineReference(const PhotonLineHit& h, const PhotonLineTiming& t)
{
    const float age = std::max(t.time - h.emissionTime, 0.0f);
    float seg[3], len2 = 0;
    for (int i = 0; i < 3; ++i) {
        seg[i] = h.hit[i] - h.origin[i];
        len2 += seg[i] * seg[i];
    }
    const float len = std::sqrt(len2);
    const float grow = len > 0 ? PhotonLineSaturate((age * t.growRate - h.lengthStart) / len) : 0.0f;
    const float arrival = t.growRate > 0 ? (h.lengthStart + len) / t.growRate : std::numeric_limits<float>::max();
    const float fade = PhotonLineSaturate((age - arrival - t.fadeStart) / t.fadeRate);
    const float a = (1 - fade) * (1 - fade);
    PhotonLineRecord r{};
    const float startAlpha = a * h.startColour[3], endAlpha = a * h.endColour[3];
    const bool collapsed = startAlpha < 0.0001f && endAlpha < 0.00001f;
    for (int i = 0; i < 3; ++i) {
        r.start[i] = h.origin[i];
        r.end[i] = collapsed ? h.origin[i] : h.origin[i] + seg[i] * grow;
        r.startColour[i] = h.startColour[i];
        r.endColour[i] = h.endColour[i];
    }
    r.startColour[3] = startAlpha;
    r.endColour[3] = endAlpha;
    return r;
}

class PhotonLineGpuTest : public FwdGpuFixture {};

TEST_F(PhotonLineGpuTest, TheFamilysEffectsCompileWithTheTechniquesTheirNodesRun)
{
    struct Case {
        const char* effect;
        std::vector<const char*> techniques;
    };
    const Case cases[] = {
            {"PhotonVisualiserShader.fx",
             {"EmitPhotonRays", "TracePhotonRays", "GeneratePhotonLines", "GeneratePhotonLights"}},
            {"LineRendererShader.fx",
             {"RenderLines", "RenderThickLines", "RenderLinesIndexed", "RenderThickLinesIndexed",
              "RenderThickLinesSmoke", "RenderThickLinesIndexedSmoke", "RenderThickLinesMSAA",
              "RenderThickLinesIndexedMSAA"}},
            {"CSGRaytracer.fx",
             {"GeneratePrimaryRays", "TraceRays", "GenerateAdditionalPrimaryRays", "GenerateFirstBounceRays",
              "TraceReflectionRays", "InterpolateRayResults", "CompositeToScreen"}},
            {"TransparencyRaytracer.fx", {"GeneratePrimaryRays", "TraceRays", "CompositeToScreen"}},
    };
    for (const Case& c : cases) {
        Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(c.effect);
        ASSERT_NE(effect.Get(), nullptr) << c.effect;
        for (const char* technique : c.techniques)
            EXPECT_NE(effect->GetTechnique(technique), nullptr) << c.effect << " " << technique;
    }
}

TEST_F(PhotonLineGpuTest, LinesGrowAlongThePathAndFadeAfterTheyArrive)
{
    Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("PhotonVisualiserShader.fx");
    ASSERT_NE(effect.Get(), nullptr);
    const PhotonLineTiming timing{5.0f, 2.0f, 1.0f, 2.0f};
    // Emitted at time e, starting L along the path, from (0,0,0) to (4,0,0).
    auto segment = [](float e, float lengthStart, float alpha) {
        return PhotonLineHit{{0, 0, 0}, e, {4, 0, 0}, lengthStart, {0, 1, 0}, 7, {1, 0.5f, 0.25f, alpha},
                             {0.9f, 0.45f, 0.2f, alpha * 0.9f}};
    };
    const std::vector<PhotonLineHit> hits = {
            segment(5.0f, 0.0f, 1.0f), // just emitted: no length yet
            segment(4.0f, 0.0f, 1.0f), // half grown
            segment(4.0f, 1.0f, 1.0f), // its front reached 1 of the path: quarter grown from L = 1
            segment(1.0f, 0.0f, 1.0f), // arrived at 3 s, fading from 4 s: half way through the fade
            segment(0.0f, 0.0f, 1.0f), // long gone: collapsed onto its origin
            segment(4.0f, 9.0f, 1.0f), // front not yet at its start
    };
    // The count names one more record than the buffer holds: the extra slot
    // must not be read or written.
    const uint32_t count = uint32_t(hits.size());
    TestMesh buffers;
    auto* hitBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(hitBuffer->Create(count, sizeof(PhotonLineHit), false, false, hits.data()));
    buffers.buffers.emplace_back(hitBuffer);
    const uint32_t counter[4] = {count + 1, 0, 0, 0};
    auto* countBuffer = new D3D11::StructuredBuffer();
    ASSERT_TRUE(countBuffer->Create(4, 4, false, true, counter));
    buffers.buffers.emplace_back(countBuffer);
    auto* lines = new D3D11::StructuredBuffer();
    ASSERT_TRUE(lines->Create(count, sizeof(PhotonLineRecord), false, true, nullptr));
    buffers.buffers.emplace_back(lines);

    namespace OC = Fwd::ObjectCompute;
    OC::Bind(effect.Get(), "PHOTONHITBUFFER", hitBuffer);
    OC::Bind(effect.Get(), "RWPHOTONHITCOUNTBUFFER", countBuffer);
    OC::Bind(effect.Get(), "RWPHOTONLINEBUFFER", lines);
    OC::BindFloat(effect.Get(), "CURRENTTIME", timing.time);
    OC::BindFloat(effect.Get(), "GROWRATE", timing.growRate);
    OC::BindFloat(effect.Get(), "FADESTARTTIME", timing.fadeStart);
    OC::BindFloat(effect.Get(), "FADERATE", timing.fadeRate);
    ASSERT_TRUE(OC::Run(effect.Get(), "GeneratePhotonLines", count + 1));

    const std::vector<PhotonLineRecord> out = ReadStructuredBuffer<PhotonLineRecord>(lines);
    ASSERT_EQ(out.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        const PhotonLineRecord want = PhotonLineReference(hits[i], timing);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out[i].start[k], want.start[k], 1e-5f) << "line " << i;
            EXPECT_NEAR(out[i].end[k], want.end[k], 1e-4f) << "line " << i;
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(out[i].startColour[k], want.startColour[k], 1e-5f) << "line " << i;
            EXPECT_NEAR(out[i].endColour[k], want.endColour[k], 1e-5f) << "line " << i;
        }
    }
    // Spot values of the reference itself, so that both cannot drift together.
    EXPECT_NEAR(out[1].end[0], 2.0f, 1e-4f);
    EXPECT_NEAR(out[2].end[0], 1.0f, 1e-4f);
    EXPECT_NEAR(out[3].startColour[3], 0.25f, 1e-5f);
    EXPECT_NEAR(out[4].end[0], 0.0f, 1e-6f);
    EXPECT_GT(out[4].startColour[0], 0.9f); // a faded line keeps its colour
    EXPECT_NEAR(out[5].end[0], 0.0f, 1e-6f);
}

TEST(PhotonEmissionTest, WholePhotonsAreEmittedAndTheFractionCarried)
{
    // 100 photons a second at 60 frames a second: one or two a frame, the
    // fraction carried from frame to frame (5 in 3 frames).
    float accumulator = 0.0f;
    uint32_t total = 0;
    for (int frame = 0; frame < 3; ++frame) {
        const uint32_t n = Fwd::PhotonVisualiserNode::TakeEmission(accumulator, 100.0f, 1.0f / 60.0f, 1000);
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, 2u);
        accumulator -= float(n);
        total += n;
    }
    EXPECT_NEAR(float(total) + accumulator, 5.0f, 1e-4f);

    struct Case {
        float start, rate, dt;
        uint32_t max, emitted;
        float after;
    };
    const Case cases[] = {
            {0.5f, -100.0f, 0.1f, 1000, 0, 0.0f},  // a negative rate drains to 0
            {0.0f, 1e6f, 1.0f, 1000, 1000, 1e6f},  // never more than the capacity
            {0.0f, std::nanf(""), 1.0f, 1000, 0, 0.0f},
            {0.0f, std::numeric_limits<float>::infinity(), 1.0f, 10, 0, 0.0f},
    };
    for (const Case& c : cases) {
        float a = c.start;
        EXPECT_EQ(Fwd::PhotonVisualiserNode::TakeEmission(a, c.rate, c.dt, c.max), c.emitted) << c.rate;
        EXPECT_FLOAT_EQ(a, c.after) << c.rate;
    }
}

TEST(PhotonEmissionTest, PreRollRunsTenthSecondStepsOnTheFirstFrameOnly)
{
    EXPECT_EQ(Fwd::PhotonVisualiserNode::EmissionSteps(true, 1.0f), 11u);
    EXPECT_EQ(Fwd::PhotonVisualiserNode::EmissionSteps(false, 1.0f), 1u);
    EXPECT_EQ(Fwd::PhotonVisualiserNode::EmissionSteps(true, 0.0f), 1u);
    EXPECT_EQ(Fwd::PhotonVisualiserNode::EmissionSteps(true, std::nanf("")), 1u);
    // A huge pre-roll is a minute's steps, not more.
    EXPECT_EQ(Fwd::PhotonVisualiserNode::EmissionSteps(true, 1e30f), 601u);
}

TEST(LineRendererBlendTest, BlendModesSelectTheirTableEntryUpToTheLast)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {3, 3}, {10, 10}, {12, 10}, {-4, 0}};
    for (const auto& [mode, entry] : cases) EXPECT_EQ(Fwd::LineRenderNode::BlendStateIndex(mode), entry) << mode;
}

TEST(ScreenRaytracerDispatchTest, ScreenDispatchesCoverEveryPixelInGroupsOfEight)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1}, {8, 1}, {9, 2}, {64, 8}, {1000, 125}, {1001, 126}};
    for (const auto& [pixels, groups] : cases)
        EXPECT_EQ(Fwd::OctreeScreenRaytracer::ScreenGroups(pixels), groups) << pixels;
}

} // namespace
