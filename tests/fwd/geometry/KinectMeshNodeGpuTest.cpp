// The depth-image mesh on a device, fed by a small test video node (colour
// and 32-bit float depth): the read-back vertices against the camera
// optics computed here, faces and triangles against the grid rule computed
// here (edges longer than the limit dropped, holes where the depth is 0),
// the inverted mask, the nearer of two cameras, and the modifiers.
#include "FwdTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GPUTimer.h"
#include "fwd/deformers/SineDeformerNode.h"
#include "fwd/geometry/KinectMeshModifierNodes.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <memory>

using namespace TessTest;
using Tessarine::Fwd::KinectMeshNode;

namespace {

constexpr uint32_t kW = 64, kH = 32;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A video node whose two outputs are given textures.
class KinectTestSource : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_colour; }
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_depth; }
    D3D11::Texture* m_colour = nullptr;
    D3D11::Texture* m_depth = nullptr;
};

// A plane tilted across x, a step of 0.3 at column 32 (a depth edge of
// about 6 units) and a 4 x 4 hole of depth 0.
float TiltedDepth(uint32_t x, uint32_t y, float base = 0.2f)
{
    if (x >= 10 && x < 14 && y >= 10 && y < 14) return 0.0f;
    return base + 0.002f * float(x) + (x >= 32 ? 0.3f : 0.0f);
}

std::array<float, 3> CameraPoint(uint32_t x, uint32_t y, float depth, float pivot)
{
    const float u = float(x) / kW, v = float(y) / kH;
    return {-(2.0f * u - 1.0f) * depth * 9.256215f, (1.0f - 2.0f * v) * depth * 6.942161f,
            depth * 20.479376f - pivot};
}

struct CpuMesh {
    std::map<std::pair<uint32_t, uint32_t>, std::array<float, 3>> vertices; // by grid cell
    uint32_t quads = 0, triangles = 0;
};

// The grid rule: a quad when all four edges are usable, else the first of
// (a, b, d), (a, b, c), (a, c, d) whose two edges are.
CpuMesh CpuGrid(const std::vector<float>& depth, float maxEdge, float pivot)
{
    CpuMesh m;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            if (depth[y * kW + x] >= 0.0001f) m.vertices[{x, y}] = CameraPoint(x, y, depth[y * kW + x], pivot);
    auto usable = [&](std::pair<uint32_t, uint32_t> p, std::pair<uint32_t, uint32_t> q) {
        auto a = m.vertices.find(p), b = m.vertices.find(q);
        if (a == m.vertices.end() || b == m.vertices.end()) return false;
        const float dx = a->second[0] - b->second[0], dy = a->second[1] - b->second[1],
                    dz = a->second[2] - b->second[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz) < maxEdge;
    };
    for (uint32_t y = 0; y + 1 < kH; ++y)
        for (uint32_t x = 0; x + 1 < kW; ++x) {
            const std::pair<uint32_t, uint32_t> a{x, y}, b{x + 1, y}, c{x + 1, y + 1}, d{x, y + 1};
            const bool ab = usable(a, b), bc = usable(b, c), cd = usable(c, d), da = usable(d, a);
            if (ab && bc && cd && da)
                ++m.quads;
            else if ((da && ab) || (ab && bc) || (cd && da))
                ++m.triangles;
        }
    return m;
}

class KinectMeshNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_node = std::make_unique<KinectMeshNode>();
        m_node->m_maxEdgeLength.SetValue(1.0f);
        m_node->m_meshResolutionScale.SetValue(1.0f);
        m_node->m_maxCamerasActive.SetValue(4.0f);
        m_node->m_visible.SetValue(1.0f);
        m_node->m_alpha.SetValue(1.0f);
        m_node->m_worldMatrix.SetIdentity();
        std::vector<uint8_t> rgba(kW * kH * 4, 200);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        m_colour = MakeTexture(kW, kH, rgba);
        SetDepth(m_source, [](uint32_t x, uint32_t y) { return TiltedDepth(x, y); });
        m_source.m_colour = m_colour.Get();
        m_node->m_colourImageNode.AddLink(&m_source);
    }
    void TearDown() override
    {
        m_node.reset();
        m_depths.clear();
        m_colour = nullptr;
        FwdGpuFixture::TearDown();
    }

    template <class F> void SetDepth(KinectTestSource& source, F depthAt)
    {
        std::vector<float> depth(kW * kH);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) depth[y * kW + x] = depthAt(x, y);
        Ref<D3D11::Texture> texture(new D3D11::Texture());
        ASSERT_TRUE(texture->Create(kW, kH, 1, Gpu::FORMAT_R32_FLOAT, false, depth.data(), kW * 4, Gpu::FORMAT_UNKNOWN,
                                    false, Gpu::FORMAT_UNKNOWN));
        source.m_depth = texture.Get();
        m_depths.push_back(texture);
        m_depthValues = depth;
    }

    struct Mesh {
        std::vector<float> positions, uvs;
        std::vector<uint32_t> faces;
        uint32_t vertices = 0, faceCount = 0;
        uint32_t triangleIndices = 0;
        bool read = false;
    };
    Mesh Generate(float time = 1.0f, float delta = 0.04f)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_context->m_time = time;
        m_context->m_deltaTime = delta;
        m_node->Render(m_context.get(), m_manager);
        Mesh mesh;
        mesh.read = m_node->ReadBackMesh(mesh.positions, mesh.uvs, mesh.faces, mesh.vertices, mesh.faceCount);
        if (m_node->m_triangleIndexCount)
            mesh.triangleIndices = ReadStructuredBuffer<uint32_t>(m_node->m_triangleIndexCount)[0];
        m_manager->ResetFrame();
        return mesh;
    }
    // Read-back vertices by the grid cell their texture coordinate names.
    static std::map<std::pair<uint32_t, uint32_t>, std::array<float, 3>> ByCell(const Mesh& mesh)
    {
        std::map<std::pair<uint32_t, uint32_t>, std::array<float, 3>> out;
        for (uint32_t v = 0; v < mesh.vertices; ++v) {
            const uint32_t x = uint32_t(std::lround(mesh.uvs[v * 2] * kW)), y = uint32_t(std::lround(mesh.uvs[v * 2 + 1] * kH));
            out[{x, y}] = {mesh.positions[v * 3], mesh.positions[v * 3 + 1], mesh.positions[v * 3 + 2]};
        }
        return out;
    }
    static void ExpectFacesInside(const Mesh& mesh)
    {
        for (uint32_t f = 0; f < mesh.faceCount; ++f)
            for (int k = 0; k < 4; ++k) {
                const uint32_t i = mesh.faces[f * 4 + k];
                ASSERT_TRUE(i == kNone || i < mesh.vertices) << "face " << f << " names vertex " << i;
            }
    }

    KinectTestSource m_source;
    Ref<D3D11::Texture> m_colour;
    std::vector<Ref<D3D11::Texture>> m_depths;
    std::vector<float> m_depthValues;
    std::unique_ptr<KinectMeshNode> m_node;
};

