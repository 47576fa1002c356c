/*
 * Declares the settings of a gradient shading node as a table of rows and binds them to the
 * embedded run-time node in the constructor. An edit thus goes to the fields named in the table.
 */
#include "fwdfx/shading/FwdGradientShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Gradient = Fwd::GradientShadingNode;
using GradientRow = FXBase::PropertyRow<Gradient>;
constexpr const char* kGradientAttributes = FwdGradientShadingNode::kAttributes;
constexpr PropertyChoice kAxes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}};
// The minimum position keeps the default of its shared parameter, while the rows with Default set
// their own. The axis choice stores its number, so "Y" puts 1 in m_axis.
constexpr GradientRow kRows[] = {
        GradientRow::Of(kGradientAttributes, Fwd::kGradientShadingNodeParameters, &Gradient::m_minPosition),
        GradientRow::Of(kGradientAttributes, Fwd::kGradientShadingNodeParameters, &Gradient::m_maxPosition)
                .Default("1"),
        GradientRow::Of(kGradientAttributes, Fwd::kGradientShadingNodeParameters, &Gradient::m_power).Default("1.0"),
        GradientRow{kGradientAttributes, "Axis", "0"}.Copies(&Gradient::m_axis).NumberedChoices(kAxes),
};

} // namespace

const char* const FwdGradientShadingNode::kClassId = "A97B7544-1DC4-4A6B-B979-E1A75C104E98";

FwdGradientShadingNode::FwdGradientShadingNode() : FwdShadingBaseNode("Gradient", m_node, false)
{
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Gradient");
}

} // namespace Tessarine::FwdFX
