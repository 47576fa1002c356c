/*
 * Bakes the child post-process nodes into one colour look-up table, so the layer needs a single
 * draw however many grades there are. ProcessLattice runs the children over a small image of
 * sample colours, a compute pass copies the result into a 1D or 3D table, and the table is then
 * applied to the layer. Tables come from the render target cache and are kept until ReleaseTables,
 * so calls of ProcessColourBuffer in between share one bake.
 */
#include "fwd/postfx/CombineColourGradesPostProcess.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_combineColourGradesPostProcessParametersListed =
        Scenegraph::ListParameterTable("CombineColourGradesPostProcess", kCombineColourGradesPostProcessParameters);

BaseShader* g_combineGradesEffect = nullptr;
namespace Gpu = Platform::Gpu;

void CombineGradesSetUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

void CombineGradesSetUAV(BaseShader* effect, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUnorderedAccessView(view);
}

} // namespace

CombineColourGradesPostProcess::CombineColourGradesPostProcess() : m_ownEffect(g_combineGradesEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kCombineColourGradesPostProcessParameters);
    m_ownEffect.Acquire();
}

CombineColourGradesPostProcess::~CombineColourGradesPostProcess()
{
    ReleaseTables();
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void CombineColourGradesPostProcess::ReleaseTables()
{
    // The volume table goes back through the cache's own list. If the cache is already gone, the
    // pointer is just dropped. Clearing it makes a second call harmless and tells
    // ProcessColourBuffer to bake again.
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (cache && m_table3D) cache->UnlockCacheEntry(cache->GetVolumeTextureList(), m_table3D);
    m_table3D = nullptr;
    PostEffectPasses::GiveBack(m_table1D);
}

void CombineColourGradesPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (!m_enabled) return;
    BasePostProcessNode::Render(context, manager);
    // Dropping the tables here makes the next bake use the children's new values; a kept table
    // would freeze an animated grade.
    ReleaseTables();
}

void CombineColourGradesPostProcess::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* context,
                                                    Scenegraph::BaseRenderManager* manager)
{
    context->PushNode(this);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child) continue;
        // Post-process children are only evaluated, which keeps their envelopes current without
        // letting them act on the layer themselves; ProcessLattice calls them later. Other
        // children render as usual.
        if (child->IsKindOf(BasePostProcessNode::kTypeId)) child->EvaluateHierarchy(this, context);
        else child->RenderHierarchy(this, context, manager);
    }
    context->PopNode();
}

void CombineColourGradesPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

void CombineColourGradesPostProcess::TileLayout(uint32_t tiles, uint32_t& across, uint32_t& down)
{
    across = down = 1;
    // Doubles the smaller side, width first, until the tiles fit: 32 goes through 2x1, 2x2, 4x2
    // and 4x4 to 8x4. A count that is no power of two leaves spare tiles, as 33 gives 8x8.
    while (across * down < tiles) {
        if (across <= down) across *= 2;
        else down *= 2;
    }
}

D3D11::RenderTarget* CombineColourGradesPostProcess::ProcessLattice(BaseShader* effect, const char* initialise,
                                                                    uint32_t width, uint32_t height,
                                                                    RenderContext* context)
{
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!cache) return nullptr;
    // Half-float texels let values outside 0 to 1 pass from one grade to the next, whatever format
    // the final table has.
    D3D11::RenderTarget* lattice =
            cache->GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    if (!lattice) return nullptr;
    PostEffectPasses::DrawPass(effect, initialise, GetFullScreenTriangle(), context, &lattice, 1);
    // The children work in order, each on the output of the one before. A child may replace the
    // target behind the reference, so the caller must unlock the returned pointer; the loop stops
    // if a child leaves none.
    for (uint32_t i = 0; i < GetNumChildren() && lattice; ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->IsKindOf(BasePostProcessNode::kTypeId))
            static_cast<BasePostProcessNode*>(child)->ProcessColourBuffer(lattice, context);
    }
    return lattice;
}

void CombineColourGradesPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache || !colourBuffer || !context || !IsEffectActive()) return;
    const float blend = m_blendAmount.GetValue();
    const float blend4[4] = {blend, blend, blend, blend};
    // A range below 1 is raised to 1, which also keeps 0 out of the division below. A range of 4
    // sends 4 and 0.25.
    const float range = std::max(m_maxRange.GetValue(), 1.0f);
    effect->SetFloat("MAXRANGE", range);
    effect->SetFloat("INVMAXRANGE", 1.0f / range);
    // The 8-bit format clips table entries to 0 to 1, so results above 1 survive only with m_hdr.
    const Gpu::Format format = m_hdr ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM;
    const bool greyscale = m_greyscaleInputOnly != 0;
    if (greyscale && !m_table1D) {
        // The entries span 0 to 1 with both ends included, so n entries have n - 1 steps: 32
        // entries would be 1/31 apart.
        effect->SetFloat("INVLUTSIZE", 1.0f / float(kLut1DSize - 1));
        CombineGradesSetUInt(effect, "LUTSIZE", kLut1DSize);
        CombineGradesSetUInt(effect, "LUTTILESX", kLutSize);
        CombineGradesSetUInt(effect, "LUTTILESY", kLutSize);
        // The samples fill a square of kLutSize by kLutSize, while the table they are copied to is
        // a single row.
        D3D11::RenderTarget* lattice = ProcessLattice(effect, "InitialiseColourTarget1D", kLutSize, kLutSize, context);
        if (lattice) {
            m_table1D = cache->GetTexture(kLut1DSize, 1, format, format, 1, true, format);
            D3D11::ShaderTechnique* copy = effect->GetTechnique("CreateColourLookup1D");
            if (m_table1D && copy) {
                effect->SetTexture("COLOURRENDERTARGET", lattice->GetTexture());
                PostEffectPasses::SetUAV(effect, "RWCUBELUT1DTEXTURE", m_table1D);
                effect->SetTechnique(copy);
                // One group is counted per 64 entries and the division drops any remainder, so
                // kLut1DSize should stay a multiple of 64: 1024 needs 16 groups.
                effect->DispatchAllPasses(*context, kLut1DSize / 64, 1, 1);
                // Direct3D 11 does not allow a resource to be bound for writing and reading at
                // once, so the table is released here before the look-up samples it. The cast
                // selects the texture overload.
                PostEffectPasses::SetUAV(effect, "RWCUBELUT1DTEXTURE", static_cast<D3D11::Texture*>(nullptr));
                effect->SetTexture("COLOURRENDERTARGET", nullptr);
            }
            // Reached whether or not the copy ran, so the lattice's cache lock is given back in
            // either case.
            cache->UnlockRenderTarget(lattice);
        }
        if (!m_table1D) return;
    } else if (!greyscale && !m_table3D) {
        uint32_t across = 0, down = 0;
        // Each tile holds one slice of the cube. For a size of 32, 8 by 4 tiles make a 256 by 128
        // lattice, which is 32 * 32 * 32 texels.
        TileLayout(kLutSize, across, down);
        effect->SetFloat("INVLUTSIZE", 1.0f / float(kLutSize - 1));
        CombineGradesSetUInt(effect, "LUTSIZE", kLutSize);
        CombineGradesSetUInt(effect, "LUTTILESX", across);
        CombineGradesSetUInt(effect, "LUTTILESY", down);
        D3D11::RenderTarget* lattice =
                ProcessLattice(effect, "InitialiseColourTarget", across * kLutSize, down * kLutSize, context);
        if (lattice) {
            m_table3D = cache->GetVolumeTexture(kLutSize, kLutSize, kLutSize, format, format, 1, true);
            D3D11::ShaderTechnique* copy = effect->GetTechnique("CreateColourLookup");
            if (m_table3D && copy) {
                effect->SetTexture("COLOURRENDERTARGET", lattice->GetTexture());
                CombineGradesSetUAV(effect, "RWCUBELUT3DTEXTURE", m_table3D->GetUnorderedAccessView());
                effect->SetTechnique(copy);
                // Groups cover 4 entries along each axis, so kLutSize must divide by 4; a size of
                // 32 takes 8 by 8 by 8 groups.
                effect->DispatchAllPasses(*context, kLutSize / 4, kLutSize / 4, kLutSize / 4);
                CombineGradesSetUAV(effect, "RWCUBELUT3DTEXTURE", nullptr);
                effect->SetTexture("COLOURRENDERTARGET", nullptr);
            }
            cache->UnlockRenderTarget(lattice);
        }
        // With no table the layer passes unchanged, and the next call tries the bake again.
        if (!m_table3D) return;
    }
    // The lattice's children may have bound their own values on this
    // effect's variables: the look-up's own are set again.
    effect->SetFloat("INVMAXRANGE", 1.0f / range);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLENDAMOUNT")) p->SetFloat4(blend4);
    effect->SetTexture("INPUTBUFFER", colourBuffer->GetTexture());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CUBELUT3DTEXTURE")) p->SetVolumeTexture(m_table3D);
    effect->SetTexture("CUBELUT1DTEXTURE", m_table1D);
    DrawIntoNewTarget(effect, greyscale ? "ApplyLut1D" : "ApplyLut3D", colourBuffer, context);
    // The input and the tables belong to the cache and can be handed out again, so the shared
    // effect must not keep them bound.
    effect->SetTexture("INPUTBUFFER", nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CUBELUT3DTEXTURE")) p->SetVolumeTexture(nullptr);
    effect->SetTexture("CUBELUT1DTEXTURE", nullptr);
}

} // namespace Tessarine::Fwd
