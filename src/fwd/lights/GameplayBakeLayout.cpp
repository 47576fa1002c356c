/*
 * Plans a light bake on the CPU: it builds the scan and bake-set views, packs the bake sets into
 * one atlas, and derives the geometry and texel encoding that go with it. LayoutBakeSets projects
 * the triangles through one matrix per bake set, sizes a rectangle for each and packs them with
 * LightmapPackNode. BuildBakedGeometry then takes that atlas and gets each new vertex's coordinate
 * from LightmapCoordinate, which repeats the same projection. Triangles carry bake-set numbers
 * from 1, with 0 meaning none, while layouts and matrices are indexed from 0. The functions keep
 * no state between calls.
 */
#include "fwd/lights/GameplayBakeLayout.h"

#include "core/math/Vector3.h"
#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessarine::Fwd::GameplayBake {

namespace {

const char* const kLayoutSource = "GameplayLightingNode";
constexpr float kFloatMax = 3.4028235e38f;

// A point through a view-projection, in projected coordinates (0 to 1 over
// the view).
void Project(const Core::Matrix44& m, const float p[3], float out[2])
{
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
    // A zero w is replaced by 1 to avoid dividing by zero. Neither axis is flipped below, so clip
    // (0, 0) gives (0.5, 0.5) and a larger clip y gives a larger second coordinate.
    const float w = c[3] != 0.0f ? c[3] : 1.0f;
    out[0] = c[0] / w * 0.5f + 0.5f;
    out[1] = c[1] / w * 0.5f + 0.5f;
}

// One packing attempt at scale s; true when every layout found a place
// (their rectangles are then written into them).
bool PackAt(std::vector<BakeSetLayout>& layouts, float s, uint32_t width, uint32_t height)
{
    LightmapPackNode root;
    root.m_rect[2] = int32_t(width);
    root.m_rect[3] = int32_t(height);
    // The tree owns its nodes through unique pointers, so these addresses hold while later inserts
    // split other nodes. Rectangles are written back only once every layout is placed.
    std::vector<const LightmapPackNode*> placed(layouts.size(), nullptr);
    for (size_t k = 0; k < layouts.size(); ++k) {
        // The eight top-down views get more texels per unit of extent.
        const float f = layouts[k].m_bakeSet >= 0 && layouts[k].m_bakeSet < 8 ? 1.5f : 1.0f;
        // On entry m_atlasScale holds the projected size, and s is texels per unit of it. The
        // extra 4 texels make a border of 2 on each side: size 0.5 at s = 1000 and f = 1.5 gives
        // 750 + 4 = 754, of which the loop below hands back the inner 750, starting 2 texels in.
        const int32_t w = int32_t(layouts[k].m_atlasScale[0] * s * f) + 4;
        const int32_t h = int32_t(layouts[k].m_atlasScale[1] * s * f) + 4;
        placed[k] = root.Insert(w, h, int32_t(k));
        if (!placed[k]) return false;
    }
    for (size_t k = 0; k < layouts.size(); ++k) {
        const int32_t* r = placed[k]->m_rect;
        layouts[k].m_atlasOffset[0] = float(r[0] + 2) / float(width);
        layouts[k].m_atlasOffset[1] = float(r[1] + 2) / float(height);
        layouts[k].m_atlasScale[0] = float(r[2] - r[0] - 4) / float(width);
        layouts[k].m_atlasScale[1] = float(r[3] - r[1] - 4) / float(height);
    }
    return true;
}

} // namespace

// Splits 64 views over the x and z extents; height plays no part. The grid is 8 x 8, or 16 x 4
// with the 16 along the longer side once that side is more than 1.9 times the shorter. Bounds of
// 40 by 10 have ratio 4 and give 16 columns and 4 rows; the loop then stops because across is
// below 5.
void ChooseScanGrid(const float boundsMin[3], const float boundsMax[3], uint32_t& columns, uint32_t& rows)
{
    const float hx = 0.5f * (boundsMax[0] - boundsMin[0]), hz = 0.5f * (boundsMax[2] - boundsMin[2]);
    const bool wide = hx > hz;
    const float longer = wide ? hx : hz, shorter = wide ? hz : hx;
    // A zero shorter side counts as an extreme ratio, and bounds with no extent at all count as
    // square.
    float ratio = shorter > 0.0f ? std::max(longer / shorter, 1.0f) : (longer > 0.0f ? kFloatMax : 1.0f);
    uint32_t along = 8, across = 8;
    while (ratio > 1.9f && across >= 5) {
        along *= 2;
        across /= 2;
        ratio *= 0.5f;
    }
    columns = wide ? along : across;
    rows = wide ? across : along;
}

