// The 2D Voronoi generator on the GPU: its triangulation of random points
// against SciPy's Delaunay triangulation (every triangle of the points with
// the super-triangle's corners, nothing more; every triangle of the points
// alone whose circle no corner enters), degenerate point sets (lines,
// a grid, a circle) in several orders tiling the super-triangle, the list
// capacities held with buffers larger than the
// capacities (collinear points, more triangles than the drawn list holds),
// the particle ordering keys (a zero life span sorts first instead of
// making a NaN key), the point set made from particles, and the pure parts
// (barycentric table, countdown, technique per pass).
#include "FwdTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/postfx/Voronoi2DNode.h"
#include "fwd/postfx/Voronoi2DOperation.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using VoronoiFloat4 = std::array<float, 4>;
using VoronoiTriangle = std::array<uint32_t, 3>;

constexpr uint32_t kVoronoiSentinel = 0xC0FFEE11u;

const VoronoiFloat4 kVoronoiCorners[3] = {
    {-2.156855f, -1.001f, 0, 1}, {2.156855f, -1.001f, 0, 1}, {0, 2.734783f, 0, 1}};

class Voronoi2DGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }

    D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t size, const void* data, bool writable = true)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, writable, data));
        m_buffers.emplace_back(buffer);
        return buffer;
    }

    // A point buffer: the corners, then the points (w = 1), then padding.
    D3D11::StructuredBuffer* MakePoints(const std::vector<VoronoiFloat4>& points)
    {
        std::vector<VoronoiFloat4> all(kVoronoiCorners, kVoronoiCorners + 3);
        all.insert(all.end(), points.begin(), points.end());
        all.resize(all.size() + Fwd::Voronoi2DNode::kPointPadding, VoronoiFloat4{10000, 10000, 0, 0});
        return MakeBuffer(uint32_t(all.size()), 16, all.data(), false);
    }

    // The drawn triangles of the node's last triangulation, each sorted.
    std::set<VoronoiTriangle> DrawnTriangles(Fwd::Voronoi2DNode& node, uint32_t& drawWord)
    {
        const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(node.GetDrawArguments()->GetTwin());
        drawWord = words.empty() ? 0 : words[0];
        const std::vector<uint32_t> indices = ReadStructuredBuffer<uint32_t>(node.GetIndexBuffer());
        std::set<VoronoiTriangle> out;
        for (uint32_t i = 0; i + 2 < drawWord && i + 2 < indices.size(); i += 3) {
            VoronoiTriangle t{indices[i], indices[i + 1], indices[i + 2]};
            std::sort(t.begin(), t.end());
            EXPECT_TRUE(out.insert(t).second) << "triangle drawn twice";
        }
        return out;
    }

    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
};

class Voronoi2DGpuPeerTest : public Voronoi2DGpuTest {};

std::vector<VoronoiFloat4> VoronoiRandomPoints(uint32_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-0.95f, 0.95f);
    std::vector<VoronoiFloat4> points(count);
    for (VoronoiFloat4& p : points) p = {coordinate(random), coordinate(random), 0, 1};
    return points;
}

TEST_F(Voronoi2DGpuPeerTest, RandomPointsTriangulateAsSciPyDoes)
{
    const std::vector<VoronoiFloat4> points = VoronoiRandomPoints(200, 2026);
    TempFolder folder;
    const std::string file = folder.Disk("points.txt");
    {
        std::ofstream out(file);
        out.precision(9);
        for (const VoronoiFloat4& p : points) out << p[0] << ' ' << p[1] << '\n';
    }
    const std::string peer =
            Capture("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/delaunay_triangles.py " + file);
    std::set<VoronoiTriangle> withCorners, interior, cutBySuperTriangle;
    std::istringstream lines(peer);
    for (std::string kind; lines >> kind;) {
        VoronoiTriangle t{};
        lines >> t[0] >> t[1] >> t[2];
        if (kind == "super") withCorners.insert(t);
        if (kind == "plain") {
            int cut = 0;
            lines >> cut;
            (cut ? cutBySuperTriangle : interior).insert(t);
        }
    }
    ASSERT_GT(withCorners.size(), 300u) << "SciPy's answer: " << peer.substr(0, 200);
    ASSERT_GT(interior.size(), 250u);

    Fwd::Voronoi2DNode node;
    ASSERT_TRUE(node.Triangulate(m_context.get(), MakePoints(points), uint32_t(points.size())));
    uint32_t drawWord = 0;
    const std::set<VoronoiTriangle> drawn = DrawnTriangles(node, drawWord);
    EXPECT_EQ(drawWord, 3 * drawn.size());

    for (const VoronoiTriangle& t : drawn)
        EXPECT_TRUE(withCorners.count(t)) << "extra triangle " << t[0] << ' ' << t[1] << ' ' << t[2];
    for (const VoronoiTriangle& t : withCorners)
        EXPECT_TRUE(drawn.count(t)) << "missing triangle " << t[0] << ' ' << t[1] << ' ' << t[2];
    for (const VoronoiTriangle& t : interior)
        EXPECT_TRUE(drawn.count(t)) << "interior triangle " << t[0] << ' ' << t[1] << ' ' << t[2] << " not found";
    // Triangles whose circumcircle holds a corner of the super-triangle
    // (thin ones along the hull) give way to triangles with that corner.
    for (const VoronoiTriangle& t : cutBySuperTriangle)
        EXPECT_FALSE(drawn.count(t)) << "cut triangle " << t[0] << ' ' << t[1] << ' ' << t[2] << " drawn";
    RecordProperty("TrianglesCutBySuperTriangle", int(cutBySuperTriangle.size()));
    // The dispatch arguments: one 64-thread group per 64 drawn triangles.
    const std::vector<uint32_t> dispatch = ReadStructuredBuffer<uint32_t>(node.GetDispatchArguments()->GetTwin());
    ASSERT_GE(dispatch.size(), 3u);
    EXPECT_EQ(dispatch[0], (uint32_t(drawn.size()) + 63) / 64);
    EXPECT_EQ(dispatch[1], 1u);
}

// Point sets that defeat a circle test alone, each in a fixed insertion
// order: points on one line a little more than a thousandth apart (under
// the large circles of the super-triangle's lower corners a point just
// beyond a chord counts as inside), a sloping line, a grid and a circle
// (four and more points on one circle). Whatever the order, the live
// triangles must tile the super-triangle: every point a vertex, 2V - 5
// triangles for V vertices (the three corners on the hull), none flat,
// their areas summing to the super-triangle's; the drawn list is exactly
// the live triangles without a corner, each once.
class Voronoi2DMeshGpuTest : public Voronoi2DGpuTest {
protected:
    struct Mesh {
        std::vector<VoronoiTriangle> live; // vertices in stored order
        std::vector<VoronoiTriangle> drawn; // each sorted
    };

