// The cloner-effector node types in a document: what "Plain Effector",
// "Randomise Effector" and "Target Effector" push into their run-time
// effectors (the base's falloff, space and blend settings included), how
// their "Effector Transform" values answer as run-time envelopes, and their
// editor answers. A given run-time effector of a type's kind takes the
// values (the plain's, quantise's, kill box's, sine's, turbulence's, FFT's
// and rigid body's: a copy the player draws).
#include "NodeTypeDocumentTest.h"

#include "fwd/cloners/FFTMoEffectorNode.h"
#include "fwd/cloners/RigidBodyMoEffectorNode.h"
#include "fwd/cloners/TurbulenceMoEffectorNode.h"
#include "fwdfx/cloners/FwdKillBoxMoEffectorNode.h"
#include "fwdfx/cloners/FwdPlainMoEffectorNode.h"
#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"
#include "fwdfx/cloners/FwdSineMoEffectorNode.h"
#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include <cmath>

using namespace TessTest;
using namespace Tessarine;
using Effector = Scenegraph::BaseMoEffectorNode;
using Request = FXBase::PropertyRequest;

namespace {

// Loads effector nodes from document texts and checks what their run-time effectors hold after a
// frame. Most tests take the effector that the node itself owns; the last one hands each node
// another effector of the matching kind and checks that this one is filled. Settings shared by the
// types sit in the "Falloff" group and the blend and space attributes, while the "Effector
// Transform" group feeds the envelopes and apply modes of the types that use it. The active
// channels are a bit mask, and the target effector gives its bits another meaning.
const char* const kPlainClass = "BA58FEFD-8839-45CC-BC1D-22D045F36A94";
const char* const kRandomiseClass = "57F5E6B2-1059-4281-A63F-F401617CEAEF";
const char* const kTargetClass = "08EEE437-5C69-4DC4-8C72-730D30479883";
const char* const kEffectorQuantiseClass = "AEFFF7F5-5AE2-4ADA-91AA-A029264F8099";
const char* const kEffectorKillBoxClass = "7CFC9ABA-CDAF-420D-B26D-2C85F41C81D7";
const char* const kEffectorSineClass = "77469041-E7EE-4E7F-8AC2-C8755922D40E";
const char* const kEffectorTurbulenceClass = "17455FB8-CFF8-4791-B4F8-C0E442ABE014";
const char* const kEffectorFFTClass = "36401632-9344-4691-B076-DE9A8E08F705";
const char* const kEffectorRigidBodyClass = "D2AA9CCA-17E3-410B-B499-2F692AFB6208";

std::string Group(const std::string& name, const std::string& properties)
{
    return GroupElement(name, properties);
}

class EffectorNodeTypes : public NodeTypeDocumentTest {
protected:
};

TEST_F(EffectorNodeTypes, PlainEffectorInADocumentPushesItsSettingsAndKeyframes)
{
    // Written out by hand to place two keys: 0 at document time 0 and 2 at time 100.
    const std::string keyedY = "<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
                               "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
                               "<Key time=\"100\" value=\"2\" interp=\"3\"/></Keyframe></PRP>";
    // Almost every value differs from its default, so a setting that is not pushed shows up.
    // "Scale Y" 9 is there to be ignored, because "Uniform Scale" is on.
    const std::string properties =
        Group("Attributes", NumberPrp("Blend Amount", "0.5") + NumberPrp("Space", "1")) +
        Group("Falloff", NumberPrp("Falloff Mode", "5") + NumberPrp("Linear Falloff Axis", "3") +
                             NumberPrp("Falloff", "4") + NumberPrp("Inner Falloff", "1") +
                             NumberPrp("Falloff Power", "2") + NumberPrp("Falloff Size", "1,2,3", 3) +
                             NumberPrp("Invert Falloff", "1")) +
        Group("Effector Transform", keyedY + NumberPrp("Position X", "-1") + NumberPrp("Rotation Pitch", "0.5") +
                                        NumberPrp("Scale X", "3") + NumberPrp("Scale Y", "9") +
                                        NumberPrp("Uniform Scale", "1") + NumberPrp("Position Apply Mode", "2") +
                                        NumberPrp("Rotation Apply Mode", "1") + NumberPrp("Scale Apply Mode", "2"));
    auto* node = LoadNode<FwdFX::FwdPlainMoEffectorNode>(LayerDocument(EffectElement(kPlainClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Node");
    Fwd::PlainMoEffectorNode& e = *node->GetEffectorNode();
    // Compares addresses: the node handed to the scene must be the effector whose fields are
    // checked below.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &e);
    // The keys rise by 2 over 100 time units, so time 50 must give 50 * 0.02 = 1. At takes
    // seconds, hence the factor 0.01.
    for (double time : {0.0, 50.0, 100.0}) {
        Frame(time);
        const float seconds = float(time * 0.01);
        EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[Effector::kPositionY], seconds), float(time * 0.02)) << time;
    }
    EXPECT_EQ(e.m_falloffMode, Effector::kFalloffLinear);
    EXPECT_EQ(e.m_linearFalloffAxis, 3);
    EXPECT_EQ(e.m_spaceMode, Effector::kSpaceCloner);
    EXPECT_EQ(e.m_invertFalloff, 1);
    EXPECT_FLOAT_EQ(e.m_falloffSize[1], 2.0f);
    EXPECT_FLOAT_EQ(e.m_falloffSize[2], 3.0f);
    // From here on the envelopes are read at 0 although the last frame ran at 100. These settings
    // have no keyframes, so the time makes no difference.
    EXPECT_FLOAT_EQ(At(e.m_falloff, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(e.m_innerFalloff, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_falloffPower, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(e.m_blendAmount, 0), 0.5f);
    // Position is 1, rotation 2 and scale 4, so 7 means that all three are active.
    EXPECT_EQ(e.m_activeChannels, 7);
    EXPECT_EQ(e.m_applyModePosition, Effector::kApplyReplace);
    EXPECT_EQ(e.m_applyModeRotation, Effector::kApplyMultiply);
    EXPECT_EQ(e.m_applyModeScale, Effector::kApplyReplace);
    EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[Effector::kPositionX], 0), -1.0f);
    EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[Effector::kRotationP], 0), 0.5f);
    // "Uniform Scale": "Scale X" drives all three scale channels.
    for (int32_t channel : {Effector::kScaleX, Effector::kScaleY, Effector::kScaleZ})
        EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[size_t(channel)], 0), 3.0f) << channel;

    // The effector values answer as the run-time envelopes; the node's own
    // transform answers as before.
    FXBase::RuntimeEnvelope* value =
        node->GetRuntimeValue(node->FindProperty("Effector Transform", "Rotation Heading"));
    ASSERT_NE(value, nullptr);
    // The run-time name differs from the property's, and its "Effector" prefix keeps it apart from
    // the node's own transform, which answers as plain "Position X".
    EXPECT_EQ(value->GetName(), "Effector Rotation H");
    // The answer must wrap the effector's own envelope and not a copy, so that whoever uses the
    // value reaches what the effector reads.
    EXPECT_EQ(FXBase::RuntimeNodeBinding::GetEnvelope(value), &e.m_effectorEnvelopes[Effector::kRotationH]);
    FXBase::RuntimeEnvelope* transform = node->GetRuntimeValue(node->FindProperty("Transform", "Position X"));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetName(), "Position X");
    // A switch has no envelope behind it, so the answer is null. Callers of GetRuntimeValue have
    // to allow for that.
    EXPECT_EQ(node->GetRuntimeValue(node->FindProperty("Effector Transform", "Uniform Scale")), nullptr);
}

