// The node-type classes of this folder's family: the image-generator node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/generators/FwdClearGeneratorNode.h"
#include "fwdfx/generators/FwdFFTTextureGeneratorNode.h"
#include "fwdfx/generators/FwdMIDITextureGeneratorNode.h"

namespace Tessarine::FwdFX {

BuiltClassList RegisterGeneratorTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdClearGeneratorNode", &CreateNodeOf<FwdClearGeneratorNode>},
        {"FwdFFTTextureGeneratorNode", &CreateNodeOf<FwdFFTTextureGeneratorNode>},
        {"FwdMIDITextureGeneratorNode", &CreateNodeOf<FwdMIDITextureGeneratorNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
