// The mesh, volume and line particle renderers in played documents: a
// "Particle Root" of 64 slots whose "Deterministic" grid "Primitive
// Emitter" places 8 particles on a 2 x 2 x 2 grid, and the renderer beside
// it with a "3D Object" quad below (the camera 10 units back, zoom 3.2).
// The frame is read back by ImageMagick.
//   Mesh Renderer    a welded quad (four points, two triangles) at each
//                    particle: four clusters, one in each quadrant,
//                    nothing at the centre, and both triangles drawn: the
//                    same pixels as a quad whose triangles have corners of
//                    their own;
//   Volume Renderer  the grid inside the unit cube shows as medium where
//                    the particles are; an out-of-range "Resolution"
//                    loads, is logged and played;
//   Line Renderer    grid particles are no strands: nothing is joined,
//                    the frame stays the background.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

namespace {

constexpr int kRenderersWidth = 256;
// Four points shared by the two triangles of the face.
const char* const kRenderersQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n";
// The same square as two triangles of their own corners (index list 0, 1,
// 2, ...).
const char* const kRenderersOwnCornersQuad = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\n"
                                             "v -0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3\nf 4 5 6\n";

class PlayerParticleGeometryRenderersPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& renderer, const std::string& properties,
                     const std::string& size, const std::string& count = "8", bool quad = true,
                     const char* mesh = kRenderersQuad)
    {
        std::string document = ReadPlayerData("particle-geometry-renderers.script");
        document = ReplaceAll(document, "@RENDERER@", renderer);
        document = ReplaceAll(document, "@PROPERTIES@", properties);
        document = ReplaceAll(document, "@SIZE@", size);
        document = ReplaceAll(document, "@COUNT@", count);
        document = ReplaceAll(document, "@CHILDREN@",
                              quad ? "<ChildLink guid=\"5d2e8f63-1b5c-4a7f-9e32-6cad1f805b25\" subNodeId=\"\"/>" : "");
        std::string png = PlayFilesToFrame(
                m_folder, name, {{"Tessarine.script", document}, {"quad.obj", mesh}}, 2, m_output,
                " +width " + std::to_string(kRenderersWidth) + " +height " + std::to_string(kRenderersWidth));
        return png;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

std::string RenderersProperty(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

TEST_F(PlayerParticleGeometryRenderersPeerGpuTest, MeshRendererPlacesAQuadAtEachParticle)
{
    const std::string png =
            Play("mesh", "5C3C2764-33FA-43ae-BC05-0715D1BD7266",
                 RenderersProperty("Particle Size", "40") + RenderersProperty("Rotation Mode", "0"), "1.5");
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    int quadrants[4] = {0, 0, 0, 0}, centre = 0;
    const auto covered = CoveredPixels(png);
    ASSERT_GT(covered.size(), 8u) << m_output;
    const int w = kRenderersWidth, h = kRenderersWidth * 9 / 16;
    for (const auto& [x, y] : covered) {
        const int dx = x - w / 2, dy = y - h / 2;
        if (std::abs(dx) < 3 && std::abs(dy) < 3) ++centre;
        else if (dx != 0 && dy != 0) ++quadrants[(dx > 0 ? 1 : 0) + (dy > 0 ? 2 : 0)];
    }
    for (int q = 0; q < 4; ++q) EXPECT_GT(quadrants[q], 0) << "quadrant " << q;
    EXPECT_EQ(centre, 0);

    // One triangle of each welded quad missing would leave about half.
    const std::string reference =
            Play("mesh-own-corners", "5C3C2764-33FA-43ae-BC05-0715D1BD7266",
                 RenderersProperty("Particle Size", "40") + RenderersProperty("Rotation Mode", "0"), "1.5", "8", true,
                 kRenderersOwnCornersQuad);
    ASSERT_FALSE(reference.empty()) << m_output;
    EXPECT_EQ(covered, CoveredPixels(reference)) << "the welded quads cover what the quads of own corners do";
}

TEST_F(PlayerParticleGeometryRenderersPeerGpuTest, VolumeRendererShowsTheGridAndTakesAnyResolution)
{
    struct Case {
        const char* name;
        const char* resolution;
        bool logged;
    };
    for (const Case& c : {Case{"volume-256", "256", false}, Case{"volume-300", "300", true}}) {
        SCOPED_TRACE(c.name);
        const std::string png =
                Play(c.name, "A7FE98A0-0606-4d49-B167-C418D6465CAD",
                     RenderersProperty("Resolution", c.resolution) + RenderersProperty("Particle Alpha", "40"), "0.5",
                     "4096", false);
        ASSERT_FALSE(png.empty()) << m_output;
        EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
        EXPECT_EQ(m_output.find("is not 256, 512 or 1024") != std::string::npos, c.logged) << m_output;
        EXPECT_GT(CoveredPixels(png, {255, 0, 255}, 6).size(), 0u) << "the medium shows";
    }
}

TEST_F(PlayerParticleGeometryRenderersPeerGpuTest, LineRendererJoinsNoGridParticles)
{
    const std::string png =
            Play("lines", "A973130D-7EF9-47ED-8AD0-DA068492D724",
                 RenderersProperty("Use Thick Lines", "1") + RenderersProperty("Line Origin", "1"), "1.5", "8", false);
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    EXPECT_EQ(CoveredPixels(png).size(), 0u) << "each grid particle is a strand of its own";
}

} // namespace
