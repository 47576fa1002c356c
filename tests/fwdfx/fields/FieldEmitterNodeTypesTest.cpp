// The node types of the mesh, image and field-to-field emitters and of the
// level-set root: made from their catalogue classes, the values they push,
// the blend-mode lists, the properties "Filled" disables, what the level-set
// root accepts and the events that clear it.
#include "fwd/fields/FieldFieldEmitterNode.h"
#include "fwd/fields/FieldImageEmitterNode.h"
#include "fwd/fields/FieldLevelSetNode.h"
#include "fwd/fields/FieldMeshEmitterNode.h"
#include "fwd/particles/FieldParticleEmitterNode.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/fields/FwdFieldFieldEmitterNode.h"
#include "fwdfx/fields/FwdFieldImageEmitterNode.h"
#include "fwdfx/fields/FwdFieldKinectMeshEmitterNode.h"
#include "fwdfx/fields/FwdFieldLevelSetRootNode.h"
#include "fwdfx/fields/FwdFieldMeshEmitterNode.h"
#include "fwdfx/fields/FwdFieldParticleEmitterNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Gives nodes back through Release. An empty holder does not call it, so a failed creation is left
// for the test's own null check to report.
struct EmitterTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using HeldEmitterType = std::unique_ptr<T, EmitterTypeRelease>;

// Makes a node by its catalogue class name and takes ownership of it. The holder is empty if the
// registry returns null or a node that is not a T, so callers assert on it before use.
template <class T> HeldEmitterType<T> MakeEmitterType(const char* className)
{
    return HeldEmitterType<T>(dynamic_cast<T*>(CreateBuiltNode(className)));
}

// Writes channel 0 and notifies the node. Most tests in this file read the run-time node straight
// afterwards without calling ApplyProperties, so they rely on OnPropertyChanged to push the value.
// A missing property ends this helper, not the test.
void SetEmitterTypeProperty(FXBase::Node& node, const char* name, float value)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// Returns 0 when the node does not answer. Since the tests expect at least three entries, an
// unanswered request fails the comparison.
size_t BlendModeEntries(FXBase::Node& node)
{
    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node.FindProperty("Attributes", "Blend Mode"));
    return node.DescribeProperty(list) ? list.m_listEntries.size() : 0;
}

// Type names and lists are checked before activation, as they need no run-time state. Values are
// written after Activate.
TEST(FieldEmitterNodeTypes, AreMadeFromTheirClassesAndPushTheirValues)
{
    auto mesh = MakeEmitterType<FwdFieldMeshEmitterNode>("FwdFieldMeshEmitterNode");
    auto image = MakeEmitterType<FwdFieldImageEmitterNode>("FwdFieldImageEmitterNode");
    auto field = MakeEmitterType<FwdFieldFieldEmitterNode>("FwdFieldFieldEmitterNode");
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(mesh->GetTypeName(), "Field Mesh Emitter");
    EXPECT_STREQ(image->GetTypeName(), "Field Image Emitter");
    EXPECT_STREQ(field->GetTypeName(), "Field Emitter");
    // Blend modes listed: 0-8, 0-9 and 0-3.
    EXPECT_EQ(BlendModeEntries(*mesh), 9u);
    EXPECT_EQ(BlendModeEntries(*image), 10u);
    EXPECT_EQ(BlendModeEntries(*field), 4u);

    ASSERT_TRUE(mesh->Activate());
    // Starts the switches from a known 0. The later checks for 0 then do not lean on the defaults,
    // and "Filled" and "Emit Once" make a visible step from 0 to 1.
    for (const char* name : {"Blend Mode", "Filled", "Wireframe", "Object Colours", "Emit Once"})
        SetEmitterTypeProperty(*mesh, name, 0);
    SetEmitterTypeProperty(*mesh, "Filled", 1);
    SetEmitterTypeProperty(*mesh, "Emit Once", 1);
    SetEmitterTypeProperty(*mesh, "Amount", 0.25f);
    // No ApplyProperties comes before these checks: the change notifications alone must have
    // brought the values here.
    Fwd::FieldMeshEmitterNode& meshNode = mesh->GetEmitterNode();
    EXPECT_EQ(meshNode.m_filled, 1);
    EXPECT_EQ(meshNode.m_emitOnce, 1);
    EXPECT_EQ(meshNode.m_blendMode, 0);
    EXPECT_EQ(meshNode.m_objectColours, 0);
    EXPECT_FALSE(mesh->IsSourceAvailable()); // nothing linked to "Object"
    // "Filled" disables the voxel-mode properties.
    for (float filled : {0.0f, 1.0f}) {
        SetEmitterTypeProperty(*mesh, "Filled", filled);
        for (const char* name : {"Object Colours", "Object Lighting", "Wireframe", "Threshold"}) {
            FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_ENABLED,
                                            mesh->FindProperty("Attributes", name));
            // The return value says that the question was answered, not that the property is
            // enabled; that answer is in m_enabled. A true return is therefore expected for both
            // states of "Filled".
            ASSERT_TRUE(mesh->DescribeProperty(request)) << name;
            // With "Filled" at 0 the four properties must be enabled, and at 1 they must be
            // disabled. Both passes are needed, as a node giving a fixed answer would satisfy one
            // of them.
            EXPECT_EQ(request.m_enabled, filled == 0.0f) << name;
        }
    }

    ASSERT_TRUE(field->Activate());
    SetEmitterTypeProperty(*field, "Output Colours", 0);
    // 3 is the last of this emitter's four modes, 0 to 3.
    SetEmitterTypeProperty(*field, "Blend Mode", 3);
    EXPECT_EQ(field->GetEmitterNode().m_outputColours, 0);
    // Not set in this test, so the 1 is the default, and it shows that switching colours off
    // leaves velocities on.
    EXPECT_EQ(field->GetEmitterNode().m_outputVelocities, 1);
    EXPECT_EQ(field->GetEmitterNode().m_blendMode, 3);

    ASSERT_TRUE(image->Activate());
    // 9 exists in the image emitter's list but not in the mesh emitter's, which ends at 8.
    SetEmitterTypeProperty(*image, "Blend Mode", 9);
    EXPECT_EQ(image->GetEmitterNode().m_blendMode, 9);
    EXPECT_EQ(image->GetEmitterNode().m_fallbackTexture, nullptr); // no "Colour Image"
}

