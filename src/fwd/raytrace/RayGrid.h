#pragma once
// The triangles of one object layer sorted into a 32 x 32 x 32 grid over the
// layer's box (grown by 0.05 on every side), for ray-tracing effects. The
// cells are filled on the GPU by the current effect's histopyramid
// techniques ("RenderTriangleCounts", "RenderHistopyramidCellCounts",
// "HistopyramidCountDown", "HistopyramidCountUp", "FillCellIndices",
// "OptimiseTriangleCells"; the engine's own are in "RayGridShader.fx"); a
// technique the effect lacks skips its step. The cell buffers of the last
// GenerateRayGrid are kept until the next one.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/raytrace/HistopyramidCells.h"
#include "fwd/raytrace/LayerTriangles.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class RayGrid {
public:
    static constexpr uint32_t kResolution = 32;

    RayGrid();
    ~RayGrid();
    RayGrid(const RayGrid&) = delete;
    RayGrid& operator=(const RayGrid&) = delete;

    // Triangulates the layer (moved by the transform) and uploads the vertex
    // and triangle buffers and the material constant buffer. False when the
    // upload fails.
    bool Build(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform);
    // The same from placed positions and three indices per triangle; the box
    // is that of the positions.
    bool Build(const float* positions, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount);
    // The grid construction with the current effect; nothing without one.
    void GenerateRayGrid(RenderContext* context);

    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect.Get(); }

    const LayerTriangles& GetTriangles() const { return m_triangles; }
    // Grid space: the grown box maps onto [0, 1]^3.
    const Core::Matrix44& GetGridTransform() const { return m_gridTransform; }
    // 16 x the smallest power of two not below the triangle count.
    uint32_t GetIndexCapacity() const { return m_indexCapacity; }

    D3D11::StructuredBuffer* GetVertexBuffer() const { return m_vertexBuffer.Get(); }
    D3D11::StructuredBuffer* GetTriangleBuffer() const { return m_triangleBuffer.Get(); }
    D3D11::ConstantBuffer* GetMaterialBuffer() const { return m_materialBuffer.Get(); }
    D3D11::StructuredBuffer* GetPyramid() const { return m_cells.m_pyramid; }
    D3D11::StructuredBuffer* GetCellOffsets() const { return m_cells.m_offsets; }
    D3D11::StructuredBuffer* GetCellOccupancy() const { return m_cells.m_occupancy; }
    D3D11::StructuredBuffer* GetCellIndices() const { return m_cells.m_indices; }
    D3D11::StructuredBuffer* GetOptimisedOccupancy() const { return m_cells.m_optimisedOccupancy; }
    D3D11::StructuredBuffer* GetOptimisedIndices() const { return m_cells.m_optimisedIndices; }

private:
    bool Upload();

    LayerTriangles m_triangles;
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    Core::Matrix44 m_gridTransform;
    uint32_t m_indexCapacity = 0;
    Core::Ref<BaseShader> m_effect;
    Core::Ref<D3D11::StructuredBuffer> m_vertexBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_triangleBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_materialBuffer;
    HistopyramidCells m_cells;
};

} // namespace Tessarine::Fwd
