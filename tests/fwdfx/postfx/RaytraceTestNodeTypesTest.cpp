// The ray-traced test node types in a document ("Raytracer", "SDF Ambient
// Occlusion", "Reflection Raytracer", "Single Sheet Scattering"): created
// by their class GUIDs with their properties in order and the run-time
// node's inputs and envelopes; stored counts and sizes reach the run-time
// node clamped or checked ("Num Bounces" 20 as 16, -3 as 0, "Num Rays" 1000
// as 256, an "SDF Width" of 100000 as 64); the drop-downs and resource
// types the editor is told.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/postfx/FwdRaytraceTestNodes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

// These ids do double duty: they find the row in the node type catalogue, and they are written
// into the test documents as the class to create. A changed id makes the lookup or the load fail.
constexpr const char* kRtRaytracerGuid = "65E97446-657C-4d34-AF84-CD8BC493EEB7";
constexpr const char* kRtSdfGuid = "9CF633D1-3586-43de-BEED-852E487A5C73";
constexpr const char* kRtReflectionGuid = "BB3886FC-77F1-4d4f-B529-D71A37DACF57";
constexpr const char* kRtScatteringGuid = "D660F2E9-B675-402b-9482-1C227396E529";

// With no attributes the "Attributes" group is left out altogether, not written empty, so the node
// keeps its own defaults.
std::string RtDocument(const char* classId, const std::string& attributes = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(
            classId, attributes.empty() ? "" : TessTest::GroupElement("Attributes", attributes)));
}

