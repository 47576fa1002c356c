// Edge junctions and contours on the GPU: the contour points of OpenCV's
// Canny edges of a rectangle and a disc, links that stay on the contour and
// straight runs thinned without losing their length, the capacity bound,
// the lines drawn from the links, and the junctions of a T and an L (from
// an edge image and from the image's own edges).
#include "FwdTestSupport.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/editor/Region2DNode.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

using ContoursPoint = std::array<float, 2>;
using ContoursPixel = std::pair<int, int>;
constexpr uint32_t kContoursNone = 0xFFFFFFFFu;

// Canny edges (255 on an edge) of a filled rectangle and a filled disc.
const char* const kContoursCannyScript = R"(
import sys, numpy as np, cv2
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
img = np.zeros((h, w), np.uint8)
cv2.rectangle(img, (8, 10), (44, 38), 255, -1)
cv2.circle(img, (66, 64), 20, 255, -1)
edges = cv2.Canny(img, 50, 150)
edges.tofile(out)
print(int((edges > 0).sum()))
)";

// What ExtractContourEdges hands back, read from the GPU.
struct ContoursResult {
    std::vector<ContoursPoint> points; // the counted points, in buffer order
    std::vector<uint32_t> edges;
    std::vector<uint32_t> edgeCounts;
    uint32_t count = 0;
    bool restUntouched = true; // every element past the count is cleared
};

class VisionContoursPeerGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
        for (D3D11::StructuredBuffer* buffer : m_buffers) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
        for (D3D11::RenderTarget* target : m_targets) cache->UnlockRenderTarget(target);
        m_buffers.clear();
        m_targets.clear();
        m_textures.clear();
        m_utils.reset();
        FwdGpuFixture::TearDown();
    }
    // A grey image (white where the mask is set) as an RGBA texture.
    D3D11::Texture* Grey(int width, int height, const std::vector<uint8_t>& grey)
    {
        std::vector<uint8_t> rgba;
        for (uint8_t v : grey) rgba.insert(rgba.end(), {v, v, v, 255});
        m_textures.push_back(MakeTexture(uint32_t(width), uint32_t(height), rgba));
        return m_textures.back();
    }
    D3D11::StructuredBuffer* Keep(D3D11::StructuredBuffer* buffer)
    {
        if (buffer) m_buffers.push_back(buffer);
        return buffer;
    }
    std::vector<uint32_t> Words(D3D11::StructuredBuffer* buffer)
    {
        return TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), Context(), buffer->GetBuffer());
    }
    uint32_t Count(D3D11::StructuredBuffer* points)
    {
        D3D11::StructuredBuffer* count = Keep(m_utils->CountPoints(points, m_context.get()));
        return count ? Words(count).at(0) : kContoursNone;
    }
    // The valid points of a point buffer (x, y >= 0).
    std::vector<ContoursPoint> ValidPoints(D3D11::StructuredBuffer* buffer)
    {
        const std::vector<uint32_t> words = Words(buffer);
        std::vector<ContoursPoint> points;
        for (size_t i = 0; i + 1 < words.size(); i += 2) {
            ContoursPoint p;
            std::memcpy(p.data(), &words[i], 8);
            if (p[0] >= 0.0f && p[1] >= 0.0f) points.push_back(p);
        }
        return points;
    }
    ContoursResult Contours(D3D11::Texture* image, float threshold)
    {
        ContoursResult r;
        D3D11::StructuredBuffer* edges = nullptr;
        D3D11::StructuredBuffer* counts = nullptr;
        D3D11::StructuredBuffer* points = Keep(m_utils->ExtractContourEdges(image, threshold, m_context.get(), edges, counts));
        Keep(edges);
        Keep(counts);
        EXPECT_NE(points, nullptr);
        EXPECT_NE(edges, nullptr);
        EXPECT_NE(counts, nullptr);
        if (!points || !edges || !counts) return r;
        EXPECT_EQ(points->GetElementCount(), Fwd::VisionProcessingUtils::kContourCapacity);
        r.count = Count(points);
        const std::vector<uint32_t> words = Words(points);
        for (size_t i = 0; i < points->GetElementCount(); ++i) {
            if (i < r.count) {
                ContoursPoint p;
                std::memcpy(p.data(), &words[2 * i], 8);
                r.points.push_back(p);
            } else {
                r.restUntouched = r.restUntouched && words[2 * i] == kContoursNone && words[2 * i + 1] == kContoursNone;
            }
        }
        r.edges = Words(edges);
        r.edgeCounts = Words(counts);
        return r;
    }
    // The live links (point, target) of a result; checks that each is sound.
    static std::vector<std::pair<uint32_t, uint32_t>> Links(const ContoursResult& r)
    {
        std::vector<std::pair<uint32_t, uint32_t>> links;
        for (uint32_t i = 0; i < r.count; ++i) {
            // A point links to one neighbour at most.
            EXPECT_LE(r.edgeCounts[i], 1u) << i;
            if (r.edgeCounts[i] == 0) continue;
            const uint32_t j = r.edges[size_t(i) * Fwd::VisionProcessingUtils::kContourLinks];
            EXPECT_LT(j, r.count) << i;
            EXPECT_NE(j, i);
            if (j < r.count && j != i) links.emplace_back(i, j);
        }
        return links;
    }
    // The distance from p to the segment a-b.
    static float SegmentDistance(const ContoursPoint& p, const ContoursPoint& a, const ContoursPoint& b)
    {
        const float dx = b[0] - a[0], dy = b[1] - a[1];
        const float length2 = dx * dx + dy * dy;
        float t = length2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
    }
    // The distance from p to the nearest live link.
    static float NearestLink(const ContoursPoint& p, const ContoursResult& r,
                             const std::vector<std::pair<uint32_t, uint32_t>>& links)
    {
        float best = 1e9f;
        for (const auto& [i, j] : links) best = std::min(best, SegmentDistance(p, r.points[i], r.points[j]));
        return best;
    }
    // Whether a pixel had a neighbour to link to (up, right, down right, up
    // right) among the points.
    static bool HasForwardNeighbour(const ContoursPixel& p, const std::set<ContoursPixel>& pixels)
    {
        for (const auto& [dx, dy] : {ContoursPixel{0, -1}, {1, 0}, {1, 1}, {1, -1}})
            if (pixels.count({p.first + dx, p.second + dy})) return true;
        return false;
    }

    // The 8-connected runs of the pixels, numbered from 0.
    static std::map<ContoursPixel, int> ContoursComponents(const std::set<ContoursPixel>& pixels)
    {
        std::map<ContoursPixel, int> label;
        int next = 0;
        for (const ContoursPixel& seed : pixels) {
            if (label.count(seed)) continue;
            std::vector<ContoursPixel> stack{seed};
            label[seed] = next;
            while (!stack.empty()) {
                const ContoursPixel p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const ContoursPixel q{p.first + dx, p.second + dy};
                        if (pixels.count(q) && !label.count(q)) {
                            label[q] = next;
                            stack.push_back(q);
                        }
                    }
            }
            ++next;
        }
        return label;
    }

    TempFolder m_folder;
    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    std::vector<Ref<D3D11::Texture>> m_textures;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(VisionContoursPeerGpuTest, ContourPointsAreTheCannyEdgesAndTheirLinksFollowTheContours)
{
    constexpr int kW = 96, kH = 96;
    m_folder.Write("canny.py", kContoursCannyScript);
    const std::string countText = ShellOutput("/usr/bin/python3 " + ShellQuote(m_folder.Disk("canny.py")) + " " +
                                              std::to_string(kW) + " " + std::to_string(kH) + " " +
                                              ShellQuote(m_folder.Disk("edges.raw")));
    ASSERT_GT(std::atoi(countText.c_str()), 100) << countText;
    const std::string raw = m_folder.Read("edges.raw");
    ASSERT_EQ(raw.size(), size_t(kW) * kH);
    const std::vector<uint8_t> canny(raw.begin(), raw.end());

    // Every edge pixel but those of the last row and column is a point at
    // its pixel centre.
    std::set<ContoursPixel> expected;
    for (int y = 0; y < kH - 1; ++y)
        for (int x = 0; x < kW - 1; ++x)
            if (canny[size_t(y) * kW + x]) expected.insert({x, y});
    const ContoursResult r = Contours(Grey(kW, kH, canny), 0.5f);
    ASSERT_EQ(r.count, uint32_t(expected.size()));
    EXPECT_TRUE(r.restUntouched);
    std::set<ContoursPixel> found;
    for (const ContoursPoint& p : r.points) {
        EXPECT_EQ(p[0] - std::floor(p[0]), 0.5f);
        found.insert({int(p[0]), int(p[1])});
    }
    EXPECT_EQ(found, expected);

    // Links join points of one contour (an 8-connected run of edge
    // pixels), never two contours. Thinning leaves fewer links than pixels
    // that had a neighbour to link to, yet each contour keeps links that
    // span it: thinned links are chords that cut corners and arcs inwards
    // by a few pixels at most.
    const auto links = Links(r);
    const std::map<ContoursPixel, int> contour = ContoursComponents(expected);
    auto contourOf = [&](uint32_t i) { return contour.at({int(r.points[i][0]), int(r.points[i][1])}); };
    size_t linkable = 0;
    for (const ContoursPixel& p : expected) linkable += HasForwardNeighbour(p, expected) ? 1 : 0;
    EXPECT_GT(links.size(), 0u);
    EXPECT_LT(links.size(), linkable);
    std::map<int, std::array<int, 4>> pixelBounds, linkBounds; // min x, min y, max x, max y
    auto grow = [](std::map<int, std::array<int, 4>>& bounds, int label, int x, int y) {
        auto [at, added] = bounds.try_emplace(label, std::array<int, 4>{x, y, x, y});
        std::array<int, 4>& b = at->second;
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
    };
    std::map<int, int> sizes;
    for (const auto& [p, label] : contour) {
        grow(pixelBounds, label, p.first, p.second);
        ++sizes[label];
    }
    for (const auto& [i, j] : links) {
        EXPECT_EQ(contourOf(i), contourOf(j)) << r.points[i][0] << "," << r.points[i][1] << " -> " << r.points[j][0]
                                              << "," << r.points[j][1];
        for (uint32_t k : {i, j}) grow(linkBounds, contourOf(k), int(r.points[k][0]), int(r.points[k][1]));
    }
    ASSERT_GE(pixelBounds.size(), 2u);
    for (const auto& [label, bounds] : pixelBounds) {
        if (sizes[label] < 2) continue;
        ASSERT_TRUE(linkBounds.count(label)) << "contour " << label;
        for (int k = 0; k < 4; ++k) EXPECT_LE(std::abs(linkBounds[label][k] - bounds[k]), 8) << "contour " << label;
    }
}

