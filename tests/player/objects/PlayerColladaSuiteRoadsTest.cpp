// A sample of the COLLADA conformance suite's documents (the corpus folder
// collada-cts/StandardDataSets below the setting TESS_CORPUS_DIR; skipped
// with a message when it is absent) played on both of the player's roads to
// a model file: each document as an "FBX Scene" and as a "3D Object", one
// second of its own each (case k from frame 30 k), read in place from the
// corpus. The sample takes one document of each kind the suite's peer test
// (tests/fbx-bridge/ColladaSuitePeerTest.cpp, which reads every document
// through the same reader, in process) sorts them into: drawn (a quad, the
// duck, a skin of four influences on which assimp dies, a morph, an animated node,
// a node placed by <lookat>, a 1.5 document), drawn empty with a record
// (<tristrips> only, a camera and no geometry) and refused with a record (2D
// positions, a .zae archive). The player exits 0 within ctest's time, and
// every case draws or leaves a record naming its file.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace TessTest;

// Named: the player's test files compile together.
namespace PlayerColladaSuiteRoads {

const char* const kSceneResource = "7AA023C0-21D1-4F0A-A756-FEFE7698E4FB";
const char* const kObjectResource = "00AE5BFB-9B31-4550-97E5-8A257EAB9B74";
const char* const kSceneNode = "323A7C44-458B-45A9-B568-61458E37AA3D";
const char* const kObjectNode = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";

enum class Shows {
    Model, // the model's pixels
    Named, // no pixel, and a record that names the file ("3D Object" refuses
           // every COLLADA document, naming "FBX Scene", which reads it)
};

struct RoadCase {
    const char* document; // below StandardDataSets
    Shows scene;          // as an "FBX Scene"
    Shows object;         // as a "3D Object"
};

const std::vector<RoadCase>& Cases()
{
    static const std::vector<RoadCase> cases = {
            {"collada/library_geometries/geometry/mesh/polylist/simple/simple.dae", Shows::Model, Shows::Named},
            {"collada/library_geometries/geometry/mesh/triangles/duck_triangles/duck_triangles.dae", Shows::Model,
             Shows::Named},
            {"collada/library_controllers/controller/skin/skin_4_influence/skin_4_influence.dae", Shows::Model,
             Shows::Named},
            {"collada/library_controllers/controller/morph/morph_one_target_relative/morph_one_target_relative.dae",
             Shows::Model, Shows::Named},
            {"collada/library_animations/animation/channel/animation_channel_translate_xyz/"
             "animation_channel_translate_xyz.dae",
             Shows::Model, Shows::Named},
            {"collada/library_visual_scenes/visual_scene/node/lookat/node_lookat5/node_lookat5.dae", Shows::Model,
             Shows::Named},
            {"1_5/collada/library_geometries/geometry/mesh/polylist/simple/simple.dae", Shows::Model, Shows::Named},
            {"collada_other/library_geometries/geometry/mesh/tristrips/duck_tristrips/duck_tristrips.dae", Shows::Named,
             Shows::Named},
            {"collada/library_cameras/camera/_reference/_reference_perspective_no_geometry/"
             "_reference_perspective_no_geometry.dae",
             Shows::Named, Shows::Named},
            {"collada/library_geometries/geometry/mesh/polylist/2d_polylist/2d_polylist.dae", Shows::Named,
             Shows::Named},
            {"1_5/zae/complex_archive/complex_archive.zae", Shows::Named, Shows::Named},
    };
    return cases;
}

std::string Guid(size_t k) { return "5e3f1a30-4b5c-4d6e-8f70-81a2b3c4d" + std::to_string(100 + k); }

std::string Resource(size_t id, const char* classId, const std::string& path)
{
    return "\t\t<Resource id=\"" + std::to_string(id) + "\" classId=\"" + classId
           + "\">\n\t\t\t<PropertyManager>\n\t\t\t\t<GRP name=\"\" expand=\"1\">\n"
             "\t\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\""
           + path
           + "\"/>\n"
             "\t\t\t\t\t<PRP name=\"Triangulate\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
             "\t\t\t\t\t<PRP name=\"Scene Scale\" propertyType=\"1\" numChannels=\"1\" value=\"0.01\"/>\n"
             "\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n";
}

std::string Effect(const char* classId, const std::string& name, size_t k, int start, int end,
                   const std::string& properties)
{
    return "\t\t\t<Effect classId=\"" + std::string(classId) + "\" name=\"" + name + "\" guid=\"" + Guid(k)
           + "\" rect=\"0 0 130 22\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"" + std::to_string(start)
           + "\" end=\"" + std::to_string(end) + "\"/>\n\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n" + properties
           + "\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
}

std::string Attribute(const char* name, size_t resource)
{
    return "\t\t\t\t\t<GRP name=\"Attributes\">\n\t\t\t\t\t\t<PRP name=\"" + std::string(name)
           + "\" propertyType=\"2\" numChannels=\"1\" value=\"" + std::to_string(resource) + "\"/>\n\t\t\t\t\t</GRP>\n";
}

// Case k's copy for a road: each road a copy of its own, since a file that
// one road loaded is shared by the other's load of the same name.
std::string ProjectPath(size_t k, bool scene, char separator)
{
    return std::string("scenes") + separator + (scene ? "scene-" : "object-") + std::to_string(k) + separator
           + std::filesystem::path(Cases()[k].document).filename().string();
}

// A lens 6 units before the origin, a lamp, and case k's document as an
// "FBX Scene" from 100 k to 100 (k + 1), then as a "3D Object" from
// 100 (n + k) (n cases).
std::string Document(const std::vector<RoadCase>& cases)
{
    std::string resources, effects, links;
    const size_t n = cases.size();
    const int end = int(2 * n) * 100;
    for (size_t k = 0; k < n; ++k) {
        const std::string name = std::filesystem::path(cases[k].document).filename().string();
        resources += Resource(k + 1, kSceneResource, ProjectPath(k, true, '\\'))
                     + Resource(n + k + 1, kObjectResource, ProjectPath(k, false, '\\'));
        effects +=
                Effect(kSceneNode, name, 10 + k, int(k) * 100, int(k + 1) * 100, Attribute("Lightwave Scene", k + 1));
        effects += Effect(kObjectNode, name, 10 + n + k, int(n + k) * 100, int(n + k + 1) * 100,
                          Attribute("Object", n + k + 1));
    }
    for (size_t k = 0; k < 2 * n + 2; ++k)
        links += "\t\t\t\t<ChildLink guid=\"" + Guid(k < 2 ? k + 2 : k + 8) + "\"/>\n";
    const std::string root =
            "\t\t\t<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" guid=\"" + Guid(1)
            + "\" rect=\"0 0 130 22\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"" + std::to_string(end)
            + "\"/>\n\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n\t\t\t\t\t<GRP name=\"Attributes\">\n"
              "\t\t\t\t\t\t<PRP name=\"Background Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,1,1\"/>\n"
              "\t\t\t\t\t\t<PRP name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
              "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n"
            + links + "\t\t\t</Effect>\n";
    const std::string lens = Effect("A1F00298-AE71-43C2-B044-72FFE4D19DB0", "Lens", 2, 0, end,
                                    "\t\t\t\t\t<GRP name=\"Transform\">\n"
                                    "\t\t\t\t\t\t<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"-6\"/>\n\t\t\t\t\t</GRP>\n");
    const std::string lamp = Effect("D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6", "Lamp", 3, 0, end,
                                    "\t\t\t\t\t<GRP name=\"Transform\">\n"
                                    "\t\t\t\t\t\t<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"-6\"/>\n\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Attributes\">\n"
                                    "\t\t\t\t\t\t<PRP name=\"Light Type\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"1\"/>\n\t\t\t\t\t</GRP>\n");
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n\t<Settings>\n\t\t<EndBehavior value=\"0\"/>\n"
           "\t</Settings>\n\t<ResourceManager numResources=\""
           + std::to_string(2 * n) + "\">\n" + resources
           + "\t</ResourceManager>\n\t<Scene name=\"Scene\" progress=\"0\" id=\"1\">\n"
             "\t\t<Layer name=\"Models\" expanded=\"1\" visible=\"1\" solo=\"0\" guid=\""
           + Guid(0) + "\" colour=\"255\">\n\t\t\t<Time>\n\t\t\t\t<Segment start=\"0\" end=\"" + std::to_string(end)
           + "\" localOffset=\"0\" anchors=\"0\"/>\n\t\t\t</Time>\n" + root + lens + lamp + effects
           + "\t\t</Layer>\n\t</Scene>\n</Tessarine>\n";
}

TEST(PlayerColladaSuiteRoadsTest, EachSampledDocumentDrawsOrIsNamedOnBothRoads)
{
    const std::string folder = TessTest::CorpusDir() + "/collada-cts/StandardDataSets";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "the corpus folder " << folder << " is absent (the CMake setting TESS_CORPUS_DIR)";
    NoDisplay noDisplay;
    TempFolder temp;
    const std::vector<RoadCase>& cases = Cases();
    // The documents in the project (the player reads the files of its archive).
    std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", Document(cases)}};
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string bytes = ReadFile(folder + "/" + cases[k].document);
        ASSERT_FALSE(bytes.empty()) << cases[k].document;
        for (bool scene : {true, false}) files.emplace_back(ProjectPath(k, scene, '/'), bytes);
    }
    const size_t n = cases.size();
    std::string also;
    for (size_t k = 0; k + 1 < 2 * n; ++k) also += " +automatedtestingalso " + std::to_string(30 * k + 15);
    std::string output;
    const std::string last = PlayFilesToFrame(temp, "roads", files, int(30 * (2 * n - 1) + 15), output, also);
    ASSERT_FALSE(last.empty()) << output;
    for (size_t k = 0; k < 2 * n; ++k) {
        const RoadCase& c = cases[k % n];
        const bool scene = k < n;
        SCOPED_TRACE(std::string(c.document) + (scene ? " as an FBX Scene" : " as a 3D Object"));
        const std::string frame =
                k + 1 == 2 * n ? last : temp.Disk("out-roads/roads-" + std::to_string(30 * k + 15) + ".png");
        const size_t covered = CoveredPixels(frame).size();
        const Shows shows = scene ? c.scene : c.object;
        if (shows == Shows::Model) {
            EXPECT_GT(covered, 20u) << output;
            continue;
        }
        EXPECT_EQ(covered, 0u) << output;
        // A record naming the file, beyond the line that times every load.
        bool named = false;
        for (const std::string& line : LinesWith(output, {ProjectPath(k % n, scene, '\\')}))
            named = named || line.find(" load took ") == std::string::npos;
        EXPECT_EQ(named, shows == Shows::Named) << (named ? "a record names the file now: the case expects Named"
                                                          : "nothing drawn, and no record names the file")
                                                << "\n"
                                                << output;
    }
}

} // namespace PlayerColladaSuiteRoads
