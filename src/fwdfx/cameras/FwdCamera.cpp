/*
 * Keeps one table of camera properties and registers all of it, or index-based slices of it, on a
 * node, so that camera types agree on names and defaults. Describe later answers the editor's
 * questions about those properties by group and name, not by node class, so a type that declares
 * the same names itself gets the same answers. The editor action takes a separate path: it reads
 * the pose of the scene's override camera and writes it into the node's "Transform" properties.
 */
#include "fwdfx/cameras/FwdCamera.h"

#include "core/math/MatrixFunctions.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/RootScene.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Scene.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTransform = "Transform";
constexpr const char* kUseFieldOfViewY = "Use Field Of View Y";

constexpr const char* kZoom = "Zoom";
constexpr const char* kFieldOfViewY = "Field Of View Y";
constexpr const char* kFieldOfViewYAsX = "Use Field Of View Y As X";
constexpr const char* kNearClip = "Near Clip";
constexpr const char* kFarClip = "Far Clip";

// Limits reported for the property of this name; nothing in this file clamps a stored value to
// them.
struct Range {
    const char* m_name;
    float m_min, m_max;
};
// Both minimums stay above zero, since a perspective projection degenerates with a near plane at
// zero.
const Range kRanges[] = {{kNearClip, 0.0001f, 10000.0f}, {kFarClip, 0.0001f, 100000.0f}};

// The sixteen properties every camera type declares: the animatable ones
// drive the run-time camera's envelopes of the same name, the others are
// copied into its fields.
using C = Scenegraph::CameraNode;
using CameraRow = FXBase::PropertyRow<C>;
// The order is part of the contract: the two partial registrations below pick rows by index.
// Counting from 0, "Zoom" is 0, "Focal Plane Distance" 4, "Priority" 9 and "Orthographic" 11, so a
// row inserted or moved before "Orthographic" means adjusting their kFirst and kCount.
constexpr CameraRow kCameraRows[] = {
        CameraRow{CameraNames::kAttributes, kZoom, "3.2"}.Drives(&C::m_zoom),
        CameraRow{CameraNames::kAttributes, kFieldOfViewY, "35"}.Drives(&C::m_fieldOfViewY),
        CameraRow{CameraNames::kAttributes, kUseFieldOfViewY, "0"}
                .Copies(&C::m_useFieldOfView)
                .Widget(CameraNames::kCheckBox),
        CameraRow{CameraNames::kAttributes, kFieldOfViewYAsX, "0"}
                .Copies(&C::m_fieldOfViewIsHorizontal)
                .Widget(CameraNames::kCheckBox),
        CameraRow{CameraNames::kAttributes, "Focal Plane Distance", "10"}.Drives(&C::m_focalPlaneDistance),
        CameraRow{CameraNames::kAttributes, "Focal Range", "8"}.Drives(&C::m_focalRange),
        CameraRow{CameraNames::kAttributes, "Focal Bluriness", "1"}.Drives(&C::m_focalBluriness),
        CameraRow{CameraNames::kAttributes, kNearClip, "0.01"}.Copies(&C::m_nearPlane),
        CameraRow{CameraNames::kAttributes, kFarClip, "300"}.Copies(&C::m_farPlane),
        CameraRow{CameraNames::kAttributes, "Priority", "0"}.Drives(&C::m_priority),
        CameraRow{CameraNames::kAttributes, "Display Head Index", "0"}.Copies(&C::m_cameraKey),
        CameraRow{CameraNames::kAttributes, "Orthographic", "0"}
                .Copies(&C::m_orthographic)
                .Widget(CameraNames::kCheckBox),
        CameraRow{CameraNames::kAttributes, CameraNames::kLockAspectRatio, "0"}
                .Copies(&C::m_lockAspectRatio)
                .Widget(CameraNames::kCheckBox),
        CameraRow{CameraNames::kAttributes, CameraNames::kAspectRatio, "1.777"}.Drives(&C::m_aspectRatio),
        CameraRow{CameraNames::kAttributes, "Film Offset X", "0"}.Drives(&C::m_filmOffsetX),
        CameraRow{CameraNames::kAttributes, "Film Offset Y", "0"}.Drives(&C::m_filmOffsetY),
};