    Mesh Triangulate(const std::vector<VoronoiFloat4>& points)
    {
        Fwd::Voronoi2DNode node;
        const uint32_t lists = Fwd::Voronoi2DNode::kListCapacity;
        Fwd::Voronoi2DTriangulationBuffers b;
        b.m_points = MakePoints(points);
        b.m_triangles = MakeBuffer(lists, 40, std::vector<uint32_t>(size_t(lists) * 10, 0).data());
        b.m_edges = MakeBuffer(lists, 16, std::vector<uint32_t>(size_t(lists) * 4, 0).data());
        b.m_scratch = MakeBuffer(lists, 4, nullptr);
        b.m_spokes = MakeBuffer(lists, 16, nullptr);
        b.m_indices = MakeBuffer(Fwd::Voronoi2DNode::kIndexBytes / 4, 4, nullptr);
        b.m_drawWords = MakeBuffer(5, 4, nullptr);
        b.m_dispatchWords = MakeBuffer(3, 4, nullptr);
        EXPECT_TRUE(Fwd::Voronoi2DNode::RunTriangulation(node.GetGeneratorEffect(), m_context.get(), b,
                                                         uint32_t(points.size()), 1000.0f, 0));
        Mesh mesh;
        const std::vector<uint32_t> triangles = ReadStructuredBuffer<uint32_t>(b.m_triangles);
        for (size_t t = 0; t + 10 <= triangles.size(); t += 10)
            if (triangles[t + 9] != 0) mesh.live.push_back({triangles[t], triangles[t + 1], triangles[t + 2]});
        const uint32_t words = ReadStructuredBuffer<uint32_t>(b.m_drawWords)[0];
        const std::vector<uint32_t> indices = ReadStructuredBuffer<uint32_t>(b.m_indices);
        for (uint32_t i = 0; i + 2 < words && i + 2 < indices.size(); i += 3) {
            VoronoiTriangle t{indices[i], indices[i + 1], indices[i + 2]};
            std::sort(t.begin(), t.end());
            mesh.drawn.push_back(t);
        }
        return mesh;
    }
};

TEST_F(Voronoi2DMeshGpuTest, DegeneratePointSetsTileTheSuperTriangleInAnyOrder)
{
    // 600 points 0.0011 apart.
    const auto line = [](uint32_t count, float slope, float height) {
        std::vector<VoronoiFloat4> points(count);
        for (uint32_t i = 0; i < count; ++i) {
            const float x = -0.33f + 0.66f * float(i) / float(count);
            points[i] = {x, slope * x + height, 0, 1};
        }
        return points;
    };
    const auto shuffled = [](std::vector<VoronoiFloat4> points, uint32_t seed) {
        std::shuffle(points.begin(), points.end(), std::mt19937(seed));
        return points;
    };
    std::vector<VoronoiFloat4> grid, circle;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) grid.push_back({-0.9f + 1.8f * float(i) / 29, -0.9f + 1.8f * float(j) / 29, 0, 1});
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * 3.14159265358979 * k / 200;
        circle.push_back({float(0.5 * std::cos(a)), float(0.5 * std::sin(a)), 0, 1});
    }
    std::vector<VoronoiFloat4> descending = line(600, 0, 0.25f);
    std::reverse(descending.begin(), descending.end());
    const struct {
        const char* name;
        std::vector<VoronoiFloat4> points;
        bool collinear; // exactly: then no triangle of points alone exists
        // Points of one line share a coordinate, so a flat triangle is flat
        // exactly (the rounded points of a sloping line are not on one line).
        bool flatIsExact;
    } cases[] = {
        {"a line, left to right", line(600, 0, 0.25f), true, true},
        {"a line, right to left", descending, true, true},
        {"a line, shuffled", shuffled(line(600, 0, 0.25f), 3), true, true},
        {"a line, shuffled again", shuffled(line(600, 0, 0.25f), 11), true, true},
        {"a sloping line, shuffled", shuffled(line(600, 0.3f, 0.1f), 3), false, false},
        {"a grid, shuffled", shuffled(grid, 4), false, true},
        {"a circle, shuffled", shuffled(circle, 5), false, true},
    };
    for (const auto& c : cases) {
        const Mesh mesh = Triangulate(c.points);
        const auto at = [&](uint32_t v) {
            return v < 3 ? kVoronoiCorners[v] : c.points[v - 3];
        };
        std::set<uint32_t> vertices;
        std::set<VoronoiTriangle> withoutCorner;
        double area = 0;
        size_t flat = 0;
        for (const VoronoiTriangle& t : mesh.live) {
            ASSERT_TRUE(t[0] < c.points.size() + 3 && t[1] < c.points.size() + 3 && t[2] < c.points.size() + 3)
                << c.name;
            vertices.insert(t.begin(), t.end());
            const VoronoiFloat4 a = at(t[0]), b = at(t[1]), d = at(t[2]);
            const double cross = (double(b[0]) - a[0]) * (double(d[1]) - a[1]) -
                                 (double(b[1]) - a[1]) * (double(d[0]) - a[0]);
            flat += cross == 0;
            area += 0.5 * std::abs(cross);
            if (t[0] >= 3 && t[1] >= 3 && t[2] >= 3) {
                VoronoiTriangle sorted = t;
                std::sort(sorted.begin(), sorted.end());
                withoutCorner.insert(sorted);
            }
        }
        const double superArea = 0.5 * (2 * 2.156855) * (2.734783 + 1.001);
        EXPECT_EQ(vertices.size(), c.points.size() + 3) << c.name << ": every point a vertex";
        EXPECT_EQ(mesh.live.size(), 2 * vertices.size() - 5) << c.name;
        if (c.flatIsExact) {
            EXPECT_EQ(flat, 0u) << c.name << ": flat triangles";
        }
        EXPECT_NEAR(area, superArea, 1e-5 * superArea) << c.name << ": overlap or gap";
        const std::set<VoronoiTriangle> drawn(mesh.drawn.begin(), mesh.drawn.end());
        EXPECT_EQ(drawn.size(), mesh.drawn.size()) << c.name << ": a triangle drawn twice";
        EXPECT_EQ(drawn, withoutCorner) << c.name;
        if (c.collinear) {
            EXPECT_TRUE(drawn.empty()) << c.name;
        }
    }
}

// Buffers larger than the lists' capacities, filled with a sentinel: after
// a triangulation nothing past a capacity may have changed. An index list
// shorter than the capacity caps the drawn triangles at what it holds.
class Voronoi2DCapacityGpuTest : public Voronoi2DGpuTest {
protected:
    // Triangulates `count` points of the buffer into sentinel-filled lists
    // and checks the tails and the arguments; the drawn triangle count.
    uint32_t TriangulateWithSentinels(const std::string& what, D3D11::StructuredBuffer* points, uint32_t count,
                                      uint32_t indexWords)
    {
        Fwd::Voronoi2DNode node;
        constexpr uint32_t kExtra = 256;
        const uint32_t lists = Fwd::Voronoi2DNode::kListCapacity;
        const uint32_t fullList = Fwd::Voronoi2DNode::kMaxOutputTriangles * 3;
        // Sentinel words after the first `cleared` elements (which start at 0).
        const auto filled = [&](uint32_t elements, uint32_t size, uint32_t cleared) {
            std::vector<uint32_t> words(size_t(elements) * size / 4, kVoronoiSentinel);
            std::fill(words.begin(), words.begin() + std::ptrdiff_t(size_t(cleared) * size / 4), 0u);
            return MakeBuffer(elements, size, words.data());
        };
        Fwd::Voronoi2DTriangulationBuffers b;
        b.m_points = points;
        b.m_triangles = filled(lists + kExtra, 40, lists);
        b.m_edges = filled(lists + kExtra, 16, lists);
        b.m_scratch = filled(lists + kExtra, 4, 0);
        b.m_spokes = filled(lists + kExtra, 16, 0);
        b.m_indices = filled(indexWords, 4, std::min(indexWords, fullList));
        b.m_drawWords = filled(16, 4, 0);
        b.m_dispatchWords = filled(16, 4, 0);
        EXPECT_TRUE(Fwd::Voronoi2DNode::RunTriangulation(node.GetGeneratorEffect(), m_context.get(), b, count,
                                                         1000.0f, 0))
            << what;
        const auto tailUntouched = [&](D3D11::StructuredBuffer* buffer, size_t firstWord, const char* name) {
            const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(buffer);
            size_t changed = 0;
            for (size_t i = firstWord; i < words.size(); ++i) changed += words[i] != kVoronoiSentinel;
            EXPECT_EQ(changed, 0u) << what << ": " << name << " past word " << firstWord;
        };
        tailUntouched(b.m_triangles, size_t(lists) * 10, "triangles");
        tailUntouched(b.m_edges, size_t(lists) * 4, "edges");
        tailUntouched(b.m_scratch, lists, "scratch list");
        // Spoke records live below 32,768.
        tailUntouched(b.m_spokes, size_t(Fwd::Voronoi2DNode::kScratchList) * 4, "spoke list");
        tailUntouched(b.m_indices, fullList, "index list");
        tailUntouched(b.m_drawWords, 5, "draw arguments");
        tailUntouched(b.m_dispatchWords, 3, "dispatch arguments");

        const std::vector<uint32_t> draw = ReadStructuredBuffer<uint32_t>(b.m_drawWords);
        const uint32_t drawn = draw[0] / 3;
        EXPECT_EQ(draw[0] % 3, 0u) << what;
        EXPECT_EQ(draw[1], 1u) << what;
        EXPECT_LE(3 * drawn, std::min(indexWords, fullList)) << what;
        const std::vector<uint32_t> indices = ReadStructuredBuffer<uint32_t>(b.m_indices);
        for (uint32_t i = 0; i < 3 * drawn; ++i)
            EXPECT_TRUE(indices[i] >= 3 && indices[i] < count + 3) << what << " index " << i;
        EXPECT_EQ(ReadStructuredBuffer<uint32_t>(b.m_dispatchWords)[0], (drawn + 63) / 64) << what;
        return drawn;
    }
};

