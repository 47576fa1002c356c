// The procedural shading root: the object mask of the linked nodes' render
// elements (256 bits, so index 33 is not index 1), and the shading pass on
// a G-buffer fixture: a plane facing the camera (objects 1 on the left,
// 33 on the right) bent by a sphere field of radius 0.5. Normals and
// colours are checked against a CPU march of the same field, and the
// pixels of objects outside the mask stay exactly as they were. On a
// 4-sample G-buffer whose samples hold different objects each sample is
// shaded from its own object: the resolved pixel moves by the share of
// chosen samples.
#include "MeshingTestSupport.h"
#include "PostEffectTestSupport.h"

#include "fwd/meshing/MeshingProceduralShadingNode.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/render/RenderElement.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace TessTest;

namespace {

using Vec3 = std::array<float, 3>;

// A queued element of a node, drawn with an object index.
class PsElement final : public Fwd::RenderElement {
public:
    // Only the node and the object index differ between elements; the overrides below give fixed
    // answers and Draw does nothing, so an element can be listed without a device.
    PsElement(Tessarine::Scenegraph::BaseNode* node, int32_t index)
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

// Runs on the CPU alone. Each case links some nodes, builds the mask from the same element list
// and compares all 256 indices, so a stray bit fails as surely as a missing one.
TEST(MeshingProceduralShadingMask, HasOneBitForEachIndexUpTo255)
{
    Tessarine::Scenegraph::BaseNode plane, cube, group, child;
    group.AddChild(&child);
    // The list holds the edge cases: 33 and 1 differ by 32, so they would share a bit if the index
    // were cut to five bits; 255 is the last index with a bit; 256 and -1 lie just outside the
    // range and must set nothing, even though their nodes are linked in some of the cases.
    PsElement elements[] = {{&plane, 1}, {&cube, 33}, {&cube, 255}, {&cube, 256}, {&child, 64}, {&plane, -1}};
    const Fwd::RenderElement* list[std::size(elements)];
    for (size_t i = 0; i < std::size(elements); ++i) list[i] = &elements[i];
    struct Case {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
        std::vector<int32_t> set;
    } cases[] = {
            {"the plane: index 1 only", {&plane}, {1}},
            {"the cube: 33 and 255, not 1 (256 has no bit)", {&cube}, {33, 255}},
            {"a parent selects its child's elements", {&group}, {64}},
    };
    for (const Case& c : cases) {
        Tessarine::Scenegraph::NodeInput links("Affected Object Nodes");
        for (auto* node : c.links) links.AddLink(node);
        // The last argument turns on parent selection: the group has no element of its own, so
        // index 64 can only come from its child.
        const Fwd::ObjectIndexMask mask = Fwd::BuildObjectIndexMask(links, list, int32_t(std::size(list)), true);
        for (int32_t k = 0; k < 256; ++k) {
            const bool expected = std::find(c.set.begin(), c.set.end(), k) != c.set.end();
            EXPECT_EQ(mask.Has(k), expected) << c.name << " index " << k;
        }
    }
    Tessarine::Scenegraph::NodeInput none("Affected Object Nodes");
    // An input without links means no restriction. Index 200 belongs to no element in the list, so
    // finding it set shows that the mask is full and not gathered from the elements.
    EXPECT_TRUE(Fwd::BuildObjectIndexMask(none, list, int32_t(std::size(list)), true).Has(200)) << "no links: all";
    // Without parent selection the group's link selects nothing.
    Tessarine::Scenegraph::NodeInput groupOnly("Affected Object Nodes");
    groupOnly.AddLink(&group);
    EXPECT_TRUE(Fwd::BuildObjectIndexMask(groupOnly, list, int32_t(std::size(list)), false).IsEmpty());
}

// The size is even, so the object border falls between pixels 15 and 16 and no pixel centre lies
// on the view axis: pixel 16 has its centre at 0.03125 in clip space.
constexpr int kPsSize = 32;
constexpr float kPsEyeZ = -3.0f, kPsNear = 1.0f, kPsFar = 10.0f, kPsFov = 0.8f;

struct PsCamera {
    Tessarine::Core::Matrix44 view, projection;
};

// SetUp gives these matrices to the context, and PsPlanePoint and PsMarch repeat the same eye and
// field of view by hand, so the camera constants have to stay common to all of them.
PsCamera PsMakeCamera()
{
    PsCamera c;
    c.view.SetIdentity();
    c.view.m[3][2] = -kPsEyeZ; // the eye at (0, 0, -3) looking down +z
    c.projection.SetPerspectiveFovLH(kPsFov, 1.0f, kPsNear, kPsFar);
    return c;
}

// Signed distance, negative inside. The radius has to equal the one SetUp gives to the sphere
// node, or the CPU and GPU fields differ.
float PsSphere(const Vec3& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 0.5f; }

// The world point of the plane z = 0 under the pixel's centre.
Vec3 PsPlanePoint(int px, int py)
{
    // The aspect ratio is 1, so one scale serves both axes. It is about 2.365 here, and at depth 3
    // the view reaches about 1.27 to each side. For pixel (16, 16) nx is 0.03125 and x comes out
    // near 0.04; ny has its sign turned because rows count downwards.
    const float yScale = 1.0f / std::tan(kPsFov * 0.5f);
    const float nx = (float(px) + 0.5f) / kPsSize * 2 - 1, ny = 1 - (float(py) + 0.5f) / kPsSize * 2;
    const float t = -kPsEyeZ; // view depth of the plane
    return {nx / yScale * t, ny / yScale * t, 0.0f};
}

// The field normal and the distance where the effect's march ends.
std::pair<Vec3, float> PsMarch(const Vec3& start)
{
    // The direction runs from the eye at (0, 0, -3) through the start point, so its z part is
    // start z plus 3 before it is normalised.
    Vec3 p = start, dir = {start[0], start[1], start[2] - kPsEyeZ};
    const float l = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (float& v : dir) v /= l;
    for (int i = 0; i < 64; ++i) {
        const float d = PsSphere(p);
        // Each step is half the distance, taken against the ray: outside the sphere the point
        // moves towards the eye, inside it moves away. From the origin d is -0.5, so z goes to
        // 0.25, then 0.375, and settles at 0.5 on the far side. A ray that clearly misses, such as
        // the one through (1, 0, 0), never gets a small d, runs on past the eye and ends with a
        // distance far above 1.
        for (int k = 0; k < 3; ++k) p[k] -= dir[k] * d * 0.5f;
    }
    // The sphere is centred on the origin, so the field's normal is the end point divided by its
    // length.
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return {{p[0] / len, p[1] / len, p[2] / len}, PsSphere(p)};
}

struct PsFixture {
    std::vector<PostTexel> colour, normal;
    std::vector<float> depth;
};

// The plane's G-buffer: object 1 on the left half, 33 on the right.
PsFixture PsMakeFixture(const PsCamera& camera)
{
    PsFixture f;
    const float zView = -kPsEyeZ;
    // The depth as the projection would store it, after the divide by view depth. With near 1 and
    // far 10, view depth 3 gives (3 * 1.111 - 1.111) / 3, about 0.741, the same for every pixel
    // because the plane faces the camera.
    const float depth = (zView * camera.projection.m[2][2] + camera.projection.m[3][2]) / zView;
    for (int y = 0; y < kPsSize; ++y)
        for (int x = 0; x < kPsSize; ++x) {
            const int object = x < kPsSize / 2 ? 1 : 33;
            // The object index travels in the colour's alpha as index / 255. Texels are pushed row
            // by row, so pixel (x, y) is found at y * kPsSize + x.
            f.colour.push_back({0.25f, 0.5f, 0.75f, float(object) / 255.0f});
            f.normal.push_back({0.0f, 0.0f, -1.0f, 4.0f / 255.0f});
            f.depth.push_back(depth);
        }
    return f;
}

// The texels of pixel (x, y) once shaded as a chosen object's, with a red
// field colour, and the fade there.
struct PsShaded {
    PostTexel normal, colour;
    float fade;
};

// The CPU's expected result for a pixel whose object is chosen. It does not look at the mask;
// callers decide whether to use it.
PsShaded PsShadeTexels(const PsFixture& f, int x, int y, bool applyNormal, bool applyColour)
{
    const size_t i = size_t(y * kPsSize + x);
    // Starts from the G-buffer texels. The loops below change three components only, so both
    // alphas, and with them the object index, pass through.
    PsShaded out{f.normal[i], f.colour[i], 0.0f};
    const auto [fieldNormal, d] = PsMarch(PsPlanePoint(x, y));
    // The fade is 1 where the march ended on or inside the surface, 0.75 at a distance of 0.25,
    // and 0 from a distance of 1 on, which leaves pixels whose rays miss the sphere unchanged.
    out.fade = 1.0f - std::clamp(d, 0.0f, 1.0f);
    const float wn = out.fade * (applyNormal ? 1.0f : 0.0f);
    const float wc = out.fade * (applyColour ? 1.0f : 0.0f);
    Vec3 n;
    for (int k = 0; k < 3; ++k) n[k] = out.normal[k] + (fieldNormal[k] - out.normal[k]) * wn;
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Blending two unit normals shortens the result, so it is brought back to unit length. With a
    // weight of 0 the G-buffer normal is already unit length and stays the same.
    for (int k = 0; k < 3; ++k) out.normal[k] = n[k] / l;
    // Red has to match the effect colour the tests set on the node. At a fade of 0.5 the fixture's
    // (0.25, 0.5, 0.75) becomes (0.625, 0.25, 0.375).
    const float field[3] = {1, 0, 0};
    for (int k = 0; k < 3; ++k) out.colour[k] += (field[k] - out.colour[k]) * wc;
    return out;
}

class MeshingProceduralShadingGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        m_sphere->SetEndTime(100000);
        m_sphere->m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
        m_sphere->m_csgMode = 1;
        Scenegraph::EnvelopeList envelopes;
        m_sphere->GetEnvelopes(envelopes);
        // Every envelope gets its default first and the radius is set afterwards; the other way
        // round this loop would overwrite the 0.5.
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        m_sphere->m_sphereRadius.SetValue(0.5f);
        m_node = std::make_unique<Fwd::MeshingProceduralShadingNode>();
        m_node->AddChild(m_sphere.get());
        for (Scenegraph::Envelope* e : {&m_node->m_shaderLodDistance, &m_node->m_colourAffectAmount,
                                        &m_node->m_normalAffectAmount, &m_node->m_innerFadeDistance,
                                        &m_node->m_outerFadeDistance})
            e->SetValue(e->GetDefaultValue());
        const PsCamera camera = PsMakeCamera();
        m_context->m_view = camera.view;
        m_context->m_projection = camera.projection;
        // Called after both matrices are in place, so that what is derived from them belongs to
        // this camera.
        m_context->UpdateViewMatrices();
    }
    void TearDown() override
    {
        // The shader and nodes go before the base fixture is torn down. The shading node goes
        // before the sphere, which it was given as a plain pointer to a child.
        m_fill.Reset();
        m_node.reset();
        m_sphere.reset();
        PostEffectGpuFixture::TearDown();
    }

