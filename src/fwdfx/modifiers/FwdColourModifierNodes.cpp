/*
 * Lists the properties of the colour correction and the wheel controller, pairing each name and
 * default text with the run-time member it drives. All the work happens in the base constructor's
 * arguments: both bodies are empty, and a further setting takes one more row with its member.
 */
#include "fwdfx/modifiers/FwdColourModifierNodes.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Correct = Scenegraph::ColourCorrectModifierNode;
using Wheels = Scenegraph::WheelControllerNode;
} // namespace

FwdColourCorrectModifierNode::FwdColourCorrectModifierNode()
    : FwdModifierNode("Colour Correct Modifier",
                      {
                          Animated("Amount", "1", &Correct::m_amount),
                          Animated("Brightness", "1", &Correct::m_brightness),
                          Animated("Contrast", "1", &Correct::m_contrast),
                          Animated("Saturation", "1", &Correct::m_saturation),
                          Animated("Hue", "0", &Correct::m_hue),
                      },
                      false, false)
{
}

FwdWheelControllerNode::FwdWheelControllerNode()
    : FwdModifierNode("Wheel Controller", {Animated("Spin Rate", "1", &Wheels::m_spinRate)}, true, false)
{
}

} // namespace Tessarine::FwdFX
