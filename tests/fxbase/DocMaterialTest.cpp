/*
 * Checks how material settings travel from property groups to the run-time material, and how
 * materials with related names share their values. The push tests set properties by text and then
 * read what a recording target received, while others call UpdateEnvelopes on a group directly.
 * The overlay and global-node tests need several materials alive at once, so they build them by
 * hand and compare the property text on both sides. Groups nested below "Materials" are reached
 * through the two local helpers instead of the shared ones, which look for a group by name on the
 * node.
 */
#include "BuiltInNodeSupport.h"
#include "core/system/Envelope.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/effect/GlobalMaterialNode.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialNode.h"
#include "fxbase/effect/MaterialOverlay.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "support/LogCapture.h"

#include <map>
#include <memory>

using namespace BuiltInTest;

namespace {

// Run-time material parameters that keep what they are given.
class RecordingMaterial : public MaterialTarget {
public:
    Tessarine::Core::Envelope* FindEnvelope(const char* name) override
    {
        // The first request for a name inserts an empty slot, which the next line fills, so later
        // requests for that name get the same envelope. The map keeps ownership and the caller
        // only borrows the pointer. Asking also leaves an entry behind, which is why an empty map
        // later proves that nothing was asked for.
        auto& envelope = m_envelopes[name];
        if (!envelope) envelope = std::make_unique<Tessarine::Core::Envelope>();
        return envelope.get();
    }
    void SetOption(const char* name, int32_t value) override { m_options[name] = value; }
    void SetValue(const char* name, float value) override { m_values[name] = value; }
    void SetShader(Resource* shader) override { m_shader = shader; }
    void SetTexture(const char* map, Resource* image) override { m_textures[map] = image; }

    std::map<std::string, std::unique_ptr<Tessarine::Core::Envelope>> m_envelopes;
    std::map<std::string, int32_t> m_options;
    std::map<std::string, float> m_values;
    std::map<std::string, Resource*> m_textures;
    // Starts as a non-null marker so that a pushed null shader can be told from no push at all. It
    // points at nothing and must not be dereferenced.
    Resource* m_shader = reinterpret_cast<Resource*>(1);
};

// The smallest material node: its run-time material is a recording one.
class TestMaterialNode : public MaterialNode {
public:
    MaterialTarget* GetMaterialNode() override { return &m_target; }
    RecordingMaterial m_target;
};

// A node with a "Materials" group holding one material group.
class MaterialHolder : public Effect {
public:
    explicit MaterialHolder(const char* materialName)
    {
        auto* materials = new PropertyGroup();
        materials->SetName("Materials");
        AddGroup(materials);
        m_material.AddProperties(this, materialName, materials, nullptr);
        // Drops the reference that came with new. The group lives on through the node, so the
        // holder keeps no pointer to it.
        materials->Release();
    }
    int OnPropertyChanged(Property* property) override
    {
        // Counts before handing the change on, so tests can see how often this node was told about
        // a change as well as what value arrived.
        ++m_changes;
        return Node::OnPropertyChanged(property);
    }
    MaterialPropertyGroup m_material;
    int m_changes = 0;
};

// Gives an empty string for a null group or an unknown name, so a missing property shows up as a
// failed comparison and not as a crash.
std::string GroupText(PropertyGroup* group, const char* name)
{
    std::string text;
    if (Property* property = group ? group->FindProperty(name) : nullptr) property->ToString(text);
    return text;
}

// Edits a property in a nested group in the order text, evaluation, notification, so the node
// already sees the new value when it is told. The group must not be null here, unlike in
// GroupText. A failed ASSERT leaves only this helper, and the calling test carries on.
void SetInGroup(Node& node, PropertyGroup* group, const char* name, const char* text)
{
    Property* property = group->FindProperty(name);
    ASSERT_NE(property, nullptr) << name;
    property->FromText(text);
    property->Evaluate(0.0f, true);
    node.OnPropertyChanged(property);
}

} // namespace