    // Runs the pass; (normals, colours) as drawn.
    std::pair<std::vector<PostTexel>, std::vector<PostTexel>> Shade(const PsFixture& f, const Fwd::ObjectIndexMask& mask)
    {
        // The generated shader is made first, then the node's shading state is prepared, and only
        // then can ShadeGBuffer run. Doing this on each call picks up the apply flags a test has
        // just changed.
        EXPECT_NE(m_node->PrepareGeneratedShader(false, true), nullptr);
        m_node->PrepareShading(m_context.get());
        D3D11::RenderTarget* colour = UploadFloat(f.colour, kPsSize, kPsSize);
        D3D11::RenderTarget* normal = UploadFloat(f.normal, kPsSize, kPsSize);
        D3D11::RenderTarget* depth = Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32_FLOAT, 1);
        // One float for each texel, so a row is kPsSize * 4 = 128 bytes.
        Context()->UpdateSubresource(depth->GetTexture()->GetTexture(), 0, nullptr, f.depth.data(), kPsSize * 4, 0);
        // The results go to targets of their own, because the pass reads the G-buffer textures
        // while it writes and D3D11 does not allow a texture to be bound for both at once.
        D3D11::RenderTarget* normalOut = Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        D3D11::RenderTarget* colourOut = Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        const Fwd::MeshingProceduralShadingNode::GBufferTextures input{colour->GetTexture(), normal->GetTexture(),
                                                                       depth->GetTexture()};
        EXPECT_TRUE(m_node->ShadeGBuffer(m_context.get(), input, mask, normalOut, colourOut));
        // The texels are copied into vectors before the targets go back to the cache, so the
        // result does not depend on them.
        auto out = std::make_pair(ReadFloat(normalOut), ReadFloat(colourOut));
        for (D3D11::RenderTarget* t : {colour, normal, depth, normalOut, colourOut}) Cache().UnlockRenderTarget(t);
        return out;
    }

    // The fixture in a 4-sample G-buffer (colour, normal, depth), every
    // sample of a pixel holding its texels except the object index:
    // samples 0 and 1 hold object 1, samples 2 and 3 object 33. Null
    // targets when the device has no 4-sample float targets.
    std::array<D3D11::RenderTarget*, 3> UploadSamples(const PsFixture& f)
    {
        // The fill shader is compiled on first use and kept until TearDown. A compile failure is
        // reported with the shader's errors.
        if (!m_fill) {
            const std::string source = ReadTestData("fwd/meshing/fill-gbuffer-samples.fx");
            Fwd::ShaderInclude include;
            m_fill = Tessarine::Core::Ref<Fwd::BaseShader>(new Fwd::BaseShader());
            EXPECT_TRUE(m_fill->CreateFromSource("fill-gbuffer-samples.fx", source.c_str(), source.size(), &include,
                                                 nullptr, 0))
                    << m_fill->GetErrors();
        }
        std::array<D3D11::RenderTarget*, 3> targets = {
                Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 4),
                Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 4),
                Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32_FLOAT, 4)};
        D3D11::RenderTarget* colour = UploadFloat(f.colour, kPsSize, kPsSize);
        D3D11::RenderTarget* normal = UploadFloat(f.normal, kPsSize, kPsSize);
        D3D11::RenderTarget* depth = Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32_FLOAT, 1);
        Context()->UpdateSubresource(depth->GetTexture()->GetTexture(), 0, nullptr, f.depth.data(), kPsSize * 4, 0);
        const char* sources[3] = {"FILLCOLOUR", "FILLNORMAL", "FILLDEPTH"};
        D3D11::RenderTarget* inputs[3] = {colour, normal, depth};
        for (int i = 0; i < 3; ++i)
            if (D3D11::ShaderParam* p = m_fill->GetVariableBySemantic(sources[i])) p->SetTexture(inputs[i]->GetTexture());
        bool filled = false;
        // All three targets are filled by one draw. If one is null or the push fails, the draw is
        // skipped and filled stays false; the pop happens only after a push that succeeded.
        if (targets[0] && targets[1] && targets[2] && m_device->PushRenderTargets(targets.data(), 3, nullptr, false)) {
            filled = m_fill->SetTechnique(m_fill->GetTechnique("FillGBufferSamples"))
                     && m_node->GetQuadGeometry()->Render(m_context.get(), m_fill.Get());
            m_device->PopRenderTargets();
        }
        EXPECT_TRUE(filled);
        // Only the single-sample inputs are given back here. The returned targets stay locked, and
        // the caller unlocks them when it has finished reading them.
        for (D3D11::RenderTarget* t : inputs) Cache().UnlockRenderTarget(t);
        return targets;
    }

    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
    std::unique_ptr<Fwd::MeshingProceduralShadingNode> m_node;
    Tessarine::Core::Ref<Fwd::BaseShader> m_fill;
};