// The floor of 1e-4 keeps the scan's eye ranges and clip planes from collapsing when the bounds
// are a single point.
static float LargestExtent(const float boundsMin[3], const float boundsMax[3])
{
    return std::max({boundsMax[0] - boundsMin[0], boundsMax[1] - boundsMin[1], boundsMax[2] - boundsMin[2], 1e-4f});
}

void ScanEye(float u, float v, float t, const float boundsMin[3], const float boundsMax[3], float eye[3])
{
    const float largest = LargestExtent(boundsMin, boundsMax);
    // Each axis's range about the bounds' centre, and where along it.
    const float along[3] = {0.1f + 0.8f * u, 0.25f + 0.5f * t, 0.1f + 0.8f * v};
    for (int k = 0; k < 3; ++k) {
        // Flat bounds still get a spread of eyes. For a 10 x 0 x 10 box centred on 0, the y
        // half-range is 2.5, so t from 0 to 1 moves the eye from -1.25 to 1.25, outside the box
        // itself.
        const float half = std::max(0.5f * (boundsMax[k] - boundsMin[k]), 0.25f * largest);
        const float centre = 0.5f * (boundsMin[k] + boundsMax[k]);
        eye[k] = centre - half + 2.0f * half * along[k];
    }
}

Core::Matrix44 ScanViewProjection(float u, float v, float t, const float boundsMin[3], const float boundsMax[3],
                                  float aspect)
{
    const float largest = LargestExtent(boundsMin, boundsMax);
    float eye[3];
    ScanEye(u, v, t, boundsMin, boundsMax, eye);
    // The view starts facing +z at t = 0 and turns as t grows. The target keeps the eye's height,
    // so the view direction stays level and cannot line up with the up vector.
    const float heading = t * 4.18879020f; // 240 degrees
    const Core::Vector3 from(eye[0], eye[1], eye[2]);
    const Core::Vector3 to(eye[0] + std::sin(heading), eye[1], eye[2] + std::cos(heading));
    Core::Matrix44 view;
    view.SetLookAt(to, from, Core::Vector3(0, 1, 0));
    Core::Matrix44 projection;
    // The field of view is 120 degrees. Both clip planes follow the size of the bounds: a largest
    // extent of 10 gives 0.01 and 40.
    projection.SetPerspectiveFovLH(2.09439510f, aspect > 0.0f ? aspect : 1.0f, 0.001f * largest, 4.0f * largest);
    return view * projection;
}

// Indices below 8 look straight down with +z as up, because +y would be parallel to the view. The
// rest look sideways with +y as up, picked by index % 4: 8 is +x, 9 is -z, 10 is -x, 11 is +z, and
// 12 starts again at +x.
void BakeSetDirection(uint32_t index, float direction[3], float up[3])
{
    static const float kSides[4][3] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    const float* d = index < 8 ? nullptr : kSides[index % 4];
    for (int k = 0; k < 3; ++k) {
        direction[k] = d ? d[k] : (k == 1 ? -1.0f : 0.0f);
        up[k] = d ? (k == 1 ? 1.0f : 0.0f) : (k == 2 ? 1.0f : 0.0f);
    }
}

