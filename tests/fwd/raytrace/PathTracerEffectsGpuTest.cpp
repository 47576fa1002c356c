// The path tracers' effects compile and hold every technique their nodes
// run; the path tracer alone keeps its counters and traces nothing without
// a built octree.
#include "FwdTestSupport.h"

#include "fwd/raytrace/BidirectionalPathTracer.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"

#include <gtest/gtest.h>

using namespace Tessarine;

using PathTracerEffectsGpuTest = TessTest::FwdGpuFixture;

// Loads the path tracers' embedded effects, looks up the techniques by name, and separately runs a
// path tracer against an octree that was never built. A failed load ends the first test, because
// the effect is dereferenced next, while a missing technique is reported and the loop goes on.
TEST_F(PathTracerEffectsGpuTest, EffectsHoldTheirTechniques)
{
    const struct {
        const char* file;
        std::vector<const char*> techniques;
    } effects[] = {
        {"BidirectionalPathTracer.fx",
         {"CaptureEmissiveTriangles", "BidirTraceEyePaths",
          "BidirTraceEyeToSkyboxPaths", "BidirTraceAmbientOcclusion", "TraceDirectLight"}},
        {"ViewportPathTracerShader.fx", {"GenerateEyeRays", "EmitLightmapResult", "CopyToScreen"}},
        {"LightmapTracer.fx",
         {"BidirAnalyseScreen", "BidirGenerateTriangleEyeRays", "BidirGenerateVertexEyeRays", "CompositeResults",
          "CompositeTriangleResults", "CompositeVertexResults", "CompositeToScreen"}},
    };
    for (const auto& e : effects) {
        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(e.file);
        ASSERT_TRUE(effect) << e.file;
        for (const char* t : e.techniques) EXPECT_NE(effect->GetTechnique(t), nullptr) << e.file << " " << t;
    }
}

TEST_F(PathTracerEffectsGpuTest, NothingIsTracedWithoutABuiltOctree)
{
    Fwd::BidirectionalPathTracer tracer;
    Fwd::TriangleOctree octree;
    const float black[4] = {0, 0, 0, 1};
    BeginFrame({0}, black);
    // The octree pointer is valid but Build was not called, so a null check alone would not stop
    // the trace. With no output buffer, the frame counter stays at 0 and the iteration counter
    // reads 1.
    tracer.Trace(m_context.get(), m_manager, &octree, nullptr, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_EQ(tracer.GetOutputBuffer(), nullptr);
    EXPECT_EQ(tracer.GetIterationCounter(), 1u);
    EXPECT_EQ(tracer.GetFrameCounter(), 0u);
    // The effect is available even though nothing was traced.
    EXPECT_NE(tracer.GetEffect(), nullptr);
}