// Index 33 gives word 1, bit 1, while index 1 gives word 0, bit 1. The index must lie in 0 to 255,
// and the result relies on a new mask starting with no bits set.
Fwd::ObjectIndexMask PsOnly(int32_t index)
{
    Fwd::ObjectIndexMask mask;
    mask.m_words[index >> 5] = 1u << (index & 31);
    return mask;
}

// Compares each pixel with the CPU march for chosen objects and with the fixture itself for the
// others. The cases switch normals and colours separately, so an effect leaking into the output
// that is switched off also shows.
TEST_F(MeshingProceduralShadingGpuTest, BendsChosenNormalsAndColoursLikeTheCpuMarch)
{
    const PsFixture f = PsMakeFixture(PsMakeCamera());
    struct Case {
        const char* name;
        Fwd::ObjectIndexMask mask;
        uint8_t applyNormal, applyColour;
    } cases[] = {
            {"index 1 only: object 33 untouched", PsOnly(1), 1, 0},
            {"every object", Fwd::ObjectIndexMask::All(), 1, 0},
            {"colour only, index 33", PsOnly(33), 0, 1},
    };
    m_node->m_effectColour[0] = 1.0f;
    m_node->m_effectColour[1] = 0.0f;
    m_node->m_effectColour[2] = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_node->m_applyToNormal = c.applyNormal;
        m_node->m_applyToColour = c.applyColour;
        const auto [normals, colours] = Shade(f, c.mask);
        ASSERT_EQ(normals.size(), f.normal.size());
        ASSERT_EQ(colours.size(), f.colour.size());
        int wrongNormals = 0, wrongColours = 0, bent = 0;
        for (int y = 0; y < kPsSize; ++y)
            for (int x = 0; x < kPsSize; ++x) {
                const size_t i = size_t(y * kPsSize + x);
                const int object = x < kPsSize / 2 ? 1 : 33;
                // The expectation starts as the untouched texels and is replaced only when the
                // mask holds the pixel's object.
                PostTexel normal = f.normal[i], colour = f.colour[i];
                if (c.mask.Has(object)) {
                    const PsShaded shaded = PsShadeTexels(f, x, y, c.applyNormal, c.applyColour);
                    normal = shaded.normal;
                    colour = shaded.colour;
                    if (c.applyNormal && shaded.fade > 0.1f) ++bent;
                }
                float normalError = 0, colourError = 0;
                // Alpha is compared too, since the object index and the normal's fourth component
                // have to come through the pass.
                for (int k = 0; k < 4; ++k) {
                    normalError = std::max(normalError, std::fabs(normals[i][k] - normal[k]));
                    colourError = std::max(colourError, std::fabs(colours[i][k] - colour[k]));
                }
                // Objects outside the mask keep their texels exactly.
                const float tolerance = c.mask.Has(object) ? 0.02f : 0.0f;
                // With a tolerance of 0 any difference counts, so pixels outside the mask must be
                // bit for bit the same value; chosen pixels get 0.02 for the difference between
                // GPU and CPU arithmetic.
                if (normalError > tolerance) ++wrongNormals;
                if (colourError > tolerance) ++wrongColours;
            }
        EXPECT_EQ(wrongNormals, 0);
        EXPECT_EQ(wrongColours, 0);
        if (c.applyNormal) {
            // Guards against a pass in which nothing was shaded. The sphere covers roughly 128
            // pixels, so about 64 fall in one half when only object 1 is chosen, well above 40.
            EXPECT_GT(bent, 40) << "the sphere bends the plane's normals";
        }
    }
}

