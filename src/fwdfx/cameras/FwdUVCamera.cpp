#include "fwdfx/cameras/FwdUVCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/FwdCamera.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kUVAttributes = "Attributes";

constexpr FXBase::PropertyChoice kUVChannels[] = {{0, "Colour"}, {1, "Diffuse (Lightmap)"}};
constexpr int32_t kUVCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
using UVRow = FXBase::PropertyRow<Scenegraph::UVCameraNode>;
using UVN = Scenegraph::UVCameraNode;
constexpr UVRow kUVRows[] = {
        UVRow{kUVAttributes, "UV Channel", "0"}.Copies(&UVN::m_uvChannel).NumberedChoices(kUVChannels),
        UVRow{kUVAttributes, "Flip X", "0"}.Copies(&UVN::m_flipX).Widget(kUVCheckBox),
        UVRow{kUVAttributes, "Flip Y", "0"}.Copies(&UVN::m_flipY).Widget(kUVCheckBox),
        UVRow{kUVAttributes, "Invert Normals", "0"}.Copies(&UVN::m_invertNormals).Widget(kUVCheckBox),
};
constexpr UVRow kPriority[] = {{kUVAttributes, "Priority", "0", &UVN::m_priority}};

} // namespace

FwdUVCamera::FwdUVCamera() : FwdBaseNode("UV Camera")
{
    BindSceneNode(&m_camera);
    FXBase::AddPropertyRows(*this, kUVRows, m_camera);
    // Written by the apply step: the property keeps an older name too.
    if (FXBase::PropertyNumber* border = AddIntProperty(kUVAttributes, "UV Border (Pixels)", "0", &m_uvBorderPixels))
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
