/*
 * Document side of the image blit: the constructor ties its two properties to the run-time node or
 * to this object, and each apply hands the chosen shader on.
 */
#include "fwdfx/postfx/FwdImageBlitPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

FwdImageBlitPostProcess::FwdImageBlitPostProcess() : FwdBasePostProcessNode("ImageBlit", true, true)
{
    BindSceneNode(&m_node);
    using N = Fwd::ImageBlitPostProcess;
    using T = FwdImageBlitPostProcess;
    using Row = FXBase::PropertyRow<N, T>;
    // One table serves all instances because its rows hold member pointers, not addresses;
    // AddPropertyRows supplies this object and its node.
    static const Row kRows[] = {
            Row{"Attributes", "Use Image Alpha", "0"}
                    .Copies(&N::m_useAlpha)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Shader", "0"}.Keeps(&T::m_shaderResource).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdImageBlitPostProcess::~FwdImageBlitPostProcess() { BindSceneNode(nullptr); }

void FwdImageBlitPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    HandOverShader(OwnTarget(target, m_node));
}

} // namespace Tessarine::FwdFX