TEST(DocMaterialTest, NewMaterialNodeHasTheMaterialVocabulary)
{
    Held<TestMaterialNode> node;
    ASSERT_EQ(node->GetNumGroups(), 1);
    PropertyGroup* group = node->GetGroup(0);
    EXPECT_EQ(group->GetName(), "Material");
    EXPECT_EQ(node->GetName(), "Material");
    EXPECT_EQ(node->GetNodeShape(), 13);
    EXPECT_EQ(GroupText(group, "Colour"), "1.000000,1.000000,1.000000,1.000000");
    EXPECT_EQ(GroupText(group, "Specular Colour"), "0.200000,0.200000,0.200000,1.000000");
    EXPECT_EQ(GroupText(group, "Blend Mode"), "1");
    EXPECT_EQ(GroupText(group, "Backface Cull Mode"), "2");
    EXPECT_EQ(GroupText(group, "Texture Filter Mode"), "2");
    // Count and last index are checked together: 62 properties put "Shader" at 61, so adding one
    // or moving the end of the list fails here.
    EXPECT_EQ(group->GetNumProperties(), 62);
    EXPECT_EQ(group->GetProperty(61)->GetName(), "Shader");

    const PropertyRequest cull = Ask(*node, PropertyRequest::REQUEST_LIST_ENTRIES, "Backface Cull Mode", "Material");
    // The comparison depends on order: the list offers 0, 2, 1 and is not sorted by value, so the
    // default of 2 is the second entry.
    EXPECT_EQ(ListValues(cull), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(Ask(*node, PropertyRequest::REQUEST_RESOURCE_TYPES, "Normal Map", "Material").m_allowedResourceTypes,
              (std::vector<std::string>{MaterialPropertyGroup::kImageResourceClassId}));
}

TEST(DocMaterialTest, MaterialNodePushesIntoItsRunTimeMaterial)
{
    Held<TestMaterialNode> node;
    Set(*node, "Normal Map - Invert Normal X", "1", "Material");
    Set(*node, "Normal Map - Invert Normal Z", "1", "Material");
    Set(*node, "Brightness", "0.5", "Material");
    Set(*node, "Colour", "0.1,0.2,0.3,0.4", "Material");
    Set(*node, "Casts Shadows", "7", "Material");
    const RecordingMaterial& target = node->m_target;
    // The axis switches are folded into one mask. The first and third are on and the second is
    // left off, which gives binary 101, or 5.
    EXPECT_EQ(target.m_options.at("Normal Map Invert Mask"), 5);
    // The option acts as a flag: the text "7" arrives as 1.
    EXPECT_EQ(target.m_options.at("Casts Shadows"), 1);
    // This test never sets the blend mode, yet its default of 1 has arrived, so a push also
    // carries properties that were not edited.
    EXPECT_EQ(target.m_options.at("Blend Mode"), 1);
    EXPECT_FLOAT_EQ(target.m_envelopes.at("Brightness")->GetDefaultValue(), 0.5f);
    // A colour is pushed as separate channel envelopes; B is the third component of the text, 0.3.
    EXPECT_FLOAT_EQ(target.m_envelopes.at("Colour B")->GetDefaultValue(), 0.3f);
    EXPECT_EQ(target.m_shader, nullptr);
    // Counts the map names passed to SetTexture, which stores an entry even when the image is
    // null. No image is assigned in this test.
    EXPECT_EQ(target.m_textures.size(), 9u);
}

// Assigning a map to a node in mode 0 moves it to mode 1. A mode already chosen, here 2, is kept,
// and the id 0 means no map and leaves the mode at 0. Each case takes a new node so that no mode
// carries over.
TEST(DocMaterialTest, AssigningANormalMapSwitchesNormalMappingOn)
{
    struct Case {
        const char* mode;
        const char* normalMap;
        const char* expected;
    };
    const Case cases[] = {{"0", "3", "1"}, {"2", "3", "2"}, {"0", "0", "0"}};
    for (const Case& c : cases) {
        Held<TestMaterialNode> node;
        Set(*node, "Normal Map Mode", c.mode, "Material");
        Set(*node, "Normal Map", c.normalMap, "Material");
        EXPECT_EQ(Text(*node, "Normal Map Mode", "Material"), c.expected) << c.mode << " " << c.normalMap;
        // The property text and the group's own value are both checked, since the switch has to
        // reach the two of them.
        EXPECT_FLOAT_EQ(node->GetMaterial().GetValue("Normal Map Mode"), std::stof(c.expected));
    }
}

TEST(DocMaterialTest, EnabledRules)
{
    Held<TestMaterialNode> node;
    auto enabled = [&](const char* name) {
        bool answered = false;
        const PropertyRequest request = Ask(*node, PropertyRequest::REQUEST_ENABLED, name, "Material", &answered);
        // A property for which the node gives no answer counts as enabled.
        return !answered || request.m_enabled;
    };
    EXPECT_TRUE(enabled("Colour"));
    EXPECT_FALSE(enabled("Normal Map Strength")); // normal mapping off
    Set(*node, "Metallicness", "1", "Material");
    EXPECT_FALSE(enabled("Colour"));
    EXPECT_FALSE(enabled("Specularity"));
    EXPECT_TRUE(enabled("Roughness"));
    // Metallicness is still 1 from the step above. "Colour" comes back all the same, so turning
    // lighting off outweighs the metallic rule.
    Set(*node, "Lit", "0", "Material");
    EXPECT_TRUE(enabled("Colour"));
    EXPECT_FALSE(enabled("Specular Colour"));
    EXPECT_FALSE(enabled("Specular Anisotrophy"));
    EXPECT_FALSE(enabled("Rim Lighting Falloff"));
}

// Leaves out one of the three parts at a time: the group, the parent node, the material. The log
// collects across the calls, but each message names its own missing part. The target is shared by
// the first two calls, so its maps must still be empty at the end.
TEST(DocMaterialTest, MissingPartsAreReportedAndNothingIsPushed)
{
    Held<TestMaterialNode> node;
    MaterialPropertyGroup unregistered;
    RecordingMaterial target;
    TessTest::LogCapture log;
    unregistered.UpdateEnvelopes(node.get(), &target);
    EXPECT_TRUE(log.Contains("NULL property group in MaterialPropertyGroup::UpdateEnvelopes"));
    node->GetMaterial().UpdateEnvelopes(nullptr, &target);
    EXPECT_TRUE(log.Contains("NULL parent node in MaterialPropertyGroup::UpdateEnvelopes"));
    node->GetMaterial().UpdateEnvelopes(node.get(), nullptr);
    EXPECT_TRUE(log.Contains("NULL material in MaterialPropertyGroup::UpdateEnvelopes"));
    EXPECT_TRUE(target.m_options.empty());
    EXPECT_TRUE(target.m_envelopes.empty());
}

TEST(DocMaterialTest, LineGroupReadsOlderNamesAndMasksItsLineKinds)
{
    Held<TestMaterialNode> node;
    LineMaterialPropertyGroup lines;
    lines.AddProperties(node.get(), "Lines", nullptr);
    PropertyGroup* group = node->FindGroup("Lines");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->FindPropertyByAlias("Visible"), group->FindProperty("Lines Visible"));
    EXPECT_EQ(group->FindPropertyByAlias("Alpha"), group->FindProperty("Lines Alpha"));

    RecordingMaterial target;
    lines.UpdateEnvelopes(node.get(), &target);
    EXPECT_EQ(target.m_options.at("Line Kind Mask"), 1 + 4 + 8);
    // The two edits are neither evaluated nor announced to the node; the next UpdateEnvelopes call
    // alone carries them over. Together they exchange 8 for 64 in the mask, from 13 to 69.
    group->FindProperty("Hide Back Face Lines")->FromText("1");
    group->FindProperty("Show Other Lines")->FromText("0");
    lines.UpdateEnvelopes(node.get(), &target);
    EXPECT_EQ(target.m_options.at("Line Kind Mask"), 1 + 4 + 64);
    EXPECT_FLOAT_EQ(target.m_envelopes.at("Line Normal Difference Angle")->GetDefaultValue(), 45.0f);
    // The request goes straight to the line group, because the node's own material group does not
    // know it. A true result means the group answered, and the answer is then read from m_enabled.
    PropertyRequest angle(PropertyRequest::REQUEST_ENABLED, group->FindProperty("Line Normal Difference Angle"));
    EXPECT_TRUE(lines.DescribeProperty(angle));
    EXPECT_FALSE(angle.m_enabled);
}

