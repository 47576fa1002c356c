// The program with a display: the window is an SDL window on a private X
// server, and an automated run shows no dialog or message box.
#include "PlayerTestSupport.h"

#include "core/system/ZipUtils.h"
#include "player/ArchivePassword.h"
#include "support/Shell.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace Tessarine;
using namespace TessTest;

namespace {

// An encrypted project written with the engine's own archive writer.
std::string WriteProject(const TempFolder& folder, const std::string& name, const std::string& document)
{
    const std::string path = folder.Disk(name);
    Core::ZipUtils::ZipFile* archive = nullptr;
    if (!Core::ZipUtils::OpenForWriting(path, &archive, false)) return "";
    archive->password = FXApplication::ArchivePassword::GetDefault();
    Core::ZipUtils::AddData(archive, document.data(), document.size(), "Tessarine.script");
    delete archive;
    return path;
}

bool WindowPngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    width = uint32_t(header[16]) << 24 | uint32_t(header[17]) << 16 | uint32_t(header[18]) << 8 | header[19];
    height = uint32_t(header[20]) << 24 | uint32_t(header[21]) << 16 | uint32_t(header[22]) << 8 | header[23];
    return true;
}

} // namespace

TEST(PlayerWindowTest, AutomatedRunOnADisplayShowsNoDialog)
{
    XvfbDisplay display;
    ASSERT_TRUE(display.Start("320x240x24"));
    TempFolder folder;
    // The project asks for the dialog; an automated run chooses without it.
    const std::string archive =
        WriteProject(folder, "windowed.zip", MakeDocument("<ShowSetup value=\"1\"/><WidescreenMode value=\"1\"/>"));
    ASSERT_FALSE(archive.empty());
    folder.MakeFolder("out");
    const int status = ShellStatus("timeout 120 " TESS_PLAYER_PROGRAM " +document '" + archive +
                                   "' +automatedtesting 2 '" + folder.Disk("out") + "' +width 160 +height 120");
    EXPECT_EQ(status, 0);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(WindowPngSize(folder.Disk("out/windowed.png"), width, height));
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 90u);
}
