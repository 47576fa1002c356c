#pragma once
// "Noise": the node type of the cell noise generator. Its
// float properties drive the generator's envelopes; "RGB Noise" and
// "Mode" (0 points, 1 lines, 2 time-filtered points) are copied. "Attack"
// and "Decay" are offered only in the time-filtered mode.

#include "fwd/generators/NoiseGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdNoiseGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdNoiseGeneratorNode();
    ~FwdNoiseGeneratorNode() override;

    const char* GetTypeName() const override { return "Noise"; }
    Fwd::NoiseGeneratorNode& GetGeneratorNode() { return m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    Fwd::NoiseGeneratorNode m_node;
    // Applied to the noise generator found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::NoiseGeneratorNode, FwdNoiseGeneratorNode>* m_rows = nullptr;
    int32_t m_rgbNoise = 0, m_mode = 0;
};

} // namespace Tessarine::FwdFX
