// Large meshes played through the real program as a "3D Object": a binary
// FBX of a triangulated grid written by the test (tests/tools/
// fbx_large_grid.py), smoothed so that its normals, corner normals and
// tangents are made again on the GPU every frame. A pass over more elements
// than one dispatch covers used to be refused ("... exceeds 4194240: not
// run") and the mesh drew without its normals; it now runs in pieces. The
// run lowers the elements of one dispatch (TESS_TEST_DISPATCH_ELEMENTS) so
// that a mesh of 20,000 triangles needs as many pieces as one of millions
// would, and its frame is the frame of a run in one piece. A mesh beyond
// the memory budget of one mesh (lowered by TESS_TEST_MESH_BUDGET) is
// refused with a record naming its size and the budget, and the player
// plays on.
#include "PlayerTestSupport.h"

#include "support/Command.h"
#include "support/HeldProcessors.h"
#include "support/MddBytes.h"
#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct LargeMeshRun {
    std::string frame;
    std::string log;
    std::string output;
    bool ended = false;
    int exitCode = -1;
    long peakMegabytes = 0;
};

class PlayerLargeMeshGpuTest : public ::testing::Test {
protected:
    // A project showing the grid of about `triangles` triangles, smoothed;
    // with `border`, its edges drawn as lines of which only the border
    // (the edges of one polygon) shows; with `compress`, its arrays stored
    // deflated (at zlib's `level`); with `normals`, its normals by polygon
    // vertex stored in the file.
    std::string Project(const std::string& name, int triangles, bool border = false, bool compress = false,
                        int level = 1, bool normals = false)
    {
        const std::string deflated = (compress ? " --compress --level " + std::to_string(level) : std::string())
                                     + (normals ? " --normals" : "");
        return GridProject(name, std::to_string(triangles) + deflated, GridDocument(name + ".fbx", border));
    }

