#pragma once
// The geometry voxeliser: renders the triangle meshes of an object layer
// into depth slices of a grid over the layer's bounds, compacts each slice
// on the GPU into a list of occupied cells and a 2 x 2 hierarchy of cell
// addresses, and joins all slices into one voxel buffer and one
// cell-address buffer.
//
// Voxel record (8 bytes): x | y << 16, slice | half(signed distance) << 16.
// Address record (16 bytes): the indices of the four children (2x, 2y),
// (2x + 1, 2y), (2x, 2y + 1), (2x + 1, 2y + 1) of the level below, or
// 0xFFFFFFFF; level-1 records point into the voxel buffer, higher ones to
// other address records. Record s of the address buffer is slice s's root.
//
// The result buffers are borrowed from the render-target cache and go back
// on Release (and when the generator is deleted). Main thread only.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::TessarineResource {
class ObjectLayer;
}

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
class TextureArray;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class VoxelGenerator {
public:
    // A texel is a voxel when its distance to the surface (in the -1..1
    // grid space) is below this.
    static constexpr float kVoxelDistance = 0.005f;
    static constexpr uint32_t kEmptyIndex = 0xFFFFFFFFu;

    VoxelGenerator();
    ~VoxelGenerator();
    VoxelGenerator(const VoxelGenerator&) = delete;
    VoxelGenerator& operator=(const VoxelGenerator&) = delete;

    // Gives back the result buffers and the shared effect and quad; a later
    // Generate takes them again.
    void Release();

    // Voxelises the layer's meshes into a grid of max(width, height)
    // squared by depth over its bounds grown by the margin. The trailing
    // flag is accepted for callers that pass one; it changes nothing.
    void Generate(RenderContext* context, TessarineResource::ObjectLayer* layer, uint32_t width, uint32_t height,
                  uint32_t depth, float margin, bool flag = false);

    // The compaction and joining alone, over slices already rendered: a
    // texture array of at least `depth` slices of width x width signed
    // distances (R32_FLOAT).
    void GenerateFromSlices(RenderContext* context, D3D11::TextureArray* slices, uint32_t width, uint32_t depth);

    // Compacts slice `slice` (array slice `arraySlice` of the bound slice
    // texture) into its voxel list and address list (both null when the
    // slice holds no voxel).
    void CompactSlice(D3D11::StructuredBuffer*& voxels, D3D11::StructuredBuffer*& addresses, RenderContext* context,
                      uint32_t slice, uint32_t arraySlice);

    // Levels of the per-slice index pyramid of a grid `width` texels wide.
    static int32_t LevelCount(uint32_t width);

    D3D11::StructuredBuffer* GetVoxelBuffer() const { return m_voxels; }
    D3D11::StructuredBuffer* GetCellAddressBuffer() const { return m_addresses; }
    uint32_t GetVoxelCount() const { return m_voxelTotal; }
    uint32_t GetAddressCount() const { return m_addressTotal; }
    int32_t GetLevelCount() const { return m_levelCount; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetDepth() const { return m_depth; }
    // The layer's space onto [0, 1]^3 over the grid box.
    const Core::Matrix44& GetSdfTransform() const { return m_sdfTransform; }
    TessarineResource::ObjectLayer* GetLayer() const { return m_layer; }

private:
    bool Begin(uint32_t width, uint32_t height, uint32_t depth);
    void BindSizes();
    void CompactGroup(RenderContext* context, D3D11::TextureArray* slices, uint32_t first, uint32_t count,
                      uint32_t arrayBase, D3D11::StructuredBuffer** voxelLists,
                      D3D11::StructuredBuffer** addressLists);
    void Join(RenderContext* context, D3D11::StructuredBuffer** voxelLists, D3D11::StructuredBuffer** addressLists);
    // The hidden counter of an append buffer, read back.
    uint32_t ReadCount(D3D11::StructuredBuffer* buffer);
    // A borrowed buffer holding the first `count` records of the source.
    D3D11::StructuredBuffer* CopyFirst(D3D11::StructuredBuffer* source, uint32_t count, uint32_t recordSize);
    void ReturnResults();

    D3D11::StructuredBuffer* m_voxels = nullptr;
    D3D11::StructuredBuffer* m_addresses = nullptr;
    int32_t m_levelCount = 0;
    D3D11::StructuredBuffer* m_sliceRoots = nullptr;
    uint32_t m_voxelTotal = 0;
    uint32_t m_addressTotal = 0;
    Core::Ref<D3D11::RawBuffer> m_countCopy;
    Core::Ref<D3D11::StructuredBuffer> m_readback;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
    TessarineResource::ObjectLayer* m_layer = nullptr;
    Core::Ref<BaseGeometry> m_quad;
    Core::Ref<BaseShader> m_effect;
    Core::Matrix44 m_sdfTransform;
};

} // namespace Tessarine::Fwd
