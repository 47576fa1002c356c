// "Material", "Global Material List" and "Render Layer": their properties
// through a document, saved and read back, pushed into their run-time
// nodes, and their answers about their properties.
#include "NodeTypeDocumentTest.h"

#include "fwd/shading/MaterialNode.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fwdfx/shading/FwdMaterialNode.h"
#include "fwdfx/layers/FwdRenderLayerNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "core/system/Ref.h"
#include "core/system/Stream.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using Tessarine::TessarineResource::MaterialParameters;

namespace {

// Loads three effect node types from small XML documents, saves and reloads them, and checks both
// the document properties and the run-time objects these configure. Prp and Effect build the inner
// markup, Document wraps it in a scene and layer, and Load turns the text into a node. Reload
// sends a loaded node through its saved text once more, so what the tests check afterwards has
// survived both directions. Run-time numbers held in envelopes are read through Evaluated, while
// integer settings are compared directly.
constexpr const char* kMaterialClassId = "D0A86B47-E2F1-4714-B740-C088DCFE1AAE";
constexpr const char* kGlobalClassId = "02AF7B89-95E3-4f09-96A1-480D3A6F689F";
constexpr const char* kRenderLayerClassId = "D957EBF1-16FB-4232-A96F-508AA2DC3920";

// The effect markup goes in verbatim, so it must already be well-formed. Reload passes the text
// from Save through here as well, which works because that text is the effect element alone,
// without scene or layer around it.
std::string Document(const std::string& effect)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effect +
           "</Layer></Scene></Tessarine>\n";
}

// An empty properties string leaves the property manager empty, so the loaded node shows its
// defaults; the render layer test starts that way. The fixed name "Thing" is what the global list
// test expects to find again after saving.
std::string Effect(const char* classId, const std::string& properties)
{
    return std::string("<Effect classId=\"") + classId +
           "\" name=\"Thing\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager>" + properties + "</PropertyManager>\n</Effect>\n";
}

// The value is passed as text so that one property can hold several channels: Colour gives
// "0.1,0.2,0.3,1" with channels set to 4, while a plain number leaves channels at 1.
std::string Prp(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

class NodeTypeInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    template <class T> T* Load(const std::string& text) { return LoadNode<T>(text); }
    // Saved, then read back into a new document.
    template <class T> T* Reload(T& node)
    {
        // The text has to be taken before Open, which starts the new document that the copy is
        // loaded into. Callers go on with the returned node, not with the one they passed in.
        const std::string saved = Save(node);
        Open();
        return Load<T>(Document(saved));
    }
};

float Value(FXBase::Node& node, const char* group, const char* name)
{
    // A dynamic_cast of null gives null, so a missing property and one that is not a number both
    // end in the odd fallback value. The caller's comparison then fails with a readable number
    // instead of a crash. Only channel 0 is read.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    return number ? number->GetChannelValue(0) : -12345.0f;
}

float Evaluated(Scenegraph::Envelope& e)
{
    // Evaluate comes first because GetValue takes no time of its own; together they give the
    // envelope's value at time 0.
    e.Evaluate(0.0f);
    return e.GetValue();
}