TEST_F(Voronoi2DCapacityGpuTest, PointsOnALineAndAShortIndexListStayWithinTheLists)
{
    const uint32_t fullList = Fwd::Voronoi2DNode::kMaxOutputTriangles * 3;
    std::vector<VoronoiFloat4> line(4000);
    for (uint32_t i = 0; i < line.size(); ++i) line[i] = {-0.99f + 1.98f * float(i) / float(line.size()), 0.25f, 0, 1};
    TriangulateWithSentinels("4,000 points on a line", MakePoints(line), uint32_t(line.size()), fullList + 256);
    const std::vector<VoronoiFloat4> random = VoronoiRandomPoints(200, 5);
    EXPECT_EQ(TriangulateWithSentinels("200 points into a list of 100 triangles", MakePoints(random), 200, 300), 100u);
}

class Voronoi2DParticleGpuTest : public Voronoi2DCapacityGpuTest {
protected:
    // Particles: position (x, y, z, remaining life), life span, material 0
    // or 1; every colour (1, 0.5, 0.25, 1) in half floats, material 1's
    // colour (0.5, 1, 1, 0.5).
    struct Particle {
        VoronoiFloat4 position;
        float span;
        uint32_t material;
    };
    Fwd::Voronoi2DParticleSource MakeSource(const std::vector<Particle>& particles)
    {
        std::vector<VoronoiFloat4> positions, velocities;
        std::vector<uint32_t> colours, properties;
        for (const Particle& p : particles) {
            positions.push_back(p.position);
            velocities.push_back({0, 0, 0, p.span});
            colours.push_back(0x38003C00u); // red 1, green 0.5
            colours.push_back(0x3C003400u); // blue 0.25, alpha 1
            properties.insert(properties.end(), {p.material, 0, 0, 0});
        }
        const float materials[2][12] = {{1, 1, 1, 1}, {0.5f, 1, 1, 0.5f}};
        const auto count = uint32_t(particles.size());
        Fwd::Voronoi2DParticleSource source;
        source.m_positions = MakeBuffer(count, 16, positions.data(), false);
        source.m_velocities = MakeBuffer(count, 16, velocities.data(), false);
        source.m_colours = MakeBuffer(count, 8, colours.data(), false);
        source.m_properties = MakeBuffer(count, 16, properties.data(), false);
        source.m_materials = MakeBuffer(2, 48, materials, false);
        source.m_count = count;
        return source;
    }
};

TEST_F(Voronoi2DParticleGpuTest, ParticlesAreOrderedByLifeAndAZeroLifeSpanSortsFirst)
{
    const struct {
        float life, span;
        uint32_t key;
    } cases[] = {
        {0.5f, 1.0f, 65536},   {0.25f, 1.0f, 32768}, {2.0f, 1.0f, 131072}, // saturated
        {1.0f, 0.0f, 0},       {0.0f, 0.0f, 0},                              // no span: key 0, not NaN
        {-1.0f, 1.0f, 0},      {1.0f, 4.0f, 32768},
    };
    std::vector<Particle> particles;
    for (const auto& c : cases) particles.push_back({{0.1f * float(particles.size()), 0, 0, c.life}, c.span, 0});
    const Fwd::Voronoi2DParticleSource source = MakeSource(particles);
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lent = CountLent(cache);
    auto held = std::make_unique<Fwd::Voronoi2DNode>();
    Fwd::Voronoi2DNode& node = *held;
    node.GenerateFrom(m_context.get(), source);
    ASSERT_NE(node.GetOrderedBuffer(), nullptr);
    const std::vector<Fwd::GPUSort::KeyValue> ordered =
        ReadStructuredBuffer<Fwd::GPUSort::KeyValue>(node.GetOrderedBuffer());
    ASSERT_EQ(ordered.size(), std::size(cases));
    for (size_t i = 0; i < ordered.size(); ++i) {
        ASSERT_LT(ordered[i].m_value, std::size(cases));
        EXPECT_EQ(ordered[i].m_key, cases[ordered[i].m_value].key) << "particle " << ordered[i].m_value;
        if (i > 0) {
            EXPECT_LE(ordered[i - 1].m_key >> 4, ordered[i].m_key >> 4) << "cells ascend";
        }
    }
    // The node keeps its point set, ordering and index list, and gives them
    // back when it goes.
    EXPECT_EQ(CountLent(cache), lent + 6);
    held.reset();
    EXPECT_EQ(CountLent(cache), lent);
}

TEST_F(Voronoi2DParticleGpuTest, ThePointSetTakesLiveDistinctParticlesInBoundsSpace)
{
    // The default bounds scale by 4: a particle at (2, 1) lies at (0.5, 0.25).
    const std::vector<Particle> particles = {
        {{2.0f, 1.0f, 0.4f, 0.9f}, 1.0f, 0},     // within 0.0045 of the next, which sorts first: parked
        {{2.002f, 1.001f, 0.4f, 0.8f}, 1.0f, 0}, // kept
        {{-2.0f, -1.0f, 0, 0.0f}, 1.0f, 0},      // dead: parked
        {{-2.0f, 2.0f, 0, 0.7f}, 1.0f, 1},       // kept, second material
        {{8.0f, 0.0f, 0, 0.6f}, 1.0f, 0},        // kept but outside the bounds square
        {{0.0f, -2.0f, 0, 0.5f}, 1.0f, 0},       // kept
    };
    Fwd::Voronoi2DNode node;
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    ASSERT_NE(node.GetPointBuffer(), nullptr);
    ASSERT_EQ(node.GetPointBuffer()->GetElementCount(), particles.size() + Fwd::Voronoi2DNode::kPointPadding);
    const auto points = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());
    const auto colours = ReadStructuredBuffer<VoronoiFloat4>(node.GetColourBuffer());
    const auto normals = ReadStructuredBuffer<VoronoiFloat4>(node.GetNormalBuffer());
    const auto indices = ReadStructuredBuffer<int32_t>(node.GetPointIndexBuffer());
    const auto ordered = ReadStructuredBuffer<Fwd::GPUSort::KeyValue>(node.GetOrderedBuffer());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(points[size_t(c)], kVoronoiCorners[c]);
        EXPECT_EQ(indices[size_t(c)], -1);
        EXPECT_EQ(colours[size_t(c)], (VoronoiFloat4{0, 0, 0, 0}));
    }
    std::set<uint32_t> taken;
    for (size_t t = 0; t < particles.size(); ++t) {
        const uint32_t p = ordered[t].m_value;
        const Particle& particle = particles[p];
        const size_t entry = t + 3;
        const bool parked = p == 0 || p == 2;
        EXPECT_EQ(indices[entry], parked ? -1 : int32_t(p)) << "particle " << p;
        if (parked) {
            EXPECT_EQ(points[entry][0], 10000.0f);
        } else {
            taken.insert(p);
            EXPECT_NEAR(points[entry][0], particle.position[0] / 4, 1e-6) << p;
            EXPECT_NEAR(points[entry][1], particle.position[1] / 4, 1e-6) << p;
            EXPECT_NEAR(points[entry][2], particle.position[2] / 4, 1e-6) << p;
        }
        EXPECT_EQ(points[entry][3], particle.position[3]) << p;
        const VoronoiFloat4 expected = particle.material == 1 ? VoronoiFloat4{0.5f, 0.5f, 0.25f, 0.5f}
                                                              : VoronoiFloat4{1.0f, 0.5f, 0.25f, 1.0f};
        EXPECT_EQ(colours[entry], expected) << p;
        EXPECT_EQ(normals[entry], (VoronoiFloat4{0, 0, -1, 0})) << p;
    }
    EXPECT_EQ(taken, (std::set<uint32_t>{1, 3, 4, 5}));
    // Three live points inside the square (1, 3, 5) make one triangle; the
    // one outside belongs to none.
    uint32_t drawWord = 0;
    const std::set<VoronoiTriangle> drawn = DrawnTriangles(node, drawWord);
    ASSERT_EQ(drawn.size(), 1u);
    std::set<uint32_t> drawnParticles;
    for (uint32_t entry : *drawn.begin()) drawnParticles.insert(uint32_t(indices[entry]));
    EXPECT_EQ(drawnParticles, (std::set<uint32_t>{1, 3, 5}));
}

