/*
 * Routes the pending shader through SetShader, so overrides of that also handle updates.
 */
#include "scenegraph/shading/ExposedShader.h"

namespace Tessarine::Scenegraph {

void ExposedShader::Update(float) { SetShader(m_pendingShader); }

void ExposedShader::SetShader(void* shader)
{
    if (shader)
        m_currentShader = shader;
}

} // namespace Tessarine::Scenegraph
