// "3D Object Outline": the object mask built from the linked nodes' render
// elements (as a table); the lines drawn on a G-buffer fixture (objects 3
// and 35, a normal step and a depth step) against a CPU reference of the
// same neighbour rule, for weights, thresholds, line widths, masks and
// side-by-side views; and the lines over the G-buffer the deferred renderer
// writes (a ridge of one object whose faces meet at a crease, before
// another object), one and four samples, against the same reference of
// the values read back from it.
#include "PostEffectTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/postfx/OutlinePostProcessNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderElement.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace TessTest;

namespace {

using Fwd::OutlinePostProcessNode;

// A queued element of a node, drawn with an object index.
class OlElement final : public Fwd::RenderElement {
public:
    // An element carries just the two things the mask depends on here, its node and its object
    // index; the overrides below answer with constants so that the class can be instantiated.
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

// The expected masks pin these rules: an index from 0 to 255 sets bit index & 31, an index outside
// that range sets none, and an element counts when its node, or that node's time owner, is linked.
// An empty link list gives all ones, while a link whose node drew nothing gives 0, so the two
// cases must not be merged.
TEST(AffectingObjectMask, BitsOfTheLinkedNodesElements)
{
    Tessarine::Scenegraph::BaseNode box, sphere, particles, idle, sceneRoot, importedA, importedB, otherRoot;
    // Two nodes an imported scene created: they keep its root as their time owner.
    importedA.m_timeOwner = &sceneRoot;
    importedB.m_timeOwner = &sceneRoot;
    // The indices sit on the edges of the rule: 35 & 31 is 3, the same bit as the box's index 3,
    // 255 & 31 is 31, and -1 and 256 lie just outside the range. The box and the sphere each own
    // several elements, so a search that stopped at a node's first element would fail.
    OlElement elements[] = {{&box, 3},   {&sphere, 35}, {&sphere, 4},     {&particles, -1},
                            {&box, 256}, {&idle, 7},    {&box, 255},      {&importedA, 10},
                            {&importedB, 12}};
    // The mask builder takes an array of base pointers, which an array of OlElement cannot stand
    // in for, so the addresses are gathered here.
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
        // A new input for each case, so that links do not add up from one row to the next; it is
        // gone before the heap node below is deleted.
        Tessarine::Scenegraph::NodeInput links("Affected Objects");
        for (auto* node : c.links) links.AddLink(node);
        EXPECT_EQ(Fwd::BuildAffectingObjectMask(links, list, int32_t(std::size(list))), c.mask) << c.name;
    }
    // Row 5 is the one row whose node comes from new; the others point at locals. This index must
    // follow that row when rows are added or moved above it.
    delete cases[5].links[0];
}

TEST(OutlineLineWidth, IsAtLeastOneAndTruncated)
{
    // The lower limit of 1 covers 0.4 and the negative width, and the fraction is dropped rather
    // than rounded: 2.7 gives 2, not 3.
    const std::pair<float, int32_t> widths[] = {{0.4f, 1}, {1, 1}, {2.7f, 2}, {3, 3}, {-5, 1}};
    for (const auto& [value, width] : widths) {
        OutlinePostProcessNode node;
        node.m_lineWidth.SetValue(value);
        EXPECT_EQ(node.GetLineWidth(), width) << value;
    }
}

constexpr int kOlW = 16, kOlH = 16;
// The fixture's depths, the planes given to the context and the reference's way back to distances
// all use this pair, so they have to change together.
constexpr float kOlNear = 1, kOlFar = 10;

// Images are row by row, texel (x, y) at y * width + x. The alpha of colour holds the object index
// / 255, the alpha of normal the material index / 255, and depth uses its first channel alone.
struct OlFixture {
    std::vector<PostTexel> input, colour, normal, depth;
    int width = kOlW, height = kOlH;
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
                // The step from 2 to 6 is 4 units, well over the default depth threshold of 1, and
                // it lies inside one object and material, so only the depth rule can find it.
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
            // The G-buffer keeps view-space normals as they are.
            f.normal.push_back({nx, 0.0f, nz, float(material) / 255.0f});
            // Perspective depth, 0 at the near plane and 1 at the far plane: with planes 1 and 10,
            // z = 2 gives (10 - 5) / 9 = 0.556, z = 4 gives 0.833 and the background's z = 10
            // gives 1.
            const float d = (kOlFar - kOlNear * kOlFar / z) / (kOlFar - kOlNear);
            f.depth.push_back({d, 0, 0, 0});
        }
    return f;
}

