// "3D Object Outline": the object mask built from the linked nodes' render
// elements (as a table); the lines drawn on a G-buffer fixture (objects 3
// and 35, a normal step and a depth step) against a CPU reference of the
// same neighbour rule, for weights, thresholds, line widths, masks and
// side-by-side views.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/AffectingObjectMask.h"
#include "fwd/postfx/OutlinePostProcessNode.h"
#include "fwd/render/RenderElement.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace TessTest;

namespace {

using Fwd::OutlinePostProcessNode;

// A queued element of a node, drawn with an object index.
class OlElement final : public Fwd::RenderElement {
public:
    OlElement(Tessarine::Scenegraph::BaseNode* node, int32_t index)
    {
        m_node = node;
        m_objectState.m_objectIndex = index;
    }
    void Draw(Fwd::RenderContext*, Fwd::RenderManager*, int32_t) override {}
    bool IsBlended() const override { return false; }
    bool IsOrderIndependent() const override { return false; }
    bool WantsPass(int32_t, Fwd::RenderContext*) override { return true; }
    void ComputeSortKey(const Tessarine::Core::Matrix44&) override {}
    uint32_t GetViewMask(Fwd::RenderContext*) override { return 1; }
};

TEST(AffectingObjectMask, BitsOfTheLinkedNodesElements)
{
    Tessarine::Scenegraph::BaseNode box, sphere, particles, idle, sceneRoot, importedA, importedB, otherRoot;
    // Two nodes an imported scene created: they keep its root as their time owner.
    importedA.m_timeOwner = &sceneRoot;
    importedB.m_timeOwner = &sceneRoot;
    OlElement elements[] = {{&box, 3},   {&sphere, 35}, {&sphere, 4},     {&particles, -1},
                            {&box, 256}, {&idle, 7},    {&box, 255},      {&importedA, 10},
                            {&importedB, 12}};
    const Fwd::RenderElement* list[std::size(elements)];
    for (size_t i = 0; i < std::size(elements); ++i) list[i] = &elements[i];
    struct Case {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
        uint32_t mask;
    } cases[] = {
            {"no links: every pixel", {}, 0xFFFFFFFFu},
            {"a box: 3 and 255 (256 has no bit)", {&box}, (1u << 3) | (1u << 31)},
            {"a sphere: 35 shares bit 3, and 4", {&sphere}, (1u << 3) | (1u << 4)},
            {"particles have no index", {&particles}, 0u},
            {"a node without elements this frame: nothing", {&idle, &particles}, 1u << 7},
            {"a linked node that drew nothing", {new Tessarine::Scenegraph::BaseNode()}, 0u},
            {"two links", {&sphere, &box}, (1u << 3) | (1u << 4) | (1u << 31)},
            {"an imported scene's root: all its objects", {&sceneRoot}, (1u << 10) | (1u << 12)},
            {"one object of the scene", {&importedB}, 1u << 12},
            {"another scene's root", {&otherRoot}, 0u},
    };
    for (const Case& c : cases) {
        Tessarine::Scenegraph::NodeInput links("Affected Objects");
        for (auto* node : c.links) links.AddLink(node);
        EXPECT_EQ(Fwd::BuildAffectingObjectMask(links, list, int32_t(std::size(list))), c.mask) << c.name;
    }
    delete cases[5].links[0];
}

TEST(OutlineLineWidth, IsAtLeastOneAndTruncated)
{
    const std::pair<float, int32_t> widths[] = {{0.4f, 1}, {1, 1}, {2.7f, 2}, {3, 3}, {-5, 1}};
    for (const auto& [value, width] : widths) {
        OutlinePostProcessNode node;
        node.m_lineWidth.SetValue(value);
        EXPECT_EQ(node.GetLineWidth(), width) << value;
    }
}

constexpr int kOlW = 16, kOlH = 16;
constexpr float kOlNear = 1, kOlFar = 10;

struct OlFixture {
    std::vector<PostTexel> input, colour, normal, depth;
};

// Objects 3 (x 3..7) and 35 (x 8..13) over rows 3..11 on background 0;
// object 3 steps in depth at row 8, object 35 turns its normal at column 11
// and carries material 5 against object 3's material 2.
OlFixture OlMakeFixture()
{
    OlFixture f;
    for (int y = 0; y < kOlH; ++y)
        for (int x = 0; x < kOlW; ++x) {
            int object = 0, material = 0;
            float nx = 0, nz = -1, z = kOlFar;
            if (y >= 3 && y <= 11 && x >= 3 && x <= 7) {
                object = 3;
                material = 2;
                z = y < 8 ? 2.0f : 6.0f;
            } else if (y >= 3 && y <= 11 && x >= 8 && x <= 13) {
                object = 35;
                material = 5;
                z = 4.0f;
                if (x >= 11) {
                    nx = 1;
                    nz = 0;
                }
            }
            f.input.push_back({0.2f + 0.01f * x, 0.4f, 0.6f - 0.01f * y, 0.8f});
            f.colour.push_back({0.5f, 0.5f, 0.5f, float(object) / 255.0f});
            f.normal.push_back({nx * 0.5f + 0.5f, 0.5f, nz * 0.5f + 0.5f, float(material) / 255.0f});
            const float d = (kOlFar - kOlNear * kOlFar / z) / (kOlFar - kOlNear);
            f.depth.push_back({d, 0, 0, 0});
        }
    return f;
}

struct OlSettings {
    float colour[4] = {1, 0, 0, 1};
    float width = 1, material = 1, object = 1, normal = 1, normalThreshold = 0.2f, depth = 1, depthThreshold = 1;
};

// The line colour's share at a pixel, as the effect works it out.
PostTexel OlReference(const OlFixture& f, int px, int py, const OlSettings& s, uint32_t mask, int views)
{
    const int width = kOlW / views, tile = px / width, x = px % width;
    const int lw = int(std::max(s.width, 1.0f)), h = lw / 2, h2 = h + lw % 2;
    auto at = [&](const std::vector<PostTexel>& image, int nx, int ny) {
        nx = std::clamp(nx, 0, width - 1) + tile * width;
        ny = std::clamp(ny, 0, kOlH - 1);
        return image[size_t(ny * kOlW + nx)];
    };
    auto normal = [&](int nx, int ny) {
        const PostTexel t = at(f.normal, nx, ny);
        float n[3] = {t[0] * 2 - 1, t[1] * 2 - 1, t[2] * 2 - 1};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        return std::array<float, 3>{n[0] / len, n[1] / len, n[2] / len};
    };
    auto dot = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const float bx = kOlFar / (kOlFar - kOlNear), by = -kOlNear * kOlFar / (kOlFar - kOlNear);
    auto linear = [&](int nx, int ny) { return by / (at(f.depth, nx, ny)[0] - bx); };
    auto saturate = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const int y = py;
    const float n = saturate(std::max(0.0f, std::max(1 - dot(normal(x - h, y), normal(x + h2, y)),
                                                     1 - dot(normal(x, y - h), normal(x, y + h2)))
                                                    - s.normalThreshold)
                             * s.normal);
    const float m = saturate(std::max(std::abs(at(f.normal, x + h2, y)[3] - at(f.normal, x - h, y)[3]),
                                      std::abs(at(f.normal, x, y + h2)[3] - at(f.normal, x, y - h)[3]))
                             * 255 * s.material);
    const float o = saturate(std::max(std::abs(at(f.colour, x + h2, y)[3] - at(f.colour, x - h, y)[3]),
                                      std::abs(at(f.colour, x, y + h2)[3] - at(f.colour, x, y - h)[3]))
                             * 255 * s.object);
    const float d = saturate(std::max(0.0f, std::max(std::abs(linear(x, y + h2) - linear(x, y - h)),
                                                     std::abs(linear(x + h2, y) - linear(x - h, y)))
                                                    - s.depthThreshold)
                             * s.depth);
    float e = std::max(std::max(m, o), std::max(d, n)) * s.colour[3];
    const int object = int(f.colour[size_t(py * kOlW + px)][3] * 256 + 0.0001f);
    if (!((mask >> (object & 31)) & 1u)) e = 0;
    const PostTexel& in = f.input[size_t(py * kOlW + px)];
    return {in[0] + e * (s.colour[0] - in[0]), in[1] + e * (s.colour[1] - in[1]), in[2] + e * (s.colour[2] - in[2]),
            in[3]};
}

class OutlineGpuTest : public PostEffectGpuFixture {
protected:
    std::vector<PostTexel> Draw(OutlinePostProcessNode& node, const OlFixture& f, uint32_t mask, int views)
    {
        m_context->m_nearPlane = kOlNear;
        m_context->m_farPlane = kOlFar;
        D3D11::RenderTarget* colour = UploadFloat(f.colour, kOlW, kOlH);
        D3D11::RenderTarget* normal = UploadFloat(f.normal, kOlW, kOlH);
        D3D11::RenderTarget* depth = Cache().GetRenderTarget(kOlW, kOlH, Gpu::FORMAT_R32_FLOAT, 1);
        std::vector<float> depths;
        for (const PostTexel& t : f.depth) depths.push_back(t[0]);
        Context()->UpdateSubresource(depth->GetTexture()->GetTexture(), 0, nullptr, depths.data(), kOlW * 4, 0);
        D3D11::RenderTarget* buffer = UploadFloat(f.input, kOlW, kOlH);
        OutlinePostProcessNode::GBuffer gbuffer{colour->GetTexture(), normal->GetTexture(), depth->GetTexture()};
        EXPECT_TRUE(node.DrawOutline(buffer, gbuffer, mask, views, m_context.get()));
        std::vector<PostTexel> out = ReadFloat(buffer);
        for (D3D11::RenderTarget* t : {buffer, colour, normal, depth}) Cache().UnlockRenderTarget(t);
        return out;
    }
};

void OlApply(OutlinePostProcessNode& node, const OlSettings& s)
{
    node.m_colourR.SetValue(s.colour[0]);
    node.m_colourG.SetValue(s.colour[1]);
    node.m_colourB.SetValue(s.colour[2]);
    node.m_colourA.SetValue(s.colour[3]);
    node.m_lineWidth.SetValue(s.width);
    node.m_materialAmount.SetValue(s.material);
    node.m_objectAmount.SetValue(s.object);
    node.m_normalAmount.SetValue(s.normal);
    node.m_normalThreshold.SetValue(s.normalThreshold);
    node.m_depthAmount.SetValue(s.depth);
    node.m_depthThreshold.SetValue(s.depthThreshold);
}

TEST_F(OutlineGpuTest, LinesOnTheGBufferFixtureMatchTheCpuNeighbourRule)
{
    const OlFixture f = OlMakeFixture();
    auto only = [](float object, float material, float normal, float depth) {
        OlSettings s;
        s.object = object;
        s.material = material;
        s.normal = normal;
        s.depth = depth;
        return s;
    };
    auto wide = [](float width) {
        OlSettings s;
        s.width = width;
        return s;
    };
    struct Case {
        const char* name;
        OlSettings s;
        uint32_t mask;
        int views;
        int minLined; // pixels that must carry some line
    } cases[] = {
            {"the document's defaults", {}, 0xFFFFFFFFu, 1, 40},
            {"object index only", only(1, 0, 0, 0), 0xFFFFFFFFu, 1, 30},
            {"material only, half strength", only(0, 0.1f, 0, 0), 0xFFFFFFFFu, 1, 20},
            {"normal only", only(0, 0, 1, 0), 0xFFFFFFFFu, 1, 9},
            {"depth only, above the threshold", only(0, 0, 0, 0.25f), 0xFFFFFFFFu, 1, 20},
            {"line width 0.4 acts as 1", wide(0.4f), 0xFFFFFFFFu, 1, 40},
            {"line width 2.7 acts as 2", wide(2.7f), 0xFFFFFFFFu, 1, 60},
            {"line width 3", wide(3), 0xFFFFFFFFu, 1, 70},
            {"objects 3 and 35 share bit 3", {}, 1u << 3, 1, 30},
            {"background bit only", {}, 1u, 1, 10},
            {"mask 0: no line", {}, 0u, 1, 0},
            {"colour alpha 0: no line",
             [] {
                 OlSettings s;
                 s.colour[3] = 0;
                 return s;
             }(),
             0xFFFFFFFFu, 1, 0},
            {"two side-by-side views", {}, 0xFFFFFFFFu, 2, 40},
    };
    for (const Case& c : cases) {
        OutlinePostProcessNode node;
        OlApply(node, c.s);
        const std::vector<PostTexel> out = Draw(node, f, c.mask, c.views);
        ASSERT_EQ(out.size(), f.input.size()) << c.name;
        int wrong = 0, lined = 0;
        for (int y = 0; y < kOlH; ++y)
            for (int x = 0; x < kOlW; ++x) {
                const PostTexel expected = OlReference(f, x, y, c.s, c.mask, c.views);
                const PostTexel& got = out[size_t(y * kOlW + x)];
                lined += expected != f.input[size_t(y * kOlW + x)];
                for (int k = 0; k < 4; ++k)
                    if (std::abs(got[size_t(k)] - expected[size_t(k)]) > 1e-3f) {
                        if (++wrong <= 3)
                            ADD_FAILURE() << c.name << " at " << x << "," << y << " channel " << k << ": "
                                          << got[size_t(k)] << " against " << expected[size_t(k)];
                    }
            }
        EXPECT_EQ(wrong, 0) << c.name;
        if (c.minLined == 0) {
            EXPECT_EQ(lined, 0) << c.name;
        } else {
            EXPECT_GE(lined, c.minLined) << c.name;
        }
    }
}

TEST_F(OutlineGpuTest, AViewsRightEdgeComparesWithinItsOwnTile)
{
    const OlFixture f = OlMakeFixture();
    OutlinePostProcessNode node;
    OlApply(node, {});
    // Column 7 is object 3's last, column 8 object 35's first and the
    // second view's first column.
    const size_t edge = 5 * kOlW + 7;
    const std::vector<PostTexel> one = Draw(node, f, 0xFFFFFFFFu, 1);
    const std::vector<PostTexel> two = Draw(node, f, 0xFFFFFFFFu, 2);
    ASSERT_EQ(one.size(), f.input.size());
    ASSERT_EQ(two.size(), f.input.size());
    EXPECT_NEAR(one[edge][0], 1.0f, 1e-4f) << "one view: the neighbour across is another object";
    EXPECT_NEAR(two[edge][0], f.input[edge][0], 1e-4f) << "two views: the neighbour is the tile's own last column";
}

} // namespace