// Which switch a property's enabled answer follows, and whether it is
// enabled while the switch is on (true) or off (false).
struct EnableRule {
    const char* m_name;
    // Name of the controlling property, looked up in the same "Attributes" group.
    const char* m_switch;
    bool m_whenOn;
};
// "Zoom" and "Field Of View Y" follow one switch in opposite senses, so just one of them is
// enabled at a time. A property without a rule gets no answer from Describe.
const EnableRule kCameraEnableRules[] = {
        {kZoom, kUseFieldOfViewY, false},
        {kFieldOfViewY, kUseFieldOfViewY, true},
        {kFieldOfViewYAsX, kUseFieldOfViewY, true},
        {CameraNames::kAspectRatio, CameraNames::kLockAspectRatio, true},
};

// The view camera's world position and angles into the node's "Transform"
// properties. Nothing happens without a layer, its root, the root's scene
// or a camera override, or while looking through the node's own camera.
void SetToCurrentView(FwdBaseNode& node, const Scenegraph::BaseNode& ownCamera)
{
    // Each link of the chain may be missing, so a null is carried down to the single test below.
    FXBase::Layer* layer = node.GetLayer();
    auto* root = layer ? dynamic_cast<FXBase::BaseRootNode*>(layer->FindRootNode()) : nullptr;
    FXBase::RootScene* rootScene = root ? root->GetRuntimeScene() : nullptr;
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    Scenegraph::BaseCameraNode* view = scene ? scene->m_cameraOverride : nullptr;
    // Both pointers are compared as BaseNode, the type in which the caller passes its own camera.
    if (!view || static_cast<const Scenegraph::BaseNode*>(view) == &ownCamera) return;

    const Core::Vector3 position = Core::MatrixGetTranslation(view->m_worldMatrix);
    // The array's order differs from the property list's: angles of {10, 90, 0} become heading 90,
    // pitch 10 and bank 0.
    const float* angles = view->m_accumulatedRotation; // pitch, heading, bank
    const struct {
        const char* m_name;
        float m_value;
    } values[] = {{"Position X", position.x},      {"Position Y", position.y},    {"Position Z", position.z},
                  {"Rotation Heading", angles[1]}, {"Rotation Pitch", angles[0]}, {"Rotation Bank", angles[2]}};
    for (const auto& v : values) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(kTransform, v.m_name));
        // A missing or non-numeric property is skipped and the remaining ones are still written.
        if (!property) continue;
        property->SetChannelValue(v.m_value, 0);
        // Called after the value is stored, so that whatever reacts to the change reads the new
        // value.
        node.OnPropertyChanged(property);
    }
}

// The action is listed under the same constant that RunAction compares with; the two must stay
// equal or the command does nothing.
void ListCameraActions(std::vector<FXBase::NodeAction>& actions) { actions.push_back({kSetToCurrentView, 1, 0, 1}); }

} // namespace

void CameraPropertySet::Register(FwdBaseNode& node, Scenegraph::CameraNode& camera, uint32_t typeId)
{
    FXBase::AddPropertyRows(node, kCameraRows, camera, typeId);
}

