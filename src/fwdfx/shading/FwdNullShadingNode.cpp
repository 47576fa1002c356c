/*
 * Adds a single swizzle choice to the shared shading rows and binds it to the embedded run-time
 * node.
 */
#include "fwdfx/shading/FwdNullShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Null = Fwd::NullShadingNode;
using NullRow = FXBase::PropertyRow<Null>;
// The number is what reaches m_swizzleMask and the text is only its label: "w" stores 4.
// Renumbering an entry would change what a stored value selects.
constexpr PropertyChoice kSwizzles[] = {
        {0, "xyzw"}, {1, "x"}, {2, "y"}, {3, "z"}, {4, "w"}, {5, "xyz (biased)"}, {6, "xyz (normalised biased)"},
};
constexpr NullRow kNullRows[] = {
        NullRow{FwdNullShadingNode::kAttributes, "Swizzle Mask", "0"}
                .Copies(&Null::m_swizzleMask)
                .NumberedChoices(kSwizzles),
};

} // namespace

FwdNullShadingNode::FwdNullShadingNode() : FwdShadingBaseNode("Null", m_node, false)
{
    FXBase::AddPropertyRows(*this, kNullRows, m_node);
    SetName("Null");
}

FwdNullShadingNode::~FwdNullShadingNode() = default;

} // namespace Tessarine::FwdFX
