#include "fwd/raytrace/BoundingBoxHierarchy.h"

#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/StructuredBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kBoundingBoxHierarchySource = "BoundingBoxHierarchy";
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
    void Grow(const HierarchyBox& box)
    {
        for (int a = 0; a < 3; ++a) {
            lo[a] = box.lo[a] < lo[a] ? box.lo[a] : lo[a];
            hi[a] = box.hi[a] > hi[a] ? box.hi[a] : hi[a];
        }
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

constexpr uint32_t kLeafMaximum = 4;
// Nodes with more triangles than this split at bin borders.
constexpr uint32_t kBinnedMinimum = 256;
constexpr int kBins = 32;

// The sort key of a triangle on an axis: the sum of its box's ends (twice
// the centre); NaN (an empty box) sorts last, and -0 counts as 0.
inline float HierarchySortKey(const float* box, int axis)
{
    const float key = box[axis] + box[axis + 3];
    return std::isnan(key) ? std::numeric_limits<float>::infinity() : key + 0.0f;
}

// The bits of a sort key as an unsigned number that orders like the float.
inline uint32_t HierarchyKeyBits(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, 4);
    return bits ^ ((bits & 0x80000000u) ? 0xFFFFFFFFu : 0x80000000u);
}

struct HierarchySplit {
    int axis = -1;
    uint32_t split = 0; // the left child's count
};

// The cost of a split: each side's surface area times its triangle count.
inline float HierarchySplitCost(float leftArea, uint32_t leftCount, float rightArea, uint32_t rightCount)
{
    return (rightArea + kCostBias) * float(rightCount) + (leftArea + kCostBias) * float(leftCount);
}

// Every split position of the three sorted runs; the lowest cost wins,
// earlier axes and positions on ties.
HierarchySplit HierarchyExactSplit(const HierarchyEntry* const runs[3], uint32_t c, float* rightArea)
{
    float bestCost = std::numeric_limits<float>::max();
    HierarchySplit best;
    for (int a = 0; a < 3; ++a) {
        const HierarchyEntry* run = runs[a];
        HierarchyBox grow;
        for (uint32_t i = c; i-- > 1;) {
            grow.Grow(run[i].m_box);
            rightArea[i] = grow.Area();
        }
        grow = HierarchyBox();
        for (uint32_t i = 1; i < c; ++i) {
            grow.Grow(run[i - 1].m_box);
            const float cost = HierarchySplitCost(grow.Area(), i, rightArea[i], c - i);
            if (cost < bestCost) {
                bestCost = cost;
                best = {a, i};
            }
        }
    }
    return best;
}

// The split of a large node among the borders of kBins equal-width bins
// spanning the node's box on each axis, binned by the triangles' sort keys.
struct HierarchyBinnedChoice {
    int axis = -1;
    int border = 0; // triangles in bins below it go left
    float low = 0.0f, scale = 0.0f;
    HierarchyBox left, right;
};

inline int HierarchyBin(float key, float low, float scale)
{
    // Keys only grow with the bin; infinite keys (empty boxes) bin last.
    const float x = (key - low) * scale;
    return x >= 0.0f && x < float(kBins) ? int(x) : (x < 0.0f ? 0 : kBins - 1);
}

