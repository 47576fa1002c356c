#include "fwdfx/modifiers/FwdColourModifierNodes.h"

namespace Tessarine::FwdFX {

namespace {

using Correct = Scenegraph::ColourCorrectModifierNode;
using Wheels = Scenegraph::WheelControllerNode;

} // namespace

FwdColourNode::FwdColourNode() : FwdBaseModifier("Colour")
{
    BindSceneNode(&m_runtime);
    AddFloatProperty(kModifierAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kModifierAttributes, "Brightness", "1.0", &m_brightness);
    SetName("Colour");
}

FwdColourNode::~FwdColourNode() { BindSceneNode(nullptr); }

void FwdColourNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* node = dynamic_cast<Scenegraph::ColourNode*>(FXBase::SceneNodeOf(target));
    if (!node) node = &m_runtime;
    Scenegraph::Envelope* channels[4] = {&node->m_red, &node->m_green, &node->m_blue, &node->m_alpha};
    for (int32_t c = 0; c < 4; ++c) BindEnvelope(kModifierAttributes, "Colour", c, channels[c]);
    BindEnvelope(kModifierAttributes, "Brightness", 0, &node->m_brightness);
}

bool FwdColourNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_WIDGET_KIND &&
        FXBase::PropertyChoices::IsFor(request, "Colour")) {
        request.m_widgetKind = FXBase::PropertyRequest::WIDGET_COLOUR;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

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