// Materials match on the part of the name after the dot, without regard to case: "Chair.WOOD"
// takes the brightness of "Wood", and "b.wood" the alpha of "a.Wood".
TEST(DocMaterialTest, NewOverlayTakesTheValuesOfTheSameMaterial)
{
    Held<TestMaterialNode> node;
    MaterialDescription wood{"Wood", {}};
    MaterialDescription otherWood{"Chair.WOOD", {}};
    MaterialDescription prefixedWood{"a.Wood", {}};
    MaterialDescription secondPrefixed{"b.wood", {}};
    std::vector<MaterialOverlay*> overlays;
    overlays.push_back(MaterialOverlay::Create(&wood, node.get(), nullptr, overlays));
    ASSERT_NE(overlays[0], nullptr);
    Set(*node, "Brightness", "0.5", "Wood");
    overlays.push_back(MaterialOverlay::Create(&otherWood, node.get(), nullptr, overlays));
    EXPECT_EQ(Text(*node, "Brightness", "Chair.WOOD"), "0.500000");
    // An empty list gives this overlay nothing to copy from. The next call passes only this one,
    // so the 0.25 can have come from nowhere else, although a plain "Wood" also exists.
    overlays.push_back(MaterialOverlay::Create(&prefixedWood, node.get(), nullptr, {}));
    Set(*node, "Alpha", "0.25", "a.Wood");
    overlays.push_back(MaterialOverlay::Create(&secondPrefixed, node.get(), nullptr, {overlays[2]}));
    EXPECT_EQ(Text(*node, "Alpha", "b.wood"), "0.250000");

    RecordingMaterial target;
    overlays[1]->Apply(&target);
    // A null target is not counted, so the count stays at 1.
    overlays[1]->Apply(nullptr);
    EXPECT_EQ(overlays[1]->GetApplyCount(), 1);
    {
        TessTest::LogCapture log;
        EXPECT_EQ(MaterialOverlay::Create(nullptr, node.get(), nullptr, overlays), nullptr);
        EXPECT_TRUE(log.Contains("material"));
    }
    // The test owns the overlays and deletes them while the node they were created on is still
    // alive.
    for (MaterialOverlay* overlay : overlays) delete overlay;
}

