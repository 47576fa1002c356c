// "Capture Image File" in a played document: four capture nodes over one
// layer (a box over a half-transparent background) write into the test's
// folder while the frames play. Numbered files skip the names already
// there and hold the layer's image with its alpha; "Write Alpha Channel"
// off makes the file opaque; a fixed name without "Overwrite File" never
// replaces the file that exists; "Capture Enabled" below 0.5 writes nothing;
// "Capture Rate" 0 writes one file a timeline frame, none while warming up.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The pixels of an image file as ImageMagick reads them: RGBA, 8 bits.
std::vector<uint8_t> CaptureFilePixels(const std::string& path, int& width, int& height)
{
    width = height = 0;
    std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(path)).c_str(), "%d %d", &width, &height);
    const std::string raw = ShellOutput("convert " + ShellQuote(path) + " -depth 8 rgba:-");
    if (width <= 0 || raw.size() != size_t(width) * size_t(height) * 4) return {};
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

std::string CaptureNumbered(int n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "screenshot_%04d.png", n);
    return name;
}

std::set<std::string> CaptureFileNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class PlayerCaptureImageFilePeerGpuTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerCaptureImageFilePeerGpuTest, CapturesWriteTheLayersImageUnderTheNamesTheirSettingsGive)
{
    m_folder.MakeFolder("captures");
    for (const char* name : {"screenshot_0000.png", "screenshot_0001.png", "screenshot_0002.png", "kept.png"})
        m_folder.Write(std::string("captures/") + name, "already here");
    const std::string document =
        ReplaceAll(ReadPlayerData("capture-image-file.script"), "CAPTURE_FOLDER", m_folder.Engine("captures"));
    const std::string frame = PlayToFrame(m_folder, "capture", document, 3, m_output);
    ASSERT_FALSE(frame.empty()) << m_output;
    EXPECT_EQ(m_output.find("WARNING"), std::string::npos) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;

    // One numbered file a rendered frame, numbered on from the three that
    // were there without a gap; the fixed names once each; nothing from the
    // switched-off node.
    std::set<std::string> names = CaptureFileNames(m_folder.Disk("captures"));
    EXPECT_EQ(names.erase("opaque.png"), 1u);
    EXPECT_EQ(names.erase("kept.png"), 1u);
    char lastName[32] = "";
    int count = 0;
    for (; names.count(CaptureNumbered(count)); ++count) std::snprintf(lastName, sizeof(lastName), "%s", CaptureNumbered(count).c_str());
    EXPECT_EQ(size_t(count), names.size()) << "only numbered files, without a gap";
    // Frames 0 to 3 of the timeline: the player's warm-up renders, which
    // rasterize nothing, write no file.
    EXPECT_EQ(count, 3 + 4) << "frames 0 to 3";
    EXPECT_EQ(m_folder.Read("captures/screenshot_0002.png"), "already here");
    EXPECT_EQ(m_folder.Read("captures/kept.png"), "already here");

    // The last capture is the frame the player wrote; its alpha is the
    // background's (0.5) around the opaque box.
    int width = 0, height = 0, frameWidth = 0, frameHeight = 0;
    const std::vector<uint8_t> last = CaptureFilePixels(m_folder.Disk(std::string("captures/") + lastName), width, height);
    const std::vector<uint8_t> shown = CaptureFilePixels(frame, frameWidth, frameHeight);
    ASSERT_FALSE(last.empty());
    ASSERT_EQ(width, frameWidth);
    ASSERT_EQ(height, frameHeight);
    int differing = 0;
    for (size_t i = 0; i < last.size(); ++i)
        if (i % 4 != 3) differing += std::abs(int(last[i]) - int(shown[i])) > 1;
    EXPECT_EQ(differing, 0);
    const size_t corner = (size_t(2) * size_t(width) + 2) * 4, centre = (size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4;
    EXPECT_NEAR(last[corner + 3], 128, 1);
    EXPECT_EQ(last[centre + 3], 255);

    const std::vector<uint8_t> opaque = CaptureFilePixels(m_folder.Disk("captures/opaque.png"), width, height);
    ASSERT_EQ(opaque.size(), last.size());
    int translucent = 0;
    for (size_t i = 3; i < opaque.size(); i += 4) translucent += opaque[i] != 255;
    EXPECT_EQ(translucent, 0);
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(opaque[corner + c], last[corner + c], 1);
}

} // namespace
