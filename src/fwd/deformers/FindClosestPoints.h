#pragma once
// The closest-point grid: a GPU helper that, rebuilt every frame from the
// live particles of a particle system or the vertices of an object, lets a
// kernel find a few points near any position. A build gathers the usable
// points into an active point list (world position and colour, 32 bytes a
// point: ActivePoint below) with their bounds, and fills a 64 x 64 x 64
// grid over the bounds whose cells each hold four point indices, nearest
// first (0xFFFFFFFF: none). A kernel maps a position into the grid
// (t = saturate((p - A) / (B - A)) per axis with the two corners of the
// bounds buffer, cell = min(int(t x 64), 63)) and reads the cell's four
// candidates. The cells are approximate: each lists the nearest of its own
// group's candidates, not always the four nearest of all points.
//
// The results of a build stay borrowed until the next build or the end of
// the instance; read them with the getters or bind them with BindResults
// (GRIDSIZE, CELLBUFFER, ACTIVEPOINTBUFFER, ACTIVEPOINTCOUNTBUFFER,
// BOUNDSBUFFER). Users: the point deformer and the particle point affector.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ClassEffectHolder;
class ParticleGPUBufferSet;
class RenderContext;

class FindClosestPoints {
public:
    static constexpr uint32_t kGridDimension = 64;
    // The most vertices of a mesh the active list holds.
    static constexpr uint32_t kMaxMeshPoints = 16384;
    static constexpr uint32_t kEmptyCandidate = 0xFFFFFFFFu;

    // An entry of the active point list.
    struct ActivePoint {
        float m_position[3];
        float m_pad;
        float m_colour[4];
    };

    FindClosestPoints();
    ~FindClosestPoints();
    FindClosestPoints(const FindClosestPoints&) = delete;
    FindClosestPoints& operator=(const FindClosestPoints&) = delete;

    // The particles whose life is at least 0 and whose shaded alpha is
    // above 0.0001. Nothing is built without an effect or for a system
    // without particle buffers; the results are then empty.
    void BuildFromParticles(RenderContext* context, ParticleGPUBufferSet* particles);
    // The vertices below the count buffer's first value (every vertex when
    // there is none) whose colour alpha is above 0 (all of them without
    // colours; packed words or float4 records), placed by world; the first
    // kMaxMeshPoints of them.
    void BuildFromMesh(RenderContext* context, D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* colours,
                       D3D11::StructuredBuffer* vertexCount, const Core::Matrix44& world);

    // Sets GRIDSIZE (unsigned), CELLBUFFER, ACTIVEPOINTBUFFER,
    // ACTIVEPOINTCOUNTBUFFER and BOUNDSBUFFER on a user's effect (null
    // resources while nothing is built).
    void BindResults(BaseShader* effect) const;

    uint32_t GetGridDimension() const { return kGridDimension; }
    D3D11::VolumeTexture* GetCellGrid() const { return m_cells; }
    D3D11::StructuredBuffer* GetActivePointBuffer() const { return m_activePoints; }
    D3D11::StructuredBuffer* GetActiveCountBuffer() const { return m_activeCount; }
    // Eight words: 0-2 corner A, 3-5 corner B (floats after a build).
    D3D11::StructuredBuffer* GetBoundsBuffer() const { return m_bounds; }

    // An effect used instead of the class's ("Find Shader"); null returns
    // to the class effect.
    void SetEffect(BaseShader* effect);

private:
    // Returns the resources of the previous build to the cache.
    void ReleaseResults();
    BaseShader* GetEffect();
    // Opens the timer section, borrows and clears an active list of
    // capacity points and the bounds, binds the grid's constants and runs
    // the gathering technique over count elements, then FinishBuild; the
    // sources are bound already.
    void Gather(RenderContext* context, BaseShader* effect, const char* technique, uint32_t capacity, uint32_t count);
    // Count, bounds and cells after a gather; closes the timer sections.
    void FinishBuild(RenderContext* context, BaseShader* effect);

    std::unique_ptr<ClassEffectHolder> m_classEffect; // one reference on the shared effect
    Core::Ref<BaseShader> m_effect;
    D3D11::VolumeTexture* m_cells = nullptr;
    D3D11::StructuredBuffer* m_activePoints = nullptr;
    D3D11::StructuredBuffer* m_activeCount = nullptr;
    D3D11::StructuredBuffer* m_bounds = nullptr;
    bool m_reportedTooManyPoints = false;
};

} // namespace Tessarine::Fwd