TEST(FieldEmitterNodeTypes, TheParticleEmitterDrivesItsEmitterAndItsPointRenderer)
{
    auto node = MakeEmitterType<FwdFieldParticleEmitterNode>("FwdFieldParticleEmitterNode");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Field Particle Emitter");
    EXPECT_EQ(BlendModeEntries(*node), 3u);
    ASSERT_TRUE(node->Activate());
    Fwd::FieldParticleEmitterNode& emitter = node->GetEmitterNode();
    // Has to stay ahead of the loop below, which sets "Output Velocities" to 0.
    EXPECT_EQ(emitter.m_outputVelocities, 1) << "the document's default";
    // The element type is spelt out because it cannot be deduced from nested braces.
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, float>>{{"Output Velocities", 0.0f}, {"Emit Once", 1.0f},
                                                               {"Blend Mode", 2.0f}, {"Sort Particles", 0.0f},
                                                               {"Particle Size", 2.5f}, {"Intensity Scale", 0.5f}})
        SetEmitterTypeProperty(*node, name, value);
    EXPECT_EQ(emitter.m_outputVelocities, 0);
    EXPECT_EQ(emitter.m_emitOnce, 1);
    // Blend mode and sorting are settings of the point renderer inside the emitter, while the two
    // switches above are held by the emitter itself.
    EXPECT_EQ(emitter.GetRenderer().m_blendMode, 2);
    EXPECT_EQ(emitter.GetRenderer().m_sortParticles, 0);
    // Looked up in its own group, not in "Attributes"; the check is that the property exists
    // there.
    EXPECT_NE(node->FindProperty("Texture Animation", "Num Frames X"), nullptr);
    // Inputs and envelopes in the order the editor lists them.
    Scenegraph::NodeInputList inputs;
    // The returned count protects the two indexes below. The inputs are compared by address, so
    // the list has to refer to the emitter's own members.
    ASSERT_GE(emitter.GetNodeInputs(inputs), 2);
    EXPECT_EQ(inputs[0], &emitter.m_particleNode);
    EXPECT_EQ(inputs[1], &emitter.m_spriteTransformNode);
    // Nothing linked: no particle system, and an emit draws nothing.
    EXPECT_EQ(emitter.FindParticleSystem(), nullptr);
}

