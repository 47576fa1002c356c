#include "fwdfx/cameras/FwdStereoCamera.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& StereoAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Stereo Output Mode",
         R::WIDGET_DROPDOWN,
         {{0, "Side By Side"}, {1, "View Left"}, {2, "View Right"}, {3, "Anaglyph"}, {4, "Checkerboard"}},
         {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

} // namespace

FwdStereoCamera::FwdStereoCamera() : FwdBaseNode("Stereo Camera")
{
    BindSceneNode(&m_camera);
    AddIntProperty(kAttributes, "Stereo Output Mode", "0", &m_outputMode);
    AddFloatProperty(kAttributes, "Interoccular Distance", "0.05", &m_interocularDistance);
    m_properties.Register(*this);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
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
    m_properties.Apply(*this, camera);
    BindEnvelope(kAttributes, "Interoccular Distance", 0, &camera.m_interocularDistance);
    camera.m_outputMode = m_outputMode;
    camera.m_shaderOverride = ShaderResource::GetShaderOf(m_shader);
}

bool FwdStereoCamera::DescribeProperty(FXBase::PropertyRequest& request)
{
    return CameraPropertySet::Describe(*this, request) || AnswerFromTable(request, StereoAnswers()) ||
           FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