    // A project showing the grid the grid tool makes with `options`, shown
    // by `document`.
    std::string GridProject(const std::string& name, const std::string& options, const std::string& document)
    {
        const std::string model = m_folder.Disk(name + ".fbx");
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/fbx_large_grid.py " +
                             ShellQuote(model) + " " + options + " > /dev/null"),
                  0);
        return ZipPlayerProject(m_folder, name + ".zip",
                                {{"Tessarine.script", document}, {name + ".fbx", ReadFile(model)}});
    }

    // The same project over an OBJ grid spanning [-1, 1] in x and y of
    // `side` by `side` squares, each two triangles.
    std::string ObjProject(const std::string& name, int side)
    {
        std::string obj;
        obj.reserve(size_t(side + 1) * size_t(side + 1) * 28 + size_t(side) * size_t(side) * 2 * 24);
        for (int y = 0; y <= side; ++y)
            for (int x = 0; x <= side; ++x)
                obj += "v " + std::to_string(2.0f * float(x) / float(side) - 1.0f) + " " +
                       std::to_string(2.0f * float(y) / float(side) - 1.0f) + " 0\n";
        const auto at = [side](int x, int y) { return std::to_string(y * (side + 1) + x + 1); };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                obj += "f " + at(x, y) + " " + at(x + 1, y) + " " + at(x + 1, y + 1) + "\n";
                obj += "f " + at(x, y) + " " + at(x + 1, y + 1) + " " + at(x, y + 1) + "\n";
            }
        return ZipPlayerProject(m_folder, name + ".zip",
                                {{"Tessarine.script", GridDocument(name + ".obj", false)}, {name + ".obj", obj}});
    }

    // The same grid as a LightWave object: one layer, its points and its
    // triangles.
    std::string LwoProject(const std::string& name, int side)
    {
        std::string body;
        const auto u2 = [&body](uint32_t v) { body += {char(v >> 8), char(v)}; };
        const auto u4 = [&](uint32_t v) { u2(v >> 16), u2(v & 0xFFFF); };
        const auto f4 = [&](float v) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            u4(bits);
        };
        // Point numbers past 0xFF00 take four bytes, flagged in the first.
        const auto vx = [&](uint32_t v) { v < 0xFF00 ? u2(v) : u4(0xFF000000u | v); };
        const auto chunk = [&](const char* id, const std::function<void()>& fill) {
            body += id;
            const size_t at = body.size();
            u4(0);
            fill();
            const uint32_t size = uint32_t(body.size() - at - 4);
            for (int k = 0; k < 4; ++k) body[at + size_t(k)] = char(size >> (24 - 8 * k));
            if (size % 2) body += '\0';
        };
        chunk("LAYR", [&] {
            u2(0), u2(0), f4(0), f4(0), f4(0);
            body += std::string("grid\0\0", 6);
        });
        chunk("PNTS", [&] {
            for (int y = 0; y <= side; ++y)
                for (int x = 0; x <= side; ++x)
                    f4(2.0f * float(x) / float(side) - 1.0f), f4(2.0f * float(y) / float(side) - 1.0f), f4(0);
        });
        chunk("POLS", [&] {
            body += "FACE";
            const auto at = [side](int x, int y) { return uint32_t(y * (side + 1) + x); };
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    u2(3), vx(at(x, y)), vx(at(x + 1, y + 1)), vx(at(x + 1, y));
                    u2(3), vx(at(x, y)), vx(at(x, y + 1)), vx(at(x + 1, y + 1));
                }
        });
        std::string file = "FORM";
        const uint32_t size = uint32_t(body.size() + 4);
        for (int k = 0; k < 4; ++k) file += char(size >> (24 - 8 * k));
        file += "LWO2" + body;
        return ZipPlayerProject(m_folder, name + ".zip",
                                {{"Tessarine.script", GridDocument(name + ".lwo", false)}, {name + ".lwo", file}});
    }

    // The document showing the named model, smoothed unless `smoothed` is
    // false; with `border`, its edges drawn as lines of which only the
    // border shows.
    static std::string GridDocument(const std::string& model, bool border, bool smoothed = true)
    {
        std::string document = ReadFile(TessTest::TestDataDir() + "/fwdfx/object-node.script");
        document = ReplaceAll(document, "@MODEL@", model);
        for (const char* token : {"@X@", "@Y@"}) document = ReplaceAll(document, token, "0");
        for (const char* token : {"@S@", "@SZ@"}) document = ReplaceAll(document, token, "1.5");
        if (!smoothed) return document;
        const std::string culling = "<PRP name=\"Culling Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>";
        document = ReplaceAll(document, culling,
                              culling +
                                  "<PRP name=\"Smoothing Iterations\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
        EXPECT_NE(document.find("Smoothing Iterations"), std::string::npos);
        if (border) {
            const std::string end = "</GRP>\n\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n\t\t</Layer>";
            EXPECT_NE(document.find(end), std::string::npos);
            document = ReplaceAll(
                document, end,
                "</GRP><GRP name=\"Lines\">"
                "<PRP name=\"Lines Visible\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0,1,0,1\"/>"
                "<PRP name=\"Blend Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
                "<PRP name=\"Show Silhouette Lines\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
                "<PRP name=\"Show Other Lines\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
                "<PRP name=\"Show Unshared Lines\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>" +
                    end);
        }
        return document;
    }

    // Plays the project to its first frame under the run's own name.
    LargeMeshRun Play(const std::string& archive, const std::string& run)
    {
        PlayerProcess player;
        LargeMeshRun result;
        EXPECT_TRUE(player.Start({"+document", archive, "+automatedtesting", "1", m_folder.Disk("out-" + run), "+width",
                                  "64", "+height", "64", "+logfile", m_folder.Disk(run + ".log")},
                                 m_folder.Disk(run + ".txt")));
        result.ended = player.WaitForEnd(60 * kSanitizerAllowance);
        result.exitCode = player.ExitCode();
        result.peakMegabytes = player.PeakMegabytes();
        result.output = ReadFile(m_folder.Disk(run + ".txt"));
        result.log = ReadFile(m_folder.Disk(run + ".log"));
        const std::string stem = archive.substr(archive.rfind('/') + 1, archive.size() - archive.rfind('/') - 5);
        const std::string png = "out-" + run + "/" + stem + ".png";
        if (m_folder.Exists(png)) result.frame = m_folder.Disk(png);
        return result;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

// A sphere of 24 slices and 12 stacks (266 points, 528 triangles) as an OBJ
// of points and faces, and its points as the rows of a point cache.
struct CacheSphere {
    std::string obj;
    std::vector<float> points;
};

CacheSphere MakeCacheSphere()
{
    const int slices = 24, stacks = 12;
    const float pi = 3.14159265f;
    CacheSphere sphere;
    auto point = [&](float x, float y, float z) {
        sphere.obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        sphere.points.insert(sphere.points.end(), {x, y, z});
    };
    point(0, 1, 0);
    for (int s = 1; s < stacks; ++s)
        for (int k = 0; k < slices; ++k) {
            const float theta = pi * float(s) / float(stacks), phi = 2 * pi * float(k) / float(slices);
            point(std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta));
        }
    point(0, -1, 0);
    const int south = 2 + (stacks - 1) * slices; // OBJ numbers from 1
    auto at = [&](int s, int k) { return s == 0 ? 1 : s == stacks ? south : 2 + (s - 1) * slices + k % slices; };
    auto face = [&](std::initializer_list<int> corners) {
        sphere.obj += "f";
        for (int c : corners) sphere.obj += " " + std::to_string(c);
        sphere.obj += "\n";
    };
    for (int s = 0; s < stacks; ++s)
        for (int k = 0; k < slices; ++k) {
            if (s == 0) face({at(0, k), at(1, k), at(1, k + 1)});
            else if (s == stacks - 1) face({at(s, k), at(stacks, k), at(s, k + 1)});
            else face({at(s, k), at(s + 1, k), at(s + 1, k + 1), at(s, k + 1)});
        }
    return sphere;
}

// The sphere's document: the OBJ and its point cache (sphere.obj,
// sphere.mdd) shown by a 3D object node, lit by a point lamp before it, up
// and to the left.
std::string LitSphereDocument()
{
    std::string document = ReadPlayerData("mdd-object.script");
    document = ReplaceAll(document, "quad.obj", "sphere.obj");
    document = ReplaceAll(document, "quad.mdd", "sphere.mdd");
    const std::string lampGuid = "5d1c0e2a-6b3a-4f70-8c21-2a3b4c5d6e7f";
    const std::string firstChild = "<ChildLink guid=\"5d1c0e2a-6b3a-4f70-8c21-2a3b4c5d6e72\" subNodeId=\"\"/>";
    const std::string layerEnd = "\t\t</Layer>";
    EXPECT_NE(document.find(firstChild), std::string::npos);
    document = ReplaceAll(document, firstChild, firstChild + "<ChildLink guid=\"" + lampGuid + "\" subNodeId=\"\"/>");
    document = ReplaceAll(
        document, layerEnd,
        "<Effect classId=\"D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6\" name=\"Lamp\" guid=\"" + lampGuid +
            "\" rect=\"0 0 130 22\"><Time><Segment start=\"0\" end=\"1000\"/></Time><PropertyManager>"
            "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"-3\"/>"
            "<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"2\"/>"
            "<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" value=\"-5\"/></GRP>"
            "<GRP name=\"Attributes\"><PRP name=\"Light Type\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
            "<PRP name=\"Inner Attenuation Distance\" propertyType=\"1\" numChannels=\"1\" value=\"20\"/>"
            "<PRP name=\"Attenuation Distance\" propertyType=\"1\" numChannels=\"1\" value=\"30\"/></GRP>"
            "</PropertyManager></Effect>\n" +
            layerEnd);
    return document;
}

// The frame's lit pixels shade the sphere: brightest less darkest.
int ShadingRange(const std::string& png)
{
    int brightest = 0, darkest = 255 * 3;
    const PlayedFrame frame = ReadPlayedFrame(png);
    for (const auto& [x, y] : CoveredPixels(png)) {
        const Rgb c = frame.At(x, y);
        brightest = std::max(brightest, c.r + c.g + c.b);
        darkest = std::min(darkest, c.r + c.g + c.b);
    }
    return brightest - darkest;
}

} // namespace