TEST(FieldEmitterNodeTypes, TheLevelSetRootPushesItsGridAcceptsFieldFamiliesAndClearsOnEvents)
{
    auto node = MakeEmitterType<FwdFieldLevelSetRootNode>("FwdFieldLevelSetRootNode");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Field Root");
    EXPECT_STREQ(node->GetTypeName(), "Field Level Set Root");
    ASSERT_TRUE(node->Activate());
    Fwd::FieldLevelSetNode& levelSet = node->GetLevelSetNode();
    // 3 * 2131 is 6393. The same id appears further down among the inputs this root refuses.
    EXPECT_EQ(levelSet.GetTypeId(), 3u * 2131u);
    // This and the next check read defaults, so they must come before the property writes.
    EXPECT_EQ(levelSet.m_width, 256);
    EXPECT_EQ(levelSet.m_renormaliseIterations, 2);
    SetEmitterTypeProperty(*node, "Depth", 64);
    SetEmitterTypeProperty(*node, "Up-Res Distance Field", 1);
    SetEmitterTypeProperty(*node, "Renormalise Iterations", 5);
    EXPECT_EQ(levelSet.m_depth, 64);
    EXPECT_EQ(levelSet.m_upResDistance, 1);
    EXPECT_EQ(levelSet.m_renormaliseIterations, 5);

    // The locked rate is offered while the lock is on, whatever the dampening.
    for (const float lock : {0.0f, 1.0f})
        for (const float dampening : {0.0f, 0.5f}) {
            SetEmitterTypeProperty(*node, "Lock Update Rate", lock);
            // Written after the lock on each round, so the answer is requested just after a
            // dampening change. Four combinations are tried, and the two with the lock at 1 must
            // report enabled.
            SetEmitterTypeProperty(*node, "Velocity Dampening", dampening);
            FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_ENABLED,
                                            node->FindProperty("Attributes", "Locked Update Framerate"));
            ASSERT_TRUE(node->DescribeProperty(request));
            EXPECT_EQ(request.m_enabled, lock != 0.0f) << "lock " << lock << ", dampening " << dampening;
        }

    // Divisibility by 3 does not decide acceptance: 13 * 5 = 65 is not a multiple of 3 and is
    // accepted, while 3 * 1489, 3 * 2131 and 3 * 431 are multiples and are refused. A new family
    // therefore needs its own row. 3 * 1499 and 3 * 1511 are the ids that the primitive emitter
    // and the field renderer report in their own tests.
    const struct {
        uint32_t typeId;
        bool accepted;
    } inputs[] = {
        {3, true},         {3 * 1499, true}, {3 * 1493, true}, {3 * 1511, true},  {3 * 1823, true},
        {3 * 421, true},   {3 * 1867, true}, {13 * 5, true},   {3 * 1489, false}, {3 * 2131, false},
        {3 * 431, false},
    };
    // A failure prints the product, so 3 * 1489 appears as 4467.
    for (const auto& c : inputs) EXPECT_EQ(node->AcceptsInputType(c.typeId), c.accepted) << c.typeId;

    // The rows own their events, which makes them impossible to copy; the loop below has to take
    // them by reference.
    const struct {
        const char* what;
        std::unique_ptr<FXBase::Event> event;
        bool resets;
    } events[] = {
        {"time 0", std::make_unique<FXBase::TimeEvent>(), true},
        {"time 50", std::make_unique<FXBase::TimeEvent>(), false},
        {"out of range", std::make_unique<FXBase::OutOfRangeEvent>(), true},
        {"reset state", std::make_unique<FXBase::ResetStateEvent>(), true},
    };
    // Goes by position: the "time 50" row must remain second. The table is const, but that does
    // not extend to the event a unique_ptr points at, so the time can still be set.
    events[1].event->SetTime(50.0);
    for (const auto& c : events) {
        // Cleared before each event. The "time 50" row follows one that raises the flag, and
        // without this line it would read the leftover 1.
        levelSet.m_needsReset = 0;
        node->OnEvent(*c.event);
        EXPECT_EQ(levelSet.m_needsReset, c.resets ? 1 : 0) << c.what;
    }
}

} // namespace

namespace {

// An unnamed namespace reopened in the same source file is the same namespace, so the helpers
// above can be used here.
TEST(FieldEmitterNodeTypes, TheKinectMeshEmitterPushesItsAmountsModeAndColour)
{
    auto kinect = MakeEmitterType<FwdFieldKinectMeshEmitterNode>("FwdFieldKinectMeshEmitterNode");
    ASSERT_NE(kinect, nullptr);
    EXPECT_STREQ(kinect->GetTypeName(), "Field Kinect Mesh Emitter");
    ASSERT_TRUE(kinect->Activate());
    SetEmitterTypeProperty(*kinect, "Amount", 0.25f);
    SetEmitterTypeProperty(*kinect, "Depth Thickness", 3.0f);
    SetEmitterTypeProperty(*kinect, "Blend Mode", 2.0f);
    // Writes channel 0 alone. The check on m_colour[1] below expects 1, so the other channel must
    // keep its default.
    SetEmitterTypeProperty(*kinect, "Colour", 0.5f);
    kinect->ApplyProperties(nullptr);
    Fwd::FieldKinectMeshEmitterNode& emitter = kinect->GetEmitterNode();
    // The envelopes are evaluated before GetValue is read. The blend mode and colour are plain
    // members and need no such step.
    emitter.m_amount.Evaluate(0.0f);
    emitter.m_depthThickness.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(emitter.m_amount.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(emitter.m_depthThickness.GetValue(), 3.0f);
    EXPECT_EQ(emitter.m_blendMode, 2);
    EXPECT_FLOAT_EQ(emitter.m_colour[0], 0.5f);
    EXPECT_FLOAT_EQ(emitter.m_colour[1], 1.0f);
    EXPECT_EQ(emitter.m_effectInUse, nullptr);
    EXPECT_EQ(BlendModeEntries(*kinect), 4u);
    // The mesh, then the colour ramp, ahead of the node's own inputs.
    Scenegraph::NodeInputList inputs;
    emitter.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 2u);
    // Wrapped in std::string so that the characters are compared, whatever GetName returns; two C
    // strings given to EXPECT_EQ would be compared by address.
    EXPECT_EQ(std::string(inputs[0]->GetName()), "Kinect Mesh");
    EXPECT_EQ(std::string(inputs[1]->GetName()), "Colour Ramp");
}

} // namespace
