/*
 * Redraws the layer as a grid of tiles whose source positions, and optionally whose age in frames,
 * come from linked images. ProcessColourBuffer works out the grid, brings the frame history up to
 * date, feeds the effect and draws into a new target that takes the colour buffer's place. Without
 * delays one pass is enough; with them DrawDelayPasses draws once per delay step, each time with
 * that step's frame bound. Past frames come from a linked frame delay node or else from m_history,
 * whose targets stay locked in the render-target cache from one frame to the next. They must
 * therefore be released through ReleaseHistory.
 */
#include "fwd/postfx/RandomTilePostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Exists for its initialiser, which lists the parameter table during static initialisation; the
// value itself is not read.
[[maybe_unused]] const bool g_randomTilePostProcessParametersListed =
        Scenegraph::ListParameterTable("RandomTilePostProcess", kRandomTilePostProcessParameters);

BaseShader* g_randomTilesEffect = nullptr;

// An envelope value plus 0.5 cut to an unsigned integer (negative as 0).
uint32_t TileRounded(float value)
{
    // 2.4 becomes 2.9 and is cut to 2, while 2.5 becomes 3.
    const double v = double(value) + 0.5;
    // The negated test also catches NaN, which would pass a plain "v <= 0". The upper limit keeps
    // the conversion in range and leaves room for the sum of image and tile size in
    // ComputeTileGrid.
    if (!(v > 0.0)) return 0;
    return v >= double(1u << 30) ? (1u << 30) : uint32_t(v);
}

D3D11::RenderTargetCache* TileCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

RandomTilePostProcess::RandomTilePostProcess()
{
    m_frameDelayNode.AddAcceptedType(FrameDelayPostProcessNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kRandomTilePostProcessParameters);
    AcquireOwnEffect();
}

RandomTilePostProcess::~RandomTilePostProcess()
{
    // Done while the members are still alive, as the history slots hold locked cache targets that
    // nothing else here would return.
    ReleaseHistory(0);
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_randomTilesEffect);
}

BaseShader* RandomTilePostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect =
                TakeShared(g_randomTilesEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t RandomTilePostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {static_cast<Scenegraph::NodeInput*>(&m_randomisationXImage),
                                         static_cast<Scenegraph::NodeInput*>(&m_randomisationYImage),
                                         static_cast<Scenegraph::NodeInput*>(&m_delayOffsetImage),
                                         static_cast<Scenegraph::NodeInput*>(&m_imageSources), &m_frameDelayNode})
        out.PushBack(input);
    // The count must match the list above: five inputs of this class, then those of the base.
    return 5 + BasePostProcessNode::GetNodeInputs(out);
}

void RandomTilePostProcess::ReleaseFrameResources()
{
    ReleaseHistory(0);
    BasePostProcessNode::ReleaseFrameResources();
}

void RandomTilePostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

RandomTilePostProcess::TileGrid RandomTilePostProcess::ComputeTileGrid(uint32_t width, uint32_t height) const
{
    TileGrid grid;
    if (m_useTileCount) {
        grid.m_numTilesX = std::max(TileRounded(m_numTilesX.GetValue()), 1u);
        grid.m_numTilesY = std::max(TileRounded(m_numTilesY.GetValue()), 1u);
        // The division rounds down, so 7 tiles over 1920 pixels are 274 wide and leave 2 pixels
        // over. More tiles than pixels would give size 0; the minimum of 1 keeps the divisions
        // below valid.
        grid.m_tileSizeX = std::max(width / grid.m_numTilesX, 1u);
        grid.m_tileSizeY = std::max(height / grid.m_numTilesY, 1u);
    } else {
        grid.m_tileSizeX = std::max(TileRounded(m_tileSizeX.GetValue()), 1u);
        grid.m_tileSizeY = std::max(TileRounded(m_tileSizeY.GetValue()), 1u);
        // Rounded up to count a tile cut off by the edge: tiles of 100 pixels over 1920 give 20,
        // of which 19 are whole.
        grid.m_numTilesX = (width + grid.m_tileSizeX - 1) / grid.m_tileSizeX;
        grid.m_numTilesY = (height + grid.m_tileSizeY - 1) / grid.m_tileSizeY;
    }
    // A tile wider than the image leaves no whole tile: the source tiles
    // still wrap over one.
    grid.m_wholeTilesX = std::max(width / grid.m_tileSizeX, 1u);
    grid.m_wholeTilesY = std::max(height / grid.m_tileSizeY, 1u);
    return grid;
}