Core::Matrix44 BakeSetViewProjection(uint32_t index, const float boundsMin[3], const float boundsMax[3])
{
    float d[3], up[3];
    BakeSetDirection(index, d, up);
    const Core::Vector3 centre(0.5f * (boundsMin[0] + boundsMax[0]), 0.5f * (boundsMin[1] + boundsMax[1]),
                               0.5f * (boundsMin[2] + boundsMax[2]));
    const float largest = std::max({boundsMax[0] - boundsMin[0], boundsMax[1] - boundsMin[1],
                                    boundsMax[2] - boundsMin[2]});
    // One scale serves both axes and all directions, so bake sets share the same size per world
    // unit. With a largest extent of 10 it is 0.2, and a point 5 units off centre lands on the
    // view's edge at 1.
    const float s = largest > 0.0f ? 2.0f / largest : 1.0f;
    const Core::Vector3 eye(centre.x - 200.0f * d[0], centre.y - 200.0f * d[1], centre.z - 200.0f * d[2]);
    Core::Matrix44 view;
    view.SetLookAt(centre, eye, Core::Vector3(up[0], up[1], up[2]));
    Core::Matrix44 projection;
    // An orthographic projection, so w stays 1. Depth 0 to 1 covers 500 units from the eye, which
    // stands 200 units back, putting the centre at 0.4.
    projection.SetRows(s, 0, 0, 0, 0, s, 0, 0, 0, 0, 0.002f, 0, 0, 0, 0, 1);
    return view * projection;
}

// Finds or cuts a free leaf of exactly w x h and marks it with id, which must not be negative
// because m_id >= 0 means taken. Returns null when nothing fits, and leaves the tree unchanged
// then, since a leaf is split only after it proved large enough.
LightmapPackNode* LightmapPackNode::Insert(int32_t w, int32_t h, int32_t id)
{
    LightmapPackNode* node = this;
    while (node) {
        if (node->m_left) {
            if (LightmapPackNode* found = node->m_left->Insert(w, h, id)) return found;
            return node->m_right->Insert(w, h, id);
        }
        const int32_t nodeW = node->m_rect[2] - node->m_rect[0], nodeH = node->m_rect[3] - node->m_rect[1];
        if (node->m_id >= 0 || nodeW < w || nodeH < h) return nullptr;
        if (nodeW == w && nodeH == h) {
            node->m_id = id;
            return node;
        }
        node->m_left = std::make_unique<LightmapPackNode>();
        node->m_right = std::make_unique<LightmapPackNode>();
        const int32_t* r = node->m_rect;
        int32_t* a = node->m_left->m_rect;
        int32_t* b = node->m_right->m_rect;
        // Cuts across the axis with more room left over, and the left child then matches the
        // request on that axis. Placing 30 x 20 in 100 x 100 first cuts off a 100 x 20 strip, then
        // the next pass cuts 30 x 20 from it.
        if (nodeH - h < nodeW - w) {
            a[0] = r[0], a[1] = r[1], a[2] = r[0] + w, a[3] = r[3];
            b[0] = r[0] + w, b[1] = r[1], b[2] = r[2], b[3] = r[3];
        } else {
            a[0] = r[0], a[1] = r[1], a[2] = r[2], a[3] = r[1] + h;
            b[0] = r[0], b[1] = r[1] + h, b[2] = r[2], b[3] = r[3];
        }
        node = node->m_left.get();
    }
    return nullptr;
}

