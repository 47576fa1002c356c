#pragma once
// "Fractal Noise": the node type of the fractal noise generator.
// "Amount", "Noise Threshold", "Noise Scale", "Lacunarity", "Gain" and
// "Animation Speed" drive the generator's envelopes; "Num Octaves" is
// copied (the generator clamps it to 1..16).

#include "fwd/generators/FractalNoiseGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdFractalNoiseGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdFractalNoiseGeneratorNode();
    ~FwdFractalNoiseGeneratorNode() override;

    const char* GetTypeName() const override { return "Fractal Noise"; }
    Fwd::FractalNoiseGeneratorNode& GetGeneratorNode() { return m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    Fwd::FractalNoiseGeneratorNode m_node;
    int32_t m_numOctaves = 4;
    float m_amount = 1.0f, m_threshold = 0.0f, m_scale = 1.0f, m_lacunarity = 2.0f, m_gain = 0.5f, m_speed = 0.1f;
};

} // namespace Tessarine::FwdFX
