/*
 * Moves the kept resources and colours of a RealFlow particle type into the run-time node chosen
 * by ApplyTargetOf, once the base step has run.
 */
#include "fwdfx/particles/FwdRealflowParticleNode.h"

#include "fwdfx/resources/Image.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdRealflowParticleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    node.m_activeShader = ShaderResource::GetShaderOf(m_shader);
    const auto* animation = dynamic_cast<const FwdRealflowResource*>(m_animation);
    // An unset resource or one of another class makes the cast give null, and the null is written
    // too, so data from an earlier apply doesn't linger. The texture below follows the same rule.
    node.m_data = animation ? animation->GetData() : nullptr;
    const auto* image = dynamic_cast<const Image*>(m_texture);
    node.m_activeTexture = image ? image->GetDeviceTexture() : nullptr;
    // The order fixes the index in m_particleColours: 0 is start, 1 is mid, 2 is end, with four
    // floats each.
    const float* colours[3] = {m_colourStart, m_colourMid, m_colourEnd};
    for (int c = 0; c < 3; ++c) std::copy(colours[c], colours[c] + 4, node.m_particleColours[c]);
}

} // namespace Tessarine::FwdFX
