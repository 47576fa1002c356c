#include "fwdfx/modifiers/FwdColourModifierNodes.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using Correct = Scenegraph::ColourCorrectModifierNode;
using Wheels = Scenegraph::WheelControllerNode;
using ColourRow = FXBase::PropertyRow<Scenegraph::ColourNode>;

constexpr FXBase::PropertyChannels<Scenegraph::ColourNode> kColourChannels{
        {&Scenegraph::ColourNode::m_red, &Scenegraph::ColourNode::m_green, &Scenegraph::ColourNode::m_blue,
         &Scenegraph::ColourNode::m_alpha}};

} // namespace

FwdColourNode::FwdColourNode() : FwdBaseModifier("Colour")
{
    BindSceneNode(&m_runtime);
    static const ColourRow kRows[] = {
            ColourRow{kModifierAttributes, "Colour", "1,1,1,1"}
                    .Drives(kColourChannels)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            ColourRow{kModifierAttributes, "Brightness", "1.0"}.Drives(&Scenegraph::ColourNode::m_brightness),
    };
    FXBase::AddPropertyRows(*this, kRows, m_runtime);
    SetName("Colour");
}

FwdColourNode::~FwdColourNode() { BindSceneNode(nullptr); }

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
