// The particle displacement and modulator node types in a document: what
// "Image Displacement", "Displace To Shape" and "Modulator" push into their
// run-time nodes (envelopes with their keyframes, modes), their defaults,
// inputs and editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUModulatorNode.h"
#include "fwdfx/particles/FwdParticleGPUDisplacementNodes.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Class ids for EffectElement. The tests with several nodes rely on the order in which the
// elements are joined: the first is returned by LoadNode, the others are fetched by index.
const char* const kImageDisplacementClass = "CBE00685-51C4-40D2-8EB8-E2B72CEAF350";
const char* const kDisplaceToShapeClass = "90ED6022-EF0D-4DBE-92ED-643ABDB8D88C";
const char* const kModulatorClass = "2D3D9A0B-DA81-4594-9B4E-FE56CCF5BDAF";

// The group name has to match the one Ask searches, since a property written under another group
// would not be found there.
std::string DisplacementAttributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}

// Adds lookup helpers to the document fixture. They are static and work on the node passed in, so
// they can be used on any node of the layer.
class ParticleDisplacementNodeTypes : public NodeTypeDocumentTest {
protected:
    // Builds a request, lets the node fill it in and returns it with the answer. The null check is
    // not fatal because the fatal form cannot be used in a function that returns a value; a wrong
    // name is reported and the call goes on.
    static Request Ask(FXBase::Node& node, int32_t code, const char* name)
    {
        Request request(code, node.FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        node.DescribeProperty(request);
        return request;
    }
    // Keeps the order of GetNodeInputs, because callers compare the first names by position.
    static std::vector<std::string> InputNames(Scenegraph::BaseNode& node)
    {
        Scenegraph::NodeInputList inputs;
        node.GetNodeInputs(inputs);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < inputs.GetCount(); ++i) names.push_back(inputs[i]->GetName());
        return names;
    }
    static std::vector<std::string> Entries(FXBase::Node& node, const char* property)
    {
        std::vector<std::string> texts;
        // The loop binds to a data member of the temporary request, which keeps the whole request
        // alive until the loop ends. Returning the list from an accessor by reference would not
        // give that guarantee in older language standards.
        for (const FXBase::PropertyListEntry& entry : Ask(node, Request::REQUEST_LIST_ENTRIES, property).m_listEntries)
            texts.push_back(entry.m_displayText);
        return texts;
    }
};

