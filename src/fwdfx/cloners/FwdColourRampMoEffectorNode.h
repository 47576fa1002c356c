#pragma once
// "Colour Ramp Effector": colours clones from the ramp of a linked colour
// ramp node by one of eight source values (falloff-space position or
// distance, fractal noise, clone index, a random value), and weighs its
// effector transform by the brightness of the colour picked. Its falloff
// starts infinite. Declared by its catalogue row and rows (EffectorTypeOf).

#include "fwd/cloners/ColourRampMoEffectorNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdColourRampMoEffectorNode : public EffectorTypeOf<FwdColourRampMoEffectorNode, Fwd::ColourRampMoEffectorNode> {
public:
    using N = Fwd::ColourRampMoEffectorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "84E6573E-E699-4CCC-BC9F-0D6E78105725";
    // The effector transform starts at nothing.
    static constexpr const char* kTransformDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{
            .m_infiniteFalloff = true, .m_transformDefaults = kTransformDefaults, .m_uniformScale = true};
    static constexpr const char* kSourceChannel = "Source Channel";
    static constexpr PropertyChoice kSourceChannels[] = {{0, "Position X"},  {1, "Position Y"},    {2, "Position Z"},
                                                         {3, "Distance"},    {5, "Fractal Noise"}, {6, "Clone Index"},
                                                         {7, "Random Value"}};
    static constexpr PropertyChoice kModulateFunctions[] = {{0, "Clamp"}, {1, "Repeat"}, {2, "Sine"}};
    // The rows only the fractal noise source uses.
    static constexpr const char* kNoiseRows[] = {"Noise Scale", "Lacunarity", "Gain", "Animation Rate"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_colourBlendAmount),
            Row{"Attributes", kSourceChannel, "0"}.Copies(&N::m_sourceChannel).NumberedChoices(kSourceChannels),
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_sourceScale),
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_sourceOffset),
            Row{"Attributes", "Modulate Function", "0"}
                    .Copies(&N::m_modulateFunction)
                    .NumberedChoices(kModulateFunctions),
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_noiseSize).Named(kNoiseRows[0]),
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_lacunarity).Named(kNoiseRows[1]),
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_gain).Named(kNoiseRows[2]),
            Row::Of("Attributes", Fwd::kColourRampMoEffectorNodeParameters, &N::m_animationRate)
                    .Named(kNoiseRows[3])
                    .Default("1"),
            Row{"Attributes", "Update Time Mode", "0"}.Copies(&N::m_updateTimeMode).NumberedChoices(kUpdateTimeModes),
    };

    // The noise rows are enabled only for the fractal noise source.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
