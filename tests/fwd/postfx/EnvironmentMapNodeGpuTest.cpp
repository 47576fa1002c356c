// Environment map: the sample count of "Sample Quality", the node's inputs
// and envelopes, the prefiltered cube's mip 0 against an equirectangular
// resampling in numpy and its mip 1 against a CPU sum of the GGX lobe over
// the picture, the cube kept while the image and sample count hold (also
// for a still picture linked through "Envmap Image", which is filtered
// again only when another picture takes its place), the mips of an effect
// without the filters, and the apply on a mirror facing the camera against
// the reflection's formula to 1% (reflection and direct mapping; a
// material without environment mapping and an object outside "Objects"
// untouched).

#include "FwdTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::EnvironmentMapNode;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

const std::string kCubePeer = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/envmap_cube_peer.py";

class EnvironmentMapNodeGpuTest : public FwdGpuFixture {
protected:
    // A float RGBA texture of the texels (row 0 at the top).
    static Tessarine::Core::Ref<D3D11::Texture> MakeImage(uint32_t w, uint32_t h, const std::vector<float>& texels)
    {
        Tessarine::Core::Ref<D3D11::Texture> t(new D3D11::Texture());
        EXPECT_TRUE(t->Create(w, h, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(), w * 16,
                              Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
        return t;
    }
    static std::vector<float> Uniform(uint32_t w, uint32_t h, float r, float g, float b)
    {
        std::vector<float> texels;
        for (uint32_t i = 0; i < w * h; ++i) texels.insert(texels.end(), {r, g, b, 1.0f});
        return texels;
    }

    // A smooth equirectangular picture with a different colour towards
    // every direction.
    static std::vector<float> SmoothPicture(uint32_t w, uint32_t h)
    {
        std::vector<float> texels;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                texels.insert(texels.end(), {0.5f + 0.5f * std::sin(6.2831853f * u), v,
                                             0.5f + 0.5f * std::cos(6.2831853f * u) * v, 1.0f});
            }
        return texels;
    }

    // One face of one level of the cube, RGBA floats.
    std::vector<float> ReadFace(D3D11::TextureArray* cube, uint32_t face, uint32_t level)
    {
        const uint32_t levels = cube->GetDesc().MipLevels;
        const uint32_t size = std::max(1u, cube->GetDesc().Width >> level);
        Tessarine::Core::Ref<D3D11::Texture> staging(new D3D11::Texture());
        EXPECT_TRUE(staging->CreateStaging(size, size, Gpu::FORMAT_R16G16B16A16_FLOAT));
        Context()->CopySubresourceRegion(staging->GetTexture(), 0, 0, 0, 0, cube->GetTexture(), face * levels + level,
                                         nullptr);
        std::vector<float> out;
        void* data = nullptr;
        uint32_t pitch = 0;
        if (staging->LockRead(0, &data, &pitch, true)) {
            for (uint32_t y = 0; y < size; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(data) + y * pitch);
                for (uint32_t x = 0; x < size * 4; ++x) out.push_back(Tessarine::Core::HalfToFloat(row[x]));
            }
            staging->Unlock(0);
        }
        return out;
    }

    // A frame of the G-buffer pass with the node's job queued.
    void PlayFrame(EnvironmentMapNode& node, const std::vector<Tessarine::Fwd::MeshRenderData*>& meshes = {})
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        // Far away: the view direction is the same over the frame.
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
        for (Tessarine::Fwd::MeshRenderData* mesh : meshes)
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), mesh), nullptr);
        node.Render(m_context.get(), m_manager);
        RunFrame();
    }
};

