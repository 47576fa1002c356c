// Models of one polygon with 200,000 corners. An OBJ whose single face line
// names every point of a disc: building its neighbour tables was quadratic
// in the corner count and held the player past a minute. It is played to
// its first frame: the player ends by itself, with the frame, no signal and
// its memory within a bound; only drawn, it builds no neighbour tables at
// all. A face naming four points over and over, smoothed (which builds
// them): below.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

// The unit disc as one face of the given number of corners.
std::string DiscObj(int corners)
{
    std::string text;
    text.reserve(size_t(corners) * 40);
    char line[64];
    for (int i = 0; i < corners; ++i) {
        const double a = 2.0 * M_PI * i / corners;
        std::snprintf(line, sizeof(line), "v %.6f %.6f 0\n", std::cos(a), std::sin(a));
        text += line;
    }
    text += "f";
    for (int i = 1; i <= corners; ++i) text += " " + std::to_string(i);
    return text + "\n";
}

// An eight-pointed star (tips at radius 1 on the axes and diagonals, inner
// corners at 0.38 between them) as one face of the given number of corners:
// each of its 16 edges cut into as many pieces. Its notches lie outside it
// but inside the fan of its first corner.
std::string StarObj(int corners)
{
    std::string text;
    text.reserve(size_t(corners) * 40);
    char line[64];
    const int perEdge = corners / 16;
    for (int e = 0; e < 16; ++e) {
        const double a0 = M_PI / 2 + M_PI * e / 8, a1 = M_PI / 2 + M_PI * (e + 1) / 8;
        const double r0 = e % 2 ? 0.38 : 1.0, r1 = e % 2 ? 1.0 : 0.38;
        for (int k = 0; k < perEdge; ++k) {
            const double t = double(k) / perEdge;
            std::snprintf(line, sizeof(line), "v %.7f %.7f 0\n", (1 - t) * r0 * std::cos(a0) + t * r1 * std::cos(a1),
                          (1 - t) * r0 * std::sin(a0) + t * r1 * std::sin(a1));
            text += line;
        }
    }
    text += "f";
    for (int i = 1; i <= 16 * perEdge; ++i) text += " " + std::to_string(i);
    return text + "\n";
}

// A square whose one face names its four points over and over, as many
// corners in all.
std::string RepeatingSquareObj(int corners)
{
    std::string text = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf";
    text.reserve(size_t(corners) * 2 + 64);
    for (int i = 0; i < corners; ++i) text += i % 4 == 0 ? " 1" : i % 4 == 1 ? " 2" : i % 4 == 2 ? " 3" : " 4";
    return text + "\n";
}

} // namespace

// The same count of corners over four points, with the model smoothed so
// that its normals are made again on the GPU each frame: every corner's
// pass walked the whole list of its point's corners, 50,000 each, and the
// frame took many minutes without answering SIGTERM. The face is now kept
// as fans of a bounded size and a point lists each of its corners once, up
// to a bounded number; the frame comes and the log names the file and the
// face.
TEST(PlayerLargePolygonPeerGpuTest, AFaceRepeatingItsPointsIsSplitAndSmoothedWithinBounds)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
    document = ReplaceAll(document, "@MODEL@", "square.obj");
    for (const char* token : {"@X@", "@Y@"}) document = ReplaceAll(document, token, "0");
    // Smoothing draws the four points towards each other: the square is
    // scaled up to fill the frame.
    for (const char* token : {"@S@", "@SZ@"}) document = ReplaceAll(document, token, "4");
    const std::string culling = "<PRP name=\"Culling Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>";
    document = ReplaceAll(document, culling,
                          culling + "<PRP name=\"Smoothing Iterations\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
    ASSERT_NE(document.find("Smoothing Iterations"), std::string::npos);
    const std::string archive = ZipPlayerProject(
            folder, "square.zip", {{"Tessarine.script", document}, {"square.obj", RepeatingSquareObj(200000)}});
    PlayerProcess run;
    ASSERT_TRUE(run.Start({"+document", archive, "+automatedtesting", "1", folder.Disk("out"), "+width", "64",
                           "+height", "64", "+logfile", folder.Disk("player.log")},
                          folder.Disk("output.txt")));
    // The run takes a few seconds; the guard only keeps a hang from holding
    // the suite.
    const bool ended = run.WaitForEnd(30 * kSanitizerAllowance);
    const std::string output = ReadFile(folder.Disk("output.txt"));
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(run.TermSignal(), 0) << output;
    EXPECT_EQ(run.ExitCode(), 0) << output;
    ASSERT_TRUE(folder.Exists("out/square.png")) << output;
    EXPECT_GT(CoveredPixels(folder.Disk("out/square.png")).size(), 100u) << "the square is drawn";
    const std::string log = ReadFile(folder.Disk("player.log"));
    EXPECT_NE(log.find("1 faces of more than 1023 corners split into fans of at most 1023 in "), std::string::npos)
            << log;
    EXPECT_NE(log.find("square.obj; the first is the face of 200000 corners at line 5"), std::string::npos) << log;
}

