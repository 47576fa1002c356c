// The colour ramp and colour map deformers against their CPU references:
// the ramp read by each source channel and modulate function (the vertex
// index 100 reading the end of the ramp), blended into the vertex colours
// by the falloff and blend amount, chunks by their index, no ramp blending
// towards transparent black; the map projecting a picture through the
// world and image transforms, premultiplied with full alpha, and doing
// nothing without a picture.
#include "SurfaceDeformerTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/Texture.h"
#include "fwd/deformers/ColourDeformerNodes.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/shading/ColourRampNode.h"

#include <set>

#include <cmath>

using namespace TessTest;
using Tessarine::Fwd::ColourMapDeformerNode;
using Tessarine::Fwd::ColourRampDeformerNode;

namespace {

namespace R = TessTest::DeformReference;
using Colour = std::array<float, 4>;

Colour ColourUnpack(uint32_t c)
{
    return {float(c & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float((c >> 16) & 255) / 255.0f,
            float(c >> 24) / 255.0f};
}

uint32_t ColourPack(const Colour& c)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) out |= uint32_t(std::fmin(std::fmax(c[k], 0.0f), 1.0f) * 255.0f) << (8 * k);
    return out;
}

uint32_t ColourBlend(uint32_t old, const Colour& to, float w)
{
    const Colour c = ColourUnpack(old);
    Colour out;
    for (int k = 0; k < 4; ++k) out[k] = c[k] + w * (to[k] - c[k]);
    return ColourPack(out);
}

void ExpectColoursNear(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected, int tolerance,
                       const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(int((got[i] >> (8 * k)) & 255), int((expected[i] >> (8 * k)) & 255), tolerance)
                << what << ": vertex " << i << " channel " << k;
}

class ColourDeformerGpuTest : public SurfaceDeformerGpuFixture {
protected:
    void SetUp() override
    {
        SurfaceDeformerGpuFixture::SetUp();
        // Red to blue, with a green middle.
        const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k) m_ramp.m_colours[i][k] = colours[i][k];
        m_ramp.m_numColours = 3;
        m_ramp.m_selectionMode = Tessarine::Fwd::ColourRampNode::kGradient;
        m_ramp.m_texturesDirty = true;
        m_ramp.ColourRampTexture::Update();
    }
    // The ramp at s, as linear filtering with clamping reads it.
    Colour Ramp(float s) const
    {
        const float x = std::fmin(std::fmax(s, 0.0f), 1.0f) * 512.0f - 0.5f;
        const int i0 = std::clamp(int(std::floor(x)), 0, 511), i1 = std::clamp(int(std::floor(x)) + 1, 0, 511);
        const float t = x - std::floor(x);
        uint8_t a[4], b[4];
        m_ramp.RampTexel(uint32_t(i0), a);
        m_ramp.RampTexel(uint32_t(i1), b);
        Colour c;
        for (int k = 0; k < 4; ++k) c[k] = (a[k] + t * (b[k] - a[k])) / 255.0f;
        return c;
    }
    void Set(ColourRampDeformerNode& node, int channel, int modulate, float scale, float offset)
    {
        Defaults(node, m_context.get());
        node.m_colourRamp.AddLink(&m_ramp);
        node.m_sourceChannel = channel;
        node.m_modulateFunction = modulate;
        node.m_sourceScale.SetValue(scale);
        node.m_sourceOffset.SetValue(offset);
    }

    Tessarine::Fwd::ColourRampNode m_ramp;
};

SurfaceMesh ColourMesh(uint32_t count)
{
    SurfaceMesh mesh;
    mesh.positions.clear();
    mesh.normals.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const float x = float(i % 4) - 1.5f, z = float((i / 4) % 4) - 1.5f, y = float(i / 16) * 0.25f;
        mesh.positions.push_back({x, y, z, 1});
        mesh.normals.push_back({0, 1, 0, 0});
        mesh.uvs.insert(mesh.uvs.end(), {float(i % 4) / 3.0f, float((i / 4) % 4) / 3.0f});
        mesh.colours.push_back(0x80402010u + i);
    }
    return mesh;
}

