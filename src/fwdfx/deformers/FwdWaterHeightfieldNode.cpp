/*
 * Pushes the water plane's rows, colour, two effects and image into its own run-time node.
 */
#include "fwdfx/deformers/FwdWaterHeightfieldNode.h"

#include "fwdfx/resources/ShaderResource.h"

#include <algorithm>

namespace Tessarine::FwdFX {

void FwdWaterHeightfieldNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::WaterHeightfieldNode& water = m_node;
    // Needs m_rows, which is null until DeclareFirst has set it, so declaration must come before
    // the first apply.
    m_rows->ApplyTo(*this, water);
    std::copy(V::m_colour, V::m_colour + 4, water.m_colour);
    water.GetSolver().SetShader(ShaderResource::GetShaderOf(m_solverShader));
    water.SetEffect(ShaderResource::GetShaderOf(m_shader));
    water.m_colourTexture = PostEffectImageTexture(m_colourImage);
}

} // namespace Tessarine::FwdFX
