// Each compute pass of the object deformation and subdivision effects on a
// small mesh, against the CPU reference of the same formula (positions
// within 1e-5); out-of-range indices from the data are skipped, not written.

#include "FwdTestSupport.h"
#include "ObjectDeformReference.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectTopology.h"
#include "platform/os/QuitRequest.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
namespace Cpu = TessTest::DeformReference;
namespace Compute = Tessarine::Fwd::ObjectCompute;
namespace Topo = Tessarine::Fwd::ObjectTopology;


namespace {

// A wavy 4 x 4 grid of points (9 quads) with UVs across it.
struct Grid {
    // Points come first, then the quads, since BuildAll, Triangulate and the per-corner UVs all
    // read what the loops have pushed. Point (x, y) has index 4 y + x, and every point carries
    // 0.005 in its fourth component.
    Grid()
    {
        polygons.m_numPoints = 16;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                points.push_back({float(x) * 0.5f, float(y) * 0.5f, 0.2f * std::sin(float(x + 2 * y)), 0.005f});
                // The same positions without the fourth component, three floats a point, which is
                // the form BuildAll takes.
                flat.insert(flat.end(), {points.back()[0], points.back()[1], points.back()[2]});
            }
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 3; ++x) {
                const uint32_t a = y * 4 + x;
                polygons.m_counts.push_back(4);
                // Corners run counter-clockwise seen from +z: the first quad is 0, 1, 5, 4.
                // Reversing the order would turn its normal round.
                polygons.m_corners.insert(polygons.m_corners.end(), {a, a + 1, a + 5, a + 4});
            }
        Topo::BuildAll(polygons, flat.data(), tables);
        triangles = polygons.Triangulate();
        // One UV pair per triangle corner, not per point: the nine quads give 18 triangles, so 54
        // pairs. A point shared by several triangles gets the same pair in each, as the pair
        // depends on its position alone.
        for (uint32_t p : triangles) uvs.insert(uvs.end(), {points[p][0] * 0.7f, points[p][1] * 1.3f + points[p][2]});
    }
    std::vector<Cpu::F4> points;
    std::vector<float> flat;
    Topo::PolygonSet polygons;
    Topo::Tables tables;
    std::vector<uint32_t> triangles;
    std::vector<float> uvs;
};

// A wavy grid of side x side points in quads, larger than Grid.
struct WavyGrid {
    // Only points and polygons are filled in; a test builds the tables and triangles it needs.
    // Side 61 gives 3,721 points and 3,600 quads, side 41 gives 1,681 points and 1,600 quads.
    explicit WavyGrid(uint32_t side)
    {
        polygons.m_numPoints = side * side;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                points.push_back({float(x) * 0.1f, float(y) * 0.1f, 0.2f * std::sin(0.3f * float(x + 2 * y)), 0.0f});
                flat.insert(flat.end(), {points.back()[0], points.back()[1], points.back()[2]});
            }
        // Written as y + 1 < side because side is unsigned: side - 1 would wrap to a huge count
        // for side 0, while this form yields no quads for 0 or 1.
        for (uint32_t y = 0; y + 1 < side; ++y)
            for (uint32_t x = 0; x + 1 < side; ++x) {
                const uint32_t a = y * side + x;
                polygons.m_counts.push_back(4);
                polygons.m_corners.insert(polygons.m_corners.end(), {a, a + 1, a + side + 1, a + side});
            }
    }
    std::vector<Cpu::F4> points;
    std::vector<float> flat;
    Topo::PolygonSet polygons;
};

// Each test binds its inputs by semantic name on one of the two effects, runs a technique into a
// writable buffer, reads that back and compares it with values computed on the CPU. Bindings stay
// on the effect until they are replaced, so several passes in a test rely on what an earlier pass
// bound.
class ObjectDeformPassGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_deform = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
        m_subdivide = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kSubdivision);
        ASSERT_NE(m_deform, nullptr);
        ASSERT_NE(m_subdivide, nullptr);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed only after TearDown has returned, so the buffers are
        // let go here, while the effects and the base fixture's GPU state still exist.
        m_buffers.clear();
        // TearDown also runs when an assertion in SetUp failed, so an effect is released only if
        // it was acquired; this keeps acquire and release in pairs.
        if (m_deform) Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kDeform);
        if (m_subdivide) Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kSubdivision);
        FwdGpuFixture::TearDown();
    }

    // Makes a structured buffer whose element size need not be that of T: 216 floats with an
    // element size of 16 give 864 / 16 = 54 elements. The division drops a remainder, so the data
    // must fill whole elements. The fixture keeps the reference, and the returned pointer is
    // borrowed until TearDown.
    template <class T>
    D3D11::StructuredBuffer* Buffer(const std::vector<T>& data, uint32_t elementSize, bool writable = false)
    {
        const uint32_t count = uint32_t(data.size() * sizeof(T) / elementSize);
        D3D11::StructuredBuffer* b = Compute::Make(count, elementSize, data.data(), writable);
        // A non-fatal check, as the fatal ASSERT form cannot be used in a function that returns a
        // value.
        EXPECT_NE(b, nullptr);
        m_buffers.emplace_back(b);
        return b;
    }
    D3D11::StructuredBuffer* Points(const std::vector<Cpu::F4>& p, bool writable = false)
    {
        return Buffer(p, 16, writable);
    }
    template <class T>
    std::vector<T> Read(D3D11::StructuredBuffer* b)
    {
        return ReadStructuredBuffer<T>(b);
    }
    // Sizes are compared first, so the loop cannot index past the shorter vector. A fatal failure
    // leaves only this helper: the calling test goes on. A tolerance of 0 demands equal values.
    static void ExpectNear(const std::vector<Cpu::F4>& actual, const std::vector<Cpu::F4>& expected, float tolerance,
                           const char* what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(actual[i][c], expected[i][c], tolerance) << what << " element " << i << " component " << c;
    }
    // Tells the shader the same count that is dispatched, so buffers and other parameters must be
    // bound before the call. A failed run ends this helper, not the test that called it.
    void Run(Tessarine::Fwd::BaseShader* effect, const char* technique, uint32_t count)
    {
        Compute::BindUInt(effect, "POINTCOUNT", count);
        ASSERT_TRUE(Compute::Run(effect, technique, count)) << technique;
    }

    Tessarine::Fwd::BaseShader* m_deform = nullptr;
    Tessarine::Fwd::BaseShader* m_subdivide = nullptr;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_buffers;
    Grid m_grid;
};