TEST_F(EffectorNodeTypes, DefaultsLiftByOneWithASphereFalloff)
{
    auto* node = LoadNode<FwdFX::FwdPlainMoEffectorNode>(LayerDocument(EffectElement(kPlainClass, "")));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::PlainMoEffectorNode& e = *node->GetEffectorNode();
    EXPECT_EQ(e.m_falloffMode, Effector::kFalloffSphere);
    EXPECT_EQ(e.m_spaceMode, Effector::kSpaceEffector);
    EXPECT_FLOAT_EQ(At(e.m_falloff, 0), 10.0f);
    // With the position mode at kApplyAdd, this default raises what the effector touches by 1
    // along Y. A node without any settings thus has a visible effect.
    EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[Effector::kPositionY], 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[Effector::kScaleX], 0), 0.0f);
    EXPECT_EQ(e.m_applyModePosition, Effector::kApplyAdd);
    EXPECT_TRUE(Ask(*node, Request::REQUEST_ANGLE, "Effector Transform", "Rotation Bank").m_angle);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Effector Transform", "Scale Apply Mode").m_widgetKind,
              Request::WIDGET_DROPDOWN);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Effector Transform", "Uniform Scale").m_widgetKind,
              Request::WIDGET_CHECKBOX);
}

TEST_F(EffectorNodeTypes, RandomiseEffectorChoosesChannelsAndSeed)
{
    // Expected channel mask, uniform flag and seed for one set of properties. The mask is 7 less
    // the bits switched off: without position 7 - 1 = 6, without rotation 7 - 2 = 5, without scale
    // 7 - 4 = 3.
    struct Case {
        const char* name;
        std::string properties;
        int32_t channels, uniform, seed;
    } cases[] = {
        {"defaults", "", 7, 0, 0},
        {"rotation and scale only, seeded",
         NumberPrp("Apply To Position", "0") + NumberPrp("Seed", "42"), 6, 0, 42},
        {"uniform random scale", NumberPrp("Uniform Random Scale", "1") + NumberPrp("Apply To Rotation", "0"), 5, 1, 0},
        {"uniform scale implies it", NumberPrp("Uniform Scale", "1") + NumberPrp("Apply To Scale", "0"), 3, 1, 0},
    };
    for (const Case& c : cases) {
        Open();
        auto* node = LoadNode<FwdFX::FwdRandomiseMoEffectorNode>(
            LayerDocument(EffectElement(kRandomiseClass, Group("Effector Transform", c.properties))));
        ASSERT_NE(node, nullptr) << c.name;
        Frame(0);
        Fwd::RandomiseMoEffectorNode& e = *node->GetEffectorNode();
        EXPECT_EQ(e.m_activeChannels, c.channels) << c.name;
        // "Uniform Random Scale" and "Uniform Scale" each turn this flag on. The last case sets
        // the second alone and still expects 1, even with scale itself switched off.
        EXPECT_EQ(e.m_useUniformScale, c.uniform) << c.name;
        EXPECT_EQ(e.m_seed, c.seed) << c.name;
        // While "Uniform Scale" is set, the scale channels it replaces are hidden.
        const bool uniformScale = c.properties.find("\"Uniform Scale\"") != std::string::npos;
        // The flag above looks for the quoted property name in the text, not for its value. A new
        // case that writes "Uniform Scale" as 0 would count as set and expect the wrong
        // visibility.
        for (const char* hidden : {"Scale Y", "Scale Z", "Uniform Random Scale"})
            EXPECT_EQ(Ask(*node, Request::REQUEST_VISIBLE, "Effector Transform", hidden).m_visible, !uniformScale)
                << c.name << " " << hidden;
        // Stays visible in all cases, because with "Uniform Scale" on this is the value that
        // drives the three scale channels.
        EXPECT_TRUE(Ask(*node, Request::REQUEST_VISIBLE, "Effector Transform", "Scale X").m_visible);
    }
}