AtlasLayout LayoutBakeSets(const std::vector<BakeTriangle>& triangles,
                           const std::array<Core::Matrix44, kBakeSetCount>& viewProjections, uint32_t width,
                           uint32_t height)
{
    AtlasLayout atlas;
    atlas.m_layoutIndex.fill(-1);
    float boxes[kBakeSetCount][4];
    // Boxes start inside out so that the first corner sets both ends, and a bake set without
    // triangles stays inverted.
    for (auto& box : boxes) box[0] = box[1] = kFloatMax, box[2] = box[3] = -kFloatMax;
    for (const BakeTriangle& t : triangles) {
        if (t.m_bakeSet == 0 || t.m_bakeSet > kBakeSetCount) continue;
        float* box = boxes[t.m_bakeSet - 1];
        for (const float* corner : t.m_corners) {
            float uv[2];
            Project(viewProjections[t.m_bakeSet - 1], corner, uv);
            box[0] = std::min(box[0], uv[0]), box[1] = std::min(box[1], uv[1]);
            box[2] = std::max(box[2], uv[0]), box[3] = std::max(box[3], uv[1]);
        }
    }
    for (uint32_t b = 0; b < kBakeSetCount; ++b) {
        const float* box = boxes[b];
        // Drops unused bake sets and those seen edge-on, with no width or height. Their
        // m_layoutIndex entry stays -1.
        if (!(box[0] < box[2] && box[1] < box[3])) continue;
        BakeSetLayout layout;
        layout.m_viewProjection = viewProjections[b];
        layout.m_projectedMin[0] = box[0], layout.m_projectedMin[1] = box[1];
        layout.m_projectedSize[0] = box[2] - box[0], layout.m_projectedSize[1] = box[3] - box[1];
        layout.m_atlasScale[0] = layout.m_projectedSize[0], layout.m_atlasScale[1] = layout.m_projectedSize[1];
        layout.m_bakeSet = int32_t(b);
        layout.m_area = layout.m_projectedSize[0] * layout.m_projectedSize[1];
        atlas.m_layouts.push_back(layout);
    }
    // Largest first; equal areas keep their bake-set order.
    std::stable_sort(atlas.m_layouts.begin(), atlas.m_layouts.end(),
                     [](const BakeSetLayout& a, const BakeSetLayout& b) { return a.m_area > b.m_area; });
    // Filled after the sort because it stores sorted positions; PackAt keeps the order, so the
    // entries still hold after packing.
    for (size_t k = 0; k < atlas.m_layouts.size(); ++k) atlas.m_layoutIndex[size_t(atlas.m_layouts[k].m_bakeSet)] = int32_t(k);

    if (width == 0 || height == 0) return atlas;
    float s = float(width);
    while (atlas.m_attempts < kMaxPackAttempts) {
        ++atlas.m_attempts;
        // Each attempt starts from a fresh copy, as PackAt replaces the projected sizes in
        // m_atlasScale with atlas fractions. For a width of 1000 the scales tried are 1000, 900,
        // 810 and so on. If none fits, the layouts keep their projected sizes, so m_packed must be
        // checked before the atlas is used.
        std::vector<BakeSetLayout> trial = atlas.m_layouts;
        if (PackAt(trial, s, width, height)) {
            atlas.m_layouts = std::move(trial);
            atlas.m_packed = true;
            return atlas;
        }
        s *= 0.9f;
    }
    TESS_LOG(Core::LogLevel::Error, kLayoutSource, "packed")
            << "The " << atlas.m_layouts.size() << " bake sets do not fit a " << width << " x " << height
            << " light map after " << kMaxPackAttempts << " attempts; the bake stops";
    return atlas;
}

// Gives (0, 0) for number 0, a number out of range, or a bake set that has no layout.
void LightmapCoordinate(const AtlasLayout& atlas, uint32_t bakeSetNumber, const float position[3], float uv[2])
{
    uv[0] = uv[1] = 0.0f;
    if (bakeSetNumber == 0 || bakeSetNumber > kBakeSetCount) return;
    const int32_t k = atlas.m_layoutIndex[bakeSetNumber - 1];
    if (k < 0 || size_t(k) >= atlas.m_layouts.size()) return;
    const BakeSetLayout& layout = atlas.m_layouts[size_t(k)];
    float p[2];
    Project(layout.m_viewProjection, position, p);
    for (int a = 0; a < 2; ++a) {
        const float extent = layout.m_projectedSize[a] > 0.0f ? layout.m_projectedSize[a] : 1.0f;
        // The place within the projected box becomes a place within the atlas rectangle: p = 0.5
        // with minimum 0.25 and size 0.5 is halfway, so offset 0.1 and scale 0.2 give 0.2.
        uv[a] = layout.m_atlasOffset[a] + layout.m_atlasScale[a] * ((p[a] - layout.m_projectedMin[a]) / extent);
    }
}

