#pragma once
// The compiled effect a deformer class shares among its instances (made
// from the embedded source by the first user, destroyed with the last), and
// per instance the choice between it and an effect the document gives in
// its place ("Shader" resources and the like).

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class DeformerClassEffect {
public:
    explicit DeformerClassEffect(const char* fileName) : m_fileName(fileName) {}
    DeformerClassEffect(const DeformerClassEffect&) = delete;
    DeformerClassEffect& operator=(const DeformerClassEffect&) = delete;

    // The effect with one more user, or null (with a record) when it cannot
    // be made or there is no device.
    BaseShader* Acquire();
    // One user fewer; the last destroys the effect.
    void Release();
    const char* GetFileName() const { return m_fileName; }

private:
    const char* m_fileName;
    BaseShader* m_effect = nullptr;
    uint32_t m_users = 0;
};

class DeformerEffectChoice {
public:
    explicit DeformerEffectChoice(DeformerClassEffect& shared);
    ~DeformerEffectChoice();
    DeformerEffectChoice(const DeformerEffectChoice&) = delete;
    DeformerEffectChoice& operator=(const DeformerEffectChoice&) = delete;

    // An effect used instead of the class's (one reference held); null
    // returns to the class effect.
    void SetOverride(BaseShader* effect);
    BaseShader* GetOverride() const { return m_override.Get(); }
    // The override, else the class effect (one user taken on first use);
    // null when neither exists.
    BaseShader* Get();

private:
    DeformerClassEffect& m_shared;
    BaseShader* m_held = nullptr;
    Core::Ref<BaseShader> m_override;
};

} // namespace Tessarine::Fwd