// Point-level animation, the point cache in both blend modes, folding,
// morphs and temporal smoothing: one table of cases over the same rest
// positions and a "current" result the passes start from.
TEST_F(ObjectDeformPassGpuTest, PointAnimationStagesMatchTheirReferences)
{
    const std::vector<Cpu::F4>& rest = m_grid.points;
    const uint32_t n = uint32_t(rest.size());
    std::vector<Cpu::F4> current = rest;
    // Shifts y by 0, 0.25 or 0.5, so that a pass reading the rest position where it should read
    // the current one, or the reverse, gives a different result for two points in three.
    for (size_t i = 0; i < n; ++i) current[i][1] += 0.25f * float(i % 3);
    // Three frames of points: frame f moves every point by (f, -f, 0.5 f).
    std::vector<float> frames;
    // Laid out frame after frame with three floats a point: component k of point i in frame f is
    // at 3 (f n + i) + k, which is how the reference below reads it.
    for (uint32_t f = 0; f < 3; ++f)
        for (const Cpu::F4& p : rest) frames.insert(frames.end(), {p[0] + float(f), p[1] - float(f), p[2] + 0.5f * float(f)});
    std::vector<float> morph;
    for (uint32_t i = 0; i < n; ++i) morph.insert(morph.end(), {0.1f * float(i), 0.0f, -0.2f});

    struct Case {
        const char* technique;
        float blend;    // MDDBLENDDESTCOEFF
        float morphWeight;
        bool frames;    // point buffer = frames, else the morph offsets
    };
    const Case cases[] = {
        {"ApplyPLADeformer", 0.75f, 0, true},
        {"ApplyMDDDeformer", 1.0f, 0, true}, // blend mode 2: the cache's offsets add to the current result
        {"ApplyMDDDeformer", 0.0f, 0, true}, // other modes replace it
        {"ApplyFoldDeformer", 0, 0, false},
        {"ApplyMorph", 0, 0.5f, false},
        {"BlendDeformFrames", 0, 0, false},
    };
    // Between frames 1 and 2 this puts a point 0.75 x 1 + 0.25 x 2 = 1.25 from rest in x, -1.25 in
    // y and 0.625 in z. BlendDeformFrames uses the same number as its step from current toward
    // rest.
    const float t = 0.25f;
    for (const Case& c : cases) {
        std::vector<Cpu::F4> expected(n);
        for (uint32_t i = 0; i < n; ++i) {
            const Cpu::F3 v = Cpu::Xyz(rest[i]), cur = Cpu::Xyz(current[i]);
            Cpu::F3 a;
            for (int k = 0; k < 3; ++k) a[k] = frames[3 * (1 * n + i) + k] * (1 - t) + frames[3 * (2 * n + i) + k] * t;
            Cpu::F3 out{};
            const std::string name = c.technique;
            // A blend from rest toward the interpolated frame: at 0.75 a point moves 0.75 x 1.25 =
            // 0.9375 in x.
            if (name == "ApplyPLADeformer") out = Cpu::Add(v, Cpu::Scale(Cpu::Sub(a, v), c.blend));
            if (name == "ApplyMDDDeformer") {
                const float k = std::clamp(c.blend, 0.0f, 1.0f); // m = 1 with a zero weight transform
                // With k = 1 the rest position cancels and the sum is current plus the cache's
                // offset; with k = 0 it is the cache position itself. Point 1 has y 0 at rest and
                // 0.25 now, so it ends at -1.0 or at -1.25.
                out = Cpu::Add(Cpu::Add(v, Cpu::Scale(Cpu::Sub(cur, v), k)), Cpu::Sub(a, v));
            }
            // The point buffer's entry is taken as the new position, so neither rest nor current
            // enters the result; the morph offsets merely serve as test positions here.
            if (name == "ApplyFoldDeformer") out = {morph[3 * i], morph[3 * i + 1], morph[3 * i + 2]};
            if (name == "ApplyMorph")
                out = Cpu::Add(cur, Cpu::Scale({morph[3 * i], morph[3 * i + 1], morph[3 * i + 2]}, c.morphWeight));
            // Goes from current back toward rest by t: point 2 has y 0.5 now and 0 at rest, which
            // gives 0.5 - 0.25 x 0.5 = 0.375.
            if (name == "BlendDeformFrames") out = Cpu::Add(cur, Cpu::Scale(Cpu::Sub(v, cur), t));
            // The two techniques that build on the current result keep its fourth component; the
            // others take the one of the rest position.
            const float w = name == "ApplyMorph" || name == "BlendDeformFrames" ? current[i][3] : rest[i][3];
            expected[i] = {out[0], out[1], out[2], w};
        }
        // A fresh buffer for each case, filled with the current positions: the passes that build
        // on the current result find it in their own output, and no case starts from what the one
        // before it wrote.
        D3D11::StructuredBuffer* output = Points(current, true);
        Compute::Bind(m_deform, "VERTEXBUFFER", Points(rest));
        Compute::Bind(m_deform, "POINTBUFFER", Buffer(c.frames ? frames : morph, 4));
        Compute::Bind(m_deform, "RWVERTEXBUFFER", output);
        // Frames 1 and 2 rather than 0 and 1, so the frame index matters: reading frame 0 in place
        // of frame 1 would give an x offset of 0.5 instead of 1.25.
        Compute::BindUInt(m_deform, "FRAMEINDEX0", 1);
        Compute::BindUInt(m_deform, "FRAMEINDEX1", 2);
        Compute::BindUInt(m_deform, "FRAMECOUNT", 3);
        Compute::BindFloat(m_deform, "FRAMEINTERPOLATE", t);
        Compute::BindFloat(m_deform, "MDDBLENDDESTCOEFF", c.blend);
        Compute::BindFloat(m_deform, "MORPHWEIGHT", c.morphWeight);
        Tessarine::Core::Matrix44 zero, identity;
        for (auto& row : zero.m) for (float& v : row) v = 0.0f;
        identity.SetIdentity();
        // The zero matrix leaves the cache's weight at 1, as the reference assumes, so the blend
        // coefficient alone tells the two ApplyMDDDeformer cases apart.
        m_deform->GetVariableBySemantic("MDDWEIGHTTRANSFORM")->SetMatrix(zero);
        m_deform->GetVariableBySemantic("MDDSPACETRANSFORM")->SetMatrix(identity);
        Run(m_deform, c.technique, n);
        ExpectNear(Read<Cpu::F4>(output), expected, 1e-5f, c.technique);
    }
}

