// The "VR Controller" and "VR Look-At Trigger" node types: built from the
// catalogue, their answers about their properties (the controller list,
// outputs, check boxes, what is shown only with the markers), what reaches
// the run-time nodes, the values they show every frame, and the reset of
// the trigger's values by out-of-range and reset-state events.
#include "core/renderer/BaseHMD.h"
#include "core/system/Ref.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/input/FwdVRLookatTriggerNode.h"
#include "fwdfx/input/FwdVRTouchControllerNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using FwdFX::FwdVRLookatTriggerNode;
using FwdFX::FwdVRTouchControllerNode;
using Request = FXBase::PropertyRequest;

namespace {

// The deleter is a plain function pointer, so one has to be passed whenever a holder is made from
// a pointer.
template <class T>
using HeldVRType = std::unique_ptr<T, void (*)(FXBase::Node*)>;

// Creates the node by its class name, as the catalogue does. The result is empty when the cast
// fails, so callers assert on it before use. The lambda captures nothing and therefore converts to
// the function pointer.
template <class T>
HeldVRType<T> MakeVRType(const char* className)
{
    return HeldVRType<T>(dynamic_cast<T*>(FwdFX::CreateBuiltNode(className)), [](FXBase::Node* n) {
        if (n) n->Release();
    });
}

// Null when the property is missing or is not a number.
FXBase::PropertyNumber* VRNumber(FXBase::Node& node, const char* group, const char* name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Writes channel 0 only, then tells the node, which passes the value on to its run-time node. A
// property with several channels, such as the colour, needs its other channels set by hand.
void SetVRNumber(FXBase::Node& node, const char* group, const char* name, float value)
{
    FXBase::PropertyNumber* property = VRNumber(node, group, name);
    ASSERT_NE(property, nullptr) << name;
    property->SetChannelValue(value, 0);
    node.OnPropertyChanged(property);
}

void UpdateVRType(FXBase::Node& node)
{
    FXBase::UpdateContext context;
    node.Update(context);
}

// A headset without a device: eye and projection matrices are identity. Record returns a
// reference, so a test can write a controller's pose straight into the device list.
struct VRTestHeadset : Core::BaseHMD {
    bool Update() override { return true; }
    Core::Matrix44 GetEyeMatrix(int32_t) override { return Core::Matrix44(); }
    Core::Matrix44 GetProjection(int32_t, float, float) override { return Core::Matrix44(); }
    Core::BaseHMDDeviceRecord& Record(int id) { return m_devices[id]; }
};

TEST(VRControllerNodeType, ChoosesTheControllerAndShowsItsTransform)
{
    auto type = MakeVRType<FwdVRTouchControllerNode>("FwdVRTouchControllerNode");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetName(), "VR Controller");
    EXPECT_EQ(type->GetColour(), 0xFFAAAA);

    Request list(Request::REQUEST_LIST_ENTRIES, type->FindProperty("Attributes", "Controller Id"));
    ASSERT_TRUE(type->DescribeProperty(list));
    // The order is not numeric: value 10 comes third. Position and value therefore differ, so
    // entry 2 carries 10 and entry 10 carries 9, which the two text checks below rely on.
    const int expected[] = {0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9};
    // Fatal, because the loop and the text checks index up to the last entry.
    ASSERT_EQ(list.m_listEntries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(list.m_listEntries[i].m_value, expected[i]) << i;
    EXPECT_EQ(list.m_listEntries[2].m_displayText, "Oculus Remote");
    EXPECT_EQ(list.m_listEntries[10].m_displayText, "Vive Tracker 8");

    const struct {
        const char* group;
        const char* name;
        bool readOnly;
    } outputs[] = {
            {"Transform", "Position X", true}, {"Transform", "Scale Z", true}, {"Attributes", "Controller Id", false}};
    for (const auto& o : outputs) {
        Request request(Request::REQUEST_READ_ONLY, type->FindProperty(o.group, o.name));
        ASSERT_NE(request.m_property, nullptr) << o.name;
        // The return value is not checked, as only m_readOnly matters: true for the transform,
        // which the node writes, and false for the controller id, which the user picks.
        type->DescribeProperty(request);
        EXPECT_EQ(request.m_readOnly, o.readOnly) << o.name;
    }

    ASSERT_TRUE(type->Activate());
    SetVRNumber(*type, "Attributes", "Controller Id", 10);
    Fwd::VRTouchControllerNode& node = type->GetControllerNode();
    // The id arrives with the property change itself; no Update has run yet.
    EXPECT_EQ(node.m_controllerId, 10);

    // Without a pose nothing is written; with one, position and angles.
    UpdateVRType(*type);
    EXPECT_EQ(VRNumber(*type, "Transform", "Position X")->GetChannelValue(0), 0.0f);
    Core::Ref<VRTestHeadset> headset(new VRTestHeadset);
    // The pose goes under id 10, the controller chosen above.
    headset->Record(10).m_pose.SetTranslation(1.5f, -2, 0.25f);
    // The pose travels in two steps: the run-time node takes it from the headset here, and the
    // next Update copies it into the "Transform" properties.
    node.ApplyController(headset);
    UpdateVRType(*type);
    EXPECT_FLOAT_EQ(VRNumber(*type, "Transform", "Position X")->GetChannelValue(0), 1.5f);
    EXPECT_FLOAT_EQ(VRNumber(*type, "Transform", "Position Y")->GetChannelValue(0), -2.0f);
    EXPECT_FLOAT_EQ(VRNumber(*type, "Transform", "Position Z")->GetChannelValue(0), 0.25f);
    // The pose is a pure translation, so the heading must come out as 0.
    EXPECT_FLOAT_EQ(VRNumber(*type, "Transform", "Rotation Heading")->GetChannelValue(0), 0.0f);
}

TEST(VRLookatTriggerNodeType, PropertiesReachTheTriggerAndItsValuesAreShown)
{
    auto type = MakeVRType<FwdVRLookatTriggerNode>("FwdVRLookatTriggerNode");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetName(), "VR Look-At Trigger");
    EXPECT_EQ(type->GetColour(), 0xFFAAAA);
    ASSERT_TRUE(type->Activate());
    Fwd::VRLookatTriggerNode& node = type->GetTriggerNode();
    // The node type's defaults, not the run-time node's own (0.1).
    EXPECT_FLOAT_EQ(node.m_lookatSpeedMultiplier.GetDefaultValue(), 0.2f);
    EXPECT_FLOAT_EQ(node.m_hitPointSize.GetDefaultValue(), 0.1f);
    EXPECT_FLOAT_EQ(node.m_hitPointAlpha.GetDefaultValue(), 1.0f);
    // The two check boxes start as 1 and 0. The changes below turn both round, so a setting that
    // failed to arrive would be noticed.
    EXPECT_EQ(node.m_checkControllers, 1);
    EXPECT_EQ(node.m_showHitPoints, 0);

    SetVRNumber(*type, "Attributes", "Required Hit Duration", 2.5f);
    SetVRNumber(*type, "Attributes", "Check VR Controllers", 0);
    SetVRNumber(*type, "Rendering", "Show Hit Points", 1);
    // SetVRNumber reaches only channel 0, so channel 1 is set here directly, followed by the same
    // notification. It must arrive at index 1 of the run-time colour.
    FXBase::PropertyNumber* colour = VRNumber(*type, "Rendering", "Hit Point Colour");
    ASSERT_NE(colour, nullptr);
    colour->SetChannelValue(0.5f, 1);
    type->OnPropertyChanged(colour);
    // A number arrives as the default value of its envelope, whereas the check boxes arrive as
    // plain integers.
    EXPECT_FLOAT_EQ(node.m_requiredHitDuration.GetDefaultValue(), 2.5f);
    EXPECT_EQ(node.m_checkControllers, 0);
    EXPECT_EQ(node.m_showHitPoints, 1);
    EXPECT_FLOAT_EQ(node.m_hitPointColour[1], 0.5f);

    const struct {
        int code;
        const char* group;
        const char* name;
        int widget;
    } widgets[] = {
            {Request::REQUEST_WIDGET_KIND, "Attributes", "Check VR Controllers", Request::WIDGET_CHECKBOX},
            {Request::REQUEST_WIDGET_KIND, "Rendering", "Show Hit Points", Request::WIDGET_CHECKBOX},
            {Request::REQUEST_WIDGET_KIND, "Rendering", "Hit Point Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) {
        Request request(w.code, type->FindProperty(w.group, w.name));
        ASSERT_TRUE(type->DescribeProperty(request)) << w.name;
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
    // The image property must accept a single resource type, compared by its id.
    Request image(Request::REQUEST_RESOURCE_TYPES, type->FindProperty("Rendering", "Hit Point Image"));
    ASSERT_TRUE(type->DescribeProperty(image));
    ASSERT_EQ(image.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(image.m_allowedResourceTypes[0], "D0A4CD06-9DB6-4a28-BF94-810233742698");
    Request output(Request::REQUEST_READ_ONLY, type->FindProperty("Attributes", "Current Value"));
    ASSERT_TRUE(type->DescribeProperty(output));
    EXPECT_TRUE(output.m_readOnly);

    // Colour, size and alpha are shown only with the markers.
    for (float show : {1.0f, 0.0f})
        for (const char* name : {"Hit Point Colour", "Hit Point Size", "Hit Point Alpha"}) {
            // The switch goes on and then off, so each name is checked in both states.
            SetVRNumber(*type, "Rendering", "Show Hit Points", show);
            Request visible(Request::REQUEST_VISIBLE, type->FindProperty("Rendering", name));
            ASSERT_TRUE(type->DescribeProperty(visible)) << name;
            EXPECT_EQ(visible.m_visible, show != 0.0f) << name;
        }

    // Both values are shown every frame; the two events set them to 0.
    const struct {
        const char* what;
        std::unique_ptr<FXBase::Event> event;
    } resets[] = {{"out of range", std::make_unique<FXBase::OutOfRangeEvent>()},
                  {"reset state", std::make_unique<FXBase::ResetStateEvent>()}};
    for (const auto& r : resets) {
        // Seeded with two different non-zero values, so a mix-up between them shows, and the later
        // zeros can only come from the event. Each round seeds them again because the round before
        // left them at 0.
        node.m_currentValue.SetDefaultValue(0.75f);
        node.m_currentValueWithButton.SetDefaultValue(0.25f);
        UpdateVRType(*type);
        EXPECT_FLOAT_EQ(VRNumber(*type, "Attributes", "Current Value")->GetChannelValue(0), 0.75f) << r.what;
        EXPECT_FLOAT_EQ(VRNumber(*type, "Attributes", "Current Value With Button")->GetChannelValue(0), 0.25f)
                << r.what;
        // The event clears the run-time values at once. The displayed property follows at the next
        // Update, which is why one is run before the last check.
        type->OnEvent(*r.event);
        EXPECT_EQ(node.GetCurrentValue(), 0.0f) << r.what;
        EXPECT_EQ(node.GetCurrentValueWithButton(), 0.0f) << r.what;
        UpdateVRType(*type);
        EXPECT_EQ(VRNumber(*type, "Attributes", "Current Value")->GetChannelValue(0), 0.0f) << r.what;
    }
}

} // namespace