// The grid's edges are drawn too, as lines of which only the border shows:
// which edges are border edges the line stage finds by the edge's
// primitive id. Drawn in pieces (TESS_TEST_DRAW_PRIMITIVES), the surfaces
// and the edge list each take many draws, and the ids of every piece but
// the first would name the first piece's edges: the frame would show
// other lines.
// The warm-up's repeats trim such draws to one primitive and make them in
// one call; run whole (TESSARINE_WARMUP_WHOLE_DRAWS=1) they are drawn in
// pieces: the frames are the same.
TEST_F(PlayerLargeMeshGpuTest, PassesOverMoreElementsThanOneDispatchDrawTheFrameOfOneDispatch)
{
    const std::string archive = Project("grid", 20000, true);
    LargeMeshRun whole = Play(archive, "whole");
    LargeMeshRun pieces, draws;
    {
        // About 60,000 corners and 10,000 points: pieces of 1,024 elements.
        // The mesh's records are made in four parts too, as a mesh of
        // millions of polygons is.
        ScopedEnv limit("TESS_TEST_DISPATCH_ELEMENTS", "1024");
        ScopedEnv parts("TESS_TEST_RECORD_PART", "2000");
        pieces = Play(archive, "pieces");
    }
    LargeMeshRun wholeWarmUp;
    {
        // 20,000 triangles and about 30,000 edges: draws of 1,000.
        ScopedEnv limit("TESS_TEST_DRAW_PRIMITIVES", "1000");
        draws = Play(archive, "draws");
        ScopedEnv warmUp("TESSARINE_WARMUP_WHOLE_DRAWS", "1");
        wholeWarmUp = Play(archive, "draws-whole-warm-up");
    }
    for (const LargeMeshRun* run : {&whole, &pieces, &draws, &wholeWarmUp}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        EXPECT_GT(CoveredPixels(run->frame).size(), 100u) << "the grid is drawn";
        for (const char* fault : {"exceeds", "not available", "not run", "Quit requested"})
            EXPECT_EQ(run->log.find(fault), std::string::npos) << fault << "\n" << run->log;
    }
    int border = 0;
    for (const FramePixel& p : ReadFramePixels(whole.frame))
        border += p.colour.g > 200 && p.colour.r < 60 && p.colour.b < 60 ? 1 : 0;
    EXPECT_GT(border, 20) << "the border lines are drawn";
    EXPECT_EQ(ReadFile(pieces.frame), ReadFile(whole.frame)) << "the frames of the dispatches differ";
    EXPECT_EQ(ReadFile(draws.frame), ReadFile(whole.frame)) << "the frames of the draws differ";
    EXPECT_EQ(ReadFile(wholeWarmUp.frame), ReadFile(whole.frame)) << "the frames after the whole warm-up differ";
}

