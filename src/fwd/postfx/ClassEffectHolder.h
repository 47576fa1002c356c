#pragma once
// One node's reference on its class's shared effect: the first holder of a
// class makes the effect from the embedded source, later ones take a
// reference, and the last release clears the class's pointer (see
// ProcessShared.h). Nothing is made while no device exists. Main thread
// only.

#include "d3d11/RenderDevice.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

class ClassEffectHolder {
public:
    ClassEffectHolder(BaseShader*& shared, const char* effectName) : m_shared(shared), m_effectName(effectName) {}
    ~ClassEffectHolder() { Release(); }
    ClassEffectHolder(const ClassEffectHolder&) = delete;
    ClassEffectHolder& operator=(const ClassEffectHolder&) = delete;

    // The effect, taken now when the holder has none yet; null without a
    // device or when the source does not compile.
    BaseShader* Acquire()
    {
        if (!m_effect && D3D11::RenderDevice::GetGpuDevice()) {
            const char* name = m_effectName;
            m_effect = TakeShared(m_shared, [name] { return BaseShader::CreateFromEmbedded(name).Detach(); });
        }
        return m_effect;
    }
    void Release() { ReleaseShared(m_effect, m_shared); }
    BaseShader* Get() const { return m_effect; }

private:
    BaseShader*& m_shared;
    const char* m_effectName;
    BaseShader* m_effect = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
