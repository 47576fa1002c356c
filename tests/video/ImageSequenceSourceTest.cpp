// Where an image sequence's files come from is settled when it is opened:
// the prefetcher's worker reads them later, while the main thread changes
// the current project archive between loads. A sequence opened from the
// archive keeps reading the archive after the switch is cleared, and a
// disk-only sequence reads the disk while an archive is current.
#include "video/ImageSequenceFiles.h"

#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Tessarine::Core;
using Tessarine::TessarineVideo::ImageSequenceFiles;
using namespace TessTest;

TEST(ImageSequenceSourcePeer, FilesComeFromWhereTheSequenceWasOpened)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Disk("disk/seq"));
    std::filesystem::create_directories(folder.Disk("zip/seq"));
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "seq/shot_000" + std::to_string(n) + ".png";
        ASSERT_EQ(ShellStatus("convert -size 4x4 xc:'rgb(250,0,0)' PNG32:" + ShellQuote(folder.Disk("disk/" + name))), 0);
        ASSERT_EQ(ShellStatus("convert -size 4x4 xc:'rgb(0,0,250)' PNG32:" + ShellQuote(folder.Disk("zip/" + name))), 0);
    }
    ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(ZipUtils::CreateZipFile(folder.Disk("project.zip")));
    ASSERT_TRUE(ZipUtils::OpenForWriting(folder.Disk("project.zip"), &archive, true));
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "seq/shot_000" + std::to_string(n) + ".png";
        ASSERT_TRUE(ZipUtils::AddFileAs(archive, folder.Disk("zip/" + name), "seq\\shot_000" + std::to_string(n) + ".png"));
    }
    delete archive;
    ASSERT_TRUE(ZipUtils::Open(folder.Disk("project.zip"), &archive));

    ImageSequenceFiles fromArchive, fromDisk;
    g_currentZipFile = archive;
    const bool archiveOpened = fromArchive.Open("seq\\shot_0001.png", false);
    const bool diskOpened = fromDisk.Open(folder.Engine("disk\\seq\\shot_0001.png"), true);
    // The main thread ends its load; the sequences are read afterwards.
    g_currentZipFile = nullptr;
    ASSERT_TRUE(archiveOpened);
    ASSERT_TRUE(diskOpened);
    EXPECT_EQ(fromArchive.GetFrameCount(), 3);
    EXPECT_EQ(fromDisk.GetFrameCount(), 3);
    for (int frame : {2, 0, 1}) {
        SCOPED_TRACE(frame);
        const uint8_t* blue = fromArchive.DecodeFramePixels(frame);
        ASSERT_TRUE(blue);
        EXPECT_EQ(blue[0], 0);
        EXPECT_EQ(blue[2], 250);
        const uint8_t* red = fromDisk.DecodeFramePixels(frame);
        ASSERT_TRUE(red);
        EXPECT_EQ(red[0], 250);
        EXPECT_EQ(red[2], 0);
    }
    delete archive;
}
