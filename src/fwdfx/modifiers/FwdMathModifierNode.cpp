/*
 * Declares the property table of a time-function modifier and leaves registration, pushing and
 * display to FwdModifierNode. What it adds is a state reset on one event and the vertical reach of
 * its preview curve.
 */
#include "fwdfx/modifiers/FwdMathModifierNode.h"

#include "fxbase/application/Event.h"

#include <cmath>

namespace Tessarine::FwdFX {

namespace {

const FXBase::PropertyChoice kMathFunctions[] = {
    {0, "Sine"},         {1, "Cosine"},      {2, "Interpolated Noise"}, {3, "Square"}, {4, "Square - Inverted"},
    {5, "Random Noise"}, {6, "Perlin Noise"}, {7, "Saw"},               {8, "Triangle"},
};

using Math = Scenegraph::MathModifierNode;

} // namespace

// The table's order is the order of registration. Both drop-downs pass true and so stay
// animatable, unlike Operation; the closing true makes each push begin with the base's.
FwdMathModifierNode::FwdMathModifierNode()
    : FwdModifierNode("Math Modifier",
                      {
                          DropDown("Math Function", "0", &Math::m_function, kMathFunctions, std::size(kMathFunctions),
                                   true),
                          Animated("Blend Amount", "1", &Math::m_blendAmount),
                          Animated("Scale", "1", &Math::m_scale),
                          Animated("Offset", "0", &Math::m_offset),
                          Animated("Speed", "1", &Math::m_speed),
                          Animated("Time Offset", "0", &Math::m_timeOffset),
                          DropDown("Time Mode", "1", &Math::m_timeMode, kModifierTimeModes, 2, true),
                          Operation(),
                          Checkbox("Restore Values", "1", &Math::m_direct),
                          Checkbox("Use Absolute Value (Ignore Sign)", "0", &Math::m_absolute),
                          Option("Perlin Noise Octaves", "4", &Math::m_octaves),
                          PreviewCurve(),
                      },
                      true)
{
}

void FwdMathModifierNode::OnEvent(FXBase::Event& event)
{
    Effect::OnEvent(event);
    if (event.GetType() == FXBase::EVENT_RESETSTATE) m_runtime.ResetState();
}

bool FwdMathModifierNode::AnswerPreview(FXBase::PropertyRequest& request)
{
    // A function within [-1, 1] cannot leave this reach once scaled and offset: Scale -2 and
    // Offset 1 give 3, so the search for extremes starts from [-3, 3].
    return AnswerSampledPreview(request, std::fabs(FloatOf("Scale")) + std::fabs(FloatOf("Offset")));
}

} // namespace Tessarine::FwdFX
