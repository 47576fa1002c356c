/*
 * Hands the wave's shader, background texture and mode to its run-time node. Applying sets all
 * three on the target, while each update refreshes the mode alone.
 */
#include "fwdfx/geometry/FwdBackgroundWave.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

void FwdBackgroundWave::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    // Goes to the node's own m_node, whereas ApplyProperties writes to the target it resolves.
    m_node.m_mode = m_mode;
}

void FwdBackgroundWave::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::BackgroundWaveNode& node = FXBase::ApplyTargetOf<Fwd::BackgroundWaveNode>(target, m_node);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    node.m_backgroundTexture = PostEffectImageTexture(m_backgroundTexture);
    node.m_mode = m_mode;
}

} // namespace Tessarine::FwdFX