TEST(EnvironmentMapNodeTest, SampleCountInputsAndEnvelopes)
{
    for (auto [quality, count] : {std::pair{0.01f, 32}, {0.0f, 32}, {1.0f, 1024}, {1.0004f, 1024}, {2.5f, 2560},
                                  {10.0f, 8192}, {-3.0f, 32}})
        EXPECT_EQ(EnvironmentMapNode::SampleCount(quality), count) << quality;
    EnvironmentMapNode node;
    Tessarine::Scenegraph::NodeInputList inputs;
    EXPECT_GE(node.GetNodeInputs(inputs), 3);
    EXPECT_STREQ(inputs[0]->GetName(), "Objects");
    EXPECT_STREQ(inputs[1]->GetName(), "Envmap Controller");
    EXPECT_STREQ(inputs[2]->GetName(), "Envmap Image");
    Tessarine::Scenegraph::EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    ASSERT_GE(count, 4);
    const char* names[4] = {"Brightness", "Specular Amount", "Diffuse Amount", "Sample Quality"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(envelopes[count - 4 + i]->GetName(), names[i]);
}

TEST_F(EnvironmentMapNodeGpuTest, TheBuiltInEffectHasEveryPass)
{
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(
        Tessarine::Fwd::BaseShader::CreateFromEmbedded(EnvironmentMapNode::kEffectName));
    ASSERT_TRUE(effect);
    for (const char* technique :
         {"ApplyEnvmapReflection", "ApplyEnvmapRefraction", "ApplyEnvmapAsMapping", "AnalyseTiles", "BlurCubemap",
          "BlurCubemapBoxFilter", "RenderDualParabaloidToEnvmap", "RenderSphericalToEnvmap"})
        EXPECT_NE(effect->GetTechnique(technique), nullptr) << technique;
}

TEST_F(EnvironmentMapNodeGpuTest, TheCubeIsKeptWhileTheImageAndSampleCountHold)
{
    const auto image = MakeImage(8, 4, Uniform(8, 4, 0.5f, 0.25f, 1.0f));
    const auto other = MakeImage(8, 4, Uniform(8, 4, 1.0f, 0.0f, 0.0f));
    EnvironmentMapNode node;
    node.SetSourceTexture(image.Get());
    node.m_sampleQuality.SetValue(0.03125f);
    PlayFrame(node);
    ASSERT_NE(node.GetPrefilteredCube(), nullptr);
    EXPECT_EQ(node.GetPrefilterCount(), 1u);
    EXPECT_EQ(node.GetCubeSampleCount(), 32);
    // Under 1/1024 of quality the count is the same: the cube stays.
    node.m_sampleQuality.SetValue(0.03125f + 0.0009f);
    PlayFrame(node);
    EXPECT_EQ(node.GetPrefilterCount(), 1u);
    // A still image is filtered once, whatever the frames.
    PlayFrame(node);
    EXPECT_EQ(node.GetPrefilterCount(), 1u);
    node.m_sampleQuality.SetValue(0.0625f);
    PlayFrame(node);
    EXPECT_EQ(node.GetPrefilterCount(), 2u);
    EXPECT_EQ(node.GetCubeSampleCount(), 64);
    node.SetSourceTexture(other.Get());
    EXPECT_EQ(node.GetPrefilteredCube(), nullptr) << "a new image gives the cube back";
    PlayFrame(node);
    EXPECT_EQ(node.GetPrefilterCount(), 3u);
    node.SetMapping(EnvironmentMapNode::kDualParaboloid);
    EXPECT_EQ(node.GetPrefilteredCube(), nullptr) << "a new mapping gives the cube back";

    // Every filtered mip of a uniform environment is that environment.
    node.SetMapping(EnvironmentMapNode::kEquirectangular);
    node.SetSourceTexture(image.Get());
    PlayFrame(node);
    D3D11::TextureArray* cube = node.GetPrefilteredCube();
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->GetDesc().MipLevels, 10u);
    EXPECT_EQ(cube->GetDesc().Width, 512u);
    for (uint32_t level : {1u, 3u, 8u, 9u}) {
        const std::vector<float> face = ReadFace(cube, level % 6, level);
        ASSERT_FALSE(face.empty());
        EXPECT_NEAR(face[0], 0.5f, 0.01f) << "level " << level;
        EXPECT_NEAR(face[1], 0.25f, 0.01f) << "level " << level;
        EXPECT_NEAR(face[2], 1.0f, 0.01f) << "level " << level;
    }
}