TEST_F(MeshingProceduralShadingGpuTest, ShadesEverySampleOfAMultisampledGBuffer)
{
    const PsFixture f = PsMakeFixture(PsMakeCamera());
    m_node->m_effectColour[0] = 1.0f;
    m_node->m_effectColour[1] = 0.0f;
    m_node->m_effectColour[2] = 0.0f;
    m_node->m_applyToNormal = 1;
    m_node->m_applyToColour = 1;
    // One preparation serves all the cases below, because only the mask changes between them.
    ASSERT_NE(m_node->PrepareGeneratedShader(false, true), nullptr);
    m_node->PrepareShading(m_context.get());
    const std::array<D3D11::RenderTarget*, 3> gbuffer = UploadSamples(f);
    ASSERT_TRUE(gbuffer[0] && gbuffer[1] && gbuffer[2]);
    // The shares below are counted in quarters, so they hold only for exactly 4 samples.
    ASSERT_EQ(gbuffer[0]->GetSampleCount(), 4u);
    // The share of a pixel's samples whose object is chosen: the resolved
    // pixel moves that far from the G-buffer towards the shaded texels.
    struct Case {
        const char* name;
        Fwd::ObjectIndexMask mask;
        float share;
    } cases[] = {
            {"object 1: samples 0 and 1", PsOnly(1), 0.5f},
            {"object 33: samples 2 and 3", PsOnly(33), 0.5f},
            {"every object: all four", Fwd::ObjectIndexMask::All(), 1.0f},
            {"object 7: none", PsOnly(7), 0.0f},
    };
    // Resolving averages the samples, and the pass must keep each one's index: (1 + 1 + 33 + 33) /
    // 4 = 17, so the alpha is 17 / 255 whichever object is chosen.
    const float alpha = (2.0f * 1.0f + 2.0f * 33.0f) / 4.0f / 255.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11::RenderTarget* normalOut = Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 4);
        D3D11::RenderTarget* colourOut = Cache().GetRenderTarget(kPsSize, kPsSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 4);
        const Fwd::MeshingProceduralShadingNode::GBufferTextures input{
                gbuffer[0]->GetTexture(), gbuffer[1]->GetTexture(), gbuffer[2]->GetTexture()};
        EXPECT_TRUE(m_node->ShadeGBuffer(m_context.get(), input, c.mask, normalOut, colourOut));
        const std::vector<PostTexel> normals = ReadFloatResolved(normalOut);
        const std::vector<PostTexel> colours = ReadFloatResolved(colourOut);
        // Unlocked ahead of the size checks, because a failing ASSERT leaves the test at once.
        Cache().UnlockRenderTarget(normalOut);
        Cache().UnlockRenderTarget(colourOut);
        ASSERT_EQ(normals.size(), f.normal.size());
        ASSERT_EQ(colours.size(), f.colour.size());
        int wrong = 0, bent = 0;
        for (int y = 0; y < kPsSize; ++y)
            for (int x = 0; x < kPsSize; ++x) {
                const size_t i = size_t(y * kPsSize + x);
                // One CPU result stands for all four samples: they share depth, normal and colour
                // and differ only in the object index.
                const PsShaded shaded = PsShadeTexels(f, x, y, true, true);
                PostTexel normal = f.normal[i], colour = f.colour[i];
                for (int k = 0; k < 3; ++k) {
                    // A plain average without normalising, as the resolve does it. With a share of
                    // 0.5 and a fade of 1, red goes from 0.25 to 0.625, half of the way to 1.
                    normal[k] += (shaded.normal[k] - normal[k]) * c.share;
                    colour[k] += (shaded.colour[k] - colour[k]) * c.share;
                }
                colour[3] = alpha;
                float error = 0;
                for (int k = 0; k < 4; ++k)
                    error = std::max({error, std::fabs(normals[i][k] - normal[k]), std::fabs(colours[i][k] - colour[k])});
                // With no sample chosen the texels should not change, but averaging four samples
                // may round, so a tiny tolerance stands in for exact equality.
                if (error > (c.share > 0 ? 0.02f : 0.000001f)) ++wrong;
                // Counted from the CPU march for every pixel, whatever its half, because each
                // pixel holds samples of both objects.
                if (c.share > 0 && shaded.fade > 0.1f) ++bent;
            }
        EXPECT_EQ(wrong, 0);
        if (c.share > 0) {
            EXPECT_GT(bent, 40) << "the sphere reaches the plane";
        }
    }
    // Every case reads the same G-buffer, so it is given back only after the last one.
    for (D3D11::RenderTarget* t : gbuffer) Cache().UnlockRenderTarget(t);
}

} // namespace