// These values reach both the node, through OlApply, and OlReference. A setting added here has to
// be handled in both, or the two sides will work from different values.
struct OlSettings {
    float colour[4] = {1, 0, 0, 1};
    float width = 1, material = 1, object = 1, normal = 1, normalThreshold = 0.2f, depth = 1, depthThreshold = 1;
};

// The line colour's share at a pixel, as the effect works it out.
PostTexel OlReference(const OlFixture& f, int px, int py, const OlSettings& s, uint32_t mask, int views)
{
    // Splits the pixel's column into a view and a column within it: in a 16 wide image with two
    // views, column 9 is column 1 of tile 1.
    const int width = f.width / views, tile = px / width, x = px % width;
    // The two compared texels lie lw apart, h before the pixel and h2 after it. Width 1 gives 0
    // and 1, so a pixel is compared with its right and lower neighbours; width 2 gives 1 and 1,
    // width 3 gives 1 and 2.
    const int lw = int(std::max(s.width, 1.0f)), h = lw / 2, h2 = h + lw % 2;
    auto at = [&](const std::vector<PostTexel>& image, int nx, int ny) {
        // The clamp is done in the tile's own columns before the tile's offset is added, so a
        // neighbour past the edge becomes the edge texel and not a texel of the next view.
        nx = std::clamp(nx, 0, width - 1) + tile * width;
        ny = std::clamp(ny, 0, f.height - 1);
        return image[size_t(ny * f.width + nx)];
    };
    auto normal = [&](int nx, int ny) {
        const PostTexel t = at(f.normal, nx, ny);
        const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        // A zero normal cannot be divided by its length, so a fixed direction stands in; the
        // negated test sends a NaN length here too.
        if (!(len > 0)) return std::array<float, 3>{0, 0, 1};
        return std::array<float, 3>{t[0] / len, t[1] / len, t[2] / len};
    };
    auto dot = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    // Inverts the fixture's depth formula: with planes 1 and 10, bx is 1.111 and by is -1.111, so
    // a stored 0 comes back as 1 and a stored 1 as 10.
    const float bx = kOlFar / (kOlFar - kOlNear), by = -kOlNear * kOlFar / (kOlFar - kOlNear);
    auto linear = [&](int nx, int ny) { return by / (at(f.depth, nx, ny)[0] - bx); };
    auto saturate = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const int y = py;
    // The threshold is taken off before the weight is applied. At column 10 of object 35 the
    // normals are at right angles, so 1 - 0 - 0.2 leaves a share of 0.8 at weight 1.
    const float n = saturate(std::max(0.0f, std::max(1 - dot(normal(x - h, y), normal(x + h2, y)),
                                                     1 - dot(normal(x, y - h), normal(x, y + h2)))
                                                    - s.normalThreshold)
                             * s.normal);
    // The factor 255 turns the alpha difference back into a difference of indices, so at weight 1
    // a step of one index already gives a full line. At weight 0.1, materials 2 and 5 differ by 3
    // and give 0.3.
    const float m = saturate(std::max(std::abs(at(f.normal, x + h2, y)[3] - at(f.normal, x - h, y)[3]),
                                      std::abs(at(f.normal, x, y + h2)[3] - at(f.normal, x, y - h)[3]))
                             * 255 * s.material);
    const float o = saturate(std::max(std::abs(at(f.colour, x + h2, y)[3] - at(f.colour, x - h, y)[3]),
                                      std::abs(at(f.colour, x, y + h2)[3] - at(f.colour, x, y - h)[3]))
                             * 255 * s.object);
    // Works on distances, not on stored depths. For object 3's step from 2 to 6 at weight 0.25
    // this is (4 - 1) * 0.25 = 0.75.
    const float d = saturate(std::max(0.0f, std::max(std::abs(linear(x, y + h2) - linear(x, y - h)),
                                                     std::abs(linear(x + h2, y) - linear(x - h, y)))
                                                    - s.depthThreshold)
                             * s.depth);
    // The strongest rule decides; shares are not added up, so a pixel where object and material
    // both change gets no more than one full line.
    float e = std::max(std::max(m, o), std::max(d, n)) * s.colour[3];
    // Scaling by 256 instead of 255 puts the product a little above the index, so that truncation
    // finds it: 35 / 255 * 256 is 35.14 and gives 35.
    const int object = int(f.colour[size_t(py * f.width + px)][3] * 256 + 0.0001f);
    // The mask is asked about the pixel's own object, not its neighbour's. With the background bit
    // alone and width 1, the lines lie on column 2 and row 2, just outside the objects, while the
    // objects' own pixels stay clear.
    if (!((mask >> (object & 31)) & 1u)) e = 0;
    const PostTexel& in = f.input[size_t(py * f.width + px)];
    // A blend towards the line colour by e; the input's alpha is kept whatever the line's alpha
    // is.
    return {in[0] + e * (s.colour[0] - in[0]), in[1] + e * (s.colour[1] - in[1]), in[2] + e * (s.colour[2] - in[2]),
            in[3]};
}

