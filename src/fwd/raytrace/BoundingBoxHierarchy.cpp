#include "fwd/raytrace/BoundingBoxHierarchy.h"

#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/StructuredBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "BoundingBoxHierarchy";
constexpr float kCostBias = 0.0001f;

struct HierarchyBox {
    float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    float hi[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};

    void Grow(const float* box) // 6 floats: min then max
    {
        lo[0] = box[0] < lo[0] ? box[0] : lo[0];
        lo[1] = box[1] < lo[1] ? box[1] : lo[1];
        lo[2] = box[2] < lo[2] ? box[2] : lo[2];
        hi[0] = box[3] > hi[0] ? box[3] : hi[0];
        hi[1] = box[4] > hi[1] ? box[4] : hi[1];
        hi[2] = box[5] > hi[2] ? box[5] : hi[2];
    }
    float Extent(int a) const { return std::max(hi[a] - lo[a], 0.0f); }
    // Half the surface area; an empty box has none.
    float Area() const
    {
        const float x = Extent(0), y = Extent(1), z = Extent(2);
        return x * y + y * z + z * x;
    }
    float Volume() const { return Extent(0) * Extent(1) * Extent(2); }
};

struct HierarchyEntry {
    uint32_t m_triangle;
    float m_box[6];
};

void HierarchyStoreBox(const HierarchyBox& box, BoundingBoxHierarchy::Node& node)
{
    for (int a = 0; a < 3; ++a) {
        // A run of only non-finite triangles keeps a zero box.
        node.m_boundsMin[a] = box.hi[a] >= box.lo[a] ? box.lo[a] : 0.0f;
        node.m_boundsMax[a] = box.hi[a] >= box.lo[a] ? box.hi[a] : 0.0f;
    }
}

} // namespace

BoundingBoxHierarchy::BoundingBoxHierarchy() = default;
BoundingBoxHierarchy::~BoundingBoxHierarchy() = default;

bool BoundingBoxHierarchy::Build(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform)
{
    BuildHierarchy(layer, transform);
    return Upload();
}

void BoundingBoxHierarchy::BuildHierarchy(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform)
{
    m_triangles.Triangulate(layer, transform, kSource);
    Finish();
}

void BoundingBoxHierarchy::BuildHierarchy(const float* positions, uint32_t vertexCount, const uint32_t* indices,
                                          uint32_t triangleCount)
{
    m_triangles.Assign(positions, vertexCount, indices, triangleCount, kSource);
    Finish();
}

void BoundingBoxHierarchy::Finish()
{
    m_numTriangles = m_triangles.Count();
    m_triangleBoxes.assign(size_t(m_numTriangles) * 6, 0.0f);
    bool nonFinite = false;
    for (uint32_t t = 0; t < m_numTriangles; ++t) {
        float* box = &m_triangleBoxes[size_t(t) * 6];
        const float* v[3] = {m_triangles.Corner(t, 0), m_triangles.Corner(t, 1), m_triangles.Corner(t, 2)};
        bool finite = true;
        for (int a = 0; a < 3; ++a) {
            box[a] = std::min({v[0][a], v[1][a], v[2][a]});
            box[a + 3] = std::max({v[0][a], v[1][a], v[2][a]});
            finite = finite && std::isfinite(v[0][a]) && std::isfinite(v[1][a]) && std::isfinite(v[2][a]);
        }
        if (!finite) {
            // An empty box: it widens no node and sorts last.
            for (int a = 0; a < 3; ++a) {
                box[a] = std::numeric_limits<float>::infinity();
                box[a + 3] = -std::numeric_limits<float>::infinity();
            }
            nonFinite = true;
        }
    }
    if (nonFinite) TESS_LOG(2, kSource, "finite positions") << "triangles with non-finite corners are kept but can not be hit";
    m_triangleOrder.resize(m_numTriangles);
    for (uint32_t t = 0; t < m_numTriangles; ++t) m_triangleOrder[t] = t;
    m_bvhNodes.clear();
    m_bvhNodes.reserve(16);
    Subdivide();
    ThreadLinks();
}