TEST_F(ObjectDeformPassGpuTest, AWeightTextureScalesTheMorphByItsBlueAndTheHeight)
{
    // A uniform texture whose blue is 128: the weight is min(y x 10, 1) x 128 / 255.
    const uint32_t texels[4] = {0xFF800000u, 0xFF800000u, 0xFF800000u, 0xFF800000u}; // R8G8B8A8: blue 0x80
    // All four texels are equal, so the sampled value does not depend on where or how the texture
    // is read, and the expected weight needs no UVs. The row pitch of 8 is two texels of 4 bytes.
    Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(2, 2, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels, 8,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    const std::vector<Cpu::F4>& rest = m_grid.points;
    const uint32_t n = uint32_t(rest.size());
    std::vector<float> morph;
    // An offset along z alone: any change in x or y shows up as an error, and the change in z is
    // the weight times MORPHWEIGHT.
    for (uint32_t i = 0; i < n; ++i) morph.insert(morph.end(), {0.0f, 0.0f, 1.0f});
    D3D11::StructuredBuffer* output = Points(rest, true);
    Compute::Bind(m_deform, "POINTBUFFER", Buffer(morph, 4));
    Compute::Bind(m_deform, "RWVERTEXBUFFER", output);
    Compute::BindFloat(m_deform, "MORPHWEIGHT", 0.5f);
    m_deform->GetVariableBySemantic("WEIGHTTEXTURE")->SetTexture(texture);
    Tessarine::Core::Matrix44 identity;
    m_deform->GetVariableBySemantic("WEIGHTTEXTURETRANSFORM")->SetMatrix(identity);
    Run(m_deform, "ApplyMorphWeightTexture", n);
    std::vector<Cpu::F4> expected = rest;
    // The grid's rows have y 0, 0.5, 1 and 1.5. The first row gets weight 0 and stays; for the
    // others y x 10 is clamped to 1, so they rise by 0.5 x 128 / 255, about 0.251.
    for (Cpu::F4& p : expected) p[2] += 0.5f * std::clamp(std::clamp(p[1] * 10.0f, 0.0f, 1.0f) * (128.0f / 255.0f), 0.0f, 1.0f);
    ExpectNear(Read<Cpu::F4>(output), expected, 1e-5f, "weight texture");
}

TEST_F(ObjectDeformPassGpuTest, SkinningMatchesItsReferenceAndSkipsBonesOutsideThePalette)
{
    const std::vector<Cpu::F4>& rest = m_grid.points;
    const uint32_t n = uint32_t(rest.size());
    // Three joints: a translation, a rotation about z with a translation,
    // and one marked as skipped (last element 0).
    std::vector<float> joints = {
        1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
        0, -1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0.25f, 0, 0, 0, 1,
        2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0,
    };
    std::vector<uint32_t> indices, weights;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = i % 3, b = (i + 1) % 3;
        const uint32_t stray = i == 5 ? 40u : 0u; // bone 40 is not in the palette
        // Two words a point with a 16-bit index in each half. Point 5 has a = 2 and b = 0, so its
        // words are 2 and 40, the stray bone being its third index.
        indices.insert(indices.end(), {a | (b << 16), stray});
        const uint32_t wa = 40 + 10 * (i % 5), wb = 255 - wa;
        // One byte per weight, in the order of the indices. The first two add up to 255; point 5
        // carries a further 30 for the stray bone, so its bytes total 285.
        weights.push_back(wa | (wb << 8) | ((i == 5 ? 30u : 0u) << 16));
    }
    const std::vector<Cpu::F4> expected = Cpu::Skin(rest, indices, weights, joints);
    D3D11::StructuredBuffer* output = Points(rest, true);
    Compute::Bind(m_deform, "VERTEXBUFFER", Points(rest));
    Compute::Bind(m_deform, "BONEINDEXBUFFER", Buffer(indices, 8));
    Compute::Bind(m_deform, "BONEWEIGHTBUFFER", Buffer(weights, 4));
    Compute::Bind(m_deform, "SKINBONETRANSFORMS", Buffer(joints, 16));
    // Counts joints, not buffer elements: the palette has 12 elements for 3 joints. This bound is
    // what makes bone 40 lie outside.
    Compute::BindUInt(m_deform, "SKINBONETRANSFORMCOUNT", 3);
    Compute::BindUInt(m_deform, "FALLOFFBONETRANSFORMCOUNT", 0);
    Compute::Bind(m_deform, "RWVERTEXBUFFER", output);
    Run(m_deform, "ApplySkinDeformer", n);
    ExpectNear(Read<Cpu::F4>(output), expected, 1e-5f, "skinning");
    // Point 0 sits on joint 0 and joint 1 only: a hand check of the blend.
    const float w0 = 40.0f / 255.0f, w1 = 215.0f / 255.0f;
    // Checks the CPU reference itself against a value worked by hand. Point 0 is at x = 0, y = 0:
    // joint 0 takes x to 0.5 and joint 1 leaves it at 0, so the result is 40 / 255 x 0.5, about
    // 0.078. The 1e-6 in the divisor is too small to show at this tolerance.
    EXPECT_NEAR(expected[0][0], (w0 * 0.5f + w1 * 0.0f + 1e-6f * 0) / (w0 + w1 + 1e-6f), 1e-5f);
}

