// The viewport path tracer's refinement rules (restart, trace, refresh of
// the lightmap) and its affecting-object mask without links.
#include "fwd/raytrace/ViewportPathTracerNode.h"

#include <gtest/gtest.h>

using namespace Tessarine;
using VPT = Tessarine::Fwd::ViewportPathTracerNode;

TEST(ViewportPathTracerRules, RefinementModes)
{
    // Mode 1 stops tracing at the maximum; mode 2 restarts there; mode 0
    // never stops. Time 0 of the timeline always restarts.
    const struct {
        int32_t mode;
        uint32_t counter;
        float time;
        bool restart;
        bool trace;
    } cases[] = {
        {VPT::kInfinite, 0, 0.0f, true, true},
        {VPT::kInfinite, 500, 1.0f, false, true},
        {VPT::kFixedIterations, 99, 1.0f, false, true},
        {VPT::kFixedIterations, 100, 1.0f, false, false},
        {VPT::kFixedIterationsThenReset, 99, 1.0f, false, true},
        {VPT::kFixedIterationsThenReset, 100, 1.0f, true, true},
        {VPT::kFixedIterations, 100, 0.005f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " counter " << c.counter << " time " << c.time);
        EXPECT_EQ(VPT::ShouldRestart(c.time, c.mode, c.counter, 100), c.restart);
        EXPECT_EQ(VPT::ShouldTrace(c.mode, c.counter, 100), c.trace);
    }
}

TEST(ViewportPathTracerRules, LightmapRefreshWaitsForTheMinimumVisibleIterations)
{
    // Min visible 10, max 100: written at the first job (none yet), then
    // only past 10, and again near the maximum.
    EXPECT_TRUE(VPT::ShouldEmit(false, 0, 10, 100));
    for (uint32_t counter : {1u, 5u, 10u}) EXPECT_FALSE(VPT::ShouldEmit(true, counter, 10, 100)) << counter;
    EXPECT_TRUE(VPT::ShouldEmit(true, 11, 10, 100));
    EXPECT_TRUE(VPT::ShouldEmit(true, 5, 10, 6));
    EXPECT_TRUE(VPT::ShouldEmit(true, 1, 0, 100));
}

TEST(ViewportPathTracerRules, NoObjectLinksAffectEveryObject)
{
    VPT node;
    EXPECT_EQ(VPT::AffectingObjectMask(node.m_objects, nullptr), 0xFFFFFFFFu);
    // Inputs and envelopes in the order the document sees them.
    Scenegraph::NodeInputList inputs;
    EXPECT_GE(node.GetNodeInputs(inputs), 7);
    const char* names[] = {"Objects", "Triangle Octree", "Bounding Box", "Skybox", "Camera", "Affecting Lights",
                           "Excluded Lights"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(inputs[i]->GetName(), names[i]);
    Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(node.GetEnvelopes(envelopes), 5);
    EXPECT_STREQ(envelopes[2]->GetName(), "Emissive Surface Intensity Scale");
    EXPECT_EQ(envelopes[2]->GetDefaultValue(), 1.0f);
    EXPECT_EQ(envelopes[1]->GetDefaultValue(), 0.0f);
}