TEST_F(EffectorNodeTypes, TargetEffectorTurnsOnlyTheRotation)
{
    // Leaves out "Affect Pitch"-like settings on purpose: heading alone is switched off, so the
    // mask below shows what remains on by default.
    const std::string properties =
        Group("Attributes", NumberPrp("Target Source", "1") + NumberPrp("Affect Heading", "0") +
                                NumberPrp("Invert Direction", "1")) +
        Group("Effector Transform", NumberPrp("Rotation Apply Mode", "2"));
    auto* node = LoadNode<FwdFX::FwdTargetMoEffectorNode>(LayerDocument(EffectElement(kTargetClass, properties)));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::TargetMoEffectorNode& e = *node->GetEffectorNode();
    EXPECT_EQ(e.m_targetSource, Scenegraph::TargetMoEffectorNode::kTargetCamera);
    // The bits differ from those of the other effectors, where 1 stands for position. Code that
    // reads this mask has to know the effector's type.
    EXPECT_EQ(e.m_activeChannels, 1); // pitch only
    EXPECT_EQ(e.m_invertDirection, 1);
    EXPECT_EQ(e.m_applyModeRotation, 2);
    EXPECT_EQ(e.m_applyModePosition, 0);
    // This type does not fill the shared transform envelopes. Even Position Y, which the plain
    // effector starts at 1, must be 0 here.
    for (const auto& envelope : e.m_effectorEnvelopes) EXPECT_EQ(envelope.GetValue(), 0.0f) << envelope.GetName();
    std::vector<std::string> texts;
    for (const FXBase::PropertyListEntry& entry :
         Ask(*node, Request::REQUEST_LIST_ENTRIES, "Effector Transform", "Rotation Apply Mode").m_listEntries)
        texts.push_back(entry.m_displayText);
    // The index is the stored number, so the mode 2 set above is "Replace".
    EXPECT_EQ(texts, (std::vector<std::string>{"Add", "Blend", "Replace"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Target Source").m_widgetKind,
              Request::WIDGET_DROPDOWN);
    // The run-time class puts "Target Node" first.
    Scenegraph::NodeInputList inputs;
    e.GetNodeInputs(inputs);
    // Protects the two reads below and allows further inputs after them.
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs[0]->GetName(), "Target Node");
    EXPECT_STREQ(inputs[1]->GetName(), "Procedural Falloff");
}

} // namespace