// Checks every pixel of the output against the reference (the first three
// differences reported); the pixels the reference draws a line on.
int OlExpectReference(const OlFixture& f, const std::vector<PostTexel>& out, const OlSettings& s, uint32_t mask,
                      int views, const std::string& name)
{
    // The two counters differ in unit: wrong counts channels, lined counts pixels.
    int wrong = 0, lined = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const PostTexel expected = OlReference(f, x, y, s, mask, views);
            const PostTexel& got = out[size_t(y * f.width + x)];
            // An exact comparison works because a share of 0 adds exactly 0 to the input. The
            // count comes from the reference, not from the output, and lets callers see that a
            // case really draws lines.
            lined += expected != f.input[size_t(y * f.width + x)];
            for (int k = 0; k < 4; ++k)
                if (std::abs(got[size_t(k)] - expected[size_t(k)]) > 1e-3f) {
                    if (++wrong <= 3)
                        ADD_FAILURE() << name << " at " << x << "," << y << " channel " << k << ": "
                                      << got[size_t(k)] << " against " << expected[size_t(k)];
                }
        }
    EXPECT_EQ(wrong, 0) << name;
    return lined;
}

class OutlineGpuTest : public PostEffectGpuFixture {
protected:
    std::vector<PostTexel> Draw(OutlinePostProcessNode& node, const OlFixture& f, uint32_t mask, int views)
    {
        // The planes have to be on the context before the draw, and be the ones OlReference uses,
        // or the depth lines would differ.
        m_context->m_nearPlane = kOlNear;
        m_context->m_farPlane = kOlFar;
        D3D11::RenderTarget* colour = UploadFloat(f.colour, kOlW, kOlH);
        D3D11::RenderTarget* normal = UploadFloat(f.normal, kOlW, kOlH);
        D3D11::RenderTarget* depth = Cache().GetRenderTarget(kOlW, kOlH, Gpu::FORMAT_R32_FLOAT, 1);
        std::vector<float> depths;
        for (const PostTexel& t : f.depth) depths.push_back(t[0]);
        // The depth target has one float per texel, so only the first channel is copied out, and a
        // row is kOlW * 4 = 64 bytes.
        Context()->UpdateSubresource(depth->GetTexture()->GetTexture(), 0, nullptr, depths.data(), kOlW * 4, 0);
        D3D11::RenderTarget* buffer = UploadFloat(f.input, kOlW, kOlH);
        OutlinePostProcessNode::GBuffer gbuffer{colour->GetTexture(), normal->GetTexture(), depth->GetTexture()};
        // An EXPECT because this method returns a value, which gtest's ASSERT macros do not allow.
        // The outline is drawn into buffer itself, which is why buffer is read back below.
        EXPECT_TRUE(node.DrawOutline(buffer, gbuffer, mask, views, m_context.get()));
        std::vector<PostTexel> out = ReadFloat(buffer);
        // The targets go back to the cache only after the read, since from then on the cache may
        // hand them out again.
        for (D3D11::RenderTarget* t : {buffer, colour, normal, depth}) Cache().UnlockRenderTarget(t);
        return out;
    }
};

