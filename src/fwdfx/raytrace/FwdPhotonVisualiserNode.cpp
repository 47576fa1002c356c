#include "fwdfx/raytrace/FwdPhotonVisualiserNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kPhotonVisualiserAttributes = "Attributes";
using PhotonRow = FXBase::PropertyRow<Fwd::PhotonVisualiserNode, FwdPhotonVisualiserNode>;

} // namespace

FwdPhotonVisualiserNode::FwdPhotonVisualiserNode() : FwdBaseModifier("Photon Visualiser")
{
    BindSceneNode(&m_node);
    using N = Fwd::PhotonVisualiserNode;
    using T = FwdPhotonVisualiserNode;
    static const PhotonRow kRows[] = {
            PhotonRow{kPhotonVisualiserAttributes, "Shader", "0"}
                    .Keeps(&T::m_shaderResource)
                    .Accepts(kShaderResourceTypes),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_emissionActive)
                    .Default("1"),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_emissionRate)
                    .Default("100"),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_roughnessScale),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_growRate)
                    .Default("1"),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_fadeStartTime)
                    .Default("10"),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_fadeDuration)
                    .Default("1"),
            PhotonRow::Of(kPhotonVisualiserAttributes, Fwd::kPhotonVisualiserNodeParameters, &N::m_preRollTime)
                    .Named("Pre-Roll Time"),
            PhotonRow{kPhotonVisualiserAttributes, "Max Num Photons", "1000"}.Keeps(&T::m_maxPhotons),
            PhotonRow{kPhotonVisualiserAttributes, "Max Num Bounces", "4"}.Keeps(&T::m_maxNumBounces),
            PhotonRow{kPhotonVisualiserAttributes, "Num Paths Per Ray", "10"}.Keeps(&T::m_numPathsPerRay),
            PhotonRow{kPhotonVisualiserAttributes, "Continuous Raycasting", "0"}
                    .Keeps(&T::m_continuousRaycasting)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Photon Visualiser");
}

FwdPhotonVisualiserNode::~FwdPhotonVisualiserNode() { BindSceneNode(nullptr); }

uint32_t FwdPhotonVisualiserNode::ClampCount(int32_t value, uint32_t low, uint32_t high)
{
    return std::clamp(uint32_t(value), low, high);
}

void FwdPhotonVisualiserNode::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE) {
        Fwd::PhotonVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::PhotonVisualiserNode>(GetSceneNode(), m_node);
        node.ReleaseFrameResources();
    }
    FwdBaseModifier::OnEvent(event);
}

void FwdPhotonVisualiserNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PhotonVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::PhotonVisualiserNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_maxPhotons = ClampCount(m_maxPhotons, 1, 65536);
    node.m_maxNumBounces = ClampCount(m_maxNumBounces, 1, 512);
    node.m_numPathsPerRay = ClampCount(m_numPathsPerRay, 1, 512);
    node.m_continuousRaycasting = uint32_t(m_continuousRaycasting);
}

} // namespace Tessarine::FwdFX
