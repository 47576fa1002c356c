/*
 * Declares the noise type's own rows over the run-time node it embeds, on top of the shared rows
 * that the base constructor adds first.
 */
#include "fwdfx/shading/FwdNoiseShadingNode.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Noise = Fwd::NoiseShadingNode;
using NoiseRow = FXBase::PropertyRow<Noise>;
constexpr const char* kAttributes = FwdNoiseShadingNode::kAttributes;
constexpr NoiseRow kRows[] = {
        NoiseRow::Of(kAttributes, Fwd::kNoiseShadingNodeParameters, &Noise::m_amount).Default("1"),
        NoiseRow::Of(kAttributes, Fwd::kNoiseShadingNodeParameters, &Noise::m_intensity).Default("1"),
        NoiseRow::Of(kAttributes, Fwd::kNoiseShadingNodeParameters, &Noise::m_noiseScale).Named("Scale").Default("1"),
};

} // namespace

const char* const FwdNoiseShadingNode::kClassId = "8FEC830D-D186-4945-BF2E-17BE0F0DA6DE";

// The base gets m_node before that member is constructed, so it may keep the reference but not
// read through it. The rows here follow once the member exists.
FwdNoiseShadingNode::FwdNoiseShadingNode() : FwdShadingBaseNode("Noise", m_node, false)
{
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Noise");
}

} // namespace Tessarine::FwdFX
