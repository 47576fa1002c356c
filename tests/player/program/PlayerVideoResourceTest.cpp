// Video resources of a played document: a HAP movie and a PNG sequence
// packed in the project archive load through their importers (the movie's
// frames decoded ahead from the archive), and a movie that is not there
// leaves a warning and an empty resource, not a failed start.
#include "PlayerTestSupport.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace TessTest;

// Builds a small archive with ffmpeg and zip, plays it once in a child process, then judges the
// run by its exit status and the log it wrote.
TEST(PlayerVideoResourcePeerGpuTest, VideosOfTheProjectArchiveLoadWhenTheDocumentPlays)
{
    TempFolder folder;
    // Despite its name this is a plain folder, where the files are gathered before zipping; the
    // archive itself is video.zip.
    folder.MakeFolder("src-video.zip");
    // Red is 8 times the frame number, so the six frames run 0, 8, 16 up to 40 and no two are
    // alike.
    const std::string flat = "ffmpeg -v error -y -f lavfi -i color=c=black:s=32x16:r=25 -vf "
                             "\"format=rgb24,geq=r='8*N':g='128':b='200'\" -frames:v 6 ";
    ASSERT_EQ(ShellStatus(flat + "-pix_fmt rgba -c:v hap " + ShellQuote(folder.Disk("src-video.zip/clip.mov"))), 0);
    ASSERT_EQ(ShellStatus(flat + "-start_number 1 " + ShellQuote(folder.Disk("src-video.zip/shot_%04d.png"))), 0);

    // The second resource names only the first picture of its sequence. The third names a movie
    // that is neither made nor zipped.
    const std::string resources =
        "<ResourceManager>\n"
        "<Resource id=\"1\" classId=\"955F23B0-D04A-41fc-B3F3-4C4A1303FA02\"><PropertyManager><GRP name=\"\">"
        "<PRP name=\"Filename\" value=\"clip.mov\"/><PRP name=\"Resource Offline\" value=\"0\"/></GRP>"
        "</PropertyManager></Resource>\n"
        "<Resource id=\"2\" classId=\"955F23B0-D04A-41fc-B3F3-4C4A1303FA02\"><PropertyManager><GRP name=\"\">"
        "<PRP name=\"Filename\" value=\"shot_0001.png\"/><PRP name=\"Resource Offline\" value=\"0\"/></GRP>"
        "</PropertyManager></Resource>\n"
        "<Resource id=\"3\" classId=\"446A2078-55F4-407a-AA83-413E428D91B2\"><PropertyManager><GRP name=\"\">"
        "<PRP name=\"Filename\" value=\"absent.mov\"/><PRP name=\"Resource Offline\" value=\"0\"/></GRP>"
        "</PropertyManager></Resource>\n"
        "</ResourceManager>\n";
    std::string document = MakeDocument("<EndBehavior value=\"1\"/>\n");
    // The searched text is 12 characters long, newline included, so the resources land on the line
    // right after the settings. MakeDocument must write that line exactly so.
    document.insert(document.find("</Settings>\n") + 12, resources);
    folder.Write("src-video.zip/Tessarine.script", document);
    const std::string archive = folder.Disk("video.zip");
    // Zipping from inside the folder stores bare names, which match the Filename values above. The
    // pattern shot_000* takes in shot_0001 to shot_0006, but would miss a tenth frame, shot_0010.
    ASSERT_EQ(ShellStatus("cd " + ShellQuote(folder.Disk("src-video.zip")) + " && zip -q -P " +
                          ShellQuote(Tessarine::FXApplication::ArchivePassword::GetDefault()) + " " +
                          ShellQuote(archive) + " Tessarine.script clip.mov shot_000*.png"),
              0);

    folder.MakeFolder("out");
    // The echo puts the player's exit status into the captured text, since ShellOutput's result is
    // searched as text.
    const std::string output = ShellOutput("env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram()
                                           + " +document " + ShellQuote(archive) + " +automatedtesting 2 "
                                           + ShellQuote(folder.Disk("out")) + " +width 64 +height 64 +logfile "
                                           + ShellQuote(folder.Disk("log.txt")) + " 2>&1; echo \"status=$?\"");
    EXPECT_NE(output.find("status=0"), std::string::npos) << output;
    const std::string log = folder.Read("log.txt");
    EXPECT_NE(log.find("Resource clip.mov load took"), std::string::npos) << log;
    EXPECT_NE(log.find("Resource shot_0001.png load took"), std::string::npos) << log;
    EXPECT_EQ(log.find("unable to load video file: clip.mov"), std::string::npos) << log;
    EXPECT_EQ(log.find("unable to load video file: shot_0001.png"), std::string::npos) << log;
    // Together with status=0 above, this shows that the absent movie is reported while the run
    // still ends normally.
    EXPECT_NE(log.find("unable to load video file: absent.mov"), std::string::npos) << log;
    EXPECT_NE(log.find("Resource absent.mov <Failed to load>"), std::string::npos) << log;
}
