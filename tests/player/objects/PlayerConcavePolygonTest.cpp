// The peers' concave polygon (assimp-testmodels' OBJ/concave_polygon.obj,
// copied into the project as the run starts): one face of 66 corners that
// walks a thin ring's outer circle, crosses to the inner one along a slit
// and walks it back, naming the slit's two points twice. Played through an
// "FBX Scene" in an "Imported 3D Scene" (frame 0) and as a "3D Object"
// (frame 31) before the same camera, on a 128 x 72 frame (at 64 x 36 the
// ring is under a pixel wide), each frame draws the ring: its cover is the
// ring's share of the disc it spans, and the hole stays empty. The library
// refused the whole mesh for the repeated points and the engine filled the
// face as a fan, a full disc (1,944 pixels where the ring covers 275). In
// the same run an "FBX Scene" of a quad that names a corner twice in a row
// is cleaned, and the log says so.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const char* const kConcavePolygon = "/usr/share/assimp/models/OBJ/concave_polygon.obj";

// A quad whose face names its second point twice in a row, and a triangle.
const char* const kRepeats = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 2 3 4\nf 1 2 3\n";

// The face's area over the area of the disc its outer circle bounds (the
// face's farthest points from its centre), in the plane x = const the file
// puts it in.
double RingShareOfDisc(const std::string& obj)
{
    std::vector<std::pair<double, double>> points;
    std::vector<int> face;
    std::istringstream lines(obj);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            double x = 0, y = 0, z = 0;
            words >> x >> y >> z;
            points.emplace_back(y, z);
        } else if (tag == "f") {
            std::string corner;
            while (words >> corner) face.push_back(std::stoi(corner) - 1);
        }
    }
    if (points.empty() || face.size() < 3) return 0.0;
    double area = 0.0, cy = 0.0, cz = 0.0;
    for (const auto& [y, z] : points) {
        cy += y / double(points.size());
        cz += z / double(points.size());
    }
    double outer = 0.0;
    for (size_t i = 0; i < face.size(); ++i) {
        const auto& a = points[size_t(face[i])];
        const auto& b = points[size_t(face[(i + 1) % face.size()])];
        area += a.first * b.second - b.first * a.second;
        outer = std::max(outer, std::hypot(a.first - cy, a.second - cz));
    }
    return std::fabs(area) * 0.5 / (M_PI * outer * outer);
}

struct RingCover {
    int count = 0;
    int width = 0, height = 0; // of the covered pixels' box
    bool centreCovered = false;
};

RingCover MeasureRing(const std::string& png)
{
    RingCover cover;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    const std::vector<std::pair<int, int>> covered = CoveredPixels(png);
    for (const auto& [x, y] : covered) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    cover.count = int(covered.size());
    if (cover.count == 0) return cover;
    cover.width = maxX - minX + 1;
    cover.height = maxY - minY + 1;
    // The hole's middle: the 3 x 3 pixels around the box's centre.
    const int cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (const auto& [x, y] : covered) cover.centreCovered |= std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1;
    return cover;
}

} // namespace

TEST(PlayerConcavePolygonPeerGpuTest, TheRingOfOneFaceThatTouchesItselfIsDrawnAsARingOnBothRoads)
{
    const std::string obj = ReadFile(kConcavePolygon);
    ASSERT_FALSE(obj.empty()) << kConcavePolygon << " (assimp-testmodels) is missing";
    // About 0.15 of the disc.
    const double share = RingShareOfDisc(obj);
    ASSERT_GT(share, 0.1);
    ASSERT_LT(share, 0.2);

    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string document = ReadPlayerData("objects/concave-ring.script");
    const std::string last = PlayFilesToFrame(
            folder, "ring", {{"Tessarine.script", document},
                     {"scenes/concave_polygon.obj", obj},
                     {"scenes/repeats.obj", kRepeats}}, 31, output,
            " +automatedtestingalso 0 +width 128 +height 128");
    ASSERT_FALSE(last.empty()) << output;
    ASSERT_TRUE(folder.Exists("out-ring/ring-0.png")) << output;
    const struct {
        const char* road;
        std::string png;
    } frames[] = {{"FBX Scene", folder.Disk("out-ring/ring-0.png")}, {"3D Object", last}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.road);
        const RingCover cover = MeasureRing(frame.png);
        // The ring fills most of the frame.
        ASSERT_GE(cover.width, 40) << output;
        ASSERT_GE(cover.height, 40) << output;
        // The disc the covered pixels span, projected (an ellipse through
        // their box), and the ring's share of it; a fan covers the whole
        // disc, seven times as much.
        const double disc = M_PI * 0.25 * cover.width * cover.height;
        const double expected = share * disc;
        EXPECT_GT(cover.count, 0.6 * expected) << "disc " << disc << "\n" << output;
        EXPECT_LT(cover.count, 1.5 * expected) << "disc " << disc << "\n" << output;
        EXPECT_FALSE(cover.centreCovered) << output;
    }
    // The quad that repeats a corner is cleaned, and the log says so.
    EXPECT_NE(output.find("scenes\\repeats.obj: Triangulating mesh \"default\": polygons cleaned of a corner "
                          "repeated in a row: 1;"),
              std::string::npos)
            << output;
    EXPECT_EQ(output.find("unable to load"), std::string::npos) << output;
}
