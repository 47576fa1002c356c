/*
 * Sets the stretch and child-time flags on its own run-time node after the base steps, on each
 * update and apply respectively.
 */
#include "fwdfx/rigs/FwdTimeStretchNode.h"

namespace Tessarine::FwdFX {

void FwdTimeStretchNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_stretchActive = true;
}

void FwdTimeStretchNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    m_rows->ApplyTo(*this, m_node);
    m_node.m_remapsChildTime = 1;
}

} // namespace Tessarine::FwdFX
