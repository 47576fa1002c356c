#pragma once
// One node's reference on its class's shared effect: the first holder of a
// class makes the effect from the embedded source, later ones take a
// reference, and the last release clears the class's pointer (see
// ProcessShared.h). Nothing is made while no device exists. Main thread
// only.

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"

namespace Tessarine::Fwd {

// The class's shared effect with one more reference, made from the embedded
// source by the first taker; null when the source does not compile. Without
// a render device nothing is made and a record says so: a node that takes
// its effect only when it is built would, built before the device, go on
// without it unnoticed.
inline BaseShader* TakeClassEffect(BaseShader*& shared, const char* effectName)
{
    TESS_GUARD_NULL(D3D11::RenderDevice::GetGpuDevice(), Warning, "BaseShader", "RenderDevice::GetGpuDevice() != 0",
                    "the effect " << effectName << " is not made: there is no render device yet");
    return TakeShared(shared, [effectName] { return BaseShader::CreateFromEmbedded(effectName).Detach(); });
}

class ClassEffectHolder {
public:
    ClassEffectHolder(BaseShader*& shared, const char* effectName) : m_shared(shared), m_effectName(effectName) {}
    ~ClassEffectHolder() { Release(); }
    ClassEffectHolder(const ClassEffectHolder&) = delete;
    ClassEffectHolder& operator=(const ClassEffectHolder&) = delete;

    // The effect, taken now when the holder has none yet; null without a
    // device or when the source does not compile. Its holders ask again when
    // they draw, so a holder built before the device goes without a record.
    BaseShader* Acquire()
    {
        if (!m_effect && D3D11::RenderDevice::GetGpuDevice()) m_effect = TakeClassEffect(m_shared, m_effectName);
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
