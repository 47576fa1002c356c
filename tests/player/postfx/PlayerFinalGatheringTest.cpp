// "Final Gathering" in a played deferred document (64 x 36): a floor of
// albedo (0.8, 0.6, 0.4) with a small block on it, lit by one lamp on the
// block's left, gathered with shadow rays through the linked objects. The
// same document without the node is the reference of the unshadowed
// Lambert light (the deferred renderer lights the lamp the same way, without
// shadows): the gathered floor (its indirect light scaled to 0) matches it
// in the open, is black in the block's shadow, and pixels without a surface
// keep the background. A second document checks the indirect light alone:
// a white floor beside an orange wall lit from the side, against a CPU
// one-bounce reference of the gather; a GPU particle system linked to
// "Particle Nodes" holds a glowing green point in front of the floor's
// right part, and the floor around it gathers its light as well. A third
// puts a sheet where the block's top was: the floor in its shadow takes the
// sheet's cached light in place of the lamp's. A document's "Grid Shader"
// is said once to be of no use to the node's own octree.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace TessTest;

namespace {

// ---- A CPU one-bounce reference of the wall document's gathered light.
// The surfaces' light is spread over a 64^3 grid of the "Grid Bounds" box
// ([-1, 1]^3), boiled down to 16^3 cells and marched by cosine-spread rays
// (within about 57 degrees of the normal) from each pixel's floor point:
// eight steps of one cell from two cells out, the first covered cell's
// light seen, weighed 0.92 a step. Particles add their light and alpha to
// the fine voxel they lie in; a cell takes them over the voxels of a face,
// and a cell covered more than once shows the mean of what covers it.
namespace GatherReference {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    double operator[](int a) const { return a == 0 ? x : a == 1 ? y : z; }
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Unit(Vec3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Box {
    Vec3 centre, half, albedo;
};
// The wall document's objects and lamp.
const Box kWallBoxes[] = {{{0.04, 0, 0.72}, {0.91, 0.9, 0.15}, {1, 1, 1}},
                          {{-0.72, 0, -0.165}, {0.15, 0.9, 0.735}, {1, 0.5, 0.25}}};
const Vec3 kWallLamp{20, 0, 0.57};

// Whether the segment from p to q passes through a box.
bool Blocked(Vec3 p, Vec3 q)
{
    for (const Box& b : kWallBoxes) {
        double t0 = 0, t1 = 1;
        for (int a = 0; a < 3 && t0 <= t1; ++a) {
            const double d = q[a] - p[a], lo = b.centre[a] - b.half[a] - p[a], hi = b.centre[a] + b.half[a] - p[a];
            if (std::abs(d) < 1e-12) {
                if (lo > 0 || hi < 0) t1 = -1;
                continue;
            }
            t0 = std::max(t0, std::min(lo / d, hi / d));
            t1 = std::min(t1, std::max(lo / d, hi / d));
        }
        if (t0 <= t1) return true;
    }
    return false;
}

class GatherVolume {
public:
    static constexpr int kFine = 64, kCells = 16, kSpan = kFine / kCells;

    GatherVolume()
    {
        // Every face's points, their light leaving them (albedo x the lamp's
        // shadowed cosine), into the fine voxels.
        std::map<int, std::array<double, 5>> voxels; // light rgb, count, normal sum is below
        std::map<int, Vec3> normals;
        const double spacing = 1.0 / 160.0;
        for (const Box& b : kWallBoxes)
            for (int axis = 0; axis < 3; ++axis)
                for (int side = -1; side <= 1; side += 2) {
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    Vec3 n;
                    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = side;
                    const int nu = int(2 * b.half[u] / spacing), nv = int(2 * b.half[v] / spacing);
                    for (int i = 0; i < nu; ++i)
                        for (int j = 0; j < nv; ++j) {
                            double c[3] = {b.centre.x, b.centre.y, b.centre.z};
                            c[axis] += side * b.half[axis];
                            c[u] += -b.half[u] + (i + 0.5) * spacing;
                            c[v] += -b.half[v] + (j + 0.5) * spacing;
                            const Vec3 p{c[0], c[1], c[2]};
                            const Vec3 l = Unit(kWallLamp - p);
                            const double cosine = std::max(Dot(l, n), 0.0);
                            const bool lit = cosine > 0 && !Blocked(p + n * 0.01, kWallLamp);
                            int f[3];
                            for (int a = 0; a < 3; ++a) f[a] = std::clamp(int((p[a] + 1) / 2 * kFine), 0, kFine - 1);
                            const int key = (f[2] * kFine + f[1]) * kFine + f[0];
                            auto& voxel = voxels[key];
                            voxel[0] += lit ? b.albedo.x * cosine : 0;
                            voxel[1] += lit ? b.albedo.y * cosine : 0;
                            voxel[2] += lit ? b.albedo.z * cosine : 0;
                            voxel[3] += 1;
                            normals[key] = normals[key] + n;
                        }
                }
        for (const auto& [key, voxel] : voxels) {
            const int x = key % kFine, y = key / kFine % kFine, z = key / (kFine * kFine);
            Cell& cell = m_cells[((z / kSpan) * kCells + y / kSpan) * kCells + x / kSpan];
            cell.light = cell.light + Vec3{voxel[0], voxel[1], voxel[2]} * (1.0 / voxel[3]);
            cell.normal = cell.normal + normals[key] * (1.0 / voxel[3]);
            cell.occupied += 1;
        }
        for (Cell& cell : m_cells)
            if (cell.occupied > 0) {
                cell.light = cell.light * (1.0 / cell.occupied);
                cell.normal = cell.normal * (1.0 / cell.occupied);
                cell.coverage = std::min(cell.occupied / double(kSpan * kSpan), 1.0);
            }
    }

    // count particles of a colour and alpha at a world point.
    void AddParticles(Vec3 p, Vec3 colour, double alpha, int count)
    {
        int c[3];
        for (int a = 0; a < 3; ++a) c[a] = std::clamp(int((p[a] + 1) / 2 * kFine), 0, kFine - 1) / kSpan;
        Cell& cell = m_cells[(c[2] * kCells + c[1]) * kCells + c[0]];
        const double share = alpha * count / double(kSpan * kSpan);
        cell.particleLight = cell.particleLight + colour * share;
        cell.particleCoverage += share;
    }

    // The light a ray from a world point sees (the front side of surfaces
    // only: single-sheet scattering is 0 in the document).
    Vec3 Ray(Vec3 origin, Vec3 d) const
    {
        const Vec3 g = (origin + Vec3{1, 1, 1}) * 0.5, step = d * (1.0 / kCells);
        Vec3 colour;
        double alpha = 0, weight = 1;
        for (int k = 2; k < 10; ++k) {
            const Vec3 p = g + step * k;
            if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= 1 || p.y >= 1 || p.z >= 1) break;
            const Cell& c = m_cells[(int(p.z * kCells) * kCells + int(p.y * kCells)) * kCells + int(p.x * kCells)];
            Vec3 light = Dot(d, c.normal) <= 0 ? c.light * c.coverage : Vec3{};
            double covered = c.coverage + c.particleCoverage;
            if (covered > 0) {
                light = light + c.particleLight;
                if (covered > 1) {
                    light = light * (1 / covered);
                    covered = 1;
                }
                colour = colour + light * ((1 - alpha) * weight);
                alpha += (1 - alpha) * covered;
            }
            weight *= 0.92;
        }
        return alpha > 0 ? colour * (std::min(2 * alpha, 1.0) / alpha) : Vec3{};
    }

    // The mean over the gather's directions about the normal.
    Vec3 Gathered(Vec3 p, Vec3 n) const
    {
        const Vec3 up = std::abs(n.x) > 0.3 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        const Vec3 t = Unit(Cross(up, n)), b = Cross(n, t);
        Vec3 sum;
        const int steps = 48;
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) {
                const double r = std::sqrt((i + 0.5) / steps * 0.7), angle = (j + 0.5) / steps * 2 * M_PI;
                sum = sum + Ray(p, Unit(t * (r * std::cos(angle)) + b * (r * std::sin(angle)) + n * std::sqrt(1 - r * r)));
            }
        return sum * (1.0 / (steps * steps));
    }

private:
    struct Cell {
        Vec3 light, normal, particleLight;
        double coverage = 0, particleCoverage = 0;
        int occupied = 0;
    };
    std::vector<Cell> m_cells = std::vector<Cell>(kCells * kCells * kCells);
};

} // namespace GatherReference

