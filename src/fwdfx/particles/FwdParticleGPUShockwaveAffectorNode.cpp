/*
 * Presents the shockwave affector as a document node and keeps its run-time counterpart, m_node,
 * supplied with values. The constructor binds m_node and registers the rows that connect
 * properties to its members; Update then copies the life effect into it, and ApplyProperties hands
 * the current shader to the target. The destructor undoes the binding made at the start.
 */
#include "fwdfx/particles/FwdParticleGPUShockwaveAffectorNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
using ShockwaveRow = FXBase::PropertyRow<Fwd::ParticleGPUShockwaveAffectorNode, FwdParticleGPUShockwaveAffectorNode>;
} // namespace

FwdParticleGPUShockwaveAffectorNode::FwdParticleGPUShockwaveAffectorNode() : FwdBaseNode("Shockwave Affector")
{
    BindSceneNode(&m_node);
    SetColour(kNodeColour);
    using N = Fwd::ParticleGPUShockwaveAffectorNode;
    // Shared by all nodes of this class, since a static local is built only once; AddPropertyRows
    // pairs the rows with this node's own m_node.
    static const ShockwaveRow kRows[] = {
            ShockwaveRow::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_simulationSpeed),
            ShockwaveRow::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveSize)
                    .Default("1.0"),
            ShockwaveRow::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveDelay)
                    .Default("2.0"),
            ShockwaveRow::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_travelSpeed)
                    .Default("1.0"),
            ShockwaveRow::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_waveOffset)
                    .Default("1.0"),
            ShockwaveRow::Of(kAttributes, Fwd::kParticleGPUShockwaveAffectorNodeParameters, &N::m_radius)
                    .Default("10.0"),
            LifeEffectRow<ShockwaveRow>(),
            ShaderRow<ShockwaveRow>(),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The destructor body runs before members and bases are destroyed, so the binding is cleared while
// m_node still exists and the base is not left with a pointer to a dead object.
FwdParticleGPUShockwaveAffectorNode::~FwdParticleGPUShockwaveAffectorNode() { BindSceneNode(nullptr); }

void FwdParticleGPUShockwaveAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // The life effect belongs to the document side, so it is copied again on each update for
    // changes to reach the run-time node.
    CopyLifeEffect(m_node);
}

void FwdParticleGPUShockwaveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::ParticleGPUShockwaveAffectorNode>(target, m_node).m_activeShader = GetShader();
}

bool FwdParticleGPUShockwaveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
