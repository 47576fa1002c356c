// The triangle octree and particle modulator shader headers, run in a
// compute pass against values worked out by hand.

#include "UberShaderTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"

#include <cstring>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The 96-byte triangle record as the engine writes it.
struct TriangleRecord {
    // Three corners of x, y, z take 36 bytes and the texture coordinates 24, then two indices,
    // three colours, three normals and the object index add 36 more, which makes 96 without
    // padding.
    float v[3][3];
    float uv[3][2];
    // The second word packs two numbers: the mesh geometry id from bit 20 up and the triangle's
    // number within that mesh in the low 20 bits.
    uint32_t materialIndex, objectTriangleIndex;
    uint32_t colour[3];
    // One packed normal per corner, a byte per axis with x lowest, where byte b stands for b / 255
    // * 2 - 1.
    uint32_t normal[3];
    uint32_t objectIndex;
};
static_assert(sizeof(TriangleRecord) == 96, "the shared triangle layout");

// A right triangle in the plane z with legs along +x and +y from corner.
TriangleRecord Flat(float x, float y, float legs, float z)
{
    // Zeroing first leaves texture coordinates, indices and normals at 0, so a test sets just the
    // fields it checks.
    TriangleRecord t = {};
    const float v[3][3] = {{x, y, z}, {x + legs, y, z}, {x, y + legs, z}};
    std::memcpy(t.v, v, sizeof(v));
    t.colour[0] = t.colour[1] = t.colour[2] = 0xFFFFFFFFu;
    return t;
}

// SetUp binds the inputs and the capture buffer, and Run dispatches the effect and hands back its
// output. The buffers are members because the effect and the context are given plain pointers to
// them, which must stay valid until the pass has run.
class OctreeAndModulatorHeadersGpuTest : public HeaderEffectGpuFixture {
protected:
    void SetUp() override
    {
        HeaderEffectGpuFixture::SetUp();
        m_effect = CompileDataEffect("fwd/octree-and-modulator-headers.fx");
        ASSERT_NE(m_effect.Get(), nullptr);

        // Far (z 0.8) listed before near (z 0.4); the third lies wholly in
        // the empty coarse voxel.
        TriangleRecord triangles[3] = {Flat(-0.5f, -0.5f, 2.5f, 0.8f), Flat(-0.5f, -0.5f, 2.5f, 0.4f),
                                       Flat(0.55f, 0.55f, 0.65f, 0.75f)};
        // Triangle 1, the near one, gets a different value in each field, so a field read at the
        // wrong offset shows up as a wrong number. Its position in the array matters too: the
        // trace cases expect index 1 for the near hit and 0 for the far one.
        triangles[1].uv[2][0] = 0.25f;
        triangles[1].uv[2][1] = 0.75f;
        triangles[1].materialIndex = 7;
        triangles[1].objectTriangleIndex = (5u << 20) | 12u;
        // The bytes 127, 127, 255 unpack to about (-0.004, -0.004, 1), the nearest this packing
        // comes to +z.
        triangles[1].normal[1] = 127u | (127u << 8) | (255u << 16);
        // Red is the lowest byte, so green is 0x33, the value the colour case expects.
        triangles[1].colour[2] = 0x11223344u;
        triangles[1].objectIndex = 42;
        m_triangles.Reset(new D3D11::StructuredBuffer());
        ASSERT_TRUE(m_triangles->Create(3, sizeof(TriangleRecord), false, false, triangles));
        m_effect->GetVariableByName("TestTriangles")->SetStructuredBuffer(m_triangles.Get());
        m_effect->GetVariableByName("TestTriangleCount")->SetUInt(3);
        m_effect->GetVariableBySemantic("VOXELRESOLUTION")->SetRawValue(kCoarse, sizeof(kCoarse));
        m_effect->GetVariableBySemantic("BRICKSIZE")->SetUInt(2);

        m_captured.Reset(new D3D11::StructuredBuffer());
        // Four records are just enough: the context's offset of 2 plus the shader's triangle index
        // 1 lands in the last one, record 3.
        ASSERT_TRUE(m_captured->Create(4, sizeof(TriangleRecord), false, true, nullptr));
        // The capture buffer, its offset and the indices are the render
        // context's.
        m_context->m_sceneTriangles = m_captured.Get();
        m_context->m_sceneTriangleIndexOffset = 2;
        // This index and the object index below come back in the captured record as 11 and 4.
        m_context->m_drawSettings.m_materialIndex = 11;
        m_context->m_objectIndex = 4;

    }