TEST_F(ColourDeformerGpuTest, RampColoursFollowTheSourceChannel)
{
    struct Case {
        const char* name;
        int channel, modulate;
        float scale, offset, blend;
        bool falloff;
    } cases[] = {
        {"vertex index", 7, 0, 1.0f, 0.0f, 1.0f, false},
        {"u repeated", 0, 1, 3.0f, 0.1f, 1.0f, false},
        {"v, half blend", 1, 0, 1.0f, 0.0f, 0.5f, false},
        {"x", 2, 0, 0.25f, 0.5f, 1.0f, false},
        {"height", 3, 0, 1.0f, 0.0f, 1.0f, false},
        {"z, sine", 4, 2, 2.0f, 0.0f, 1.0f, false},
        {"distance in the falloff", 5, 1, 1.0f, 0.0f, 1.0f, true},
        {"weight map without one", 8, 0, 1.0f, 0.0f, 1.0f, false},
        {"unknown channel", 42, 0, 1.0f, 0.3f, 1.0f, false},
        {"no blend", 7, 0, 1.0f, 0.0f, 0.0f, false},
    };
    const SurfaceMesh mesh = ColourMesh(128);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourRampDeformerNode node;
        Set(node, c.channel, c.modulate, c.scale, c.offset);
        node.m_blendAmount.SetValue(c.blend);
        node.m_falloffEnabled = c.falloff ? 1 : 0;
        node.m_falloffRange.SetValue(4.0f);
        const std::vector<uint32_t> got = Paint(node, mesh);
        R::Falloff f;
        f.enabled = c.falloff;
        f.range = 4.0f;
        f.blend = c.blend;
        std::vector<uint32_t> expected(mesh.colours.size());
        for (uint32_t i = 0; i < expected.size(); ++i) {
            const R::F3 p = R::Xyz(mesh.positions[i]);
            float s = 0.0f;
            switch (c.channel) {
            case 0: s = mesh.uvs[2 * i]; break;
            case 1: s = mesh.uvs[2 * i + 1]; break;
            case 2: case 3: case 4: s = p[size_t(c.channel - 2)]; break;
            case 5: s = R::Length(p); break;
            case 7: s = float(i) * 0.01f; break;
            case 8: s = 1.0f; break;
            default: s = 0.0f;
            }
            s = s * c.scale + c.offset;
            if (c.modulate == 0) s = std::fmin(std::fmax(s, 0.0f), 1.0f);
            if (c.modulate == 1) s = s - std::floor(s);
            if (c.modulate == 2) s = std::sin(s) * 0.5f + 0.5f;
            expected[i] = ColourBlend(mesh.colours[i], Ramp(s), R::FalloffFactor(f, p));
        }
        ExpectColoursNear(got, expected, 2, c.name);
    }
    // Vertex 100 with the index channel reads the end of the ramp: blue.
    ColourRampDeformerNode node;
    Set(node, 7, 0, 1.0f, 0.0f);
    EXPECT_EQ(Paint(node, mesh)[100], 0xFFFF0000u);
    node.m_colourRamp.RemoveLink(&m_ramp);
}

