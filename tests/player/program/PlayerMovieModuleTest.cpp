// Libraries loaded when first needed: the player starts without libav,
// libcurl and dlib; and with the libav movie module missing, a document whose movie
// needs it plays on, saying why the movie did not load (and the start makes
// no more devices than it needs).
#include "PlayerTestSupport.h"

#include "support/Command.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace TessTest;

namespace {

// Sets an environment variable for the players a test starts.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~ScopedVariable() { unsetenv(m_name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
};

TEST(PlayerMovieModuleTest, ThePlayerStartsWithoutLibavLibcurlOrDlib)
{
    // Neither the player nor anything it needs at start links libav,
    // libcurl (and the TLS libraries libcurl brings) or dlib (and the BLAS,
    // LAPACK and Fortran run-times it brings).
    const std::string libraries = ShellOutput("ldd " + TessTest::PlayerProgram());
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libavformat"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libavcodec"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libswscale"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libcurl"), std::string::npos) << libraries;
    for (const char* name : {"libdlib", "libblas", "liblapack", "libgfortran"})
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " in\n" << libraries;
}

TEST(PlayerMovieModulePeerGpuTest, AMovieWithoutTheModuleFailsToLoadAndThePlayerGoesOn)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string path = folder.Disk("clip.avi");
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:s=16x16:r=25:d=0.08 -pix_fmt bgra -c:v rawvideo " +
                         ShellQuote(path)),
              0);
    std::ifstream in(path, std::ios::binary);
    const std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string document = ReadPlayerData("image-plane.script");
    document = Replace(document, "8EF34C74-3114-42db-B535-9D071B2EC65E", "955F23B0-D04A-41fc-B3F3-4C4A1303FA02");
    document = Replace(document, "value=\"images\\quadrants.png\"/>",
                       "value=\"clip.avi\"/><PRP name=\"Resource Offline\" propertyType=\"1\" numChannels=\"1\" "
                       "value=\"0\"/>");

    const ScopedVariable module("TESSARINE_LIBAV_MODULE", folder.Disk("absent/libtessarine-libav.so"));
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "movie", {{"Tessarine.script", document}, {"clip.avi", clip}}, 1,
                                             output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_NE(output.find("movie decoding (libav) not available: libtessarine-libav.so cannot be loaded"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("absent/libtessarine-libav.so: no such file"), std::string::npos) << output;
    EXPECT_NE(output.find("unable to load video file: clip.avi"), std::string::npos) << output;
    // Said once, however often the movie is asked for.
    const std::string notAvailable = "movie decoding (libav) not available";
    EXPECT_EQ(output.find(notAvailable), output.rfind(notAvailable)) << output;
    // The same start makes two devices: the process's one probe (the adapter
    // list and the feature-level checks share it) and the player's own.
    size_t devices = 0;
    for (size_t at = output.find("OpenGL device: "); at != std::string::npos; at = output.find("OpenGL device: ", at + 1))
        ++devices;
    EXPECT_EQ(devices, 2u) << output;
}

} // namespace
