// The "Camera Match Move", "Region Camera" and "Hardware Tracking Camera"
// node types: their properties in order with groups and defaults, their
// answers, and what reaches the run-time camera.
#include "fwdfx/cameras/FwdCameraMatchMove.h"
#include "fwdfx/cameras/FwdNCAMCamera.h"
#include "fwdfx/cameras/FwdRegionCamera.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Makes unique_ptr hand a node back through Release() where it would otherwise use delete. It
// takes the base pointer, so one deleter serves the three camera types in these tests.
struct CamCRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

// One expected property: where it is found and what its first channel holds on a new node.
struct CamCRow {
    const char* group;
    const char* name;
    float value;
};

// The numeric properties of the groups, in registration order.
void CamCExpectProperties(FXBase::Node& node, const std::vector<CamCRow>& rows)
{
    // Two checks work together here. Each row must name an existing number with the given value,
    // and the total found must equal the number of rows, so a numeric property added to one of
    // these groups fails until a row is added for it.
    std::vector<const FXBase::PropertyNumber*> found;
    // No camera type here needs to have all three groups, so a missing one is skipped. Properties
    // in other groups, such as "Transform", are not counted.
    for (const char* groupName : {"NCAM Properties", "Attributes", "Depth Of Field"}) {
        FXBase::PropertyGroup* group = node.FindGroup(groupName);
        if (!group) continue;
        // The cast drops properties that are not numbers. "Shader" is one of these, so it never
        // enters the count and has to be checked separately.
        for (int32_t i = 0; i < group->GetNumProperties(); ++i)
            if (auto* n = dynamic_cast<const FXBase::PropertyNumber*>(group->GetProperty(i))) found.push_back(n);
    }
    for (const CamCRow& row : rows) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(row.group, row.name));
        // A fatal assertion leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_NE(property, nullptr) << row.group << "/" << row.name;
        EXPECT_FLOAT_EQ(property->GetChannelValue(0), row.value) << row.name;
    }
    // The match move camera lists nine rows, for example, so a tenth number in its "Attributes"
    // group would make this 10 against 9.
    EXPECT_EQ(found.size(), rows.size());
}

// Changes the property on the node only. Tests that look at the run-time camera call
// ApplyProperties afterwards, while DescribeProperty sees the new value at once. It returns
// nothing because a fatal gtest assertion needs a void function.
void CamCSet(FXBase::Node& node, const char* group, const char* name, float value)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(value, 0);
}

// Asks one question about one property and returns the filled request by value. The code decides
// which member holds the answer: m_widgetKind, m_listEntries, m_rangeMax, m_enabled or
// m_allowedResourceTypes. A missing property is reported with EXPECT, since a fatal assertion
// cannot be used in a function that returns a value.
PropertyRequest CamCAsk(FXBase::Node& node, int32_t code, const char* group, const char* name)
{
    PropertyRequest request(code, node.FindProperty(group, name));
    EXPECT_NE(request.m_property, nullptr) << name;
    node.DescribeProperty(request);
    return request;
}

TEST(TrackedCameraTypes, RegisterTheirPropertiesWithTheirDefaults)
{
    // A bare constructor call is enough: the properties are registered there, with no document,
    // activation or update involved.
    std::unique_ptr<FwdCameraMatchMove, CamCRelease> matchMove(new FwdCameraMatchMove());
    EXPECT_STREQ(matchMove->GetTypeName(), "Camera Match Move");
    CamCExpectProperties(*matchMove, {{"Attributes", "Zoom", 3.2f},
                                      {"Attributes", "Focal Plane Distance", 10},
                                      {"Attributes", "Focal Range", 8},
                                      {"Attributes", "Focal Bluriness", 1},
                                      {"Attributes", "Near Clip", 0.01f},
                                      {"Attributes", "Far Clip", 300},
                                      {"Attributes", "Priority", 0},
                                      {"Attributes", "Display Head Index", 0},
                                      {"Attributes", "Orthographic", 0}});

    std::unique_ptr<FwdRegionCamera, CamCRelease> region(new FwdRegionCamera());
    EXPECT_STREQ(region->GetTypeName(), "Region Camera");
    EXPECT_EQ(region->GetName(), "Camera");
    // This type has no "Position X" under "Transform", so code that handles cameras in general has
    // to expect null from this lookup.
    EXPECT_EQ(region->FindProperty("Transform", "Position X"), nullptr);
    // The focal settings sit in their own "Depth Of Field" group here, while the other two types
    // keep them in "Attributes". A lookup needs the right group as well as the name.
    CamCExpectProperties(*region, {{"Attributes", "Top Left X", -10},
                                   {"Attributes", "Top Left Y", -10},
                                   {"Attributes", "Bottom Right X", 10},
                                   {"Attributes", "Bottom Right Y", 10},
                                   {"Attributes", "Distance", 10},
                                   {"Attributes", "Axis", 2},
                                   {"Attributes", "Near Clip", 0.01f},
                                   {"Attributes", "Far Clip", 300},
                                   {"Depth Of Field", "Focal Plane Distance", 10},
                                   {"Depth Of Field", "Focal Range", 5},
                                   {"Depth Of Field", "Focal Bluriness", 1},
                                   {"Attributes", "Priority", 0},
                                   {"Attributes", "Display Head Index", 0},
                                   {"Attributes", "Orthographic", 0}});

    std::unique_ptr<FwdNCAMCamera, CamCRelease> tracking(new FwdNCAMCamera());
    EXPECT_STREQ(tracking->GetTypeName(), "Hardware Tracking Camera");
    EXPECT_EQ(tracking->GetName(), "Hardware Tracking Camera");
    // The clip defaults differ from the other two types: 0.1 to 10000 here against 0.01 to 300
    // there.
    CamCExpectProperties(*tracking, {{"NCAM Properties", "NCAM Position X", 0},
                                     {"NCAM Properties", "NCAM Position Y", 0},
                                     {"NCAM Properties", "NCAM Position Z", 0},
                                     {"Attributes", "Focal Plane Distance", 10},
                                     {"Attributes", "Focal Range", 8},
                                     {"Attributes", "Focal Bluriness", 1},
                                     {"Attributes", "Near Clip", 0.1f},
                                     {"Attributes", "Far Clip", 10000},
                                     {"Attributes", "Priority", 0},
                                     {"Attributes", "Field Of View", 60},
                                     {"Attributes", "FOV Offset", 0},
                                     {"Attributes", "Display Head Index", 0},
                                     {"Attributes", "Use Colour Data", 0},
                                     {"Attributes", "Use Depth Data", 0},
                                     {"Attributes", "Use Distort Data", 0},
                                     {"Attributes", "Override FOV", 0},
                                     {"Attributes", "Lock Aspect Ratio", 1},
                                     {"Attributes", "Aspect Ratio", 1.777f}});
    // Not a number, so the row count above passes it by and its presence is checked by itself.
    EXPECT_NE(tracking->FindProperty("Attributes", "Shader"), nullptr);
}

