// The particle shading node types in a document: what they push into
// their run-time shading nodes (envelopes with their keyframes, colours,
// modes), the key table the keyed colour bakes, and their editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUShadingNode.h"
#include "fwdfx/particles/FwdParticleGPUShadingNodes.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using ShadingRequest = FXBase::PropertyRequest;

namespace {

// Each test builds a layer document as text, loads one shading node type from it, runs a frame and
// then reads the run-time shading node or asks the node type an editor question. Values are
// checked only after Frame(), while the reference from GetShadingNode() may be taken earlier
// because it is read through later. A test that needs a second document calls Open() first and
// then leaves the pointers of the first one alone. This helper wraps property text in the
// "Attributes" group, where these types keep most of the settings tested here.
std::string ShadingTypeAttributes(const std::string& properties)
{
    return GroupElement("Attributes", properties);
}

class ParticleShadingNodeTypes : public NodeTypeDocumentTest {
protected:
    // Reduces the editor's list to pairs of stored value and shown text, in the order given. A
    // whole list can then be compared in one expectation, which checks the order as well as the
    // content.
    static std::vector<std::pair<int32_t, std::string>> ShadingTypeEntries(FXBase::Node& node, const char* group,
                                                                           const char* property)
    {
        std::vector<std::pair<int32_t, std::string>> entries;
        for (const FXBase::PropertyListEntry& entry :
             Ask(node, ShadingRequest::REQUEST_LIST_ENTRIES, group, property).m_listEntries)
            entries.push_back({entry.m_value, entry.m_displayText});
        return entries;
    }
};

TEST_F(ParticleShadingNodeTypes, LifeColourPushesItsKeysAndWeight)
{
    // "Weights" and "Weight" are separate properties: the first gives one sharpness per key
    // colour, the second is a keyed envelope. "Life Colour 1" and "Life Colour 3" are left out, so
    // colour 2 must land at index 2 by its name and not by its position in the document.
    const std::string properties = ShadingTypeAttributes(
            NumberPrp("Life Colour 0", "1,0,0,1", 4) + NumberPrp("Life Colour 2", "0,0,1,1", 4) +
            NumberPrp("Weights", "11,6,5.7,5.2", 4) + NumberPrp("Scales", "16,1,1,1", 4) + KeyedPrp("Weight", 0.25f, 1.0f));
    auto* node = LoadNode<FwdFX::FwdParticleGPULifeColourAffectorNode>(
            LayerDocument(EffectElement("4D5C323B-B2F8-4181-A88B-D8C2168F0A67", properties)));
    // An assertion and not an expectation, because the lines below dereference the pointer.
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Life Colour Affector");
    Fwd::ParticleGPULifeColourAffectorNode& shading = node->GetShadingNode();
    // The scene holds the very object that GetShadingNode() returns, so the values read below are
    // those of the node in the scene.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &shading);
    EXPECT_TRUE(shading.IsKindOf(Fwd::ParticleGPUShadingNode::kTypeId));
    Frame(0);
    EXPECT_EQ(shading.m_keyColours[0][0], 1.0f);
    // Blue of "0,0,1,1" is channel 2. Red is checked to be 0 as well, so a colour written to the
    // wrong key or shifted by a channel would show.
    EXPECT_EQ(shading.m_keyColours[2][2], 1.0f);
    EXPECT_EQ(shading.m_keyColours[2][0], 0.0f);
    EXPECT_FLOAT_EQ(shading.m_keySharpness[2], 5.7f);
    EXPECT_FLOAT_EQ(shading.m_keyScales[0], 16.0f);
    // The flag is still set after the frame: pushing the keys marks the table and does not rebuild
    // it by this point.
    EXPECT_TRUE(shading.IsTableDirty()) << "a changed key rebuilds the table";
    // Both values given to KeyedPrp must come back, 0.25 at 0 and 1 at 1. A property pushed as a
    // single constant would fail one of the two.
    EXPECT_FLOAT_EQ(At(shading.m_weight, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(At(shading.m_weight, 1.0f), 1.0f);
    // The document has no "Life Colour 3", so the answer comes from the node type's own property
    // and not from stored text.
    EXPECT_EQ(Ask(*node, ShadingRequest::REQUEST_WIDGET_KIND, "Attributes", "Life Colour 3").m_widgetKind,
              ShadingRequest::WIDGET_COLOUR);
}

// Without keyframes the keyed colour's table holds the colour throughout.
TEST_F(ParticleShadingNodeTypes, KeyedColourBakesAColourWithoutKeysAsItIs)
{
    // Red, green and blue differ, so swapped channels would be noticed in the baked table.
    const std::string properties = ShadingTypeAttributes(
            NumberPrp("Colour", "0.25,0.5,0.75,1", 4) + NumberPrp("Mode", "1") + NumberPrp("Blend Mode", "2"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUKeyedColourShadingNode>(
            LayerDocument(EffectElement("95171720-929B-4701-962D-52330D9DBB29", properties)));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::ParticleGPUKeyedColourShadingNode& shading = node->GetShadingNode();
    EXPECT_EQ(shading.m_keyTimeMode, Fwd::ParticleGPUKeyedColourShadingNode::kParticleLife);
    EXPECT_EQ(shading.m_colourBlendMode, Fwd::ParticleGPUKeyedColourShadingNode::kSubtract);
    // With no keys the longest key time is expected to be 0.001 and not zero.
    EXPECT_FLOAT_EQ(shading.GetMaxKeyTime(), 0.001f);
    // An entry takes four floats: entry 511 starts at float 2044, so its red is at 2044 and its
    // blue at 2046. Three entries far apart stand for the whole table.
    for (uint32_t i : {0u, 511u, 1023u}) {
        EXPECT_FLOAT_EQ(shading.GetKeyTable()[i * 4 + 0], 0.25f) << i;
        EXPECT_FLOAT_EQ(shading.GetKeyTable()[i * 4 + 2], 0.75f) << i;
    }
    EXPECT_EQ(ShadingTypeEntries(*node, "Attributes", "Mode"),
              (std::vector<std::pair<int32_t, std::string>>{{0, "Particle Time"}, {1, "Particle Life"}}));
}

// Attribute Shading binds its "Falloff" group and lists "Velocity
// Magnitude" (5) fourth; Lighting answers with Distance Shading's list.
TEST_F(ParticleShadingNodeTypes, SpatialTypesPushTheirGroupsAndAnswerTheirLists)
{
    // The radii belong to a second group next to "Attributes", so this also covers properties
    // looked up by another group name.
    const std::string properties =
            ShadingTypeAttributes(NumberPrp("Colour", "0,1,0,1", 4) + NumberPrp("Input Channel", "5") +
                                  KeyedPrp("Attribute Scale", 0.5f, 1.5f)) +
            GroupElement("Falloff", NumberPrp("Radius", "7") + NumberPrp("Inner Radius", "2"));
    auto* attribute = LoadNode<FwdFX::FwdParticleGPUAttributeShadingNode>(
            LayerDocument(EffectElement("4E4EF25A-4492-4532-8E7D-01691BAF3176", properties)));
    ASSERT_NE(attribute, nullptr);
    Frame(0);
    Fwd::ParticleGPUAttributeShadingNode& a = attribute->GetShadingNode();
    // The document stores the channel's value, not its place in the list: 5 is found at index 3
    // below.
    EXPECT_EQ(a.m_inputChannel, Fwd::ParticleGPUAttributeShadingNode::kVelocityMagnitude);
    EXPECT_EQ(a.m_targetColour[1], 1.0f);
    // Not set in the document, so 1 is the default.
    EXPECT_EQ(a.m_useAbsValue, 1);
    EXPECT_FLOAT_EQ(At(a.m_attributeScale, 1.0f), 1.5f);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0.0f), 7.0f);
    EXPECT_FLOAT_EQ(At(a.m_innerRadius, 0.0f), 2.0f);
    const auto channels = ShadingTypeEntries(*attribute, "Attributes", "Input Channel");
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(channels.size(), 9u);
    EXPECT_EQ(channels[3], (std::pair<int32_t, std::string>{5, "Velocity Magnitude"}));

    // Starts the second document. Nothing loaded from the first one is used after this.
    Open();
    auto* lighting = LoadNode<FwdFX::FwdParticleGPULightingShadingNode>(LayerDocument(
            EffectElement("D013A0FA-0E32-4EA4-9330-964E5EF5A782", ShadingTypeAttributes(NumberPrp("Blend Mode", "3")))));
    ASSERT_NE(lighting, nullptr);
    Frame(0);
    EXPECT_EQ(lighting->GetShadingNode().m_colourBlendMode, 3);
    const auto modes = ShadingTypeEntries(*lighting, "Attributes", "Blend Mode");
    ASSERT_EQ(modes.size(), 5u);
    EXPECT_EQ(modes[4].second, "Scale Alpha");
}

// Volume Shadow, Density and Voxel Cone Shading answer only about "Shader".
TEST_F(ParticleShadingNodeTypes, GridTypesBindTheirEnvelopesAndAnswerOnlyAboutTheShader)
{
    // One node type by class id, with the keyed property that it must bind to an envelope.
    struct Case {
        const char* classId;
        const char* property;
    };
    const Case cases[] = {{"7D4FD988-FC65-452b-B175-86C802F88257", "Particle Use Amount"},
                          {"355C7902-14D3-44dc-815E-30112231339E", "Density Scale"},
                          {"69B8C93D-C851-4D10-8051-740633F1F00A", "Density Scale"}};
    for (const Case& c : cases) {
        Open();
        // Loaded through the common base, so that one loop serves three types. The run-time node
        // is then reached through the scene node and not through a typed getter.
        auto* node = LoadNode<FwdFX::FwdBaseModifier>(
                LayerDocument(EffectElement(c.classId, ShadingTypeAttributes(KeyedPrp(c.property, 0.5f, 0.75f)))));
        ASSERT_NE(node, nullptr) << c.classId;
        Frame(0);
        auto* shading = dynamic_cast<Fwd::ParticleGPUShadingNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(shading, nullptr) << c.classId;
        Scenegraph::EnvelopeList envelopes;
        shading->GetEnvelopes(envelopes);
        Scenegraph::Envelope* bound = nullptr;
        // The envelope is looked up by its name, which must equal the property's name. Wrapping
        // the name in std::string compares the text and not the pointers.
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
            if (std::string(envelopes[i]->GetName()) == c.property) bound = static_cast<Scenegraph::Envelope*>(envelopes[i]);
        ASSERT_NE(bound, nullptr) << c.property;
        EXPECT_FLOAT_EQ(At(*bound, 1.0f), 0.75f) << c.classId;
        const ShadingRequest shader = Ask(*node, ShadingRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader");
        EXPECT_EQ(shader.m_allowedResourceTypes.size(), 1u) << c.classId;
        EXPECT_FLOAT_EQ(Ask(*node, ShadingRequest::REQUEST_DRAG_STEP, "Attributes", c.property).m_dragStep, 0.01f)
                << c.classId << ": the base's answer";
    }
}

} // namespace
