/*
 * Copies the pending texture pointer to current, whatever the time.
 */
#include "scenegraph/shading/ExposedTexture.h"

namespace Tessarine::Scenegraph {

void ExposedTexture::Update(float) { m_currentTexture = m_pendingTexture; }

} // namespace Tessarine::Scenegraph
