/*
 * Runs compute techniques over a deferred layer's tiles, either over all tile records or only over
 * those an analyse technique picked. The constructor checks the layer's resources and binds them;
 * if something is missing, m_tiles stays null and every run method returns false. ListActiveTiles
 * fills an append buffer on the GPU and copies its count into indirect arguments, so the CPU never
 * reads the number back. RunOverActiveTiles dispatches with those arguments and therefore needs a
 * successful listing first. The destructor unbinds the buffers and returns the list.
 */
#include "fwd/postfxbase/DeferredTilePass.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

DeferredTilePass::DeferredTilePass(BaseShader* effect, RenderContext* context, RenderManager* manager,
                                   RenderLayer* layer)
    : m_effect(effect), m_context(context)
{
    DeferredRenderer* renderer = manager ? manager->GetDeferredRenderer() : nullptr;
    DeferredLayerTiles* tiles = renderer && layer ? renderer->GetLayerTiles(layer) : nullptr;
    if (!effect || !context || !tiles || !tiles->m_tileInfo || !tiles->m_tileCount || !tiles->m_pixelSampleInfo ||
        !tiles->m_sampleSurfaces || !tiles->m_lighting || !tiles->m_tileDispatch)
        return;
    // Set only once every resource is known to exist, so the other methods need test this one
    // pointer alone.
    m_tiles = tiles;
    renderer->BindGBuffer(context, layer, effect);
    renderer->BindTiles(effect, *tiles);
    OC::Bind(effect, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    // A recorded sample count of 0 is passed on as 1.
    OC::BindUInt(effect, "GBUFFERSAMPLECOUNT", std::max(tiles->m_samples, 1u));
    OC::Bind(effect, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);
}

DeferredTilePass::~DeferredTilePass()
{
    if (!m_tiles) return;
    // The effect outlives this pass, so its references are cleared before the list goes back to
    // the cache for others to borrow.
    for (const char* s : {"RWLIGHTINGMSAABUFFER", "RWACTIVETILEBUFFER", "ACTIVETILEBUFFER"}) OC::Bind(m_effect, s, nullptr);
    if (m_active) OC::GiveBack(m_active);
}

bool DeferredTilePass::RunOverRecords(const char* technique)
{
    if (!m_tiles || !OC::HasTechnique(m_effect, technique) || !m_effect->SetTechnique(m_effect->GetTechnique(technique)))
        return false;
    m_effect->DispatchAllPassesIndirect(*m_context, m_tiles->m_tileDispatch.Get());
    return true;
}

bool DeferredTilePass::ListActiveTiles(D3D11::DrawIndirectArgumentBuffer*& arguments, const char* analyse)
{
    if (!m_tiles || !OC::HasTechnique(m_effect, analyse)) return false;
    if (!arguments) {
        arguments = new D3D11::DrawIndirectArgumentBuffer();
        // A failed creation resets the caller's pointer to null, so the next call tries again
        // instead of using a half-made buffer.
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) {
            arguments->Release();
            arguments = nullptr;
            return false;
        }
    }
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // Room for every tile, since all of them may be active, and at least one entry for a layer
    // with none. The list is kept until the pass ends, so later listings reuse it.
    if (!m_active && cache) m_active = cache->GetStructuredBuffer(std::max(m_tiles->TileCount(), 1u), 4, true, true);
    if (!m_active) return false;
    // Without the reset a second listing would append behind the entries of the first.
    m_active->ResetCounter();
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("RWACTIVETILEBUFFER"))
        p->SetUnorderedAccessView(m_active->GetUnorderedAccessView());
    if (m_effect->SetTechnique(m_effect->GetTechnique(analyse)))
        m_effect->DispatchAllPassesIndirect(*m_context, m_tiles->m_tileDispatch.Get());
    // The list must stop being writable before it is bound for reading as ACTIVETILEBUFFER below;
    // Direct3D 11 does not allow both at once.
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("RWACTIVETILEBUFFER")) p->SetUnorderedAccessView(nullptr);
    if (!arguments->UpdateCountBuffer(m_active)) return false;
    m_arguments = arguments;
    OC::Bind(m_effect, "ACTIVETILEBUFFER", m_active);
    return true;
}

bool DeferredTilePass::RunOverActiveTiles(const char* technique)
{
    if (!m_tiles || !m_arguments || !OC::HasTechnique(m_effect, technique) ||
        !m_effect->SetTechnique(m_effect->GetTechnique(technique)))
        return false;
    m_effect->DispatchAllPassesIndirect(*m_context, m_arguments);
    return true;
}

bool DeferredTilePass::Run(D3D11::DrawIndirectArgumentBuffer*& arguments, const char* analyse, const char* apply)
{
    // The apply technique is not dispatched when the listing fails.
    return ListActiveTiles(arguments, analyse) && RunOverActiveTiles(apply);
}

} // namespace Tessarine::Fwd
