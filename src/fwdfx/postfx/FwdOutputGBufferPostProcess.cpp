/*
 * Binds an embedded run-time node to its document properties: the channel is copied to the node as
 * a plain value, while the shader resource is kept here until ApplyProperties hands it over.
 */
#include "fwdfx/postfx/FwdOutputGBufferPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

// The number is what m_channel receives; the position only places the entry in the list.
// Normalised depth is 11 yet stands right after 4, so a new entry needs an unused number, not its
// index.
constexpr FXBase::PropertyChoice kChannels[] = {{0, "Normal - World Space"},
                                                {1, "Normal - Camera Space"},
                                                {2, "Colour"},
                                                {3, "Specular Colour"},
                                                {4, "Depth - Camera Space"},
                                                {11, "Depth - Camera Space (Normalised)"},
                                                {5, "World Position"},
                                                {6, "Object Mask"},
                                                {7, "Object ID"},
                                                {8, "Material ID"},
                                                {9, "Object ID (False Colours)"},
                                                {10, "Material ID (False Colours)"}};

} // namespace

FwdOutputGBufferPostProcess::FwdOutputGBufferPostProcess() : FwdBasePostProcessNode("Output GBuffer", false, false)
{
    BindSceneNode(&m_node);
    using N = Fwd::OutputGBufferPostProcessNode;
    using T = FwdOutputGBufferPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    // Built once and shared by all instances: the rows hold member pointers, and AddPropertyRows
    // supplies the object and node they apply to.
    static const Row kRows[] = {
        Row{"Attributes", "Channel", "0"}.Copies(&N::m_channel).NumberedChoices(kChannels),
        Row{"Attributes", "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdOutputGBufferPostProcess::~FwdOutputGBufferPostProcess()
{
    // This body runs before members and bases are destroyed, so the node is unbound while it still
    // exists.
    BindSceneNode(nullptr);
}

void FwdOutputGBufferPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    HandOverShader(OwnTarget(target, m_node));
}

} // namespace Tessarine::FwdFX
