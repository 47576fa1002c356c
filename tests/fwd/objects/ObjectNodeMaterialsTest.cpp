// The object node's material overlays: one per sub-material of the shown
// layer, seeded from the loaded state, shared with clones; before a draw
// each sub-material's current state takes the first accepting linked
// material (an enabled material node in its time range, or the one an
// input selector chooses), else the overlay's own parameters, starting
// from the loaded state every time; the textures the state holds stay
// counted.
#include "core/renderer/BaseTexture.h"
#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/objects/ObjectNodeMaterials.h"
#include "fwd/render/RenderContext.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "resource/SubMaterial.h"
#include "scenegraph/modifiers/InputSelectorModifierNode.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

namespace Fwd = Tessarine::Fwd;
namespace Resource = Tessarine::TessarineResource;
using Fwd::ObjectNode;
using Parameters = Resource::MaterialParameters;
using Rgb = std::array<float, 3>;

// Builds an object with a red "Paint" and a blue "Trim" sub-material, shows it in a node, and
// reads back the colours and textures that the node's update leaves in those sub-materials. Most
// tests link material nodes to an overlay's input, call UpdateSubMaterialStates and inspect the
// sub-material's current state. Sub-materials and overlays keep their state between updates, so
// tests that loop over cases reset what the previous case changed. This texture class exists for
// its reference count and needs no device.
class CountedTexture : public Tessarine::Core::BaseTexture {
public:
    int32_t GetDimensionKind() override { return kDimension2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

// Goes through SetValue, which is separate from the default value that the overlay copying test
// sets and compares.
void SetColour(Parameters& parameters, const Rgb& colour)
{
    const Parameters::EnvelopeIndex channels[3] = {Parameters::kColourR, Parameters::kColourG, Parameters::kColourB};
    for (int c = 0; c < 3; ++c) parameters.GetEnvelope(channels[c]).SetValue(colour[size_t(c)]);
}

Rgb ColourOf(const Resource::SubMaterial& subMaterial)
{
    const float* c = subMaterial.m_currentState.m_colour;
    return {c[0], c[1], c[2]};
}

class ObjectNodeMaterialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler starts with the reference that TearDown releases.
        m_handler = new Fwd::ObjectLoaderHandler();
        Resource::Object* object = m_handler->CreateObject();
        auto* layer = m_handler->CreateObjectLayer(object);
        for (const auto& [name, colour] : {std::pair{"Paint", Rgb{1, 0, 0}}, std::pair{"Trim", Rgb{0, 0, 1}}}) {
            Resource::SubMaterial* subMaterial = m_handler->CreateSubMaterial();
            subMaterial->m_name = name;
            for (int c = 0; c < 3; ++c) subMaterial->m_currentState.m_colour[c] = colour[size_t(c)];
            // Overlays are seeded from the loaded state, so the colour has to be there as well as
            // in the current state.
            subMaterial->m_loadedState.Copy(subMaterial->m_currentState);
            object->AddSubMaterial(subMaterial);
            layer->AddSubMaterial(subMaterial);
        }
        object->AddLayer(layer);
        m_node = std::make_unique<ObjectNode>();
        // The layer is filled and added to the object by now, so the node finds both sub-materials
        // when it makes its overlays.
        m_node->SetObject(m_handler, m_handler->AddObject(object, "materials"));
        object->Release(); // the handler's entry holds it now
        // The late end keeps both materials in range at the context's time of 2.0, so a test can
        // take one out of range by moving its start alone.
        for (auto* material : {&m_blue, &m_yellow}) material->SetEndTime(100000);
        SetColour(m_blue.m_parameters, {0, 0, 1});
        SetColour(m_yellow.m_parameters, {1, 1, 0});
        m_selector.m_inputs.AddLink(&m_yellow);
        m_context.m_absoluteTime = 2.0f;
    }
    void TearDown() override
    {
        // The node goes first, while the handler and the materials linked to its overlays still
        // exist.
        m_node.reset();
        m_handler->Release();
    }
    // Overlay 0 is Paint and overlay 1 is Trim, in the order they were added to the layer. This
    // needs a node that has overlays, since GetMaterialOverlay returns null for an index past the
    // last one.
    Resource::SubMaterial& Paint() const { return *m_node->GetMaterialOverlay(0)->m_subMaterial; }

public:
    // These members are public because the case table's lambdas reach them through a reference to
    // the fixture class, which a derived test class may not do with protected members.
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    std::unique_ptr<ObjectNode> m_node;
    Resource::MaterialNode m_blue, m_yellow;
    Tessarine::Scenegraph::InputSelectorModifierNode m_selector;
    Fwd::RenderContext m_context;
};

