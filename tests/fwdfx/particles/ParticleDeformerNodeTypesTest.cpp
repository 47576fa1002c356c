// The "Particle Mesh Deformer" and "Particle Bone Deformer" node types:
// what each pushes into its run-time particle system (envelopes bound
// under their own names, plain settings copied), their editor answers, and
// how the document's events drive the simulation: a time event at the
// start or far from the simulation's time restarts it, leaving the range
// clears it without a fresh start, a state reset restarts it.
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwdfx/particles/FwdParticleBoneDeformerNode.h"
#include "fwdfx/particles/FwdParticleMeshDeformerNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Lets a unique_ptr give up its node through Release() instead of delete, so the node itself
// decides how its lifetime ends.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Owns a node that a test creates with new. References taken from the node, such as the run-time
// deformer, must not outlive this holder.
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

// Writes channel 0 of a number property. The fatal check leaves only this helper, not the calling
// test, so after a wrong name the test goes on with the old value and reports further failures.
void Set(FXBase::Node& node, const char* group, const char* name, float value)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(property, nullptr) << group << "/" << name;
    property->SetChannelValue(value, 0);
}

// Evaluate has to come first: GetValue takes no time and returns the result of the last
// evaluation, here the one at time 0.
float Value(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

// Works without a document or a frame. The test creates the node itself and calls ApplyProperties
// by hand to push the properties into the run-time deformer.
TEST(ParticleDeformerNodeTypes, TheMeshDeformerPushesItsSimulationAndDeformation)
{
    Held<FwdParticleMeshDeformerNode> node(new FwdParticleMeshDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Particle Mesh Deformer");
    Fwd::ParticleMeshDeformerNode& runtime = node->GetDeformerNode();
    // Pushes once before anything is set, so the four checks that follow see the defaults.
    node->ApplyProperties(node->GetSceneNode());
    // The node type's defaults, not the run-time node's.
    EXPECT_FLOAT_EQ(Value(runtime.m_deformerAmount), 1.0f);
    EXPECT_FLOAT_EQ(Value(runtime.m_terminalVelocity), 1000000.0f);
    EXPECT_EQ(runtime.m_subdivisionLevel, 100);
    EXPECT_EQ(runtime.m_weightMapIndex, 0);

    Set(*node, "Attributes", "Physics Velocity Dampening", 0.25f);
    // The stored 3 must arrive as 1 in m_fixedUpdateEnabled, so this setting is reduced to a flag
    // on its way and not copied as a number.
    Set(*node, "Attributes", "Fixed Update Rate Enabled", 3);
    Set(*node, "Attributes", "Fixed Update Framerate", 24);
    Set(*node, "Attributes", "Motion Smoothing", 0.1f);
    Set(*node, "Deformer", "Deformer Amount", 0.5f);
    Set(*node, "Deformer", "Deformer Velocity Amount", 2);
    Set(*node, "Deformer", "Apply After Subdivision", 1);
    Set(*node, "Deformer", "Subdivision Level", 2);
    // A weight map the mesh may not have is pushed as it is.
    Set(*node, "Deformer", "Weightmap", 7);
    // Set writes to the property alone, so a second push is made before the new values are read
    // from the run-time node.
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_FLOAT_EQ(Value(runtime.m_physicsVelocityDampening), 0.25f);
    EXPECT_FLOAT_EQ(Value(runtime.m_fixedUpdateRate), 24.0f);
    EXPECT_FLOAT_EQ(Value(runtime.m_motionSmoothing), 0.1f);
    EXPECT_FLOAT_EQ(Value(runtime.m_deformerAmount), 0.5f);
    EXPECT_FLOAT_EQ(Value(runtime.m_deformerVelocityAmount), 2.0f);
    EXPECT_EQ(runtime.m_fixedUpdateEnabled, 1);
    EXPECT_EQ(runtime.m_applyAfterSubdivision, 1);
    EXPECT_EQ(runtime.GetSubdivisionLevel(), 2);
    EXPECT_EQ(runtime.m_weightMapIndex, 7);

    struct Case {
        const char* group;
        const char* name;
        int32_t widget;
    } cases[] = {{"Attributes", "Fixed Update Rate Enabled", PropertyRequest::WIDGET_DROPDOWN},
                 {"Deformer", "Weightmap", PropertyRequest::WIDGET_DROPDOWN},
                 {"Deformer", "Apply After Subdivision", PropertyRequest::WIDGET_CHECKBOX}};
    // The return value of DescribeProperty is asserted as well, so a property the node does not
    // answer for stops the test before its widget kind is read.
    for (const Case& c : cases) {
        PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, node->FindProperty(c.group, c.name));
        ASSERT_TRUE(node->DescribeProperty(request)) << c.name;
        EXPECT_EQ(request.m_widgetKind, c.widget) << c.name;
    }
    // No object links the deformer: only "<None>".
    PropertyRequest maps(PropertyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Deformer", "Weightmap"));
    ASSERT_TRUE(node->DescribeProperty(maps));
    // The size check is fatal because the next line indexes the first entry.
    ASSERT_EQ(maps.m_listEntries.size(), 1u);
    EXPECT_EQ(maps.m_listEntries[0].m_displayText, "<None>");
    // Both shader slots must accept exactly one resource type, and the same one.
    for (const char* shader : {"Shader", "Emitter Shader"}) {
        PropertyRequest kinds(PropertyRequest::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", shader));
        ASSERT_TRUE(node->DescribeProperty(kinds)) << shader;
        ASSERT_EQ(kinds.m_allowedResourceTypes.size(), 1u);
        EXPECT_EQ(kinds.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
    }
}

// "Deformer Amount" is left unset here, so its expected 1 is the node type's default, while the
// other values come from the Set calls.
TEST(ParticleDeformerNodeTypes, TheBoneDeformerPushesItsRotationsAndSourceMode)
{
    Held<FwdParticleBoneDeformerNode> node(new FwdParticleBoneDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Particle Bone Deformer");
    Fwd::ParticleBoneDeformerNode& runtime = node->GetDeformerNode();
    Set(*node, "Deformer", "Rotation Velocity Amount", 3);
    Set(*node, "Deformer", "Rotation Randomness", 0.5f);
    Set(*node, "Deformer", "Sub-Bone Separation Start", 1.5f);
    // FindProperty is given this exact spelling. If the property were registered under another
    // one, Set would report it as not found.
    Set(*node, "Deformer", "Sub-Bone Separation Randomess", 0.25f);
    Set(*node, "Deformer", "Source Mode", 1);
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_FLOAT_EQ(Value(runtime.m_deformerAmount), 1.0f);
    EXPECT_FLOAT_EQ(Value(runtime.m_rotationVelocityAmount), 3.0f);
    // The property's name and the envelope's differ.
    EXPECT_STREQ(runtime.m_rotationRandomness.GetName(), "Rotation Randomess");
    EXPECT_FLOAT_EQ(Value(runtime.m_rotationRandomness), 0.5f);
    EXPECT_FLOAT_EQ(Value(runtime.m_subBoneSeparationStart), 1.5f);
    EXPECT_FLOAT_EQ(Value(runtime.m_subBoneSeparationRandomness), 0.25f);
    // The stored 1 selects mesh chunks, which agrees with the text at index 1 of the editor list
    // checked below.
    EXPECT_EQ(runtime.m_sourceMode, Fwd::ParticleBoneDeformerNode::kMeshChunks);

    PropertyRequest modes(PropertyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Deformer", "Source Mode"));
    ASSERT_TRUE(node->DescribeProperty(modes));
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Mesh Chunks");
}

// Sends events straight to one node and watches m_reset on its pre-render job, the flag by which a
// restart is seen here. No frame runs in between.
TEST(ParticleDeformerNodeTypes, DocumentEventsRestartOrClearTheSimulation)
{
    Held<FwdParticleMeshDeformerNode> node(new FwdParticleMeshDeformerNode());
    Fwd::ParticleMeshDeformerNode& runtime = node->GetDeformerNode();
    // The particle count is set before the job is requested. The same job pointer is then used for
    // the whole test.
    runtime.SetParticleCount(64);
    Fwd::ParticleGPUPreRender* job = runtime.GetPreRenderJob();
    ASSERT_NE(job, nullptr);

    FXBase::TimeEvent start, near, far;
    start.m_time = 0.0;
    // Event times count hundredths of a second, so 2000 / 100 = 20 s and 6000 / 100 = 60 s. The
    // two values lie on either side of the distance at which the simulation restarts.
    near.m_time = 2000.0; // 20 s after the simulation's time: it keeps running
    far.m_time = 6000.0;  // 60 s after it: a fresh start
    FXBase::OutOfRangeEvent outOfRange;
    FXBase::ResetStateEvent reset;
    FXBase::StateEvent state;
    struct Case {
        const char* name;
        FXBase::Event* event;
        uint8_t restarts;
    } cases[] = {{"time 0", &start, 1}, {"time 20 s", &near, 0}, {"time 60 s", &far, 1},
                 {"out of range", &outOfRange, 0}, {"reset state", &reset, 1}, {"pause", &state, 0}};
    for (const Case& c : cases) {
        // Cleared before each event. Otherwise the 1 left by "time 0" would still be there for
        // "time 20 s", which expects 0.
        job->m_reset = 0;
        node->OnEvent(*c.event);
        EXPECT_EQ(job->m_reset, c.restarts) << c.name;
    }
}

} // namespace