HierarchyBinnedChoice HierarchyBinnedSplit(const HierarchyEntry* run, uint32_t c, const HierarchyBox& box)
{
    float low[3], scale[3];
    bool usable[3];
    for (int a = 0; a < 3; ++a) {
        low[a] = box.lo[a] + box.lo[a];
        const float high = box.hi[a] + box.hi[a];
        scale[a] = float(kBins) * 0.9999f / (high - low[a]);
        usable[a] = std::isfinite(low[a]) && std::isfinite(high) && high > low[a] && std::isfinite(scale[a]);
    }
    HierarchyBinnedChoice best;
    if (!usable[0] && !usable[1] && !usable[2]) return best;
    HierarchyBox bins[3][kBins];
    uint32_t counts[3][kBins] = {};
    for (uint32_t i = 0; i < c; ++i) {
        const float* entryBox = run[i].m_box;
        for (int a = 0; a < 3; ++a) {
            const int b = HierarchyBin(HierarchySortKey(entryBox, a), low[a], scale[a]);
            ++counts[a][b];
            bins[a][b].Grow(entryBox);
        }
    }
    float bestCost = std::numeric_limits<float>::max();
    for (int a = 0; a < 3; ++a) {
        if (!usable[a]) continue;
        HierarchyBox rightBoxes[kBins];
        uint32_t rightCount[kBins];
        HierarchyBox grow;
        uint32_t count = 0;
        for (int b = kBins; b-- > 1;) {
            grow.Grow(bins[a][b]);
            count += counts[a][b];
            rightBoxes[b] = grow;
            rightCount[b] = count;
        }
        grow = HierarchyBox();
        count = 0;
        for (int b = 1; b < kBins; ++b) {
            grow.Grow(bins[a][b - 1]);
            count += counts[a][b - 1];
            if (count == 0 || rightCount[b] == 0) continue;
            const float cost = HierarchySplitCost(grow.Area(), count, rightBoxes[b].Area(), rightCount[b]);
            if (cost < bestCost) {
                bestCost = cost;
                best.axis = a;
                best.border = b;
                best.low = low[a];
                best.scale = scale[a];
                best.left = grow;
                best.right = rightBoxes[b];
            }
        }
    }
    return best;
}

void HierarchyStoreBox(const HierarchyBox& box, BoundingBoxHierarchy::Node& node)
{
    for (int a = 0; a < 3; ++a) {
        // A run of only non-finite triangles keeps a zero box.
        node.m_boundsMin[a] = box.hi[a] >= box.lo[a] ? box.lo[a] : 0.0f;
        node.m_boundsMax[a] = box.hi[a] >= box.lo[a] ? box.hi[a] : 0.0f;
    }
}

struct HierarchyFree {
    void operator()(HierarchyEntry* p) const { std::free(p); }
};
using HierarchyEntries = std::unique_ptr<HierarchyEntry[], HierarchyFree>;

// Large builds ask for huge pages: first touches of millions of small pages
// otherwise take much of the build.
HierarchyEntries HierarchyAllocateEntries(uint32_t n)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    const size_t bytes = std::max<size_t>(size_t(n) * sizeof(HierarchyEntry), 1);
    void* p = nullptr;
    if (bytes >= kHugePage) {
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
        if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    }
    if (!p) p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return HierarchyEntries(static_cast<HierarchyEntry*>(p));
}

// Reused by every subtree built by exact sweeps.
struct HierarchySubtree {
    std::vector<HierarchyEntry> lists[3][2]; // per axis, two lists a split moves runs between
    std::vector<std::pair<uint64_t, uint32_t>> keys;
    std::vector<float> rightArea;
    std::vector<uint8_t> goesLeft; // by place in the run
};