TEST_F(ObjectNodeMaterialsTest, OneOverlayPerSubMaterialSeededFromItsLoadedStateAndSharedWithClones)
{
    ASSERT_EQ(m_node->GetMaterialOverlayCount(), 2);
    const char* names[2] = {"Paint", "Trim"};
    for (int32_t i = 0; i < 2; ++i) {
        ObjectNode::MaterialOverlay& overlay = *m_node->GetMaterialOverlay(i);
        EXPECT_STREQ(overlay.m_input.GetName(), names[i]);
        EXPECT_EQ(overlay.m_parameters.m_name, names[i]);
        EXPECT_TRUE(overlay.m_input.AcceptsType(Resource::MaterialNode::kTypeId));
        EXPECT_FALSE(overlay.m_input.AcceptsType(ObjectNode::kTypeId));
    }
    EXPECT_FLOAT_EQ(m_node->GetMaterialOverlay(1)->m_parameters.Value(Parameters::kColourB), 1.0f);
    EXPECT_FLOAT_EQ(m_node->GetMaterialOverlay(1)->m_parameters.Value(Parameters::kColourR), 0.0f);
    EXPECT_EQ(m_node->GetMaterialOverlay(2), nullptr);

    // The material inputs come first, so links by name reach them.
    Tessarine::Scenegraph::NodeInputList inputs;
    m_node->GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs[0]->GetName(), "Paint");
    m_node->BindInputsByName(&m_blue, "Trim");
    EXPECT_EQ(m_node->GetMaterialOverlay(1)->m_input.GetNumLinks(), 1u);

    std::unique_ptr<Tessarine::Scenegraph::BaseNode> clone(m_node->CreateClone());
    auto& copy = static_cast<ObjectNode&>(*clone);
    // The same pointer, not an equal copy, which is why changing the clone's layer below also
    // empties the original's overlays.
    EXPECT_EQ(copy.GetMaterialOverlay(1), m_node->GetMaterialOverlay(1));
    copy.SetLayerNumber(5); // no such layer: both lose their overlays
    EXPECT_EQ(m_node->GetMaterialOverlayCount(), 0);
    clone.reset();
    m_node->SetLayerNumber(0);
    EXPECT_EQ(m_node->GetMaterialOverlayCount(), 2);
}

TEST_F(ObjectNodeMaterialsTest, TheFirstAcceptingLinkElseTheOverlayDecidesTheDrawnState)
{
    // Each source has its own colour: green for the overlay, blue and yellow for the materials,
    // red for the loaded state. A red result would therefore mean that nothing was applied.
    const Rgb overlayGreen = {0, 1, 0};
    SetColour(m_node->GetMaterialOverlay(0)->m_parameters, overlayGreen);
    using LinkSetup = void (*)(ObjectNodeMaterialsTest&, Tessarine::Scenegraph::NodeInput&);
    const struct {
        const char* m_name;
        LinkSetup m_setup;
        Rgb m_expected;
    } kCases[] = {
        {"no link", [](ObjectNodeMaterialsTest&, Tessarine::Scenegraph::NodeInput&) {}, overlayGreen},
        {"material node", [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) { in.AddLink(&t.m_blue); },
         {0, 0, 1}},
        {"disabled material node",
         [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) {
             t.m_blue.m_enabled = 0;
             in.AddLink(&t.m_blue);
         },
         overlayGreen},
        {"material node before its start",
         [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) {
             // The context's time of 2.0 is 200 in these units, so a start of 300 is still ahead.
             t.m_blue.SetStartTime(300);
             in.AddLink(&t.m_blue);
         },
         overlayGreen},
        {"first refuses, second accepts",
         [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) {
             t.m_blue.m_enabled = 0;
             in.AddLink(&t.m_blue);
             in.AddLink(&t.m_yellow);
         },
         {1, 1, 0}},
        {"first of two accepting",
         [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) {
             in.AddLink(&t.m_blue);
             in.AddLink(&t.m_yellow);
         },
         {0, 0, 1}},
        {"selector choosing a material",
         [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) { in.AddLink(&t.m_selector); },
         {1, 1, 0}},
        {"selector past its links",
         [](ObjectNodeMaterialsTest& t, Tessarine::Scenegraph::NodeInput& in) {
             // The selector has one link, at index 0, so index 3 chooses no material and the
             // overlay decides.
             t.m_selector.m_selectedIndex.SetValue(3.0f);
             in.AddLink(&t.m_selector);
         },
         overlayGreen},
    };
    Tessarine::Scenegraph::NodeInput& input = m_node->GetMaterialOverlay(0)->m_input;
    for (const auto& c : kCases) {
        // The cases change the shared nodes and links, so each one starts again from no links, an
        // enabled blue material starting at 0 and selector index 0.
        input.ClearLinks();
        m_blue.m_enabled = 1;
        m_blue.SetStartTime(0);
        m_selector.m_selectedIndex.SetValue(0.0f);
        // A value no case asks for. It has to be back at 1 after the update, which shows that
        // leftovers of an earlier draw do not carry over.
        Paint().m_selectionFactor = 5.0f;
        c.m_setup(*this, input);
        m_node->UpdateSubMaterialStates(&m_context);
        const Rgb colour = ColourOf(Paint());
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(colour[size_t(k)], c.m_expected[size_t(k)]) << c.m_name;
        EXPECT_FLOAT_EQ(Paint().m_selectionFactor, 1.0f) << c.m_name;
        // The other sub-material keeps its own colour throughout.
        EXPECT_FLOAT_EQ(ColourOf(*m_node->GetMaterialOverlay(1)->m_subMaterial)[2], 1.0f) << c.m_name;
    }
}

