/*
 * Render chooses the frame's lightmap pointer and its transform, and RenderChildren then lends
 * that pointer to the subtree through the render context. Render therefore has to run before
 * RenderChildren in a frame, or the children draw with the earlier choice. The pointer refers
 * either to a linked node's output or to m_decoded, which DecodeAnimationFrame creates and
 * refills.
 */
#include "fwd/lights/ApplyBakedLightmapNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "resource/BakedLightmapAnimation.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_applyBakedLightmapNodeListed =
        Scenegraph::ListParameterTable("ApplyBakedLightmapNode", kApplyBakedLightmapNodeParameters);

} // namespace

ApplyBakedLightmapNode::ApplyBakedLightmapNode()
{
    Scenegraph::NameParameters(*this, kApplyBakedLightmapNodeParameters);
}
ApplyBakedLightmapNode::~ApplyBakedLightmapNode() = default;

D3D11::Texture* ApplyBakedLightmapNode::GetDecodedTexture() const
{
    return m_decoded.Get();
}

// Clip corner (-1, 1) maps to (0, 0) and (1, -1) to (1, 1), since clip y points up while texture
// rows run down.
Core::Matrix44 ApplyBakedLightmapNode::TextureBias()
{
    Core::Matrix44 bias;
    bias.SetScale(0.5f, -0.5f, 1.0f);
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    return bias;
}

int32_t ApplyBakedLightmapNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightmapTextureNode);
    return 1 + BaseNode::GetNodeInputs(out);
}

void ApplyBakedLightmapNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    // Cleared first so that a frame without a source reports null; m_lightmapTransform is not
    // reset and keeps its old value then.
    m_currentLightmap = nullptr;
    if (m_lightmapTextureNode.GetNumLinks() > 0) {
        Scenegraph::BaseNode* linked = m_lightmapTextureNode.GetNode(0);
        // A link to another kind of node falls through to the animation, while a matching one wins
        // even if its output is null.
        if (linked && linked->IsKindOf(RenderToTextureNode::kTypeId)) {
            auto* source = static_cast<RenderToTextureNode*>(linked);
            // Kept as void*, so a reader has to cast back to Core::BaseTexture, the type converted
            // from here.
            m_currentLightmap = static_cast<Core::BaseTexture*>(source->GetOutputTexture());
            m_lightmapTransform = source->m_viewProjection;
            return;
        }
    }
    if (!m_animation || m_animation->m_width == 0 || m_animation->m_height == 0)
        return;
    DecodeAnimationFrame(context ? std::max(context->m_time, 0.0f) : 0.0f);
    if (m_decoded) m_currentLightmap = static_cast<Core::BaseTexture*>(m_decoded.Get());
}

void ApplyBakedLightmapNode::DecodeAnimationFrame(float time)
{
    const uint32_t width = m_animation->m_width;
    const uint32_t height = m_animation->m_height;
    if (m_decoded && (m_decoded->GetWidth() != width || m_decoded->GetHeight() != height))
        m_decoded.Reset();
    if (!m_decoded) {
        if (!D3D11::RenderDevice::GetInstance()) return;
        // Held locally until Create succeeds, so a failure leaves m_decoded null and the next
        // frame tries again.
        Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        if (!texture->Create(width, height, 1, Platform::Gpu::FORMAT_R8_UNORM, true, nullptr, 0,
                             Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)))
            return;
        m_decoded = std::move(texture);
    }
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!m_decoded->Lock(0, &data, &pitch))
        return; // the previous frame's contents stay
    // The decoder holds the last frame for times past the animation's end,
    // so no frame outside it is read.
    std::vector<uint8_t> frame(size_t(width) * height, 0);
    float transform[16];
    Core::Matrix44 frameMatrix;
    if (m_animation->Decode(time, frame.data(), transform))
        std::memcpy(frameMatrix.Data(), transform, sizeof(transform));
    // Rows are copied singly because the pitch may exceed the width: with width 100 and pitch 256,
    // row 2 goes from byte 200 to byte 512.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(data) + size_t(y) * pitch, frame.data() + size_t(y) * width, width);
    m_decoded->Unlock(0);
    m_lightmapTransform = frameMatrix * TextureBias();
}

void ApplyBakedLightmapNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                            Scenegraph::BaseRenderManager* manager)
{
    // Put back at the end so that siblings see the outer texture again. A disabled node leaves the
    // outer texture in place for its children too.
    void* const saved = context->m_subtreeTexture;
    if (m_enabled) {
        if (m_applyType == kDiffuseLightmap)
            context->m_subtreeTexture = m_currentLightmap;
        else if (m_applyType == kDiffuseProjectedLightmap)
            context->m_subtreeTexture = nullptr;
    }
    BaseNode::RenderChildren(parent, context, manager);
    context->m_subtreeTexture = saved;
}

} // namespace Tessarine::Fwd
