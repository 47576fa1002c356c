#pragma once
// The CPU side of the game-level light baker's layout: the scan grid over
// the level, the 96 orthographic bake-set views, the packing of the bake
// sets into one light-map atlas, the split of shared vertices per bake set
// with their light-map coordinates, and the LogLuv encoding of the 8-bit
// light-map texels.

#include "core/math/Matrix44.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Fwd {

namespace GameplayBake {

constexpr uint32_t kBakeSetCount = 96;
// Bake set index 94 (number 95) takes every active triangle no earlier
// view claimed.
constexpr uint32_t kCatchAllBakeSet = 95;
constexpr uint32_t kMaxPackAttempts = 100;
constexpr uint32_t kMaxLightmapSize = 4096;

// The scan grid: columns x rows, always 64 positions, stretched along the
// level's longer side (8 x 8, 16 x 4 or 4 x 16).
void ChooseScanGrid(const float boundsMin[3], const float boundsMax[3], uint32_t& columns, uint32_t& rows);

// The scan view at ground position (u, v) in [0, 1]^2 and height t in
// [0, 1]: a camera inside the level, its eye over the bounds' x and z (10%
// in from their sides) at a quarter to three quarters of their height, each
// range at least half the level's largest extent (so that a flat or thin
// level is seen from off its plane), looking level along the heading
// t x 240 degrees with a field of view of 120 degrees; t = 0, 0.5 and 1
// see all around.
Core::Matrix44 ScanViewProjection(float u, float v, float t, const float boundsMin[3], const float boundsMax[3],
                                  float aspect);
// The eye of that view.
void ScanEye(float u, float v, float t, const float boundsMin[3], const float boundsMax[3], float eye[3]);

// The view direction and up vector of bake set index i (0 to 95).
void BakeSetDirection(uint32_t index, float direction[3], float up[3]);
// The orthographic view-projection of bake set index i over the bounds.
Core::Matrix44 BakeSetViewProjection(uint32_t index, const float boundsMin[3], const float boundsMax[3]);

// A node of the rectangle packer (texels, x1 and y1 exclusive).
struct LightmapPackNode {
    int32_t m_rect[4] = {0, 0, 0, 0};
    int32_t m_id = -1;
    std::unique_ptr<LightmapPackNode> m_left;
    std::unique_ptr<LightmapPackNode> m_right;

    // The leaf that takes a w x h rectangle (its id set), or null.
    LightmapPackNode* Insert(int32_t w, int32_t h, int32_t id);
};

struct BakeSetLayout {
    Core::Matrix44 m_viewProjection;
    float m_projectedMin[2] = {0, 0};
    float m_projectedSize[2] = {0, 0};
    float m_atlasOffset[2] = {0, 0};
    float m_atlasScale[2] = {0, 0};
    int32_t m_bakeSet = -1;
    float m_area = 0.0f;
};

struct AtlasLayout {
    std::vector<BakeSetLayout> m_layouts; // largest area first
    std::array<int32_t, kBakeSetCount> m_layoutIndex{};
    uint32_t m_attempts = 0;
    bool m_packed = false;
};

// One triangle of the level in world space with its bake-set number (0
// none, else 1 to 96).
struct BakeTriangle {
    float m_corners[3][3];
    uint32_t m_bakeSet = 0;
};

// Measures each bake set's projected box, sorts by area and packs the
// rectangles into a width x height atlas, shrinking them by 0.9 up to 100
// times. m_packed false: nothing fitted, the layouts hold their projected
// extents and must not be baked into.
AtlasLayout LayoutBakeSets(const std::vector<BakeTriangle>& triangles,
                           const std::array<Core::Matrix44, kBakeSetCount>& viewProjections, uint32_t width,
                           uint32_t height);

// The light-map coordinate of a world position in a bake set's rectangle
// ((0, 0) for a bake set without a layout).
void LightmapCoordinate(const AtlasLayout& atlas, uint32_t bakeSetNumber, const float position[3], float uv[2]);

// A geometry rebuilt for the light map: one vertex per (source vertex, bake
// set) pair, indices per kept triangle.
struct BakedGeometry {
    std::vector<uint32_t> m_sourceVertex; // per output vertex
    std::vector<uint32_t> m_bakeSet;      // per output vertex, the number 1 to 96
    std::vector<float> m_lightmapUV;      // 2 per output vertex
    std::vector<uint32_t> m_indices;      // 3 per kept triangle
    std::vector<uint32_t> m_sourceTriangle;
};

// Splits the vertices a geometry shares between triangles of different
// bake sets. triangleBakeSets holds each triangle's bake-set number, 0 for
// a triangle that is dropped; positions (3 floats per vertex) are world
// space.
BakedGeometry BuildBakedGeometry(const AtlasLayout& atlas, const std::vector<float>& positions,
                                 const std::vector<uint32_t>& indices, const std::vector<uint32_t>& triangleBakeSets);

// LogLuv in 8-bit RGBA, as the light-map texels store it, and back.
std::array<float, 4> EncodeLogLuv(const float rgb[3]);
std::array<float, 3> DecodeLogLuv(const float texel[4]);

} // namespace GameplayBake

} // namespace Tessarine::Fwd