// The close-neighbour rule looked up by cells and by a search of every
// earlier particle, each against the rule worked on the CPU over the
// node's own particle order: particles on a 1/1024 grid (their squared
// distances exact in floats, so the CPU and the GPU agree to the bit),
// crowded so that most have a neighbour, some dead, and some far out of any
// cell's range, infinite or NaN (only the exact duplicates among those are
// neighbours).
TEST_F(Voronoi2DParticleGpuTest, TheCloseNeighbourRuleIsTheSameByCells)
{
    std::mt19937 random(54);
    std::uniform_int_distribution<int> grid(-100, 100);
    std::uniform_real_distribution<float> life(0.01f, 0.99f);
    std::vector<Particle> particles;
    for (int i = 0; i < 3000; ++i) {
        const float w = i % 17 == 0 ? 0.0f : life(random);
        particles.push_back({{float(grid(random)) / 1024, float(grid(random)) / 1024, 0, w}, 1.0f, 0});
    }
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float far[4][2] = {{1e30f, 1e30f}, {-1e30f, 5.0f}, {inf, 0.0f}, {nan, 0.0f}};
    for (const auto& f : far)
        for (int copy = 0; copy < 2; ++copy) particles.push_back({{f[0], f[1], 0, life(random)}, 1.0f, 0});
    const Fwd::Voronoi2DParticleSource source = MakeSource(particles);
    for (const bool byCells : {true, false}) {
        Fwd::Voronoi2DNode node;
        node.m_neighbourCells = byCells;
        node.GenerateFrom(m_context.get(), source);
        ASSERT_NE(node.GetPointIndexBuffer(), nullptr);
        const auto ordered = ReadStructuredBuffer<Fwd::GPUSort::KeyValue>(node.GetOrderedBuffer());
        const auto indices = ReadStructuredBuffer<int32_t>(node.GetPointIndexBuffer());
        ASSERT_EQ(ordered.size(), particles.size());
        size_t parked = 0, wrong = 0;
        for (size_t t = 0; t < ordered.size(); ++t) {
            ASSERT_LT(ordered[t].m_value, particles.size());
            const VoronoiFloat4& p = particles[ordered[t].m_value].position;
            bool accepted = p[3] > 0;
            for (size_t j = 0; accepted && j < t; ++j) {
                const VoronoiFloat4& q = particles[ordered[j].m_value].position;
                const float dx = q[0] - p[0], dy = q[1] - p[1];
                if (q[3] > 0 && dx * dx + dy * dy < 0.0045f * 0.0045f) accepted = false;
            }
            parked += !accepted;
            wrong += indices[t + 3] != (accepted ? int32_t(ordered[t].m_value) : -1);
        }
        EXPECT_EQ(wrong, 0u) << (byCells ? "by cells" : "every earlier particle");
        EXPECT_GT(parked, particles.size() / 2) << "crowded enough";
        EXPECT_LT(parked, particles.size() - 100);
    }
}

// Between triangulations the points follow their particles; a slot whose
// particle is younger than its point (reused by a new particle) turns
// transparent where it was, and the connectivity stays.
TEST_F(Voronoi2DParticleGpuTest, BetweenTriangulationsPointsFollowTheirParticles)
{
    std::vector<Particle> particles = {{{-2.0f, -2.0f, 0, 0.9f}, 1.0f, 0},
                                       {{2.0f, -2.0f, 0, 0.8f}, 1.0f, 0},
                                       {{0.0f, 2.0f, 0, 0.7f}, 1.0f, 0}};
    Fwd::Voronoi2DNode node;
    node.m_updateTessellationTime.SetDefaultValue(5.0f);
    node.m_updateTessellationTime.Evaluate(0.0f);
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    ASSERT_EQ(node.GetCountdown(), 5.0f) << "the countdown starts again after a triangulation";
    D3D11::StructuredBuffer* firstIndices = node.GetIndexBuffer();
    const auto before = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());

    particles[0].position = {-1.0f, -2.0f, 0.5f, 0.85f}; // moved, older
    particles[1].position = {3.0f, -2.0f, 0, 0.95f};     // a new particle in the slot
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    EXPECT_EQ(node.GetIndexBuffer(), firstIndices) << "no triangulation while the countdown runs";
    const auto points = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());
    const auto colours = ReadStructuredBuffer<VoronoiFloat4>(node.GetColourBuffer());
    const auto indices = ReadStructuredBuffer<int32_t>(node.GetPointIndexBuffer());
    for (size_t entry = 3; entry < 6; ++entry) {
        const int32_t p = indices[entry];
        if (p == 0) {
            EXPECT_EQ(points[entry], (VoronoiFloat4{-0.25f, -0.5f, 0.125f, 0.85f}));
            EXPECT_EQ(colours[entry][3], 1.0f);
        } else if (p == -1) {
            EXPECT_EQ(points[entry], before[entry]) << "the reused slot's point stays";
            EXPECT_EQ(colours[entry][3], 0.0f) << "and turns transparent";
        } else {
            EXPECT_EQ(p, 2);
            EXPECT_EQ(points[entry], before[entry]);
        }
    }
    EXPECT_EQ(std::count(indices.begin() + 3, indices.begin() + 6, -1), 1);
}

