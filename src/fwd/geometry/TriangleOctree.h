#pragma once
// The GPU acceleration structure the ray-tracing nodes share. It captures
// the triangles of a set of scene objects, in the frame of a box, into one
// triangle buffer, copies the scene's material textures into one texture
// array and sorts the triangles into a two-level grid: 64^3 coarse voxels,
// each occupied one owning a brick of 4^3 fine cells (a fine grid of 256
// per axis), each fine cell listing the triangles that overlap it.
//
// Grid space runs from 0 to 1 across the box on each axis; the box-to-world
// matrix B maps [-1, 1]^3 onto the box, grid-to-world is
// scale(2) * translate(-1) * B.
//
// Owners, once per frame: set the context's world matrix to B; to rebuild,
// ReleaseBuffers then Build; then UpdateObjectNodes or CollectSceneTextures;
// later, in their render job, BindToShader on their own effect before
// tracing. The structure stays valid until the next ReleaseBuffers. The
// colour texture array is kept from one capture to the next, so binding
// after CollectSceneTextures still finds it.
//
// Every large resource is borrowed from the device's render-target cache
// and handed back by ReleaseBuffers (owners call it before Build and at
// teardown; the destructor does it too).
//
// A capture larger than the triangle buffer is captured again into a buffer
// of the larger size within the same build. Bricks past the cell textures'
// 32,768 and slots past the index buffer leave their voxels empty and are
// logged once.

#include "core/math/Matrix44.h"
#include "core/system/DynamicArray.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseNode;
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;

class TriangleOctree {
public:
    // Sizes of the structure (shared with the effects).
    static constexpr uint32_t kVoxelResolution = 64;   // coarse voxels per axis
    static constexpr uint32_t kBrickSize = 4;          // fine cells per brick edge
    static constexpr uint32_t kFineResolution = kVoxelResolution * kBrickSize;
    static constexpr uint32_t kBaseOctreeLevelSize = 16;
    static constexpr uint32_t kNumOctreeLevels = 4;
    static constexpr uint32_t kCellTextureWidth = 4096;
    static constexpr uint32_t kCellTextureHeight = 512;
    static constexpr uint32_t kMaxBricks = 256 * 128;            // bricks the cell textures hold
    // Slots of the cell triangle index buffer: 32 Mi, the most one storage
    // buffer binds on the GL devices we run on (128 MiB).
    static constexpr uint32_t kCellIndexCapacity = 0x2000000;
    static constexpr uint32_t kMinTriangleCapacity = 65536;
    static constexpr uint32_t kTriangleRecordSize = 96;          // bytes of one captured triangle
    static constexpr uint32_t kColourArraySize = 256;            // width and height of each slice
    static constexpr uint32_t kColourArraySlices = 16;
    static constexpr uint32_t kEmptyBrick = 0xFFFFFFFFu;
    static constexpr uint32_t kMetricsRingSize = 8;

    TriangleOctree();
    ~TriangleOctree();
    TriangleOctree(const TriangleOctree&) = delete;
    TriangleOctree& operator=(const TriangleOctree&) = delete;

    // Hands every borrowed buffer and texture back and forgets them.
    void ReleaseBuffers();

    // Captures the objects (the list when given, else the input's links,
    // else the manager's buffered capture elements) and, unless captureOnly,
    // voxelises them; compact packs the cell lists and fills the cell pixel
    // offset textures. The context's world matrix must hold B; it is
    // restored on return.
    void Build(RenderContext* context, RenderManager* manager, Scenegraph::NodeInput* objects,
               DynamicArray<Scenegraph::BaseNode*>* objectList, bool captureOnly, bool compact);

    // Sets every part of the structure on the effect, each only when the
    // effect declares its semantic.
    void BindToShader(BaseShader* effect);

    // World-to-grid from the context's world matrix (B).
    void SetGridTransform(RenderContext* context);
    // The same, and sets the transforms on the octree's own effect.
    void UpdateGridTransform(RenderContext* context);

    // The capture step of Build on its own.
    void CaptureScene(RenderContext* context, RenderManager* manager, Scenegraph::NodeInput* objects,
                      DynamicArray<Scenegraph::BaseNode*>* objectList);
    // Captures the node when it is an object node, then its descendants.
    void CaptureObjectTree(RenderContext* context, Scenegraph::BaseNode* node);
    // Marks the scene textures for copying at the next capture (the
    // render manager keeps no texture list: the list is the owner's).
    void CollectSceneTextures(RenderManager* manager);
    // The textures the materials refer to by index; the colour array holds
    // the first 16 (a missing one as a white slice) from the next capture.
    void SetSceneTextures(const DynamicArray<D3D11::Texture*>& textures);
    // Registers the objects' materials with the manager, then collects the
    // scene textures.
    void UpdateObjectNodes(RenderContext* context, Scenegraph::NodeInput* objects,
                           DynamicArray<Scenegraph::BaseNode*>* objectList);