// Splits by the lowest surface-area cost. Each axis keeps its own list of the
// node's triangles, sorted once at the root by the box centre on that axis
// (ties by triangle index); a split partitions the other two lists stably, so
// every node sees its run sorted on all three axes without sorting again.
void BoundingBoxHierarchy::Subdivide()
{
    const uint32_t n = m_numTriangles;
    HierarchyBox rootBox;
    for (uint32_t t = 0; t < n; ++t) rootBox.Grow(&m_triangleBoxes[size_t(t) * 6]);
    Node root;
    HierarchyStoreBox(rootBox, root);
    root.m_firstChildTriangleIndex = 0;
    root.m_triangleCount = int32_t(n);
    m_bvhNodes.push_back(root);

    // Entries carry their boxes, so that the sweeps read memory in order.
    std::vector<HierarchyEntry> lists[3];
    // Sorted by the sum of the box's ends on the axis, then by triangle.
    std::vector<std::pair<float, uint32_t>> keys(n);
    for (int a = 0; a < 3; ++a) {
        for (uint32_t t = 0; t < n; ++t) {
            const float key = m_triangleBoxes[size_t(t) * 6 + a] + m_triangleBoxes[size_t(t) * 6 + a + 3];
            keys[t] = {std::isnan(key) ? std::numeric_limits<float>::infinity() : key, t};
        }
        std::sort(keys.begin(), keys.end());
        lists[a].resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            lists[a][i].m_triangle = keys[i].second;
            std::memcpy(lists[a][i].m_box, &m_triangleBoxes[size_t(keys[i].second) * 6], sizeof(lists[a][i].m_box));
        }
    }
    std::vector<float> rightArea(n);
    std::vector<uint8_t> goesLeft(n);
    std::vector<HierarchyEntry> scratch(n);

    struct Pending {
        int32_t node;
        int32_t sortedAxis; // the axis the run is ordered by; -1: as built
    };
    std::vector<Pending> pending{{0, -1}};
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        Node& node = m_bvhNodes[size_t(item.node)];
        const uint32_t f = uint32_t(node.m_firstChildTriangleIndex), c = uint32_t(node.m_triangleCount);
        HierarchyBox box;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = node.m_boundsMin[a];
            box.hi[a] = node.m_boundsMax[a];
        }
        bool leaf = c <= 4 || c < 2 || (c <= 16 && box.Volume() + kCostBias < 0.05f);

        float bestCost = std::numeric_limits<float>::max();
        int bestAxis = -1;
        uint32_t bestSplit = 0;
        HierarchyBox bestLeft, bestRight;
        for (int a = 0; a < 3 && !leaf; ++a) {
            const HierarchyEntry* run = &lists[a][f];
            HierarchyBox grow;
            for (uint32_t i = c; i-- > 1;) {
                grow.Grow(run[i].m_box);
                rightArea[i] = grow.Area();
            }
            grow = HierarchyBox();
            for (uint32_t i = 1; i < c; ++i) {
                grow.Grow(run[i - 1].m_box);
                const float cost = (rightArea[i] + kCostBias) * float(c - i) + (grow.Area() + kCostBias) * float(i);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = a;
                    bestSplit = i;
                }
            }
        }
        if (bestAxis < 0) leaf = true;
        if (leaf) {
            if (item.sortedAxis >= 0)
                for (uint32_t i = f; i < f + c; ++i) m_triangleOrder[i] = lists[item.sortedAxis][i].m_triangle;
            continue;
        }
        const HierarchyEntry* run = &lists[bestAxis][f];
        for (uint32_t i = 0; i < c; ++i) {
            goesLeft[run[i].m_triangle] = i < bestSplit;
            (i < bestSplit ? bestLeft : bestRight).Grow(run[i].m_box);
        }
        for (int a = 0; a < 3; ++a) {
            if (a == bestAxis) continue;
            HierarchyEntry* list = &lists[a][f];
            uint32_t left = 0, right = bestSplit;
            for (uint32_t i = 0; i < c; ++i) scratch[goesLeft[list[i].m_triangle] ? left++ : right++] = list[i];
            std::copy(scratch.begin(), scratch.begin() + c, list);
        }
        Node left, right;
        HierarchyStoreBox(bestLeft, left);
        HierarchyStoreBox(bestRight, right);
        left.m_firstChildTriangleIndex = int32_t(f);
        left.m_triangleCount = int32_t(bestSplit);
        right.m_firstChildTriangleIndex = int32_t(f + bestSplit);
        right.m_triangleCount = int32_t(c - bestSplit);
        const int32_t leftIndex = int32_t(m_bvhNodes.size());
        node.m_leftNodeIndex = leftIndex;
        node.m_rightNodeIndex = leftIndex + 1;
        m_bvhNodes.push_back(left); // node is not used past this point
        m_bvhNodes.push_back(right);
        pending.push_back({leftIndex + 1, bestAxis});
        pending.push_back({leftIndex, bestAxis});
    }
}

void BoundingBoxHierarchy::ThreadLinks()
{
    struct Visit {
        int32_t node, miss;
    };
    std::vector<Visit> visits{{0, -1}};
    while (!visits.empty()) {
        const Visit v = visits.back();
        visits.pop_back();
        Node& node = m_bvhNodes[size_t(v.node)];
        node.m_missLink = v.miss;
        if (node.m_leftNodeIndex >= 0) {
            TESS_ASSERT(node.m_rightNodeIndex != -1, kSource);
            node.m_hitLink = node.m_leftNodeIndex;
            const int32_t leftMiss = node.m_rightNodeIndex >= 0 ? node.m_rightNodeIndex : v.miss;
            if (node.m_rightNodeIndex >= 0) visits.push_back({node.m_rightNodeIndex, v.miss});
            visits.push_back({node.m_leftNodeIndex, leftMiss});
        } else {
            TESS_ASSERT(node.m_rightNodeIndex == -1, kSource);
            node.m_hitLink = v.miss;
        }
    }
}