TEST(DocMaterialTest, GlobalMaterialNodeSharesMaterialsByName)
{
    auto* layer = new Layer();
    auto* first = new MaterialHolder("Body.Metal");
    auto* second = new MaterialHolder("Metal");
    auto* third = new MaterialHolder("Scene.Part.metal");
    auto* global = new GlobalMaterialNode();
    // After AddNode the layer keeps the nodes, so the creating references are dropped. The raw
    // pointers stay usable until the layer is released at the end.
    for (Node* node : std::initializer_list<Node*>{first, second, third, global}) {
        layer->AddNode(node);
        node->Release();
    }
    // Set before the global node is selected: selecting it must then carry the 0.5 from
    // "Body.Metal" to "Metal", which share the name after the last dot.
    SetInGroup(*first, first->m_material.GetGroup(), "Brightness", "0.5");
    second->m_changes = 0;

    SelectionChangedEvent select;
    select.SetSelectedNode(global);
    global->OnEvent(select);
    ASSERT_EQ(global->GetNumGroups(), 2);
    // Exact names make two entries; the groups sort without regard to case.
    EXPECT_EQ(global->GetGroup(0)->GetName(), "Metal");
    EXPECT_EQ(global->GetGroup(1)->GetName(), "metal");
    EXPECT_EQ(Text(*second, "Brightness", "Metal").empty(), true); // a sub-group, not top level
    EXPECT_EQ(GroupText(second->m_material.GetGroup(), "Brightness"), "0.500000");
    EXPECT_GT(second->m_changes, 0);

    // Editing the shared group sets every matched material.
    second->m_changes = 0;
    Property* shared = global->GetGroup(0)->FindProperty("Colour");
    shared->FromText("0.5,0.5,0.5,1");
    global->OnPropertyChanged(shared);
    EXPECT_EQ(GroupText(first->m_material.GetGroup(), "Colour"), "0.500000,0.500000,0.500000,1.000000");
    EXPECT_EQ(GroupText(second->m_material.GetGroup(), "Colour"), "0.500000,0.500000,0.500000,1.000000");
    // One edit of the shared group tells a matched node exactly once. The selection above is
    // checked only for more than zero, as it may bring several changes.
    EXPECT_EQ(second->m_changes, 1);

    // Deselecting and selecting again keeps each group's expanded state.
    global->GetGroup(1)->SetExpanded(true);
    SelectionChangedEvent deselect;
    global->OnEvent(deselect);
    EXPECT_EQ(global->GetNumGroups(), 0);
    global->OnEvent(select);
    ASSERT_EQ(global->GetNumGroups(), 2);
    EXPECT_FALSE(global->GetGroup(0)->GetExpanded());
    EXPECT_TRUE(global->GetGroup(1)->GetExpanded());
    EXPECT_EQ(ListTexts(Ask(*global, PropertyRequest::REQUEST_LIST_ENTRIES, "Lit", "Metal")),
              (std::vector<std::string>{"No", "Yes"}));
    global->OnEvent(deselect);
    layer->Release();
}