namespace {

// A run-time effector of the type's kind given to the apply step (a copy
// the player draws) takes the values, the shared transform where the type
// has one; the type's own effector is not the one filled.
TEST_F(EffectorNodeTypes, AGivenEffectorOfTheTypesKindTakesItsValues)
{
    // These effectors are locals declared ahead of the table, which keeps pointers to them. Each
    // one is used by a single case, so what it holds at the end cannot come from another row.
    Fwd::PlainMoEffectorNode plain;
    Fwd::QuantiseMoEffectorNode quantise;
    Fwd::KillBoxMoEffectorNode killBox;
    Fwd::SineMoEffectorNode sine;
    Fwd::TurbulenceMoEffectorNode turbulence;
    Fwd::FFTMoEffectorNode fft;
    Fwd::RigidBodyMoEffectorNode rigidBody;
    // Part of every case: the inverted falloff shows that the shared base settings reach the given
    // effector whatever its type.
    const std::string invert = Group("Falloff", NumberPrp("Invert Falloff", "1"));
    const std::string moved =
        Group("Effector Transform", NumberPrp("Position X", "-1") + NumberPrp("Scale Apply Mode", "2"));
    // Sets "Uniform Random Scale" and leaves "Uniform Scale" out, so the flag checked later comes
    // from the random switch. No scale mode is set, and the case expects kApplyAdd.
    const std::string turbulent = Group("Effector Transform", NumberPrp("Position X", "-1")
                                                                  + NumberPrp("Uniform Random Scale", "1"))
                                  + Group("Attributes", NumberPrp("Num Octaves", "5"));
    // Used by both the sine and the FFT case. Axis scale Y is index 1 of the run-time array.
    const std::string radial = Group("Attributes", NumberPrp("Direction", "1") + NumberPrp("Sine Axis Scale Y", "0.5"));
    // Switching rotation off leaves position as the rigid body's one active channel, which its
    // case expects.
    const std::string heavy = Group("Attributes", NumberPrp("Mass", "3"))
                              + Group("Effector Transform", NumberPrp("Apply To Rotation", "0"));
    // What only the type pushes, read from the given effector.
    using OwnCheck = void (*)(Effector&);
    // One type of node, the effector handed to it and what that effector must hold afterwards.
    // "own" checks values special to the type and is null where there are none; the lambdas
    // capture nothing, so they convert to the plain function pointer.
    const struct {
        const char* name;
        const char* classId;
        std::string properties;
        Effector* given;
        int32_t activeChannels;
        int32_t scaleApplyMode;
        float positionX;
        OwnCheck own;
    } cases[] = {
        {"plain: the document's transform and modes", kPlainClass, invert + moved, &plain, 7, Effector::kApplyReplace,
         -1.0f, nullptr},
        {"quantise: its steps, every channel replaced", kEffectorQuantiseClass, invert, &quantise, 7,
         Effector::kApplyReplace, 1.0f, nullptr},
        {"kill box: the base's settings alone", kEffectorKillBoxClass, invert, &killBox, 0, Effector::kApplyAdd, 0.0f,
         nullptr},
        {"sine: its rows and axis scales", kEffectorSineClass, invert + moved + radial, &sine, 7,
         Effector::kApplyReplace, -1.0f,
         [](Effector& e) {
             // The cast is unchecked, so a row must pair its lambda with an effector of that kind.
             // A mismatch would be undefined behaviour, not a failed test.
             auto& given = static_cast<Scenegraph::SineMoEffectorNode&>(e);
             EXPECT_EQ(given.m_direction, 1);
             EXPECT_FLOAT_EQ(At(given.m_axisScale[1], 0), 0.5f);
         }},
        {"turbulence: its rows and either uniform switch", kEffectorTurbulenceClass, invert + turbulent, &turbulence, 7,
         Effector::kApplyAdd, -1.0f,
         [](Effector& e) {
             auto& given = static_cast<Scenegraph::TurbulenceMoEffectorNode&>(e);
             EXPECT_EQ(given.m_octaves, 5);
             EXPECT_EQ(given.m_uniformScale, 1);
         }},
        {"fft: its rows and the spectrum's band", kEffectorFFTClass, invert + moved + radial, &fft, 7,
         Effector::kApplyReplace, -1.0f,
         [](Effector& e) { EXPECT_EQ(static_cast<Scenegraph::FFTMoEffectorNode&>(e).m_direction, 1); }},
        {"rigid body: its own switches, no transform", kEffectorRigidBodyClass, invert + heavy, &rigidBody,
         Effector::kChannelPosition, Effector::kApplyAdd, 0.0f,
         [](Effector& e) { EXPECT_FLOAT_EQ(At(static_cast<Fwd::RigidBodyMoEffectorNode&>(e).m_mass, 0), 3.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Loaded through the common base class, which lets one loop handle all the types. The
        // class id in the row decides which node is made.
        auto* node = LoadNode<FwdFX::FwdBaseMoEffectorNode>(LayerDocument(EffectElement(c.classId, c.properties)));
        ASSERT_NE(node, nullptr);
        Frame(0);
        // Wraps the row's effector for the apply step. It points at a local of this test, which
        // has to outlive the binding.
        FXBase::RuntimeNodeBinding given(c.given);
        // Passing a binding directs the values into the given effector in place of the node's own,
        // which the frame before has already served.
        node->ApplyProperties(&given);
        EXPECT_EQ(c.given->m_invertFalloff, 1);
        EXPECT_EQ(c.given->m_activeChannels, c.activeChannels);
        EXPECT_EQ(c.given->m_applyModeScale, c.scaleApplyMode);
        // -1 where the document moves the effector and 0 where the type takes no transform.
        // Quantise gets no position from its document and must still show 1, a value that the type
        // supplies itself.
        EXPECT_FLOAT_EQ(At(c.given->m_effectorEnvelopes[Effector::kPositionX], 0), c.positionX);
        if (c.own) c.own(*c.given);
        // Applying to a given effector must not make the node adopt it: the node still answers
        // with its own.
        EXPECT_NE(node->GetEffectorNode(), c.given);
    }
}

} // namespace
