#include "fwdfx/cameras/FwdCylindricalCamera.h"

#include "fwdfx/cameras/WideAngleCameraAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <iterator>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kBoundNames[] = {"Focal Plane Distance", "Focal Range", "Focal Bluriness", "Priority"};

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {{"Shader", 0, {}, {kShaderResourceType}}};
    return table;
}

} // namespace

FwdCylindricalCamera::FwdCylindricalCamera() : FwdBaseNode("Cylindrical Camera")
{
    BindSceneNode(&m_camera);
    AddFloatProperty(kAttributes, "Focal Plane Distance", "10", &m_focalPlaneDistance);
    AddFloatProperty(kAttributes, "Focal Range", "8", &m_focalRange);
    AddFloatProperty(kAttributes, "Focal Bluriness", "1", &m_focalBluriness);
    AddFloatProperty(kAttributes, "Near Clip", "0.01", &m_nearClip);
    AddFloatProperty(kAttributes, "Far Clip", "300", &m_farClip);
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    AddIntProperty(kAttributes, "Display Head Index", "0", &m_displayHeadIndex);
    AddIntProperty(kAttributes, "Cube Face Resolution", "1024", &m_cubeFaceResolution);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Cylindrical Camera");
}

FwdCylindricalCamera::~FwdCylindricalCamera()
{
    BindSceneNode(nullptr);
}

void FwdCylindricalCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::CylindricalCameraNode& camera =
        FXBase::ApplyTargetOf<Scenegraph::CylindricalCameraNode>(target, m_camera);
    Scenegraph::Envelope* const envelopes[] = {&camera.m_focalPlaneDistance, &camera.m_focalRange,
                                               &camera.m_focalBluriness, &camera.m_priority};
    static_assert(std::size(kBoundNames) == std::size(envelopes));
    for (size_t i = 0; i < std::size(kBoundNames); ++i) BindEnvelope(kAttributes, kBoundNames[i], 0, envelopes[i]);
    camera.m_nearPlane = m_nearClip;
    camera.m_farPlane = m_farClip;
    camera.m_cameraKey = m_displayHeadIndex;
    // Passed as it is: the camera keeps the views it renders within range.
    if (auto* own = dynamic_cast<Fwd::CylindricalCameraNode*>(&camera)) {
        own->m_cubeFaceResolution = m_cubeFaceResolution;
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
    }
}

bool FwdCylindricalCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, Answers(), {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
