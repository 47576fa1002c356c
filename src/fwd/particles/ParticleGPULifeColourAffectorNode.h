#pragma once
// Life colour: recolours particles by their age. Four key colours sit at
// ages 0, 0.3, 0.6 and 0.9; each key's influence falls off exponentially
// with the distance in age (its sharpness) and is scaled by its strength.
// The sum (not normalised) is baked into a 256-entry table whenever a key
// changes; every frame the table colour at each particle's age is blended
// into the rgb of its shading colour by the "Weight" envelope (alpha
// stays). A member of the shading family despite its name.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPUShadingNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class ParticleGPULifeColourAffectorNode
    : public Scenegraph::WithParameters<ParticleGPULifeColourAffectorNode, ParticleGPUShadingNode> {
public:
    static constexpr const char* kEffectName = "ParticleLifeColourAffectorShader.fx";
    static constexpr uint32_t kTableSize = 256;
    static constexpr int32_t kNumKeys = 4;
    // The ages of the four keys.
    static constexpr float kKeyAges[kNumKeys] = {0.0f, 0.3f, 0.6f, 0.9f};
    // A key value changing by no more than this leaves the table as it is.
    static constexpr float kChangeEpsilon = 0.00001f;

    ParticleGPULifeColourAffectorNode();
    ~ParticleGPULifeColourAffectorNode() override;

    void Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass) override;

    // Copy four values into a key colour, the sharpness or the scales
    // (marking the table dirty) only when some channel differs by more than
    // kChangeEpsilon.
    void SetKeyColour(int32_t key, const float rgba[4]);
    void SetKeySharpness(const float values[4]);
    void SetKeyScales(const float values[4]);
    // Entry i of the table for t = i / 255 (what the bake writes).
    void BakeEntry(uint32_t i, float out[4]) const;
    // Rebuilds the CPU table (and the texture with a device) when dirty.
    void BakeTable();
    bool IsTableDirty() const { return m_tableDirty; }
    const float* GetTable() const { return &m_table[0][0]; }
    BaseShader* GetEffect();

    float m_keyColours[kNumKeys][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float m_keySharpness[kNumKeys] = {11.0f, 6.0f, 5.7f, 5.2f};
    float m_keyScales[kNumKeys] = {16.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_weight;
    BaseShader* m_overrideShader = nullptr; // not owned

private:
    static bool CopyIfChanged(float* target, const float* values);

    bool m_tableDirty = true;
    float m_table[kTableSize][4] = {};
    Core::Ref<D3D11::Texture> m_lifeColourTexture;
    BaseShader* m_shader = nullptr; // one reference on the shared effect
};

using ParticleGPULifeColourAffectorNodeParameter = Scenegraph::Parameter<ParticleGPULifeColourAffectorNode>;
inline constexpr ParticleGPULifeColourAffectorNodeParameter kParticleGPULifeColourAffectorNodeParameters[] = {
        ParticleGPULifeColourAffectorNodeParameter{&ParticleGPULifeColourAffectorNode::m_weight, "Weight", "1"}.Feeds(
                "LIFECOLOURWEIGHT"),
};
constexpr const auto& ParametersOf(const ParticleGPULifeColourAffectorNode*)
{
    return kParticleGPULifeColourAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
