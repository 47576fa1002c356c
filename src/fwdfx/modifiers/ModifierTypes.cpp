// The node-type classes of this folder's family: the value-modifier node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/modifiers/FwdBeatModifierNode.h"
#include "fwdfx/modifiers/FwdBeatPulseModifierNode.h"
#include "fwdfx/modifiers/FwdColourModifierNodes.h"
#include "fwdfx/modifiers/FwdEnvelopeModifierNodes.h"
#include "fwdfx/modifiers/FwdFPSValueModifierNode.h"
#include "fwdfx/modifiers/FwdKeyboardModifierNode.h"
#include "fwdfx/modifiers/FwdMIDIModifierNode.h"
#include "fwdfx/modifiers/FwdMathModifierNode.h"
#include "fwdfx/modifiers/FwdMotionModifierNodes.h"
#include "fwdfx/modifiers/FwdOSCModifierNode.h"
#include "fwdfx/modifiers/FwdOSCTextStringNode.h"
#include "fwdfx/modifiers/FwdReplaceShaderNode.h"
#include "fwdfx/modifiers/FwdReplaceTextureNode.h"
#include "fwdfx/modifiers/FwdTextureBlender.h"
#include "fwdfx/modifiers/FwdVideoSamplerModifierNode.h"

namespace Tessarine::FwdFX {

// Two kinds of entry make up the list. A type with a class of its own pairs its class name with
// the CreateNodeOf function for that class. A type that is only an alias of DeclaredNodeType, such
// as the proximity or motion predictor type, goes through DeclaredClass, which needs no name here.
BuiltClassList RegisterModifierTypes()
{
    // The table is static, so it is built on the first call and outlives the function, whatever
    // the returned list refers to. The compiler does not check that a written name and the
    // template argument beside it agree, so a renamed class needs both changed together.
    static const BuiltClass kClasses[] = {
        DeclaredClass<FwdEnvelopeModifierNode>(),
        {"FwdSmoothEnvelopeModifierNode", &CreateNodeOf<FwdSmoothEnvelopeModifierNode>},
        DeclaredClass<FwdTriggerableEnvelopeModifierNode>(),
        {"FwdMathModifierNode", &CreateNodeOf<FwdMathModifierNode>},
        {"FwdBeatPulseModifierNode", &CreateNodeOf<FwdBeatPulseModifierNode>},
        {"FwdBeatModifierNode", &CreateNodeOf<FwdBeatModifierNode>},
        {"FwdOSCModifierNode", &CreateNodeOf<FwdOSCModifierNode>},
        {"FwdOSCTextStringNode", &CreateNodeOf<FwdOSCTextStringNode>},
        {"FwdMIDIModifierNode", &CreateNodeOf<FwdMIDIModifierNode>},
        {"FwdSpeedTrackingModifierNode", &CreateNodeOf<FwdSpeedTrackingModifierNode>},
        DeclaredClass<FwdDirectionWeightedModifierNode>(),
        DeclaredClass<FwdProximityModifierNode>(),
        DeclaredClass<FwdMotionDirectionFollowerNode>(),
        DeclaredClass<FwdMotionPredictorNode>(),
        {"FwdVideoSamplerModifierNode", &CreateNodeOf<FwdVideoSamplerModifierNode>},
        {"FwdFPSValueModifierNode", &CreateNodeOf<FwdFPSValueModifierNode>},
        DeclaredClass<FwdColourNode>(),
        DeclaredClass<FwdColourCorrectModifierNode>(),
        DeclaredClass<FwdWheelControllerNode>(),
        {"FwdKeyboardModifierNode", &CreateNodeOf<FwdKeyboardModifierNode>},
        {"FwdReplaceTextureNode", &CreateNodeOf<FwdReplaceTextureNode>},
        {"FwdReplaceShaderNode", &CreateNodeOf<FwdReplaceShaderNode>},
        {"FwdTextureBlender", &CreateNodeOf<FwdTextureBlender>},
    };
    // No count is passed, so a new entry in the table needs no other change here.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
