#pragma once
// What every particle affector node type shares, held by each type beside
// its own values: the "Life Effect Coeffs" curve (copied into the run-time
// affector every frame, so that keyframes act), the "Shader" resource that
// replaces the affector's own effect, the node colour, and the answers
// about those two properties. Each type registers its own properties
// first and these last, in the order its table gives.

#include <cstdint>
#include <vector>

namespace Tessarine::FXBase {
class PropertyManager;
class PropertyRequest;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class BaseShader;
class ParticleGPUAffectorNode;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

struct PropertyAnswer;

class FwdParticleAffectorSettings {
public:
    static constexpr int32_t kNodeColour = 0x508AFF;

    // "Life Effect Coeffs" (four channels, "1,1,1,1") into the group.
    void AddLifeEffectProperty(FXBase::PropertyManager& properties);
    // "Shader" (a shader resource, "0") into the group.
    void AddShaderProperty(FXBase::PropertyManager& properties);

    // The four curve values into the run-time affector.
    void CopyLifeEffect(Fwd::ParticleGPUAffectorNode& affector) const;
    // The compiled effect of "Shader", or null (the class's own effect).
    Fwd::BaseShader* GetShader() const;

    // Answers for the shared properties and for the type's own table
    // (drop-downs, checkboxes); false when neither has one.
    bool Describe(FXBase::PropertyRequest& request, const std::vector<PropertyAnswer>& own) const;

    float m_lifeEffectCoeffs[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