TEST_F(ObjectDeformPassGpuTest, SmoothingNormalsAndTangentsMatchTheirReferences)
{
    const Grid& g = m_grid;
    const Topo::Tables& t = g.tables;
    const uint32_t n = uint32_t(g.points.size()), corners = uint32_t(g.triangles.size());
    std::vector<float> subPatch(n);
    // Point 5 is an inner point of the grid with neighbours on every side, so it stays put because
    // of its weight and not for want of neighbours. The other points have weights from 0 to 0.3.
    for (uint32_t i = 0; i < n; ++i) subPatch[i] = i == 5 ? 1.0f : 0.1f * float(i % 4);

    // Smoothing with interpolation 0.5: half-way, and the point of weight 1 stays.
    D3D11::StructuredBuffer* smoothed = Points(g.points, true);
    Compute::Bind(m_deform, "VERTEXBUFFER", Points(g.points));
    Compute::Bind(m_deform, "SMOOTHINGLISTBUFFER", Buffer(t.m_smoothingList, 8));
    Compute::Bind(m_deform, "SMOOTHINGINDEXBUFFER", Buffer(t.m_smoothingIndices, 4));
    Compute::Bind(m_deform, "SUBPATCHWEIGHTBUFFER", Buffer(subPatch, 4));
    Compute::BindFloat(m_deform, "SMOOTHINTERPOLATION", 0.5f);
    Compute::Bind(m_deform, "RWVERTEXBUFFER", smoothed);
    Run(m_deform, "SmoothVertices", n);
    const std::vector<Cpu::F4> smoothedCpu =
        Cpu::Smooth(g.points, t.m_smoothingList, t.m_smoothingIndices, subPatch, 0.5f);
    ExpectNear(Read<Cpu::F4>(smoothed), smoothedCpu, 1e-5f, "smoothing");
    // Compares the reference with the input exactly; the line above ties the GPU's result to that
    // reference.
    ExpectNear({smoothedCpu[5]}, {g.points[5]}, 0, "weight 1");

    // Point normals over the corner pairs.
    D3D11::StructuredBuffer* normals = Points(g.points, true);
    // The normals are taken from the original positions again, not from the smoothed ones, so an
    // error in smoothing cannot reach them.
    Compute::Bind(m_deform, "VERTEXBUFFER", Points(g.points));
    Compute::Bind(m_deform, "VERTEXPOLYGONLISTBUFFER", Buffer(t.m_vertexPolygonList, 8));
    Compute::Bind(m_deform, "VERTEXPOLYGONVERTEXBUFFER", Buffer(t.m_cornerPairs, 8));
    Compute::Bind(m_deform, "RWVERTEXBUFFER", normals);
    Run(m_deform, "GenerateNormals", n);
    ExpectNear(Read<Cpu::F4>(normals), Cpu::Normals(g.points, t.m_vertexPolygonList, t.m_cornerPairs), 1e-5f,
               "normals");

    // Per-corner normals at 30 and 0 degrees, then tangents from them.
    for (float angle : {30.0f, 0.0f}) {
        // One four-float normal for each of the 54 triangle corners, as one point may need
        // different normals in different polygons.
        D3D11::StructuredBuffer* cornerNormals = Buffer(std::vector<float>(corners * 4), 16, true);
        Compute::Bind(m_deform, "REMAPINDEXBUFFER", Buffer(g.triangles, 4));
        // The shader gets a cosine, the reference the angle in degrees. The cap leaves 30 degrees
        // at 0.866 and turns 0 degrees, whose cosine is 1, into 0.999, an angle of about 2.6
        // degrees.
        Compute::BindFloat(m_deform, "SMOOTHINGTHRESHOLD", std::fmin(std::cos(angle * 3.14159265f / 180.0f), 0.999f));
        Compute::Bind(m_deform, "RWVERTEXBUFFER", cornerNormals);
        Run(m_deform, "GenerateIndexedNormals", corners);
        const std::vector<Cpu::F4> expectedNormals =
            Cpu::IndexedNormals(g.points, t.m_vertexPolygonList, t.m_cornerPairs, g.triangles, angle);
        ExpectNear(Read<Cpu::F4>(cornerNormals), expectedNormals, 1e-5f, "indexed normals");

        D3D11::StructuredBuffer* tangents = Buffer(std::vector<float>(corners * 4), 16, true);
        // What the pass above wrote becomes an input here, so RWVERTEXBUFFER must be bound to
        // another buffer before the next run. The reference works from the CPU's normals instead,
        // so the comparison of the tangents covers both passes.
        Compute::Bind(m_deform, "NORMALBUFFER", cornerNormals);
        Compute::Bind(m_deform, "UVBUFFER", Buffer(g.uvs, 8));
        Compute::Bind(m_deform, "RWVERTEXBUFFER", tangents);
        Run(m_deform, "GenerateIndexedTangents", corners);
        ExpectNear(Read<Cpu::F4>(tangents), Cpu::IndexedTangents(g.points, g.triangles, g.uvs, expectedNormals), 1e-5f,
                   "tangents");
    }
}

