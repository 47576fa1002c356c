// A document with a "Background Wave" drawn by its own effect, a second
// wave of a mode that does not exist (its effect would paint red), and a
// "Geometry Exporter" linked to a "3D Object" box, played by the program.
// With "+export 1" the document's export runs while it plays: the exporter
// writes the box as an OBJ file once (assimp reads its twelve triangles),
// the wave shows its ring where the effect's top view puts it, and the
// wave of the missing mode draws nothing and reports no error. Without
// the option the exporter writes nothing.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace TessTest;

namespace {

const std::string kWaveBoxModel = "/usr/share/assimp/models/OBJ/box.obj";

class PlayerWaveExportPeerGpuTest : public ::testing::Test {
protected:
    std::string WavePlay(const std::string& name, const std::string& options)
    {
        std::string document = ReadPlayerData("geometry/wave-and-export.script");
        document = ReplaceAll(document, "@FILENAME@", m_folder.Disk(name + "-export/mesh.obj"));
        document = ReplaceAll(document, "@SEQUENCE@", "0");
        std::filesystem::create_directories(m_folder.Disk(name + "-export"));
        return PlayFilesToFrame(m_folder, name,
                                {{"Tessarine.script", document},
                                 {"box.obj", ReadFile(kWaveBoxModel)},
                                 {"shaders/wave-green.fx", ReadPlayerData("geometry/wave-green.fx")},
                                 {"shaders/wave-red.fx", ReadPlayerData("geometry/wave-red.fx")}},
                                3, m_output, options);
    }
    std::vector<std::string> WaveExported(const std::string& name) const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Disk(name + "-export")))
            files.push_back(entry.path().filename().string());
        return files;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerWaveExportPeerGpuTest, ExportingDocumentWritesItsObjAndTheWaveShowsItsRing)
{
    const std::string frame = WavePlay("exporting", " +export 1");
    ASSERT_FALSE(frame.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;

    // Written once, without a frame number; the box's twelve triangles.
    ASSERT_EQ(WaveExported("exporting"), std::vector<std::string>{"mesh.obj"});
    const std::string obj = m_folder.Disk("exporting-export/mesh.obj");
    const std::string text = ReadFile(obj);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const std::string info = ShellOutput("assimp info " + ShellQuote(obj));
    EXPECT_NE(info.find("Faces:              12\n"), std::string::npos) << info;

    // The ring (radius 1, seen from above at 1/1.6 of the half-frame) in
    // the green wave's colour, its hole and the corners the background's;
    // nothing of the red effect of the wave whose mode does not exist.
    // One listing of the frame's pixels serves every check.
    const std::vector<FramePixel> pixels = ReadFramePixels(frame);
    int width = 0, height = 0;
    for (const FramePixel& p : pixels) {
        width = std::max(width, p.x + 1);
        height = std::max(height, p.y + 1);
    }
    ASSERT_GT(width, 0);
    auto at = [&](int x, int y) { return pixels.at(size_t(y) * size_t(width) + size_t(x)).colour; };
    const int cx = width / 2, cy = height / 2;
    const int rx = int(0.625f * float(width) / 2.0f + 0.5f), ry = int(0.625f * float(height) / 2.0f + 0.5f);
    const Rgb green{0, 255, 0}, magenta{255, 0, 255};
    for (const auto& [x, y] : {std::pair{cx + rx, cy}, std::pair{cx - rx, cy}, std::pair{cx, cy - ry},
                               std::pair{cx, cy + ry}})
        ExpectRgbNear(at(x, y), green, 2, "ring at " + std::to_string(x) + "," + std::to_string(y));
    for (const auto& [x, y] : {std::pair{cx, cy}, std::pair{1, 1}, std::pair{width - 2, height - 2}})
        ExpectRgbNear(at(x, y), magenta, 2, "background at " + std::to_string(x) + "," + std::to_string(y));
    size_t red = 0;
    for (const FramePixel& p : pixels) red += p.colour.r > 200 && p.colour.g < 60 && p.colour.b < 60;
    EXPECT_EQ(red, 0u);
}

TEST_F(PlayerWaveExportPeerGpuTest, WithoutAnExportNothingIsWritten)
{
    const std::string frame = WavePlay("playing", "");
    ASSERT_FALSE(frame.empty()) << m_output;
    EXPECT_TRUE(WaveExported("playing").empty());
}

} // namespace