    // ---- what owners and tests read
    const Core::Matrix44& GetWorldToGrid() const { return m_worldToGrid; }
    Core::Matrix44 GetGridToWorld() const;
    // Triangles the last capture drew, and those the octree holds (the
    // same unless even a grown buffer could not take them all).
    uint32_t GetCapturedTriangleCount() const { return m_capturedTriangleCount; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    D3D11::StructuredBuffer* GetTriangleBuffer() const { return m_triangleBuffer; }
    D3D11::TextureArray* GetColourTextureArray() const { return m_colourTextureArray; }
    D3D11::VolumeTexture* GetBrickIndexTexture() const { return m_brickIndexTexture; }
    D3D11::StructuredBuffer* GetCellTriangleIndexBuffer() const { return m_cellTriangleIndexBuffer; }
    D3D11::Texture* GetCellTriangleOffsetTexture() const { return m_cellTriangleOffsetTexture; }
    D3D11::Texture* GetCellTriangleCountTexture() const { return m_cellTriangleCountTexture; }
    D3D11::Texture* GetBrickReverseMapTexture() const { return m_brickReverseMapTexture; }
    D3D11::Texture* GetCellPixelOffsetTexture() const { return m_cellPixelOffsetTexture; }
    D3D11::Texture* GetCellReversePixelOffsetTexture() const { return m_cellReversePixelOffsetTexture; }
    // Changes whenever the buffers and cell textures are given back (and so
    // at every build): owners keep what they drew from the cell map while it
    // stands.
    uint64_t GetBuffersGeneration() const { return m_buffersGeneration; }
    uint32_t GetSceneTextureCount() const { return uint32_t(m_sceneTextures.GetCount()); }
    // Valid after a build that was not capture only.
    bool IsTraceable() const { return m_brickIndexTexture != nullptr; }
    // The effect Build uses; the shared one when none was set.
    BaseShader* GetEffect() const { return m_currentEffect; }
    void SetEffect(BaseShader* effect) { m_currentEffect = effect; }

    bool m_metricsEnabled = false;
    uint32_t m_metricTriangleCount = 0;
    uint32_t m_metricBrickCount = 0;
    uint32_t m_metricCellLinkCount = 0;
    uint32_t m_voxelResolution[3] = {kVoxelResolution, kVoxelResolution, kVoxelResolution};

private:
    void CopySceneTextures(RenderContext* context);
    void Voxelise(RenderContext* context, bool compact);
    void Compact(RenderContext* context, D3D11::StructuredBuffer* counters);
    // The triangle passes start threads for the slices and row parts the
    // largest triangle needs, measured on the GPU (null without the
    // techniques: the passes then cover the whole grid).
    D3D11::StructuredBuffer* MeasureTriangleRanges(RenderContext* context);
    void DispatchTrianglePass(RenderContext* context, const char* technique, D3D11::StructuredBuffer* extents,
                              uint32_t level, uint32_t resolution);
    // Runs a one-thread technique writing the dispatch arguments' twin and
    // copies them in; false when either is missing.
    bool WriteDispatchArguments(RenderContext* context, const char* technique);
    void ReadOverflowRecord();
    static void CopyBuffer(D3D11::StructuredBuffer* destination, D3D11::StructuredBuffer* source);
    void GenerateMetrics(RenderContext* context, RenderManager* manager);
    void DrawCaptureObjects(RenderContext* context, RenderManager* manager, Scenegraph::NodeInput* objects,
                            DynamicArray<Scenegraph::BaseNode*>* objectList);

    BaseShader* m_currentEffect = nullptr;
    BaseShader* m_sharedEffect = nullptr;
    Core::Matrix44 m_worldToGrid;
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr;
    D3D11::StructuredBuffer* m_levelCountBuffer = nullptr;
    D3D11::StructuredBuffer* m_levelOffsetBuffer = nullptr;
    D3D11::TextureArray* m_colourTextureArray = nullptr;
    uint32_t m_capturedTriangleCount = 0;
    uint32_t m_triangleCount = 0;
    D3D11::StructuredBuffer* m_cellTriangleIndexBuffer = nullptr;
    D3D11::Texture* m_cellTriangleOffsetTexture = nullptr;
    D3D11::Texture* m_cellTriangleCountTexture = nullptr;
    D3D11::Texture* m_brickReverseMapTexture = nullptr;
    D3D11::Texture* m_cellPixelOffsetTexture = nullptr;
    D3D11::Texture* m_cellReversePixelOffsetTexture = nullptr;
    D3D11::VolumeTexture* m_brickIndexTexture = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArguments = nullptr; // own
    D3D11::StructuredBuffer* m_metricsCounterCopy = nullptr;          // own
    D3D11::StructuredBuffer* m_overflowStaging = nullptr;             // own
    D3D11::StructuredBuffer* m_metricsRing[kMetricsRingSize] = {};
    uint32_t m_buildCounter = 0;
    uint64_t m_buffersGeneration = 0;
    DynamicArray<D3D11::Texture*> m_sceneTextures;
    bool m_sceneTexturesChanged = true;
    bool m_overflowRecorded = false;
};

} // namespace Tessarine::Fwd