TEST_F(VisionContoursPeerGpuTest, StraightRunsOfTenPointsAreThinnedWithoutLosingTheirLength)
{
    constexpr int kS = 24;
    struct Case {
        const char* name;
        int dx, dy; // the step from one point to the next
    } cases[] = {{"horizontal", 1, 0}, {"vertical", 0, 1}, {"diagonal", 1, 1}, {"rising", 1, -1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> grey(size_t(kS) * kS, 0);
        std::vector<ContoursPoint> line;
        const int x0 = 6, y0 = c.dy < 0 ? 16 : 6;
        for (int k = 0; k < 10; ++k) {
            grey[size_t(y0 + k * c.dy) * kS + x0 + k * c.dx] = 255;
            line.push_back({x0 + k * c.dx + 0.5f, y0 + k * c.dy + 0.5f});
        }
        const ContoursResult r = Contours(Grey(kS, kS, grey), 0.5f);
        ASSERT_EQ(r.count, 10u) << c.name;
        const auto links = Links(r);
        // Nine links before thinning; fewer after, and the links together
        // still run from one end to the other along the line.
        EXPECT_GE(links.size(), 1u) << c.name;
        EXPECT_LT(links.size(), 9u) << c.name;
        for (const ContoursPoint& p : line) EXPECT_LE(NearestLink(p, r, links), 0.01f) << c.name << " " << p[0] << "," << p[1];
        for (const auto& [i, j] : links)
            for (const ContoursPoint& end : {r.points[i], r.points[j]}) {
                float onLine = 1e9f;
                for (const ContoursPoint& p : line) onLine = std::min(onLine, std::hypot(end[0] - p[0], end[1] - p[1]));
                EXPECT_EQ(onLine, 0.0f) << c.name;
            }
    }
}

TEST_F(VisionContoursPeerGpuTest, MorePixelsThanTheCapacityAreCutAtTheCapacity)
{
    // 766 x 718 inner pixels: more than the 524,288 points a buffer holds.
    constexpr int kW = 768, kH = 720;
    const ContoursResult r = Contours(Grey(kW, kH, std::vector<uint8_t>(size_t(kW) * kH, 255)), 0.5f);
    EXPECT_EQ(r.count, Fwd::VisionProcessingUtils::kContourCapacity);
    for (const ContoursPoint& p : r.points) {
        ASSERT_GE(p[0], 0.5f);
        ASSERT_LE(p[0], kW - 1.5f);
        ASSERT_LE(p[1], kH - 1.5f);
    }
    for (uint32_t word : r.edges) ASSERT_TRUE(word == kContoursNone || word < r.count);
}

TEST_F(VisionContoursPeerGpuTest, LinksAreDrawnAsLinesFromTheirColourToRedAcrossTheImage)
{
    constexpr int kW = 32, kH = 16;
    std::vector<uint8_t> grey(size_t(kW) * kH, 0);
    for (int x = 2; x <= 29; ++x) grey[size_t(8) * kW + x] = 255;
    D3D11::Texture* image = Grey(kW, kH, grey);
    D3D11::StructuredBuffer* edges = nullptr;
    D3D11::StructuredBuffer* counts = nullptr;
    D3D11::StructuredBuffer* points = Keep(m_utils->ExtractContourEdges(image, 0.5f, m_context.get(), edges, counts));
    Keep(edges);
    Keep(counts);
    ASSERT_NE(points, nullptr);
    D3D11::RenderTarget* target =
            m_device->GetRenderTargetCache()->GetRenderTarget(kW, kH, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(target, nullptr);
    m_targets.push_back(target);
    target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, nullptr, false));
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_utils->VisualiseContourEdges(m_context.get(), points, edges, counts, image, blue);
    m_device->PopRenderTargets();
    const std::vector<uint8_t> pixels = ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
    auto at = [&](int x, int y) { return &pixels[(size_t(y) * kW + x) * 4]; };
    // The line's row is lit from blue at the left to red at the right; the
    // rows around it stay dark.
    for (int x = 4; x <= 27; ++x) {
        const uint8_t* p = at(x, 8);
        EXPECT_GT(p[0] + p[2], 200) << x;
        EXPECT_EQ(at(x, 5)[0] + at(x, 5)[2], 0) << x;
        EXPECT_EQ(at(x, 11)[0] + at(x, 11)[2], 0) << x;
    }
    EXPECT_GT(at(5, 8)[2], at(5, 8)[0]);
    EXPECT_GT(at(26, 8)[0], at(26, 8)[2]);
}

