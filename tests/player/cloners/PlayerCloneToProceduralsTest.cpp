// "Clone To Procedurals" played by the program
// (cloners/clone-to-procedurals.script), one run, one cloner a stretch of
// time, seen from (0, 0, -2.2) down z at zoom 3.2 over magenta. Each cloner
// clones a lit box (half-extents 1, 1, 1 unless said) into the cells of a
// 16 x 16 x 16 grid whose lowest corners lie within 0.1 of the surface of a
// procedural sphere (radius 0.5) below it, each clone scaled by the cell's
// coverage times 0.8 times the grid's cell:
//
//   frame 3   the grid over the cube -1..1 of the cloner
//   frame 9   the same with "Rotate Clones By Normals" on, of a flat box
//             (half-extent 0.25 along z): each clone's z axis follows the
//             sphere's normal at its cell
//   frame 15  the grid over the cube -1..1 of a "Bounding Box" null at
//             (0.45, -0.1, 0.05), scaled (0.8, 0.7, 0.75): the sphere's left
//             and top lie outside it
//   frame 21  the cloner's "Shader" a template of the document's own
//             (shaders/grown-procedural-band.fx) that grows the tree's
//             shape by 0.125
//
// And in this process, the first cloner's "Shader" (exposed as
// "band-shader") set to that template between two frames and back to none
// between the next two: each frame after a change shows the new template's
// band.
#include "PlayerTestSupport.h"

#include "fxbase/application/Document.h"
#include "player/DocumentPlayer.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr float kCpZoom = 3.2f, kCpDistance = 2.2f;
constexpr int kCpCells = 16;
constexpr int kCpBandFrame = 3, kCpTurnedFrame = 9, kCpBoxedFrame = 15, kCpGrownFrame = 21;
const char* const kCpTemplateFile = "shaders/grown-procedural-band.fx";

// A clone: its centre, half-extents along its axes and the axes (rows, in
// world space).
struct CpBox {
    float centre[3];
    float half[3];
    float axes[3][3];
};

// What a cloner of the document does, as the CPU places it.
struct CpCloner {
    float radius = 0.5f;
    // The grid's box: cell corner c maps to offset + scale x (2 c / 16 - 1).
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float boxHalf[3] = {1.0f, 1.0f, 1.0f};
    bool turned = false;
};

