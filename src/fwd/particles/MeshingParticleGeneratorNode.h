#pragma once
// Turns a procedural meshing tree into a list of emission cells: cells of a
// fine grid of 256 x 256 x 256 spanning a box that lie inside the shape or
// in its surface band, each with an opacity. A coarse grid of 16 x 16 x 16
// is evaluated everywhere; only cells that straddle the surface are refined
// 4 and then 16 times finer, and cells found wholly inside at a coarser
// level enter the list once, at their centre. The finer levels are
// dispatched from counts the GPU writes, so no count reaches the CPU.
//
// The node is a meshing root: the working effect is its generator's,
// compiled from the effect in use behind the distance function of the
// tree below the root it is given. The procedural emitter embeds it, calls
// UpdateEmissionCells each frame and reads the lists it leaves.
//
// Capacities: level-0 list 4,096 cells, level-1 list 262,144, emission
// cells 8,388,608 (32 MiB). Appends past a list's end are dropped and its
// count is bounded before it is used.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RenderTarget;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class NoiseTextures;

class MeshingParticleGeneratorNode : public MeshingBaseRootNode {
public:
    static constexpr uint32_t kCoarseSize = 16;
    static constexpr uint32_t kFineSize = kCoarseSize * 16;
    static constexpr uint32_t kCoarseCells = kCoarseSize * kCoarseSize * kCoarseSize;
    static constexpr uint32_t kLevel1Capacity = kCoarseCells * 64;
    static constexpr uint32_t kEmissionCellCapacity = kCoarseCells * 2048;
    static constexpr float kMinAlphaDistanceScale = 0.001f;

    MeshingParticleGeneratorNode();
    ~MeshingParticleGeneratorNode() override;

    // Returns the four lists to the render-target cache.
    void ReleaseFrameResources() override;

    // The per-frame entry: rebuilds the working effect when the tree below
    // root changed, then lists the emission cells of the box (the
    // transform of [-1, 1]^3). Nothing without an effect or a root: the
    // lists of the last generation stay.
    void UpdateEmissionCells(RenderContext* context, const Core::Matrix44& box, float alphaDistanceScale,
                             Scenegraph::BaseNode* root);
    // Optional passes over the particles born this frame, run when the
    // working effect has "EvaluateParticleColour" or
    // "EvaluateParticleLightingTexture" (the built-in one has neither).
    void EvaluateParticleColour(RenderContext* context, D3D11::StructuredBuffer* positionLife,
                                D3D11::StructuredBuffer* colour, D3D11::StructuredBuffer* newIndices,
                                float shadowOpacity);
    void EvaluateParticleLighting(RenderContext* context, D3D11::RenderTarget* lighting, uint32_t samples,
                                  D3D11::StructuredBuffer* positionLife, D3D11::StructuredBuffer* newIndices,
                                  float shadowOpacity);

    // The effect whose source the working effect is compiled from; null
    // restores the class's.
    void SetShader(BaseShader* shader) { m_shaderInUse = shader; }
    BaseShader* GetShaderInUse() const { return m_shaderInUse; }
    // The compiled tree, or null.
    BaseShader* GetWorkingShader() const { return m_generator.GetShader(); }

    // Emission cells: one uint each, x, y, z of the fine cell and the
    // opacity in its bytes. The count buffer holds 4 uint; element 0 is the
    // number of emission cells (bounded by the list's length).
    D3D11::StructuredBuffer* GetEmissionCellList() const { return m_emissionCells; }
    D3D11::StructuredBuffer* GetEmissionCellCount() const { return m_emissionCount; }
    const Core::Matrix44& GetGridToWorld() const { return m_gridToWorld; }

private:
    void Generate(RenderContext* context, const Core::Matrix44& box, float alphaDistanceScale,
                  Scenegraph::BaseNode* root);
    void SetLevelConstants(RenderContext* context, BaseShader* shader, uint32_t scale);
    // Bounds list k's count and writes one group per listed cell into the
    // argument buffer.
    void PrepareLevelArguments(RenderContext* context, BaseShader* shader, uint32_t list, uint32_t capacity);
    // One group per cell of the level list (1 or 2), on the grid that many
    // times finer than the coarse one.
    void RunIndirectLevel(RenderContext* context, BaseShader* shader, const char* technique, uint32_t list,
                          uint32_t scale);
    void ReturnLists();
    // The working effect with the inputs both new-particle passes share
    // and the argument words of one thread per new particle; null when
    // the effect lacks the technique.
    BaseShader* BeginNewParticlePass(const char* technique, D3D11::StructuredBuffer* positionLife,
                                     D3D11::StructuredBuffer* newIndices, float shadowOpacity);

    BaseShader* m_shaderInUse = nullptr;   // not owned
    BaseShader* m_defaultShader = nullptr; // one reference on the class's
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_arguments;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCall;
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    // Borrowed from the render-target cache; the last generation's.
    D3D11::StructuredBuffer* m_level0List = nullptr;
    D3D11::StructuredBuffer* m_level1List = nullptr;
    D3D11::StructuredBuffer* m_emissionCells = nullptr;
    D3D11::StructuredBuffer* m_emissionCount = nullptr;
    Core::Matrix44 m_gridToWorld;
};

} // namespace Tessarine::Fwd