// The grid's points and polygon list stored deflated (each over a
// megabyte, inflated ahead on the read's workers and kept in the blocks
// they were inflated into, the points widened there) draw the frame of the
// same grid stored plain (its arrays copied out of the archive's entry on
// the reading thread).
TEST_F(PlayerLargeMeshGpuTest, AGridStoredDeflatedDrawsTheFrameOfTheGridStoredPlain)
{
    const LargeMeshRun plain = Play(Project("plain", 100000), "plain");
    const LargeMeshRun deflated = Play(Project("deflated", 100000, false, true), "deflated");
    for (const LargeMeshRun* run : {&plain, &deflated}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        for (const char* fault : {"read with error", "unable to load", "corrupted"})
            EXPECT_EQ(run->log.find(fault), std::string::npos) << fault << "\n" << run->log;
        // The layer's stores of the grid go with their pages at the end.
        EXPECT_NE(run->log.find("Teardown gave back the pages of"), std::string::npos) << run->log;
    }
    EXPECT_GT(CoveredPixels(plain.frame).size(), 100u) << "the grid is drawn";
    EXPECT_EQ(ReadFile(deflated.frame), ReadFile(plain.frame)) << "the deflated grid's frame differs";
}

// The grid's normals by polygon vertex a deflate stream of over 4 MB (of
// stored blocks), read where it lies in the archive entry's memory (an entry
// of 6 MB, read ahead and checked in parts): the long array is inflated on a
// thread of its own, begun before the read's workers, its stream copied for
// it in parts; the grid draws the frame of the same grid stored plain. On
// two processors (no worker beside the long array's thread) a worker takes
// the arrays the reads have not begun once the long one is done: the same
// frame again.
TEST_F(PlayerLargeMeshGpuTest, AGridWithALongDeflatedArrayDrawsTheFrameOfTheGridStoredPlain)
{
    const LargeMeshRun plain = Play(Project("plain", 64000, false, false, 1, true), "plain");
    const std::string project = Project("deflated", 64000, false, true, 0, true);
    const LargeMeshRun deflated = Play(project, "deflated");
    const LargeMeshRun two = [&] {
        LargeMeshRun run;
        RunHeldToProcessors(2, [&] { run = Play(project, "two"); });
        return run;
    }();
    for (const LargeMeshRun* run : {&plain, &deflated, &two}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        for (const char* fault : {"read with error", "unable to load", "unable to unzip", "corrupted"})
            EXPECT_EQ(run->log.find(fault), std::string::npos) << fault << "\n" << run->log;
    }
    EXPECT_GT(CoveredPixels(plain.frame).size(), 100u) << "the grid is drawn";
    EXPECT_EQ(ReadFile(deflated.frame), ReadFile(plain.frame)) << "the deflated grid's frame differs";
    EXPECT_EQ(ReadFile(two.frame), ReadFile(plain.frame)) << "the deflated grid's frame on two processors differs";
}

// A project's grid in an entry of some 5 MB deflated, encrypted as projects
// are: read ahead, it is given to the FBX reader while it is still being
// decrypted and inflated, and read as it comes. Intact, it draws the grid;
// damaged near its end, after the reader began, the model is refused with
// the archive's reason alone (not with the reader's view of the bytes it
// had).
TEST_F(PlayerLargeMeshGpuTest, AGridReadAsItsEntryIsInflatedDrawsAndItsDamageIsTheArchivesToSay)
{
    const std::string archive = Project("grid", 240000, false, true, 1, true);
    std::string bytes = ReadFile(archive);
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    ASSERT_GT(central, size_t(4) << 20) << "the entry is read as it is inflated only from 4 MiB on";
    bytes[central - 100] ^= 0x40;
    m_folder.Write("damaged/grid.zip", bytes);
    const LargeMeshRun whole = Play(archive, "whole");
    const LargeMeshRun damaged = Play(m_folder.Disk("damaged/grid.zip"), "damaged");
    ASSERT_TRUE(whole.ended) << whole.output;
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    ASSERT_FALSE(whole.frame.empty()) << whole.output;
    for (const char* fault : {"read with error", "unable to load", "unable to unzip", "corrupted"})
        EXPECT_EQ(whole.log.find(fault), std::string::npos) << fault << "\n" << whole.log;
    EXPECT_GT(CoveredPixels(whole.frame).size(), 100u) << "the grid is drawn";
    ASSERT_TRUE(damaged.ended) << damaged.output;
    EXPECT_NE(damaged.log.find("unable to unzip file to stream: grid.fbx: its data does not inflate to its stated size "
                               "and checksum: the entry is damaged, or the password is wrong"),
              std::string::npos)
            << damaged.log;
    for (const char* fault : {"read with error", "corrupted", "Unable to open file", "the file cannot be opened"})
        EXPECT_EQ(damaged.log.find(fault), std::string::npos) << fault << "\n" << damaged.log;
}