TEST_F(KinectMeshNodeGpuTest, VerticesFollowTheCameraOpticsAndFacesDropDepthEdgesAndHoles)
{
    m_node->m_pivotDistance.SetValue(1.0f);
    const Mesh mesh = Generate();
    ASSERT_TRUE(mesh.read);
    const CpuMesh cpu = CpuGrid(m_depthValues, 1.0f, 1.0f);
    const auto gpu = ByCell(mesh);
    // Every used vertex is a valid pixel, at the optics of its depth.
    ASSERT_GT(gpu.size(), 1500u);
    for (const auto& [cell, p] : gpu) {
        const auto expected = cpu.vertices.find(cell);
        ASSERT_NE(expected, cpu.vertices.end()) << cell.first << "," << cell.second;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], expected->second[k], 1e-3f) << cell.first << "," << cell.second;
    }
    for (uint32_t y = 10; y < 14; ++y)
        for (uint32_t x = 10; x < 14; ++x) EXPECT_EQ(gpu.count({x, y}), 0u) << "hole " << x << "," << y;
    // One record a face; two triangles a quad, one a triangle face.
    EXPECT_EQ(mesh.faceCount, cpu.quads + cpu.triangles);
    EXPECT_EQ(mesh.triangleIndices, 3 * (2 * cpu.quads + cpu.triangles));
    uint32_t quads = 0;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) quads += mesh.faces[f * 4 + 3] != kNone;
    EXPECT_EQ(quads, cpu.quads);
    ExpectFacesInside(mesh);
    // No face spans the depth edge: every face lies on one side of it.
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 4; ++k)
            if (mesh.faces[f * 4 + k] != kNone) {
                lo = std::min(lo, mesh.positions[mesh.faces[f * 4 + k] * 3 + 2]);
                hi = std::max(hi, mesh.positions[mesh.faces[f * 4 + k] * 3 + 2]);
            }
        EXPECT_LT(hi - lo, 1.0f) << "face " << f;
    }
}

TEST_F(KinectMeshNodeGpuTest, NoEdgeLimitNoFacesInvertedMaskAndTheNearerCamera)
{
    // "Max Edge Length" 0: vertices but no face, so nothing to read back.
    m_node->m_maxEdgeLength.SetValue(0.0f);
    Mesh mesh = Generate();
    EXPECT_FALSE(mesh.read);
    EXPECT_EQ(mesh.faceCount, 0u);

    // Inverted: the valid pixels are dropped, the holes stand at depth 0.6.
    m_node->m_maxEdgeLength.SetValue(5.0f);
    m_node->m_invertEnabled.SetValue(1.0f);
    mesh = Generate();
    ASSERT_TRUE(mesh.read);
    const auto inverted = ByCell(mesh);
    ASSERT_FALSE(inverted.empty());
    for (const auto& [cell, p] : inverted) {
        EXPECT_TRUE(cell.first >= 10 && cell.first <= 14 && cell.second >= 10 && cell.second <= 14)
            << cell.first << "," << cell.second;
        EXPECT_NEAR(p[2], 0.6f * 20.479376f, 1e-3f);
    }

    // A second camera, everywhere nearer: its depth wins every cell.
    m_node->m_invertEnabled.SetValue(0.0f);
    m_node->m_maxEdgeLength.SetValue(1.0f);
    KinectTestSource nearer;
    nearer.m_colour = m_colour.Get();
    SetDepth(nearer, [](uint32_t x, uint32_t y) { return TiltedDepth(x, y, 0.1f); });
    // The document layer may pass more links than the input declares.
    m_node->m_colourImageNode.AddLink(&nearer);
    mesh = Generate();
    ASSERT_TRUE(mesh.read);
    for (const auto& [cell, p] : ByCell(mesh))
        EXPECT_NEAR(p[2], TiltedDepth(cell.first, cell.second, 0.1f) * 20.479376f, 1e-3f);
    // One camera allowed: the first one's depth again.
    m_node->m_maxCamerasActive.SetValue(0.98f);
    mesh = Generate();
    ASSERT_TRUE(mesh.read);
    for (const auto& [cell, p] : ByCell(mesh))
        EXPECT_NEAR(p[2], TiltedDepth(cell.first, cell.second) * 20.479376f, 1e-3f);
}