// A template because input lists and envelope lists are separate types that share GetCount() and
// indexing. A start at or past the end gives an empty result, not an error.
template <class List> std::vector<std::string> RtNames(const List& list, uint32_t from)
{
    std::vector<std::string> names;
    for (uint32_t i = from; i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
    return names;
}

class RaytraceTestNodeTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(RaytraceTestNodeTypes, EachTypeIsCreatedByItsGuidWithItsPropertiesInputsAndEnvelopes)
{
    struct Row {
        const char* guid;
        const char* name;
        // The properties and envelopes must match completely, the inputs only as far as they are
        // listed here.
        std::vector<std::string> properties, inputs, envelopes; // envelopes after "Active", "Blend Amount"
    } rows[] = {
            {kRtRaytracerGuid, "Raytracer", {"Shader", "Grid Shader", "Num Bounces"}, {"Objects", "Lights"}, {}},
            {kRtSdfGuid,
             "SDF Ambient Occlusion",
             {"Shader", "Num Rays", "SDF Width", "SDF Height", "SDF Depth"},
             {"Objects"},
             {}},
            {kRtReflectionGuid,
             "Reflection Raytracer",
             {"Shader", "Octree Shader", "Envmap Image", "Envmap Brightness", "Structure Type"},
             {"Bounding Box", "Objects"},
             {"Envmap Brightness"}},
            {kRtScatteringGuid,
             "Single Sheet Scattering",
             {"Shader", "Octree Shader", "Deep Pixel Shader", "Envmap Image", "Envmap Brightness", "Absorbtion",
              "Photon Brightness", "Dynamic Scene"},
             {"Bounding Box", "Skybox", "Objects"},
             {"Envmap Brightness", "Absorbtion", "Photon Brightness"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Checks that the type is in the catalogue, in the group "Test", before a document tries
        // to create it.
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, "Test");
        Open();
        auto* node = LoadNode<FwdBaseModifier>(RtDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.name);
        const FXBase::PropertyGroup* attributes = node->FindGroup("Attributes");
        ASSERT_NE(attributes, nullptr);
        std::vector<std::string> own;
        for (int32_t i = 0; i < attributes->GetNumProperties(); ++i)
            own.push_back(attributes->GetProperty(i)->GetName());
        // Comparing whole vectors fixes the order and the number as well as the names. A property
        // that is added, dropped or moved needs a change in the table.
        EXPECT_EQ(own, row.properties);
        Scenegraph::BaseNode* runtime = FXBase::SceneNodeOf(node->GetSceneNode());
        ASSERT_NE(runtime, nullptr);
        Scenegraph::NodeInputList inputs;
        runtime->GetNodeInputs(inputs);
        std::vector<std::string> inputNames = RtNames(inputs, 0);
        // Cuts the actual inputs down to the number expected, so further inputs after the listed
        // ones are allowed. Too few still fail: with one input where two are listed, min gives 1
        // and the vectors differ in length.
        inputNames.resize(std::min(inputNames.size(), row.inputs.size()));
        EXPECT_EQ(inputNames, row.inputs);
        Scenegraph::EnvelopeList envelopes;
        runtime->GetEnvelopes(envelopes);
        // Starts at index 2 to pass over the two common envelopes. Nothing is cut off here, so an
        // empty list in the table means that no further envelope may follow.
        EXPECT_EQ(RtNames(envelopes, 2), row.envelopes);
    }
}

TEST_F(RaytraceTestNodeTypes, StoredCountsAndSizesReachTheRuntimeNodeCheckedOrClamped)
{
    struct Bounces {
        // Kept as text because that is how the count is written into the document; the test covers
        // reading it as well as limiting it.
        const char* stored;
        int32_t used;
    } bounces[] = {{"0", 0}, {"5", 5}, {"16", 16}, {"20", 16}, {"-3", 0}};
    // The count is held between 0 and 16. Both limits are tried as they are, 20 comes down to 16
    // and -3 comes up to 0.
    for (const Bounces& b : bounces) {
        Open();
        auto* node = LoadNode<FwdRayTracer>(RtDocument(kRtRaytracerGuid, NumberPrp("Num Bounces", b.stored)));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetRaytracerNode().GetBounceCount(), b.used) << b.stored;
        EXPECT_EQ(node->GetRaytracerNode().GetShader(), nullptr);
        EXPECT_EQ(node->GetRaytracerNode().GetGridEffect(), nullptr);
    }

    Open();
    auto* sdf = LoadNode<FwdSDFAmbientOcclusionNode>(
            RtDocument(kRtSdfGuid, NumberPrp("Num Rays", "1000") + NumberPrp("SDF Width", "100000") +
                                           NumberPrp("SDF Height", "128") + NumberPrp("SDF Depth", "33")));
    ASSERT_NE(sdf, nullptr);
    const Fwd::SDFAmbientOcclusionNode& o = sdf->GetOcclusionNode();
    EXPECT_EQ(o.m_rayCount, 256);
    // A clamp would have given the largest size, 256. The result of 64 shows that an unknown size
    // falls back to the default.
    EXPECT_EQ(o.m_fieldWidth, 64);
    EXPECT_EQ(o.m_fieldHeight, 128);
    // 33 lies within the range of sizes but is not one of them, so it too becomes 64, while 128
    // above is kept.
    EXPECT_EQ(o.m_fieldDepth, 64);

    Open();
    auto* reflection = LoadNode<FWDReflectionRaytracerNode>(
            RtDocument(kRtReflectionGuid, NumberPrp("Structure Type", "3") + NumberPrp("Envmap Brightness", "0.25")));
    ASSERT_NE(reflection, nullptr);
    Fwd::ReflectionRaytracerNode& r = reflection->GetReflectionNode();
    EXPECT_EQ(r.m_structureType, 3);
    // The stored brightness reaches the envelope even without an image. Only GetEnvmapBrightness()
    // takes the missing texture into account and answers 0, so the two must not be used for one
    // another.
    EXPECT_FLOAT_EQ(At(r.m_envmapBrightness, 0), 0.25f);
    EXPECT_EQ(r.m_environmentTexture, nullptr);
    EXPECT_FLOAT_EQ(r.GetEnvmapBrightness(), 0.0f) << "no environment image";

    Open();
    // Loaded without stored attributes, so the values below are the type's defaults: 0.7 for
    // "Absorbtion" and 1 for the others.
    auto* scattering = LoadNode<FwdSingleSheetScatteringNode>(RtDocument(kRtScatteringGuid));
    ASSERT_NE(scattering, nullptr);
    Fwd::SingleSheetScatteringNode& s = scattering->GetScatteringNode();
    EXPECT_EQ(s.m_dynamicScene, 1);
    EXPECT_FLOAT_EQ(At(s.m_absorbtion, 0), 0.7f);
    EXPECT_FLOAT_EQ(At(s.m_photonBrightness, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(s.m_envmapBrightness, 0), 1.0f);
}

TEST_F(RaytraceTestNodeTypes, TheEditorIsToldTheDropDownsAndResourceTypes)
{
    using R = FXBase::PropertyRequest;
    auto* sdf = LoadNode<FwdSDFAmbientOcclusionNode>(RtDocument(kRtSdfGuid));
    ASSERT_NE(sdf, nullptr);
    for (const char* name : {"SDF Width", "SDF Height", "SDF Depth"}) {
        EXPECT_EQ(Ask(*sdf, R::REQUEST_WIDGET_KIND, "Attributes", name).m_widgetKind, R::WIDGET_DROPDOWN) << name;
        std::vector<int32_t> values;
        for (const auto& entry : Ask(*sdf, R::REQUEST_LIST_ENTRIES, "Attributes", name).m_listEntries)
            values.push_back(entry.m_value);
        // These are the sizes that the loading check accepts. If a size is added to the list, the
        // check has to accept it too, or a choice made in the editor would load as 64.
        EXPECT_EQ(values, (std::vector<int32_t>{32, 64, 128, 256})) << name;
    }
    // Equality with a vector of one element means that this resource type is allowed and no other.
    EXPECT_EQ(Ask(*sdf, R::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));

    Open();
    auto* scattering = LoadNode<FwdSingleSheetScatteringNode>(RtDocument(kRtScatteringGuid));
    ASSERT_NE(scattering, nullptr);
    // "Dynamic Scene" has to be offered as a drop-down, even though a default of 1 might suggest a
    // checkbox.
    EXPECT_EQ(Ask(*scattering, R::REQUEST_WIDGET_KIND, "Attributes", "Dynamic Scene").m_widgetKind,
              R::WIDGET_DROPDOWN);
    // The image property accepts a different resource type from the shader property above, again
    // exactly one.
    EXPECT_EQ(Ask(*scattering, R::REQUEST_RESOURCE_TYPES, "Attributes", "Envmap Image").m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"}));
}

} // namespace
