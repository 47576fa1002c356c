#pragma once
// Keyed colour shading: the author keyframes one RGBA colour ("Red",
// "Green", "Blue", "Alpha"); BakeKeyTable samples the four curves into a
// 1024-entry table over the span of their keys (at least 0.001 s). Every
// frame each particle reads the table at its time since birth in seconds
// ("Particle Time") or at its fraction of life ("Particle Life", read
// against the same span), and the entry multiplies, is added to or
// subtracted from all four channels of its shading colour.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPUKeyedColourShadingNode
    : public Scenegraph::WithParameters<ParticleGPUKeyedColourShadingNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleKeyedColourShader.fx";
    static constexpr uint32_t kTableSize = 1024;
    static constexpr float kMinKeyTime = 0.001f;
    enum KeyTimeMode : int32_t { kParticleTime = 0, kParticleLife = 1 };
    enum ColourBlendMode : int32_t { kMultiply = 0, kAdd = 1, kSubtract = 2 };

    ParticleGPUKeyedColourShadingNode();
    ~ParticleGPUKeyedColourShadingNode() override;

    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;

    // Rebuilds the table and the span from the four colour envelopes (this
    // leaves each envelope's value at the last time evaluated) and writes
    // the texture when there is a device.
    void BakeKeyTable();
    float GetMaxKeyTime() const { return m_maxKeyTime; }
    const float* GetKeyTable() const { return &m_keyTable[0][0]; }
    BaseShader* GetEffect();

    Scenegraph::Envelope m_red;
    Scenegraph::Envelope m_green;
    Scenegraph::Envelope m_blue;
    Scenegraph::Envelope m_alpha;
    // Listed among the envelopes; no pass reads it.
    Scenegraph::Envelope m_globalAlphaScale;
    int32_t m_keyTimeMode = kParticleTime;
    int32_t m_colourBlendMode = kMultiply;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    float m_keyTable[kTableSize][4] = {};
    float m_maxKeyTime = 0.0f;
    bool m_textureDirty = true;
    Core::Ref<D3D11::Texture> m_keyTableTexture;
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPUKeyedColourShadingNodeParameter = Scenegraph::Parameter<ParticleGPUKeyedColourShadingNode>;
inline constexpr ParticleGPUKeyedColourShadingNodeParameter kParticleGPUKeyedColourShadingNodeParameters[] = {
        ParticleGPUKeyedColourShadingNodeParameter{&ParticleGPUKeyedColourShadingNode::m_red, "Red", "1"},
        ParticleGPUKeyedColourShadingNodeParameter{&ParticleGPUKeyedColourShadingNode::m_green, "Green", "1"},
        ParticleGPUKeyedColourShadingNodeParameter{&ParticleGPUKeyedColourShadingNode::m_blue, "Blue", "1"},
        ParticleGPUKeyedColourShadingNodeParameter{&ParticleGPUKeyedColourShadingNode::m_alpha, "Alpha", "1"},
        ParticleGPUKeyedColourShadingNodeParameter{&ParticleGPUKeyedColourShadingNode::m_globalAlphaScale,
                                                   "Global Alpha Scale", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUKeyedColourShadingNode*)
{
    return kParticleGPUKeyedColourShadingNodeParameters;
}

} // namespace Tessarine::Fwd