class PlayerFinalGatheringGpuTest : public ::testing::Test {
protected:
    PlayedFrame Play(const std::string& name, const std::string& document)
    {
        std::string output;
        const std::string png = PlayToFrame(m_folder, name, document, 3, output);
        EXPECT_FALSE(png.empty()) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        EXPECT_EQ(output.find("shader error"), std::string::npos) << output;
        return ReadPlayedFrame(png);
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerFinalGatheringGpuTest, TheFloorIsLitInTheOpenAndDarkInTheBlocksShadow)
{
    // Two bounces run; with the indirect light scaled to 0 they add nothing
    // to the direct light.
    const std::string document =
            ReplaceAll(ReadPlayerData("postfx3d/final-gathering-floor.script"), "@BOUNCES@", "2");
    const std::string nodeLink = "<ChildLink guid=\"6f2b8d31-4c5e-4f60-8b7c-8d9e0fa10007\" subNodeId=\"\"/>";
    ASSERT_NE(document.find(nodeLink), std::string::npos);
    const PlayedFrame gathered = Play("gathered", document);
    const PlayedFrame plain = Play("plain", Replace(document, nodeLink, ""));
    ASSERT_EQ(gathered.width, 64);
    ASSERT_EQ(plain.width, 64);
    // The open floor, left of the block, near and far.
    for (const auto& [x, y] : {std::pair{12, 26}, std::pair{20, 26}, std::pair{28, 25}, std::pair{45, 27}}) {
        const Rgb lit = plain.At(x, y);
        EXPECT_GT(lit.r, 20) << x << "," << y;
        ExpectRgbNear(gathered.At(x, y), lit, 3, "open floor at " + std::to_string(x) + "," + std::to_string(y));
    }
    // The block's shadow on the floor to its right.
    for (const int x : {33, 35}) {
        EXPECT_GT(plain.At(x, 25).r, 60) << "unshadowed floor at " << x;
        ExpectRgbNear(gathered.At(x, 25), {0, 0, 0}, 2, "shadow at " + std::to_string(x));
    }
    // No surface: the background stays.
    ExpectRgbNear(gathered.At(2, 10), {0, 0, 102}, 1, "background");
    // The frame's height is no multiple of the gather's 8 x 8 groups: its
    // last rows (floor near the eye, lit 16 to 31 in red) are gathered
    // too, out to the last column; groups rounded down left them black.
    ASSERT_NE(gathered.height % 8, 0);
    for (const int x : {0, 20, gathered.width - 1})
        EXPECT_GT(gathered.At(x, gathered.height - 1).r, 10) << "last row at " << x;
}

TEST_F(PlayerFinalGatheringGpuTest, TheFloorUnderASheetTakesTheLightTheCacheGaveTheSheet)
{
    // The block becomes a plane sheet 0.95 above the floor (x in +-0.8, z
    // in -0.5 ... 2.5), no bounces. A floor point whose ray to the lamp
    // meets the sheet at h takes, in place of the lamp, the sheet's cached
    // direct light seen from below: single-sheet scattering (0.5) x the
    // cosine at h of the sheet's normal to the lamp x the sheet's albedo
    // (1), so the unshadowed floor of the plain frame times 0.5 cos(h).
    std::string document = ReplaceAll(ReadPlayerData("postfx3d/final-gathering-floor.script"), "@BOUNCES@", "0");
    const size_t block = document.find("name=\"Block\"");
    ASSERT_NE(block, std::string::npos);
    const size_t blockEnd = document.find("</Effect>", block);
    std::string sheet = document.substr(block, blockEnd - block);
    auto setting = [](const char* name, const char* value) {
        return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
    };
    for (const auto& [name, from, to] :
         {std::tuple{"Shape Type", "1", "2"}, std::tuple{"Position Y", "-1.2", "-0.5"}, std::tuple{"Size X", "0.25", "0.8"},
          std::tuple{"Size Y", "0.25", "1.5"}, std::tuple{"Size Z", "0.25", "1.5"}}) {
        ASSERT_NE(sheet.find(setting(name, from)), std::string::npos) << name;
        sheet = Replace(sheet, setting(name, from), setting(name, to));
    }
    sheet = Replace(sheet, setting("Shape Type", "2"), setting("Shape Type", "2") + setting("Axis", "1"));
    document = document.substr(0, block) + sheet + document.substr(blockEnd);
    const std::string nodeLink = "<ChildLink guid=\"6f2b8d31-4c5e-4f60-8b7c-8d9e0fa10007\" subNodeId=\"\"/>";
    const PlayedFrame gathered = Play("sheet-gathered", document);
    const PlayedFrame plain = Play("sheet-plain", Replace(document, nodeLink, ""));
    ASSERT_EQ(gathered.width, 64);
    ASSERT_EQ(plain.width, 64);

    // The camera at (0, 0, -10) with zoom 3.2 (57.6 pixels a unit at unit
    // distance); the floor's top at y = -1.45, the lamp at (-3, 1, 1). Rows
    // 24 to 27 hold the sheet's shadow; there the plain frame's light has
    // no highlight to speak of, and pixels it leaves darker than 20 (where
    // its lamp does not reach as the gather's does) are not compared.
    const double lamp[3] = {-3, 1, 1}, floorY = -1.45, sheetY = -0.5, margin = 0.06;
    int shaded = 0, open = 0, wrong = 0;
    for (int j = 24; j < 28; ++j)
        for (int i = 0; i < 64; ++i) {
            const double dx = (i + 0.5 - 32) / 57.6, dy = -(j + 0.5 - 18) / 57.6, t = floorY / dy;
            const double p[3] = {t * dx, floorY, -10 + t};
            if (std::abs(p[0]) > 7 || p[2] > 7) continue;
            // Pixels that show the sheet rather than the floor.
            const double seen = sheetY / dy;
            if (std::abs(seen * dx) < 0.8 + margin && std::abs(-10 + seen - 1.0) < 1.5 + margin) continue;
            const double s = (sheetY - p[1]) / (lamp[1] - p[1]);
            const double h[3] = {p[0] + s * (lamp[0] - p[0]), sheetY, p[2] + s * (lamp[2] - p[2])};
            const double ex = 0.8 - std::abs(h[0]), ez = 1.5 - std::abs(h[2] - 1.0);
            if (std::abs(ex) < margin || std::abs(ez) < margin) continue;
            const Rgb base = plain.At(i, j);
            if (base.r < 20) continue;
            Rgb want = base;
            if (ex > 0 && ez > 0) {
                const double l[3] = {lamp[0] - h[0], lamp[1] - h[1], lamp[2] - h[2]};
                const double cosine = l[1] / std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
                auto scaled = [&](int v) { return int(std::lround(v * 0.5 * cosine)); };
                want = {scaled(base.r), scaled(base.g), scaled(base.b)};
                ++shaded;
            } else {
                ++open;
            }
            const Rgb got = gathered.At(i, j);
            if (!RgbNear(got, want, std::max(3, int(0.08 * want.r))) && ++wrong <= 5)
                ADD_FAILURE() << "floor pixel " << i << "," << j << " is " << got << ", not " << want
                              << (ex > 0 && ez > 0 ? " (under the sheet)" : "");
        }
    EXPECT_GT(shaded, 20);
    EXPECT_GT(open, 80);
    // The four rows below the last whole 8 x 8 group (36 = 4 x 8 + 4) are
    // traced too: where the plain frame's lamp lights the floor there, so
    // does the gather (groups rounded down left those rows black).
    int lowRowsLit = 0;
    for (int j = 32; j < 36; ++j)
        for (int i = 0; i < 64; ++i) lowRowsLit += gathered.At(i, j).r > 5 && plain.At(i, j).r > 20 ? 1 : 0;
    EXPECT_GT(lowRowsLit, 100);
}

TEST_F(PlayerFinalGatheringGpuTest, TheFloorBesideALitWallGathersItsLightAsTheCpuReference)
{
    // Direct light off: the floor shows only the light bounced off the
    // orange wall on its left (the lamp grazes the floor). The camera at
    // z = -2 sees the floor (z = 0.57) face on; a patch of 4 x 12 pixels
    // is compared by its mean (the gather's noise, settled over 4 frames
    // of history, averages out within 12% or 5 levels).
    std::string output;
    const std::string png = PlayToFrame(m_folder, "wall", ReadPlayerData("postfx3d/final-gathering-wall.script"), 4, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    ASSERT_EQ(frame.width, 64);
    using GatherReference::Vec3;
    const GatherReference::GatherVolume volume;
    // The particle system's 64 particles sit on one point, green (0, 1, 0)
    // of emissiveness 5: (1 + 5) x green, alpha 1.
    GatherReference::GatherVolume glowing;
    glowing.AddParticles({0.81, 0.06, 0.31}, {0, 6, 0}, 1, 64);
    const double focal = 32.0 * 3.2 * 36.0 / 64.0, floorDistance = 2.57;
    // A patch's mean colour in the frame and in a reference.
    auto patch = [&](int left, int width, Vec3& gpu, Vec3& cpu, const GatherReference::GatherVolume& reference) {
        int count = 0;
        gpu = cpu = Vec3{};
        for (int y = 12; y < 24; ++y)
            for (int x = left; x < left + width; ++x) {
                const Rgb c = frame.At(x, y);
                gpu = gpu + Vec3{double(c.r), double(c.g), double(c.b)};
                const Vec3 p{(x + 0.5 - 32) / focal * floorDistance, -(y + 0.5 - 18) / focal * floorDistance, 0.57};
                // The box's front face is flat: its normal faces the camera.
                const Vec3 normal{0, 0, -1};
                cpu = cpu + reference.Gathered(p, normal) * 255.0;
                ++count;
            }
        gpu = gpu * (1.0 / count);
        cpu = cpu * (1.0 / count);
    };
    for (const int left : {22, 26, 30}) {
        Vec3 gpu, cpu;
        patch(left, 4, gpu, cpu, volume);
        SCOPED_TRACE("patch from x " + std::to_string(left));
        EXPECT_GT(cpu.x, 20.0);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(gpu[a], cpu[a], std::max(0.12 * cpu[a], 5.0)) << "channel " << a;
        // The wall's colour: red over green over blue.
        EXPECT_GT(gpu.x, gpu.y);
        EXPECT_GT(gpu.y, gpu.z);
    }
    // Around the particles (x 0.38 to 0.87) the floor turns green: well
    // above what the wall alone gives it (nothing there), and as the
    // reference with the particles has it.
    {
        const int left = 40;
        Vec3 gpu, cpu, wallOnly, unused;
        patch(left, 12, gpu, cpu, glowing);
        patch(left, 12, unused, wallOnly, volume);
        EXPECT_GT(gpu.y, wallOnly.y + 20.0);
        EXPECT_GT(gpu.y, gpu.x);
        // The glow of 64 particles on one point is the noisier gather:
        // within 15%.
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(gpu[a], cpu[a], std::max(0.15 * cpu[a], 5.0)) << "channel " << a;
    }
}

TEST_F(PlayerFinalGatheringGpuTest, ADocumentsGridShaderIsReportedOnceAsNotUsed)
{
    std::string document = ReplaceAll(ReadPlayerData("postfx3d/final-gathering-floor.script"), "@BOUNCES@", "0");
    const std::string settingsEnd = "</Settings>";
    const std::string bounces = "<PRP name=\"Num Bounces\"";
    ASSERT_NE(document.find(settingsEnd), std::string::npos);
    ASSERT_NE(document.find(bounces), std::string::npos);
    document = Replace(document, settingsEnd,
                       settingsEnd + "\n\t<ResourceManager numResources=\"1\">\n\t\t<Resource id=\"1\" "
                                     "classId=\"CB0D815D-6F29-48da-94B3-19DB42635E55\"><PropertyManager><GRP name=\"\" "
                                     "expand=\"0\"><PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" "
                                     "value=\"shaders\\push-points-deformer.fx\"/></GRP></PropertyManager></Resource>"
                                     "\n\t</ResourceManager>");
    document = Replace(document, bounces,
                       "<PRP name=\"Grid Shader\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>" + bounces);
    std::string output;
    const std::string effect = "shaders/push-points-deformer.fx";
    const std::string png = PlayFilesToFrame(
            m_folder, "grid-shader", {{"Tessarine.script", document}, {effect, ReadPlayerData(effect)}}, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    const std::string line = "node \"Final Gathering\": \"Grid Shader\" is not used: the node gathers through its "
                             "own triangle octree, which takes no grid effect";
    const size_t first = output.find(line);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(line, first + 1), std::string::npos) << "said once over three frames: " << output;
    // The node still gathers: the open floor left of the block is lit.
    EXPECT_GT(ReadPlayedFrame(png).At(20, 26).r, 20);
}

} // namespace