TEST_F(ObjectNodeMaterialsTest, AMultiMaterialGivesTheSubMaterialItsTwoMaterialsAndSelectionForTheDraw)
{
    Tessarine::Core::Ref<Tessarine::D3D11::Texture> image(new Tessarine::D3D11::Texture());
    Fwd::MultiMaterialSelectNode select;
    select.SetEndTime(100000);
    select.SetSelectImage(image.Get());
    select.m_materials.AddLink(&m_blue);
    select.m_materials.AddLink(&m_yellow);
    Tessarine::Scenegraph::NodeInput& input = m_node->GetMaterialOverlay(0)->m_input;
    EXPECT_TRUE(input.AcceptsType(Fwd::MultiMaterialSelectNode::kTypeId));
    input.AddLink(&select);
    m_node->UpdateSubMaterialStates(&m_context);
    EXPECT_EQ(ColourOf(Paint()), (Rgb{0, 0, 1}));
    // The first linked material goes to the current state and the second to the third state.
    const float* second = Paint().m_thirdState.m_colour;
    EXPECT_EQ((Rgb{second[0], second[1], second[2]}), (Rgb{1, 1, 0}));
    EXPECT_EQ(Paint().m_selectionTexture, image.Get());
    // The test never sets a threshold, so 0.5 is what the select node supplies by default.
    EXPECT_FLOAT_EQ(Paint().m_selectionThreshold, 0.5f);
    EXPECT_EQ(m_node->GetMaterialOverlay(1)->m_subMaterial->m_selectionTexture, nullptr) << "Trim has no link";

    // One material: the surface shows it alone, the selection still set.
    select.m_materials.ClearLinks();
    select.m_materials.AddLink(&m_yellow);
    m_node->UpdateSubMaterialStates(&m_context);
    EXPECT_EQ(ColourOf(Paint()), (Rgb{1, 1, 0}));
    EXPECT_EQ(Paint().m_selectionTexture, image.Get());

    // No material, or the node out of its time range: the overlay decides
    // and nothing of the selection is left.
    for (const int32_t start : {0, 300}) {
        select.m_materials.ClearLinks();
        // Start 0 tests a node in range with no material, and start 300 one that has a material
        // but is not yet in range. Both must give the overlay's seeded red.
        if (start != 0) select.m_materials.AddLink(&m_blue);
        select.SetStartTime(start);
        m_node->UpdateSubMaterialStates(&m_context);
        EXPECT_EQ(ColourOf(Paint()), (Rgb{1, 0, 0})) << start;
        EXPECT_EQ(Paint().m_selectionTexture, nullptr) << start;
        EXPECT_EQ(Paint().m_thirdState.m_textures[0].m_texture, nullptr) << start;
    }
}