TEST(PlayerLargePolygonPeerGpuTest, AFaceOfTwoHundredThousandCornersPlaysWithinBounds)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
    document = ReplaceAll(document, "@MODEL@", "disc.obj");
    for (const char* token : {"@X@", "@Y@"}) document = ReplaceAll(document, token, "0");
    for (const char* token : {"@S@", "@SZ@"}) document = ReplaceAll(document, token, "2");
    const std::string archive =
            ZipPlayerProject(folder, "disc.zip", {{"Tessarine.script", document}, {"disc.obj", DiscObj(200000)}});
    // The bound: the tables of 200,000 points of 256 neighbours each (200
    // MB) with their GPU copies, should anything build them, and the
    // player's own 230 MB. The run takes
    // about 5 s (10 s on a machine busy with other builds); the quadratic
    // build took most of a minute on a quiet machine. The time given here only
    // guards against a hang on a slow machine; bench/large_inputs measures it.
    PlayerProcess run;
    ASSERT_TRUE(run.Start({"+document", archive, "+automatedtesting", "1", folder.Disk("out"), "+width", "64",
                           "+height", "64", "+logfile", folder.Disk("player.log")},
                          folder.Disk("output.txt")));
    const bool ended = run.WaitForEnd(30 * kSanitizerAllowance);
    const std::string output = ReadFile(folder.Disk("output.txt"));
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(run.TermSignal(), 0) << output;
    EXPECT_EQ(run.ExitCode(), 0) << output;
    EXPECT_LT(run.PeakMegabytes(), 1200 * kSanitizerAllowance) << "peak " << run.PeakMegabytes() << " MB";
    const std::string png = folder.Disk("out/disc.png");
    ASSERT_TRUE(folder.Exists("out/disc.png")) << output;
    EXPECT_GT(CoveredPixels(png).size(), 100u) << "the disc is drawn";
    // Only drawn, the object builds no neighbour tables, so no point's
    // neighbours are cut at their limit (the unit tests of the tables check
    // the cut).
    EXPECT_EQ(ReadFile(folder.Disk("player.log")).find("a point has more than 256 neighbours"), std::string::npos)
            << output;
}

// A concave face of 200,000 corners, an eight-pointed star, is triangulated
// once, whole, into its own triangles: the frame shows the star's centre and
// its tips lit and its notches (outside the star, but inside the fans the
// face was once cut into around its first corner) the background; the log
// names the face.
TEST(PlayerLargePolygonPeerGpuTest, AConcaveFaceOfTwoHundredThousandCornersIsFilledByItsOwnTriangles)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
    document = ReplaceAll(document, "@MODEL@", "star.obj");
    for (const char* token : {"@X@", "@Y@"}) document = ReplaceAll(document, token, "0");
    for (const char* token : {"@S@", "@SZ@"}) document = ReplaceAll(document, token, "2");
    const std::string archive =
            ZipPlayerProject(folder, "star.zip", {{"Tessarine.script", document}, {"star.obj", StarObj(200000)}});
    PlayerProcess run;
    ASSERT_TRUE(run.Start({"+document", archive, "+automatedtesting", "1", folder.Disk("out"), "+width", "64",
                           "+height", "64", "+logfile", folder.Disk("player.log")},
                          folder.Disk("output.txt")));
    const bool ended = run.WaitForEnd(30 * kSanitizerAllowance);
    const std::string output = ReadFile(folder.Disk("output.txt"));
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(run.ExitCode(), 0) << output;
    ASSERT_TRUE(folder.Exists("out/star.png")) << output;
    const std::string png = folder.Disk("out/star.png");
    // The star's frame: the box of its covered pixels, its tips at the
    // box's edges.
    const auto covered = CoveredPixels(png);
    ASSERT_GT(covered.size(), 100u) << "the star is drawn";
    int x0 = 64, x1 = -1, y0 = 64, y1 = -1;
    for (const auto& [x, y] : covered) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0, radius = (y1 - y0 + 1) / 2.0;
    ASSERT_GT(radius, 8.0);
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    const auto lit = [&](double angle, double r) {
        const int x = int(std::floor(cx + r * radius * std::cos(angle))), y = int(std::floor(cy - r * radius * std::sin(angle)));
        for (const FramePixel& p : pixels)
            if (p.x == x && p.y == y) return !RgbNear(p.colour, {255, 0, 255}, 0);
        return false;
    };
    EXPECT_TRUE(lit(0.0, 0.0)) << "centre";
    for (int k = 0; k < 8; ++k) {
        const double tip = M_PI / 2 + M_PI * k / 4;
        EXPECT_TRUE(lit(tip, 0.8)) << "tip " << k;
        EXPECT_FALSE(lit(tip + M_PI / 8, 0.7)) << "notch after tip " << k;
    }
    EXPECT_NE(ReadFile(folder.Disk("player.log"))
                      .find("1 concave faces of more than 1023 corners split into their triangles in "),
              std::string::npos);
}