std::vector<BoundingBoxHierarchy::GpuNode> BoundingBoxHierarchy::MakeNodeRecords() const
{
    std::vector<GpuNode> records(m_bvhNodes.size());
    for (size_t i = 0; i < m_bvhNodes.size(); ++i) {
        const Node& node = m_bvhNodes[i];
        GpuNode& r = records[i];
        std::memcpy(r.m_boundsMin, node.m_boundsMin, sizeof(r.m_boundsMin));
        std::memcpy(r.m_boundsMax, node.m_boundsMax, sizeof(r.m_boundsMax));
        if (node.IsLeaf()) {
            TESS_ASSERT(m_bvhNodes[i].m_firstChildTriangleIndex < int32_t(m_numTriangles) || node.m_triangleCount == 0, kSource);
            r.m_first = uint32_t(node.m_firstChildTriangleIndex);
            r.m_countOrRight = uint32_t(node.m_triangleCount) | kLeafFlag;
        } else {
            r.m_first = uint32_t(node.m_leftNodeIndex);
            r.m_countOrRight = uint32_t(node.m_rightNodeIndex);
        }
        r.m_hitLink = node.m_hitLink;
        r.m_missLink = node.m_missLink;
    }
    return records;
}

std::vector<BoundingBoxHierarchy::GpuNode> BoundingBoxHierarchy::MakeLeafRecords() const
{
    const std::vector<GpuNode> nodes = MakeNodeRecords();
    std::vector<GpuNode> leaves;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (m_bvhNodes[i].IsLeaf()) leaves.push_back(nodes[i]);
    for (size_t i = 0; i < leaves.size(); ++i)
        leaves[i].m_hitLink = leaves[i].m_missLink = i + 1 < leaves.size() ? int32_t(i + 1) : -1;
    return leaves;
}

std::vector<BoundingBoxHierarchy::GpuTriangle> BoundingBoxHierarchy::MakeTriangleRecords() const
{
    std::vector<GpuTriangle> records(m_numTriangles);
    for (uint32_t k = 0; k < m_numTriangles; ++k) records[k] = m_triangles.MakeRecord(m_triangleOrder[k]);
    for (size_t i = 0; i < m_bvhNodes.size(); ++i) {
        const Node& node = m_bvhNodes[i];
        if (!node.IsLeaf()) continue;
        for (int32_t k = 0; k < node.m_triangleCount; ++k)
            if (uint32_t(node.m_firstChildTriangleIndex + k) < m_numTriangles)
                records[size_t(node.m_firstChildTriangleIndex + k)].m_leafIndex = int32_t(i);
    }
    return records;
}

bool BoundingBoxHierarchy::Upload()
{
    m_nodeBuffer.Reset();
    m_leafBuffer.Reset();
    m_vertexBuffer.Reset();
    m_triangleBuffer.Reset();
    m_materialBuffer.Reset();

    // Empty lists still get one zero element so that owners can bind them.
    auto make = [](Core::Ref<D3D11::StructuredBuffer>& out, const void* data, size_t count, uint32_t size) {
        std::vector<uint8_t> zero;
        if (count == 0) {
            zero.assign(size, 0);
            data = zero.data();
            count = 1;
        }
        out.Reset(new D3D11::StructuredBuffer());
        if (out->Create(uint32_t(count), size, false, false, data)) return true;
        out.Reset();
        return false;
    };
    const std::vector<GpuNode> nodes = MakeNodeRecords(), leaves = MakeLeafRecords();
    const std::vector<GpuTriangle> triangles = MakeTriangleRecords();
    const std::vector<GpuVertex> vertices = m_triangles.MakeVertexRecords();
    bool made = make(m_nodeBuffer, nodes.data(), nodes.size(), sizeof(GpuNode));
    made = made && make(m_leafBuffer, leaves.data(), leaves.size(), sizeof(GpuNode));
    made = made && make(m_triangleBuffer, triangles.data(), triangles.size(), sizeof(GpuTriangle));
    made = made && make(m_vertexBuffer, vertices.data(), vertices.size(), sizeof(GpuVertex));
    if (!made) return false;

    m_materialBuffer.Reset(m_triangles.MakeMaterialBuffer());
    return bool(m_materialBuffer);
}

} // namespace Tessarine::Fwd
