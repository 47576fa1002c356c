/*
 * Feeds the run-time sky box its shader, source texture and cube resolution. Both the apply step
 * and the update step find the texture through SkyboxSourceOf, so a source that was not ready at
 * apply time is picked up later. Out-of-range and reset events release the embedded node's frame
 * resources.
 */
#include "fwdfx/lights/FwdSkyboxNode.h"

#include "d3d11/RenderTarget.h"
#include "fwdfx/base/DocumentSizeLimits.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstdlib>

namespace Tessarine::FwdFX {

namespace {

constexpr int32_t kSkyboxResolutions[] = {64, 128, 256, 512, 1024, 2048, 3072, 4096};

// A screen resource gives its render target's texture, or null while it has no target; anything
// else, a null resource included, goes to the image lookup.
D3D11::Texture* SkyboxSourceOf(FXBase::Resource* resource)
{
    if (auto* screen = dynamic_cast<FwdScreenResource*>(resource)) {
        D3D11::RenderTarget* target = screen->GetRenderTarget();
        return target ? target->GetTexture() : nullptr;
    }
    return PostEffectImageTexture(resource);
}

} // namespace

int32_t FwdSkyboxNode::ListedResolution(int32_t value)
{
    int32_t best = kSkyboxResolutions[0];
    // The strict comparison keeps the smaller size on a tie: 96 gives 64, 2560 gives 2048. The
    // 64-bit difference cannot overflow, even for the lowest int32_t.
    for (int32_t listed : kSkyboxResolutions)
        if (std::abs(int64_t(listed) - value) < std::abs(int64_t(best) - value)) best = listed;
    return best;
}

void FwdSkyboxNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::SkyboxNode& node = FXBase::ApplyTargetOf<Fwd::SkyboxNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    node.SetSourceTexture(SkyboxSourceOf(m_texture));
    node.m_resolution =
            RecordListedSize(*this, kResolution, m_resolution, ListedResolution(m_resolution), "one of 64 to 4096");
}

void FwdSkyboxNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_node.SetSourceTexture(SkyboxSourceOf(m_texture));
}

void FwdSkyboxNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset gives the cubes back; they are made
    // again when the node is active.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

} // namespace Tessarine::FwdFX