// Writes each field of the settings, so a case does not rest on the node's own initial values.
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
    // Sets the four weights and leaves both thresholds at their defaults; a weight of 0 switches
    // its rule off.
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
                 // With alpha 0 the rules still find edges, but their share is multiplied by 0, so
                 // the image must come back unchanged.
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
        const int lined = OlExpectReference(f, out, c.s, c.mask, c.views, c.name);
        // For the cases without lines the bound turns into an exact 0. For the others it keeps a
        // reference that draws nothing from agreeing with an effect that draws nothing.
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
    // The object step gives a share of 1, so red rises from the input's 0.27 to the line's full 1.
    EXPECT_NEAR(one[edge][0], 1.0f, 1e-4f) << "one view: the neighbour across is another object";
    // With two views the tile is 8 wide, so the right neighbour of column 7 is clamped to column 7
    // itself, the difference is 0 and red stays at 0.27.
    EXPECT_NEAR(two[edge][0], f.input[edge][0], 1e-4f) << "two views: the neighbour is the tile's own last column";
}

// The deferred renderer's own G-buffer under the orthographic camera
// (x, y in -1..1 over 64 x 64 pixels, depth z / 10): a ridge of object 3
// whose two faces turn 30 degrees either way from the view and meet at a
// crease down x = 0 (one material, no step in depth: only the normal
// changes there), before a square of object 5 in another material at
// z = 5. The outline is drawn over that G-buffer as the renderer left it
// and checked, sample by sample, against the reference of the values read
// back from it.
class OutlineRenderedGBufferGpuTest : public OutlineGpuTest {
protected:
    // The shader and the meshes are let go while the base fixture is still up; left to the
    // members' destructors, this would happen after its TearDown.
    void TearDown() override
    {
        m_manager->m_msaa = false;
        m_read.Reset();
        m_meshes.clear();
        OutlineGpuTest::TearDown();
    }

