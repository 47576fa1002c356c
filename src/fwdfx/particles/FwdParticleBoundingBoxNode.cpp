/*
 * Exposes the smoothing amount of an embedded particle bounding box node as a document property,
 * with the node bound for the lifetime of this object.
 */
#include "fwdfx/particles/FwdParticleBoundingBoxNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

FwdParticleBoundingBoxNode::FwdParticleBoundingBoxNode() : FwdBaseModifier("Particle Bounding Box")
{
    BindSceneNode(&m_node);
    using BoxRow = FXBase::PropertyRow<Fwd::ParticleBoundingBoxNode>;
    static const BoxRow kRows[] = {
            BoxRow::Of("Attributes", Fwd::kParticleBoundingBoxNodeParameters,
                       &Fwd::ParticleBoundingBoxNode::m_smoothingAmount),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Unbinds while m_node still exists, since members are destroyed ahead of the base classes.
FwdParticleBoundingBoxNode::~FwdParticleBoundingBoxNode() { BindSceneNode(nullptr); }

} // namespace Tessarine::FwdFX
