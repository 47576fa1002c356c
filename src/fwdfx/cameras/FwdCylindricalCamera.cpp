#include "fwdfx/cameras/FwdCylindricalCamera.h"

#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"


namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {{"Shader", 0, {}, {kShaderResourceType}}};
    return table;
}

} // namespace

FwdCylindricalCamera::FwdCylindricalCamera() : FwdBaseNode("Cylindrical Camera")
{
    BindSceneNode(&m_camera);
    m_common.Register(*this);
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
    m_common.Apply(*this, camera);
    camera.m_cameraKey = m_displayHeadIndex;
    if (auto* own = dynamic_cast<Fwd::CylindricalCameraNode*>(&camera)) {
        own->m_cubeFaceResolution =
                ClampDocumentSize(*this, "Cube Face Resolution", m_cubeFaceResolution,
                                  Fwd::CylindricalCameraNode::kMinimumResolution,
                                  Fwd::CylindricalCameraNode::kMaximumResolution);
        own->SetOverrideEffect(ShaderResource::GetShaderOf(m_shader));
    }
}

bool FwdCylindricalCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWideAngleProperty(*this, request, Answers(), {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
