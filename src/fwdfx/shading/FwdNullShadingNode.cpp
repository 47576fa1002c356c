#include "fwdfx/shading/FwdNullShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdNullShadingNode::FwdNullShadingNode() : FwdShadingBaseNode("Null", m_node, false)
{
    AddIntProperty(kAttributes, "Swizzle Mask", "0", &m_swizzleMask);
    SetName("Null");
}

FwdNullShadingNode::~FwdNullShadingNode() = default;

void FwdNullShadingNode::ApplyShadingProperties(Fwd::ShadingBaseNode& target)
{
    if (auto* node = dynamic_cast<Fwd::NullShadingNode*>(&target)) node->m_swizzleMask = m_swizzleMask;
}

bool FwdNullShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Swizzle Mask",
         FXBase::PropertyRequest::WIDGET_DROPDOWN,
         {{0, "xyzw"}, {1, "x"}, {2, "y"}, {3, "z"}, {4, "w"}, {5, "xyz (biased)"}, {6, "xyz (normalised biased)"}},
         {}},
    };
    return AnswerFromTable(request, answers) || FwdShadingBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
