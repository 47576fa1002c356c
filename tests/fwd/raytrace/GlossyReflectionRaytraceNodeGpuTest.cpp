// Glossy reflection raytracer: the strata of its passes, the sample
// directions, its inputs and envelopes, the built-in effect's techniques,
// and the job leaving the lighting alone without a built octree.

#include "FwdTestSupport.h"

#include "fwd/raytrace/GlossyReflectionRaytraceNode.h"
#include "fwd/render/BaseShader.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::GlossyReflectionRaytraceNode;

namespace {

class GlossyReflectionRaytraceNodeGpuTest : public FwdGpuFixture {};

TEST(GlossyReflectionRaytraceNodeTest, PassesDrawTheirStrataAndStopAt128)
{
    struct Case {
        uint32_t samples, pass;
        float x, y, size;
    } cases[] = {
        {8, 0, 0.177f, 0.177f, 0.177f}, {8, 1, 0.530f, 0.177f, 0.177f}, {8, 2, 0.177f, 0.530f, 0.177f},
        {8, 7, 0.530f, 1.237f, 0.177f}, {4, 3, 0.75f, 0.75f, 0.25f},    {1, 0, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        float offset[2], size[2];
        GlossyReflectionRaytraceNode::SampleGridOffset(c.pass, c.samples, offset, size);
        EXPECT_NEAR(offset[0], c.x, 1e-3f) << c.samples << " samples, pass " << c.pass;
        EXPECT_NEAR(offset[1], c.y, 1e-3f) << c.samples << " samples, pass " << c.pass;
        EXPECT_NEAR(size[0], c.size, 1e-3f) << c.samples << " samples";
        EXPECT_EQ(size[0], size[1]);
    }
    GlossyReflectionRaytraceNode node;
    for (auto [samples, passes] : {std::pair{0u, 0u}, {8u, 8u}, {128u, 128u}, {200u, 128u}}) {
        node.m_numSamples = samples;
        EXPECT_EQ(node.GetPassCount(), passes) << samples << " samples";
    }

    float directions[256][4];
    GlossyReflectionRaytraceNode::MakeSampleDirections(directions);
    for (const auto& d : directions) {
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f, 1e-5f);
        EXPECT_GT(d[2], 0.0f);
        EXPECT_EQ(d[3], 1.0f);
    }
    // Point 0 of the sequence is (0, 0): straight up.
    EXPECT_NEAR(directions[0][2], 1.0f, 1e-6f);

    Tessarine::Scenegraph::NodeInputList inputs;
    EXPECT_GE(node.GetNodeInputs(inputs), 3);
    EXPECT_STREQ(inputs[0]->GetName(), "Objects");
    EXPECT_STREQ(inputs[1]->GetName(), "Triangle Octree");
    EXPECT_STREQ(inputs[2]->GetName(), "Skybox");
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 2);
    EXPECT_STREQ(envelopes[0]->GetName(), "Brightness");
    EXPECT_STREQ(envelopes[1]->GetName(), "Envmap Brightness");
}

TEST_F(GlossyReflectionRaytraceNodeGpuTest, TheBuiltInEffectHasEveryPassAndAJobWithoutAnOctreeDoesNothing)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(
        Tessarine::Fwd::BaseShader::CreateFromEmbedded(GlossyReflectionRaytraceNode::kEffectName));
    ASSERT_TRUE(effect);
    for (const char* technique : {"TraceReflectionRay", "GenerateSpans", "TraceReflectionRayAccel"})
        EXPECT_NE(effect->GetTechnique(technique), nullptr) << technique;

    GlossyReflectionRaytraceNode node;
    ASSERT_NE(node.GetSampleDirectionTexture(), nullptr);
    node.SetEffect(effect.Get());
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, -5}, background);
    node.ExecuteJob(m_context.get(), m_manager);
    EXPECT_EQ(node.GetDispatchCount(), 0) << "no triangle octree linked";
    RunFrame();
}

} // namespace
