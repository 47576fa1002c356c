// Whether a node's source is there, as the node-type layer answers it for a
// type whose declaration names the run-time node's question
// (kSourceAvailable): false while nothing is linked, true once the run-time
// input has its source, false again once it is gone; and the node types'
// own answer (true) where a declaration names none.
#include "fwd/rigs/SplineNode.h"
#include "fwdfx/cloners/FwdCloneToProcedurals.h"
#include "fwdfx/cloners/FwdCloneToTransformArray.h"
#include "fwdfx/particles/FwdParticleGPUMeshAttractorNode.h"
#include "fwdfx/particles/FwdParticleGPUPointAffectorNode.h"
#include "fwdfx/particles/FwdParticleGPUSplineAffectorNode.h"
#include "core/system/Ref.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// A type made with its run-time input, which the case links the source to.
struct SourceCase {
    const char* name;
    std::function<Core::Ref<FXBase::Node>(Core::NodeInput*&)> make;
};

template <class T, class Input>
SourceCase Case(const char* name, Input input)
{
    return {name, [input](Core::NodeInput*& link) {
                T* type = new T();
                Core::Ref<FXBase::Node> held(type);
                link = &input(*type);
                return held;
            }};
}

TEST(DeclaredSourceAnswer, TheRuntimeNodesQuestionAnswersWhetherTheSourceIsLinked)
{
    const SourceCase cases[] = {
        Case<FwdParticleGPUPointAffectorNode>(
            "Point Affector", [](FwdParticleGPUPointAffectorNode& t) -> Core::NodeInput& {
                return t.GetAffector().m_pointSource;
            }),
        Case<FwdParticleGPUSplineAffectorNode>(
            "Spline Attractor", [](FwdParticleGPUSplineAffectorNode& t) -> Core::NodeInput& {
                return t.GetAffector().m_splineNode;
            }),
        Case<FwdParticleGPUMeshAttractorNode>(
            "Mesh Attractor", [](FwdParticleGPUMeshAttractorNode& t) -> Core::NodeInput& {
                return t.GetAffector().m_objectNodes;
            }),
        Case<FwdCloneToTransformArray>(
            "Clone To Transform Array", [](FwdCloneToTransformArray& t) -> Core::NodeInput& {
                return t.GetClonerNode().m_transformArraySource;
            }),
    };
    for (const SourceCase& c : cases) {
        Core::NodeInput* input = nullptr;
        Core::Ref<FXBase::Node> type = c.make(input);
        ASSERT_NE(input, nullptr) << c.name;
        EXPECT_FALSE(type->IsSourceAvailable()) << c.name << ": nothing linked";
        // A spline, so that the spline attractor's enabled-spline check holds.
        Fwd::SplineNode source;
        input->AddLink(&source);
        EXPECT_TRUE(type->IsSourceAvailable()) << c.name << ": linked";
        input->ClearLinks();
        EXPECT_FALSE(type->IsSourceAvailable()) << c.name << ": unlinked again";
    }
}

TEST(DeclaredSourceAnswer, ADisabledSplineIsNoSourceOfTheSplineAttractor)
{
    auto* type = new FwdParticleGPUSplineAffectorNode();
    Core::Ref<FXBase::Node> held(type);
    Fwd::SplineNode spline;
    spline.m_enabled = 0;
    type->GetAffector().m_splineNode.AddLink(&spline);
    EXPECT_FALSE(type->IsSourceAvailable());
    type->GetAffector().m_splineNode.ClearLinks();
}

TEST(DeclaredSourceAnswer, ATypeWhoseDeclarationNamesNoQuestionKeepsTheNodeTypesAnswer)
{
    Core::Ref<FXBase::Node> type(new FwdCloneToProcedurals());
    EXPECT_TRUE(type->IsSourceAvailable());
}

} // namespace
