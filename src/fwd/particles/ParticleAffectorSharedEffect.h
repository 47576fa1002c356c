#pragma once
// One reference on an affector class's effect, shared by every instance of
// the class: made from the embedded effect file on first use, released
// with the last holder. Get answers the document's override when one is
// set, else the class's effect (null when it cannot be made).

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class ParticleAffectorSharedEffect {
public:
    // global: the class's process-wide pointer; file: the embedded effect.
    ParticleAffectorSharedEffect(BaseShader*& global, const char* file) : m_global(global), m_file(file) {}
    ~ParticleAffectorSharedEffect();
    ParticleAffectorSharedEffect(const ParticleAffectorSharedEffect&) = delete;
    ParticleAffectorSharedEffect& operator=(const ParticleAffectorSharedEffect&) = delete;

    BaseShader* Get(BaseShader* override);

private:
    BaseShader*& m_global;
    const char* m_file;
    BaseShader* m_effect = nullptr; // one reference on the shared one
};

} // namespace Tessarine::Fwd
