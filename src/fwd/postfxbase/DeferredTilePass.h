#pragma once
// The frame of a compute effect that works on a deferred layer's samples
// after its lights: the layer's G-buffer, tile records, sample surfaces and
// material records are bound on the effect, with the layer's per-sample
// lighting writable (RWLIGHTINGMSAABUFFER) and its sample count
// (GBUFFERSAMPLECOUNT). An "analyse" technique (one thread per tile record)
// appends the records that need the work to RWACTIVETILEBUFFER; the work
// techniques then run one group of 8 x 8 threads per listed record, the list
// bound as ACTIVETILEBUFFER. The list goes back to the cache with the pass.

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;
struct DeferredLayerTiles;

class DeferredTilePass {
public:
    DeferredTilePass(BaseShader* effect, RenderContext* context, RenderManager* manager, RenderLayer* layer);
    ~DeferredTilePass();
    DeferredTilePass(const DeferredTilePass&) = delete;
    DeferredTilePass& operator=(const DeferredTilePass&) = delete;

    // The layer has tile records, surfaces and lighting, and the effect the
    // device to run on.
    bool IsReady() const { return m_tiles != nullptr; }
    DeferredLayerTiles* GetTiles() const { return m_tiles; }

    // Runs `technique` with one thread per tile record (64 to a group).
    bool RunOverRecords(const char* technique);
    // The active list from `analyse`, its group counts written into
    // `arguments` (made on first use, owned by the caller); false without
    // the technique or the list.
    bool ListActiveTiles(D3D11::DrawIndirectArgumentBuffer*& arguments, const char* analyse);
    // `technique` once per listed tile; false when the effect lacks it.
    bool RunOverActiveTiles(const char* technique);
    // The list, then `apply` over it.
    bool Run(D3D11::DrawIndirectArgumentBuffer*& arguments, const char* analyse, const char* apply);

private:
    BaseShader* m_effect;
    RenderContext* m_context;
    DeferredLayerTiles* m_tiles = nullptr;
    D3D11::StructuredBuffer* m_active = nullptr; // borrowed
    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr;
};

} // namespace Tessarine::Fwd
