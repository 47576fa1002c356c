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
    // Applied to the fractal noise generator found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::FractalNoiseGeneratorNode, FwdFractalNoiseGeneratorNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