TEST_F(KinectMeshNodeGpuTest, ModifiersSmoothOnlyFromOneIterationAndExtrudeInsideTheBuffers)
{
    const Mesh plain = Generate();
    ASSERT_TRUE(plain.read);
    auto smooth = std::make_unique<Fwd::KinectMeshSmoothNode>();
    m_node->AddChild(smooth.get());
    struct Case {
        float iterations;
        bool moves;
    } cases[] = {{0.9f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        smooth->m_iterations.SetValue(c.iterations);
        const Mesh mesh = Generate();
        ASSERT_TRUE(mesh.read);
        ASSERT_EQ(mesh.vertices, plain.vertices);
        const auto a = ByCell(plain), b = ByCell(mesh);
        float moved = 0.0f;
        for (const auto& [cell, p] : a) moved = std::max(moved, std::fabs(p[2] - b.at(cell)[2]));
        EXPECT_EQ(moved > 0.01f, c.moves) << c.iterations << ": " << moved;
    }
    smooth->m_enabled = 0;

    auto extrude = std::make_unique<Fwd::KinectMeshExtrudeNode>();
    m_node->AddChild(extrude.get());
    struct ExtrudeCase {
        float distance;
        int32_t points;
        bool extrudes;
    } extrudes[] = {{-0.0005f, 0, false}, {-0.002f, 0, true}, {-0.002f, 1, true}};
    for (const ExtrudeCase& c : extrudes) {
        extrude->m_extrudeDistance.SetValue(c.distance);
        extrude->m_extrudePoints = c.points;
        const Mesh mesh = Generate(2.5f);
        ASSERT_TRUE(mesh.read);
        ExpectFacesInside(mesh);
        EXPECT_EQ(mesh.faceCount > plain.faceCount, c.extrudes) << c.distance << " " << c.points;
        EXPECT_LE(mesh.faceCount, plain.faceCount + (kW * kH) + KinectMeshNode::kExtraFaces);
    }
    m_node->RemoveChild(extrude.get());
    m_node->RemoveChild(smooth.get());
}

// The collapse selector of a vertex: value noise of the lattice hash at
// 16 times its texture coordinate, on lattice plane 0 halfway to plane 1.
float CollapseSelector(float u, float v)
{
    auto hash = [](int32_t n) {
        uint32_t m = uint32_t(n);
        m = (m << 13) ^ m;
        return float((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
    };
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float x = 16.0f * u, y = 16.0f * v;
    const int32_t X = int32_t(std::floor(x)), Y = int32_t(std::floor(y));
    const float fx = smooth(x - std::floor(x)), fy = smooth(y - std::floor(y)), fz = smooth(0.5f);
    auto lerp = [](float a, float b, float t) { return a + t * (b - a); };
    auto plane = [&](int32_t m) {
        return lerp(lerp(hash(m), hash(m + 1), fx), lerp(hash(m + 57), hash(m + 58), fx), fy);
    };
    const int32_t m = X + 57 * Y;
    return 1.0f - lerp(plane(m), plane(m + 113), fz) * 9.3132257e-10f;
}

// The mesh as the modifiers find it: positions with their pin word, texture
// coordinates and faces, with their counts.
struct RawMesh {
    std::vector<float> p4, uv4;
    std::vector<uint32_t> faces;
    uint32_t vertices = 0, faceCount = 0;
};

// Each face's corner pairs along its edges, both ways round.
template <class F> void ForFaceEdges(const uint32_t* f, F visit)
{
    if (f[0] == kNone && f[1] == kNone && f[2] == kNone && f[3] == kNone) return;
    if (f[3] != kNone) {
        const std::pair<int, int> sides[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
        for (auto [i, j] : sides) visit(f[i], f[j]), visit(f[j], f[i]);
    } else {
        const std::pair<int, int> sides[] = {{0, 1}, {1, 2}, {2, 0}};
        for (auto [i, j] : sides) visit(f[i], f[j]), visit(f[j], f[i]);
    }
}

// The collapse as its passes define it: every centre keeps itself and lowers
// each neighbour that is not pinned (w > 0.5) to the smallest centre beside
// it, taking that edge away; then each run lets every vertex that had an
// entry when the run began lower its remaining such neighbours to that
// entry (one ring a run); the faces take the lowered indices.
std::vector<uint32_t> CpuCollapsedFaces(const RawMesh& m, const std::vector<bool>& centre, int runs)
{
    std::vector<std::vector<uint32_t>> edges(m.vertices);
    for (uint32_t f = 0; f < m.faceCount; ++f)
        ForFaceEdges(&m.faces[f * 4], [&](uint32_t from, uint32_t to) {
            if (from < m.vertices && to < m.vertices) edges[from].push_back(to);
        });
    std::vector<uint32_t> map(m.vertices, kNone);
    const auto absorb = [&](uint32_t v, uint32_t into) {
        for (uint32_t& t : edges[v])
            if (t != kNone && m.p4[t * 4 + 3] > 0.5f) map[t] = std::min(map[t], into), t = kNone;
    };
    for (uint32_t v = 0; v < m.vertices; ++v)
        if (centre[v]) map[v] = std::min(map[v], v), absorb(v, v);
    for (int run = 0; run < runs; ++run) {
        const std::vector<uint32_t> found = map;
        for (uint32_t v = 0; v < m.vertices; ++v)
            if (found[v] != kNone) absorb(v, found[v]);
    }
    std::vector<uint32_t> out(m.faces.begin(), m.faces.begin() + m.faceCount * 4);
    for (uint32_t& k : out)
        if (k < m.vertices && map[k] != kNone) k = map[k];
    return out;
}

TEST_F(KinectMeshNodeGpuTest, CollapseAbsorbsTheNeighboursOfItsCentres)
{
    // A white picture projected over the mesh makes every vertex a centre,
    // a black one none; without a picture the noise selector decides.
    std::vector<uint8_t> white(8 * 8 * 4, 255), black(8 * 8 * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    Ref<D3D11::Texture> whiteImage = MakeTexture(8, 8, white), blackImage = MakeTexture(8, 8, black);
    Fwd::ImagePlaneNode plane;
    plane.SetEndTime(100000);
    plane.m_worldMatrix.SetIdentity();
    auto collapse = std::make_unique<Fwd::KinectMeshCollapseNode>();
    collapse->m_iterations.SetValue(1.0f);
    // Besides the inner hole, holes on the grid's last row and on its last
    // column: the mesh's outline runs along the grid's edge there.
    const auto hole = [](int i, int j) {
        return (i >= 10 && i < 14 && j >= 10 && j < 14) || (i >= 40 && i < 44 && j >= int(kH) - 4 && j < int(kH)) ||
               (i >= int(kW) - 4 && i < int(kW) && j >= 20 && j < 24);
    };
    SetDepth(m_source, [&](uint32_t x, uint32_t y) { return hole(int(x), int(y)) ? 0.0f : TiltedDepth(x, y); });

    const Mesh plain = Generate();
    ASSERT_TRUE(plain.read);
    auto readRaw = [&] {
        RawMesh m;
        m.p4 = ReadStructuredBuffer<float>(m_node->m_positions);
        m.uv4 = ReadStructuredBuffer<float>(m_node->m_uvs);
        m.faces = ReadStructuredBuffer<uint32_t>(m_node->m_faces);
        m.vertices = ReadStructuredBuffer<uint32_t>(m_node->m_vertexCount)[0];
        m.faceCount = ReadStructuredBuffer<uint32_t>(m_node->m_faceCount)[0];
        return m;
    };
    const RawMesh before = readRaw();
    ASSERT_EQ(before.vertices, plain.vertices);
    // Pinned: the cells beside a hole (a neighbour in the grid without a
    // vertex), on the grid's last row and column too; the grid's edge
    // itself pins nothing, and rows do not wrap into each other.
    uint32_t pinnedOnTheLastRowOrColumn = 0;
    for (uint32_t v = 0; v < before.vertices; ++v) {
        const int x = int(std::lround(before.uv4[v * 4] * kW)), y = int(std::lround(before.uv4[v * 4 + 1] * kH));
        const auto missing = [&](int i, int j) { return i >= 0 && i < int(kW) && j >= 0 && j < int(kH) && hole(i, j); };
        const bool besideHole = missing(x - 1, y) || missing(x + 1, y) || missing(x, y - 1) || missing(x, y + 1);
        EXPECT_EQ(before.p4[v * 4 + 3] < 0.5f, besideHole) << x << "," << y;
        pinnedOnTheLastRowOrColumn += besideHole && (x == int(kW) - 1 || y == int(kH) - 1);
    }
    EXPECT_EQ(pinnedOnTheLastRowOrColumn, 4u);

    struct Case {
        const char* name;
        D3D11::Texture* picture;
        bool allCentres;
    } cases[] = {{"a bright picture: every vertex a centre", whiteImage.Get(), true},
                 {"a dark picture: no centre", blackImage.Get(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plane.SetOwnTexture(c.picture);
        collapse->m_projectImage.ClearLinks();
        collapse->m_projectImage.AddLink(&plane);
        Generate();
        const RawMesh m = readRaw();
        collapse->ApplyModifier(m_context.get(), m_node.get());
        const std::vector<uint32_t> faces = ReadStructuredBuffer<uint32_t>(m_node->m_faces);
        const std::vector<uint32_t> expected = CpuCollapsedFaces(m, std::vector<bool>(m.vertices, c.allCentres), 1);
        ASSERT_EQ(ReadStructuredBuffer<uint32_t>(m_node->m_faceCount)[0], m.faceCount);
        uint32_t changed = 0, wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            changed += faces[i] != m.faces[i];
            wrong += faces[i] != expected[i];
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(changed > 0, c.allCentres);
        // Played through the node, the absorbed vertices fall out. (The
        // numbering of a new generation is the GPU's, so only the drop is
        // compared there.)
        m_node->AddChild(collapse.get());
        const Mesh collapsed = Generate();
        m_node->RemoveChild(collapse.get());
        ASSERT_TRUE(collapsed.read);
        ExpectFacesInside(collapsed);
        EXPECT_EQ(collapsed.vertices < plain.vertices * 15 / 16, c.allCentres) << collapsed.vertices;
    }

    // The noise selector: every changed corner now names a centre beside
    // it, and only vertices that are not pinned are absorbed.
    collapse->m_projectImage.ClearLinks();
    Generate();
    const RawMesh m = readRaw();
    collapse->ApplyModifier(m_context.get(), m_node.get());
    const std::vector<uint32_t> faces = ReadStructuredBuffer<uint32_t>(m_node->m_faces);
    uint32_t changed = 0;
    for (size_t i = 0; i < size_t(m.faceCount) * 4; ++i) {
        if (faces[i] == m.faces[i]) continue;
        ++changed;
        const uint32_t from = m.faces[i], to = faces[i];
        ASSERT_LT(to, m.vertices);
        EXPECT_GT(m.p4[from * 4 + 3], 0.5f) << "a pinned vertex absorbed: " << from;
        EXPECT_GT(CollapseSelector(m.uv4[to * 4], m.uv4[to * 4 + 1]), 0.45f - 1e-4f) << "not a centre: " << to;
    }
    EXPECT_GT(changed, m.faceCount / 4);

    // Runs after the first spread every centre by one ring each, from the
    // entries the run before left: an entry lowered during a run is not
    // spread in it (else a centre would reach as far as the threads' order
    // let it, and frames would differ from run to run).
    for (const int runs : {1, 2, 3}) {
        SCOPED_TRACE(runs);
        collapse->m_iterations.SetValue(float(runs));
        Generate();
        const RawMesh fresh = readRaw();
        std::vector<bool> centres(fresh.vertices);
        for (uint32_t v = 0; v < fresh.vertices; ++v) {
            const float selector = CollapseSelector(fresh.uv4[v * 4], fresh.uv4[v * 4 + 1]);
            ASSERT_GT(std::fabs(selector - 0.45f), 1e-4f) << "a vertex too near the threshold to tell: " << v;
            centres[v] = selector > 0.45f;
        }
        collapse->ApplyModifier(m_context.get(), m_node.get());
        const std::vector<uint32_t> got = ReadStructuredBuffer<uint32_t>(m_node->m_faces);
        const std::vector<uint32_t> expected = CpuCollapsedFaces(fresh, centres, runs);
        uint32_t wrong = 0, moved = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += got[i] != expected[i], moved += got[i] != fresh.faces[i];
        EXPECT_EQ(wrong, 0u) << "of " << moved << " corners changed";
    }

    // "Iterations" below 1 leaves the mesh; 1 and 3 drop more and more.
    m_node->AddChild(collapse.get());
    uint32_t previous = plain.vertices + 1;
    for (const float iterations : {0.9f, 1.0f, 3.0f}) {
        collapse->m_iterations.SetValue(iterations);
        const Mesh mesh = Generate();
        ASSERT_TRUE(mesh.read);
        ExpectFacesInside(mesh);
        if (iterations < 1.0f)
            EXPECT_EQ(mesh.vertices, plain.vertices);
        else
            EXPECT_LT(mesh.vertices, previous) << iterations;
        previous = mesh.vertices;
    }
    m_node->RemoveChild(collapse.get());
}

TEST_F(KinectMeshNodeGpuTest, AMultiMaterialLinkGivesItsFirstMaterialAndItsSelectionToTheSurface)
{
    using Parameters = Tessarine::TessarineResource::MaterialParameters;
    Fwd::MaterialNode first, second;
    first.m_parameters.m_modes[Parameters::kLit] = 1;
    second.m_parameters.GetEnvelope(Parameters::kColourR).SetValue(0.25f);
    m_node->m_material.m_modes[Parameters::kLit] = 0;
    Fwd::MultiMaterialSelectNode select;
    select.m_materials.AddLink(&first);
    select.m_materials.AddLink(&second);
    select.SetSelectImage(m_colour.Get());
    select.m_selectThreshold.SetValue(0.7f);
    ASSERT_TRUE(m_node->m_materialInput.AcceptsType(Fwd::MultiMaterialSelectNode::kTypeId));
    m_node->m_materialInput.AddLink(&select);

    // The surface element as the node adds it.
    auto surface = [&]() -> const Fwd::RenderElement* {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_context->m_time = 1.0f;
        m_node->Render(m_context.get(), m_manager);
        for (int32_t i = 0; i < m_manager->GetEffectElementCount(); ++i)
            if (m_manager->GetEffectElement(i)->m_node == m_node.get()) return m_manager->GetEffectElement(i);
        return nullptr;
    };
    struct Case {
        const char* name;
        bool enabled;
    } cases[] = {{"the multi-material's first material and selection", true},
                 {"disabled: the node's own material, no selection", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select.m_enabled = c.enabled ? 1 : 0;
        const Fwd::RenderElement* e = surface();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_materialState.m_lit, c.enabled ? 1 : 0);
        EXPECT_FLOAT_EQ(e->m_materialState.m_colour[0], 1.0f) << "the surface is drawn white";
        EXPECT_EQ(e->m_drawSettings.m_materialSelectTexture, c.enabled ? m_colour.Get() : nullptr);
        if (c.enabled) {
            EXPECT_FLOAT_EQ(e->m_drawSettings.m_materialSelectThreshold, 0.7f);
            EXPECT_FLOAT_EQ(e->m_materialState2.m_colour[0], 0.25f);
        }
        // The selection does not outlive the node's own elements.
        EXPECT_EQ(m_context->m_drawSettings.m_materialSelectTexture, nullptr);
        m_manager->ResetFrame();
    }
    m_node->m_materialInput.ClearLinks();
}

TEST_F(KinectMeshNodeGpuTest, TheGenerationAndItsModifiersAreMarkedForTheProfiler)
{
    D3D11::GPUTimer* timer = D3D11::GPUTimer::m_instance;
    ASSERT_NE(timer, nullptr);
    auto collapse = std::make_unique<Fwd::KinectMeshCollapseNode>();
    collapse->m_iterations.SetValue(1.0f);
    auto extrude = std::make_unique<Fwd::KinectMeshExtrudeNode>();
    extrude->m_extrudeDistance.SetValue(-0.002f);
    m_node->AddChild(collapse.get());
    m_node->AddChild(extrude.get());
    timer->SetProfiling(true);
    // The ninth frame resolves the first.
    for (int frame = 0; frame < 9; ++frame) {
        timer->BeginFrame();
        const uint32_t open = timer->GetOpenSectionCount();
        Generate();
        EXPECT_EQ(timer->GetOpenSectionCount(), open) << "every section closed again";
        timer->EndFrame();
    }
    std::set<std::string> names;
    for (const auto& entry : timer->GetCapture().GetEntries()) names.insert(entry.m_name);
    for (const char* name : {"GenerateKinectVertices", "GenerateKinectFaces", "GenerateKinectDeformers",
                             "ReindexUsedVertices", "KinectCollapseMesh", "KinectExtrudeMesh"})
        EXPECT_EQ(names.count(name), 1u) << name;
    timer->SetProfiling(false);
    m_node->RemoveChild(extrude.get());
    m_node->RemoveChild(collapse.get());
}

TEST_F(KinectMeshNodeGpuTest, ProjectedColoursFollowTheBlendModesAndADisabledPlaneChangesNothing)
{
    // A uniform picture over uniform vertex colours of 200 / 255.
    const uint8_t picture[4] = {51, 153, 255, 255};
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = picture[i % 4];
    Ref<D3D11::Texture> image = MakeTexture(16, 16, rgba);
    Fwd::ImagePlaneNode plane;
    plane.SetEndTime(100000);
    plane.SetOwnTexture(image.Get());
    plane.m_worldMatrix.SetIdentity();
    auto project = std::make_unique<Fwd::KinectMeshProjectImageNode>();
    project->m_projectImage.AddLink(&plane);
    project->m_alpha.SetValue(0.5f);
    m_node->AddChild(project.get());
    const float c = 200.0f / 255.0f, alpha = 0.5f;
    for (int32_t mode = 0; mode <= 5; ++mode) {
        project->m_blendMode = mode;
        const Mesh mesh = Generate();
        ASSERT_TRUE(mesh.read);
        const uint32_t word = ReadStructuredBuffer<uint32_t>(m_node->m_colours)[0];
        for (int k = 0; k < 3; ++k) {
            const float img = picture[k] / 255.0f;
            float expected = c;
            if (mode == 0) expected = c + alpha * (img - c);
            if (mode == 1) expected = c + alpha * img;
            if (mode == 2) expected = c - alpha * img;
            if (mode == 3) expected = c + alpha * (c * img - c);
            const int byte = int(std::clamp(expected, 0.0f, 1.0f) * 255.0f);
            EXPECT_NEAR(int((word >> (8 * k)) & 255u), byte, 1) << "mode " << mode << " channel " << k;
        }
    }
    plane.m_enabled = 0;
    project->m_projectMode = Fwd::KinectMeshProjectImageNode::kCutHoles;
    const Mesh kept = Generate();
    project->m_enabled = 0;
    const Mesh plain = Generate();
    EXPECT_EQ(kept.faceCount, plain.faceCount);
    EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_node->m_colours)[0] & 0xFFFFFFu, 0xC8C8C8u);
    m_node->RemoveChild(project.get());
}

TEST_F(KinectMeshNodeGpuTest, ClonesCopyAtTheOffsetAndARewindClearsThem)
{
    auto cloner = std::make_unique<Fwd::KinectMeshClonerNode>();
    cloner->m_timeOffset.SetValue(0.5f);
    cloner->m_spacing.SetValue(2.0f);
    m_node->AddChild(cloner.get());
    Generate(1.0f, 0.1f);
    EXPECT_EQ(cloner->GetCopyCount(), 1u) << "the first frame copies";
    for (int i = 0; i < 4; ++i) Generate(1.1f + 0.1f * float(i), 0.1f);
    EXPECT_EQ(cloner->GetCopyCount(), 1u) << "0.4 s: not yet";
    Generate(1.6f, 0.15f);
    EXPECT_EQ(cloner->GetCopyCount(), 2u);
    // Two generations: the current mesh and the older copy behind it.
    ASSERT_NE(cloner->GetCloneVertexCount(), nullptr);
    const uint32_t meshVertices = ReadStructuredBuffer<uint32_t>(m_node->m_vertexCount)[0];
    EXPECT_EQ(ReadStructuredBuffer<uint32_t>(cloner->GetCloneVertexCount())[0], 2 * meshVertices);
    const std::vector<float> clones = ReadStructuredBuffer<float>(cloner->GetClonePositions());
    const std::vector<float> mesh = ReadStructuredBuffer<float>(m_node->m_positions);
    // Vertices are appended by many threads, so a generation's order is not
    // the next one's: the first clone vertex is some mesh vertex moved by
    // the spacing.
    ASSERT_GE(clones.size(), 4u);
    float nearest = 1e9f;
    for (size_t v = 0; v < meshVertices && 4 * v + 3 < mesh.size(); ++v)
        if (std::fabs(clones[0] - mesh[4 * v]) < 1e-3f && std::fabs(clones[1] - mesh[4 * v + 1]) < 1e-3f)
            nearest = std::min(nearest, std::fabs(clones[2] - (mesh[4 * v + 2] + 2.0f)));
    EXPECT_LT(nearest, 1e-3f) << "shifted by the spacing";
    // A rewind before 0.05 s releases the clones before the next copy.
    cloner->m_active.SetValue(0.001f);
    Generate(0.04f, 0.1f);
    EXPECT_EQ(cloner->GetClonePositions(), nullptr);
    m_node->RemoveChild(cloner.get());
}

TEST_F(KinectMeshNodeGpuTest, AnObjectDeformerChildMovesTheMeshInPlace)
{
    // A sine deformer along its Y axis: y' = y + A sin(3 z + 2 x) at
    // animation time 0, in the node's space (world and deformer identity).
    constexpr float kAmount = 0.2f, kMajor = 3.0f, kMinor = 2.0f;
    const Mesh plain = Generate();
    ASSERT_TRUE(plain.read);
    const auto before = ByCell(plain);
    Fwd::SineDeformerNode sine;
    sine.SetEndTime(100000);
    Tessarine::Scenegraph::EnvelopeList envelopes;
    sine.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    // The mesh evaluates its deformers' envelopes: the values stand as
    // their defaults. A still clock keeps the phase at 0.
    auto hold = [](Tessarine::Scenegraph::Envelope& e, float value) {
        e.SetDefaultValue(value);
        e.SetValue(value);
    };
    sine.m_displacementDirectionMode = 2;
    hold(sine.m_displacementAmount, kAmount);
    hold(sine.m_sineScaleMajorAxis, kMajor);
    hold(sine.m_sineScaleMinorAxis, kMinor);
    hold(sine.m_animationRate, 0.0f);
    sine.m_worldMatrix.SetIdentity();
    m_node->AddChild(&sine);
    struct Case {
        const char* name;
        bool enabled;
    } cases[] = {{"the deformer moves the mesh", true}, {"a disabled deformer leaves it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sine.m_enabled = c.enabled ? 1 : 0;
        const Mesh mesh = Generate();
        ASSERT_TRUE(mesh.read);
        ASSERT_EQ(mesh.vertices, plain.vertices);
        int moved = 0;
        for (const auto& [cell, p] : ByCell(mesh)) {
            const auto& q = before.at(cell);
            const float lift = c.enabled ? kAmount * std::sin(kMajor * q[2] + kMinor * q[0]) : 0.0f;
            EXPECT_NEAR(p[0], q[0], 1e-3f);
            EXPECT_NEAR(p[1], q[1] + lift, 2e-3f) << cell.first << "," << cell.second;
            EXPECT_NEAR(p[2], q[2], 1e-3f);
            moved += std::fabs(p[1] - q[1]) > 0.01f;
        }
        EXPECT_EQ(moved > int(before.size() / 4), c.enabled);
    }
    m_node->RemoveChild(&sine);
}

// A geometry-image source whose outputs are given textures.
class GeometryTestSource : public Fwd::VideoGeometryImageSourceNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_colour; }
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_geometry; }
    D3D11::Texture* m_colour = nullptr;
    D3D11::Texture* m_geometry = nullptr;
};

// A bilinear, edge-clamped read of a float image at (u, v).
float BilinearClamp(const std::vector<float>& image, uint32_t w, uint32_t h, float u, float v)
{
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    auto at = [&](int i, int j) {
        i = std::clamp(i, 0, int(w) - 1), j = std::clamp(j, 0, int(h) - 1);
        return image[size_t(j) * w + size_t(i)];
    };
    const int i = int(std::floor(x)), j = int(std::floor(y));
    const float top = at(i, j) + fx * (at(i + 1, j) - at(i, j));
    const float bottom = at(i, j + 1) + fx * (at(i + 1, j + 1) - at(i, j + 1));
    return top + fy * (bottom - top);
}

TEST_F(KinectMeshNodeGpuTest, FakeDepthFromLuminancePlacesMaskedPixelsOnTheFlatGrid)
{
    // Without a mask nothing is valid.
    m_node->m_fakeDepthFromLuminance = 1;
    EXPECT_FALSE(Generate().read);

    // A mask that cuts out columns 40 to 47.
    std::vector<uint8_t> rgba(kW * kH * 4, 255);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 40; x < 48; ++x) rgba[(y * kW + x) * 4] = 0;
    Ref<D3D11::Texture> maskTexture = MakeTexture(kW, kH, rgba);
    KinectTestSource mask;
    mask.m_colour = maskTexture.Get();
    m_node->m_maskImageNode.AddLink(&mask);
    const Mesh mesh = Generate();
    ASSERT_TRUE(mesh.read);
    ExpectFacesInside(mesh);
    const auto gpu = ByCell(mesh);
    ASSERT_GT(gpu.size(), kW * kH / 2);
    for (const auto& [cell, p] : gpu) {
        const auto [i, j] = cell;
        EXPECT_FALSE(i >= 40 && i < 48) << "masked " << i << "," << j;
        const float u = float(i) / kW, v = float(j) / kH;
        const float f = BilinearClamp(m_depthValues, kW, kH, u, v);
        EXPECT_NEAR(p[0], (2.0f * u - 1.0f) * 10.0f, 1e-4f) << i << "," << j;
        EXPECT_NEAR(p[1], (1.0f - 2.0f * v) * 10.0f, 1e-4f) << i << "," << j;
        EXPECT_NEAR(p[2], 10.0f - 4.0f * f, 1e-3f) << i << "," << j;
    }
    m_node->m_maskImageNode.RemoveLink(&mask);
}

TEST_F(KinectMeshNodeGpuTest, AGeometryImageGivesItsStoredPositionsAndFarTexelsNone)
{
    // Three rows a grid row, bottom up: Z, Y, X; a float in each texel's
    // bytes, alpha the lowest.
    auto stored = [](uint32_t x, uint32_t y) {
        return std::array<float, 3>{0.25f * float(x), -0.3f * float(y), 3.0f + 0.01f * float(x * y)};
    };
    const std::pair<uint32_t, uint32_t> far{20, 9};
    std::vector<uint8_t> texels(kW * kH * 3 * 4);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            std::array<float, 3> p = stored(x, y);
            if (std::make_pair(x, y) == far) p[1] = 5000.0f;
            const uint32_t row = 3 * (kH - 1 - y);
            for (int a = 0; a < 3; ++a) {
                uint32_t bits;
                std::memcpy(&bits, &p[a], 4);
                uint8_t* t = &texels[(size_t(row + 2 - a) * kW + x) * 4];
                t[3] = uint8_t(bits), t[0] = uint8_t(bits >> 8), t[1] = uint8_t(bits >> 16), t[2] = uint8_t(bits >> 24);
            }
        }
    Ref<D3D11::Texture> geometry = MakeTexture(kW, kH * 3, texels);
    GeometryTestSource source;
    source.m_colour = m_colour.Get();
    source.m_geometry = geometry.Get();
    m_node->m_colourImageNode.RemoveLink(&m_source);
    m_node->m_colourImageNode.AddLink(&source);
    const Mesh mesh = Generate();
    ASSERT_TRUE(mesh.read);
    ExpectFacesInside(mesh);
    const auto gpu = ByCell(mesh);
    EXPECT_GT(gpu.size(), kW * kH - 8);
    EXPECT_EQ(gpu.count(far), 0u);
    for (const auto& [cell, p] : gpu) {
        const std::array<float, 3> q = stored(cell.first, cell.second);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(p[a], q[a]) << cell.first << "," << cell.second << " axis " << a;
    }
    m_node->m_colourImageNode.RemoveLink(&source);
}

TEST_F(KinectMeshNodeGpuTest, ASourceTooLargeForTheDeviceIsRefusedWithARecord)
{
    Ref<D3D11::Texture> huge(new D3D11::Texture());
    ASSERT_TRUE(huge->Create(KinectMeshNode::kMaxImageSide + 1, 1, 1, Gpu::FORMAT_R32_FLOAT, false, nullptr, 0,
                             Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
    m_source.m_depth = huge.Get();
    LogCapture log;
    const Mesh mesh = Generate();
    EXPECT_FALSE(mesh.read);
    EXPECT_EQ(m_node->m_positions, nullptr);
    EXPECT_TRUE(log.Contains("exceeds 4096 pixels a side")) << log.Output();
}

} // namespace

namespace {

// The triangle and line index lists a face gives: (b, a, c) and (d, c, a)
// where those corners are present, the lines (a, b) and (a, d or c).
void FaceIndexLists(const uint32_t* f, std::vector<std::array<uint32_t, 3>>& triangles,
                    std::vector<std::array<uint32_t, 2>>& lines)
{
    if (f[0] == kNone && f[1] == kNone && f[2] == kNone && f[3] == kNone) return;
    auto present = [](uint32_t i) { return i != kNone; };
    if (present(f[0]) && present(f[1]) && present(f[2])) triangles.push_back({f[1], f[0], f[2]});
    if (present(f[0]) && present(f[2]) && present(f[3])) triangles.push_back({f[3], f[2], f[0]});
    if (present(f[0]) && present(f[1])) lines.push_back({f[0], f[1]});
    const uint32_t second = present(f[3]) ? f[3] : f[2];
    if (present(f[0]) && present(second)) lines.push_back({f[0], second});
}

} // namespace

// One smoothing iteration moves every vertex to the mean of itself and its
// distinct edge neighbours (the edge table built per vertex, duplicates
// removed), and the compacted mesh's triangle and line lists hold exactly
// the triangles and lines of its faces, each once.
TEST_F(KinectMeshNodeGpuTest, SmoothingMeansTheDistinctNeighboursAndTheIndexListsFollowTheFaces)
{
    const Mesh plain = Generate();
    ASSERT_TRUE(plain.read);
    std::vector<std::set<uint32_t>> neighbours(plain.vertices);
    for (uint32_t f = 0; f < plain.faceCount; ++f)
        ForFaceEdges(&plain.faces[f * 4], [&](uint32_t from, uint32_t to) {
            if (from < plain.vertices && to < plain.vertices && from != to) neighbours[from].insert(to);
        });
    std::map<std::pair<uint32_t, uint32_t>, std::array<float, 3>> expected;
    for (uint32_t v = 0; v < plain.vertices; ++v) {
        std::array<float, 3> sum{plain.positions[v * 3], plain.positions[v * 3 + 1], plain.positions[v * 3 + 2]};
        for (uint32_t n : neighbours[v])
            for (int k = 0; k < 3; ++k) sum[k] += plain.positions[n * 3 + k];
        for (float& s : sum) s /= float(1 + neighbours[v].size());
        expected[{uint32_t(std::lround(plain.uvs[v * 2] * kW)), uint32_t(std::lround(plain.uvs[v * 2 + 1] * kH))}] =
            sum;
    }

    auto smooth = std::make_unique<Fwd::KinectMeshSmoothNode>();
    smooth->m_iterations.SetValue(1.0f);
    m_node->AddChild(smooth.get());
    const Mesh mesh = Generate();
    m_node->RemoveChild(smooth.get());
    ASSERT_TRUE(mesh.read);
    ASSERT_EQ(mesh.vertices, plain.vertices);
    ASSERT_EQ(mesh.faceCount, plain.faceCount);
    const auto smoothed = ByCell(mesh);
    ASSERT_EQ(smoothed.size(), expected.size());
    for (const auto& [cell, p] : expected)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(smoothed.at(cell)[k], p[k], 1e-4f) << cell.first << "," << cell.second << " axis " << k;

    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<std::array<uint32_t, 2>> lines;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) FaceIndexLists(&mesh.faces[f * 4], triangles, lines);
    const uint32_t triangleEntries = ReadStructuredBuffer<uint32_t>(m_node->m_triangleIndexCount)[0];
    const uint32_t lineEntries = ReadStructuredBuffer<uint32_t>(m_node->m_lineIndexCount)[0];
    ASSERT_EQ(triangleEntries, 3 * triangles.size());
    ASSERT_EQ(lineEntries, 2 * lines.size());
    const std::vector<uint32_t> triangleList = ReadStructuredBuffer<uint32_t>(m_node->m_renderIndices);
    const std::vector<uint32_t> lineList = ReadStructuredBuffer<uint32_t>(m_node->m_lineIndices);
    std::vector<std::array<uint32_t, 3>> gotTriangles(triangles.size());
    std::vector<std::array<uint32_t, 2>> gotLines(lines.size());
    for (size_t i = 0; i < gotTriangles.size(); ++i)
        gotTriangles[i] = {triangleList[3 * i], triangleList[3 * i + 1], triangleList[3 * i + 2]};
    for (size_t i = 0; i < gotLines.size(); ++i) gotLines[i] = {lineList[2 * i], lineList[2 * i + 1]};
    for (auto* list : {&triangles, &gotTriangles}) std::sort(list->begin(), list->end());
    for (auto* list : {&lines, &gotLines}) std::sort(list->begin(), list->end());
    EXPECT_EQ(gotTriangles, triangles);
    EXPECT_EQ(gotLines, lines);
}

TEST_F(KinectMeshNodeGpuTest, LargeMeshBuffersAreClearedByAPassWordForWord)
{
    // Buffers of each element size, one past a single sweep of the clear's
    // threads (262,144 elements), one within it, one small enough for the
    // device's own clear: every word takes the value, stale contents or not.
    Fwd::BaseShader* effect = m_node->GetGeneratorShader();
    ASSERT_NE(effect, nullptr);
    struct ClearCase {
        uint32_t count, elementSize, value;
    };
    const ClearCase cases[] = {{300001, 4, kNone}, {140000, 8, 0}, {70001, 16, kNone}, {5000, 16, 7}, {64, 4, 9}};
    for (const ClearCase& c : cases) {
        std::vector<uint32_t> stale(size_t(c.count) * c.elementSize / 4);
        for (size_t i = 0; i < stale.size(); ++i) stale[i] = uint32_t(i * 2654435761u);
        Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        ASSERT_TRUE(buffer->Create(c.count, c.elementSize, false, true, stale.data()));
        const uint64_t deviceBefore = Fwd::KinectMeshBuffers::DeviceClearedBytes();
        Fwd::KinectMeshBuffers::ClearWords(buffer.Get(), c.value, m_context.get(), effect);
        const uint64_t byDevice = Fwd::KinectMeshBuffers::DeviceClearedBytes() - deviceBefore;
        const uint64_t bytes = uint64_t(c.count) * c.elementSize;
        EXPECT_EQ(byDevice, bytes < 16 * 1024 ? bytes : 0u) << c.count << " x " << c.elementSize;
        const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(buffer.Get());
        ASSERT_EQ(words.size(), stale.size());
        const size_t wrong =
                size_t(std::count_if(words.begin(), words.end(), [&](uint32_t w) { return w != c.value; }));
        EXPECT_EQ(wrong, 0u) << c.count << " x " << c.elementSize;
    }

    // A mesh with smoothing and extrusion leaves the device only the few
    // count words to clear: its index map, faces, edge counters and index
    // lists are cleared by passes.
    auto smooth = std::make_unique<Fwd::KinectMeshSmoothNode>();
    smooth->m_iterations.SetValue(1.0f);
    auto extrude = std::make_unique<Fwd::KinectMeshExtrudeNode>();
    extrude->m_extrudeDistance.SetValue(-0.002f);
    m_node->AddChild(smooth.get());
    m_node->AddChild(extrude.get());
    const uint64_t before = Fwd::KinectMeshBuffers::DeviceClearedBytes();
    const Mesh mesh = Generate();
    const uint64_t byDevice = Fwd::KinectMeshBuffers::DeviceClearedBytes() - before;
    m_node->RemoveChild(extrude.get());
    m_node->RemoveChild(smooth.get());
    ASSERT_TRUE(mesh.read);
    EXPECT_GT(mesh.faceCount, 0u);
    EXPECT_LE(byDevice, 256u);
}

// With a worker context the whole generation (vertices, faces, smoothing,
// extrusion, compaction, index lists, normals) is handed to it in one batch:
// no command on the way makes the main thread wait for the worker, which is
// what keeps the main thread's share of a frame to the recording alone. The
// mesh read back afterwards is whole.
TEST_F(KinectMeshNodeGpuTest, AGenerationGoesToTheWorkerContextInOneBatch)
{
    Tessarine::Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    ASSERT_NE(gpu, nullptr);
    if (!gpu->HasWorkerContext()) GTEST_SKIP() << "no worker context here (or TESSARINE_WORKER_CONTEXT=0)";
    auto smooth = std::make_unique<Fwd::KinectMeshSmoothNode>();
    smooth->m_iterations.SetValue(2.0f);
    auto extrude = std::make_unique<Fwd::KinectMeshExtrudeNode>();
    extrude->m_extrudeDistance.SetValue(-0.002f);
    m_node->AddChild(smooth.get());
    m_node->AddChild(extrude.get());
    m_node->m_smoothingIterations.SetValue(2.0f);
    const auto before = gpu->GetWorkerCounts();
    const Mesh mesh = Generate();
    const auto after = gpu->GetWorkerCounts();
    m_node->RemoveChild(extrude.get());
    m_node->RemoveChild(smooth.get());
    EXPECT_EQ(after.batches - before.batches, 1u);
    EXPECT_EQ(after.waitsWhileRecording - before.waitsWhileRecording, 0u);
    EXPECT_GE(after.commands - before.commands, 15u);
    ASSERT_TRUE(mesh.read);
    EXPECT_GT(mesh.faceCount, 0u);
    EXPECT_GT(mesh.vertices, 0u);
}