TEST_F(ObjectDeformPassGpuTest, CornerNormalsRunInSlicesAndStopAtAQuitRequest)
{
    // A wavy grid of 60 x 60 quads: 21,600 corners, two slices.
    const WavyGrid grid(61);
    const std::vector<Cpu::F4>& points = grid.points;
    const Topo::PolygonSet& polygons = grid.polygons;
    Topo::Tables t;
    Topo::BuildVertexPolygonLists(polygons, t);
    const std::vector<uint32_t> triangles = polygons.Triangulate();
    const uint32_t corners = uint32_t(triangles.size());
    // These two bounds together mean exactly two slices. If the slice size changes, the test fails
    // here rather than going on with a mesh that no longer fits its purpose.
    ASSERT_GT(corners, Compute::kSliceElements);
    ASSERT_LT(corners, 2 * Compute::kSliceElements);
    Compute::Bind(m_deform, "VERTEXBUFFER", Points(points));
    Compute::Bind(m_deform, "VERTEXPOLYGONLISTBUFFER", Buffer(t.m_vertexPolygonList, 8));
    Compute::Bind(m_deform, "VERTEXPOLYGONVERTEXBUFFER", Buffer(t.m_cornerPairs, 8));
    Compute::Bind(m_deform, "REMAPINDEXBUFFER", Buffer(triangles, 4));
    Compute::BindFloat(m_deform, "SMOOTHINGTHRESHOLD", std::fmin(std::cos(30.0f * 3.14159265f / 180.0f), 0.999f));
    // Bound by hand because RunInSlices is called directly below, not through the fixture's helper
    // that sets the count.
    Compute::BindUInt(m_deform, "POINTCOUNT", corners);

    // Whole, the slices give every corner its reference normal.
    D3D11::StructuredBuffer* normals = Buffer(std::vector<float>(corners * 4, 9.0f), 16, true);
    Compute::Bind(m_deform, "RWVERTEXBUFFER", normals);
    ASSERT_TRUE(Compute::RunInSlices(m_deform, "GenerateIndexedNormals", corners));
    ExpectNear(Read<Cpu::F4>(normals), Cpu::IndexedNormals(points, t.m_vertexPolygonList, t.m_cornerPairs, triangles, 30.0f),
               1e-5f, "sliced indexed normals");

    // Asked to quit, the pass stops before its next slice, with a record;
    // the passes after it start from the first element again.
    TessTest::LogCapture log(true);
    // The request is made before the pass begins, so it is seen ahead of the first slice: the log
    // record says 0 elements were done, and the buffer must still hold its 9s.
    Tessarine::Platform::RequestQuit(0);
    D3D11::StructuredBuffer* stopped = Buffer(std::vector<float>(corners * 4, 9.0f), 16, true);
    Compute::Bind(m_deform, "RWVERTEXBUFFER", stopped);
    const bool ran = Compute::RunInSlices(m_deform, "GenerateIndexedNormals", corners);
    // Cleared before any check. The request is process-wide, and a failing assertion that returned
    // first would leave it set for the passes and tests that follow.
    Tessarine::Platform::ClearQuitRequest();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains("Quit requested: GenerateIndexedNormals stopped after 0 of " + std::to_string(corners)));
    for (const Cpu::F4& n : Read<Cpu::F4>(stopped)) ASSERT_EQ(n[0], 9.0f);
    D3D11::StructuredBuffer* again = Buffer(std::vector<float>(corners * 4, 9.0f), 16, true);
    Compute::Bind(m_deform, "RWVERTEXBUFFER", again);
    // Runs the whole pass without slices. A first element left over from the earlier calls would
    // shift the corners it covers, and the exact comparison with the sliced result would then
    // fail.
    Run(m_deform, "GenerateIndexedNormals", corners);
    EXPECT_EQ(Read<Cpu::F4>(again), Read<Cpu::F4>(normals));
}

