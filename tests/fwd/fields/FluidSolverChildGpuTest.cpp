// Field children acting on a procedural fluid's own solver: a velocity
// affector pushing it directly, and a field emitter copying the same push
// from a flow field of the solver's size, reach the same cells.
#include "FieldTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldFieldEmitterNode.h"
#include "fwd/fields/FieldVelocityAffectorNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/fields/FluidPassSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TessTest {
namespace {

namespace Core = Tessarine::Core;
namespace Gpu = Tessarine::Platform::Gpu;

constexpr int kSolverChildSize = 32;

void SolverChildPush(Fwd::FieldVelocityAffectorNode& push, float x)
{
    push.m_endTime = 100000;
    Core::Matrix44 turn, place;
    turn.SetRotationX(-1.5707964f);
    place.SetTranslation(x, 0, 0);
    push.m_worldMatrix = turn * place;
    for (auto [envelope, value] : {std::pair{&push.m_velocityAmount, 3.0f}, {&push.m_radius, 0.3f},
                                   {&push.m_innerRadius, 0.2f}}) {
        envelope->SetDefault(value);
        envelope->Evaluate(0.0f);
    }
}

class FluidSolverChildGpuTest : public FieldGpuFixture {
protected:
    std::vector<FieldTexel> Act(Fwd::FluidSolverChild& child)
    {
        Fwd::Fluid3DSolver solver;
        solver.SetGridSize(kSolverChildSize, kSolverChildSize, kSolverChildSize, 0, 0, 0);
        solver.m_ownVelocity = Fwd::FluidPass::BorrowVolume(kSolverChildSize, kSolverChildSize, kSolverChildSize,
                                                            Gpu::FORMAT_R16G16B16A16_FLOAT);
        FillFieldVolume(solver.m_ownVelocity, 0.0f);
        Core::Matrix44 identity;
        child.ActOnFluidSolver(solver, m_context.get(), identity, 0.5f);
        std::vector<FieldTexel> texels = ReadField(solver.m_ownVelocity);
        solver.ReleaseFrameResources();
        return texels;
    }
};

TEST_F(FluidSolverChildGpuTest, AFlowFieldsPushReachesTheSolverTexelForTexelWhereTheSamePushActsOnIt)
{
    // The same push (upwards, full within 0.2 of x = 0.5, none past 0.3)
    // acting on the solver directly, and written into a flow field of the
    // solver's size that a field emitter copies into the solver.
    Fwd::FieldVelocityAffectorNode direct;
    SolverChildPush(direct, 0.5f);
    const std::vector<FieldTexel> pushed = Act(direct);

    Fwd::FlowFieldNode flow;
    flow.m_endTime = 100000;
    flow.m_width = flow.m_height = flow.m_depth = kSolverChildSize;
    Fwd::FieldVelocityAffectorNode source;
    SolverChildPush(source, 0.5f);
    flow.AddChild(&source);
    flow.UpdateFlowField(m_context.get());
    const std::vector<FieldTexel> written = ReadField(flow.m_flowVolume);
    Fwd::FieldFieldEmitterNode emitter;
    emitter.m_field.AddLink(&flow);
    const std::vector<FieldTexel> copied = Act(emitter);
    flow.RemoveChild(&source);

    const size_t count = size_t(kSolverChildSize) * kSolverChildSize * kSolverChildSize;
    ASSERT_EQ(pushed.size(), count);
    ASSERT_EQ(written.size(), count);
    ASSERT_EQ(copied.size(), count);
    // The flow field steps by a whole second, the solver by the frame's step.
    const float perSecond = 1.0f / m_context->m_deltaTime;
    int moved = 0, wrongCopy = 0, wrongPlace = 0;
    for (size_t i = 0; i < count; ++i) {
        moved += copied[i][1] > 0.1f ? 1 : 0;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(copied[i][k] - written[i][k]) > 4e-3f && ++wrongCopy <= 3)
                ADD_FAILURE() << "texel " << i << " channel " << k << ": copied " << copied[i][k] << ", the flow "
                              << written[i][k];
            if (std::fabs(copied[i][k] - perSecond * pushed[i][k]) > 0.02f && ++wrongPlace <= 3)
                ADD_FAILURE() << "texel " << i << " channel " << k << ": copied " << copied[i][k] << ", pushed "
                              << pushed[i][k] << " a frame";
        }
    }
    EXPECT_GT(moved, 100) << "the push reaches the solver";
    EXPECT_EQ(wrongCopy, 0) << "an emitter copies a source of its own size texel for texel";
    EXPECT_EQ(wrongPlace, 0) << "and lands where the push acting on the solver does";
}

} // namespace
} // namespace TessTest
