// The node-type classes of this folder's family: the value-modifier node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/modifiers/FwdBeatPulseModifierNode.h"
#include "fwdfx/modifiers/FwdEnvelopeModifierNodes.h"
#include "fwdfx/modifiers/FwdMathModifierNode.h"
#include "fwdfx/modifiers/FwdReplaceShaderNode.h"
#include "fwdfx/modifiers/FwdReplaceTextureNode.h"
#include "fwdfx/modifiers/FwdTextureBlender.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterModifierTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdEnvelopeModifierNode", &CreateNodeOf<FwdEnvelopeModifierNode>},
        {"FwdSmoothEnvelopeModifierNode", &CreateNodeOf<FwdSmoothEnvelopeModifierNode>},
        {"FwdTriggerableEnvelopeModifierNode", &CreateNodeOf<FwdTriggerableEnvelopeModifierNode>},
        {"FwdMathModifierNode", &CreateNodeOf<FwdMathModifierNode>},
        {"FwdBeatPulseModifierNode", &CreateNodeOf<FwdBeatPulseModifierNode>},
        {"FwdReplaceTextureNode", &CreateNodeOf<FwdReplaceTextureNode>},
        {"FwdReplaceShaderNode", &CreateNodeOf<FwdReplaceShaderNode>},
        {"FwdTextureBlender", &CreateNodeOf<FwdTextureBlender>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
