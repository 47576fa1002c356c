#include "fwdfx/cameras/FwdCamera.h"

#include "core/math/MatrixFunctions.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/effect/RootScene.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Scene.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kTransform = "Transform";
const char* const kUseFieldOfViewY = "Use Field Of View Y";
const char* const kLockAspectRatio = "Lock Aspect Ratio";

// The properties bound to the run-time camera's envelope of the same name.
const char* const kBoundNames[] = {"Zoom",     "Field Of View Y", "Focal Plane Distance",
                                   "Focal Range", "Focal Bluriness", "Priority",
                                   "Aspect Ratio", "Film Offset X",  "Film Offset Y"};

struct Range {
    const char* m_name;
    float m_min, m_max;
};
const Range kRanges[] = {{"Near Clip", 0.0001f, 10000.0f}, {"Far Clip", 0.0001f, 100000.0f}};

const char* const kCheckboxes[] = {kUseFieldOfViewY, "Use Field Of View Y As X", "Orthographic", kLockAspectRatio};

// Which switch a property's enabled answer follows, and whether it is
// enabled while the switch is on (true) or off (false).
struct EnableRule {
    const char* m_name;
    const char* m_switch;
    bool m_whenOn;
};
const EnableRule kEnableRules[] = {
    {"Zoom", kUseFieldOfViewY, false},
    {"Field Of View Y", kUseFieldOfViewY, true},
    {"Use Field Of View Y As X", kUseFieldOfViewY, true},
    {"Aspect Ratio", kLockAspectRatio, true},
};

// The view camera's world position and angles into the node's "Transform"
// properties. Nothing happens without a layer, its root, the root's scene
// or a camera override, or while looking through the node's own camera.
void SetToCurrentView(FwdBaseNode& node, const Scenegraph::BaseNode& ownCamera)
{
    FXBase::Layer* layer = node.GetLayer();
    auto* root = layer ? dynamic_cast<FXBase::BaseRootNode*>(layer->FindRootNode()) : nullptr;
    FXBase::RootScene* rootScene = root ? root->GetRuntimeScene() : nullptr;
    Scenegraph::Scene* scene = rootScene ? rootScene->GetScene() : nullptr;
    Scenegraph::BaseCameraNode* view = scene ? scene->m_cameraOverride : nullptr;
    if (!view || static_cast<const Scenegraph::BaseNode*>(view) == &ownCamera) return;

    const Core::Vector3 position = Core::MatrixGetTranslation(view->m_worldMatrix);
    const float* angles = view->m_accumulatedRotation; // pitch, heading, bank
    const struct {
        const char* m_name;
        float m_value;
    } values[] = {{"Position X", position.x},      {"Position Y", position.y},    {"Position Z", position.z},
                  {"Rotation Heading", angles[1]}, {"Rotation Pitch", angles[0]}, {"Rotation Bank", angles[2]}};
    for (const auto& v : values) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(kTransform, v.m_name));
        if (!property) continue;
        property->SetChannelValue(v.m_value, 0);
        node.OnPropertyChanged(property);
    }
}

void ListCameraActions(std::vector<FXBase::NodeAction>& actions)
{
    actions.push_back({kSetToCurrentView, 1, 0, 1});
}

} // namespace

void CameraPropertySet::Register(FwdBaseNode& node)
{
    node.AddFloatProperty(kAttributes, "Zoom", "3.2", &m_zoom);
    node.AddFloatProperty(kAttributes, "Field Of View Y", "35", &m_fieldOfViewY);
    node.AddIntProperty(kAttributes, kUseFieldOfViewY, "0", &m_useFieldOfViewY);
    node.AddIntProperty(kAttributes, "Use Field Of View Y As X", "0", &m_useFieldOfViewYAsX);
    node.AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    node.AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    node.AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    node.AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    node.AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    node.AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    node.AddIntProperty(kAttributes, "Display Head Index", "0", &m_displayHeadIndex);
    node.AddIntProperty(kAttributes, "Orthographic", "0", &m_orthographic);
    node.AddIntProperty(kAttributes, kLockAspectRatio, "0", &m_lockAspectRatio);
    node.AddFloatProperty(kAttributes, "Aspect Ratio", "1.777", &m_aspectRatio);
    node.AddFloatProperty(kAttributes, "Film Offset X", "0", &m_filmOffsetX);
    node.AddFloatProperty(kAttributes, "Film Offset Y", "0", &m_filmOffsetY);
}

