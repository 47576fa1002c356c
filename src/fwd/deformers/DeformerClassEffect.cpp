/*
 * Counts the users of one compiled effect per class and lets an instance put an override in its
 * place. DeformerEffectChoice::Get returns the override if there is one; otherwise it takes one
 * user of the class effect and keeps the pointer, and the destructor gives that user back. Two
 * choices holding the class effect make the count 2, and the effect goes with the second.
 */
#include "fwd/deformers/DeformerClassEffect.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

namespace Tessarine::Fwd {

namespace {
constexpr const char* kSource = "Deformers\\DeformerClassEffect";
}

BaseShader* DeformerClassEffect::Acquire()
{
    if (!m_effect) {
        const EmbeddedEffect* source = FindEmbeddedEffect(m_fileName);
        if (!source || !D3D11::RenderDevice::GetInstance()) return nullptr;
        ShaderInclude include;
        auto* effect = new BaseShader();
        effect->SetName(m_fileName);
        if (!effect->CreateFromSource(m_fileName, source->m_data, source->m_size, &include, nullptr, 0)) {
            TESS_LOG(2, kSource, "") << "Error: the effect " << m_fileName << " could not be made.";
            // Nothing has been stored yet, so the count is unchanged and a later call tries again.
            effect->Release();
            return nullptr;
        }
        m_effect = effect;
        m_users = 0;
    }
    ++m_users;
    return m_effect;
}

void DeformerClassEffect::Release()
{
    if (!m_effect || m_users == 0) return;
    if (--m_users == 0) {
        m_effect->Release();
        m_effect = nullptr;
    }
}

DeformerEffectChoice::DeformerEffectChoice(DeformerClassEffect& shared) : m_shared(shared) {}

DeformerEffectChoice::~DeformerEffectChoice()
{
    if (m_held) m_shared.Release();
}

void DeformerEffectChoice::SetOverride(BaseShader* effect)
{
    // A class effect already held stays held, so clearing the override returns to it without
    // another Acquire.
    m_override = Core::Ref<BaseShader>::Share(effect);
}

BaseShader* DeformerEffectChoice::Get()
{
    if (m_override) return m_override.Get();
    if (!m_held) m_held = m_shared.Acquire();
    return m_held;
}

} // namespace Tessarine::Fwd
