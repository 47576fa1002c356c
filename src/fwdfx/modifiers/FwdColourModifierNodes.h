#pragma once
// Small node types whose run-time nodes other nodes consult:
//   "Colour"                  an animatable colour with a brightness
//   "Colour Correct Modifier" colour-correction settings for image nodes
//   "Wheel Controller"        a spin rate for four wheels

#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/devices/WheelControllerNode.h"
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"
#include "scenegraph/shading/ColourNode.h"

namespace Tessarine::FwdFX {

class FwdColourNode : public FwdBaseModifier {
public:
    FwdColourNode();
    ~FwdColourNode() override;

    const char* GetTypeName() const override { return "Colour"; }
    Scenegraph::ColourNode& GetColourNode() { return m_runtime; }

    // The base push; then the four channels of "Colour" and "Brightness"
    // bound to the given colour node, else to the embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Colour" is edited with the colour picker.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    Scenegraph::ColourNode m_runtime;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_brightness = 1.0f;
};

class FwdColourCorrectModifierNode : public FwdModifierNode<Scenegraph::ColourCorrectModifierNode> {
public:
    FwdColourCorrectModifierNode();
};

class FwdWheelControllerNode : public FwdModifierNode<Scenegraph::WheelControllerNode> {
public:
    FwdWheelControllerNode();
};

} // namespace Tessarine::FwdFX