    // The records, zeros when nothing came back.
    std::vector<float> Run()
    {
        std::vector<float> v = RunIntoOut(m_effect.Get(), kRecords);
        // Resizing keeps the fixed indices used by the tests in range even if the readback is
        // empty. Cases that expect 0 would then still pass, but the others fail.
        v.resize(size_t(kRecords) * 4);
        return v;
    }

    // Each record is four floats, so output index i is component i % 4 of record i / 4. The
    // highest index checked is 55; a case beyond it needs a larger count here and a shader that
    // writes it.
    static constexpr int kRecords = 14;
    static constexpr uint32_t kCoarse[3] = {2, 2, 2};
    Tessarine::Core::Ref<Fwd::BaseShader> m_effect;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_triangles, m_captured;
};

TEST_F(OctreeAndModulatorHeadersGpuTest, TrianglesReadWriteAndTraceAsTheOctreeLaysThemOut)
{
    const std::vector<float> v = Run();
    // A byte cannot hold a zero component exactly: 127 unpacks to about -0.0039, so the normal's x
    // is compared with that and not with 0.
    const float half = 127.0f / 255.0f * 2.0f - 1.0f;
    const struct {
        const char* what;
        int index;
        double expected, tolerance;
    } cases[] = {
        {"third vertex x", 0, -0.5, 1e-6},          {"third vertex y", 1, 2.0, 1e-6},
        {"third vertex z", 2, 0.4, 1e-6},           {"third texture v", 3, 0.75, 1e-6},
        {"material index", 4, 7, 0},                {"mesh geometry id", 5, 5, 0},
        {"triangle in mesh", 6, 12, 0},             {"object index", 7, 42, 0},
        {"normal x", 8, half, 1e-6},                {"normal z", 10, 1, 1e-6},
        {"colour green", 11, 0x33 / 255.0, 1e-6},
        // Both triangles are listed in every cell, the far one first: the
        // near one is found, and found first.
        {"nearest hit", 12, 1, 0},                  {"its distance", 13, 0.4, 1e-5},
        {"its barycentric u", 14, 0.8 / 2.5, 1e-5}, {"its barycentric v", 15, 0.8 / 2.5, 1e-5},
        {"skipping it finds the far one", 16, 0, 0}, {"at the far distance", 17, 0.8, 1e-5},
        {"nothing nearer than the limit", 20, -1, 0},
        {"a ray past both", 24, -1, 0},
        // Only an empty coarse voxel holds the third triangle: it is
        // stepped over whole.
        {"empty voxels are stepped over", 28, -1, 0},
        {"a ray along the planes ends", 32, -1, 0},
        // x steps only when strictly nearest; y before z on a tie.
        {"three-way tie steps z", 36, 1, 0},        {"x and y tie steps y", 37, 1, 0},
        {"x nearest steps x backwards", 38, -1, 0}, {"and moves its crossing", 39, 1.2, 1e-6},
        {"brick texel x", 40, 1 + 3 * 4 + 32, 0},   {"brick texel y", 41, 2 + 8, 0},
        {"inverse of zero", 42, 100000, 1},         {"inverse keeps the sign", 43, -100000, 1},
        {"no colours are all ones", 44, 1, 0},      {"smoothing 1 keeps the vertex normal", 45, 1, 1e-6},
        {"smoothing 0 gives the face normal", 46, 1, 1e-6},
        {"light colour follows the position", 52, 4, 0},  {"then the attenuation", 53, 7, 0},
        {"and the next link", 54, 8, 0},                  {"unpacked colour", 55, 6, 0},
    };
    // A tolerance of 0 demands equality, which suits the indices and counts because small whole
    // numbers are exact in a float.
    for (const auto& c : cases) EXPECT_NEAR(v[c.index], c.expected, c.tolerance) << c.what;

    // The captured triangle went to the context's offset plus its index.
    const std::vector<uint8_t> bytes = ReadBuffer(m_captured->GetBuffer());
    // The copy below reads bytes 288 to 383, so a short readback has to stop the test here.
    ASSERT_EQ(bytes.size(), 4 * sizeof(TriangleRecord));
    TriangleRecord written;
    std::memcpy(&written, bytes.data() + 3 * sizeof(TriangleRecord), sizeof(written));
    EXPECT_FLOAT_EQ(written.v[1][0], 1.0f);
    EXPECT_FLOAT_EQ(written.uv[2][1], 1.0f);
    EXPECT_EQ(written.materialIndex, 11u);
    // Same packing as the input records: mesh geometry 3, triangle 9.
    EXPECT_EQ(written.objectTriangleIndex, (3u << 20) | 9u);
    EXPECT_EQ(written.colour[0], 0xFF0000FFu);
    EXPECT_EQ(written.colour[1], 0xFF00FF00u);
    EXPECT_EQ(written.normal[0], 127u | (127u << 8) | (255u << 16));
    EXPECT_EQ(written.objectIndex, 4u);
}

