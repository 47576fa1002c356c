// The colour ramp, kill box, ripple and rigid body effector node types in a
// document: their defaults, what they push into their run-time effectors
// (effector-transform values also found under the older group name
// "Attributes"), their run-time inputs and envelopes, and their editor
// answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/cloners/FwdColourRampMoEffectorNode.h"
#include "fwdfx/cloners/FwdKillBoxMoEffectorNode.h"
#include "fwdfx/cloners/FwdRigidBodyMoEffectorNode.h"
#include "fwdfx/cloners/FwdRippleMoEffectorNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;

namespace {

using RampKillEffector = Scenegraph::BaseMoEffectorNode;
using RampKillRequest = FXBase::PropertyRequest;

// Each test loads a document holding one effector type, runs frame 0 and reads the run-time
// effector that the node type drives. Values given in the document are compared with the
// effector's fields and envelopes, and values left out with the defaults. Questions about lists,
// widgets and visibility go to the node type, because they depend on its properties. The ramp test
// opens and loads a second time, so that defaults and settings are seen on separate nodes.
const char* const kRampEffectorClass = "84E6573E-E699-4CCC-BC9F-0D6E78105725";
const char* const kKillBoxClass = "7CFC9ABA-CDAF-420D-B26D-2C85F41C81D7";
const char* const kRigidBodyClass = "D2AA9CCA-17E3-410B-B499-2F692AFB6208";
const char* const kRippleClass = "15E0BA83-4DD0-49F7-B82C-13D966F40DB8";

// Builds the request by hand and puts the entry's number before its text, as in "5 Fractal Noise".
// A gap in the numbers thus shows up in the comparison. The group and name must exist, since
// FindProperty can return null.
std::vector<std::string> RampKillEntries(FXBase::Node& node, const char* group, const char* name)
{
    FXBase::PropertyRequest request(RampKillRequest::REQUEST_LIST_ENTRIES, node.FindProperty(group, name));
    node.DescribeProperty(request);
    std::vector<std::string> texts;
    for (const FXBase::PropertyListEntry& entry : request.m_listEntries)
        texts.push_back(std::to_string(entry.m_value) + " " + entry.m_displayText);
    return texts;
}

// Lists the names from index from onwards, or nothing if that is past the end. The kill box test
// finds 13 names after the first 9, so the base has 9 + 13 = 22 envelopes; callers that pass 22
// see just what the derived effector adds.
std::vector<std::string> RampKillNames(Scenegraph::BaseNode& node, size_t from)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    std::vector<std::string> names;
    for (uint32_t i = uint32_t(from); i < envelopes.GetCount(); ++i) names.push_back(envelopes[i]->GetName());
    return names;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class RampKillRippleNodeTypes : public NodeTypeDocumentTest {};

// The first load has no properties and shows the defaults; the second sets values in both groups
// and then asks for the editor's answers.
TEST_F(RampKillRippleNodeTypes, ColourRampEffectorPushesItsSourceAndTransform)
{
    auto* node = LoadNode<FwdFX::FwdColourRampMoEffectorNode>(LayerDocument(EffectElement(kRampEffectorClass, "")));
    ASSERT_NE(node, nullptr);
    // The std::string on the right makes this a comparison of text, even if the row holds a plain
    // character pointer.
    EXPECT_EQ(FindNodeTypeRow(kRampEffectorClass)->m_className, std::string("FwdColourRampMoEffectorNode"));
    Frame(0);
    Fwd::ColourRampMoEffectorNode& e = *node->GetEffectorNode();
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &e);
    EXPECT_STREQ(node->GetTypeName(), "Colour Ramp Effector");
    EXPECT_EQ(node->GetName(), "Node");
    EXPECT_EQ(e.m_falloffMode, RampKillEffector::kFalloffInfinite);
    // Position counts 1, rotation 2 and scale 4, so 7 means that all three apply.
    EXPECT_EQ(e.m_activeChannels, 7);
    EXPECT_EQ(e.m_updateTimeMode, 0);
    EXPECT_EQ(e.m_sourceChannel, 0);
    EXPECT_FLOAT_EQ(At(e.m_colourBlendAmount, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_animationRate, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(e.m_lacunarity, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[RampKillEffector::kPositionY], 0), 0.0f);
    // Follows the colour blend amount: true at the default of 1, and false further down where the
    // document sets 0.
    EXPECT_TRUE(e.UsesCloneColours());

    // From here on the second node is meant: node is reassigned and its effector is bound to f,
    // while e belongs to the first load and is not read again.
    Open();
    const std::string properties =
        GroupElement("Attributes", NumberPrp("Colour Blend Amount", "0") + NumberPrp("Source Channel", "6") +
                                       NumberPrp("Source Scale", "12.5") + NumberPrp("Modulate Function", "1") +
                                       NumberPrp("Noise Scale", "3") + NumberPrp("Update Time Mode", "1") +
                                       NumberPrp("Position Y", "2") + NumberPrp("Apply To Rotation", "0")) +
        GroupElement("Effector Transform", NumberPrp("Scale X", "4") + NumberPrp("Uniform Scale", "1") +
                                               NumberPrp("Scale Apply Mode", "2"));
    node = LoadNode<FwdFX::FwdColourRampMoEffectorNode>(LayerDocument(EffectElement(kRampEffectorClass, properties)));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::ColourRampMoEffectorNode& f = *node->GetEffectorNode();
    EXPECT_EQ(f.m_sourceChannel, 6);
    EXPECT_EQ(f.m_modulateFunction, 1);
    EXPECT_EQ(f.m_updateTimeMode, 1);
    // "Apply To Rotation" is 0, which takes 2 from 7. It stands under "Attributes", so the
    // switches are looked up there as well as the transform values.
    EXPECT_EQ(f.m_activeChannels, 5);
    EXPECT_EQ(f.m_applyModeScale, RampKillEffector::kApplyReplace);
    EXPECT_FLOAT_EQ(At(f.m_sourceScale, 0), 12.5f);
    // The property is called "Noise Scale", but the field and its envelope are called noise size.
    EXPECT_FLOAT_EQ(At(f.m_noiseSize, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(f.m_effectorEnvelopes[RampKillEffector::kPositionY], 0), 2.0f) << "found under \"Attributes\"";
    // Scale Z is absent from the document. With "Uniform Scale" on, it takes the 4 given for Scale
    // X.
    EXPECT_FLOAT_EQ(At(f.m_effectorEnvelopes[RampKillEffector::kScaleZ], 0), 4.0f) << "uniform scale";
    EXPECT_FALSE(f.UsesCloneColours()) << "colour blend 0";

    // No entry has the number 4, so an entry's position is not its value: "5 Fractal Noise" is the
    // fifth entry, at index 4.
    EXPECT_EQ(RampKillEntries(*node, "Attributes", "Source Channel"),
              (std::vector<std::string>{"0 Position X", "1 Position Y", "2 Position Z", "3 Distance", "5 Fractal Noise",
                                        "6 Clone Index", "7 Random Value"}));
    EXPECT_EQ(RampKillEntries(*node, "Attributes", "Modulate Function"),
              (std::vector<std::string>{"0 Clamp", "1 Repeat", "2 Sine"}));
    EXPECT_EQ(Ask(*node, RampKillRequest::REQUEST_WIDGET_KIND, "Effector Transform", "Apply To Scale").m_widgetKind,
              RampKillRequest::WIDGET_CHECKBOX);
    // The source channel is 6, "Clone Index", which makes no use of noise, so the noise settings
    // are disabled.
    EXPECT_FALSE(Ask(*node, RampKillRequest::REQUEST_ENABLED, "Attributes", "Noise Scale").m_enabled);
    // With uniform scale on, X stands for the three axes, so Y is hidden and X stays visible.
    EXPECT_FALSE(Ask(*node, RampKillRequest::REQUEST_VISIBLE, "Effector Transform", "Scale Y").m_visible);
    EXPECT_TRUE(Ask(*node, RampKillRequest::REQUEST_VISIBLE, "Effector Transform", "Scale X").m_visible);
    // Puts 5, "Fractal Noise", into channel 0 of the property. No change notification is sent, so
    // the enabled answer that follows has to come from the property's current value.
    dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Source Channel"))->SetChannelValue(5, 0);
    EXPECT_TRUE(Ask(*node, RampKillRequest::REQUEST_ENABLED, "Attributes", "Lacunarity").m_enabled);

    // The run-time effector's inputs and its own envelopes after the base's.
    Scenegraph::NodeInputList inputs;
    f.GetNodeInputs(inputs);
    // Guards the two indexed reads below; further inputs are allowed and not checked.
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs[0]->GetName(), "Colour Ramp");
    EXPECT_STREQ(inputs[1]->GetName(), "Procedural Falloff");
    EXPECT_EQ(RampKillNames(f, 22), (std::vector<std::string>{"Colour Blend Amount", "Noise Size", "Lacunarity", "Gain",
                                                             "Source Scale", "Source Offset", "Animation Rate"}));
}

// The document sets one falloff value, and the rest of the checks concern defaults and what this
// type lacks.
TEST_F(RampKillRippleNodeTypes, KillBoxHasTheBaseSettingsAndAKindOfItsOwn)
{
    auto* node = LoadNode<FwdFX::FwdKillBoxMoEffectorNode>(
        LayerDocument(EffectElement(kKillBoxClass, GroupElement("Falloff", NumberPrp("Invert Falloff", "1")))));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::KillBoxMoEffectorNode& e = *node->GetEffectorNode();
    EXPECT_STREQ(node->GetTypeName(), "Kill Box Effector");
    EXPECT_EQ(e.m_falloffMode, RampKillEffector::kFalloffSphere);
    EXPECT_EQ(e.m_invertFalloff, 1);
    EXPECT_FLOAT_EQ(At(e.m_falloff, 0), 10.0f);
    EXPECT_TRUE(e.IsKindOf(RampKillEffector::kTypeId));
    // A sine effector answers to 1889 in the signal effector tests. The base id on its own matches
    // the kill box, but the base id multiplied by that number must not.
    EXPECT_FALSE(e.IsKindOf(RampKillEffector::kTypeId * 1889)) << "not a sine effector";
    // A null result is the expected answer here: the type does not have this transform property at
    // all.
    EXPECT_EQ(node->FindProperty("Effector Transform", "Position Y"), nullptr);
    // Nine skipped and 13 left make 22, the offset that the other tests use to pass over the
    // base's envelopes.
    EXPECT_EQ(RampKillNames(e, 9).size(), 13u) << "the base's envelopes only";
}

// Splits its transform settings between the two groups: the scale switch and the pitch come from
// "Attributes", the position apply mode from "Effector Transform".
TEST_F(RampKillRippleNodeTypes, RippleEffectorPushesItsWavesAndDirection)
{
    const std::string properties =
        GroupElement("Attributes", NumberPrp("Ripple Speed", "2") + NumberPrp("Ripple Repeat Rate", "0") +
                                       NumberPrp("Direction", "2") + NumberPrp("Apply To Scale", "0") +
                                       NumberPrp("Rotation Pitch", "0.5")) +
        GroupElement("Effector Transform", NumberPrp("Position Apply Mode", "1"));
    auto* node = LoadNode<FwdFX::FwdRippleMoEffectorNode>(LayerDocument(EffectElement(kRippleClass, properties)));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::RippleMoEffectorNode& e = *node->GetEffectorNode();
    EXPECT_STREQ(node->GetTypeName(), "Ripple Effector");
    EXPECT_EQ(e.m_falloffMode, RampKillEffector::kFalloffSphere);
    EXPECT_EQ(e.m_direction, Fwd::RippleMoEffectorNode::kSpherical);
    // "Apply To Scale" is 0, so 7 - 4 = 3: position and rotation remain.
    EXPECT_EQ(e.m_activeChannels, 3);
    EXPECT_EQ(e.m_applyModePosition, RampKillEffector::kApplyMultiply);
    EXPECT_EQ(e.m_updateTimeMode, 0);
    EXPECT_FLOAT_EQ(At(e.m_rippleSpeed, 0), 2.0f);
    // A zero from the document has to arrive as zero and not be taken for a missing value.
    EXPECT_FLOAT_EQ(At(e.m_rippleRepeatRate, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(e.m_ripplePeakSharpness, 0), 2.0f);
    // "Rotation Pitch" feeds kRotationP, and 0.5 arrives unchanged, with no conversion of angle
    // units on the way.
    EXPECT_FLOAT_EQ(At(e.m_effectorEnvelopes[RampKillEffector::kRotationP], 0), 0.5f);
    EXPECT_FLOAT_EQ(At(e.m_animationRate, 0), 1.0f);
    EXPECT_FLOAT_EQ(float(e.GetAnimationRate()), 1.0f);
    EXPECT_EQ(RampKillEntries(*node, "Attributes", "Direction"),
              (std::vector<std::string>{"0 Linear", "1 Radial", "2 Spherical"}));
    EXPECT_EQ(RampKillEntries(*node, "Effector Transform", "Rotation Apply Mode"),
              (std::vector<std::string>{"0 Add", "1 Multiply", "2 Replace"}));
    // "Animation Rate" comes first among this effector's own envelopes, while the colour ramp
    // lists it last. The order is particular to each effector.
    EXPECT_EQ(RampKillNames(e, 22), (std::vector<std::string>{"Animation Rate", "Ripple Speed", "Ripple Peak Sharpness",
                                                             "Ripple Scale", "Ripple Repeat Rate"}));
}

// Uses a mass below the permitted minimum to show where the limit is applied.
TEST_F(RampKillRippleNodeTypes, RigidBodyEffectorKeepsItsSettings)
{
    const std::string properties = GroupElement(
        "Attributes", NumberPrp("Mass", "-2") + NumberPrp("Gravity", "3") + NumberPrp("Apply To Rotation", "0"));
    auto* node = LoadNode<FwdFX::FwdRigidBodyMoEffectorNode>(LayerDocument(EffectElement(kRigidBodyClass, properties)));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::RigidBodyMoEffectorNode& e = *node->GetEffectorNode();
    EXPECT_STREQ(node->GetTypeName(), "Rigid Body Effector");
    // Position alone is left. Rotation is switched off by the document, and this type has no
    // "Apply To Scale" property, as checked below, so neither the 2 nor the 4 is set.
    EXPECT_EQ(e.m_activeChannels, 1);
    EXPECT_FLOAT_EQ(At(e.m_gravity, 0), 3.0f);
    // The envelope keeps the -2 as written. The limit takes effect in GetSolverMass, which returns
    // kMinimumMass instead.
    EXPECT_FLOAT_EQ(At(e.m_mass, 0), -2.0f);
    EXPECT_FLOAT_EQ(e.GetSolverMass(), Fwd::RigidBodyMoEffectorNode::kMinimumMass);
    // The document links no shader, so there is no override.
    EXPECT_EQ(e.GetShaderOverride(), nullptr);
    EXPECT_EQ(node->FindProperty("Effector Transform", "Apply To Scale"), nullptr);
    FXBase::PropertyRequest request(RampKillRequest::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", "Shader"));
    node->DescribeProperty(request);
    // Exactly one resource type may be offered, and the assertion also protects the read of index
    // 0.
    ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(request.m_allowedResourceTypes[0], FwdFX::ShaderResource::kTypeId);

    Scenegraph::NodeInputList inputs;
    e.GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 3u);
    EXPECT_STREQ(inputs[0]->GetName(), "Rigid Bodies");
    EXPECT_STREQ(inputs[1]->GetName(), "Rigid Body Affectors");
    EXPECT_STREQ(inputs[2]->GetName(), "Procedural Falloff");
    EXPECT_EQ(RampKillNames(e, 22), (std::vector<std::string>{"Mass", "Gravity"}));
    // Without clone buffers nothing is made.
    e.ApplyToClones(nullptr, nullptr, nullptr, nullptr, e.m_worldMatrix);
    EXPECT_EQ(e.GetSolver().GetBodies(), nullptr);
}

} // namespace