float CpSaturate(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

float CpDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The engine's clone rotation (pitch, heading), bank 0: Rx(pitch) x
// Ry(heading) in row-vector order.
void CpEulerAxes(float pitch, float heading, float axes[3][3])
{
    const float cx = std::cos(pitch), sx = std::sin(pitch), cy = std::cos(heading), sy = std::sin(heading);
    const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axes[i][j] = rx[i][0] * ry[0][j] + rx[i][1] * ry[1][j] + rx[i][2] * ry[2][j];
}

// The clones a CPU band test of the sphere's distance places: each cell's
// lowest corner p, the band's coverage there, the clone's half-extents (the
// box's times the grid's cell times coverage times 0.8) and, turned, the
// rotation (asin(-n.y), atan2(n.x, n.z)) of the field's normal n there,
// taken as the differences d(p - delta) - d(p + delta): -p / |p|.
std::vector<CpBox> CpClones(const CpCloner& cloner)
{
    std::vector<CpBox> boxes;
    for (int k = 0; k < kCpCells; ++k)
        for (int j = 0; j < kCpCells; ++j)
            for (int i = 0; i < kCpCells; ++i) {
                const int cell[3] = {i, j, k};
                CpBox b{};
                for (int a = 0; a < 3; ++a)
                    b.centre[a] = cloner.offset[a] + cloner.scale[a] * (float(cell[a]) / kCpCells * 2.0f - 1.0f);
                const float length = std::sqrt(CpDot(b.centre, b.centre));
                const float d = length - cloner.radius;
                const float coverage = CpSaturate((0.1f - d) * 100.0f) * CpSaturate((d + 0.1f) * 100.0f);
                if (!(coverage > 0.0f)) continue;
                for (int a = 0; a < 3; ++a)
                    b.half[a] = cloner.boxHalf[a] * cloner.scale[a] * coverage * 0.8f / kCpCells;
                if (cloner.turned) {
                    const float n[3] = {-b.centre[0] / length, -b.centre[1] / length, -b.centre[2] / length};
                    CpEulerAxes(std::asin(-n[1]), std::atan2(n[0], n[2]), b.axes);
                } else {
                    for (int a = 0; a < 3; ++a) b.axes[a][a] = 1.0f;
                }
                boxes.push_back(b);
            }
    return boxes;
}

// Whether the ray from the camera through the frame point (u, v) in pixels
// meets one of the boxes.
bool CpHits(const std::vector<CpBox>& boxes, float u, float v, int width, int height)
{
    const float nx = u / float(width) * 2.0f - 1.0f, ny = 1.0f - v / float(height) * 2.0f;
    const float dir[3] = {nx * float(width) / float(height) / kCpZoom, ny / kCpZoom, 1.0f};
    const float dirSquared = CpDot(dir, dir);
    for (const CpBox& b : boxes) {
        const float origin[3] = {-b.centre[0], -b.centre[1], -kCpDistance - b.centre[2]};
        // Rays that pass the box's bounding sphere miss it.
        const float along = CpDot(origin, dir);
        if (CpDot(origin, origin) - along * along / dirSquared > CpDot(b.half, b.half)) continue;
        float near = -1e30f, far = 1e30f;
        for (int a = 0; a < 3 && near <= far; ++a) {
            const float o = CpDot(origin, b.axes[a]), r = CpDot(dir, b.axes[a]);
            if (std::fabs(r) < 1e-12f) {
                if (std::fabs(o) > b.half[a]) far = -1e30f;
                continue;
            }
            const float t0 = (-b.half[a] - o) / r, t1 = (b.half[a] - o) / r;
            near = std::max(near, std::min(t0, t1));
            far = std::min(far, std::max(t0, t1));
        }
        if (near <= far && far > 0.0f) return true;
    }
    return false;
}

bool CpCovered(const PlayedFrame& frame, int x, int y) { return !RgbNear(frame.At(x, y), Rgb{255, 0, 255}, 24); }

// Pixels whose coverage differs from the boxes' where the pixel's centre
// and its four corners agree on it.
int CpMisses(const PlayedFrame& frame, const std::vector<CpBox>& boxes)
{
    int misses = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool expected = CpHits(boxes, x + 0.5f, y + 0.5f, frame.width, frame.height);
            bool edge = false;
            for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}})
                edge = edge || CpHits(boxes, x + u, y + v, frame.width, frame.height) != expected;
            if (edge) continue;
            if (CpCovered(frame, x, y) != expected) ++misses;
        }
    return misses;
}

std::vector<std::pair<std::string, std::string>> CpFiles()
{
    return {{"Tessarine.script", ReadPlayerData("cloners/clone-to-procedurals.script")},
            {kCpTemplateFile, ReadPlayerData(kCpTemplateFile)}};
}

