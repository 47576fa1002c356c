#pragma once
// The "Grid Shading Node" type: a shading node whose value is
// lines of a regular lattice in its own space; its "Grid Attributes" drive the
// run-time node it embeds. Its shader pass is the pixel stage alone.

#include "fwd/shading/GridShadingNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdGridShadingNode : public ShadingTypeOf<FwdGridShadingNode, Fwd::GridShadingNode> {
public:
    using N = Fwd::GridShadingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "6E0C1168-1C09-460B-A63C-0A811E0D5005";
    static constexpr const char* kTypeName = "Grid";
    static constexpr bool kPixelStageOnly = true;
    static constexpr const char* kAttributes = "Grid Attributes";
    static constexpr PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, Fwd::kGridShadingNodeParameters, &N::m_lineWidth).Default("0.1"),
            Row::Of(kAttributes, Fwd::kGridShadingNodeParameters, &N::m_contrast).Default("0.5"),
            Row::Of(kAttributes, Fwd::kGridShadingNodeParameters, &N::m_hardness).Default("1.0"),
            Row{kAttributes, "Dimension", "1"}.Copies(&N::m_dimension).NumberedChoices(kDimensions),
    };
};

} // namespace Tessarine::FwdFX