// A grid of 131,769 quads (with its edges, as Blender writes them, which
// the library then makes again for the triangles) is cut into triangles by
// the FBX library in ranges of polygons side by side: its frame is the
// frame of the same grid stored as those triangles, which the library takes
// as they are.
TEST_F(PlayerLargeMeshGpuTest, AGridOfQuadsDrawsTheFrameOfItsTriangles)
{
    const std::string cells = std::to_string(2 * 363 * 363);
    const LargeMeshRun quads =
        Play(GridProject("quads", cells + " --quads", GridDocument("quads.fbx", false, false)), "quads");
    const LargeMeshRun split =
        Play(GridProject("split", cells + " --split", GridDocument("split.fbx", false, false)), "split");
    for (const LargeMeshRun* run : {&quads, &split}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        for (const char* fault : {"read with error", "unable to load", "Triangulating mesh"})
            EXPECT_EQ(run->log.find(fault), std::string::npos) << fault << "\n" << run->log;
    }
    EXPECT_GT(CoveredPixels(quads.frame).size(), 100u) << "the grid is drawn";
    EXPECT_EQ(ReadFile(quads.frame), ReadFile(split.frame)) << "the quads' frame differs from their triangles'";
}

// A grid whose load gives back its sources' pages while it fills its fresh
// stores: the stores take the pages given back (moved in and zeroed rather
// than freed and faulted in afresh), and the frame is the one drawn with
// every store over fresh pages.
TEST_F(PlayerLargeMeshGpuTest, AGridWhoseStoresTakeThePagesItsSourcesGaveBackDrawsTheFrameOfFreshPages)
{
    const std::string archive = Project("grid", 240000, false, false, 1, true);
    const LargeMeshRun kept = Play(archive, "kept");
    const LargeMeshRun fresh = [&] {
        ScopedEnv off("TESS_TEST_KEPT_PAGES", "0");
        return Play(archive, "fresh");
    }();
    for (const LargeMeshRun* run : {&kept, &fresh}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        for (const char* fault : {"read with error", "unable to load", "corrupted"})
            EXPECT_EQ(run->log.find(fault), std::string::npos) << fault << "\n" << run->log;
    }
    EXPECT_NE(kept.log.find("Fresh stores took "), std::string::npos) << kept.log;
    EXPECT_EQ(fresh.log.find("Fresh stores took "), std::string::npos) << fresh.log;
    EXPECT_GT(CoveredPixels(kept.frame).size(), 100u) << "the grid is drawn";
    EXPECT_EQ(ReadFile(kept.frame), ReadFile(fresh.frame)) << "the frame over kept pages differs";
}

TEST_F(PlayerLargeMeshGpuTest, AMeshBeyondTheBudgetIsRefusedWithItsSize)
{
    const std::string archive = Project("over", 20000);
    // The grid of 20,000 triangles and 10,201 points takes about 7.6 MB;
    // the budget is 4 MB.
    ScopedEnv budget("TESS_TEST_MESH_BUDGET", "4194304");
    const LargeMeshRun run = Play(archive, "over");
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.log.find("Error: the mesh of over.fbx has 20000 triangles and 10201 points, whose buffers take "
                           "about 7632160 bytes, more than the 4 MB budget of one mesh: it is not drawn."),
              std::string::npos)
        << run.log;
    ASSERT_FALSE(run.frame.empty()) << run.output;
    EXPECT_TRUE(CoveredPixels(run.frame).empty()) << "nothing of the refused mesh is drawn";
}

// A lit sphere whose point cache stretches it, so that its corner normals
// and tangents are made again on the GPU from the cache's points. Told that
// a storage-buffer view binds 8 KiB (TESS_TEST_STORAGE_VIEW_BYTES), the
// 1,584 corners' buffers of 25 KiB are wider than a view: the corner passes
// run a slice at a time through range views (and the point pairs through
// two), where they used to be left out and the sphere kept its rest
// normals; the frame is the frame of one view.
TEST_F(PlayerLargeMeshGpuTest, CornerPassesOverBuffersWiderThanOneViewDrawTheFrameOfOneView)
{
    const CacheSphere sphere = MakeCacheSphere();
    std::vector<float> stretched;
    for (int frame = 0; frame < 2; ++frame)
        for (size_t i = 0; i < sphere.points.size(); i += 3)
            stretched.insert(stretched.end(), {sphere.points[i] * 3.0f, sphere.points[i + 1] * 1.2f, sphere.points[i + 2]});
    const int points = int(sphere.points.size() / 3);
    const std::string document = LitSphereDocument();
    const std::string archive =
        ZipPlayerProject(m_folder, "sphere.zip",
                         {{"Tessarine.script", document},
                          {"sphere.obj", sphere.obj},
                          {"sphere.mdd", MddBytes(2, points, {0.0f, 10.0f}, stretched)}});
    LargeMeshRun whole = Play(archive, "one-view");
    LargeMeshRun slices;
    {
        ScopedEnv limit("TESS_TEST_STORAGE_VIEW_BYTES", "8192");
        slices = Play(archive, "slices");
    }
    for (const LargeMeshRun* run : {&whole, &slices}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        EXPECT_EQ(run->log.find("Mismatched vertex count"), std::string::npos) << run->log;
        EXPECT_EQ(run->log.find("left unbound"), std::string::npos) << run->log;
    }
    EXPECT_NE(slices.log.find("its corner normals and tangents are made a slice at a time."), std::string::npos)
        << slices.log;
    const std::vector<std::pair<int, int>> covered = CoveredPixels(whole.frame);
    ASSERT_GT(covered.size(), 100u) << "the sphere is drawn";
    // Lit from the upper left: shaded, not one flat colour.
    int brightest = 0, darkest = 255 * 3;
    const PlayedFrame frame = ReadPlayedFrame(whole.frame);
    for (const auto& [x, y] : covered) {
        const Rgb c = frame.At(x, y);
        brightest = std::max(brightest, c.r + c.g + c.b);
        darkest = std::min(darkest, c.r + c.g + c.b);
    }
    EXPECT_GT(brightest - darkest, 60) << "the light shades the sphere";
    EXPECT_EQ(ReadFile(slices.frame), ReadFile(whole.frame)) << "the frames differ";
}