// 17,000 particles on a line, their lives spread so that the life order
// jumps along it: the ones close to an earlier one are parked, the others
// keep 0.0045 apart, and their triangulation stays within the lists.
TEST_F(Voronoi2DParticleGpuTest, SeventeenThousandParticlesOnALine)
{
    // The order inside one sort cell (two particles here) follows the
    // sorter's threads, so the points kept and their insertion order differ
    // from run to run under load: the triangulation must hold in any order.
    const uint32_t count = 17000;
    std::vector<Particle> particles(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float life = 0.01f + 0.98f * float((uint64_t(i) * 7919u) % count) / float(count);
        particles[i] = {{-3.96f + 7.92f * float(i) / float(count), 1.0f, 0, life}, 1.0f, 0};
    }
    Fwd::Voronoi2DNode node;
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    ASSERT_NE(node.GetPointBuffer(), nullptr);
    const auto points = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());
    const auto indices = ReadStructuredBuffer<int32_t>(node.GetPointIndexBuffer());
    std::vector<float> kept;
    for (size_t entry = 3; entry < particles.size() + 3; ++entry) {
        if (indices[entry] < 0) {
            EXPECT_EQ(points[entry][0], 10000.0f) << entry;
            continue;
        }
        ASSERT_LT(uint32_t(indices[entry]), particles.size());
        kept.push_back(particles[size_t(indices[entry])].position[0]);
    }
    std::sort(kept.begin(), kept.end());
    ASSERT_GT(kept.size(), 50u);
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_GE(kept[i] - kept[i - 1], 0.0045f * 0.999f) << i;
    uint32_t drawWord = 0;
    DrawnTriangles(node, drawWord);
    // Points on one line make no triangle of their own: every triangle has
    // a corner of the super-triangle.
    EXPECT_EQ(drawWord, 0u);
    TriangulateWithSentinels("17,000 particles on a line", node.GetPointBuffer(), uint32_t(particles.size()),
                             Fwd::Voronoi2DNode::kMaxOutputTriangles * 3 + 256);
}

// A linked video of one colour.
class VoronoiVideoSource final : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
};

// The node's triangles drawn into the fixture's 64 x 64 target (an
// orthographic camera over x, y in -1..1): one triangle of three particles,
// its pixels against the same triangle rasterised on the CPU.
class Voronoi2DDrawGpuTest : public Voronoi2DParticleGpuTest {
protected:
    void SetUp() override
    {
        Voronoi2DParticleGpuTest::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_target->Clear(0, 0, 0, 1);
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
    }
    void TearDown() override
    {
        m_device->PopRenderTargets();
        Voronoi2DParticleGpuTest::TearDown();
    }
};

TEST_F(Voronoi2DDrawGpuTest, SubdivisionAlphaCullClonesAndViewsPlaceTheTriangle)
{
    {
        Fwd::Voronoi2DNode node;
        // From a subdivision of 1.001 the colour and G-buffer passes split their
        // triangles; the techniques with tessellation stages draw patches.
        const struct {
            float subdivision;
            int32_t pass;
            const char* technique;
            bool patches;
        } subdivided[] = {{1.0f, 0, "RenderTriangles", false},         {1.001f, 0, "RenderTrianglesSubd", true},
                          {1.001f, -5, "DeferredGBufferPassSubd", true}, {1.0f, -5, "DeferredGBufferPass", false},
                          {1.001f, 3, "Shadow", true},                   {0.0f, 3, "Shadow", true},
                          {1.001f, -24, "RenderGeneratePoints", false}};
        for (const auto& p : subdivided) {
            node.m_subdivisionAmount.SetValue(p.subdivision);
            const char* technique = node.GetTechniqueForPass(p.pass);
            ASSERT_NE(technique, nullptr) << p.pass;
            EXPECT_STREQ(technique, p.technique) << p.subdivision << " in pass " << p.pass;
            EXPECT_EQ(Fwd::Voronoi2DNode::DrawsPatches(technique), p.patches) << technique;
        }
        EXPECT_FALSE(Fwd::Voronoi2DNode::DrawsPatches("RenderLines"));
        EXPECT_FALSE(Fwd::Voronoi2DNode::DrawsPatches(nullptr));
    }

    // Corners in the world (the default bounds scale by 4 and back).
    const float corners[3][2] = {{-0.6f, -0.5f}, {0.7f, -0.4f}, {0.0f, 0.6f}};
    const std::vector<Particle> particles = {{{corners[0][0], corners[0][1], 2.0f, 0.9f}, 1.0f, 0},
                                             {{corners[1][0], corners[1][1], 2.0f, 0.8f}, 1.0f, 0},
                                             {{corners[2][0], corners[2][1], 2.0f, 0.7f}, 1.0f, 0}};
    const struct {
        const char* name;
        float subdivision;
        int videoAlpha; // -1: no video linked
        bool cull;
        float cloneShift; // x of one clone instance; 0: no cloner
        int views;        // 0, or that many side-by-side views
        bool drawn;
    } cases[] = {
        {"plain", 0, -1, false, 0, 0, true},
        {"subdivided", 4, -1, false, 0, 0, true},
        {"subdivided at 1.001", 1.001f, -1, false, 0, 0, true},
        {"subdivided over opaque video, culling", 4, 255, true, 0, 0, true},
        {"subdivided over transparent video, culling", 4, 0, true, 0, 0, false},
        {"subdivided over transparent video, no culling", 4, 0, false, 0, 0, true},
        {"plain over transparent video, culling", 0, 0, true, 0, 0, true},
        {"a clone instance", 0, -1, false, 0.25f, 0, true},
        {"a subdivided clone instance", 4, -1, false, 0.25f, 0, true},
        {"two views", 0, -1, false, 0, 2, true},
        {"two subdivided views", 4, -1, false, 0, 2, true},
    };
    for (const auto& c : cases) {
        m_target->Clear(0, 0, 0, 1);
        VoronoiVideoSource video; // outlives the node that links it
        video.SetEndTime(100000);
        Fwd::Voronoi2DNode node;
        node.m_subdivisionAmount.SetValue(c.subdivision);
        if (c.videoAlpha >= 0) {
            const uint8_t texel[4] = {255, 255, 255, uint8_t(c.videoAlpha)};
            video.m_texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
            ASSERT_TRUE(video.m_texture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texel, 4,
                                                Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
            node.m_videoNode.AddLink(&video);
            node.m_colourSource = 1;
        }
        node.m_cullAlphaTriangles = c.cull ? 1 : 0;
        node.GenerateFrom(m_context.get(), MakeSource(particles));
        uint32_t drawWord = 0;
        ASSERT_EQ(DrawnTriangles(node, drawWord).size(), 1u) << c.name;

        const float white[4] = {1, 1, 1, 1};
        std::copy(white, white + 4, m_context->m_materialState.m_colour);
        if (c.cloneShift != 0) {
            const float clone[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.cloneShift, 0, 0, 0};
            m_context->m_cloneInstances.m_transformBuffer = MakeBuffer(1, 64, clone, false);
        }
        Fwd::MultiViewState& views = m_context->m_activeViewState;
        views.m_viewCount = c.views;
        for (int v = 0; v < c.views; ++v) {
            const float width = float(kSize) / float(c.views);
            views.m_viewports[v] = {width * float(v), 0, width, float(kSize), 0, 1};
            views.m_viewTransforms[v].SetIdentity();
            views.m_projections[v] = m_camera->m_projection;
            views.m_eyeIndices[v] = 0;
        }
        node.DrawTriangles(m_context.get(), 0);
        m_context->m_cloneInstances.Reset();
        views.Reset();
        const Gpu::Viewport full{0, 0, float(kSize), float(kSize), 0, 1};
        Context()->RSSetViewports(1, &full);

        // The triangle in each view's pixels; pixels within a pixel of an
        // edge are left out.
        const std::vector<Rgba> pixels = ReadPixels();
        size_t wrong = 0, covered = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const int count = std::max(c.views, 1);
                const float width = float(kSize) / float(count);
                const int v = std::min(int(float(x) / width), count - 1);
                float inside = 1e9f;
                float p[3][2];
                for (int k = 0; k < 3; ++k) {
                    p[k][0] = width * float(v) + (corners[k][0] + c.cloneShift + 1) * 0.5f * width;
                    p[k][1] = (1 - corners[k][1]) * 0.5f * float(kSize);
                }
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                const float area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
                for (int k = 0; k < 3; ++k) {
                    const float* a = p[k];
                    const float* b = p[(k + 1) % 3];
                    const float length = std::hypot(b[0] - a[0], b[1] - a[1]);
                    const float side = ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])) / length;
                    inside = std::min(inside, area > 0 ? side : -side);
                }
                if (std::abs(inside) < 1.0f) continue;
                const Rgba& pixel = Pixel(pixels, x, y);
                const bool lit = pixel.r > 8 || pixel.g > 8 || pixel.b > 8;
                covered += lit;
                wrong += lit != (inside > 0 && c.drawn);
            }
        EXPECT_EQ(wrong, 0u) << c.name << " (" << covered << " pixels lit)";
        if (c.drawn) {
            EXPECT_GT(covered, 100u) << c.name;
        }
    }
}

