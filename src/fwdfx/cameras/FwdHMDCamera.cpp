#include "fwdfx/cameras/FwdHMDCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kDynamic = "Dynamic Resolution";
const char* const kRecentreNames[3] = {"Recentre Headset X To 0", "Recentre Headset Y To 0",
                                       "Recentre Headset Z To 0"};

const std::vector<PropertyAnswer>& HeadsetAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Use Dynamic Resolution Scaling", R::WIDGET_CHECKBOX, {}, {}},
        {kRecentreNames[0], R::WIDGET_CHECKBOX, {}, {}},
        {kRecentreNames[1], R::WIDGET_CHECKBOX, {}, {}},
        {kRecentreNames[2], R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

struct HeadsetRange {
    const char* m_name;
    float m_min, m_max;
};
const HeadsetRange kHeadsetRanges[] = {{"Near Clip", 0.0001f, 10000.0f}, {"Far Clip", 0.0001f, 100000.0f}};

} // namespace

FwdHMDCamera::FwdHMDCamera() : FwdBaseNode("VR Headset Camera")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddIntProperty(kDynamic, "Use Dynamic Resolution Scaling", "0", &m_useDynamicResolution);
    AddFloatProperty(kDynamic, "Dynamic Min Scale", "0.5", &m_dynamicMinScale);
    AddFloatProperty(kDynamic, "Dynamic Max Scale", "1.0", &m_dynamicMaxScale);
    for (int axis = 0; axis < 3; ++axis) AddIntProperty(kAttributes, kRecentreNames[axis], "0", &m_recentre[axis]);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("VR Headset Camera");
}

FwdHMDCamera::~FwdHMDCamera()
{
    BindSceneNode(nullptr);
}

void FwdHMDCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::HMDCameraNode& camera =
        FXBase::ApplyTargetOf<Fwd::HMDCameraNode>(target, m_camera, Fwd::HMDCameraNode::kTypeId);
    BindEnvelope(kAttributes, "Focal Plane Distance", 0, &camera.m_focalPlaneDistance);
    BindEnvelope(kAttributes, "Focal Range", 0, &camera.m_focalRange);
    BindEnvelope(kAttributes, "Focal Bluriness", 0, &camera.m_focalBluriness);
    BindEnvelope(kAttributes, "Priority", 0, &camera.m_priority);
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_recentreX = m_recentre[0];
    camera.m_recentreY = m_recentre[1];
    camera.m_recentreZ = m_recentre[2];
    camera.m_useDynamicResolution = m_useDynamicResolution;
    camera.m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
    BindEnvelope(kDynamic, "Dynamic Min Scale", 0, &camera.m_dynamicMinScale);
    BindEnvelope(kDynamic, "Dynamic Max Scale", 0, &camera.m_dynamicMaxScale);
}

bool FwdHMDCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, HeadsetAnswers())) return true;
    const FXBase::Property* property = request.m_property;
    if (property && request.m_code == FXBase::PropertyRequest::REQUEST_RANGE) {
        for (const HeadsetRange& range : kHeadsetRanges) {
            if (property->GetName() != range.m_name) continue;
            request.m_rangeMin = range.m_min;
            request.m_rangeMax = range.m_max;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