// The subtree under a node by exact sweeps; run holds the node's triangles.
void HierarchySubdivideExact(std::vector<BoundingBoxHierarchy::Node>& nodes, std::vector<uint32_t>& order, int32_t top,
                             const HierarchyEntry* entries, HierarchySubtree& scratch)
{
    const uint32_t base = uint32_t(nodes[size_t(top)].m_firstChildTriangleIndex);
    const uint32_t n = uint32_t(nodes[size_t(top)].m_triangleCount);
    auto& lists = scratch.lists;
    for (int a = 0; a < 3; ++a) {
        // Sorted by the key's bits, then by triangle; the low word finds the entry.
        scratch.keys.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            scratch.keys[i] = {(uint64_t(HierarchyKeyBits(HierarchySortKey(entries[i].m_box, a))) << 32) | entries[i].m_triangle, i};
        std::sort(scratch.keys.begin(), scratch.keys.end());
        for (auto& list : lists[a]) list.resize(std::max<size_t>(list.size(), n));
        // The lists name triangles by their place in the subtree's run.
        for (uint32_t i = 0; i < n; ++i) {
            lists[a][0][i] = entries[scratch.keys[i].second];
            lists[a][0][i].m_triangle = scratch.keys[i].second;
        }
    }
    scratch.rightArea.resize(std::max<size_t>(scratch.rightArea.size(), n));
    scratch.goesLeft.resize(std::max<size_t>(scratch.goesLeft.size(), n));

    struct Pending {
        int32_t node;
        int32_t sortedAxis; // the axis the run is ordered by; -1: as given
        uint32_t side;      // bit a: the run of axis a is in its second list
    };
    std::vector<Pending> pending{{top, -1, 0}};
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        BoundingBoxHierarchy::Node& node = nodes[size_t(item.node)];
        const uint32_t f = uint32_t(node.m_firstChildTriangleIndex) - base, c = uint32_t(node.m_triangleCount);
        const HierarchyEntry* runs[3];
        for (int a = 0; a < 3; ++a) runs[a] = &lists[a][(item.side >> a) & 1][f];
        HierarchyBox box;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = node.m_boundsMin[a];
            box.hi[a] = node.m_boundsMax[a];
        }
        bool leaf = c <= kLeafMaximum || c < 2 || (c <= 16 && box.Volume() + kCostBias < 0.05f);
        HierarchySplit best;
        if (!leaf) best = HierarchyExactSplit(runs, c, scratch.rightArea.data());
        if (best.axis < 0) leaf = true;
        if (leaf) {
            for (uint32_t i = 0; i < c; ++i)
                order[base + f + i] = entries[item.sortedAxis >= 0 ? runs[item.sortedAxis][i].m_triangle : f + i].m_triangle;
            continue;
        }
        const uint32_t bestSplit = best.split;
        HierarchyBox bestLeft, bestRight;
        const HierarchyEntry* run = runs[best.axis];
                for (uint32_t i = 0; i < c; ++i) {
            scratch.goesLeft[run[i].m_triangle] = i < bestSplit;
            (i < bestSplit ? bestLeft : bestRight).Grow(run[i].m_box);
        }
        uint32_t side = item.side;
        for (int a = 0; a < 3; ++a) {
            if (a == best.axis) continue;
            const HierarchyEntry* from = runs[a];
            HierarchyEntry* to = &lists[a][((item.side >> a) & 1) ^ 1][f];
            uint32_t left = 0, right = bestSplit;
            for (uint32_t i = 0; i < c; ++i) to[scratch.goesLeft[from[i].m_triangle] ? left++ : right++] = from[i];
            side ^= 1u << a;
        }
        BoundingBoxHierarchy::Node left, right;
        HierarchyStoreBox(bestLeft, left);
        HierarchyStoreBox(bestRight, right);
        left.m_firstChildTriangleIndex = int32_t(base + f);
        left.m_triangleCount = int32_t(bestSplit);
        right.m_firstChildTriangleIndex = int32_t(base + f + bestSplit);
        right.m_triangleCount = int32_t(c - bestSplit);
        const int32_t leftIndex = int32_t(nodes.size());
        node.m_leftNodeIndex = leftIndex;
        node.m_rightNodeIndex = leftIndex + 1;
        nodes.push_back(left); // node is not used past this point
        nodes.push_back(right);
        pending.push_back({leftIndex + 1, best.axis, side});
        pending.push_back({leftIndex, best.axis, side});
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
    m_triangles.Triangulate(layer, transform, kBoundingBoxHierarchySource);
    Finish();
}

void BoundingBoxHierarchy::BuildHierarchy(const float* positions, uint32_t vertexCount, const uint32_t* indices,
                                          uint32_t triangleCount)
{
    m_triangles.Assign(positions, vertexCount, indices, triangleCount, kBoundingBoxHierarchySource);
    Finish();
}

void BoundingBoxHierarchy::Finish()
{
    m_numTriangles = m_triangles.Count();
    m_triangleOrder.resize(m_numTriangles);
    for (uint32_t t = 0; t < m_numTriangles; ++t) m_triangleOrder[t] = t;
    m_bvhNodes.clear();
    // Never more than 2n - 1 nodes; pages past the ones written stay untouched.
    m_bvhNodes.reserve(std::max<size_t>(16, size_t(m_numTriangles) * 2));
    Subdivide();
    ThreadLinks();
}

