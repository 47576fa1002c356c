/*
 * Declares the noise rows that copy document values into the run-time turbulence effector, and
 * adds an apply step that merges two uniform scale switches into the effector's one.
 */
#include "fwdfx/cloners/FwdTurbulenceMoEffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kTurbulenceMoAttributes = "Attributes";

} // namespace

// Default replaces the default text for lacunarity and the animation rate; gain and noise scale
// keep what the parameter table gives.
const FwdTurbulenceMoEffectorNode::Row FwdTurbulenceMoEffectorNode::kRows[] = {
        Row{kTurbulenceMoAttributes, "Num Octaves", "3"}.Copies(&N::m_octaves),
        Row::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters, &N::m_lacunarity)
                .Default("2.0"),
        Row::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters, &N::m_gain),
        Row::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters, &N::m_noiseScale),
        Row::Of(kTurbulenceMoAttributes, Scenegraph::kTurbulenceMoEffectorNodeParameters, &N::m_animationRate)
                .Default("1.0"),
        Row{kTurbulenceMoAttributes, "Update Time Mode", "0"}
                .Copies(&N::m_updateTimeMode)
                .NumberedChoices(kUpdateTimeModes),
};

FwdTurbulenceMoEffectorNode::FwdTurbulenceMoEffectorNode() = default;

void FwdTurbulenceMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    // Either switch is enough: 0 and 1 give 1, and 0 and 0 give 0. It comes after ApplyEffector so
    // that the shared step cannot overwrite the merged value.
    node.m_uniformScale = (m_uniformRandomScale || m_uniformScale) ? 1 : 0;
}

} // namespace Tessarine::FwdFX