// Junctions: edge lines (one pixel wide) of an L with its corner at
// (20, 20) and a T whose stem meets its bar at (85, 20).
std::vector<uint8_t> ContoursJunctionEdges(int width, int height)
{
    std::vector<uint8_t> grey(size_t(width) * height, 0);
    auto set = [&](int x, int y) { grey[size_t(y) * width + x] = 255; };
    for (int k = 0; k <= 25; ++k) {
        set(20 + k, 20);
        set(20, 20 + k);
    }
    for (int x = 60; x <= 110; ++x) set(x, 20);
    for (int y = 20; y <= 50; ++y) set(85, y);
    return grey;
}

TEST_F(VisionContoursPeerGpuTest, JunctionsOfATAndAnLAreFoundWhereTheirBranchesMeet)
{
    constexpr int kW = 128, kH = 64;
    D3D11::Texture* edges = Grey(kW, kH, ContoursJunctionEdges(kW, kH));
    D3D11::Texture* image = Grey(kW, kH, std::vector<uint8_t>(size_t(kW) * kH, 128));
    // A region around the L only (x below 45 pixels), in normalised
    // coordinates with y up.
    Tessarine::Scenegraph::Region2DNode left;
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1.01f, -1.01f}, {-1.01f, 1.01f}, {-0.3f, 1.01f}, {-0.3f, -1.01f}})
        left.AddPoint(x, y);
    Tessarine::Scenegraph::Region2DNode* regions[1] = {&left};
    const ContoursPoint l = {20.5f, 20.5f}, t = {85.5f, 20.5f};
    struct Case {
        const char* name;
        float threshold, angle;
        int regionCount;
        std::vector<ContoursPoint> expected;
    } cases[] = {
            {"both", 0.5f, 15.0f, 0, {l, t}},
            // Branches 90 degrees apart count as one below a threshold of 100.
            {"wide angle", 0.5f, 100.0f, 0, {}},
            {"region", 0.5f, 15.0f, 1, {l}},
            // Two branches of full edges weigh 4 at most.
            {"high threshold", 4.5f, 15.0f, 0, {}},
    };
    for (const Case& c : cases) {
        D3D11::StructuredBuffer* found = Keep(m_utils->ExtractEdgeJunctionCorners(
                image, edges, m_context.get(), 5.0f, c.threshold, c.angle, 15.0f, regions, c.regionCount));
        ASSERT_NE(found, nullptr) << c.name;
        const std::vector<ContoursPoint> points = ValidPoints(found);
        EXPECT_EQ(Count(found), uint32_t(points.size())) << c.name;
        ASSERT_EQ(points.size(), c.expected.size()) << c.name;
        for (const ContoursPoint& e : c.expected) {
            float nearest = 1e9f;
            for (const ContoursPoint& p : points) nearest = std::min(nearest, std::hypot(p[0] - e[0], p[1] - e[1]));
            EXPECT_LE(nearest, 1.0f) << c.name << " " << e[0] << "," << e[1];
        }
    }
}

TEST_F(VisionContoursPeerGpuTest, JunctionsOfAFilledSquareAreItsCornersFromTheImagesOwnEdges)
{
    constexpr int kS = 64;
    std::vector<uint8_t> grey(size_t(kS) * kS, 0);
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) grey[size_t(y) * kS + x] = 255;
    D3D11::StructuredBuffer* found = Keep(m_utils->ExtractEdgeJunctionCorners(Grey(kS, kS, grey), nullptr, m_context.get(),
                                                                              5.0f, 0.5f, 15.0f, 10.0f, nullptr, 0));
    ASSERT_NE(found, nullptr);
    const std::vector<ContoursPoint> points = ValidPoints(found);
    ASSERT_EQ(points.size(), 4u);
    for (const ContoursPoint& corner : std::vector<ContoursPoint>{{16, 16}, {48, 16}, {16, 48}, {48, 48}}) {
        float nearest = 1e9f;
        for (const ContoursPoint& p : points) nearest = std::min(nearest, std::hypot(p[0] - corner[0], p[1] - corner[1]));
        EXPECT_LE(nearest, 2.5f) << corner[0] << "," << corner[1];
    }
}

} // namespace