// A stereo panorama camera moves the second eye's points sideways in view
// space: along cross(direction, up), by the interocular distance times
// (convergence distance - distance) * 0.1, held between -1 and the largest
// near separation. The first eye draws the triangle where it is.
TEST_F(Voronoi2DDrawGpuTest, TheSecondEyeOfAPanoramaCameraShiftsTheTriangle)
{
    const float corners[3][3] = {{-0.6f, -0.5f, 2.0f}, {0.7f, -0.4f, 2.0f}, {0.0f, 0.6f, 2.0f}};
    std::vector<Particle> particles;
    for (int k = 0; k < 3; ++k)
        particles.push_back({{corners[k][0], corners[k][1], corners[k][2], 0.9f - 0.1f * float(k)}, 1.0f, 0});
    Tessarine::Scenegraph::PanoramaCameraNode panorama;
    panorama.m_projection = m_camera->m_projection;
    panorama.m_view = m_camera->m_view;
    m_context->m_camera = &panorama;

    // The shifted point in view space (the view is the identity), after the
    // effect's StereoOffset.
    const auto shifted = [](const float p[3], float interocular, float convergence, float maxNear,
                            float out[3]) {
        std::copy(p, p + 3, out);
        if (std::abs(interocular) <= 1e-6f) return;
        const float d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        const float side[3] = {-p[2] / d, 0.0f, p[0] / d}; // cross(p / d, up)
        const float ls = std::sqrt(side[0] * side[0] + side[2] * side[2]);
        const float weight = std::clamp((convergence - d) * 0.1f, -1.0f, maxNear);
        for (int i = 0; i < 3; ++i) out[i] += side[i] / ls * interocular * weight;
    };
    const struct {
        const char* name;
        float interocular, convergence, maxNear;
        int views; // 0: one view of the eye below; 2: eye 0 left, eye 1 right
        int eye;
        bool moves;
    } cases[] = {
        {"eye 0", 0.4f, 8.0f, 1.0f, 0, 0, false},
        {"eye 1", 0.4f, 8.0f, 1.0f, 0, 1, true},
        {"eye 1, separation held at the near maximum", 1.2f, 8.0f, 0.2f, 0, 1, true},
        {"eye 1, points beyond the convergence distance", 2.0f, 0.5f, 1.0f, 0, 1, true},
        {"eye 1, no interocular distance", 0.0f, 8.0f, 1.0f, 0, 1, false},
        {"eyes 0 and 1 side by side", 0.4f, 8.0f, 1.0f, 2, -1, true},
    };
    for (const auto& c : cases) {
        m_target->Clear(0, 0, 0, 1);
        panorama.m_interocularDistance.SetValue(c.interocular);
        panorama.m_convergenceDistance.SetValue(c.convergence);
        panorama.m_maxNearSeparation.SetValue(c.maxNear);
        // At the default displacement: without a depth or colour video a
        // point stays at its particle's distance.
        Fwd::Voronoi2DNode node;
        ASSERT_EQ(node.m_depthDisplaceAmount.GetValue(), 0.1f);
        node.GenerateFrom(m_context.get(), MakeSource(particles));
        uint32_t drawWord = 0;
        ASSERT_EQ(DrawnTriangles(node, drawWord).size(), 1u) << c.name;
        const float white[4] = {1, 1, 1, 1};
        std::copy(white, white + 4, m_context->m_materialState.m_colour);
        Fwd::MultiViewState& views = m_context->m_activeViewState;
        views.m_viewCount = c.views;
        for (int v = 0; v < c.views; ++v) {
            const float width = float(kSize) / float(c.views);
            views.m_viewports[v] = {width * float(v), 0, width, float(kSize), 0, 1};
            views.m_viewTransforms[v].SetIdentity();
            views.m_projections[v] = m_camera->m_projection;
            views.m_eyeIndices[v] = v;
        }
        m_context->m_currentEyeIndex = std::max(c.eye, 0);
        node.DrawTriangles(m_context.get(), 0);
        m_context->m_currentEyeIndex = 0;
        views.Reset();
        const Gpu::Viewport full{0, 0, float(kSize), float(kSize), 0, 1};
        Context()->RSSetViewports(1, &full);

        // Signed distance in pixels from the pixel centre to the triangle's
        // edges (positive inside) in view v, shifted or not.
        const int count = std::max(c.views, 1);
        const float width = float(kSize) / float(count);
        const auto inside = [&](uint32_t x, uint32_t y, int v, bool shift) {
            float p[3][2];
            for (int k = 0; k < 3; ++k) {
                float q[3];
                shifted(corners[k], shift ? c.interocular : 0.0f, c.convergence, c.maxNear, q);
                p[k][0] = width * float(v) + (q[0] + 1) * 0.5f * width;
                p[k][1] = (1 - q[1]) * 0.5f * float(kSize);
            }
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
            float distance = 1e9f;
            for (int k = 0; k < 3; ++k) {
                const float* a = p[k];
                const float* b = p[(k + 1) % 3];
                const float length = std::hypot(b[0] - a[0], b[1] - a[1]);
                const float side = ((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0])) / length;
                distance = std::min(distance, area > 0 ? side : -side);
            }
            return distance;
        };
        const std::vector<Rgba> pixels = ReadPixels();
        size_t wrong = 0, covered = 0, telling = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const int v = std::min(int(float(x) / width), count - 1);
                const int eye = c.views ? v : c.eye;
                const float expected = inside(x, y, v, eye == 1);
                if (std::abs(expected) < 1.0f) continue;
                const Rgba& pixel = Pixel(pixels, x, y);
                const bool lit = pixel.r > 8 || pixel.g > 8 || pixel.b > 8;
                covered += lit;
                wrong += lit != (expected > 0);
                // Pixels that tell a shifted triangle from one in place.
                const float still = inside(x, y, v, false);
                telling += std::abs(still) >= 1.0f && (still > 0) != (expected > 0);
            }
        EXPECT_EQ(wrong, 0u) << c.name << " (" << covered << " pixels lit)";
        EXPECT_GT(covered, 100u) << c.name;
        if (c.moves) {
            EXPECT_GT(telling, 20u) << c.name << ": the shift is too small to show";
        } else {
            EXPECT_EQ(telling, 0u) << c.name;
        }
    }
    m_context->m_camera = m_camera.get();
}

// An optical-flow node whose published field is one the test made.
class VoronoiConstantFlow final : public Fwd::VideoOpticalFlowNode {
public:
    void Publish(D3D11::RenderTarget* field) { m_previousFlow = field; }
};

