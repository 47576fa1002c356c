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

private:
    // Its rows drive the four channels of the colour and the brightness of
    // the given colour node, else of this one.
    Scenegraph::ColourNode m_runtime;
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