// The lit sphere without its point cache: nothing is made again on the GPU,
// and the surface draws the loader's corner normals. Told that a
// storage-buffer view binds 8 KiB, the 1,584 corners' normals of 25 KiB are
// wider than a view: the draw binds its corner list and corner streams a
// slice at a time through range views, each slice reading its corners from
// the slice's first (where a view over the whole buffer was left unbound,
// or every slice would read the first slice's normals), the streams are
// written into their buffers a part of one view at a time (never held
// whole on the CPU), and the frame is the frame of one view.
// The lit sphere whose point cache is loaded but no longer a child of the
// object node: its surfaces draw the corner streams as they were built.
std::string StillSphereArchive(TempFolder& folder)
{
    const CacheSphere sphere = MakeCacheSphere();
    const int points = int(sphere.points.size() / 3);
    std::vector<float> rest = sphere.points;
    rest.insert(rest.end(), sphere.points.begin(), sphere.points.end());
    std::string document = LitSphereDocument();
    const std::string cacheChild = "<ChildLink guid=\"5d1c0e2a-6b3a-4f70-8c21-2a3b4c5d6e73\" subNodeId=\"\"/>";
    EXPECT_NE(document.find(cacheChild), std::string::npos);
    document = ReplaceAll(document, cacheChild, "");
    return ZipPlayerProject(folder, "still.zip",
                            {{"Tessarine.script", document},
                             {"sphere.obj", sphere.obj},
                             {"sphere.mdd", MddBytes(2, points, {0.0f, 10.0f}, rest)}});
}

TEST_F(PlayerLargeMeshGpuTest, ADrawOverCornerStreamsWiderThanOneViewDrawsTheFrameOfOneView)
{
    const std::string archive = StillSphereArchive(m_folder);
    LargeMeshRun whole = Play(archive, "one-view");
    LargeMeshRun slices;
    {
        ScopedEnv limit("TESS_TEST_STORAGE_VIEW_BYTES", "8192");
        slices = Play(archive, "slices");
    }
    for (const LargeMeshRun* run : {&whole, &slices}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        EXPECT_EQ(run->log.find("left unbound"), std::string::npos) << run->log;
    }
    EXPECT_EQ(whole.log.find("slices."), std::string::npos) << whole.log;
    EXPECT_NE(slices.log.find("(1584 triangle corners) are wider than one storage buffer view: its surfaces draw them in "),
              std::string::npos)
        << slices.log;
    ASSERT_GT(CoveredPixels(whole.frame).size(), 50u) << "the sphere is drawn";
    EXPECT_GT(ShadingRange(whole.frame), 60) << "the light shades the sphere";
    EXPECT_EQ(ReadFile(slices.frame), ReadFile(whole.frame)) << "the frames differ";
}

// On the software rasterizer the vertex stage reads its storage blocks of
// plain elements (points, corner normals and UVs, the corner lists) as
// buffer textures, whose fetches gather whole texels where a storage
// block's load goes one lane and one component at a time: the frame is the
// frame of storage blocks (TESSARINE_VERTEX_STORAGE_TEXELS=0) byte for
// byte, over whole views and over a slice's range views alike (buffer
// textures then start inside their buffers).
TEST_F(PlayerLargeMeshGpuTest, AVertexStageReadingBufferTexturesDrawsTheFrameOfStorageBlocks)
{
    const std::string archive = StillSphereArchive(m_folder);
    const char* const told = "vertex shaders read their storage blocks of plain elements as buffer textures";
    std::string blocksFrame;
    for (const char* views : {"", "8192"}) {
        for (const char* texels : {"0", "1"}) {
            const std::string run = std::string("texels") + texels + (*views ? "-slices" : "");
            LargeMeshRun played;
            {
                ScopedEnv setting("TESSARINE_VERTEX_STORAGE_TEXELS", texels);
                ScopedEnv limit("TESS_TEST_STORAGE_VIEW_BYTES", *views ? views : nullptr);
                played = Play(archive, run);
            }
            ASSERT_TRUE(played.ended) << played.output;
            EXPECT_EQ(played.exitCode, 0) << played.output;
            ASSERT_FALSE(played.frame.empty()) << played.output;
            const bool saidSo = (played.output + played.log).find(told) != std::string::npos;
            EXPECT_EQ(saidSo, *texels == '1') << run << ": " << played.output;
            if (blocksFrame.empty()) {
                blocksFrame = ReadFile(played.frame);
                ASSERT_GT(CoveredPixels(played.frame).size(), 50u) << "the sphere is drawn";
                EXPECT_GT(ShadingRange(played.frame), 60) << "the light shades the sphere";
            } else {
                EXPECT_TRUE(ReadFile(played.frame) == blocksFrame) << run << ": the frame differs";
            }
        }
    }
}