// Between triangulations, with an optical-flow node linked, every point
// walks along the field: a constant flow of (fx, fy) pixels moves it by
// "Optical Flow Amount" x (frame step / 0.04 s) x the flow, in the field's
// pixels over the bounds' -1..1 (the default bounds scale by 4), and puts
// it at z 0; its particle no longer places it.
TEST_F(Voronoi2DParticleGpuTest, AConstantOpticalFlowMovesThePointsByItsPixels)
{
    const struct {
        const char* name;
        float fx, fy, step, amount;
    } cases[] = {
        {"4 px to the right, one frame of 0.04 s", 4, 0, 0.04f, 1},
        {"4 px down, half a frame", 0, 4, 0.02f, 1},
        {"4 px to the right and 2 px up at an amount of 2", 4, -2, 0.04f, 2},
        {"no frame step", 4, 4, 0.0f, 1},
    };
    constexpr uint32_t kField = 16;
    const std::vector<Particle> particles = {{{-2.0f, -2.0f, 1.0f, 0.9f}, 1.0f, 0},
                                             {{2.0f, -2.0f, 1.0f, 0.8f}, 1.0f, 0},
                                             {{0.0f, 2.0f, 1.0f, 0.7f}, 1.0f, 0}};
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VoronoiConstantFlow flow; // outlives the node that links it
        D3D11::RenderTarget* field =
            cache->GetRenderTarget(kField, kField, Gpu::FORMAT_R32G32_FLOAT, 1);
        ASSERT_NE(field, nullptr);
        field->Clear(c.fx, c.fy, 0, 0);
        flow.Publish(field); // the node gives it back
        Fwd::Voronoi2DNode node;
        node.m_updateTessellationTime.SetDefaultValue(5.0f);
        node.m_updateTessellationTime.Evaluate(0.0f);
        node.m_opticalFlowAmount.SetValue(c.amount);
        node.m_opticalFlow.AddLink(&flow);
        node.GenerateFrom(m_context.get(), MakeSource(particles));
        const auto before = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());
        m_context->m_deltaTime = c.step;
        std::vector<Particle> moved = particles;
        for (Particle& p : moved) p.position[0] += 1.0f; // not followed
        node.GenerateFrom(m_context.get(), MakeSource(moved));
        m_context->m_deltaTime = 0.0f;
        const auto points = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());
        const float scale = c.amount * c.step / Fwd::Voronoi2DNode::kFlowFrameDuration;
        for (size_t entry = 3; entry < 6; ++entry) {
            // Bounds x' = 4x; u = (x' / 2 + 1 / 2) W moves by the flow.
            const float x = before[entry][0] + scale * c.fx * 2.0f / float(kField) / 4.0f;
            const float y = before[entry][1] - scale * c.fy * 2.0f / float(kField) / 4.0f;
            EXPECT_NEAR(points[entry][0], x, 1e-5f) << entry;
            EXPECT_NEAR(points[entry][1], y, 1e-5f) << entry;
            EXPECT_EQ(points[entry][2], 0.0f) << entry;
            EXPECT_EQ(points[entry][3], before[entry][3]) << entry;
        }
    }
}

// Inside a cloner the mesh is drawn once per clone the cloner counted on
// the GPU, at each clone's transform; records past the count (the
// transform buffer holds a cloner's capacity) draw nothing.
TEST_F(Voronoi2DDrawGpuTest, ThreeClonesDrawThreeMeshes)
{
    const std::vector<Particle> particles = {{{-0.3f, -0.4f, 2.0f, 0.9f}, 1.0f, 0},
                                             {{0.3f, -0.4f, 2.0f, 0.8f}, 1.0f, 0},
                                             {{0.0f, 0.4f, 2.0f, 0.7f}, 1.0f, 0}};
    Fwd::Voronoi2DNode node;
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    uint32_t drawWord = 0;
    ASSERT_EQ(DrawnTriangles(node, drawWord).size(), 1u);
    // Clones at x -0.6, 0 and 0.6 (and y 0); the capacity's other records
    // would put a mesh at the top.
    constexpr uint32_t kCapacity = 16;
    const float shifts[3] = {-0.6f, 0.0f, 0.6f};
    std::vector<float> transforms;
    for (uint32_t i = 0; i < kCapacity; ++i) {
        const float x = i < 3 ? shifts[i] : 0.0f, y = i < 3 ? 0.0f : 0.8f;
        transforms.insert(transforms.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, float(i)});
    }
    const uint32_t count[4] = {3, 0, 0, 0};
    m_context->m_cloneInstances.m_transformBuffer = MakeBuffer(kCapacity, 64, transforms.data(), false);
    m_context->m_cloneInstances.m_argumentBuffer = MakeBuffer(4, 4, count, false);
    const float white[4] = {1, 1, 1, 1};
    std::copy(white, white + 4, m_context->m_materialState.m_colour);
    node.DrawTriangles(m_context.get(), 0);
    m_context->m_cloneInstances.Reset();
    const std::vector<Rgba> pixels = ReadPixels();
    const auto lit = [&](float x, float y) {
        const Rgba& p = Pixel(pixels, uint32_t((x + 1) * 0.5f * kSize), uint32_t((1 - y) * 0.5f * kSize));
        return p.r > 8;
    };
    for (float shift : shifts) {
        EXPECT_TRUE(lit(shift, -0.1f)) << "the clone at x " << shift;
        EXPECT_FALSE(lit(shift - 0.28f, 0.35f)) << "beside the clone at x " << shift;
    }
    EXPECT_FALSE(lit(0.0f, 0.7f)) << "a record past the clone count";
}

// The octree's capture writes the drawn triangles as scene-triangle records
// (corners through the capture's view and projection) from the context's
// offset on, and moves the offset past them: the octree counts the mesh's
// triangles.
TEST_F(Voronoi2DDrawGpuTest, TheTriangleCaptureWritesAndCountsTheMeshsTriangles)
{
    const std::vector<Particle> particles = {{{-2.0f, -2.0f, 0.0f, 0.9f}, 1.0f, 0},
                                             {{2.0f, -2.0f, 0.0f, 0.8f}, 1.0f, 0},
                                             {{2.0f, 2.0f, 0.0f, 0.75f}, 1.0f, 0},
                                             {{-2.0f, 2.0f, 0.0f, 0.7f}, 1.0f, 0},
                                             {{0.1f, 0.2f, 0.0f, 0.6f}, 1.0f, 0}};
    Fwd::Voronoi2DNode node;
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    uint32_t drawWord = 0;
    const std::set<VoronoiTriangle> drawn = DrawnTriangles(node, drawWord);
    ASSERT_EQ(drawn.size(), 4u) << "a square around a point";
    constexpr uint32_t kOffset = 7, kRecords = 32, kWords = 24;
    std::vector<uint32_t> empty(kRecords * kWords, 0);
    D3D11::StructuredBuffer* records = MakeBuffer(kRecords, kWords * 4, empty.data());
    // The capture's grid: half the world, moved by 0.25 in x.
    Tessarine::Core::Matrix44 grid;
    grid.SetScale(0.5f, 0.5f, 0.5f);
    grid.m[3][0] = 0.25f;
    m_context->m_view = grid;
    m_context->m_projection.SetIdentity();
    m_context->UpdateViewMatrices();
    m_context->m_sceneTriangles = records;
    m_context->m_sceneTriangleIndexOffset = kOffset;
    node.DrawTriangles(m_context.get(), -15);
    EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, kOffset + 4u);
    m_context->m_sceneTriangles = nullptr;
    m_context->m_sceneTriangleIndexOffset = 0;

    const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(records);
    const auto points = ReadStructuredBuffer<VoronoiFloat4>(node.GetPointBuffer());
    std::set<std::array<int, 6>> expected, captured;
    const auto key = [](const float c[9]) {
        // Corners to a thousandth, in a fixed order.
        std::array<std::array<int, 2>, 3> k;
        for (int i = 0; i < 3; ++i) k[size_t(i)] = {int(std::lround(c[3 * i] * 1000)), int(std::lround(c[3 * i + 1] * 1000))};
        std::sort(k.begin(), k.end());
        return std::array<int, 6>{k[0][0], k[0][1], k[1][0], k[1][1], k[2][0], k[2][1]};
    };
    for (const VoronoiTriangle& t : drawn) {
        float c[9];
        for (int i = 0; i < 3; ++i) {
            // World = bounds x 4; grid = world / 2 + (0.25, 0).
            c[3 * i] = points[t[size_t(i)]][0] * 4 * 0.5f + 0.25f;
            c[3 * i + 1] = points[t[size_t(i)]][1] * 4 * 0.5f;
            c[3 * i + 2] = 0;
        }
        expected.insert(key(c));
    }
    for (uint32_t r = 0; r < kRecords; ++r) {
        const bool written = r >= kOffset && r < kOffset + 4;
        float c[9];
        std::memcpy(c, &words[size_t(r) * kWords], sizeof(c));
        if (!written) {
            EXPECT_TRUE(std::all_of(words.begin() + r * kWords, words.begin() + (r + 1) * kWords,
                                    [](uint32_t w) { return w == 0; }))
                << "record " << r << " is not the mesh's";
            continue;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[3 * i + 2], 0.0f, 1e-5f) << r;
        captured.insert(key(c));
    }
    EXPECT_EQ(captured, expected);

    // Without a capture buffer nothing is written or counted.
    node.DrawTriangles(m_context.get(), -15);
    EXPECT_EQ(m_context->m_sceneTriangleIndexOffset, 0u);
}