// Stores numbers for the modes and compares them with the run-time enumerators, so renumbering an
// enumerator would change what saved documents mean and fails here.
TEST_F(ParticleDisplacementNodeTypes, ImageDisplacementPushesItsModesAndAmount)
{
    // "Blend Amount" has two keyframes, 0.5 at time 0 and 2 at time 1. Reading both times below
    // shows that the keyframes reach the run-time envelope, not just one current value.
    const std::string properties =
            DisplacementAttributes(NumberPrp("Displacement Mode", "1") + NumberPrp("Displacement Colour Mode", "4")
                                   + NumberPrp("Blend Mode", "3") + KeyedPrp("Blend Amount", 0.5f, 2.0f));
    auto* node = LoadNode<FwdFX::FwdParticleGPUImageDisplacementNode>(
            LayerDocument(EffectElement(kImageDisplacementClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Image Displacement");
    Fwd::ParticleGPUImageDisplacementNode& d = node->GetDisplacementNode();
    // The scene node the effect hands out must lead to the very object GetDisplacementNode
    // returns, so the settings checked here belong to the node placed in the scene.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &d);
    EXPECT_TRUE(d.IsKindOf(Fwd::ParticleGPUDisplacementNode::kTypeId));
    Frame(0);
    EXPECT_EQ(d.m_displacementMode, 1);
    // The stored 4 is the bump mode and the stored 3 on the next line is plain blend, the same
    // numbers as their places in the editor lists when counted from 0.
    EXPECT_EQ(d.m_displaceColourMode, Fwd::ParticleGPUImageDisplacementNode::kBumpXY);
    EXPECT_EQ(d.m_colourBlendMode, Fwd::ParticleGPUImageDisplacementNode::kBlend);
    EXPECT_FLOAT_EQ(At(d.m_blendAmount, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(At(d.m_blendAmount, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(At(d.m_directionRandomness, 0.0f), 0.0f) << "bound to no property";
    // The document links neither an image nor a shader, and both pointers must stay null after a
    // frame.
    EXPECT_EQ(d.m_imageTexture, nullptr);
    EXPECT_EQ(d.m_overrideShader, nullptr);
    const std::vector<std::string> names = InputNames(d);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "Image Node");
    EXPECT_EQ(names[1], "Affected Emitters");
}

// Loads the three node types with no properties at all, so the values seen after the frame are
// defaults.
TEST_F(ParticleDisplacementNodeTypes, NewNodesStartFromTheirDefaults)
{
    auto* image = LoadNode<FwdFX::FwdParticleGPUImageDisplacementNode>(
            LayerDocument(EffectElement(kImageDisplacementClass, "") + EffectElement(kDisplaceToShapeClass, "")
                          + EffectElement(kModulatorClass, "")));
    ASSERT_NE(image, nullptr);
    FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
    // The index follows the order of the elements above, and the cast gives null if a node of
    // another type stands there.
    auto* shape = dynamic_cast<FwdFX::FwdParticleGPUMappingDisplacementNode*>(layer->GetNode(1));
    auto* modulator = dynamic_cast<FwdFX::FwdParticleGPUModulatorNode*>(layer->GetNode(2));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(modulator, nullptr);
    Frame(0);
    // Directional, luminance, multiply, full amount.
    Fwd::ParticleGPUImageDisplacementNode& d = image->GetDisplacementNode();
    EXPECT_EQ(d.m_displacementMode, 0);
    EXPECT_EQ(d.m_displaceColourMode, Fwd::ParticleGPUImageDisplacementNode::kLuminance);
    EXPECT_EQ(d.m_colourBlendMode, Fwd::ParticleGPUImageDisplacementNode::kMultiply);
    EXPECT_FLOAT_EQ(At(d.m_blendAmount, 0), 1.0f);
    // The document's scale Y is 1 (the run-time node's own default is 0).
    Fwd::ParticleGPUMappingDisplacementNode& m = shape->GetShadingNode();
    EXPECT_EQ(m.m_mappingShape, Fwd::ParticleGPUMappingDisplacementNode::kSpherical);
    EXPECT_FLOAT_EQ(At(m.m_mappingScaleX, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(m.m_mappingScaleY, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(m.m_blendAmount, 0), 1.0f);
    Fwd::ParticleGPUModulatorNode& mod = modulator->GetModulatorNode();
    // The id is the base node's id times one factor. It therefore divides evenly by the base id,
    // and the exact comparison also rules out a factor from a type in between.
    EXPECT_EQ(mod.GetTypeId(), Scenegraph::Node::kTypeId * 2243u);
    EXPECT_EQ(mod.m_sourceType, Fwd::ParticleGPUModulatorNode::kSourcePosition);
    EXPECT_EQ(mod.m_mappingType, Fwd::ParticleGPUModulatorNode::kPlanarXY);
    EXPECT_FLOAT_EQ(At(mod.m_blendAmount, 0), 1.0f);
    // FindProperty returns null for a name the node does not have, so this checks that the
    // property is absent, not that it is empty.
    EXPECT_EQ(modulator->FindProperty("Attributes", "Shader"), nullptr) << "it reaches the GPU through affectors";
    EXPECT_EQ(InputNames(mod).front(), "Source Image");
}

// Gives the two nodes different values from the defaults checked above, so a setting that is not
// pushed would be noticed.
TEST_F(ParticleDisplacementNodeTypes, DisplaceToShapeAndModulatorPushTheirSettings)
{
    const std::string shapeProperties =
            DisplacementAttributes(NumberPrp("Mapping Shape", "1") + NumberPrp("Mapping Scale X", "0.5")
                                   + KeyedPrp("Mapping Scale Y", 1.0f, 3.0f) + NumberPrp("Blend Amount", "0.25"));
    const std::string modulatorProperties = DisplacementAttributes(
            NumberPrp("Source Channel", "2") + NumberPrp("Mapping Type", "2") + KeyedPrp("Blend Amount", 0.0f, 1.0f));
    // The shape comes first and is what LoadNode returns; the modulator is at index 1.
    auto* shape = LoadNode<FwdFX::FwdParticleGPUMappingDisplacementNode>(
            LayerDocument(EffectElement(kDisplaceToShapeClass, shapeProperties)
                          + EffectElement(kModulatorClass, modulatorProperties)));
    ASSERT_NE(shape, nullptr);
    auto* modulator =
            dynamic_cast<FwdFX::FwdParticleGPUModulatorNode*>(m_engine->Get().GetScene(0)->GetLayer(0)->GetNode(1));
    ASSERT_NE(modulator, nullptr);
    Frame(0);
    Fwd::ParticleGPUMappingDisplacementNode& m = shape->GetShadingNode();
    EXPECT_EQ(m.m_mappingShape, Fwd::ParticleGPUMappingDisplacementNode::kCylindrical);
    EXPECT_FLOAT_EQ(At(m.m_mappingScaleX, 0), 0.5f);
    // Read at time 1, where the second keyframe gives 3. A push that carried over only the first
    // keyframe would give 1.
    EXPECT_FLOAT_EQ(At(m.m_mappingScaleY, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(At(m.m_blendAmount, 0), 0.25f);
    Fwd::ParticleGPUModulatorNode& mod = modulator->GetModulatorNode();
    // Both modulator settings are stored as 2 but mean different things: life as the source and
    // spherical as the mapping.
    EXPECT_EQ(mod.m_sourceType, Fwd::ParticleGPUModulatorNode::kSourceLife);
    EXPECT_EQ(mod.m_mappingType, Fwd::ParticleGPUModulatorNode::kSpherical);
    EXPECT_FLOAT_EQ(At(mod.m_blendAmount, 1.0f), 1.0f);
    // Has to follow the read at time 1 above. The envelope runs from 0 to 1, so a record made from
    // the value at time 0 would carry 0.
    EXPECT_FLOAT_EQ(mod.MakeRecord().m_blendAmount, 1.0f) << "the record carries the current value";
}

// Asks about three node types through the fixture's helpers, without running a frame.
TEST_F(ParticleDisplacementNodeTypes, EditorAnswersListsAndResourceKinds)
{
    auto* image = LoadNode<FwdFX::FwdParticleGPUImageDisplacementNode>(
            LayerDocument(EffectElement(kImageDisplacementClass, "") + EffectElement(kDisplaceToShapeClass, "")
                          + EffectElement(kModulatorClass, "")));
    ASSERT_NE(image, nullptr);
    FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
    FXBase::Node* shape = layer->GetNode(1);
    FXBase::Node* modulator = layer->GetNode(2);
    struct Case {
        FXBase::Node* node;
        const char* property;
        std::vector<std::string> entries;
    };
    // The texts stand in the order of the stored numbers used in the push tests: "Bump XY" is at
    // place 4, and a stored 4 gives the bump mode.
    const Case cases[] = {
            {image, "Displacement Mode", {"Directional", "Radial"}},
            {image, "Displacement Colour Mode", {"Luminance", "RGB", "Alpha", "RGB Biased", "Bump XY"}},
            {image, "Blend Mode", {"Multiply", "Add", "Subtract", "Blend", "Blend with Alpha"}},
            {shape, "Mapping Shape", {"Spherical", "Cylindrical", "Cubic"}},
            {modulator, "Source Channel", {"Position", "Velocity", "Life", "Time"}},
            {modulator, "Mapping Type", {"Planar XY", "Planar XZ", "Spherical"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(*c.node, Request::REQUEST_WIDGET_KIND, c.property).m_widgetKind, Request::WIDGET_DROPDOWN)
                << c.property;
        EXPECT_EQ(Entries(*c.node, c.property), c.entries) << c.property;
    }
    // The displacement nodes share one resource type for their shaders, while the image slot below
    // takes a different one.
    const std::vector<std::string> shaderKind{"758CADC4-212C-43dc-BC58-25A46F00C252"};
    EXPECT_EQ(Ask(*image, Request::REQUEST_RESOURCE_TYPES, "Shader").m_allowedResourceTypes, shaderKind);
    EXPECT_EQ(Ask(*shape, Request::REQUEST_RESOURCE_TYPES, "Shader").m_allowedResourceTypes, shaderKind);
    EXPECT_EQ(Ask(*image, Request::REQUEST_RESOURCE_TYPES, "Image").m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"}));
}

} // namespace