TEST_F(OctreeAndModulatorHeadersGpuTest, ModulatorsMapParticlesToTheImageAndScaleByTheBlend)
{
    // Matches the shader's constant: a 64-byte matrix, then four words, the last of them filler
    // that brings the size to 80.
    struct Record {
        float transform[16];
        uint32_t source, mapping;
        float blend;
        uint32_t pad;
    };
    static_assert(sizeof(Record) == 80, "the modulator record");
    const struct {
        const char* what;
        uint32_t source, mapping;
        float translateX, blend;
        float position[3];
        float u, v, black, white;
    } cases[] = {
        {"planar XY at the corner", 0, 0, 0, 0.5f, {1, 1, 0}, 1, 1, 0.5f, 1},
        {"the node's placement moves the image", 0, 0, -1, 1, {1, 1, 0}, 0.5f, 1, 0, 1},
        {"planar XZ", 0, 1, 0, 0, {0.5f, 9, -0.5f}, 0.75f, 0.25f, 1, 1},
        {"unknown mappings are XZ", 0, 7, 0, 0, {0.5f, 9, -0.5f}, 0.75f, 0.25f, 1, 1},
        {"spherical along +z", 0, 2, 0, 1, {0, 0, 1}, 0, 0, 0, 1},
        {"spherical along +x", 0, 2, 0, 1, {1, 0, 0}, -1.5707963f * 0.159235671f, 0, 0, 1},
        {"velocity", 1, 0, 0, 1, {-1, 0, 0}, 0, 0.5f, 0, 1},
        {"life elapsed", 2, 0, 0, 1, {0, 0, 0}, 0.875f, 0.5f, 0, 1},
        {"seconds since birth", 3, 0, 0, 1, {0, 0, 0}, 3.5f, 0.5f, 0, 1},
    };
    // Each case replaces the modulator's values and runs the whole effect again, then looks at
    // record 12 alone. Its last two components are the scale for a black and a white image: black
    // gives 1 - blend, so a blend of 0.5 leaves 0.5, while white stays at 1.
    for (const auto& c : cases) {
        Record record = {};
        // Steps of 5 hit the diagonal, giving an identity matrix.
        for (int i = 0; i < 4; ++i) record.transform[i * 5] = 1.0f;
        // Element 12 starts the fourth row, which holds the translation. With -1 there, x = 1
        // moves to 0 and u becomes 0 * 0.5 + 0.5 = 0.5.
        record.transform[12] = c.translateX;
        record.source = c.source;
        record.mapping = c.mapping;
        record.blend = c.blend;
        m_effect->GetVariableByName("Modulator")->SetRawValue(&record, sizeof(record));
        m_effect->GetVariableByName("ModulatorPosition")->SetRawValue(c.position, sizeof(c.position));
        // With 2 seconds left of 8, the elapsed share is 0.75 and maps to u = 0.75 * 0.5 + 0.5 =
        // 0.875. The 6 seconds since birth map to 3.5, so u is not clamped to 1.
        m_effect->GetVariableByName("ModulatorRemaining")->SetFloat(2.0f);
        m_effect->GetVariableByName("ModulatorLifespan")->SetFloat(8.0f);
        const std::vector<float> v = Run();
        // The tolerance is tight enough to tell the shader's own constant from an exact quarter
        // turn: along +x it expects about -0.25013, and -0.25 would fail.
        EXPECT_NEAR(v[48], c.u, 1e-5) << c.what;
        EXPECT_NEAR(v[49], c.v, 1e-5) << c.what;
        EXPECT_NEAR(v[50], c.black, 1e-6) << c.what;
        EXPECT_NEAR(v[51], c.white, 1e-6) << c.what;
    }
}

} // namespace
