#include "fwdfx/shading/FwdNoiseShadingNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Noise = Fwd::NoiseShadingNode;
using NoiseRow = FXBase::PropertyRow<Noise>;
constexpr const char* kAttributes = FwdNoiseShadingNode::kAttributes;
constexpr NoiseRow kRows[] = {
        NoiseRow{kAttributes, "Amount", "1"}.Drives(&Noise::m_amount),
        NoiseRow{kAttributes, "Intensity", "1"}.Drives(&Noise::m_intensity),
        NoiseRow{kAttributes, "Scale", "1"}.Drives(&Noise::m_noiseScale),
};

} // namespace

const char* const FwdNoiseShadingNode::kClassId = "8FEC830D-D186-4945-BF2E-17BE0F0DA6DE";

FwdNoiseShadingNode::FwdNoiseShadingNode() : FwdShadingBaseNode("Noise", m_node, false)
{
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Noise");
}

} // namespace Tessarine::FwdFX