// Duplicates a vertex once for each bake set that uses it, because each needs its own lightmap
// coordinate. Triangles with number 0 are left out.
BakedGeometry BuildBakedGeometry(const AtlasLayout& atlas, const std::vector<float>& positions,
                                 const std::vector<uint32_t>& indices, const std::vector<uint32_t>& triangleBakeSets)
{
    BakedGeometry out;
    const size_t vertexCount = positions.size() / 3;
    const size_t triangleCount = std::min(indices.size() / 3, triangleBakeSets.size());
    // Per vertex the bake sets of the triangles using it, newest first.
    std::vector<std::vector<uint32_t>> chains(vertexCount);
    for (size_t t = 0; t < triangleCount; ++t) {
        const uint32_t n = triangleBakeSets[t];
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = indices[t * 3 + size_t(c)];
            if (v >= vertexCount) continue;
            std::vector<uint32_t>& chain = chains[v];
            if (std::find(chain.begin(), chain.end(), n) == chain.end()) chain.insert(chain.begin(), n);
        }
    }
    // Running totals give each vertex its first output slot: chains of 2, 0 and 1 entries give 0,
    // 2, 2, 3, so vertex 2 owns slot 2 and the total is 3.
    std::vector<uint32_t> first(vertexCount + 1, 0);
    for (size_t v = 0; v < vertexCount; ++v) first[v + 1] = first[v] + uint32_t(chains[v].size());
    out.m_sourceVertex.resize(first[vertexCount]);
    out.m_bakeSet.resize(first[vertexCount]);
    out.m_lightmapUV.resize(size_t(first[vertexCount]) * 2);
    for (size_t v = 0; v < vertexCount; ++v)
        for (size_t j = 0; j < chains[v].size(); ++j) {
            const uint32_t slot = first[v] + uint32_t(j);
            out.m_sourceVertex[slot] = uint32_t(v);
            out.m_bakeSet[slot] = chains[v][j];
            LightmapCoordinate(atlas, chains[v][j], &positions[v * 3], &out.m_lightmapUV[size_t(slot) * 2]);
        }
    for (size_t t = 0; t < triangleCount; ++t) {
        const uint32_t n = triangleBakeSets[t];
        if (n == 0) continue;
        uint32_t corners[3];
        bool valid = true;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = indices[t * 3 + size_t(c)];
            if (v >= vertexCount) {
                valid = false;
                break;
            }
            const auto& chain = chains[v];
            // The search succeeds for a valid corner because the first pass entered this
            // triangle's number in the chain of every valid vertex it uses.
            corners[c] = first[v] + uint32_t(std::find(chain.begin(), chain.end(), n) - chain.begin());
        }
        TESS_ASSERT(valid, kLayoutSource);
        if (!valid) continue;
        out.m_indices.insert(out.m_indices.end(), corners, corners + 3);
        // Pushed together with three indices, so entry i names the source of output triangle i.
        out.m_sourceTriangle.push_back(uint32_t(t));
    }
    return out;
}

std::array<float, 4> EncodeLogLuv(const float rgb[3])
{
    // The floors keep the logarithm and the divisions below finite for black input.
    const float x = std::max(0.2209f * rgb[0] + 0.1138f * rgb[1] + 0.0102f * rgb[2], 1e-6f);
    const float y = std::max(0.3390f * rgb[0] + 0.6780f * rgb[1] + 0.1130f * rgb[2], 1e-6f);
    const float z = std::max(0.4184f * rgb[0] + 0.7319f * rgb[1] + 0.2969f * rgb[2], 1e-6f);
    const float le = 2.0f * std::log2(y) + 127.0f;
    const float a = le - std::floor(le);
    // The fraction is taken off rounded down to a step of 1/255, so an alpha truncated to 8 bits
    // adds back to le. With y = 1, le is 127, a is 0 and b is 127/255.
    const float b = (le - std::floor(a * 255.0f) / 255.0f) / 255.0f;
    return {x / z, y / z, b, a};
}

std::array<float, 3> DecodeLogLuv(const float texel[4])
{
    const float le = texel[2] * 255.0f + texel[3];
    const float y = std::exp2((le - 127.0f) / 2.0f);
    // Inverts y / z first, as x needs z; a zero second channel gives z = 0 instead of a division
    // by zero.
    const float z = texel[1] > 0.0f ? y / texel[1] : 0.0f;
    const float x = texel[0] * z;
    return {std::max(6.0013f * x - 1.332f * y + 0.3007f * z, 0.0f),
            std::max(-2.700f * x + 3.1029f * y - 1.088f * z, 0.0f),
            std::max(-1.7995f * x - 5.7720f * y + 5.6268f * z, 0.0f)};
}

} // namespace Tessarine::Fwd::GameplayBake
