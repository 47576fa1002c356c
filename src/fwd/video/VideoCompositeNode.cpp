/*
 * Draws the chain's image together with the textures of the linked sources into a target taken
 * from the render target cache. Render passes control to the base class only while the node is
 * enabled. ProcessImage resolves the links, gathers the textures they deliver and then takes one
 * of three paths: copy to alpha, the composite of mode 0, or one blend per source, with the two
 * static helpers choosing the blend call. On an early return outColour stays as the caller set it.
 */
#include "fwd/video/VideoCompositeNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoCompositeNodeListed =
        Scenegraph::ListParameterTable("VideoCompositeNode", kVideoCompositeNodeParameters);

} // namespace

int32_t VideoCompositeNode::BlendTargetMode(int32_t blendMode)
{
    return blendMode >= 1 && blendMode <= 3 ? blendMode : -1;
}

// Modes 4 to 8 become formulas 5 to 9 and modes 9 to 13 become formulas 0 to 4: mode 6 gives 7,
// mode 11 gives 2. No mode has a pass both here and in BlendTargetMode.
int32_t VideoCompositeNode::BlendWithModeFormula(int32_t blendMode)
{
    if (blendMode >= 4 && blendMode <= 8) return blendMode + 1;
    if (blendMode >= 9 && blendMode < kBlendModes) return blendMode - 9;
    return -1;
}

void VideoCompositeNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (m_enabled) VideoProcessingBaseNode::Render(context, manager);
}

int32_t VideoCompositeNode::GetImageInputs(Scenegraph::NodeList& out)
{
    const uint32_t before = out.GetCount();
    for (uint32_t i = 0; i < m_compositeSource.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_compositeSource.GetNode(i);
        if (node && node->IsKindOf(VideoProcessingBaseNode::kTypeId)) out.PushBack(node);
    }
    VideoProcessingBaseNode::GetImageInputs(out);
    // The base class appends to the same list, so the growth of the list counts both its nodes and
    // the ones added above.
    return int32_t(out.GetCount() - before);
}

int32_t VideoCompositeNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_compositeSource);
    return 1 + VideoProcessingBaseNode::GetNodeInputs(out);
}

VideoCompositeNode::VideoCompositeNode() { Scenegraph::NameParameters(*this, kVideoCompositeNodeParameters); }

void VideoCompositeNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                      D3D11::RenderTarget* inColour)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!inColour || !cache) return;
    // Chain children are not drawn by the scene: the request for the
    // linked images is made here, and they are kept from the next run on.
    m_compositeSource.Resolve();
    // Links without a texture are skipped, so the front entry is the first link that delivered
    // one, not necessarily link 0.
    std::vector<D3D11::Texture*> sources;
    for (uint32_t i = 0; i < m_compositeSource.GetNumLinks(); ++i)
        if (D3D11::Texture* texture = m_compositeSource.GetLinkTexture(i, context, nullptr)) sources.push_back(texture);
    // Without a source the chain passes its image on.
    if (sources.empty()) return;

    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(inColour->GetWidth()), int32_t(inColour->GetHeight()),
                                                         Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!target) return;
    VisionProcessingUtils& vision = GetVisionUtils();
    D3D11::Texture* input = inColour->GetTexture();
    // This switch comes before the blend mode: when it is set, neither the mode nor the amount is
    // read.
    if (m_copyToAlphaChannel) {
        vision.CopyToAlpha(target, input, sources.front(), context);
        outColour = target;
        return;
    }
    const float amount = m_blendAmount.GetValue();
    if (m_blendMode == 0) {
        // Every pass starts again from the input: the last source decides.
        for (D3D11::Texture* source : sources)
            vision.CopyComposite(target, input, source, context, amount, m_useAlphaChannel != 0, m_colour0,
                                 m_colour1);
        outColour = target;
        return;
    }
    // The blends draw onto the target, so it has to hold the input first; each source then lands
    // on the result of the one before. A mode outside 0 to 13 finds no pass and leaves this plain
    // copy as the output.
    vision.CopyTarget(target, input, context, false, false);
    // The amount takes the place of the first colour's fourth component.
    const float colour[4] = {m_colour0[0], m_colour0[1], m_colour0[2], amount};
    const int32_t engineMode = BlendTargetMode(m_blendMode);
    const int32_t formula = BlendWithModeFormula(m_blendMode);
    for (D3D11::Texture* source : sources) {
        if (engineMode >= 0)
            vision.BlendTarget(target, source, context, engineMode, colour);
        else if (formula >= 0)
            vision.BlendWithMode(target, source, context, formula, colour);
    }
    outColour = target;
}

} // namespace Tessarine::Fwd
