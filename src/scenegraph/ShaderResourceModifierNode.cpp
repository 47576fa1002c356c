/*
 * Hands the node's shader to a target resource after checking its kind; a null target or another
 * kind is left untouched.
 */
#include "scenegraph/ShaderResourceModifierNode.h"

#include "scenegraph/ExposedShader.h"

namespace Tessarine::Scenegraph {

void ShaderResourceModifierNode::ApplyToResource(ExposedResource* target, RenderContext*)
{
    if (target && target->GetKind() == ExposedShader::kKind)
        static_cast<ExposedShader*>(target)->SetShader(m_shader);
}

} // namespace Tessarine::Scenegraph