Scenegraph::CameraNode& CameraPropertySet::Target(FXBase::RuntimeNode* given, Scenegraph::CameraNode& own)
{
    return FXBase::ApplyTargetOf<Scenegraph::CameraNode>(given, own);
}

void CameraPropertySet::Apply(FwdBaseNode& node, Scenegraph::CameraNode& camera) const
{
    Scenegraph::Envelope* const envelopes[] = {
        &camera.m_zoom,        &camera.m_fieldOfViewY,   &camera.m_focalPlaneDistance,
        &camera.m_focalRange,  &camera.m_focalBluriness, &camera.m_priority,
        &camera.m_aspectRatio, &camera.m_filmOffsetX,    &camera.m_filmOffsetY};
    static_assert(std::size(kBoundNames) == std::size(envelopes));
    for (size_t i = 0; i < std::size(kBoundNames); ++i) node.BindEnvelope(kAttributes, kBoundNames[i], 0, envelopes[i]);

    camera.m_lockAspectRatio = m_lockAspectRatio != 0;
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_cameraKey = m_displayHeadIndex;
    camera.m_orthographic = m_orthographic != 0;
    camera.m_useFieldOfView = m_useFieldOfViewY != 0;
    camera.m_fieldOfViewIsHorizontal = m_useFieldOfViewYAsX != 0;
}

bool CameraPropertySet::Describe(FwdBaseNode& node, FXBase::PropertyRequest& request)
{
    using FXBase::PropertyRequest;
    const FXBase::Property* property = request.m_property;
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    if (!property || !group || group->GetName() != kAttributes) return false;
    const std::string& name = property->GetName();
    switch (request.m_code) {
    case PropertyRequest::REQUEST_RANGE:
        for (const Range& range : kRanges) {
            if (name != range.m_name) continue;
            request.m_rangeMin = range.m_min;
            request.m_rangeMax = range.m_max;
            return true;
        }
        break;
    case PropertyRequest::REQUEST_WIDGET_KIND:
        for (const char* checkbox : kCheckboxes) {
            if (name != checkbox) continue;
            request.m_widgetKind = PropertyRequest::WIDGET_CHECKBOX;
            return true;
        }
        break;
    case PropertyRequest::REQUEST_ENABLED:
        for (const EnableRule& rule : kEnableRules) {
            if (name != rule.m_name) continue;
            // Read from the property: its bound field is only refreshed when
            // the properties are evaluated.
            const auto* on = dynamic_cast<const FXBase::PropertyNumber*>(node.FindProperty(kAttributes, rule.m_switch));
            const bool switchOn = on && on->GetChannelValue(0) != 0.0f;
            request.m_enabled = switchOn == rule.m_whenOn;
            return true;
        }
        break;
    default: break;
    }
    return false;
}

FwdCamera::FwdCamera() : FwdBaseNode("Camera")
{
    BindSceneNode(&m_camera);
    m_properties.Register(*this);
    SetName("Camera");
}

FwdCamera::~FwdCamera()
{
    BindSceneNode(nullptr);
}

void FwdCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    m_properties.Apply(*this, CameraPropertySet::Target(target, m_camera));
}

bool FwdCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

FwdOrbitCamera::FwdOrbitCamera() : FwdBaseNode("Orbit Camera")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Distance", "10", &m_distance);
    m_properties.Register(*this);
    SetName("Camera");
}

FwdOrbitCamera::~FwdOrbitCamera()
{
    BindSceneNode(nullptr);
}

void FwdOrbitCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::CameraNode& camera = CameraPropertySet::Target(target, m_camera);
    // Any camera is a target; only an orbit camera has a distance.
    if (auto* orbit = dynamic_cast<Scenegraph::OrbitCameraNode*>(&camera))
        BindEnvelope(kAttributes, "Distance", 0, &orbit->m_distance);
    m_properties.Apply(*this, camera);
}

bool FwdOrbitCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

void FwdCamera::ListActions(std::vector<FXBase::NodeAction>& actions) { ListCameraActions(actions); }

void FwdCamera::RunAction(const std::string& name, void* /*ownerWindow*/)
{
    if (name == kSetToCurrentView) SetToCurrentView(*this, m_camera);
}

void FwdOrbitCamera::ListActions(std::vector<FXBase::NodeAction>& actions) { ListCameraActions(actions); }

void FwdOrbitCamera::RunAction(const std::string& name, void* /*ownerWindow*/)
{
    if (name == kSetToCurrentView) SetToCurrentView(*this, m_camera);
}

} // namespace Tessarine::FwdFX
