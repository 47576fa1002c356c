// Planar environment map: the node's inputs, envelopes, mip rule and wrap
// modes, and a mirror facing the camera that sees a 4 x 4 picture on a
// plane behind the camera: every pixel against the CPU ray-plane hit (the
// picture's texel there, or black), with "Repeat" tiling the plane and
// "Border With Black" showing only the picture's square.

#include "FwdTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/postfx/PlanarEnvmapNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::PlanarEnvmapNode;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Texel (i, j) of the picture: red i / 3, green j / 3, blue 1.
Rgba PlanarTexel(int i, int j)
{
    return Rgba{uint8_t(i * 85), uint8_t(j * 85), 255, 255};
}

TEST(PlanarEnvmapNodeTest, InputsEnvelopesMipsAndWrapModes)
{
    PlanarEnvmapNode node;
    Tessarine::Scenegraph::NodeInputList inputs;
    EXPECT_GE(node.GetNodeInputs(inputs), 3);
    EXPECT_STREQ(inputs[0]->GetName(), "Envmap Image");
    EXPECT_STREQ(inputs[1]->GetName(), "Objects");
    EXPECT_STREQ(inputs[2]->GetName(), "Envmap Controller");
    Tessarine::Scenegraph::EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(envelopes[count - 1]->GetName(), "Brightness");
    EXPECT_EQ(PlanarEnvmapNode::MipLevelsFor(200, 1024), 1u);
    EXPECT_EQ(PlanarEnvmapNode::MipLevelsFor(256, 256), 8u);
    EXPECT_EQ(PlanarEnvmapNode::MipLevelsFor(4, 4), 1u);
    for (auto [wrap, mode] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 2}, {-1, 2}})
        EXPECT_EQ(PlanarEnvmapNode::AddressMode(wrap), mode) << wrap;
}

class PlanarEnvmapNodeGpuTest : public FwdGpuFixture {};

TEST_F(PlanarEnvmapNodeGpuTest, TheMirrorShowsThePictureWhereItsRaysMeetThePlane)
{
    std::vector<uint8_t> texels;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const Rgba t = PlanarTexel(i, j);
            texels.insert(texels.end(), {uint8_t(t.r), uint8_t(t.g), uint8_t(t.b), uint8_t(t.a)});
        }
    Tessarine::Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    ASSERT_TRUE(picture->Create(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 16, Gpu::FORMAT_UNKNOWN,
                                false, Gpu::FORMAT_UNKNOWN));

    // A black metal mirror at z = 0 over the frame, facing the camera.
    Tessarine::Fwd::MaterialShadingState mirror;
    mirror.Reset();
    mirror.m_lit = 1;
    mirror.m_environmentMaps = 1;
    mirror.m_metallicness = 1.0f;
    mirror.m_specularity = 0.4f;
    mirror.m_colour[3] = 1.0f;
    TestMesh quad;
    quad.geometry.m_positions = quad.Make({-1, 1, 0, 1, 1, 1, 0, 1, -1, -1, 0, 1, 1, -1, 0, 1});
    quad.geometry.m_normals = quad.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
    quad.geometry.m_indices = quad.MakeIndices({0, 1, 2, 2, 1, 3});
    quad.geometry.m_vertexCount = 4;
    quad.geometry.m_indexCount = 6;
    Tessarine::Fwd::MeshRenderData data;
    data.m_geometry = &quad.geometry;
    data.m_material = &mirror;

    // The plane: half size, turned to face the mirror (its +z along world
    // -z), two units towards the camera. A reflected ray (0, 0, -1) from
    // (x, y, 0) meets it at plane coordinates (-2x, 2y).
    PlanarEnvmapNode node;
    node.SetSourceTexture(picture.Get());
    node.m_brightness.SetValue(1.0f);
    Tessarine::Core::Matrix44 scale, turn, move;
    scale.SetScale(0.5f, 0.5f, 0.5f);
    turn.SetRotationY(3.14159265f);
    move.SetTranslation(0, 0, -2);
    node.m_worldMatrix = scale * turn * move;

    for (int32_t wrap : {PlanarEnvmapNode::kRepeat, PlanarEnvmapNode::kBorderWithBlack}) {
        node.m_wrapU = node.m_wrapV = wrap;
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
        ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &data), nullptr);
        node.Render(m_context.get(), m_manager);
        RunFrame();
        const auto pixels = ReadPixels();
        // Fresnel at normal incidence for a metal: 0.95.
        int checked = 0, outsideSeen = 0;
        for (int py = 2; py < int(kSize); py += 4)
            for (int px = 2; px < int(kSize); px += 4) {
                const float x = (px + 0.5f) / kSize * 2.0f - 1.0f, y = 1.0f - (py + 0.5f) / kSize * 2.0f;
                const float u = 0.5f - x, v = 0.5f - y; // (0.5 + X / 2, 0.5 - Y / 2) for (X, Y) = (-2x, 2y)
                const bool inside = u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
                outsideSeen += !inside;
                // Bilinear over the 4 x 4 texels, tiled or black outside.
                float sum[3] = {0, 0, 0};
                const float tx = u * 4.0f - 0.5f, ty = v * 4.0f - 0.5f;
                const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int i = x0 + dx, j = y0 + dy;
                        const float w = (dx ? tx - x0 : 1.0f - (tx - x0)) * (dy ? ty - y0 : 1.0f - (ty - y0));
                        const bool outside = i < 0 || i > 3 || j < 0 || j > 3;
                        if (outside && wrap == PlanarEnvmapNode::kBorderWithBlack) continue;
                        const Rgba t = PlanarTexel(((i % 4) + 4) % 4, ((j % 4) + 4) % 4);
                        sum[0] += w * t.r;
                        sum[1] += w * t.g;
                        sum[2] += w * t.b;
                    }
                const Rgba expected{uint8_t(std::lround(sum[0] * 0.95f)), uint8_t(std::lround(sum[1] * 0.95f)),
                                    uint8_t(std::lround(sum[2] * 0.95f)), 255};
                const Rgba got = Pixel(pixels, uint32_t(px), uint32_t(py));
                EXPECT_TRUE(NearBy(got, expected, 4)) << "wrap " << wrap << " pixel " << px << ", " << py << ": " << got
                                                      << " against " << expected;
                ++checked;
            }
        EXPECT_GT(checked, 100);
        EXPECT_GT(outsideSeen, 20);
    }
}

} // namespace
