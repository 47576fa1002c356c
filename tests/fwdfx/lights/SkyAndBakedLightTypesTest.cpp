// The "Skybox", "Planar Reflection" and "Apply Baked Lightmap" node types:
// what their apply and update steps write into the run-time nodes (their
// own or a given node of the right class), the values they refuse, and the
// answers they give editors.
#include "fwdfx/lights/FwdApplyBakedLightmap.h"
#include "fwdfx/lights/FwdPlanarReflectionNode.h"
#include "fwdfx/lights/FwdSkyboxNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Deleter that lets a unique_ptr own a node by calling Release on it at the end of the scope,
// where the default deleter would call delete and go round the node's own Release.
struct SkyTypesRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using SkyTypesHeld = std::unique_ptr<T, SkyTypesRelease>;

// Writes channel 0 of a number property in the "Attributes" group, then passes the property to
// OnPropertyChanged, so the node hears of the edit. A fatal assertion returns only from the
// function it stands in: with an unknown name this helper stops before the write, and the calling
// test runs on, already marked as failed.
void SkyTypesSet(FXBase::Node& node, const char* name, float value)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(value, 0);
    node.OnPropertyChanged(property);
}

// Puts one editor question to the node: DescribeProperty fills in the request, which is returned
// by value. Which answer field is worth reading depends on the code, such as m_listEntries for
// REQUEST_LIST_ENTRIES or m_widgetKind for REQUEST_WIDGET_KIND.
PropertyRequest SkyTypesAsk(FXBase::Node& node, int32_t code, const char* name)
{
    PropertyRequest request(code, node.FindProperty("Attributes", name));
    EXPECT_NE(request.m_property, nullptr) << name;
    node.DescribeProperty(request);
    return request;
}

TEST(SkyAndBakedLightTypes, SkyboxResolutionsOffTheListBecomeTheNearestListedOneWithARecord)
{
    // Covers listed values, which stay as they are, values between entries and values beyond both
    // ends. 1000 is 24 away from 1024 and 3000 is 72 away from 3072; 9 and -5 rise to the lowest
    // entry, 100000 drops to the highest.
    const struct {
        int32_t asked, used;
    } cases[] = {{9, 64}, {64, 64}, {1000, 1024}, {3000, 3072}, {4096, 4096}, {100000, 4096}, {-5, 64}};
    for (const auto& c : cases) EXPECT_EQ(FwdSkyboxNode::ListedResolution(c.asked), c.used) << c.asked;

    // Set up ahead of the node and the apply, so that the record about the refused value falls
    // within the capture.
    TessTest::LogCapture log;
    SkyTypesHeld<FwdSkyboxNode> sky(new FwdSkyboxNode());
    sky->Activate();
    // The value before any apply; the 64 expected further down can therefore only come from
    // ApplyProperties.
    EXPECT_EQ(sky->GetSkyboxNode().m_resolution, 1024);
    SkyTypesSet(*sky, "Skybox Resolution", 9);
    SkyTypesSet(*sky, "Image Source Mapping", 2);
    SkyTypesSet(*sky, "Dynamic", 1);
    SkyTypesSet(*sky, "Apply As Environment Map", 1);
    // With no binding given, the values go into the node that GetSkyboxNode returns.
    sky->ApplyProperties(nullptr);
    EXPECT_EQ(sky->GetSkyboxNode().m_resolution, 64);
    EXPECT_EQ(sky->GetSkyboxNode().m_sourceMapping, 2);
    EXPECT_EQ(sky->GetSkyboxNode().m_dynamic, 1);
    EXPECT_EQ(sky->GetSkyboxNode().m_applyAsEnvironmentMap, 1);
    // Each record adds 0 or 1. The text looked for holds both the property's name and the asked
    // value 9, so unrelated records don't count.
    size_t said = 0;
    for (const auto& r : log.Records()) said += r.message.find("\"Skybox Resolution\" 9") != std::string::npos;
    EXPECT_EQ(said, 1u) << "recorded once for the value";

    // A given sky box takes the values; its own keeps them.
    Fwd::SkyboxNode other;
    FXBase::RuntimeNodeBinding binding(&other);
    sky->ApplyProperties(&binding);
    EXPECT_EQ(other.m_sourceMapping, 2);

    const PropertyRequest sizes = SkyTypesAsk(*sky, PropertyRequest::REQUEST_LIST_ENTRIES, "Skybox Resolution");
    ASSERT_EQ(sizes.m_listEntries.size(), 8u);
    // The entry at index 6 is the size that 3000 turns into above, which ties the editor's list to
    // ListedResolution.
    EXPECT_EQ(sizes.m_listEntries[6].m_value, 3072);
    const PropertyRequest mappings = SkyTypesAsk(*sky, PropertyRequest::REQUEST_LIST_ENTRIES, "Image Source Mapping");
    ASSERT_EQ(mappings.m_listEntries.size(), 3u);
    EXPECT_EQ(mappings.m_listEntries[0].m_displayText, "Dual Parabaloid");
    EXPECT_EQ(SkyTypesAsk(*sky, PropertyRequest::REQUEST_RESOURCE_TYPES, "Texture").m_allowedResourceTypes.size(), 2u);
    EXPECT_EQ(SkyTypesAsk(*sky, PropertyRequest::REQUEST_WIDGET_KIND, "Stereoscopic").m_widgetKind,
              PropertyRequest::WIDGET_CHECKBOX);
}