    // Positions and normals are four floats a vertex, and the indices are three a triangle.
    void AddMesh(const std::vector<float>& positions, const std::vector<float>& normals,
                 const std::vector<uint32_t>& indices, const float colour[3], int32_t object)
    {
        auto entry = std::make_unique<MeshEntry>();
        entry->mesh.SetTriangles(positions, normals, indices);
        std::copy(colour, colour + 3, entry->material.m_colour);
        entry->data.m_geometry = &entry->mesh.geometry;
        entry->data.m_material = &entry->material;
        // The object index reaches the renderer through the context, not as an argument, so it has
        // to be set before the element is added.
        m_context->m_objectIndex = object;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &entry->data), nullptr);
        // Moving the pointer leaves the entry where it is, so the address of data given to the
        // manager holds as the vector grows.
        m_meshes.push_back(std::move(entry));
    }

    // One deferred frame of the scene with the layer's G-buffer of that
    // many samples.
    void DrawScene(uint32_t samples)
    {
        const float background[4] = {0.1f, 0.2f, 0.3f, 1};
        BeginFrame({-5, 1}, background);
        // The manager's and the layer's switches are set together, before any mesh is added and
        // before the frame runs.
        m_manager->m_msaa = samples > 1;
        m_layer->m_multisample = samples > 1 ? 1 : 0;
        m_context->m_currentNode = &m_node;
        // The slope is tan 30 = 0.577, so the ridge's outer edges lie at z = 2 + 0.8 * 0.577 =
        // 2.46; s and c are the sine and cosine of the same angle, which makes the normals
        // perpendicular to the faces.
        const float slope = std::tan(30.0f * 3.14159265f / 180.0f), s = 0.5f, c = std::sqrt(0.75f);
        const float ridge[3] = {0.8f, 0.7f, 0.6f}, square[3] = {0.3f, 0.6f, 0.9f};
        // Left face x -0.8..0, right face 0..0.8, rows -0.6..0.6; each face
        // its own corners with the face's normal.
        AddMesh({-0.8f, 0.6f, 2 + 0.8f * slope, 1, 0, 0.6f, 2, 1, -0.8f, -0.6f, 2 + 0.8f * slope, 1, 0, -0.6f, 2, 1,
                 0, 0.6f, 2, 1, 0.8f, 0.6f, 2 + 0.8f * slope, 1, 0, -0.6f, 2, 1, 0.8f, -0.6f, 2 + 0.8f * slope, 1},
                {-s, 0, -c, 0, -s, 0, -c, 0, -s, 0, -c, 0, -s, 0, -c, 0, s, 0, -c, 0, s, 0, -c, 0, s, 0, -c, 0, s, 0, -c, 0},
                {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}, ridge, 3);
        AddMesh({0.3f, 0.2f, 5, 1, 0.95f, 0.2f, 5, 1, 0.3f, -0.95f, 5, 1, 0.95f, -0.95f, 5, 1},
                {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0}, {0, 1, 2, 2, 1, 3}, square, 5);
        RunFrame();
    }

    // Sample s of the layer's colour (0), normal (1) or depth (2) target,
    // or of the buffer (3), as floats.
    std::vector<PostTexel> ReadSample(int which, int sample, D3D11::RenderTarget* buffer, OutlinePostProcessNode& node)
    {
        // Compiled on the first read and kept for the later ones; TearDown releases it.
        if (!m_read) m_read = CompileTestEffect("fwd/postfx/outline-gbuffer-read.fx");
        const bool multisampled = m_layer->m_colourTarget->GetSampleCount() > 1;
        m_layer->BindGBufferTextures(m_context.get(), m_read.Get());
        m_read->SetInt("READWHICH", which);
        m_read->SetInt("READSAMPLE", sample);
        m_read->SetInt("READMULTISAMPLED", multisampled ? 1 : 0);
        // One of the two sources at most is set, by the layer's sample count, and the other is
        // cleared; buffer must therefore have as many samples as the layer. It may be null when
        // the G-buffer is read.
        m_read->SetTexture("READSOURCE", buffer && !multisampled ? buffer->GetTexture() : nullptr);
        m_read->SetMultisampleTexture("READSOURCEMS", buffer && multisampled ? buffer->GetTexture() : nullptr);
        D3D11::RenderTarget* out = Cache().GetRenderTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        EXPECT_TRUE(Fwd::PostEffectPasses::DrawPass(m_read.Get(), "ReadGBuffer", node.GetFullScreenTriangle(),
                                                    m_context.get(), &out, 1));
        // m_read lives on after this call while the caller unlocks buffer later, so the effect
        // must not go on naming it.
        m_read->SetTexture("READSOURCE", nullptr);
        m_read->SetMultisampleTexture("READSOURCEMS", nullptr);
        std::vector<PostTexel> texels = ReadFloat(out);
        Cache().UnlockRenderTarget(out);
        return texels;
    }

    // data points into mesh and material of the same entry, so an entry must stay at its address;
    // this is why the list holds pointers.
    struct MeshEntry {
        TestMesh mesh;
        Fwd::MeshRenderData data;
        Fwd::MaterialShadingState material;
    };
    std::vector<std::unique_ptr<MeshEntry>> m_meshes;
    Tessarine::Scenegraph::Node m_node;
    Tessarine::Core::Ref<Fwd::BaseShader> m_read;
};