// Splits by the lowest surface-area cost. Nodes of more than kBinnedMinimum
// triangles choose among the borders of equal-width bins of the triangles'
// box centres and partition their run in place. Smaller nodes try every
// position: each axis keeps its own list of the node's triangles, sorted once
// when the subtree starts by the box centre on that axis (ties by triangle
// index); a split partitions the other two lists stably, so every node below
// sees its run sorted on all three axes without sorting again.
void BoundingBoxHierarchy::Subdivide()
{
    const uint32_t n = m_numTriangles;
    // Entries carry their boxes, so that the sweeps read memory in order.
    const HierarchyEntries entries = HierarchyAllocateEntries(n);
    HierarchyBox rootBox;
    bool nonFinite = false;
    for (uint32_t t = 0; t < n; ++t) {
        float* box = entries[t].m_box;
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
        entries[t].m_triangle = t;
        rootBox.Grow(box);
    }
    if (nonFinite) TESS_LOG(2, kBoundingBoxHierarchySource, "finite positions") << "triangles with non-finite corners are kept but can not be hit";
    Node root;
    HierarchyStoreBox(rootBox, root);
    root.m_firstChildTriangleIndex = 0;
    root.m_triangleCount = int32_t(n);
    m_bvhNodes.push_back(root);
    if (n <= kLeafMaximum) return;

    HierarchySubtree subtree;
    std::vector<int32_t> pending{0};
    while (!pending.empty()) {
        const int32_t index = pending.back();
        pending.pop_back();
        const Node node = m_bvhNodes[size_t(index)];
        const uint32_t f = uint32_t(node.m_firstChildTriangleIndex), c = uint32_t(node.m_triangleCount);
        HierarchyEntry* run = &entries[f];
        HierarchyBinnedChoice choice;
        if (c > kBinnedMinimum) {
            HierarchyBox box;
            for (int a = 0; a < 3; ++a) {
                box.lo[a] = node.m_boundsMin[a];
                box.hi[a] = node.m_boundsMax[a];
            }
            choice = HierarchyBinnedSplit(run, c, box);
        }
        uint32_t split = 0;
        if (choice.axis >= 0) {
            const int axis = choice.axis;
            split = uint32_t(std::partition(run, run + c, [&](const HierarchyEntry& e) {
                                 return HierarchyBin(HierarchySortKey(e.m_box, axis), choice.low, choice.scale) < choice.border;
                             }) - run);
        }
        if (split == 0 || split == c) {
            HierarchySubdivideExact(m_bvhNodes, m_triangleOrder, index, run, subtree);
            continue;
        }
        Node left, right;
        HierarchyStoreBox(choice.left, left);
        HierarchyStoreBox(choice.right, right);
        left.m_firstChildTriangleIndex = int32_t(f);
        left.m_triangleCount = int32_t(split);
        right.m_firstChildTriangleIndex = int32_t(f + split);
        right.m_triangleCount = int32_t(c - split);
        const int32_t leftIndex = int32_t(m_bvhNodes.size());
        m_bvhNodes[size_t(index)].m_leftNodeIndex = leftIndex;
        m_bvhNodes[size_t(index)].m_rightNodeIndex = leftIndex + 1;
        m_bvhNodes.push_back(left);
        m_bvhNodes.push_back(right);
        pending.push_back(leftIndex + 1);
        pending.push_back(leftIndex);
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
            TESS_ASSERT(node.m_rightNodeIndex != -1, kBoundingBoxHierarchySource);
            node.m_hitLink = node.m_leftNodeIndex;
            const int32_t leftMiss = node.m_rightNodeIndex >= 0 ? node.m_rightNodeIndex : v.miss;
            if (node.m_rightNodeIndex >= 0) visits.push_back({node.m_rightNodeIndex, v.miss});
            visits.push_back({node.m_leftNodeIndex, leftMiss});
        } else {
            TESS_ASSERT(node.m_rightNodeIndex == -1, kBoundingBoxHierarchySource);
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
            TESS_ASSERT(m_bvhNodes[i].m_firstChildTriangleIndex < int32_t(m_numTriangles) || node.m_triangleCount == 0, kBoundingBoxHierarchySource);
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
