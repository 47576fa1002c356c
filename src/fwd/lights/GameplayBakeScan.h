#pragma once
// The visibility scan of the game-level light baker. The octree's triangles
// are drawn with their index as colour from a grid of viewpoints over the
// level (three views a position); per triangle the scan counts the pixels it
// covered where something was drawn (on screen) and those where it was the
// nearest (visible). A triangle with more than 2% of its covered pixels
// visible is active. Then the 96 orthographic bake-set views claim, in
// order, the active triangles that face them and are more than 90% visible
// in them; bake set 95 takes every triangle still active. The per-triangle
// results stay on the GPU until ReadBack.
//
// Owners call Start once the bounds and the light-map size are known, then
// Step once a frame with the octree built and its grid transform set, until
// IsComplete.

#include "core/math/Matrix44.h"
#include "fwd/lights/GameplayBakeLayout.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class TriangleOctree;

class GameplayBakeScan {
public:
    static constexpr uint32_t kPositionsPerStep = 4;
    static constexpr uint32_t kViewsPerPosition = 3;

    GameplayBakeScan() = default;
    ~GameplayBakeScan();
    GameplayBakeScan(const GameplayBakeScan&) = delete;
    GameplayBakeScan& operator=(const GameplayBakeScan&) = delete;

    // Forgets the results and starts a scan of columns x rows positions over
    // the bounds; the views are twice the light map's size.
    void Start(uint32_t columns, uint32_t rows, const float boundsMin[3], const float boundsMax[3],
               uint32_t lightmapWidth, uint32_t lightmapHeight);
    // Hands the per-triangle buffers back; the scan must be started again.
    void Release();

    // One frame's share: up to four scan positions; the step that completes
    // the last one also finds the active triangles and the bake sets, and
    // answers true. Nothing is drawn without an effect or a built octree.
    bool Step(RenderContext* context, TriangleOctree& octree, BaseShader* effect);

    // One view: the triangle indices, then the counts. In bake-set mode
    // only triangles facing the bake view's direction are drawn.
    void RenderTriangleIndices(RenderContext* context, TriangleOctree& octree, BaseShader* effect,
                               const Core::Matrix44& viewProjection, bool bakeSetMode);
    // The active triangles from the counts so far.
    void ComputeActive(RenderContext* context, TriangleOctree& octree, BaseShader* effect);
    // The 96 bake-set views over the active triangles.
    void ComputeBakeSets(RenderContext* context, TriangleOctree& octree, BaseShader* effect);

    // The per-triangle results (waits for the GPU): active 1 or 0, bake-set
    // number 0 (none) or 1 to 96, and the last view's pixel counts. False
    // before the results exist.
    struct Results {
        std::vector<uint32_t> m_active;
        std::vector<uint32_t> m_bakeSet;
        std::vector<uint32_t> m_visible;
        std::vector<uint32_t> m_onScreen;
    };
    bool ReadBack(Results& out) const;

    uint32_t GetPassesDone() const { return m_passesDone; }
    uint32_t GetTotal() const { return m_columns * m_rows; }
    // The scan positions are all done and the bake sets found.
    bool IsComplete() const { return m_started && m_passesDone > GetTotal(); }
    bool IsStarted() const { return m_started; }
    const std::array<Core::Matrix44, GameplayBake::kBakeSetCount>& GetBakeSetViews() const { return m_bakeSetViews; }

private:
    bool EnsureBuffers(uint32_t count);

    uint32_t m_columns = 8;
    uint32_t m_rows = 8;
    uint32_t m_passesDone = 0;
    uint32_t m_width = 0; // of the views
    uint32_t m_height = 0;
    uint32_t m_triangleCount = 0;
    bool m_started = false;
    float m_boundsMin[3] = {0, 0, 0};
    float m_boundsMax[3] = {0, 0, 0};
    std::array<Core::Matrix44, GameplayBake::kBakeSetCount> m_bakeSetViews;
    D3D11::StructuredBuffer* m_visible = nullptr; // borrowed
    D3D11::StructuredBuffer* m_onScreen = nullptr;
    D3D11::StructuredBuffer* m_active = nullptr;
    D3D11::StructuredBuffer* m_bakeSet = nullptr;
};

} // namespace Tessarine::Fwd