TEST_F(OutlineRenderedGBufferGpuTest, LinesOverTheRenderersGBufferMatchTheReferenceOfItsSamples)
{
    OlSettings normalOnly;
    normalOnly.object = normalOnly.material = normalOnly.depth = 0;
    const struct {
        const char* name;
        OlSettings s;
        int minLined;
    } cases[] = {{"the document's defaults", {}, 200}, {"normal only: the crease and the ridge's rim", normalOnly, 40}};
    for (const uint32_t samples : {1u, 4u}) {
        DrawScene(samples);
        ASSERT_NE(m_layer->m_normalTarget, nullptr);
        // Without this check the four-sample round could run on a single-sample G-buffer and still
        // pass.
        ASSERT_EQ(m_layer->m_normalTarget->GetSampleCount(), samples);
        D3D11::DepthStencil* depth = m_layer->GetDepthStencil(m_context.get());
        ASSERT_NE(depth, nullptr);
        OutlinePostProcessNode::GBuffer gbuffer{m_layer->m_colourTarget->GetTexture(),
                                                m_layer->m_normalTarget->GetTexture(), depth->GetTexture()};
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + ", " + std::to_string(samples) + " sample(s)";
            OutlinePostProcessNode node;
            OlApply(node, c.s);
            // Only the input is made up here; colour, normal and depth are filled from the
            // G-buffer, sample by sample, further down.
            OlFixture f;
            f.width = f.height = int(kSize);
            for (int i = 0; i < f.width * f.height; ++i)
                f.input.push_back({0.25f + 0.5f * float(i % f.width) / float(f.width), 0.5f,
                                   0.75f - 0.5f * float(i / f.width) / float(f.height), 0.6f});
            D3D11::RenderTarget* buffer = samples > 1 ? UploadFloatSamples(f.input, kSize, kSize, samples, node)
                                                      : UploadFloat(f.input, kSize, kSize);
            ASSERT_NE(buffer, nullptr);
            // The scene's depth is z / 10, but the node and the reference both decode it as
            // perspective with these planes: the crease's 0.2 becomes 1.22 and the square's 0.5
            // becomes 1.82. They differ by less than the depth threshold of 1, so that border is
            // drawn by its object and material.
            m_context->m_nearPlane = kOlNear;
            m_context->m_farPlane = kOlFar;
            ASSERT_TRUE(node.DrawOutline(buffer, gbuffer, 0xFFFFFFFFu, 1, m_context.get())) << name;
            for (int sample = 0; sample < int(samples); ++sample) {
                // The reference needs the neighbours of the same sample, so all three images are
                // replaced for each one; the input stays the same throughout.
                f.colour = ReadSample(0, sample, nullptr, node);
                f.normal = ReadSample(1, sample, nullptr, node);
                f.depth = ReadSample(2, sample, nullptr, node);
                const std::vector<PostTexel> out = ReadSample(3, sample, buffer, node);
                ASSERT_EQ(out.size(), f.input.size()) << name;
                const int lined = OlExpectReference(f, out, c.s, 0xFFFFFFFFu, 1, name + ", sample " + std::to_string(sample));
                EXPECT_GE(lined, c.minLined) << name;
                // The crease: the last column of the left face, on the ridge's
                // middle rows, takes the normal step of two faces 60 degrees
                // apart, (1 - cos 60) - 0.2 of the line.
                const PostTexel& crease = out[size_t(32 * f.width + 31)];
                const PostTexel& in = f.input[size_t(32 * f.width + 31)];
                // The input's red at column 31 is 0.492, so the expected value is 0.492 + 0.3 *
                // 0.508 = 0.645. Both rows of the table expect it, because at this pixel the
                // normal alone changes.
                EXPECT_NEAR(crease[0], in[0] + 0.3f * (1 - in[0]), 2e-3f) << name << ", sample " << sample;
            }
            // Only after the last sample has been read, since each round of the loop above reads
            // buffer again.
            Cache().UnlockRenderTarget(buffer);
        }
    }
}

} // namespace
