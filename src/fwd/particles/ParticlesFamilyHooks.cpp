// The particles' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/particles/ParticleGPUNode.h"

namespace Tessarine::Fwd::FamilyHooks {

ParticleGPUBufferSet* ParticleBufferSetOf(Scenegraph::BaseNode* node)
{
    return static_cast<ParticleGPUNode*>(node)->GetBufferSet();
}

} // namespace Tessarine::Fwd::FamilyHooks
