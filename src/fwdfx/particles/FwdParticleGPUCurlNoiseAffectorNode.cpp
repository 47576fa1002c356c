#include "fwdfx/particles/FwdParticleGPUCurlNoiseAffectorNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using Affector = Fwd::ParticleGPUCurlNoiseAffectorNode;
using CurlNoiseRow = FXBase::PropertyRow<Affector, FwdParticleGPUCurlNoiseAffectorNode>;
} // namespace

FwdParticleGPUCurlNoiseAffectorNode::FwdParticleGPUCurlNoiseAffectorNode() : FwdBaseNode("Curl Noise Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    static const CurlNoiseRow kRows[] = {
            CurlNoiseRow{kAttributes, "Fluid Simulation Speed", "1"}.Drives(&Affector::m_simulationSpeed),
            CurlNoiseRow{kAttributes, "Curl Noise Amount", "10.0"}.Drives(&Affector::m_amount),
            CurlNoiseRow{kAttributes, "Noise Size", "1.0"}.Drives(&Affector::m_noiseSize),
            CurlNoiseRow{kAttributes, "Normalise Noise Parameters", "0"}
                    .Copies(&Affector::m_normaliseNoiseParameters)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            CurlNoiseRow{kAttributes, "Radius", "10.0"}.Drives(&Affector::m_radius),
            CurlNoiseRow{kAttributes, "Randomness", "0"}.Drives(&Affector::m_randomness),
            LifeEffectRow<CurlNoiseRow>(),
            ShaderRow<CurlNoiseRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUCurlNoiseAffectorNode::~FwdParticleGPUCurlNoiseAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUCurlNoiseAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    CopyLifeEffect(m_node);
}

void FwdParticleGPUCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Affector>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUCurlNoiseAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
