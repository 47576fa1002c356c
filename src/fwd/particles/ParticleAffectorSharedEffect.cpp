/*
 * Takes one reference on the class's effect at the first Get without an override and drops it on
 * destruction; after a failed creation, the next such Get tries again.
 */
#include "fwd/particles/ParticleAffectorSharedEffect.h"

#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

ParticleAffectorSharedEffect::~ParticleAffectorSharedEffect()
{
    ReleaseShared(m_effect, m_global);
}

BaseShader* ParticleAffectorSharedEffect::Get(BaseShader* override)
{
    if (override) return override;
    if (!m_effect) {
        const char* file = m_file;
        m_effect = TakeShared(m_global, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    }
    return m_effect;
}

} // namespace Tessarine::Fwd
