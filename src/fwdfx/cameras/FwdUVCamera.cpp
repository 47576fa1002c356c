#include "fwdfx/cameras/FwdUVCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& UVCameraAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"UV Channel", R::WIDGET_DROPDOWN, {{0, "Colour"}, {1, "Diffuse (Lightmap)"}}, {}},
        {"Flip X", R::WIDGET_CHECKBOX, {}, {}},
        {"Flip Y", R::WIDGET_CHECKBOX, {}, {}},
        {"Invert Normals", R::WIDGET_CHECKBOX, {}, {}},
    };
    return kAnswers;
}

} // namespace

FwdUVCamera::FwdUVCamera() : FwdBaseNode("UV Camera")
{
    BindSceneNode(&m_camera);
    AddIntProperty(kAttributes, "UV Channel", "0", &m_uvChannel);
    AddIntProperty(kAttributes, "Flip X", "0", &m_flipX);
    AddIntProperty(kAttributes, "Flip Y", "0", &m_flipY);
    AddIntProperty(kAttributes, "Invert Normals", "0", &m_invertNormals);
    if (FXBase::PropertyNumber* border = AddIntProperty(kAttributes, "UV Border (Pixels)", "0", &m_uvBorderPixels))
        border->AddAlias("Gutter Fill Amount (Pixels)");
    AddFloatProperty(kAttributes, "Priority", "0", &m_priority);
    SetName("UV Camera");
}

FwdUVCamera::~FwdUVCamera()
{
    BindSceneNode(nullptr);
}

void FwdUVCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Scenegraph::UVCameraNode& camera = FXBase::ApplyTargetOf<Scenegraph::UVCameraNode>(target, m_camera);
    camera.m_flipX = m_flipX;
    camera.m_flipY = m_flipY;
    camera.m_invertNormals = m_invertNormals;
    camera.m_uvBorderPixels = m_uvBorderPixels;
    camera.m_uvChannel = m_uvChannel;
    BindEnvelope(kAttributes, "Priority", 0, &camera.m_priority);
}

bool FwdUVCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, UVCameraAnswers()) || CameraPropertySet::Describe(*this, request) ||
           FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