// A pass over more elements than one dispatch covers runs in pieces, each
// told its first element, and writes what one dispatch writes, bit for bit;
// an effect that cannot place its pieces is refused with a record. The
// limit of one dispatch is lowered so that a small grid needs many pieces.
TEST_F(ObjectDeformPassGpuTest, PassesInPiecesMatchOneDispatchBitForBit)
{
    const WavyGrid grid(41); // 1,681 points, 9,600 corners
    const std::vector<Cpu::F4>& points = grid.points;
    const Topo::PolygonSet& polygons = grid.polygons;
    Topo::Tables t;
    Topo::BuildAll(polygons, grid.flat.data(), t);
    const std::vector<uint32_t> triangles = polygons.Triangulate();
    std::vector<float> uvs, subPatch(points.size(), 0.25f);
    for (uint32_t p : triangles) uvs.insert(uvs.end(), {points[p][0] * 0.7f, points[p][1] * 1.3f});
    const uint32_t n = uint32_t(points.size()), corners = uint32_t(triangles.size());
    Compute::Bind(m_deform, "VERTEXBUFFER", Points(points));
    Compute::Bind(m_deform, "VERTEXPOLYGONLISTBUFFER", Buffer(t.m_vertexPolygonList, 8));
    Compute::Bind(m_deform, "VERTEXPOLYGONVERTEXBUFFER", Buffer(t.m_cornerPairs, 8));
    Compute::Bind(m_deform, "REMAPINDEXBUFFER", Buffer(triangles, 4));
    Compute::Bind(m_deform, "SMOOTHINGLISTBUFFER", Buffer(t.m_smoothingList, 8));
    Compute::Bind(m_deform, "SMOOTHINGINDEXBUFFER", Buffer(t.m_smoothingIndices, 4));
    Compute::Bind(m_deform, "SUBPATCHWEIGHTBUFFER", Buffer(subPatch, 4));
    Compute::Bind(m_deform, "UVBUFFER", Buffer(uvs, 8));
    Compute::BindFloat(m_deform, "SMOOTHINTERPOLATION", 0.5f);
    Compute::BindFloat(m_deform, "SMOOTHINGTHRESHOLD", std::fmin(std::cos(30.0f * 3.14159265f / 180.0f), 0.999f));

    struct Case {
        const char* technique;
        uint32_t count;
        bool sliced; // through RunInSlices
    };
    const Case cases[] = {
        {"SmoothVertices", n, false},          {"GenerateNormals", n, false},
        {"GenerateIndexedNormals", corners, false}, {"GenerateIndexedNormals", corners, true},
        {"GenerateIndexedTangents", corners, true},
    };
    // The corner normals the tangents read: from one dispatch.
    D3D11::StructuredBuffer* cornerNormals = Buffer(std::vector<float>(corners * 4, 9.0f), 16, true);
    // Done before the loop, at the default limit, so each tangent run reads the same normals and
    // differs only in how the pass was divided.
    Compute::Bind(m_deform, "RWVERTEXBUFFER", cornerNormals);
    Run(m_deform, "GenerateIndexedNormals", corners);
    Compute::Bind(m_deform, "NORMALBUFFER", cornerNormals);
    for (const Case& c : cases) {
        std::vector<std::vector<Cpu::F4>> results;
        // Limit 0 stands for the default and gives the result the other two are compared with. A
        // limit of 192 cuts 1,681 points into 9 pieces and 9,600 corners into 50; 1,000 is no
        // multiple of the group size of 64 and comes down to 960, giving 2 and 10 pieces.
        for (uint32_t limit : {0u, 3 * Compute::kGroupSize, 1000u}) {
            Compute::SetMostElementsPerDispatch(limit);
            D3D11::StructuredBuffer* output = Buffer(std::vector<float>(c.count * 4, 9.0f), 16, true);
            Compute::Bind(m_deform, "RWVERTEXBUFFER", output);
            Compute::BindUInt(m_deform, "POINTCOUNT", c.count);
            const bool ran = c.sliced ? Compute::RunInSlices(m_deform, c.technique, c.count)
                                      : Compute::Run(m_deform, c.technique, c.count);
            // The limit is global, so it goes back to the default before the assertion, which may
            // leave the test, and before the read-back.
            Compute::SetMostElementsPerDispatch(0);
            ASSERT_TRUE(ran) << c.technique << " at " << limit;
            results.push_back(Read<Cpu::F4>(output));
        }
        // The fill value 9 lies outside what these passes produce: x goes from 0 to 4 on this
        // grid, and normals and tangents have components of at most 1. A piece that was skipped is
        // found here even if all three runs skipped it.
        for (const Cpu::F4& v : results[0]) ASSERT_NE(v[0], 9.0f) << c.technique << ": every element is written";
        EXPECT_TRUE(results[1] == results[0]) << c.technique << " in pieces of 192";
        EXPECT_TRUE(results[2] == results[0]) << c.technique << " in pieces of 960";
    }
    // Shows that setting 0 restored both the dispatch limit and the slice size that goes with it.
    EXPECT_EQ(Compute::GetMostElementsPerDispatch(), Compute::kMaxElements);
    EXPECT_EQ(Compute::GetSliceElements(), Compute::kSliceElements);

    // The subdivision effect gives its passes no first element: over the
    // limit of one dispatch it is refused, below it runs.
    Compute::SetMostElementsPerDispatch(128);
    TessTest::LogCapture log(true);
    Compute::BindUInt(m_subdivide, "POINTCOUNT", 200);
    EXPECT_FALSE(Compute::Run(m_subdivide, "SubdivideVertices", 200));
    EXPECT_TRUE(Compute::Run(m_subdivide, "SubdivideVertices", 128));
    Compute::SetMostElementsPerDispatch(0);
    EXPECT_TRUE(log.Contains("Error: SubdivideVertices over 200 elements exceeds 128: not run."));
}