TEST_F(NodeTypeInDocument, AMaterialsValuesSurviveSavingAndReachItsRuntimeMaterial)
{
    const std::string properties = "<GRP name=\"Material\">" + Prp("Colour", "0.1,0.2,0.3,1", 4) +
                                   Prp("Brightness", "2") + Prp("Roughness", "0.25") + Prp("Lit", "0") +
                                   Prp("Backface Cull Mode", "1") + "</GRP>";
    auto* loaded = Load<FwdMaterialNode>(Document(Effect(kMaterialClassId, properties)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDescriptor().m_name, "Material");
    EXPECT_EQ(loaded->GetDescriptor().m_group, "Materials");
    EXPECT_STREQ(loaded->GetTypeName(), "Material");
    auto* node = Reload(*loaded);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(Value(*node, "Material", "Brightness"), 2.0f);

    Fwd::MaterialNode& material = node->GetRuntimeMaterial();
    EXPECT_EQ(material.GetTypeId(), 1667u);
    MaterialParameters& p = material.m_parameters;
    // Colour is one property with four channels in the document but one envelope per channel at
    // run time. Channel 0 must arrive in kColourR as 0.1 and channel 2 in kColourB as 0.3, which
    // would show swapped channels.
    EXPECT_FLOAT_EQ(Evaluated(p.GetEnvelope(MaterialParameters::kColourR)), 0.1f);
    EXPECT_FLOAT_EQ(Evaluated(p.GetEnvelope(MaterialParameters::kColourB)), 0.3f);
    EXPECT_FLOAT_EQ(Evaluated(p.GetEnvelope(MaterialParameters::kBrightness)), 2.0f);
    EXPECT_FLOAT_EQ(Evaluated(p.GetEnvelope(MaterialParameters::kRoughness)), 0.25f);
    // These two are integer modes, found by the same names as their properties, so no envelope is
    // evaluated for them.
    EXPECT_EQ(*p.FindMode("Lit"), 0);
    EXPECT_EQ(*p.FindMode("Backface Cull Mode"), 1);
    EXPECT_EQ(node->GetSceneNode() != nullptr, true);
}

TEST_F(NodeTypeInDocument, TheGlobalMaterialListTakesUberShadersAndImages)
{
    auto* loaded = Load<FwdGlobalMaterialNode>(Document(Effect(kGlobalClassId, "")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDescriptor().m_name, "Global Material List");
    // The type name and the descriptor's name are separate strings and differ for this node:
    // "Global Material Node" here, "Global Material List" above.
    EXPECT_STREQ(loaded->GetTypeName(), "Global Material Node");
    auto* node = Reload(*loaded);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Thing");

    // Asked about properties of those names (as the shared groups show them).
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {{"Shader", FwdGlobalMaterialNode::kUberShaderResourceType},
                 {"Line Shader", FwdGlobalMaterialNode::kUberShaderResourceType},
                 {"Colour Texture", FwdGlobalMaterialNode::kImageResourceType},
                 {"Other", nullptr}};
    for (const Case& c : cases) {
        // The property is made on the spot and is not one of the node's own, so only its name
        // tells the cases apart. The Ref keeps it alive for the whole pass, while the request is
        // given just the raw pointer.
        Core::Ref<FXBase::PropertyNumber> property(new FXBase::PropertyNumber());
        property->SetName(c.name);
        Request request(Request::REQUEST_RESOURCE_TYPES, property.Get());
        node->DescribeProperty(request);
        if (!c.expected) {
            EXPECT_TRUE(request.m_allowedResourceTypes.empty()) << c.name;
            continue;
        }
        // This must be fatal, since the next line indexes element 0.
        ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u) << c.name;
        EXPECT_EQ(request.m_allowedResourceTypes[0], c.expected);
    }
}

TEST_F(NodeTypeInDocument, ARenderLayersSettingsSurviveSavingAndConfigureItsLayerNode)
{
    // Defaults: blend with alpha, alpha 1, order 0, deferred lighting on and
    // no depth buffer of its own (the run-time node alone has one).
    auto* fresh = Load<FwdRenderLayerNode>(Document(Effect(kRenderLayerClassId, "")));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetDescriptor().m_name, "Render Layer");
    EXPECT_EQ(fresh->GetDescriptor().m_group, "Nodes");
    Fwd::RenderLayerNode& defaults = fresh->GetLayerNode();
    EXPECT_EQ(defaults.m_layerBlendMode, 2);
    EXPECT_EQ(defaults.m_ownDepthBuffer, 0);
    EXPECT_EQ(defaults.m_deferredLighting, 1);
    EXPECT_EQ(defaults.m_halfResolution, 0);
    EXPECT_FLOAT_EQ(Evaluated(defaults.m_alpha), 1.0f);
    EXPECT_FLOAT_EQ(Evaluated(defaults.m_compositeOrder), 0.0f);

    // A 7, which the list does not offer, is kept and passed on.
    const std::string properties = "<GRP name=\"Attributes\">" + Prp("Layer Blend Mode", "7") +
                                   Prp("Layer Alpha", "0.25") + Prp("Composition Order", "3") +
                                   Prp("Own Depth Buffer", "1") + Prp("Deferred Lighting Enabled", "0") + "</GRP>";
    Open();
    auto* loaded = Load<FwdRenderLayerNode>(Document(Effect(kRenderLayerClassId, properties)));
    ASSERT_NE(loaded, nullptr);
    auto* node = Reload(*loaded);
    ASSERT_NE(node, nullptr);
    Fwd::RenderLayerNode& layer = node->GetLayerNode();
    EXPECT_EQ(layer.m_layerBlendMode, 7);
    EXPECT_EQ(layer.m_ownDepthBuffer, 1);
    EXPECT_EQ(layer.m_deferredLighting, 0);
    EXPECT_FLOAT_EQ(Evaluated(layer.m_alpha), 0.25f);
    EXPECT_FLOAT_EQ(Evaluated(layer.m_compositeOrder), 3.0f);

    // Applying without a node configures the embedded one.
    layer.m_layerBlendMode = 0;
    node->ApplyProperties(nullptr);
    // The 0 written directly into the run-time node is replaced by the property's 7. The property
    // is therefore the source of the value, and a direct change to the layer node lasts only until
    // the next apply.
    EXPECT_EQ(layer.m_layerBlendMode, 7);

    // Lets the node fill in a request for one "Attributes" property and returns it with the
    // answer. The checks are EXPECT because the fatal ASSERT macros need a function returning
    // void, and this lambda returns the request.
    auto ask = [&](const char* name, int code) {
        Request request(code, node->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request;
    };
    const Request modes = ask("Layer Blend Mode", Request::REQUEST_LIST_ENTRIES);
    ASSERT_EQ(modes.m_listEntries.size(), 8u);
    EXPECT_EQ(modes.m_listEntries[6].m_displayText, "Additive");
    // Position and value part here: the entry at index 7 carries the value 8, as 7 is left out of
    // the list. Look modes up by m_value, never by index.
    EXPECT_EQ(modes.m_listEntries[7].m_value, 8);
    EXPECT_EQ(ask("Layer Blend Mode", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_DROPDOWN);
    EXPECT_EQ(ask("Own Depth Buffer", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_CHECKBOX);
    EXPECT_EQ(ask("Deferred Lighting Enabled", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_CHECKBOX);
    EXPECT_FLOAT_EQ(ask("Layer Alpha", Request::REQUEST_DRAG_STEP).m_dragStep, 0.01f);
}

} // namespace