TEST(PlayerCloneToProceduralsGpuTest, ClonesFillTheSpheresBandTurnedBoxedOrByTheDocumentsTemplate)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    std::string options;
    for (int also : {kCpBandFrame, kCpTurnedFrame, kCpBoxedFrame})
        options += " +automatedtestingalso " + std::to_string(also);
    const std::string last = PlayFilesToFrame(folder, "shell", CpFiles(), kCpGrownFrame, output, options);
    ASSERT_FALSE(last.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_EQ(output.find("procedural meshing is not available"), std::string::npos) << output;

    const CpCloner band;
    CpCloner larger, turned, unturned, boxed;
    larger.radius = 0.625f;
    turned.boxHalf[2] = 0.25f;
    turned.turned = true;
    unturned.boxHalf[2] = 0.25f;
    const float offset[3] = {0.45f, -0.1f, 0.05f}, scale[3] = {0.8f, 0.7f, 0.75f};
    std::copy(offset, offset + 3, boxed.offset);
    std::copy(scale, scale + 3, boxed.scale);
    const struct {
        int frame;
        const char* what;
        CpCloner shown;
        // What the frame would show with the setting ignored (for the
        // first, another band: a sphere a cell larger).
        CpCloner ignored;
    } cases[] = {
            {kCpBandFrame, "the band", band, larger},
            {kCpTurnedFrame, "turned along the normal", turned, unturned},
            {kCpBoxedFrame, "the bounding box's grid", boxed, band},
            {kCpGrownFrame, "the document's template", larger, band},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string png =
                c.frame == kCpGrownFrame ? last : folder.Disk("out-shell/shell-" + std::to_string(c.frame) + ".png");
        const PlayedFrame frame = ReadPlayedFrame(png);
        ASSERT_GT(frame.width, 0);
        int covered = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) covered += CpCovered(frame, x, y) ? 1 : 0;
        EXPECT_GT(covered, 50) << "clones are drawn";
        EXPECT_EQ(CpMisses(frame, CpClones(c.shown)), 0);
        EXPECT_GT(CpMisses(frame, CpClones(c.ignored)), 10);
    }
}

TEST(PlayerCloneToProceduralsGpuTest, AChangedShaderTakesEffectAtTheNextFrame)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string archive = ZipPlayerProject(folder, "change.zip", CpFiles());
    // Frames 2 and 3 are written on the way to frame 4; frames count from 0.
    const std::vector<std::string> args = {"tessarine-player",
                                           "+document",
                                           archive,
                                           "+nosetup",
                                           "1",
                                           "+width",
                                           "64",
                                           "+height",
                                           "64",
                                           "+automatedtesting",
                                           "4",
                                           folder.Disk("out"),
                                           "+automatedtestingalso",
                                           "2",
                                           "+automatedtestingalso",
                                           "3"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Tessarine::Corvel::Client client;
    ASSERT_TRUE(client.Init(Tessarine::FXApplication::ArgumentVector(int(argv.size()), argv.data()))
                && client.OpenProjectFile() && client.CreateRenderDevice() && client.LoadDocument() == 1);
    Tessarine::FXApplication::DocumentPlayer* player = client.FindPlayer(1);
    ASSERT_NE(player, nullptr);
    player->WarmUp();
    auto frame = [&] {
        player->AdvanceClock();
        player->UpdateAndRender();
    };
    Tessarine::FXBase::Document* document = player->m_document;
    const int32_t shader = document->FindExposedPropertyIndex("band-shader");
    ASSERT_GE(shader, 0);
    for (int i = 0; i < 3; ++i) frame(); // frames 0 to 2: the class's template
    EXPECT_TRUE(document->SetExposedResourceText(shader, "1"));
    frame(); // frame 3: the document's
    EXPECT_TRUE(document->SetExposedResourceText(shader, "0"));
    frame(); // frame 4: the class's again
    client.Shutdown();

    CpCloner grown;
    grown.radius = 0.625f;
    const std::vector<CpBox> band = CpClones(CpCloner{}), grownBand = CpClones(grown);
    const struct {
        const char* file;
        const std::vector<CpBox>& shown;
        const std::vector<CpBox>& other;
    } frames[] = {{"out/change-2.png", band, grownBand},
                  {"out/change-3.png", grownBand, band},
                  {"out/change.png", band, grownBand}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.file);
        const PlayedFrame played = ReadPlayedFrame(folder.Disk(f.file));
        ASSERT_GT(played.width, 0);
        EXPECT_EQ(CpMisses(played, f.shown), 0);
        EXPECT_GT(CpMisses(played, f.other), 10);
    }
}

} // namespace
