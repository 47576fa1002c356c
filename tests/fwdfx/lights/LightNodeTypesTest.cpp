// The light node types: the properties each registers, the answers it
// gives editors, what its apply step writes into the run-time light (its
// own or another node's), the version hook, and every type's property set
// saved and read back through a document.
#include "fwdfx/lights/FwdLightNodes.h"
#include "fwdfx/lights/FwdMeshLightNodes.h"
#include "fwdfx/RegisterPlugin.h"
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
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
namespace SG = Tessarine::Scenegraph;
using FXBase::PropertyRequest;

namespace {

// Checks light node types at three levels: the properties they register, what they write into a
// run-time light, and what survives a trip through document XML. Most tests build a node alone,
// edit it through a helper that also sends the change notification, and read the light the node
// owns. A node must be activated, or applied by hand, before its light reflects its properties.
// The fixture at the end keeps one document per test, to which each parse adds a scene, so nodes
// from earlier loads stay alive beside later ones.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
// Scope end calls Release() rather than delete, also when a fatal assertion leaves the test early.
template <class T> using Held = std::unique_ptr<T, ReleaseNode>;

// Gives null both for a property that is missing and for one that is not a number, since
// dynamic_cast passes a null pointer through. Callers that are not sure of the property check the
// result.
FXBase::PropertyNumber* Number(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Edits a property the way the tests need it: the value is stored first, then the node is told. On
// an activated node the notification carries the change into the run-time light, which is why
// callers read the light straight afterwards without applying anything. A fatal failure here
// leaves only this helper; the calling test goes on.
void Set(FXBase::Node& node, const char* group, const char* name, float value, int32_t channel = 0)
{
    FXBase::PropertyNumber* property = Number(node, group, name);
    ASSERT_NE(property, nullptr) << group << "/" << name;
    property->SetChannelValue(value, channel);
    node.OnPropertyChanged(property);
}

// (group, property) in registration order with each default's first channel.
struct Registered {
    const char* group;
    const char* name;
    // Compared only when the property turns out to be a PropertyNumber. For other kinds the row
    // still needs a number, but it is not looked at.
    float value;
};

// Matches a node's own properties against a table in two steps: the counts must agree, then each
// row must be found by group and name. With distinct rows, a property added to the node fails the
// count and a renamed one fails the lookup, so a change to a type's properties needs the same
// change in its table.
void ExpectRegistered(FXBase::Node& node, const std::vector<Registered>& rows)
{
    // The properties after the base's transform and inherit groups, in order.
    std::vector<std::pair<std::string, std::string>> seen;
    // Groups are walked through the node rather than taken from the table, so a property in a
    // group that the table does not mention is counted too.
    for (int32_t g = 0; g < node.GetNumGroups(); ++g) {
        FXBase::PropertyGroup* group = node.GetGroup(g);
        if (group->GetName() == "Transform" || group->GetName() == "Inherit Transform Channels") continue;
        for (int32_t p = 0; p < group->GetNumProperties(); ++p)
            seen.emplace_back(group->GetName(), group->GetProperty(p)->GetName());
    }
    // Fatal, so a wrong count ends the helper before the rows are looked up; the message then
    // shows only the two sizes.
    ASSERT_EQ(seen.size(), rows.size());
    for (const Registered& row : rows) {
        FXBase::Property* property = node.FindProperty(row.group, row.name);
        ASSERT_NE(property, nullptr) << row.group << "/" << row.name;
        // Resource properties and other non-numbers pass with the existence check above.
        if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) {
            EXPECT_FLOAT_EQ(number->GetChannelValue(0), row.value) << row.name;
        }
    }
}

TEST(LightNodeTypes, RegisterTheirPropertiesWithTheirDefaults)
{
    Held<FwdLight> light(new FwdLight());
    EXPECT_STREQ(light->GetTypeName(), "Light");
    EXPECT_EQ(light->GetName(), "Light");
    EXPECT_EQ(light->GetColour(), 0xAAFFAA);
    // Only channel 0 is compared, so the 1 in the "Colour" row speaks for the first of its
    // channels; the channel count has its own check after the table.
    ExpectRegistered(*light, {
        {"Attributes", "Light Type", 2}, {"Attributes", "Lighting Model", 1}, {"Attributes", "Colour", 1},
        {"Attributes", "Light Cone Angle", 80}, {"Attributes", "Light Inner Cone Angle", 20},
        {"Attributes", "Brightness", 2}, {"Attributes", "Scattering Intensity", 0}, {"Attributes", "Falloff Mode", 0},
        {"Attributes", "Inner Attenuation Distance", 2}, {"Attributes", "Attenuation Distance", 30},
        {"Attributes", "Falloff Power", 1}, {"Attributes", "Penumbra Falloff Power", 1},
        {"Attributes", "Disable Cone Attenuation", 0}, {"Attributes", "Projection Image", 0},
        {"Attributes", "Projection Map Amount", 1}, {"Attributes", "IES Profile", 0},
        {"Attributes", "Show Light Cone", 1}, {"Shadows", "Casts Shadows", 0}, {"Shadows", "Shadow Map Type", 0},
        {"Shadows", "Shadow Map Size", 2048}, {"Shadows", "Soften Shadows", 0},
        {"Shadows", "Penumbra Softness Mode", 0}, {"Shadows", "Shadow Softness", 0},
        {"Shadows", "Invert Shadows", 0}, {"Shadows", "Apply Baked Shadows", 0}, {"Shadows", "Z Bias", 0},
    });
    EXPECT_EQ(Number(*light, "Attributes", "Colour")->GetNumChannels(), 4);

    Held<FwdAmbientLight> ambient(new FwdAmbientLight());
    EXPECT_STREQ(ambient->GetTypeName(), "Ambient Light");
    // Eight rows and no shadow group: the ambient type registers a range but neither cone angles
    // nor shadow settings.
    ExpectRegistered(*ambient, {
        {"Attributes", "Colour", 1}, {"Attributes", "Brightness", 1}, {"Attributes", "Scattering Intensity", 0},
        {"Attributes", "Falloff Mode", 0}, {"Attributes", "Inner Attenuation Distance", 70},
        {"Attributes", "Attenuation Distance", 100}, {"Attributes", "Falloff Power", 1},
        {"Attributes", "Show Light Cone", 1},
    });

    Held<FwdAreaLight> area(new FwdAreaLight());
    EXPECT_STREQ(area->GetTypeName(), "Area Light");
    // Differs from the plain light in more than its extra surface switches: the attenuation
    // distance starts at 10 instead of 30, and there is no "Light Type" or "Lighting Model" to
    // choose.
    ExpectRegistered(*area, {
        {"Attributes", "Colour", 1}, {"Attributes", "Light Cone Angle", 80},
        {"Attributes", "Light Inner Cone Angle", 20}, {"Attributes", "Brightness", 2},
        {"Attributes", "Scattering Intensity", 0}, {"Attributes", "Falloff Mode", 0},
        {"Attributes", "Inner Attenuation Distance", 2}, {"Attributes", "Attenuation Distance", 10},
        {"Attributes", "Falloff Power", 1}, {"Attributes", "Double Sided", 1}, {"Attributes", "Visible Surface", 0},
        {"Attributes", "Show Light Cone", 1}, {"Shadows", "Casts Shadows", 0}, {"Shadows", "Shadow Map Type", 0},
        {"Shadows", "Shadow Map Size", 2048}, {"Shadows", "Soften Shadows", 0},
        {"Shadows", "Penumbra Softness Mode", 0}, {"Shadows", "Shadow Softness", 0},
        {"Shadows", "Apply Baked Shadows", 0}, {"Shadows", "Z Bias", 0},
    });

    Held<FwdDirectionalLight> directional(new FwdDirectionalLight());
    EXPECT_STREQ(directional->GetTypeName(), "Directional Light");
    ExpectRegistered(*directional, {
        {"Attributes", "Colour", 1}, {"Attributes", "Brightness", 1}, {"Attributes", "Show Light Cone", 1},
        {"Shadows", "Casts Shadows", 0}, {"Shadows", "Shadow Map Size", 2048}, {"Shadows", "Shadow Softness", 0},
        {"Shadows", "Apply Baked Shadows", 0}, {"Shadows", "Z Bias", 0},
    });
    // Only three types keep older documents' shadow settings.
    EXPECT_TRUE(directional->FindGroup("Shadows")->HasAlias("Attributes"));
    EXPECT_EQ(ambient->FindGroup("Shadows"), nullptr);
}

TEST(LightNodeTypes, DescribeListsWidgetsRangesResourcesAndEnableRules)
{
    Held<FwdLight> light(new FwdLight());
    // Sends one question to the light and returns the filled request by value. The light is
    // captured by reference, so answers follow the edits made between calls; the enable rules
    // below depend on that.
    auto ask = [&](int32_t code, const char* group, const char* name) {
        PropertyRequest request(code, light->FindProperty(group, name));
        EXPECT_NE(request.m_property, nullptr) << name;
        light->DescribeProperty(request);
        return request;
    };
    const PropertyRequest types = ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Attributes", "Light Type");
    ASSERT_EQ(types.m_listEntries.size(), 5u);
    // The list is not sorted by stored value: position 0 holds 2, the default type, and position 2
    // holds 0. A position must therefore not be used as a value, and reordering the list changes
    // what editors show but not what documents mean.
    const int32_t order[] = {2, 1, 0, 3, 4};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(types.m_listEntries[i].m_value, order[i]);
    EXPECT_EQ(types.m_listEntries[4].m_displayText, "Omni-Ambient");
    const PropertyRequest maps = ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Shadows", "Shadow Map Type");
    ASSERT_EQ(maps.m_listEntries.size(), 3u);
    // Position and value part here as well: the third of three entries stores 3, not 2.
    EXPECT_EQ(maps.m_listEntries[2].m_value, 3);
    EXPECT_EQ(maps.m_listEntries[2].m_displayText, "Raytraced");
    // Two entries are listed even though the widget asked for below is a checkbox.
    EXPECT_EQ(ask(PropertyRequest::REQUEST_LIST_ENTRIES, "Shadows", "Casts Shadows").m_listEntries.size(), 2u);

    struct Widget {
        const char* group;
        const char* name;
        int32_t kind;
    } widgets[] = {
        {"Shadows", "Casts Shadows", PropertyRequest::WIDGET_CHECKBOX},
        {"Attributes", "Disable Cone Attenuation", PropertyRequest::WIDGET_CHECKBOX},
        {"Shadows", "Invert Shadows", PropertyRequest::WIDGET_CHECKBOX},
        {"Attributes", "Show Light Cone", PropertyRequest::WIDGET_CHECKBOX},
        {"Attributes", "Colour", PropertyRequest::WIDGET_COLOUR},
        {"Attributes", "Falloff Mode", PropertyRequest::WIDGET_DROPDOWN},
        {"Shadows", "Penumbra Softness Mode", PropertyRequest::WIDGET_DROPDOWN},
    };
    for (const Widget& w : widgets)
        EXPECT_EQ(ask(PropertyRequest::REQUEST_WIDGET_KIND, w.group, w.name).m_widgetKind, w.kind) << w.name;
    const PropertyRequest cone = ask(PropertyRequest::REQUEST_RANGE, "Attributes", "Light Inner Cone Angle");
    EXPECT_FLOAT_EQ(cone.m_rangeMin, 0.0f);
    EXPECT_FLOAT_EQ(cone.m_rangeMax, 180.0f);
    const PropertyRequest image = ask(PropertyRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Projection Image");
    ASSERT_EQ(image.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(image.m_allowedResourceTypes[0], "D0A4CD06-9DB6-4a28-BF94-810233742698");
    EXPECT_EQ(ask(PropertyRequest::REQUEST_RESOURCE_TYPES, "Attributes", "IES Profile").m_allowedResourceTypes[0],
              "46090D0A-7CF9-47CE-948C-787EB36A84D4");

    // Enable rules by light type and by "Casts Shadows".
    struct Rule {
        const char* group;
        const char* name;
        // Expected answer for a spot light (type 2) and for a directional light (type 0). The omni
        // case has no column and is worked out in the loop.
        bool spot, directional;
    } rules[] = {
        {"Attributes", "Light Cone Angle", true, false},   {"Attributes", "Projection Map Amount", true, false},
        {"Attributes", "Attenuation Distance", true, false}, {"Attributes", "Brightness", true, true},
    };
    // Type 2 is spot, 0 directional and 1 omni. Each pass edits the same light, so the omni type
    // from the last pass stays set for the shadow checks that follow.
    for (float type : {2.0f, 0.0f, 1.0f}) {
        Set(*light, "Attributes", "Light Type", type);
        for (const Rule& r : rules) {
            // An omni light: enabled as for a directional one, except the
            // ranges, which it has.
            const bool ranged = std::string(r.name) == "Attenuation Distance";
            // For type 1, "Light Cone Angle" gives false || false, so it is disabled, while
            // "Attenuation Distance" gives true || false and is enabled although its directional
            // column says false. "Brightness" is enabled for all three types.
            const bool expected = type == 2.0f ? r.spot : type == 0.0f ? r.directional : (ranged || r.directional);
            EXPECT_EQ(ask(PropertyRequest::REQUEST_ENABLED, r.group, r.name).m_enabled, expected)
                << r.name << " type " << type;
        }
    }
    for (float casts : {0.0f, 1.0f}) {
        Set(*light, "Shadows", "Casts Shadows", casts);
        EXPECT_EQ(ask(PropertyRequest::REQUEST_ENABLED, "Shadows", "Shadow Map Size").m_enabled, casts != 0.0f);
        // The switch itself stays enabled at 0 as well as at 1; if it were disabled along with the
        // settings it governs, an editor could not turn shadows on again.
        EXPECT_TRUE(ask(PropertyRequest::REQUEST_ENABLED, "Shadows", "Casts Shadows").m_enabled);
    }
}

TEST(LightNodeTypes, ApplyWritesTheRuntimeLight)
{
    Held<FwdLight> light(new FwdLight());
    light->Activate();
    // A reference to the light inside the node, taken once. Later edits show through it, so the
    // checks below need no fresh lookup.
    SG::LightNode& l = light->GetLight();
    // No property has been edited yet, so these values show that activation alone applies the
    // registered defaults: type 2 becomes a spot light and lighting model 1 arrives unchanged.
    EXPECT_EQ(l.m_lightKind, SG::kLightSpot);
    EXPECT_EQ(l.m_lightingModel, 1);
    EXPECT_EQ(l.m_parallelProjection, 0);
    EXPECT_EQ(l.GetName(), "Light");
    // The size is held between 128 and 8192 on its way into the light: 64 is raised to 128, and
    // 10000 below is lowered to 8192.
    Set(*light, "Shadows", "Shadow Map Size", 64);
    EXPECT_EQ(l.m_shadowMapSize, 128);
    Set(*light, "Shadows", "Shadow Map Size", 10000);
    EXPECT_EQ(l.m_shadowMapSize, 8192);
    Set(*light, "Attributes", "Light Type", 1);
    Set(*light, "Shadows", "Invert Shadows", 1);
    Set(*light, "Attributes", "Falloff Mode", 1);
    EXPECT_EQ(l.m_lightKind, SG::kLightOmni);
    EXPECT_EQ(l.m_invertShadows, 1);
    EXPECT_EQ(l.m_falloffMode, 1);
    EXPECT_EQ(light->GetLight().m_projectionTexture, nullptr);

    // An area light emits from the front only when not double sided.
    Held<FwdAreaLight> area(new FwdAreaLight());
    area->Activate();
    EXPECT_EQ(area->GetLight().m_lightKind, SG::kLightArea);
    // The run-time flag is the inverse of the property: "Double Sided" defaults to 1 and gives 0
    // here, and setting it to 0 gives 1 below.
    EXPECT_EQ(area->GetLight().m_singleSided, 0);
    Set(*area, "Attributes", "Double Sided", 0);
    Set(*area, "Attributes", "Visible Surface", 1);
    EXPECT_EQ(area->GetLight().m_singleSided, 1);
    EXPECT_EQ(area->GetLight().m_visibleSurface, 1);

    // A directional light keeps its shadow switch, but its record casts none.
    Held<FwdDirectionalLight> directional(new FwdDirectionalLight());
    directional->Activate();
    Set(*directional, "Shadows", "Casts Shadows", 1);
    Fwd::LightNode& d = directional->GetLight();
    // The light reads 1 here while the record filled from it reads 0 further down, so the two
    // values must not be taken for one another.
    EXPECT_EQ(d.m_castsShadows, 1);
    EXPECT_EQ(d.m_parallelProjection, 1);
    EXPECT_EQ(d.m_lightKind, SG::kLightDirectional);
    SG::RenderContext context;
    // The envelopes are evaluated before the record is filled, so the record is built from a light
    // whose values are up to date.
    d.EvaluateEnvelopes(&context, 0.0f, false);
    SG::LightRecord record;
    d.FillLightRecord(&context, record);
    EXPECT_EQ(record.castsShadows, 0);

    // The ambient light is always omni-ambient and touches no shadow switch.
    Held<FwdAmbientLight> ambient(new FwdAmbientLight());
    // Set before activation, so that an apply step that cleared the switch would be noticed. The
    // ambient type has no shadow property from which to write it.
    ambient->GetLight().m_castsShadows = 1;
    ambient->Activate();
    EXPECT_EQ(ambient->GetLight().m_lightKind, SG::kLightOmniAmbient);
    EXPECT_EQ(ambient->GetLight().m_castsShadows, 1);
}

TEST(LightNodeTypes, ApplyDrivesAnotherNodesLightButNeverANonLight)
{
    Held<FwdDirectionalLight> directional(new FwdDirectionalLight());
    Fwd::LightNode other;
    FXBase::RuntimeNodeBinding otherBinding(&other);
    // The binding names the light to write to, and the node has not been activated, so nothing
    // else has written to either light.
    directional->ApplyProperties(&otherBinding);
    EXPECT_EQ(other.m_lightKind, SG::kLightDirectional);
    // Spot is the state a run-time light starts in, not something this type writes. Reading it
    // here means the apply step went to the bound light alone.
    EXPECT_EQ(directional->GetLight().m_lightKind, SG::kLightSpot); // its own is untouched

    SG::CameraNode camera;
    FXBase::RuntimeNodeBinding cameraBinding(&camera);
    // A bound node that is not a light is passed over, and the type falls back to its own light,
    // which now turns directional.
    directional->ApplyProperties(&cameraBinding);
    EXPECT_EQ(directional->GetLight().m_lightKind, SG::kLightDirectional);
}

// The mesh light types write their kind and the physically based model
// into the light they drive, their own or another node's (never a node
// that is no light), and the polygons' type its sides; the light takes the
// node's name.
TEST(LightNodeTypes, MeshLightTypesWriteTheirKindIntoTheLightTheyDrive)
{
    Held<FwdMeshAreaLight> polygons(new FwdMeshAreaLight());
    Held<FwdMeshPointLight> vertices(new FwdMeshPointLight());
    // Generic over the node type, so both classes go through the same steps. The area flag says
    // whether the type has a "Double Sided" property, and with it whether the sides can change.
    auto check = [](auto& type, const char* name, int32_t kind, bool area) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(type.GetTypeName(), name);
        EXPECT_EQ(type.GetName(), name);
        EXPECT_EQ(type.GetColour(), 0xAAFFAA);
        EXPECT_EQ(type.FindProperty("Attributes", "Double Sided") != nullptr, area);
        type.Activate();
        Fwd::LightNode& own = type.GetLight();
        EXPECT_EQ(own.m_lightKind, kind);
        EXPECT_EQ(own.m_lightingModel, 1);
        EXPECT_EQ(own.GetName(), name);
        // Holds for both types at this point: the polygon type is double sided by default, and the
        // vertex type has no such property.
        EXPECT_EQ(own.m_singleSided, 0);
        if (area) {
            Set(type, "Attributes", "Double Sided", 0);
            EXPECT_EQ(own.m_singleSided, 1);
        }

        Fwd::LightNode other;
        FXBase::RuntimeNodeBinding otherBinding(&other);
        type.ApplyProperties(&otherBinding);
        EXPECT_EQ(other.m_lightKind, kind);
        EXPECT_EQ(other.m_lightingModel, 1);
        // The polygon type still has "Double Sided" at 0 from the edit above and carries it into
        // the second light as 1; the vertex type leaves the 0 it found.
        EXPECT_EQ(other.m_singleSided, area ? 1 : 0);
        EXPECT_EQ(other.GetName(), name);

        // The own light already has the expected kind from activation. Putting it back to spot
        // makes the check after the camera binding prove a new write.
        own.m_lightKind = SG::kLightSpot;
        SG::CameraNode camera;
        FXBase::RuntimeNodeBinding cameraBinding(&camera);
        type.ApplyProperties(&cameraBinding);
        EXPECT_EQ(own.m_lightKind, kind);
    };
    check(*polygons, "Area Lights From Polygons", Fwd::LightNode::kMeshAreaLight, true);
    check(*vertices, "Point Lights From Vertices", Fwd::LightNode::kMultiSource, false);
}

TEST(LightNodeTypes, OldDocumentsGetTheLegacyLightingModel)
{
    Held<FwdLight> light(new FwdLight());
    // Version 1 is tried first, while the property still has its default of 1. Version 0 then
    // overwrites it with 0, and the other order could not show that version 1 leaves the value
    // alone.
    light->SetDocumentVersion(1);
    EXPECT_FLOAT_EQ(Number(*light, "Attributes", "Lighting Model")->GetChannelValue(0), 1.0f);
    light->SetDocumentVersion(0);
    EXPECT_FLOAT_EQ(Number(*light, "Attributes", "Lighting Model")->GetChannelValue(0), 0.0f);
    // This type registers no "Lighting Model", so the hook has to cope with its absence and must
    // not create it.
    Held<FwdAreaLight> area(new FwdAreaLight());
    area->SetDocumentVersion(0);
    EXPECT_EQ(area->FindProperty("Attributes", "Lighting Model"), nullptr);
}

// --- through a document --------------------------------------------------

std::string Prp(const char* name, const std::string& value, int channels = 1)
{
    // The value goes into the XML unescaped, so it must not contain quotes or markup. Channels are
    // separated by commas and their number must match: "0.5,0.25,1,1" goes with 4.
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

std::string LightEffect(const char* classId, const std::string& guid, const std::string& attributes,
                        const std::string& shadows)
{
    // An empty shadows string leaves the whole "Shadows" group out rather than writing an empty
    // one, which is the shape the test of old documents needs.
    return "<Effect classId=\"" + std::string(classId) + "\" name=\"Lamp\" guid=\"" + guid +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager>"
           "<GRP name=\"Attributes\">" + attributes + "</GRP>" +
           (shadows.empty() ? "" : "<GRP name=\"Shadows\">" + shadows + "</GRP>") + "</PropertyManager>\n</Effect>\n";
}

// Gives each test a new document whose factory knows the plugin's node types, so that class ids in
// the XML can be turned into nodes. The document owns what is loaded; pointers handed to tests are
// borrowed and end with TearDown().
class LightsInDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = std::make_unique<FXBase::Document>();
        m_document->Initialise();
        auto* factory = new FXBase::Factory();
        // The types are registered before any parsing, since a class id is looked up through the
        // document's factories.
        RegisterPlugin(factory);
        m_document->GetFactoryManager()->AddFactory(factory);
        FXBase::Document::SetCurrentDocument(m_document.get());
    }
    void TearDown() override
    {
        m_document.reset();
        // Clears the global pointer once the document is gone, so it does not dangle into the next
        // test.
        FXBase::Document::SetCurrentDocument(nullptr);
    }
    // Wraps the effects in a scene with a single layer, parses that into the document and returns
    // the light nodes found there. Nodes of other kinds are left out, so callers check the size to
    // learn whether their effect became a light.
    std::vector<FwdLightNodeType*> Load(const std::string& effects)
    {
        const std::string text = "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" +
                                 effects + "</Layer></Scene></Tessarine>\n";
        FXBase::LoadContext context(nullptr);
        // Non-fatal, because this function returns a value and a fatal assertion could not leave
        // it.
        EXPECT_TRUE(FXBase::ParseDocumentXml(&context, m_document.get(), text.data(), text.size(), 0));
        std::vector<FwdLightNodeType*> nodes;
        // Each parse appends a scene, so the newest is the last one. Scenes from earlier calls are
        // not touched.
        FXBase::Layer* layer = m_document->GetScene(m_document->GetNumScenes() - 1)->GetLayer(0);
        for (int32_t i = 0; i < int32_t(layer->GetNumNodes()); ++i)
            if (auto* node = dynamic_cast<FwdLightNodeType*>(layer->GetNode(i))) nodes.push_back(node);
        return nodes;
    }
    // Returns the XML of the newest scene alone, without the enclosing root element; whoever
    // parses it again has to add that. Call it before anything else is loaded, or the last scene
    // will be a different one.
    std::string SaveLastScene()
    {
        auto* stream = new Core::MemStream();
        FXBase::SaveContext context(stream);
        EXPECT_TRUE(m_document->GetScene(m_document->GetNumScenes() - 1)->Save(&context));
        return std::string(reinterpret_cast<const char*>(stream->GetData()), size_t(stream->GetSize()));
    }

    std::unique_ptr<FXBase::Document> m_document;
};

// Every property of a type set away from its default, loaded, saved and
// loaded again: both copies hold the values, and so does the light.
TEST_F(LightsInDocument, EveryTypesPropertiesSurviveSavingAndReloading)
{
    // One property to store and expect: the text goes into the XML, and the number is what channel
    // 0 must read afterwards, such as 0.5 for "0.5,0.25,1,1".
    struct Value {
        const char* group;
        const char* name;
        const char* text;
        float first;
    };
    struct Type {
        const char* classId;
        std::vector<Value> values;
    };
    const std::vector<Value> shadows = {
        {"Shadows", "Casts Shadows", "1", 1},       {"Shadows", "Shadow Map Size", "512", 512},
        {"Shadows", "Shadow Softness", "0.5", 0.5f}, {"Shadows", "Apply Baked Shadows", "1", 1},
        {"Shadows", "Z Bias", "0.25", 0.25f},
    };
    // Takes its first list by value, so the shared lists stay unchanged while nested calls build
    // longer ones from them.
    auto with = [](std::vector<Value> a, const std::vector<Value>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Shared by every type in the table, which lets the checks on the run-time light at the end
    // use the same brightness, green and cone values for all of them.
    const std::vector<Value> common = {
        {"Attributes", "Colour", "0.5,0.25,1,1", 0.5f}, {"Attributes", "Brightness", "3", 3},
        {"Attributes", "Show Light Cone", "0", 0},
    };
    const std::vector<Value> range = {
        {"Attributes", "Scattering Intensity", "0.5", 0.5f}, {"Attributes", "Falloff Mode", "1", 1},
        {"Attributes", "Inner Attenuation Distance", "4", 4}, {"Attributes", "Attenuation Distance", "40", 40},
        {"Attributes", "Falloff Power", "2", 2},
    };
    const std::vector<Value> cone = {{"Attributes", "Light Cone Angle", "60", 60},
                                     {"Attributes", "Light Inner Cone Angle", "10", 10}};
    const std::vector<Value> moreShadows = {{"Shadows", "Shadow Map Type", "1", 1},
                                            {"Shadows", "Soften Shadows", "1", 1},
                                            {"Shadows", "Penumbra Softness Mode", "1", 1}};
    // The first entry has 3 + 5 + 2 + 5 + 3 + 6 = 24 values, against 26 registered properties:
    // "Projection Image" and "IES Profile" are left out because they take resources, not numbers.
    // The other entries cover all the properties of their types: 8, 20 and 8.
    const Type types[] = {
        {"D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6",
         with(with(with(with(with(common, range), cone), shadows), moreShadows),
              {{"Attributes", "Light Type", "3", 3}, {"Attributes", "Lighting Model", "0", 0},
               {"Attributes", "Penumbra Falloff Power", "3", 3}, {"Attributes", "Disable Cone Attenuation", "1", 1},
               {"Attributes", "Projection Map Amount", "0.5", 0.5f}, {"Shadows", "Invert Shadows", "1", 1}})},
        {"63AE7585-28A4-41DD-8A3E-E82EF949E39A", with(common, range)},
        {"162AAC96-7500-4FD9-83D5-34991661767B",
         with(with(with(with(with(common, range), cone), shadows), moreShadows),
              {{"Attributes", "Double Sided", "0", 0}, {"Attributes", "Visible Surface", "1", 1}})},
        {"EF1B8544-7F83-4076-AF2E-30A21CDF6608", with(common, shadows)},
    };
    // All four types are loaded into the same document, so each gets its own identifier, from L1
    // to L4.
    int guid = 0;
    for (const Type& type : types) {
        SCOPED_TRACE(type.classId);
        std::string attributes, shadowGroup;
        for (const Value& v : type.values) {
            const std::string prp = Prp(v.name, v.text, std::string(v.name) == "Colour" ? 4 : 1);
            (std::string(v.group) == "Shadows" ? shadowGroup : attributes) += prp;
        }
        std::vector<FwdLightNodeType*> loaded =
            Load(LightEffect(type.classId, "L" + std::to_string(++guid), attributes, shadowGroup));
        ASSERT_EQ(loaded.size(), 1u);
        // Has to come before the next parse, which makes another scene the last one.
        const std::string saved = SaveLastScene();
        // The saved scene read back as a scene of its own.
        std::vector<FwdLightNodeType*> reloaded;
        FXBase::LoadContext context(nullptr);
        // Load() is not used here: the saved text already has its scene and layer, and only the
        // root element is missing.
        const std::string text = "<Tessarine version=\"1\">" + saved + "</Tessarine>";
        ASSERT_TRUE(FXBase::ParseDocumentXml(&context, m_document.get(), text.data(), text.size(), 0));
        FXBase::Layer* layer = m_document->GetScene(m_document->GetNumScenes() - 1)->GetLayer(0);
        for (int32_t i = 0; i < int32_t(layer->GetNumNodes()); ++i)
            if (auto* node = dynamic_cast<FwdLightNodeType*>(layer->GetNode(i))) reloaded.push_back(node);
        ASSERT_EQ(reloaded.size(), 1u);
        // Makes sure the second copy is another object; otherwise the comparison would check one
        // node twice.
        ASSERT_NE(reloaded[0], loaded[0]);
        // The first pointer is still valid, because parsing added a scene and did not replace the
        // one before.
        for (FwdLightNodeType* node : {loaded[0], reloaded[0]}) {
            SCOPED_TRACE(node == loaded[0] ? "loaded" : "reloaded");
            for (const Value& v : type.values) {
                FXBase::PropertyNumber* number = Number(*node, v.group, v.name);
                ASSERT_NE(number, nullptr) << v.name;
                EXPECT_FLOAT_EQ(number->GetChannelValue(0), v.first) << v.name;
            }
            // Loading filled the properties; activation is what carries them into the light read
            // below.
            node->Activate();
            SG::RenderContext renderContext;
            Fwd::LightNode& light = node->GetLight();
            // Brightness and colour are envelopes in the light, so they are evaluated before
            // GetValue() is asked.
            light.EvaluateEnvelopes(&renderContext, 0.0f, false);
            EXPECT_FLOAT_EQ(light.m_brightness.GetValue(), 3.0f);
            // Green is the second number of the stored colour. The loop above compares channel 0
            // only, so this check also shows that later channels arrive.
            EXPECT_FLOAT_EQ(light.m_colourG.GetValue(), 0.25f);
            EXPECT_EQ(light.m_showLightCone, 0);
            EXPECT_EQ(light.GetName(), "Lamp");
        }
    }
}

TEST_F(LightsInDocument, ShadowSettingsStoredUnderAttributesStillLoad)
{
    std::vector<FwdLightNodeType*> nodes =
        Load(LightEffect("162AAC96-7500-4FD9-83D5-34991661767B", "OLD",
                         Prp("Casts Shadows", "1") + Prp("Shadow Map Size", "40000") + Prp("Brightness", "5"), ""));
    ASSERT_EQ(nodes.size(), 1u);
    // Looked up under the present group name. The default is 0, so a 1 can only have come from the
    // stored text.
    EXPECT_FLOAT_EQ(Number(*nodes[0], "Shadows", "Casts Shadows")->GetChannelValue(0), 1.0f);
    nodes[0]->Activate();
    EXPECT_EQ(nodes[0]->GetLight().m_castsShadows, 1);
    // The stored 40000 is lowered to the limit of 8192. Had the setting been lost, the default of
    // 2048 would be seen instead.
    EXPECT_EQ(nodes[0]->GetLight().m_shadowMapSize, 8192);
}

} // namespace
