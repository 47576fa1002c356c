#include "fwdfx/cameras/FwdUVCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";

constexpr FXBase::PropertyChoice kUVChannels[] = {{0, "Colour"}, {1, "Diffuse (Lightmap)"}};
constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
using UVRow = FXBase::PropertyRow<Scenegraph::UVCameraNode>;
using N = Scenegraph::UVCameraNode;
constexpr UVRow kRows[] = {
        UVRow{kAttributes, "UV Channel", "0"}.Copies(&N::m_uvChannel).NumberedChoices(kUVChannels),
        UVRow{kAttributes, "Flip X", "0"}.Copies(&N::m_flipX).Widget(kCheckBox),
        UVRow{kAttributes, "Flip Y", "0"}.Copies(&N::m_flipY).Widget(kCheckBox),
        UVRow{kAttributes, "Invert Normals", "0"}.Copies(&N::m_invertNormals).Widget(kCheckBox),
};
constexpr UVRow kPriority[] = {{kAttributes, "Priority", "0", &N::m_priority}};

} // namespace

FwdUVCamera::FwdUVCamera() : FwdBaseNode("UV Camera")
{
    BindSceneNode(&m_camera);
    FXBase::AddPropertyRows(*this, kRows, m_camera);
    // Written by the apply step: the property keeps an older name too.
    if (FXBase::PropertyNumber* border = AddIntProperty(kAttributes, "UV Border (Pixels)", "0", &m_uvBorderPixels))
        border->AddAlias("Gutter Fill Amount (Pixels)");
    FXBase::AddPropertyRows(*this, kPriority, m_camera);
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
    camera.m_uvBorderPixels = m_uvBorderPixels;
}

bool FwdUVCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
