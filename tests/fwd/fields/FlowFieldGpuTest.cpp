// The flow field node on the headless device: the grid's size limits in 2D
// and 3D, a grid that holds only the current frame's affector velocity
// (cleared each update, a time step of 1 whatever the frame's), children
// that are disabled or out of their time range, the change between 2D and
// 3D, each child placed relative to the grid whatever the child before it
// left in the context, and the class effect's techniques.
#include "support/FieldAffectorReference.h"
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"
#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "fwd/render/BaseShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

class FlowFieldGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Made once the device exists: the node's constructor takes its
        // shared quad only from a device.
        m_flow = std::make_unique<Fwd::FlowFieldNode>();
        m_context->BeginFrame();
        m_context->m_deltaTime = 0.02f;
        m_context->m_time = 1.0f;
        m_flow->SetEndTime(1000);
        m_flow->m_worldMatrix.SetIdentity();
        m_push.SetEndTime(1000);
        // Directional along the field's +x everywhere: the affector's z axis
        // turned onto x, a radius far beyond the grid.
        m_push.m_worldMatrix.SetIdentity();
        m_push.m_worldMatrix.m[0][0] = 0;
        m_push.m_worldMatrix.m[0][2] = -1;
        m_push.m_worldMatrix.m[2][0] = 1;
        m_push.m_worldMatrix.m[2][2] = 0;
        m_push.m_spreadAngle.SetValue(0);
        m_push.m_radius.SetValue(1.0e6f);
        m_push.m_velocityAmount.SetValue(0.75f);
        m_flow->AddChild(&m_push);
    }
    void TearDown() override
    {
        if (m_flow) {
            m_flow->RemoveChild(&m_push);
            m_flow->ReleaseFrameResources();
            m_flow.reset();
        }
        FwdGpuFixture::TearDown();
    }

    std::vector<std::array<float, 4>> ReadFlow2D()
    {
        if (!m_flow->m_flowTarget2D) return {};
        return HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), m_flow->m_flowTarget2D->GetTexture()->GetTexture()), 2);
    }

    std::unique_ptr<Fwd::FlowFieldNode> m_flow;
    Fwd::FieldVelocityAffectorNode m_push;
};

TEST_F(FlowFieldGpuTest, SizesAreClampedPerDimensionalityAndTheOtherResourceIsGivenBack)
{
    struct SizeCase {
        int width, height, depth;
        int expectedWidth, expectedHeight, expectedDepth;
        bool volume;
    };
    const SizeCase cases[] = {
        {3000, 0, 1, 2048, 1, 1, false},
        {-5, 3, -2, 1, 3, -2, false},
        {1, 2, 600, 1, 2, 512, true},
        {700, 1, 2, 512, 1, 2, true},
        {8, 4, 1, 8, 4, 1, false},
    };
    for (const SizeCase& c : cases) {
        m_flow->m_width = c.width;
        m_flow->m_height = c.height;
        m_flow->m_depth = c.depth;
        m_flow->UpdateFlowField(m_context.get());
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                                 std::to_string(c.depth);
        EXPECT_EQ(m_flow->m_width, c.expectedWidth) << what;
        EXPECT_EQ(m_flow->m_height, c.expectedHeight) << what;
        EXPECT_EQ(m_flow->m_depth, c.expectedDepth) << what;
        if (c.volume) {
            ASSERT_NE(m_flow->m_flowVolume, nullptr) << what;
            EXPECT_EQ(m_flow->m_flowTarget2D, nullptr) << what;
            EXPECT_EQ(m_flow->m_flowVolume->GetDesc().Width, uint32_t(c.expectedWidth)) << what;
            EXPECT_EQ(m_flow->m_flowVolume->GetDesc().Depth, uint32_t(c.expectedDepth)) << what;
        } else {
            ASSERT_NE(m_flow->m_flowTarget2D, nullptr) << what;
            EXPECT_EQ(m_flow->m_flowVolume, nullptr) << what;
            EXPECT_EQ(m_flow->m_flowTarget2D->GetWidth(), uint32_t(c.expectedWidth)) << what;
            EXPECT_EQ(m_flow->m_flowTarget2D->GetHeight(), uint32_t(c.expectedHeight)) << what;
        }
    }
    // One resource lent at a time: each change gave the last one back.
    EXPECT_EQ(CountLent(*m_device->GetRenderTargetCache()), 1);
}

TEST_F(FlowFieldGpuTest, EachUpdateHoldsOnlyThisFramesAffectorsWithAStepOfOne)
{
    m_flow->m_width = m_flow->m_height = 8;
    struct FrameCase {
        const char* name;
        bool enabled;
        int startHundredths;
        float expectedX;
    };
    const FrameCase cases[] = {
        // Amount x time step 1, not x 0.02, and not added to the last frame's.
        {"first update", true, 0, 0.75f},
        {"second update", true, 0, 0.75f},
        {"disabled affector", false, 0, 0.0f},
        {"affector not yet started", true, 500, 0.0f},
    };
    for (const FrameCase& c : cases) {
        m_push.m_enabled = c.enabled;
        m_push.SetStartTime(c.startHundredths);
        m_flow->UpdateFlowField(m_context.get());
        EXPECT_FLOAT_EQ(m_context->m_deltaTime, 0.02f) << c.name << ": the step is restored";
        const auto texels = ReadFlow2D();
        ASSERT_EQ(texels.size(), size_t(64)) << c.name;
        for (const auto& t : texels) {
            EXPECT_NEAR(t[0], c.expectedX, 2e-3f) << c.name;
            EXPECT_NEAR(t[1], 0.0f, 2e-3f) << c.name;
        }
    }
}