TEST_F(EnvironmentMapNodeGpuTest, AStillPictureLinkedAsTheImageIsFilteredOnlyWhenItChanges)
{
    const auto image = MakeImage(8, 4, Uniform(8, 4, 0.5f, 0.25f, 1.0f));
    const auto other = MakeImage(8, 4, Uniform(8, 4, 1.0f, 0.0f, 0.0f));
    Tessarine::Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(image.Get());
    plane.SetEndTime(100000);
    EnvironmentMapNode node;
    node.m_image.AddLink(&plane);
    node.m_sampleQuality.SetValue(0.03125f);
    struct Step {
        const char* what;
        const D3D11::Texture* picture; // null: the plane keeps its picture
        uint32_t prefilters;
    } steps[] = {
        {"first frame", nullptr, 1}, {"same picture", nullptr, 1}, {"same picture again", nullptr, 1},
        {"another picture", other.Get(), 2}, {"kept", nullptr, 2}, {"the first one back", image.Get(), 3},
    };
    for (const Step& step : steps) {
        if (step.picture) plane.SetOwnTexture(const_cast<D3D11::Texture*>(step.picture));
        PlayFrame(node);
        EXPECT_NE(node.GetPrefilteredCube(), nullptr) << step.what;
        EXPECT_EQ(node.GetPrefilterCount(), step.prefilters) << step.what;
    }
    // The plane showing a linked node's image instead: that image may
    // change every frame.
    Tessarine::Fwd::ImagePlaneNode source;
    source.SetOwnTexture(other.Get());
    source.SetEndTime(100000);
    plane.m_videoNode.AddLink(&source);
    PlayFrame(node);
    PlayFrame(node);
    EXPECT_EQ(node.GetPrefilterCount(), 5u);
}

TEST_F(EnvironmentMapNodeGpuTest, AnEffectWithoutTheFiltersStillFillsEveryMip)
{
    // The built-in effect without its two filters, as a document's own
    // "Shader" might be.
    const Tessarine::Fwd::EmbeddedEffect* embedded = Tessarine::Fwd::FindEmbeddedEffect(EnvironmentMapNode::kEffectName);
    ASSERT_NE(embedded, nullptr);
    std::string source(embedded->m_data, embedded->m_size);
    for (const char* line : {"ENVMAP_FACE_PASS(BlurCubemapBoxFilter, BlurCubemapBoxFilterPS)",
                             "ENVMAP_FACE_PASS(BlurCubemap, BlurCubemapPS)"}) {
        const size_t at = source.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        source.erase(at, std::string(line).size());
    }
    Tessarine::Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> effect(new Tessarine::Fwd::BaseShader());
    ASSERT_TRUE(effect->CreateFromSource("EnvmapWithoutFilters.fx", source.c_str(), source.size(), &include, nullptr, 0));
    ASSERT_EQ(effect->GetTechnique("BlurCubemap"), nullptr);

    const auto image = MakeImage(8, 4, Uniform(8, 4, 0.75f, 0.5f, 0.25f));
    EnvironmentMapNode node;
    node.SetShader(effect.Get());
    node.SetSourceTexture(image.Get());
    PlayFrame(node);
    ASSERT_NE(node.GetPrefilteredCube(), nullptr);
    for (uint32_t level : {1u, 5u, 9u}) {
        const std::vector<float> face = ReadFace(node.GetPrefilteredCube(), 2, level);
        ASSERT_FALSE(face.empty());
        EXPECT_NEAR(face[0], 0.75f, 0.01f) << "level " << level;
        EXPECT_NEAR(face[2], 0.25f, 0.01f) << "level " << level;
    }
}

