#include "fwdfx/cameras/FwdStereoCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kStereoAttributes = "Attributes";

constexpr FXBase::PropertyChoice kOutputModes[] = {
        {0, "Side By Side"}, {1, "View Left"}, {2, "View Right"}, {3, "Anaglyph"}, {4, "Checkerboard"}};
using StereoRow = FXBase::PropertyRow<Fwd::StereoCameraNode, FwdStereoCamera>;

} // namespace

FwdStereoCamera::FwdStereoCamera() : FwdBaseNode("Stereo Camera")
{
    BindSceneNode(&m_camera);
    using N = Fwd::StereoCameraNode;
    static const StereoRow kRows[] = {
            StereoRow{kStereoAttributes, "Stereo Output Mode", "0"}
                    .Copies(&N::m_outputMode)
                    .NumberedChoices(kOutputModes),
            StereoRow::Of(kStereoAttributes, Fwd::kStereoCameraNodeParameters, &N::m_interocularDistance)
                    .Default("0.05"),
    };
    static const StereoRow kShaderRows[] = {
            StereoRow{kStereoAttributes, "Shader", "0"}.Keeps(&FwdStereoCamera::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_camera, N::kTypeId);
    // Only a stereo camera takes the camera values of this type.
    CameraPropertySet::Register(*this, m_camera, N::kTypeId);
    FXBase::AddPropertyRows(*this, kShaderRows, m_camera, N::kTypeId);
    SetName("Stereo Camera");
}

FwdStereoCamera::~FwdStereoCamera()
{
    BindSceneNode(nullptr);
}

void FwdStereoCamera::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::StereoCameraNode& camera =
            FXBase::ApplyTargetOf<Fwd::StereoCameraNode>(target, m_camera, Fwd::StereoCameraNode::kTypeId);
    camera.m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
}

bool FwdStereoCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