TEST_F(ObjectNodeMaterialsTest, TexturesALinkedMaterialBringsStayCountedAndGoWithTheLink)
{
    auto* texture = new CountedTexture();
    // A plain pointer that adds no reference. Setting a null texture on the next line makes the
    // parameters fall back to this one.
    m_blue.m_parameters.m_fallbackTextures[Parameters::kColourTextureInput] = texture;
    m_blue.m_parameters.SetTexture(Parameters::kColourTextureInput, nullptr);
    Tessarine::Scenegraph::NodeInput& input = m_node->GetMaterialOverlay(0)->m_input;
    input.AddLink(&m_blue);
    // Repeated updates show that each one releases what the last one took: a reference leaked per
    // frame would make the count 4 instead of 2.
    for (int frame = 0; frame < 3; ++frame) m_node->UpdateSubMaterialStates(&m_context);
    using State = Resource::MaterialShadingState;
    EXPECT_EQ(Paint().m_currentState.m_textures[State::kColourTexture].m_texture, texture);
    EXPECT_EQ(texture->GetRefCount(), 2) << "the caller's and the drawn state's";

    input.ClearLinks();
    m_node->UpdateSubMaterialStates(&m_context);
    EXPECT_NE(Paint().m_currentState.m_textures[State::kColourTexture].m_texture, texture);
    EXPECT_EQ(texture->GetRefCount(), 1);
    texture->Release();
}

TEST_F(ObjectNodeMaterialsTest, OverlaysTakeParametersFromAnotherNodeBySubMaterialThenByName)
{
    ObjectNode other;
    // Both nodes show the same object, so the overlays pair up by their shared sub-materials and
    // the copy reports 2.
    other.SetObject(m_handler, m_handler->AcquireObject(m_node->GetObject()));
    SetColour(other.GetMaterialOverlay(0)->m_parameters, {0.25f, 0.5f, 0.75f});
    other.GetMaterialOverlay(0)->m_parameters.GetEnvelope(Parameters::kColourR).SetDefaultValue(0.25f);
    EXPECT_EQ(m_node->CopyMaterialOverlaysFrom(other), 2);
    EXPECT_FLOAT_EQ(m_node->GetMaterialOverlay(0)->m_parameters.GetEnvelope(Parameters::kColourR).GetDefaultValue(),
                    0.25f);

    // A sub-material of another object with the same name.
    ObjectNode stranger;
    Resource::Object* object = m_handler->CreateObject();
    auto* layer = m_handler->CreateObjectLayer(object);
    Resource::SubMaterial* trim = m_handler->CreateSubMaterial();
    trim->m_name = "Trim";
    object->AddSubMaterial(trim);
    layer->AddSubMaterial(trim);
    object->AddLayer(layer);
    stranger.SetObject(m_handler, m_handler->AddObject(object, "stranger"));
    object->Release();
    // Trim is overlay 0 here but overlay 1 in the fixture's node, so matching by index would put
    // the roughness on Paint instead.
    stranger.GetMaterialOverlay(0)->m_parameters.GetEnvelope(Parameters::kRoughness).SetDefaultValue(0.125f);
    m_node->CopyMaterialOverlaysFrom(stranger);
    EXPECT_FLOAT_EQ(m_node->GetMaterialOverlay(1)->m_parameters.GetEnvelope(Parameters::kRoughness).GetDefaultValue(),
                    0.125f);
    EXPECT_FLOAT_EQ(m_node->GetMaterialOverlay(0)->m_parameters.GetEnvelope(Parameters::kColourR).GetDefaultValue(),
                    0.25f)
        << "no namesake: left alone";
}

TEST_F(ObjectNodeMaterialsTest, CaptureRunsTheStatesOnlyForAnActiveVisibleNode)
{
    SetColour(m_node->GetMaterialOverlay(0)->m_parameters, {0, 1, 0});
    const struct {
        const char* m_name;
        uint8_t m_enabled;
        float m_dissolve;
        // Paint's loaded colour is red, so its green channel stays 0 unless PrepareCapture applied
        // the green overlay. The last two cases bracket the limit: a dissolve of 0.98 still counts
        // as visible and 0.99 does not.
        float m_expectedGreen;
    } kCases[] = {{"inactive", 0, 0.0f, 0.0f}, {"dissolved", 1, 0.99f, 0.0f}, {"drawn", 1, 0.98f, 1.0f}};
    for (const auto& c : kCases) {
        // The sub-material keeps its colour between cases, so it goes back to red first; otherwise
        // green from one case could pass for the result of the next.
        Paint().RestoreLoadedState();
        m_node->m_enabled = c.m_enabled;
        m_node->m_objectDissolve.SetValue(c.m_dissolve);
        m_node->PrepareCapture(&m_context);
        EXPECT_FLOAT_EQ(ColourOf(Paint())[1], c.m_expectedGreen) << c.m_name;
    }
}

} // namespace
