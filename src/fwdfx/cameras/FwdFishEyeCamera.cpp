#include "fwdfx/cameras/FwdFishEyeCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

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
    m_common.Register(*this);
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
    BindEnvelope(kAttributes, "Angle", 0, &camera.m_angle);
    m_common.Apply(*this, camera);
    camera.m_orthographic = false;
    camera.m_cubeFaceResolution =
            ClampDocumentSize(*this, "Cube Face Resolution", m_cubeFaceResolution,
                              Fwd::FishEyeCameraNode::kMinimumResolution, Fwd::FishEyeCameraNode::kMaximumResolution);
    if (auto* own = dynamic_cast<Fwd::FishEyeCameraNode*>(&camera))
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdFishEyeCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, Answers(), {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