// Registers nine of the sixteen rows. The three field-of-view rows (1 to 3) and the aspect and
// film offset rows (12 to 15) are left out.
void CameraPropertySet::RegisterMatchMoveSet(FwdBaseNode& node, Scenegraph::CameraNode& camera)
{
    // "Zoom", then "Focal Plane Distance" to "Orthographic" as they stand
    // together in the full set.
    constexpr size_t kFirst = 4, kCount = 8;
    // These checks stop the build when a slice's ends move. They don't see a swap between the
    // ends, so the rows in the middle need care by hand.
    static_assert(kCameraRows[0].m_envelope == &C::m_zoom);
    static_assert(kCameraRows[kFirst].m_envelope == &C::m_focalPlaneDistance);
    static_assert(kCameraRows[kFirst + kCount - 1].m_switch == &C::m_orthographic);
    // Two calls, because row 0 and rows 4 to 11 don't adjoin; the call order gives the order of
    // declaration.
    FXBase::AddPropertyRows(node, kCameraRows, 1, &camera);
    FXBase::AddPropertyRows(node, kCameraRows + kFirst, kCount, &camera);
}

void CameraPropertySet::RegisterFocusClipAndPriority(FwdBaseNode& node, Scenegraph::CameraNode& camera, uint32_t typeId)
{
    // "Focal Plane Distance" to "Priority" stand together in the full set.
    constexpr size_t kFirst = 4, kCount = 6;
    // The slice is rows 4 to 9: 4 + 6 - 1 = 9 must be "Priority".
    static_assert(kCameraRows[kFirst].m_envelope == &C::m_focalPlaneDistance);
    static_assert(kCameraRows[kFirst + kCount - 1].m_envelope == &C::m_priority);
    FXBase::AddPropertyRows(node, kCameraRows + kFirst, kCount, &camera, typeId);
}

Scenegraph::CameraNode& CameraPropertySet::Target(FXBase::RuntimeNode* given, Scenegraph::CameraNode& own)
{
    return FXBase::ApplyTargetOf<Scenegraph::CameraNode>(given, own);
}

// True means that the request was answered, not that the property is enabled. On false the callers
// go on to their base class's answer.
bool CameraPropertySet::Describe(FXBase::Effect& node, FXBase::PropertyRequest& request)
{
    using FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    // The group test keeps a property of the same name in another group from getting a camera's
    // answer.
    if (!property || !group || group->GetName() != CameraNames::kAttributes) return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RANGE:
        for (const Range& range : kRanges) {
            if (name != range.m_name) continue;
            request.m_rangeMin = range.m_min;
            request.m_rangeMax = range.m_max;
            return true;
        }
        // Other names, such as "Zoom", have no range here and end in the false below.
        break;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        // Also for the types that declare these properties themselves.
        return FXBase::DescribeRows(kCameraRows, request);
    case PropertyRequest::REQUEST_ENABLED:
        for (const EnableRule& rule : kCameraEnableRules) {
            if (name != rule.m_name) continue;
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* on = dynamic_cast<const FXBase::PropertyNumber*>(
                    node.FindProperty(CameraNames::kAttributes, rule.m_switch));
            // A switch that is missing or not a number counts as off, which leaves "Zoom" enabled
            // and "Aspect Ratio" disabled.
            const bool switchOn = on && on->GetChannelValue(0) != 0.0f;
            // With "Use Field Of View Y" at 0, "Zoom" gives false == false and is enabled, while
            // "Field Of View Y" gives false == true and is disabled.
            request.m_enabled = switchOn == rule.m_whenOn;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void FwdCamera::ListActions(std::vector<FXBase::NodeAction>& actions) { ListCameraActions(actions); }

// Names other than the listed action are ignored. Passing m_node lets SetToCurrentView recognise
// the case where the view is this node's own camera.
void FwdCamera::RunAction(const std::string& name, void* /*ownerWindow*/)
{
    if (name == kSetToCurrentView) SetToCurrentView(*this, m_node);
}

void FwdOrbitCamera::ListActions(std::vector<FXBase::NodeAction>& actions) { ListCameraActions(actions); }

// Shares the perspective camera's helper, which needs just a FwdBaseNode and a scene node and so
// fits both types.
void FwdOrbitCamera::RunAction(const std::string& name, void* /*ownerWindow*/)
{
    if (name == kSetToCurrentView) SetToCurrentView(*this, m_node);
}

} // namespace Tessarine::FwdFX