TEST_F(ObjectDeformPassGpuTest, FlatNormalsAndWeightMapDisplay)
{
    // Two quads side by side in the plane z = 0 but facing opposite ways.
    const std::vector<Cpu::F4> points = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0},
                                         {2, 0, 0, 0}, {3, 0, 0, 0}, {3, 1, 0, 0}, {2, 1, 0, 0}};
    // A start and a count for each polygon: corners 0 to 3, then 4 to 7.
    const std::vector<uint32_t> list = {0, 4, 4, 4};
    // The first quad goes counter-clockwise seen from +z. The second goes 4, 7, 6, 5, that is up,
    // right and down, hence clockwise, and its normal is -z.
    const std::vector<uint32_t> corners = {0, 1, 2, 3, 4, 7, 6, 5};
    D3D11::StructuredBuffer* output = Buffer(std::vector<float>(8 * 4, 9.0f), 16, true);
    Compute::Bind(m_deform, "VERTEXBUFFER", Points(points));
    Compute::Bind(m_deform, "POLYGONLISTBUFFER", Buffer(list, 8));
    Compute::Bind(m_deform, "POLYGONINDEXBUFFER", Buffer(corners, 4));
    // The destination slot of a corner is its own point index. No point belongs to both quads, so
    // slots 0 to 3 take the first normal and 4 to 7 the second.
    Compute::Bind(m_deform, "DESTPOLYGONINDEXBUFFER", Buffer(corners, 4));
    Compute::Bind(m_deform, "RWVERTEXBUFFER", output);
    // The count is polygons, not corners: two elements fill all eight output slots.
    Run(m_deform, "GenerateFlatNormals", 2);
    const std::vector<Cpu::F4> flat = Read<Cpu::F4>(output);
    for (uint32_t i = 0; i < 8; ++i) ExpectNear({flat[i]}, {{0, 0, i < 4 ? 1.0f : -1.0f, 0}}, 1e-6f, "flat");

    // Weight map 1 of four points: absent, 0, 0.5 and 2 (clamped to 1).
    const std::vector<int32_t> offsets = {0, 0, 1, 0, 2, 1, 1, 3};
    std::vector<int32_t> entries;
    for (float w : {0.0f, 0.25f, 0.5f, 2.0f}) {
        int32_t bits;
        // An entry holds an integer map index beside a float weight, so the weight's bits are
        // copied unchanged into an integer; a conversion would turn 0.5 into 0.
        std::memcpy(&bits, &w, 4);
        entries.insert(entries.end(), {w == 0.25f ? 0 : 1, bits});
    }
    D3D11::StructuredBuffer* colours = Buffer(std::vector<uint32_t>(4, 0), 4, true);
    Compute::Bind(m_deform, "WEIGHTMAPCOUNTOFFSETBUFFER", Buffer(offsets, 8));
    Compute::Bind(m_deform, "WEIGHTMAPINDEXVALUEBUFFER", Buffer(entries, 8));
    // The shader's index is one above the index stored in the entries: 2 selects entries marked 1.
    m_deform->SetInt("WEIGHTMAPINDEX", 2); // weight map 1
    Compute::Bind(m_deform, "RWCOLOURBUFFER", colours);
    Run(m_deform, "ShowWeightmap", 4);
    const std::vector<uint32_t> shown = Read<uint32_t>(colours);
    // Packs red in the lowest byte and alpha in the highest. Weight 0 gives 127 for red, green and
    // blue; weight 1 gives red 255 and 76 for the other two. For weights from 0 to 1 green already
    // has the bit of value 64, so blue equals green.
    auto colour = [](float w) {
        const uint32_t r = uint32_t(std::floor((0.5f + 0.5f * w) * 255.0f)), g = uint32_t(std::floor((0.5f - 0.2f * w) * 255.0f));
        return r | (g << 8) | ((g | 64) << 16) | (255u << 24);
    };
    // Point 1's single entry belongs to map 0; point 2 has entries 1 and 2
    // (0.25 in map 0, then 0.5); point 3 holds the 2.0 entry.
    EXPECT_EQ(shown, (std::vector<uint32_t>{colour(0), colour(0), colour(0.5f), colour(1)}));
}

TEST_F(ObjectDeformPassGpuTest, SubdivisionPassesAverageTheirSources)
{
    // The quad's step: 9 points from 4; positions, UVs, colours and corner UVs.
    const Topo::PolygonSet quad{{4}, {0, 1, 2, 3}, 4};
    Topo::SubdivisionStep step;
    Topo::Subdivide(quad, {}, step);
    const std::vector<Cpu::F4> points = {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 1, 1}, {0, 2, 0, 1}};
    const std::vector<float> uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<uint32_t> colours = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    // One pair per corner of the triangles 0, 1, 2 and 0, 2, 3, so points 0 and 2 appear twice.
    const std::vector<float> cornerUVs = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}; // the quad's two fan triangles
    const uint32_t count = step.m_polygons.m_numPoints;

    D3D11::StructuredBuffer* outPoints = Buffer(std::vector<float>(count * 4), 16, true);
    D3D11::StructuredBuffer* outUVs = Buffer(std::vector<float>(count * 2), 8, true);
    D3D11::StructuredBuffer* outColours = Buffer(std::vector<uint32_t>(count), 4, true);
    // Each new corner averages two old corners and so has two indices; four new quads of two
    // triangles make 24 corners.
    const uint32_t newCorners = uint32_t(step.m_cornerSources.size() / 2);
    D3D11::StructuredBuffer* outCornerUVs = Buffer(std::vector<float>(newCorners * 2), 8, true);
    // The four source indices of each new point stay bound for the next two passes as well, so
    // positions, UVs and colours are averaged over the same points.
    Compute::Bind(m_subdivide, "INPUTVERTEXINDICES", Buffer(step.m_sources, 16));
    Compute::Bind(m_subdivide, "INPUTVERTEXBUFFER", Points(points));
    Compute::Bind(m_subdivide, "RWOUTPUTVERTEXBUFFER", outPoints);
    Run(m_subdivide, "SubdivideVertices", count);
    Compute::Bind(m_subdivide, "INPUTVERTEXBUFFER2", Buffer(uvs, 8));
    Compute::Bind(m_subdivide, "RWOUTPUTVERTEXBUFFER2", outUVs);
    Run(m_subdivide, "SubdivideVertices2", count);
    Compute::Bind(m_subdivide, "INPUTCOLOURBUFFER", Buffer(colours, 4));
    Compute::Bind(m_subdivide, "RWOUTPUTCOLOURBUFFER", outColours);
    Run(m_subdivide, "SubdivideColours", count);
    Compute::Bind(m_subdivide, "INPUTVERTEXTRIINDICES", Buffer(step.m_cornerSources, 8));
    // The second vertex input and output are used again, now per corner. They may be bound anew
    // only after SubdivideVertices2 has run on the per-point UVs.
    Compute::Bind(m_subdivide, "INPUTVERTEXBUFFER2", Buffer(cornerUVs, 8));
    Compute::Bind(m_subdivide, "RWOUTPUTVERTEXBUFFER2", outCornerUVs);
    Run(m_subdivide, "SubdivideVertices2Indices", newCorners);

    std::vector<Cpu::F4> expected(count, Cpu::F4{0, 0, 0, 0});
    std::vector<float> expectedUVs(count * 2, 0.0f);
    std::vector<uint32_t> expectedColours(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        float used = 0, channel[4] = {0, 0, 0, 0};
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t s = step.m_sources[4 * i + k];
            // Only four old points exist, so an index of 4 or more marks an unused source. It
            // counts neither in the sum nor in the divisor.
            if (s >= 4) continue;
            ++used;
            for (int c = 0; c < 4; ++c) expected[i][c] += points[s][c];
            for (int c = 0; c < 2; ++c) expectedUVs[2 * i + c] += uvs[2 * s + c];
            for (int c = 0; c < 4; ++c) channel[c] += float((colours[s] >> (8 * c)) & 0xFF) / 255.0f;
        }
        // Relies on every new point having at least one source that counts; with none this would
        // be 0 / 0.
        for (int c = 0; c < 4; ++c) expected[i][c] /= used;
        for (int c = 0; c < 2; ++c) expectedUVs[2 * i + c] /= used;
        // The cast cuts off the fraction instead of rounding, and the colours are compared
        // exactly. The face point's red is (255 + 0 + 0 + 128) / 4 = 95.75, stored as 95.
        for (int c = 0; c < 4; ++c) expectedColours[i] |= uint32_t(std::fmin(channel[c] / used, 1.0f) * 255.0f) << (8 * c);
    }
    ExpectNear(Read<Cpu::F4>(outPoints), expected, 1e-5f, "positions");
    EXPECT_EQ(Read<uint32_t>(outColours), expectedColours);
    const std::vector<float> gotUVs = Read<float>(outUVs);
    for (size_t k = 0; k < gotUVs.size(); ++k) EXPECT_NEAR(gotUVs[k], expectedUVs[k], 1e-6f) << k;
    // The face point (index 4) lies at the centre; the new quad of corner 3
    // starts at corner UV (0, 1) and its edge point to corner 0 at (0, 0.5).
    EXPECT_NEAR(expected[4][0], 1.0f, 1e-6f);
    const std::vector<float> gotCorners = Read<float>(outCornerUVs);
    // Each new quad takes six corners, so the quad of corner 3 begins at 3 x 6 = 18. Corners 18,
    // 19 and 20 are the old corner, the middle of the edge to corner 0 and the face point.
    EXPECT_NEAR(gotCorners[2 * 18], 0.0f, 1e-6f);
    EXPECT_NEAR(gotCorners[2 * 18 + 1], 1.0f, 1e-6f);
    EXPECT_NEAR(gotCorners[2 * 19 + 1], 0.5f, 1e-6f);
    EXPECT_NEAR(gotCorners[2 * 20], 0.5f, 1e-6f);
    EXPECT_NEAR(gotCorners[2 * 20 + 1], 0.5f, 1e-6f);
}

