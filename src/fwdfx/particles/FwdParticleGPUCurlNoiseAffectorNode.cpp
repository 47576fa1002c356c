/*
 * Ties the curl noise affector's document properties to the run-time node it embeds. The
 * constructor binds m_node to the base and registers the rows against it. From then on the rows
 * carry the envelopes and the copied checkbox, while the life curve goes across in Update and the
 * shader in ApplyProperties. The destructor undoes the binding.
 */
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
    // Built once, on the first construction, and shared by later instances, so a row may hold
    // member pointers but nothing that belongs to one object.
    static const CurlNoiseRow kRows[] = {
            CurlNoiseRow::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters,
                             &Affector::m_simulationSpeed),
            CurlNoiseRow::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &Affector::m_amount)
                    .Default("10.0"),
            CurlNoiseRow::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &Affector::m_noiseSize)
                    .Default("1.0"),
            CurlNoiseRow{kAttributes, "Normalise Noise Parameters", "0"}
                    .Copies(&Affector::m_normaliseNoiseParameters)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            CurlNoiseRow::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &Affector::m_radius)
                    .Default("10.0"),
            CurlNoiseRow::Of(kAttributes, Fwd::kParticleGPUCurlNoiseAffectorNodeParameters, &Affector::m_randomness),
            LifeEffectRow<CurlNoiseRow>(),
            ShaderRow<CurlNoiseRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdParticleGPUCurlNoiseAffectorNode::~FwdParticleGPUCurlNoiseAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUCurlNoiseAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // The life effect is written to m_node itself, not to an apply target, and after the base has
    // updated.
    CopyLifeEffect(m_node);
}

void FwdParticleGPUCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    // GetShader yields the shared shader setting; it has no row target in the run-time node, so it
    // is assigned here.
    FXBase::ApplyTargetOf<Affector>(target, m_node).m_currentShader = GetShader();
}

bool FwdParticleGPUCurlNoiseAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // The shared answers come first; the base is asked only when Describe returns false.
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