TEST_F(EnvironmentMapNodeGpuTest, AMirrorFacingTheCameraReflectsTheEnvironment)
{
    // Two squares at z = 0 facing the camera: the left one a polished metal
    // with environment mapping, the right one the same without it.
    auto material = [](int32_t environment) {
        Tessarine::Fwd::MaterialShadingState m;
        m.Reset();
        m.m_lit = 1;
        m.m_environmentMaps = environment;
        m.m_metallicness = 1.0f;
        m.m_roughness = 0.0f;
        m.m_specularity = 0.4f;
        for (int c = 0; c < 4; ++c) m.m_colour[c] = m.m_specularColour[c] = 1.0f;
        return m;
    };
    Tessarine::Fwd::MaterialShadingState mirror = material(1), plain = material(0);
    TestMesh left, right;
    for (auto [mesh, x0, x1] : {std::tuple{&left, -1.0f, 0.0f}, std::tuple{&right, 0.0f, 1.0f}}) {
        mesh->geometry.m_positions = mesh->Make({x0, 1, 0, 1, x1, 1, 0, 1, x0, -1, 0, 1, x1, -1, 0, 1});
        mesh->geometry.m_normals = mesh->Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
        mesh->geometry.m_indices = mesh->MakeIndices({0, 1, 2, 2, 1, 3});
        mesh->geometry.m_vertexCount = 4;
        mesh->geometry.m_indexCount = 6;
    }
    Tessarine::Fwd::MeshRenderData leftData, rightData;
    leftData.m_geometry = &left.geometry;
    leftData.m_material = &mirror;
    rightData.m_geometry = &right.geometry;
    rightData.m_material = &plain;

    // A uniform environment: every mip holds it, and the reflection of a
    // metal facing the eye is the environment x brightness^2 x (F0 A + B),
    // A and B the environment term's fit at the sample's roughness (kept in
    // the G-buffer to 1/255) and F0 = s + 0.8 + 0.2 s - s with s what the
    // material record holds: the specularity squared (0.16 for 0.4, not
    // 0.4). Every pixel of the mirror holds that to 1%.
    const float env[3] = {0.5f, 0.25f, 0.75f};
    const auto image = MakeImage(8, 4, Uniform(8, 4, env[0], env[1], env[2]));
    EnvironmentMapNode node;
    node.SetSourceTexture(image.Get());
    node.m_sampleQuality.SetValue(0.01f);
    node.m_specularAmount.SetValue(1.0f);
    node.m_diffuseAmount.SetValue(0.0f);
    auto expected = [](float brightness, float roughness) {
        const float s = 0.4f * 0.4f;
        const float f0 = s + (0.8f + 0.2f * s - s);
        const float rho = std::round(roughness * 255.0f) / 255.0f;
        const float q[4] = {1.0f - rho, 0.0425f - 0.0275f * rho, 1.04f - 0.572f * rho, -0.04f + 0.022f * rho};
        const float a = std::min(q[0] * q[0], std::exp2(-9.28f)) * q[0] + q[1];
        return brightness * brightness * (f0 * (q[2] - 1.04f * a) + (q[3] + 1.04f * a));
    };
    for (auto [brightness, roughness] : {std::pair{1.0f, 0.5f}, {1.2f, 0.5f}, {1.0f, 0.0f}, {1.0f, 0.8f}}) {
        node.m_brightness.SetValue(brightness);
        mirror.m_roughness = roughness;
        PlayFrame(node, {&leftData, &rightData});
        const auto pixels = ReadPixels();
        const Rgba untouched = Pixel(pixels, 48, 32);
        EXPECT_LE(untouched.r + untouched.g + untouched.b, 3) << "no environment mapping, no light";
        const std::string what = "brightness " + std::to_string(brightness) + ", roughness " + std::to_string(roughness);
        for (int x : {4, 16, 28})
            for (int y : {8, 32, 56}) {
                const Rgba lit = Pixel(pixels, x, y);
                for (int c : {0, 2}) {
                    const float want = env[c] * expected(brightness, roughness) * 255.0f;
                    EXPECT_NEAR(c == 0 ? lit.r : lit.b, want, 0.01f * want)
                        << what << ", channel " << c << " at " << x << ", " << y;
                }
            }
    }

    // Direct mapping puts the environment towards the point itself in place
    // of its light: red above the horizon, green below.
    std::vector<float> halves = Uniform(8, 4, 1, 0, 0);
    std::fill(halves.begin() + 8 * 2 * 4, halves.end(), 0.0f);
    for (size_t i = 8 * 2 * 4; i < halves.size(); i += 4) halves[i + 1] = halves[i + 3] = 1.0f;
    const auto sky = MakeImage(8, 4, halves);
    node.SetSourceTexture(sky.Get());
    node.m_applyMode = EnvironmentMapNode::kDirectMapping;
    node.m_brightness.SetValue(1.0f);
    PlayFrame(node, {&leftData, &rightData});
    auto pixels = ReadPixels();
    EXPECT_TRUE(NearBy(Pixel(pixels, 8, 8), Rgba{255, 0, 0, 255}, 2)) << "above " << Pixel(pixels, 8, 8);
    EXPECT_TRUE(NearBy(Pixel(pixels, 8, 56), Rgba{0, 255, 0, 255}, 2)) << "below " << Pixel(pixels, 8, 56);

    // An object link selects other objects only: the mirror takes nothing.
    Tessarine::Fwd::ObjectNode elsewhere;
    node.m_objects.AddLink(&elsewhere);
    PlayFrame(node, {&leftData, &rightData});
    pixels = ReadPixels();
    EXPECT_LE(Pixel(pixels, 8, 8).r, 1) << "outside Objects";
}

