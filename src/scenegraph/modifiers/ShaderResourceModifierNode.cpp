/*
 * Sets m_shader on a target only if its kind is that of ExposedShader, which the static_cast
 * relies on; null and other targets are left alone.
 */
#include "scenegraph/modifiers/ShaderResourceModifierNode.h"

#include "scenegraph/shading/ExposedShader.h"

namespace Tessarine::Scenegraph {

void ShaderResourceModifierNode::ApplyToResource(ExposedResource* target, RenderContext*)
{
    if (target && target->GetKind() == ExposedShader::kKind)
        static_cast<ExposedShader*>(target)->SetShader(m_shader);
}

} // namespace Tessarine::Scenegraph