// A mesh beyond the budget is refused from the counts the reader knows,
// before its points, polygons and render meshes are made: the refused grid
// of 500,000 triangles (whose layer would take about 190 MB of buffers)
// leaves the player's peak within 200 MB of a run whose grid is small (about
// 70 MB above it: the file's read), where it used to be refused only once
// all of its records were built, some 650 MB above it.
TEST_F(PlayerLargeMeshGpuTest, AMeshBeyondTheBudgetIsRefusedBeforeItsRecordsAreMade)
{
    const std::string small = Project("small", 2000), large = Project("large", 500000);
    ScopedEnv budget("TESS_TEST_MESH_BUDGET", "67108864");
    const LargeMeshRun drawn = Play(small, "small"), refused = Play(large, "large");
    for (const LargeMeshRun* run : {&drawn, &refused}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
    }
    EXPECT_GT(CoveredPixels(drawn.frame).size(), 100u) << "the small grid fits the budget and is drawn";
    const std::string record = "Error: the mesh of large.fbx has 500000 triangles and 251001 points, whose buffers "
                               "take about 190160160 bytes, more than the 64 MB budget of one mesh: it is not drawn.";
    const size_t at = refused.log.find(record);
    EXPECT_NE(at, std::string::npos) << refused.log;
    EXPECT_EQ(refused.log.find(record, at + 1), std::string::npos) << "one record";
    EXPECT_TRUE(CoveredPixels(refused.frame).empty()) << "nothing of the refused mesh is drawn";
    EXPECT_LT(refused.peakMegabytes, drawn.peakMegabytes + 150 * kSanitizerAllowance)
        << "peaks " << refused.peakMegabytes << " and " << drawn.peakMegabytes << " MB";
}