TEST_F(EnvironmentMapNodeGpuTest, MipOneIsTheGgxIntegralOfThePicture)
{
    // Mip 1 holds, at each texel's direction n, the mean of the picture
    // over the GGX lobe of roughness 1/10 about n: a regular grid of m x m
    // half vectors (m = 2 max(4, sqrt 32) for the lowest quality), each
    // light direction weighted by n.l. The CPU sums the same grid over the
    // picture itself (bilinear, wrapping across u) and every 16th texel of
    // every face holds it to 1%.
    const uint32_t w = 64, h = 32;
    const std::vector<float> texels = SmoothPicture(w, h);
    const auto image = MakeImage(w, h, texels);
    EnvironmentMapNode node;
    node.SetSourceTexture(image.Get());
    node.m_sampleQuality.SetValue(0.01f);
    PlayFrame(node);
    ASSERT_NE(node.GetPrefilteredCube(), nullptr);

    using V3 = std::array<double, 3>;
    auto dot = [](const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto normalise = [&](V3 a) {
        const double l = std::sqrt(dot(a, a));
        return V3{a[0] / l, a[1] / l, a[2] / l};
    };
    auto cross = [](const V3& a, const V3& b) {
        return V3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto picture = [&](const V3& d, int c) {
        const double u = std::atan2(-d[2], d[0]) / (2.0 * M_PI) + 0.5, v = 0.5 - std::asin(std::clamp(d[1], -1.0, 1.0)) / M_PI;
        const double fx = u * w - 0.5, fy = std::clamp(v * h - 0.5, 0.0, h - 1.0);
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy)), y1 = std::min(y0 + 1, int(h) - 1);
        const double tx = fx - x0, ty = fy - y0;
        auto at = [&](int x, int y) { return double(texels[(size_t(y) * w + size_t((x + int(w)) % int(w))) * 4 + c]); };
        return (at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x0 + 1, y1) * tx) * ty;
    };
    // The face directions of the cube's slices (+x, -x, +y, -y, +z, -z; v down).
    auto faceDirection = [&](uint32_t face, double u, double v) {
        u = u * 2 - 1;
        v = v * 2 - 1;
        const V3 d[6] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v}, {u, -1, -v}, {u, -v, 1}, {-u, -v, -1}};
        return normalise(d[face]);
    };
    const double a = 0.1 * 0.1;
    const int m = 2 * 5;
    float worst = 0.0f;
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<float> gpu = ReadFace(node.GetPrefilteredCube(), face, 1);
        ASSERT_EQ(gpu.size(), 256u * 256u * 4u);
        for (uint32_t y = 8; y < 256; y += 16)
            for (uint32_t x = 8; x < 256; x += 16) {
                const V3 n = faceDirection(face, (x + 0.5) / 256.0, (y + 0.5) / 256.0);
                const V3 t = normalise(cross(std::fabs(n[2]) < 0.999 ? V3{0, 0, 1} : V3{1, 0, 0}, n)), b = cross(n, t);
                double sum[3] = {}, weight = 0;
                for (int j = 0; j < m; ++j)
                    for (int i = 0; i < m; ++i) {
                        const double e = double(j) / m, cosTheta = std::sqrt((1 - e) / (1 + (a * a - 1) * e));
                        const double sinTheta = std::sqrt(std::max(0.0, 1 - cosTheta * cosTheta)), phi = 2 * M_PI * i / m;
                        V3 hv;
                        for (int k = 0; k < 3; ++k)
                            hv[k] = t[k] * sinTheta * std::cos(phi) + b[k] * sinTheta * std::sin(phi) + n[k] * cosTheta;
                        const double nh = dot(n, hv);
                        const V3 l{2 * nh * hv[0] - n[0], 2 * nh * hv[1] - n[1], 2 * nh * hv[2] - n[2]};
                        const double wl = std::clamp(dot(n, l), 0.0, 1.0);
                        if (wl <= 0) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += picture(l, c) * wl;
                        weight += wl;
                    }
                for (int c = 0; c < 3; ++c) {
                    const double want = sum[c] / weight, got = gpu[(y * 256 + x) * 4 + c];
                    worst = std::max(worst, float(std::fabs(got - want) / std::max(want, 0.05)));
                }
            }
    }
    EXPECT_LT(worst, 0.01f);
}