TEST_F(ObjectDeformPassGpuTest, IndicesFromDataOutsideTheirBuffersAreNotFollowed)
{
    // Sources, neighbours, corner pairs and triangle corners that point far
    // beyond their buffers: the passes must neither read nor write there.
    const std::vector<Cpu::F4> points = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // Bound to no pass, so a value other than 7 at the end can only come from a write outside the
    // output buffer.
    D3D11::StructuredBuffer* guard = Buffer(std::vector<float>(8 * 4, 7.0f), 16, true);
    D3D11::StructuredBuffer* output = Buffer(std::vector<float>(2 * 4, 0.0f), 16, true);
    // Point 0 keeps sources 0 and 1 and drops the two indices beyond the input: (1 + 4) / 2 = 2.5
    // in x. Point 1 has no usable source and comes out as zero, not as 0 / 0.
    Compute::Bind(m_subdivide, "INPUTVERTEXINDICES", Buffer(std::vector<uint32_t>{0, 100000, 0xFFFFFFF0u, 1, 9999, 9999, 9999, 9999}, 16));
    Compute::Bind(m_subdivide, "INPUTVERTEXBUFFER", Points(points));
    Compute::Bind(m_subdivide, "RWOUTPUTVERTEXBUFFER", output);
    // POINTCOUNT is 1000 too, so the shader's count does not hold back the elements past the two
    // outputs; those must be stopped by the sizes of the buffers.
    Run(m_subdivide, "SubdivideVertices", 1000); // more threads than outputs
    ExpectNear(Read<Cpu::F4>(output), {{2.5f, 3.5f, 4.5f, 0}, {0, 0, 0, 0}}, 1e-6f, "sources");

    Compute::Bind(m_deform, "VERTEXBUFFER", Points(points));
    // Point 0 starts at 0 with a count of a million, of which the two existing indices are
    // followed; point 1 starts far beyond them.
    Compute::Bind(m_deform, "SMOOTHINGLISTBUFFER", Buffer(std::vector<uint32_t>{0, 1000000, 0xFFFFFFFFu, 5}, 8));
    Compute::Bind(m_deform, "SMOOTHINGINDEXBUFFER", Buffer(std::vector<uint32_t>{1, 77777}, 4));
    Compute::Bind(m_deform, "SUBPATCHWEIGHTBUFFER", Buffer(std::vector<float>{0}, 4));
    Compute::BindFloat(m_deform, "SMOOTHINTERPOLATION", 1.0f);
    Compute::Bind(m_deform, "RWVERTEXBUFFER", output);
    Run(m_deform, "SmoothVertices", 2);
    // Point 0's list runs past the indices: its neighbours are 1 and the
    // out-of-range 77777, read as nothing (0, 0, 0, 0).
    const std::vector<Cpu::F4> got = Read<Cpu::F4>(output);
    // A point weighs 4 against 1 for each neighbour: 4 x 1, plus 4 from point 1, plus 0 for the
    // stray one, over 4 + 2, about 1.333. The stray neighbour adds nothing to the sum but still
    // counts in the divisor.
    EXPECT_NEAR(got[0][0], (4 * 1 + 4 + 0) / 6.0f, 1e-5f);
    EXPECT_NEAR(got[1][0], 4.0f, 1e-5f); // a list starting beyond the indices is empty
    // The neighbouring buffer was never written.
    for (const Cpu::F4& p : Read<Cpu::F4>(guard)) ExpectNear({p}, {{7, 7, 7, 7}}, 0, "guard");
}

} // namespace