uint32_t RandomTilePostProcess::DelayCountOf(float delayRange)
{
    // Nearly a ceiling: 2.5 becomes 3.49 and gives 3, while 3 becomes 3.99 and stays 3. A fraction
    // below about 0.01 adds no further delay, so 0 gives 0.
    const double v = double(delayRange) + 0.99;
    if (!(v > 0.0)) return 0;
    return v >= double(1u << 30) ? (1u << 30) : uint32_t(v);
}

FrameDelayPostProcessNode* RandomTilePostProcess::GetFrameDelay() const
{
    Scenegraph::BaseNode* node = m_frameDelayNode.GetNumLinks() > 0 ? m_frameDelayNode.GetNode(0) : nullptr;
    // Only the first link counts, and its type is tested before the cast; another kind of node is
    // treated as no link.
    return node && node->IsKindOf(FrameDelayPostProcessNode::kTypeId) ? static_cast<FrameDelayPostProcessNode*>(node)
                                                                       : nullptr;
}

uint32_t RandomTilePostProcess::GetHistoryCount() const
{
    uint32_t count = 0;
    for (const D3D11::RenderTarget* slot : m_history) count += slot != nullptr;
    return count;
}

void RandomTilePostProcess::ReleaseHistory(uint32_t from)
{
    D3D11::RenderTargetCache* cache = TileCache();
    for (uint32_t i = from; i < kHistorySize; ++i) {
        if (m_history[i] && cache) cache->UnlockRenderTarget(m_history[i]);
        // Emptied so that a repeated call cannot unlock the same target twice.
        m_history[i] = nullptr;
    }
}

void RandomTilePostProcess::UpdateHistory(uint32_t count, D3D11::RenderTarget* input)
{
    const uint32_t kept = std::min(count, kHistorySize);
    if (kept == 0) {
        ReleaseHistory(0);
        return;
    }
    // The slots from the last kept one onwards are freed before the shift, which would otherwise
    // overwrite a locked target. With three kept, slot 2 and those above are released, 1 moves to
    // 2 and 0 to 1, leaving slot 0 for the new copy. A shorter delay range sheds its surplus slots
    // the same way.
    ReleaseHistory(kept - 1);
    for (uint32_t i = kept - 1; i > 0; --i) m_history[i] = m_history[i - 1];
    // The target now belongs to slot 1, or was released when one slot is kept. If no copy can be
    // made below, slot 0 stays empty and DrawDelayPasses bridges the gap.
    m_history[0] = nullptr;
    D3D11::RenderTargetCache* cache = TileCache();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!cache || !gpu) return;
    // CopyResource needs equal dimensions, sample count and compatible formats, so the copy takes
    // them all from the input. The input itself cannot be kept, because ProcessColourBuffer
    // unlocks it once the new image is drawn.
    D3D11::RenderTarget* copy = cache->GetRenderTarget(int32_t(input->GetWidth()), int32_t(input->GetHeight()),
                                                       input->GetFormat(), input->GetSampleCount());
    if (!copy) return;
    gpu->CopyResource(copy->GetTexture()->GetTexture(), input->GetTexture()->GetTexture());
    m_history[0] = copy;
}

void RandomTilePostProcess::DrawDelayPasses(BaseShader* effect, uint32_t delayCount, D3D11::Texture* source,
                                            RenderContext* context)
{
    BaseGeometry* triangle = GetFullScreenTriangle();
    D3D11::ShaderParam* input = effect->GetVariableBySemantic("INPUTBUFFER");
    FrameDelayPostProcessNode* delay = GetFrameDelay();
    // Delays past the frames that can differ all show the last frame: one
    // pass draws them together instead of one full pass each.
    const uint32_t frames = delay ? delay->GetDelayCount() : kOwnDelayFrames;
    // With a delay count of 20 and a linked node offering 8 frames, the passes run from 0 to 8,
    // and the last one covers delays 8 to 20.
    const uint32_t last = std::min(delayCount, frames);
    D3D11::Texture* frame = nullptr;
    for (uint32_t i = 0; i <= last; ++i) {
        D3D11::Texture* found = nullptr;
        if (delay) {
            const FrameDelayPostProcessNode::DelayedFrame* entry = i < frames ? delay->GetFrame(i) : nullptr;
            found = entry ? entry->m_texture : nullptr;
        } else if (i == 0) {
            found = source;
        } else if (i < kOwnDelayFrames && m_history[i - 1]) {
            found = m_history[i - 1]->GetTexture();
        }
        // A missing frame is replaced by the one from the pass before. Until a first frame is
        // found there is nothing to show, and the pass is skipped.
        if (found) frame = found;
        if (!frame) continue;
        if (input) input->SetTexture(frame);
        effect->SetInt("DELAYINDEX", int32_t(i));
        // First and last index are equal except in the final pass, which stretches to the full
        // delay count.
        effect->SetInt("DELAYLASTINDEX", int32_t(i == last ? delayCount : i));
        triangle->Render(context, effect);
        ++m_lastPassCount;
    }
}

void RandomTilePostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    if (!effect) return;
    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    const TileGrid grid = ComputeTileGrid(width, height);

    D3D11::Texture* randomX = m_randomisationXImage.GetTextureAndTransform(context, nullptr);
    D3D11::Texture* randomY = m_randomisationYImage.GetTextureAndTransform(context, nullptr);
    D3D11::Texture* delayImage = m_delayOffsetImage.GetTextureAndTransform(context, nullptr);
    FrameDelayPostProcessNode* frameDelay = GetFrameDelay();
    const uint32_t delayCount = DelayCountOf(m_delayRange.GetValue());

    // Own frames are kept only while they are needed: not without a delay or delay image, nor when
    // a linked node supplies them. m_showOffsets does not stop the recording, so the history is
    // current when that display is switched off.
    if (delayCount == 0 || !delayImage || frameDelay) ReleaseHistory(0);
    else UpdateHistory(delayCount, colourBuffer);

    D3D11::Texture* source = m_imageSources.GetNumLinks() > 0 ? m_imageSources.GetTextureAndTransform(context, nullptr)
                                                              : nullptr;
    // The layer's own image stands in when no source image is linked or the link yields no
    // texture.
    if (!source) source = colourBuffer->GetTexture();

    BindBlendParameters(effect);
    // Each parameter is looked up and tested, since an effect in the shader slot need not declare
    // them all.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TILESIZEX")) p->SetUInt(grid.m_tileSizeX);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TILESIZEY")) p->SetUInt(grid.m_tileSizeY);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NUMTILESX")) p->SetUInt(grid.m_numTilesX);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NUMTILESY")) p->SetUInt(grid.m_numTilesY);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NUMTILESX2")) p->SetUInt(grid.m_wholeTilesX);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("NUMTILESY2")) p->SetUInt(grid.m_wholeTilesY);
    effect->SetTexture("RANDOMISATIONXTEXTURE", randomX);
    effect->SetTexture("RANDOMISATIONYTEXTURE", randomY);
    effect->SetTexture("DELAYTEXTURE", delayImage);
    FeedParameters(effect, *this, kRandomTilePostProcessParameters);
    effect->SetInt("SHOWOFFSETS", m_showOffsets ? 1 : 0);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("USEASABSOLUTEPOSITIONS"))
        p->SetUInt(m_useAsAbsolutePositions ? 1u : 0u);

    D3D11::ShaderTechnique* technique = effect->GetTechnique(kTechnique);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = TileCache();
    BaseGeometry* triangle = GetFullScreenTriangle();
    // All that drawing needs is checked before a target is borrowed, so this return has none to
    // give back.
    if (!technique || !device || !cache || !triangle) return;
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(width), int32_t(height), colourBuffer->GetFormat(),
                                                         colourBuffer->GetSampleCount());
    if (!target) return;
    // The delay passes leave the pixels of delays they do not draw black;
    // a single pass writes every pixel.
    const bool delayed = delayCount > 0 && delayImage && !m_showOffsets;
    if (delayed) target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    // If the target cannot be set it goes straight back to the cache, and the caller keeps the
    // original image.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return;
    }
    effect->SetTechnique(technique);
    // Counts the draws of this call only; DrawDelayPasses adds one for each pass that had a frame.
    m_lastPassCount = 0;
    if (delayed) {
        effect->SetInt("DELAYACTIVE", 1);
        DrawDelayPasses(effect, delayCount, source, context);
    } else {
        effect->SetInt("DELAYACTIVE", 0);
        effect->SetTexture("INPUTBUFFER", source);
        triangle->Render(context, effect);
        m_lastPassCount = 1;
    }
    device->PopRenderTargets();
    // The inputs may go back to their owners: none stays bound.
    for (const char* semantic : {"INPUTBUFFER", "RANDOMISATIONXTEXTURE", "RANDOMISATIONYTEXTURE", "DELAYTEXTURE"})
        effect->SetTexture(semantic, nullptr);
    // The old buffer may have been the source, so it is unlocked only after the drawing and
    // unbinding are done. The caller takes over the lock on the new target.
    cache->UnlockRenderTarget(colourBuffer);
    colourBuffer = target;
}

} // namespace Tessarine::Fwd