TEST_F(FlowFieldGpuTest, ASecondAffectorIsPlacedRelativeToTheGridNotToTheFirst)
{
    // A sink of radius 0.5 at the grid's centre after the push: the cells
    // more than a cell inside it stop, the others keep the push. (A circle is
    // a slab 0.2 thick, so only cells smaller than 0.1 have a deep inside.)
    Fwd::FieldPrimitiveCollisionAffectorNode sink;
    sink.SetEndTime(1000);
    sink.m_worldMatrix.SetIdentity();
    sink.m_radiusOuter.SetValue(0.5f);
    sink.m_collisionVelocity.SetValue(0.0f);
    m_flow->AddChild(&sink);
    m_flow->m_width = m_flow->m_height = 32;
    m_flow->UpdateFlowField(m_context.get());
    m_flow->RemoveChild(&sink);
    const auto texels = ReadFlow2D();
    ASSERT_EQ(texels.size(), size_t(1024));
    EXPECT_NEAR(texels[size_t(16 * 32 + 16)][0], 0.0f, 2e-3f); // the centre
    EXPECT_NEAR(texels[size_t(13 * 32 + 14)][0], 0.0f, 2e-3f);
    EXPECT_NEAR(texels[size_t(1 * 32 + 1)][0], 0.75f, 2e-3f); // a corner
    EXPECT_NEAR(texels[size_t(16 * 32 + 31)][0], 0.75f, 2e-3f);
}

TEST_F(FlowFieldGpuTest, AParticleAffectorWritesIntoATwoDimensionalFlowOnly)
{
    m_flow->RemoveChild(&m_push);
    Fwd::ParticleGPUVelocityAffectorNode particles;
    particles.SetEndTime(1000);
    particles.m_worldMatrix.SetIdentity();
    particles.m_velocityMode = Fwd::ParticleGPUVelocityAffectorNode::kRepel;
    particles.m_radius.SetValue(100.0f);
    particles.m_velocityAmount.SetValue(1.0f);
    m_flow->AddChild(&particles);
    for (int depth : {1, 4}) {
        m_flow->m_width = m_flow->m_height = 4;
        m_flow->m_depth = depth;
        m_flow->UpdateFlowField(m_context.get());
        const auto texels =
            depth == 1 ? ReadFlow2D()
                       : HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), m_flow->m_flowVolume->GetTexture(), 0));
        ASSERT_FALSE(texels.empty()) << depth;
        float largest = 0.0f;
        for (const auto& t : texels) largest = std::max({largest, std::fabs(t[0]), std::fabs(t[1]), std::fabs(t[2])});
        if (depth == 1) EXPECT_GT(largest, 0.1f) << "a 2D flow field takes the particle affector's push";
        else EXPECT_EQ(largest, 0.0f) << "a 3D flow field leaves particle affectors out";
    }
    m_flow->RemoveChild(&particles);
    m_flow->AddChild(&m_push);
}

TEST_F(FlowFieldGpuTest, AVolumeFlowFieldTakesTheAffectorsThreeDimensionalPass)
{
    m_flow->m_width = m_flow->m_height = 4;
    m_flow->m_depth = 3;
    m_flow->UpdateFlowField(m_context.get());
    ASSERT_NE(m_flow->m_flowVolume, nullptr);
    const auto texels = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), m_flow->m_flowVolume->GetTexture(), 0));
    ASSERT_EQ(texels.size(), size_t(4 * 4 * 3));
    for (const auto& t : texels) {
        EXPECT_NEAR(t[0], 0.75f, 2e-3f);
        EXPECT_NEAR(t[2], 0.0f, 2e-3f);
        EXPECT_NEAR(t[3], 0.0f, 2e-3f);
    }
}

TEST_F(FlowFieldGpuTest, TheClassEffectIsSharedAndOffersBothTechniques)
{
    Fwd::BaseShader* first = Fwd::FlowFieldNode::AcquireClassEffect();
    Fwd::BaseShader* second = Fwd::FlowFieldNode::AcquireClassEffect();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first->GetTechnique("RenderField2D"), nullptr);
    EXPECT_NE(first->GetTechnique("RenderBoundingBox"), nullptr);
    Fwd::FlowFieldNode::ReleaseClassEffect(second);
    EXPECT_EQ(second, nullptr);
    Fwd::FlowFieldNode::ReleaseClassEffect(first);
}

} // namespace
