/*
 * Scales the layer's image into an 8-bit frame of the export size while exporting is on, and
 * leaves the image itself unchanged. ProcessColourBuffer prepares the frame and raises a flag that
 * TakeFrameReady reads and clears. At most one frame is held, borrowed from the render-target
 * cache; it goes back before a new one is made, at the next RenderNode and on destruction.
 */
#include "fwd/postfx/ExportVideoPostProcessNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Used when alpha is not kept, to give the exported frame an alpha of 1 everywhere.
constexpr int32_t kExportOpaqueSelectors[4] = {0, 1, 2, 5};

} // namespace

ExportVideoPostProcessNode::ExportVideoPostProcessNode() = default;

ExportVideoPostProcessNode::~ExportVideoPostProcessNode()
{
    GiveBackFrame();
}

void ExportVideoPostProcessNode::GiveBackFrame()
{
    GiveBackTarget(m_frame);
    m_frame = nullptr;
}

void ExportVideoPostProcessNode::ReleaseFrameResources()
{
    GiveBackFrame();
    BaseImagePostProcessNode::ReleaseFrameResources();
}

void ExportVideoPostProcessNode::RenderNode(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                            Scenegraph::BaseRenderManager* manager)
{
    GiveBackFrame();
    BaseImagePostProcessNode::RenderNode(parent, context, manager);
}

bool ExportVideoPostProcessNode::TakeFrameReady()
{
    const bool ready = m_frameReady;
    m_frameReady = false;
    return ready;
}

void ExportVideoPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_enabled) return;
    GiveBackFrame();
    // Written back to the members, so a size of 0 becomes 1 for later readers too, even when no
    // export is running.
    m_width = std::clamp(m_width, 1, kMaxSize);
    m_height = std::clamp(m_height, 1, kMaxSize);
    if (!m_exporting || IsOutOfRange() || !colourBuffer || !colourBuffer->GetTexture()) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;
    m_frame = cache->GetRenderTarget(m_width, m_height, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!m_frame) return;
    D3D11::RenderTarget* opaque =
        m_writeAlpha ? nullptr : m_vision.Swizzle(colourBuffer->GetTexture(), context, kExportOpaqueSelectors);
    // With alpha kept, or when the swizzle gives nothing, the layer's image itself is the source.
    D3D11::Texture* source = opaque ? opaque->GetTexture() : colourBuffer->GetTexture();
    if (device->PushRenderTargets(&m_frame, 1, nullptr, false)) {
        m_vision.CopyToScreen(source, context);
        device->PopRenderTargets();
    }
    GiveBackTarget(opaque);
    m_frameReady = true;
}

} // namespace Tessarine::Fwd