TEST(TrackedCameraTypes, AnswerTheirWidgetsAndRanges)
{
    std::unique_ptr<FwdRegionCamera, CamCRelease> region(new FwdRegionCamera());
    std::unique_ptr<FwdNCAMCamera, CamCRelease> tracking(new FwdNCAMCamera());
    std::unique_ptr<FwdCameraMatchMove, CamCRelease> matchMove(new FwdCameraMatchMove());
    const PropertyRequest axis = CamCAsk(*region, PropertyRequest::REQUEST_LIST_ENTRIES, "Attributes", "Axis");
    // Fatal on a wrong count, which ends the test here before the widget checks below.
    ASSERT_EQ(axis.m_listEntries.size(), 3u);
    EXPECT_EQ(CamCAsk(*region, PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", "Axis").m_widgetKind,
              PropertyRequest::WIDGET_DROPDOWN);
    // The nodes are held as plain base pointers, so one table can mix the three types; the
    // unique_ptrs above keep them alive while it is used.
    const struct {
        FXBase::Node* node;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {region.get(), "Orthographic", PropertyRequest::WIDGET_CHECKBOX},
        {matchMove.get(), "Orthographic", PropertyRequest::WIDGET_CHECKBOX},
        {tracking.get(), "Use Colour Data", PropertyRequest::WIDGET_CHECKBOX},
        {tracking.get(), "Use Depth Data", PropertyRequest::WIDGET_CHECKBOX},
        {tracking.get(), "Use Distort Data", PropertyRequest::WIDGET_CHECKBOX},
        {tracking.get(), "Override FOV", PropertyRequest::WIDGET_CHECKBOX},
        {tracking.get(), "Lock Aspect Ratio", PropertyRequest::WIDGET_CHECKBOX},
    };
    for (const auto& w : widgets)
        EXPECT_EQ(CamCAsk(*w.node, PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", w.name).m_widgetKind, w.widget)
            << w.name;
    // The casts give the braced list a single element type. Three different pointer types would
    // leave the loop's list with nothing to deduce.
    for (FXBase::Node* node : {static_cast<FXBase::Node*>(region.get()), static_cast<FXBase::Node*>(tracking.get()),
                               static_cast<FXBase::Node*>(matchMove.get())}) {
        // The upper limits lie well above the defaults: the largest near default is 0.1 against
        // 10000, and the largest far default is 10000 against 100000.
        EXPECT_FLOAT_EQ(CamCAsk(*node, PropertyRequest::REQUEST_RANGE, "Attributes", "Near Clip").m_rangeMax, 10000.0f);
        EXPECT_FLOAT_EQ(CamCAsk(*node, PropertyRequest::REQUEST_RANGE, "Attributes", "Far Clip").m_rangeMax, 100000.0f);
    }
    // "Aspect Ratio" follows "Lock Aspect Ratio".
    EXPECT_TRUE(CamCAsk(*tracking, PropertyRequest::REQUEST_ENABLED, "Attributes", "Aspect Ratio").m_enabled);
    // The lock starts at 1, so the question above was asked in the locked state. Clearing it
    // changes the answer without ApplyProperties, which means the answer is worked out from the
    // property's current value.
    CamCSet(*tracking, "Attributes", "Lock Aspect Ratio", 0);
    EXPECT_FALSE(CamCAsk(*tracking, PropertyRequest::REQUEST_ENABLED, "Attributes", "Aspect Ratio").m_enabled);
    const PropertyRequest shader =
        CamCAsk(*tracking, PropertyRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader");
    // Fatal, because the next line reads entry 0 and an empty list would make that read invalid.
    ASSERT_EQ(shader.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shader.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

TEST(TrackedCameraTypes, ReachTheRunTimeCamera)
{
    std::unique_ptr<FwdRegionCamera, CamCRelease> region(new FwdRegionCamera());
    // The three values differ from the defaults (2, 0 and 0.01), so the checks below cannot pass
    // on untouched settings.
    CamCSet(*region, "Attributes", "Axis", 1);
    CamCSet(*region, "Attributes", "Orthographic", 1);
    CamCSet(*region, "Attributes", "Near Clip", 0.5f);
    // This call carries the property values over to the run-time camera, so GetCamera is read only
    // after it.
    region->ApplyProperties(nullptr);
    EXPECT_EQ(region->GetCamera().m_axis, 1);
    EXPECT_TRUE(region->GetCamera().m_orthographic);
    EXPECT_FLOAT_EQ(region->GetCamera().m_nearPlane, 0.5f);

    std::unique_ptr<FwdNCAMCamera, CamCRelease> tracking(new FwdNCAMCamera());
    // A new run-time camera has every picture switch on; the document's
    // defaults turn them off.
    EXPECT_TRUE(tracking->GetCamera().m_useColourData);
    // Two switches go on and the colour and distort ones stay at their default 0. The results then
    // show both directions: m_useColourData falls from true to false, and m_useDepthData ends
    // true.
    CamCSet(*tracking, "Attributes", "Use Depth Data", 1);
    CamCSet(*tracking, "Attributes", "Override FOV", 1);
    tracking->ApplyProperties(nullptr);
    const Fwd::NCAMCameraNode& camera = tracking->GetCamera();
    EXPECT_FALSE(camera.m_useColourData);
    EXPECT_TRUE(camera.m_useDepthData);
    EXPECT_FALSE(camera.m_useDistortData);
    EXPECT_TRUE(camera.m_overrideFieldOfView);
    // The lock and the two clip planes were not set in this test, so these lines show that
    // defaults are applied as well as edited values.
    EXPECT_TRUE(camera.m_lockAspectRatio);
    EXPECT_FLOAT_EQ(camera.m_nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera.m_farPlane, 10000.0f);
    // The tracking camera registers no "Orthographic" number in the groups listed above, so no
    // property from there turns this on.
    EXPECT_FALSE(camera.m_orthographic);

    std::unique_ptr<FwdCameraMatchMove, CamCRelease> matchMove(new FwdCameraMatchMove());
    CamCSet(*matchMove, "Attributes", "Far Clip", 50);
    // This index arrives in the camera under another name, m_cameraKey, as the last check shows.
    CamCSet(*matchMove, "Attributes", "Display Head Index", 2);
    matchMove->ApplyProperties(nullptr);
    EXPECT_FLOAT_EQ(matchMove->GetCamera().m_farPlane, 50.0f);
    EXPECT_EQ(matchMove->GetCamera().m_cameraKey, 2);
}

TEST(TrackedCameraTypes, TheTrackedPositionIsShownNeverApplied)
{
    std::unique_ptr<FwdNCAMCamera, CamCRelease> tracking(new FwdNCAMCamera());
    tracking->Activate();
    // The tracked translation is written into the matrix by hand. It must be there before Update,
    // which copies it out to the three "NCAM Position" properties.
    tracking->GetCamera().m_trackingMatrix.SetTranslation(1.5f, -2.0f, 3.25f);
    FXBase::UpdateContext context;
    tracking->Update(context);
    // Three different values, one of them negative, so swapped axes or a lost sign would show up.
    const struct {
        const char* name;
        float value;
    } shown[] = {{"NCAM Position X", 1.5f}, {"NCAM Position Y", -2.0f}, {"NCAM Position Z", 3.25f}};
    for (const auto& s : shown) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(tracking->FindProperty("NCAM Properties", s.name));
        ASSERT_NE(property, nullptr) << s.name;
        EXPECT_FLOAT_EQ(property->GetChannelValue(0), s.value) << s.name;
    }
    // Typed in by hand, the value does not move the camera.
    CamCSet(*tracking, "NCAM Properties", "NCAM Position X", 9.0f);
    // Applying is the step that moves settings to the camera, so it is run here to show that the
    // typed 9 is left out of it.
    tracking->ApplyProperties(nullptr);
    Tessarine::Scenegraph::RenderContext renderContext;
    tracking->GetCamera().SetWorldTransform(&renderContext, nullptr);
    // Cell [3][0] holds the x translation. It stays 0, so neither the typed 9 nor the tracked 1.5
    // has reached the world matrix.
    EXPECT_FLOAT_EQ(tracking->GetCamera().m_worldMatrix.m[3][0], 0.0f);
}

} // namespace