// The lit sphere as the one child of a cloner's 3 x 3 grid: its nine clones
// are one instanced draw of the sphere's corner streams. Told that a
// storage-buffer view binds 8 KiB, the streams are wider than a view and
// the instances are drawn one instanced draw a slice, each slice's corner
// list and streams bound as range views (where the whole buffers were
// bound and left unbound, and the clones drew without their normals); the
// frame is the frame of one view.
TEST_F(PlayerLargeMeshGpuTest, ClonesOfCornerStreamsWiderThanOneViewDrawTheFrameOfOneView)
{
    const CacheSphere sphere = MakeCacheSphere();
    std::string document = ReadPlayerData("cloner-grid.script");
    for (const auto& [token, value] :
         std::vector<std::pair<std::string, std::string>>{{"@LIFT@", "0"}, {"@MODE@", "1"}, {"@NUMCLONES@", "5"}, {"@COUNTX@", "3"}})
        document = ReplaceAll(document, token, value);
    const std::string settingsEnd = "</Settings>";
    ASSERT_NE(document.find(settingsEnd), std::string::npos);
    document = ReplaceAll(document, settingsEnd,
                          settingsEnd +
                              "<ResourceManager numResources=\"1\"><Resource id=\"1\" "
                              "classId=\"00AE5BFB-9B31-4550-97E5-8A257EAB9B74\"><PropertyManager><GRP name=\"\">"
                              "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"sphere.obj\"/>"
                              "<PRP name=\"Scene Scale\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                              "</GRP></PropertyManager></Resource></ResourceManager>");
    // The boxes give way to the sphere.
    const size_t red = document.find("<Effect classId=\"5C4F85F2-C5EE-491A-94C6-2403EC4F6297\" name=\"Red Box\"");
    const size_t layerEnd = document.find("\t\t</Layer>");
    ASSERT_NE(red, std::string::npos);
    ASSERT_NE(layerEnd, std::string::npos);
    document.replace(red, layerEnd - red,
                     "<Effect classId=\"CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1\" name=\"Sphere\" "
                     "guid=\"4c1d2e3f-5a6b-4c7d-8e9f-a0b1c2d3e407\" rect=\"0 200 130 62\"><Time><Segment start=\"0\" "
                     "end=\"1000\"/></Time><PropertyManager><GRP name=\"Transform\">"
                     "<PRP name=\"Scale X\" propertyType=\"1\" numChannels=\"1\" value=\"0.8\"/>"
                     "<PRP name=\"Scale Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.8\"/>"
                     "<PRP name=\"Scale Z\" propertyType=\"1\" numChannels=\"1\" value=\"0.8\"/></GRP>"
                     "<GRP name=\"Attributes\"><PRP name=\"Object\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>"
                     "<PRP name=\"Layer Index\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
                     "<PRP name=\"Culling Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"0\"/>"
                     "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"0\"/></GRP>"
                     "</PropertyManager></Effect>\n");
    document = ReplaceAll(document, "<ChildLink guid=\"4c1d2e3f-5a6b-4c7d-8e9f-a0b1c2d3e408\"/>", "");
    const std::string archive =
        ZipPlayerProject(m_folder, "clones.zip", {{"Tessarine.script", document}, {"sphere.obj", sphere.obj}});
    LargeMeshRun whole = Play(archive, "one-view");
    LargeMeshRun slices;
    {
        ScopedEnv limit("TESS_TEST_STORAGE_VIEW_BYTES", "8192");
        slices = Play(archive, "slices");
    }
    for (const LargeMeshRun* run : {&whole, &slices}) {
        ASSERT_TRUE(run->ended) << run->output;
        EXPECT_EQ(run->exitCode, 0) << run->output;
        ASSERT_FALSE(run->frame.empty()) << run->output;
        EXPECT_EQ(run->log.find("left unbound"), std::string::npos) << run->log;
    }
    EXPECT_NE(slices.log.find("are wider than one storage buffer view: its surfaces draw them in "), std::string::npos)
        << slices.log;
    // The nine clones on the black background, lit from the side: a
    // crescent of each shows.
    const std::vector<std::pair<int, int>> lit = CoveredPixels(whole.frame, {0, 0, 0}, 8);
    EXPECT_GT(lit.size(), 30u) << "the clones are drawn";
    EXPECT_GT(ShadingRange(whole.frame), 60) << "the light shades the clones";
    EXPECT_EQ(ReadFile(slices.frame), ReadFile(whole.frame)) << "the frames differ";
}

// The same on the OBJ and LightWave roads: the grid of 500,000 triangles
// is refused from the counts the reader gives, before the loader makes its
// points, polygons and render meshes. The player's peak stays within 200 MB
// of a run whose grid is small (about 55 MB above it for the OBJ, 130 MB for
// the LightWave object: the file and the reader's lists), where the mesh
// used to be refused only when its layer's buffers were to be made, with
// all of those records built: some 350 and 490 MB above it.
TEST_F(PlayerLargeMeshGpuTest, AnObjOrLightWaveMeshBeyondTheBudgetIsRefusedBeforeItsRecordsAreMade)
{
    ScopedEnv budget("TESS_TEST_MESH_BUDGET", "67108864");
    for (const std::string kind : {"obj", "lwo"}) {
        SCOPED_TRACE(kind);
        const auto make = [&](const std::string& name, int side) {
            return kind == "obj" ? ObjProject(name, side) : LwoProject(name, side);
        };
        const std::string small = make("small-" + kind, 30), large = make("large-" + kind, 500);
        const LargeMeshRun drawn = Play(small, "small-" + kind), refused = Play(large, "large-" + kind);
        for (const LargeMeshRun* run : {&drawn, &refused}) {
            ASSERT_TRUE(run->ended) << run->output;
            EXPECT_EQ(run->exitCode, 0) << run->output;
            ASSERT_FALSE(run->frame.empty()) << run->output;
        }
        EXPECT_GT(CoveredPixels(drawn.frame).size(), 100u) << "the small grid fits the budget and is drawn";
        const std::string record = "has 500000 triangles and 251001 points, whose buffers take about 190160160 "
                                   "bytes, more than the 64 MB budget of one mesh: it is not drawn.";
        const size_t at = refused.log.find(record);
        EXPECT_NE(at, std::string::npos) << refused.log;
        EXPECT_EQ(refused.log.find(record, at + 1), std::string::npos) << "one record";
        EXPECT_TRUE(CoveredPixels(refused.frame).empty()) << "nothing of the refused mesh is drawn";
        EXPECT_LT(refused.peakMegabytes, drawn.peakMegabytes + 200 * kSanitizerAllowance)
            << "peaks " << refused.peakMegabytes << " and " << drawn.peakMegabytes << " MB";
    }
}

// A grid without normals is held as the same grid with its normals would
// be: its normals, made from its triangles, are smoothed before its corners
// weld, so that each point has one vertex (as the file's own smooth normals
// give it) rather than one a corner (six a point, all smoothed alike). Of
// two grids of 600,000 triangles, the one without normals peaked 145 to
// 180 MB above the one with them; it now peaks within a few MB of it (the
// peaks of one file vary by about 35 MB from run to run). The "FBX Scene"
// road's meshes are built by the same walk.
TEST_F(PlayerLargeMeshGpuTest, AGridWithoutNormalsTakesTheMemoryOfTheGridWithThem)
{
    LargeMeshRun runs[2];
    for (const bool normals : {false, true}) {
        const std::string name = normals ? "normals" : "made";
        runs[normals] = Play(GridProject(name, normals ? "600000 --normals" : "600000",
                                         GridDocument(name + ".fbx", false, false)),
                             name);
    }
    for (const LargeMeshRun& run : runs) {
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        ASSERT_FALSE(run.frame.empty()) << run.output;
        EXPECT_GT(CoveredPixels(run.frame).size(), 100u) << "the grid is drawn";
    }
    EXPECT_LT(runs[false].peakMegabytes, runs[true].peakMegabytes + 60 * kSanitizerAllowance)
        << "peaks " << runs[false].peakMegabytes << " and " << runs[true].peakMegabytes << " MB";
}
