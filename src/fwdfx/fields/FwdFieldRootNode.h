#pragma once
// "Field Root": the node type of a simulation field (see FieldRootTypeOf).
// The grid size, the switches and the fade, damping, updraft and
// locked-rate envelopes go into its run-time field; time events at the
// start, out-of-range and reset-state events clear the field.

#include "fwd/fields/FieldNode.h"
#include "fwdfx/fields/FieldRootTypeOf.h"

namespace Tessarine::FwdFX {

struct FieldRootOwnValues : FieldRootValues {
    int32_t m_densityFieldMode = 0; // read by the enabled answers
};

// A class of its own: answers, and the values it keeps for its root.
class FwdFieldRootNode : public FieldRootTypeOf<FwdFieldRootNode, Fwd::FieldNode, FieldRootOwnValues> {
public:
    using N = Fwd::FieldNode;
    static constexpr const char* kClassId = "87D35633-73CE-4E7A-A796-5A440C2ECEFA";
    static constexpr bool kTakesPostProcesses = true;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr FXBase::PropertyChoice kDensityFieldModes[] = {
            {0, "Colours"}, {1, "Densities"}, {2, "Densities and Temperatures"}};
    static constexpr Row kRows[] = {
            WidthRow(),
            HeightRow(),
            DepthRow(),
            Row::Of("Attributes", Fwd::kFieldParameters, &N::m_colourFade),
            Row::Of("Attributes", Fwd::kFieldParameters, &N::m_velocityDampening),
            Row::Of("Attributes", Fwd::kFieldParameters, &N::m_temperatureCoolingRate).Named("Temperature Fade"),
            Row::Of("Attributes", Fwd::kFieldParameters, &N::m_updraftVelocity),
            LockRow(),
            Row::Of("Attributes", Fwd::kFieldParameters, &N::m_lockedUpdateFramerate),
            Row{"Attributes", "Wrap Update At Edges", "1"}.Copies(&N::m_wrapAtEdges).Widget(kCheckBox),
            Row{"Attributes", "Clear Every Frame", "0"}.Copies(&N::m_clearEveryFrame).Widget(kCheckBox),
            Row{"Attributes", "Visualise Field", "0"}.Copies(&N::m_visualise).Widget(kCheckBox),
            Row{"Attributes", "Density Field Mode", "0"}
                    .Copies(&N::m_densityFieldMode)
                    .Keeps(&FieldRootOwnValues::m_densityFieldMode)
                    .NumberedChoices(kDensityFieldModes),
    };

    // The temperature fade and updraft are on with temperatures only.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldNode& GetFieldNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