// Checked against numpy (a peer).
class EnvironmentMapNodeGpuPeerTest : public EnvironmentMapNodeGpuTest {};

TEST_F(EnvironmentMapNodeGpuPeerTest, MipZeroIsTheEquirectangularImageResampled)
{
    const uint32_t w = 64, h = 32;
    const std::vector<float> texels = SmoothPicture(w, h);
    const auto image = MakeImage(w, h, texels);
    EnvironmentMapNode node;
    node.SetSourceTexture(image.Get());
    node.m_sampleQuality.SetValue(0.01f);
    PlayFrame(node);
    ASSERT_NE(node.GetPrefilteredCube(), nullptr);

    TempFolder folder;
    std::ofstream(folder.Disk("source.raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(texels.data()), std::streamsize(texels.size() * 4));
    ASSERT_EQ(RunCommand(kCubePeer + " " + folder.Disk("source.raw") + " 64 32 512 " + folder.Disk("faces.raw")), 0);
    std::ifstream in(folder.Disk("faces.raw"), std::ios::binary);
    std::vector<float> reference(6 * 512 * 512 * 3);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(reference.data()), std::streamsize(reference.size() * 4)));
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<float> gpu = ReadFace(node.GetPrefilteredCube(), face, 0);
        ASSERT_EQ(gpu.size(), 512u * 512u * 4u);
        float worst = 0.0f;
        for (size_t i = 0; i < 512u * 512u; ++i)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(gpu[i * 4 + c] - reference[(face * 512u * 512u + i) * 3 + c]));
        EXPECT_LT(worst, 2.0f / 255.0f) << "face " << face;
    }
}

} // namespace