// The point cache's pass: every pixel the triangle covers in the grid
// (seen along its normal's largest axis, here z) appends one surface point
// inside the triangle, with its normal along z.
TEST_F(Voronoi2DDrawGpuTest, ThePointPassAppendsOnePointForEveryCoveredPixel)
{
    const float corners[3][2] = {{-0.6f, -0.5f}, {0.7f, -0.4f}, {0.0f, 0.6f}};
    std::vector<Particle> particles;
    for (int k = 0; k < 3; ++k) particles.push_back({{corners[k][0], corners[k][1], 0.0f, 0.9f - 0.1f * float(k)}, 1.0f, 0});
    Fwd::Voronoi2DNode node;
    node.GenerateFrom(m_context.get(), MakeSource(particles));
    uint32_t drawWord = 0;
    ASSERT_EQ(DrawnTriangles(node, drawWord).size(), 1u);
    auto* points = new D3D11::StructuredBuffer();
    ASSERT_TRUE(points->CreateAppend(4096, 16, true));
    m_buffers.emplace_back(points);
    points->ResetCounter();
    // Clip space is the grid (the world here), depth 0..1.
    m_context->m_view.SetIdentity();
    m_context->m_projection.SetRows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 1);
    m_context->UpdateViewMatrices();
    m_context->m_voxelPoints = points;
    const Gpu::Viewport viewports[3] = {
        {0, 0, float(kSize), float(kSize), 0, 1}, {0, 0, float(kSize), float(kSize), 0, 1},
        {0, 0, float(kSize), float(kSize), 0, 1}};
    Context()->RSSetViewports(3, viewports);
    const float white[4] = {1, 1, 1, 1};
    std::copy(white, white + 4, m_context->m_materialState.m_colour);
    node.DrawTriangles(m_context.get(), -24);
    m_context->m_voxelPoints = nullptr;
    Context()->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
    const Gpu::Viewport full{0, 0, float(kSize), float(kSize), 0, 1};
    Context()->RSSetViewports(1, &full);

    const uint32_t zero[4] = {};
    D3D11::StructuredBuffer* counter = MakeBuffer(4, 4, zero);
    points->CopyCountTo(counter);
    const uint32_t count = ReadStructuredBuffer<uint32_t>(counter)[0];
    // The triangle's area in pixels of the 64 x 64 grid, give or take its
    // edge pixels.
    const float area = 0.5f * std::abs((corners[1][0] - corners[0][0]) * (corners[2][1] - corners[0][1]) -
                                       (corners[1][1] - corners[0][1]) * (corners[2][0] - corners[0][0]));
    const float pixels = area * float(kSize * kSize) / 4.0f;
    EXPECT_NEAR(float(count), pixels, 80.0f);
    const std::vector<std::array<uint32_t, 4>> records = ReadStructuredBuffer<std::array<uint32_t, 4>>(points);
    for (uint32_t i = 0; i < std::min<uint32_t>(count, uint32_t(records.size())); ++i) {
        const float x = float(records[i][0] & 0xFFFF) / 65535.0f * 2 - 1;
        const float y = float(records[i][0] >> 16) / 65535.0f * 2 - 1;
        ASSERT_TRUE(x > -0.65f && x < 0.75f && y > -0.55f && y < 0.65f) << i << ": " << x << ", " << y;
        const uint32_t nz = (records[i][3] >> 20) & 1023;
        ASSERT_TRUE(nz == 0 || nz == 1023) << i << ": the normal along z";
    }
}

TEST(Voronoi2DNodeTest, BarycentricTableCountdownAndPassTechniques)
{
    Fwd::Voronoi2DNode node;
    const auto& table = node.GetBarycentricTable();
    // The table's random numbers, drawn again on the CPU.
    uint32_t n = 0;
    for (uint32_t i = 0; i < Fwd::Voronoi2DNode::kBarycentricEntries; ++i) {
        float u, w;
        do {
            const uint32_t a = n, b = n + 1;
            n += 2;
            const auto random = [](uint32_t k) {
                uint32_t x = (k ^ 0x00BC602Fu) * 0x9E3779B9u;
                x = x ^ (x << 6) ^ (x >> 26);
                x *= 0x9E3779B9u;
                x = x + ((x >> 12) ^ (x << 5));
                return float(double(x) / 4294967296.0);
            };
            u = random(a);
            w = random(b);
        } while (u + w >= 1.0f);
        EXPECT_EQ(table[4 * i], u) << i;
        EXPECT_EQ(table[4 * i + 1], w) << i;
        EXPECT_LT(table[4 * i] + table[4 * i + 1], 1.0f);
        EXPECT_EQ(table[4 * i + 2], 0.0f);
    }

    // Countdown: 0 at the start of the time line, minus the step each frame.
    const struct {
        float time, step, before, after;
    } frames[] = {{0.0f, 0.04f, 3.0f, -0.04f}, {0.5f, 0.04f, 1.0f, 0.96f}, {0.0009f, 0.5f, 2.0f, -0.5f}};
    for (const auto& f : frames) {
        node.ResetCountdownNearStart(10.0f);
        node.AdvanceCountdown(1.0f, node.GetCountdown() - f.before); // sets the countdown to `before`
        ASSERT_FLOAT_EQ(node.GetCountdown(), f.before);
        node.AdvanceCountdown(f.time, f.step);
        EXPECT_FLOAT_EQ(node.GetCountdown(), f.after) << f.time;
    }
    node.AdvanceCountdown(1.0f, node.GetCountdown() - 5.0f);
    node.ResetCountdownNearStart(0.049f);
    EXPECT_EQ(node.GetCountdown(), 0.0f) << "forced triangulation near the start";

    // Techniques by pass, without a blending material.
    const struct {
        int32_t pass;
        const char* technique;
    } passes[] = {{1, nullptr},
                  {3, "Shadow"},
                  {-24, "RenderGeneratePoints"},
                  {-15, "CaptureTriangleOctreeGeometry"},
                  {-5, "DeferredGBufferPass"},
                  {0, "RenderTriangles"},
                  {-22, "RenderTriangles"}};
    for (const auto& p : passes) {
        const char* technique = node.GetTechniqueForPass(p.pass);
        if (!p.technique)
            EXPECT_EQ(technique, nullptr) << p.pass;
        else
            EXPECT_STREQ(technique, p.technique) << p.pass;
    }
}

TEST(Voronoi2DNodeTest, TheJobWithoutANodeLogsAndDoesNothing)
{
    Tessarine::Core::Ref<Fwd::Voronoi2DOperation> job(new Fwd::Voronoi2DOperation(nullptr));
    EXPECT_EQ(job->GetPriority(), 90000);
    LogCapture log(true);
    job->Execute(nullptr, nullptr);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].condition, "m_postProcess");
    EXPECT_EQ(log.Records()[0].file, "Voronoi2DNode");
    EXPECT_EQ(log.Records()[0].level, 2);
}

} // namespace
