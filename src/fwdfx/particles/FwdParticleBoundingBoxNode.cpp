#include "fwdfx/particles/FwdParticleBoundingBoxNode.h"

#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBoundingBoxAttributes = "Attributes";

} // namespace

FwdParticleBoundingBoxNode::FwdParticleBoundingBoxNode() : FwdBaseModifier("Particle Bounding Box")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kBoundingBoxAttributes, "Smoothing Amount", "0", &m_smoothingAmount);
}

FwdParticleBoundingBoxNode::~FwdParticleBoundingBoxNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleBoundingBoxNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ParticleBoundingBoxNode& node = FXBase::ApplyTargetOf<Fwd::ParticleBoundingBoxNode>(target, m_node);
    BindEnvelope(kBoundingBoxAttributes, "Smoothing Amount", 0, &node.m_smoothingAmount);
}

} // namespace Tessarine::FwdFX