TEST(SkyAndBakedLightTypes, MirrorSizesBelowTwoReachTheNodeAsOne)
{
    SkyTypesHeld<FwdPlanarReflectionNode> mirror(new FwdPlanarReflectionNode());
    // One node serves all rows, and each row sets both sizes before its single apply, so no row
    // leans on the one before. 0 and -7 are raised to 1, while 1 and 2 pass unchanged.
    const struct {
        float width, height;
        int32_t w, h;
    } cases[] = {{0, -7, 1, 1}, {1, 2, 1, 2}, {640, 480, 640, 480}};
    for (const auto& c : cases) {
        SkyTypesSet(*mirror, "Width", c.width);
        SkyTypesSet(*mirror, "Height", c.height);
        mirror->ApplyProperties(nullptr);
        EXPECT_EQ(mirror->GetReflectionNode().m_reflectionWidth, c.w);
        EXPECT_EQ(mirror->GetReflectionNode().m_reflectionHeight, c.h);
    }
    // The helper writes channel 0 only, hence the check of m_colour[0] alone.
    SkyTypesSet(*mirror, "Colour", 0.25f);
    mirror->ApplyProperties(nullptr);
    EXPECT_FLOAT_EQ(mirror->GetReflectionNode().m_colour[0], 0.25f);
    EXPECT_EQ(mirror->GetReflectionNode().GetShader(), nullptr);
    EXPECT_EQ(SkyTypesAsk(*mirror, PropertyRequest::REQUEST_WIDGET_KIND, "Colour").m_widgetKind,
              PropertyRequest::WIDGET_COLOUR);
}

TEST(SkyAndBakedLightTypes, BakedLightmapTypeHandsItsValuesOverEveryFrame)
{
    SkyTypesHeld<FwdApplyBakedLightmap> baked(new FwdApplyBakedLightmap());
    SkyTypesSet(*baked, "Apply Type", 1);
    // Applying the properties writes nothing into the node; the update does.
    baked->ApplyProperties(nullptr);
    EXPECT_EQ(baked->GetApplyNode().m_applyType, 0);
    FXBase::UpdateContext update;
    baked->Update(update);
    EXPECT_EQ(baked->GetApplyNode().m_applyType, 1);
    // No "Lightmap Animation" was set, so the update leaves a null pointer here.
    EXPECT_EQ(baked->GetApplyNode().m_animation, nullptr);

    EXPECT_FALSE(SkyTypesAsk(*baked, PropertyRequest::REQUEST_ANIMATABLE, "Apply Type").m_animatable);
    const PropertyRequest types = SkyTypesAsk(*baked, PropertyRequest::REQUEST_LIST_ENTRIES, "Apply Type");
    ASSERT_EQ(types.m_listEntries.size(), 2u);
    EXPECT_EQ(types.m_listEntries[1].m_displayText, "Diffuse Projected Lightmap");
    const PropertyRequest resources =
        SkyTypesAsk(*baked, PropertyRequest::REQUEST_RESOURCE_TYPES, "Lightmap Animation");
    ASSERT_EQ(resources.m_allowedResourceTypes.size(), 1u);
    // Compared as text, so the class id has to match in letter case as well.
    EXPECT_EQ(resources.m_allowedResourceTypes[0], "8FDF082E-029A-4EA9-9906-7E04CC03D0B0");
}

} // namespace
