/*
 * Declares the settings of a grid shading node as a table of rows, which the constructor binds to
 * the embedded run-time node after the base has been set up with it.
 */
#include "fwdfx/shading/FwdGridShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Grid = Fwd::GridShadingNode;
using GridRow = FXBase::PropertyRow<Grid>;
constexpr const char* kGridAttributes = FwdGridShadingNode::kAttributes;
// The numbers are the count of dimensions, not list positions: they start at 1, and the
// "Dimension" row's default "1" means "1D".
constexpr PropertyChoice kDimensions[] = {{1, "1D"}, {2, "2D"}, {3, "3D"}};
constexpr GridRow kGridRows[] = {
        GridRow::Of(kGridAttributes, Fwd::kGridShadingNodeParameters, &Grid::m_lineWidth).Default("0.1"),
        GridRow::Of(kGridAttributes, Fwd::kGridShadingNodeParameters, &Grid::m_contrast).Default("0.5"),
        GridRow::Of(kGridAttributes, Fwd::kGridShadingNodeParameters, &Grid::m_hardness).Default("1.0"),
        GridRow{kGridAttributes, "Dimension", "1"}.Copies(&Grid::m_dimension).NumberedChoices(kDimensions),
};

} // namespace

const char* const FwdGridShadingNode::kClassId = "6E0C1168-1C09-460B-A63C-0A811E0D5005";

FwdGridShadingNode::FwdGridShadingNode() : FwdShadingBaseNode("Grid", m_node, true)
{
    FXBase::AddPropertyRows(*this, kGridRows, m_node);
    SetName("Grid");
}

} // namespace Tessarine::FwdFX