TEST_F(ColourDeformerGpuTest, ChunksNoiseAndAMissingRamp)
{
    SurfaceMesh mesh = ColourMesh(16);
    mesh.chunkIndex = {0, 0, 0, 0, 50, 50, 50, 50, 100, 100, 100, 100, 7, 7, 7, 7};
    mesh.chunkCentres.assign(101, R::F4{0, 0, 0, 0});
    ColourRampDeformerNode chunks;
    Set(chunks, 7, 0, 1.0f, 0.0f);
    chunks.m_vertexSourceMode = 1;
    const std::vector<uint32_t> got = Paint(chunks, mesh);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(got[i], ColourBlend(mesh.colours[i], Ramp(float(mesh.chunkIndex[i]) * 0.01f), 1.0f)) << i;

    // Without a ramp the colours go to transparent black.
    ColourRampDeformerNode bare;
    Defaults(bare, m_context.get());
    bare.m_blendAmount.SetValue(0.5f);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(Paint(bare, mesh)[i], ColourBlend(mesh.colours[i], {0, 0, 0, 0}, 0.5f)) << i;

    // Fractal noise: the same at the same time, another at another, and
    // spread over the ramp.
    ColourRampDeformerNode noise;
    Set(noise, 6, 0, 1.0f, 0.0f);
    noise.m_noiseSize.SetValue(0.37f);
    const std::vector<uint32_t> a = Paint(noise, ColourMesh(64));
    const std::vector<uint32_t> b = Paint(noise, ColourMesh(64));
    m_context->m_time = 5.0f;
    const std::vector<uint32_t> c = Paint(noise, ColourMesh(64));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    std::set<uint32_t> distinct(a.begin(), a.end());
    EXPECT_GT(distinct.size(), 8u);
}

TEST_F(ColourDeformerGpuTest, MapProjectsThePicture)
{
    // A 2 x 2 picture: red, green / blue, white at half alpha.
    const std::vector<uint8_t> picture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(2, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, picture.data(), 8, Gpu::FORMAT_UNKNOWN,
                                false, Gpu::FORMAT_UNKNOWN));
    SurfaceMesh mesh = ColourMesh(16);
    ColourMapDeformerNode node;
    Defaults(node, m_context.get());
    node.m_blendAmount.SetValue(1.0f);
    // Without a picture nothing is painted.
    EXPECT_EQ(Paint(node, mesh), mesh.colours);

    // The picture on an image plane scaled by 2 and moved by (0.5, 0, 0);
    // the deformer moved by (0.25, 0, 0): each point lands on the centre of
    // one quarter of the picture.
    Tessarine::Fwd::ImagePlaneNode plane;
    plane.SetEndTime(1000000);
    plane.SetOwnTexture(texture.Get());
    Tessarine::Core::Matrix44 scale, move;
    scale.SetScale(2.0f, 2.0f, 2.0f);
    move.SetTranslation(0.5f, 0.0f, 0.0f);
    plane.m_worldMatrix = scale * move;
    node.m_image.AddLink(&plane);
    node.m_worldMatrix.SetTranslation(0.25f, 0.0f, 0.0f);
    SurfaceMesh quarters;
    quarters.positions.clear();
    quarters.normals.assign(4, R::F4{0, 0, -1, 0});
    const float centres[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (const auto& c : centres) quarters.positions.push_back({c[0] + 0.5f - 0.25f, c[1], 0.3f, 1});
    quarters.colours.assign(4, 0x10203040u);
    const std::vector<uint32_t> painted = Paint(node, quarters);
    ExpectColoursNear(painted, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF808080u}, 1, "quarters");
    // Half the blend amount goes half way.
    node.m_blendAmount.SetValue(0.5f);
    ExpectColoursNear(Paint(node, quarters), {ColourBlend(0x10203040u, {1, 0, 0, 1}, 0.5f), ColourBlend(0x10203040u, {0, 1, 0, 1}, 0.5f),
                                              ColourBlend(0x10203040u, {0, 0, 1, 1}, 0.5f),
                                              ColourBlend(0x10203040u, {128.0f / 255, 128.0f / 255, 128.0f / 255, 1}, 0.5f)},
                      1, "half");
    // The envelope carries the document's blend under its own name.
    Tessarine::Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    bool named = false;
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) named = named || std::string(envelopes[i]->GetName()) == "Displacement Amount";
    EXPECT_TRUE(named);
    node.m_image.RemoveLink(&plane);
    plane.SetOwnTexture(nullptr);
}

} // namespace
