#include "fwdfx/postfx/FwdEnvironmentMapNodes.h"

#include "fwdfx/base/ThumbnailDrawing.h"
#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

void FwdEnvmapPostProcessNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.SetSourceTexture(PostEffectImageTexture(m_image));
}

void FwdEnvmapPostProcessNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset gives the cube back; it is made again
    // when the node is active.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

bool FwdEnvmapPostProcessNode::DrawThumbnail(const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return m_node.GetSourceTexture() && DrawThumbnailTexture(m_node.GetSourceTexture(), rect, kFill);
}

} // namespace Tessarine::FwdFX
