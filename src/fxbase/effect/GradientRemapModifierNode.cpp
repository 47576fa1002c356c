/*
 * Sets up a modifier with a value, a gradient and an operation, and copies the gradient's points
 * into the key array of the run-time curve.
 */
#include "fxbase/effect/GradientRemapModifierNode.h"

#include <algorithm>

namespace Tessarine::FXBase {

using GradientRemapR = Scenegraph::GradientRemapModifierNode;

GradientRemapModifierNode::GradientRemapModifierNode()
    : ValueModifierNode("Gradient Remap", "Gradient Remap",
                        {{"Attributes", "Value", "0", &GradientRemapR::m_valueEnvelope, nullptr},
                         {"Attributes", "Gradient", "0,0, 1,1", nullptr, nullptr, nullptr, 0, kRowFloat},
                         ModifierOperationProperty<GradientRemapR>()})
{}

void GradientRemapModifierNode::ApplyExtra(Scenegraph::GradientRemapModifierNode* target)
{
    // Starting from an empty set keeps points of an earlier call from lingering.
    m_points = CurvePoints();
    BindCurvePoints("Attributes", "Gradient", &m_points);
    Core::GradientCurve& curve = target->m_gradient;
    // Points beyond kMaxKeys are dropped, as the key array holds no more. The default text "0,0,
    // 1,1" gives two keys, (0, 0) and (1, 1).
    const int32_t count = std::min<int32_t>(m_points.m_count, int32_t(Core::GradientCurve::kMaxKeys));
    for (int32_t i = 0; i < count; ++i) curve.m_keys[i] = {m_points.m_x[i], m_points.m_y[i]};
    // A negative count would turn into a huge unsigned number, so it is raised to 0.
    curve.m_numKeys = uint32_t(std::max(count, 0));
}

bool GradientRemapModifierNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Gradient") &&
        PropertyChoices::AnswerWidget(request, PropertyRequest::WIDGET_GRADIENT))
        return true;
    return ValueModifierNode::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
