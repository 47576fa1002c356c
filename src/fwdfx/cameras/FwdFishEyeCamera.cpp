#include "fwdfx/cameras/FwdFishEyeCamera.h"

#include "fwdfx/cameras/WideAngleCameraAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>
#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kBoundNames[] = {"Angle", "Focal Plane Distance", "Focal Range", "Focal Bluriness", "Priority"};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {{"Shader", 0, {}, {kShaderResourceType}}};
    return table;
}

} // namespace

FwdFishEyeCamera::FwdFishEyeCamera() : FwdBaseNode("Fisheye Camera")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Angle", "180", &m_angle);
    AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddIntProperty(kAttributes, "Cube Face Resolution", "1024", &m_cubeFaceResolution);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Fisheye Camera");
}

FwdFishEyeCamera::~FwdFishEyeCamera()
{
    BindSceneNode(nullptr);
}

void FwdFishEyeCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::FishEyeCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::FishEyeCameraNode>(target, m_camera);
    Scenegraph::Envelope* const envelopes[] = {&camera.m_angle, &camera.m_focalPlaneDistance, &camera.m_focalRange,
                                               &camera.m_focalBluriness, &camera.m_priority};
    static_assert(std::size(kBoundNames) == std::size(envelopes));
    for (size_t i = 0; i < std::size(kBoundNames); ++i) BindEnvelope(kAttributes, kBoundNames[i], 0, envelopes[i]);
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_orthographic = false;
    camera.m_cubeFaceResolution = std::clamp(m_cubeFaceResolution, Fwd::FishEyeCameraNode::kMinimumResolution,
                                             Fwd::FishEyeCameraNode::kMaximumResolution);
    if (auto* own = dynamic_cast<Fwd::FishEyeCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdFishEyeCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, Answers(), {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
