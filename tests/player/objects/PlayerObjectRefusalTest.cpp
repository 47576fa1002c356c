// "3D Object"s whose files are damaged: the one record of each refused load
// names the format, the file once and the reader's own reason (its typed
// code, where in the file it stopped and why). Blender's skinned box (tests/data/fbx/skinned_box_74.fbx)
// with its points' array announcing 1 GiB of numbers, and Blender's OBJ of
// it (skinned_box_frame00.obj) whose vertex lines lost their letter; an
// undamaged copy of the OBJ draws beside them.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

// Named: the player's test files compile together.
namespace PlayerObjectRefusal {

// The file name is pasted into the XML unescaped, so it must hold no quote, ampersand or angle
// bracket. The document writes the path with a backslash, "scenes\box.obj", while the tests store
// the file under "scenes/box.obj"; the expected records quote the document's spelling.
std::string ObjectResource(int id, const std::string& file)
{
    return "\t\t<Resource id=\"" + std::to_string(id)
           + "\" classId=\"00AE5BFB-9B31-4550-97E5-8A257EAB9B74\">\n\t\t\t<PropertyManager>\n"
             "\t\t\t\t<GRP name=\"\" expand=\"1\">\n"
             "\t\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"scenes\\"
           + file
           + "\"/>\n"
             "\t\t\t\t\t<PRP name=\"Triangulate\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
             "\t\t\t\t\t<PRP name=\"Scene Scale\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
             "\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n";
}

// Wraps ready-made property groups in one node that spans 0 to 1000. The properties go in verbatim
// and must bring their own GRP elements, tabs and line ends.
std::string Effect(const char* classId, const std::string& name, int guid, const std::string& properties)
{
    // The guid's last three digits are 500 + guid: 2 gives "...4d502". Values from 0 to 499 keep
    // the guid at its full length; 0 and 1 are taken by the layer and the root node, which spell
    // theirs out in Document.
    return "\t\t\t<Effect classId=\"" + std::string(classId) + "\" name=\"" + name
           + "\" guid=\"7c2f1a30-4b5c-4d6e-8f70-81a2b3c4d" + std::to_string(500 + guid)
           + "\" rect=\"0 0 130 22\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>\n"
             "\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n"
           + properties + "\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
}

// The resource number appears twice: in the node's name, and as the value of its "Object"
// property, which must equal the id given to ObjectResource.
std::string ObjectEffect(int guid, int resource)
{
    return Effect("CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1", "Object " + std::to_string(resource), guid,
                  "\t\t\t\t\t<GRP name=\"Attributes\">\n\t\t\t\t\t\t<PRP name=\"Object\" propertyType=\"2\" "
                  "numChannels=\"1\" value=\""
                          + std::to_string(resource) + "\"/>\n\t\t\t\t\t</GRP>\n");
}

// A lens 6 units before the origin, a lamp and one "3D Object" for each file.
std::string Document(const std::vector<std::string>& files)
{
    // Three strings grow side by side because the document needs them in different places:
    // resources ahead of the scene, links inside the root node, and objects after the lamp.
    std::string resources, objects, links;
    for (size_t k = 0; k < files.size(); ++k) {
        // Ids start at 1. For the third file, k = 2, the resource is 3 and its node is "Object 3"
        // with guid 12, which ends in 512.
        resources += ObjectResource(int(k) + 1, files[k]);
        objects += ObjectEffect(10 + int(k), int(k) + 1);
    }
    // The lens and the lamp, linked by the numbers that their Effect calls below pass as guid.
    for (int guid : {2, 3}) links += "\t\t\t\t<ChildLink guid=\"7c2f1a30-4b5c-4d6e-8f70-81a2b3c4d" + std::to_string(500 + guid) + "\"/>\n";
    // 510 + k repeats the 500 + (10 + k) that the object nodes got from Effect. The two sums must
    // change together, or the root would link guids that no node has.
    for (size_t k = 0; k < files.size(); ++k)
        links += "\t\t\t\t<ChildLink guid=\"7c2f1a30-4b5c-4d6e-8f70-81a2b3c4d" + std::to_string(510 + k) + "\"/>\n";
    // Written out by hand, since the ChildLink lines stand after the PropertyManager and Effect
    // has no place for them there.
    const std::string root =
            "\t\t\t<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" "
            "guid=\"7c2f1a30-4b5c-4d6e-8f70-81a2b3c4d501\" rect=\"0 0 130 22\">\n\t\t\t\t<Time>\n"
            "\t\t\t\t\t<Segment start=\"0\" end=\"1000\"/>\n\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n"
            "\t\t\t\t\t<GRP name=\"Attributes\">\n"
            "\t\t\t\t\t\t<PRP name=\"Background Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,1,1\"/>\n"
            "\t\t\t\t\t\t<PRP name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
            "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n"
            + links + "\t\t\t</Effect>\n";
    const std::string lens = Effect("A1F00298-AE71-43C2-B044-72FFE4D19DB0", "Lens", 2,
                                    "\t\t\t\t\t<GRP name=\"Transform\">\n"
                                    "\t\t\t\t\t\t<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"0.5\"/>\n"
                                    "\t\t\t\t\t\t<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"-4\"/>\n\t\t\t\t\t</GRP>\n");
    const std::string lamp = Effect("D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6", "Lamp", 3,
                                    "\t\t\t\t\t<GRP name=\"Transform\">\n"
                                    "\t\t\t\t\t\t<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"-6\"/>\n\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Attributes\">\n"
                                    "\t\t\t\t\t\t<PRP name=\"Light Type\" propertyType=\"1\" numChannels=\"1\" "
                                    "value=\"1\"/>\n\t\t\t\t\t</GRP>\n");
    // numResources is counted from the same vector that produced the Resource elements, so the two
    // agree for any list of files.
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n\t<Settings>\n\t\t<EndBehavior value=\"0\"/>\n"
           "\t</Settings>\n\t<ResourceManager numResources=\""
           + std::to_string(files.size()) + "\">\n" + resources
           + "\t</ResourceManager>\n\t<Scene name=\"Scene\" progress=\"0\" id=\"1\">\n"
             "\t\t<Layer name=\"Objects\" expanded=\"1\" visible=\"1\" solo=\"0\" "
             "guid=\"7c2f1a30-4b5c-4d6e-8f70-81a2b3c4d500\" colour=\"255\">\n\t\t\t<Time>\n"
             "\t\t\t\t<Segment start=\"0\" end=\"1000\" localOffset=\"0\" anchors=\"0\"/>\n\t\t\t</Time>\n"
           + root + lens + lamp + objects + "\t\t</Layer>\n\t</Scene>\n</Tessarine>\n";
}

TEST(PlayerObjectRefusalTest, RefusedObjectsLogTheirFormatAndTheReadersReason)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // Not const, unlike the OBJ: its bytes are patched in place below.
    std::string fbx = ReadFile(TessTest::TestDataDir() + "/fbx/skinned_box_74.fbx");
    const std::string obj = ReadFile(TessTest::TestDataDir() + "/fbx/skinned_box_frame00.obj");
    ASSERT_FALSE(fbx.empty());
    ASSERT_FALSE(obj.empty());
    // The points' array: its element count, encoding and stored size follow its record's name.
    const std::string key = std::string(1, char(8)) + "Vertices" + "d";
    // The key is 10 bytes: the name's length, its eight letters and the type letter of an array of
    // doubles. The first match is taken, and the count starts right after it.
    const size_t at = fbx.find(key);
    ASSERT_NE(at, std::string::npos);
    // 134,217,728 elements of 8 bytes each make 1,073,741,824 bytes, the two numbers the expected
    // record quotes.
    const uint32_t gigabyte = 1u << 27;
    // Overwrites the four bytes of the count and inserts nothing, so later records keep their
    // offsets. The stored size stays true too, which is why the record can still tell of 71
    // compressed bytes. The copy uses the host's byte order, which has to be little-endian like
    // the file's.
    std::memcpy(fbx.data() + at + key.size(), &gigabyte, 4);
    // "v" and "w" are equally long and no line is added, so the damaged OBJ keeps its 70 lines.
    // The space in the pattern spares the "vn" and "vt" lines.
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", Document({"box_gigabyte.fbx", "box_no_points.obj", "box.obj"})},
            {"scenes/box_gigabyte.fbx", fbx},
            {"scenes/box_no_points.obj", ReplaceAll(obj, "\nv ", "\nw ")},
            {"scenes/box.obj", obj},
    };
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "refused", files, 15, output);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_GT(CoveredPixels(frame).size(), 20u) << "the undamaged OBJ draws\n" << output;
    // Each record ends in its line break, so a match also proves that nothing follows the reason.
    for (const std::string record :
         {"ASSERT: unable to load FBX object: scenes\\box_gigabyte.fbx: error 7: File is corrupted: record "
          "\"Objects\"/\"Geometry\" \"Geometry::Box\"/\"Vertices\" at byte 15,796: array of 134,217,728 doubles "
          "(1,073,741,824 bytes) cannot inflate from 71 compressed bytes\n",
          "ASSERT: unable to load OBJ object: scenes\\box_no_points.obj: no vertex position (\"v\" line) in its 70 "
          "lines\n"}) {
        EXPECT_NE(output.find(record), std::string::npos) << record << "\n" << output;
        // Said once.
        const size_t path = record.find(" object: ") + 9;
        // The search starts after " object: " (9 characters), so the first ": " found is the one
        // behind the path. For the FBX the reason then begins at "error 7: File is corrupted".
        const std::string reason = record.substr(record.find(": ", path) + 2);
        // The first and last match coincide when the text occurs once, but also when it is missing
        // altogether; the check of the whole record above rules that out. Leaving out the prefix
        // and path catches the reason repeated under another heading.
        EXPECT_EQ(output.find(reason), output.rfind(reason)) << reason << "\n" << output;
    }
    // The next two are more general wordings of a failed load; neither may appear beside the
    // specific records.
    EXPECT_EQ(output.find("unable to load 3D object"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to create resource"), std::string::npos) << output;
    EXPECT_EQ(output.find("unable to load OBJ object: scenes\\box.obj"), std::string::npos) << output;
}

// Files no reader of "3D Object" reads go to its LightWave reader, which
// refuses what is no LightWave object, each in one record naming the file
// and, where another road reads the extension, that road: Blender's
// COLLADA scene (tests/data/collada/blender_camera_light.dae, "FBX Scene"),
// a LightWave scene ("Lightwave Scene"), a text and a run of noise named
// ".lwo", and an older LightWave object (its "LWOB" form).
// The OBJ of the test above draws beside them.
TEST(PlayerObjectRefusalTest, FilesThatNoReaderOfTheRoadReadsAreRefusedNamingTheRoadThatDoes)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string dae = ReadFile(TessTest::TestDataDir() + "/collada/blender_camera_light.dae");
    const std::string obj = ReadFile(TessTest::TestDataDir() + "/fbx/skinned_box_frame00.obj");
    ASSERT_FALSE(dae.empty());
    ASSERT_FALSE(obj.empty());
    std::string noise(4096, '\0');
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t state = 12345;
    // Unsigned arithmetic wraps at 32 bits, and the top byte of each state is kept. The first is
    // 211, not the letter "F" (70), so the noise cannot begin with "FORM".
    for (char& c : noise) c = char((state = state * 1103515245u + 12345u) >> 24);
    // The sizes are big-endian: 0x14 is 20, for "LWOB", "PNTS", the inner size and 12 bytes of
    // data, room for one point of three floats. The explicit length of 4 matters, because a string
    // built from the bare literal would end at its first zero byte.
    const std::string lwob = std::string("FORM") + std::string("\0\0\0\x14", 4) + "LWOBPNTS" + std::string("\0\0\0\x0c", 4)
                             + std::string(12, '\0');
    const std::vector<std::pair<std::string, std::string>> files = {
            {"Tessarine.script", Document({"box.dae", "notes.lwo", "noise.lwo", "old.lwo", "scene.lws", "box.obj"})},
            {"scenes/box.dae", dae},
            {"scenes/notes.lwo", "a cube, one metre a side\n"},
            {"scenes/noise.lwo", noise},
            {"scenes/old.lwo", lwob},
            {"scenes/scene.lws", "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\n"},
            {"scenes/box.obj", obj},
    };
    std::string output;
    const std::string frame = PlayFilesToFrame(folder, "unread", files, 15, output);
    ASSERT_FALSE(frame.empty()) << output;
    EXPECT_GT(CoveredPixels(frame).size(), 20u) << "the OBJ draws\n" << output;
    // Shared by four of the five records. The old object does start with "FORM", so it gets a
    // reason of its own.
    const std::string noLightWave = "it is no LightWave object (its first 12 bytes are no \"FORM\" of type \"LWO2\")";
    // The ".dae" and ".lws" records go on to name another node. The ".lwo" ones must end right
    // after the reason, which their line break checks.
    for (const std::string& record : std::vector<std::string>{
                 "ASSERT: unable to load Lightwave LWO object: scenes\\box.dae: " + noLightWave
                         + "; \"FBX Scene\" reads \".dae\" files\n",
                 "ASSERT: unable to load Lightwave LWO object: scenes\\scene.lws: " + noLightWave
                         + "; \"Lightwave Scene\" reads \".lws\" files\n",
                 "ASSERT: unable to load Lightwave LWO object: scenes\\notes.lwo: " + noLightWave + "\n",
                 "ASSERT: unable to load Lightwave LWO object: scenes\\noise.lwo: " + noLightWave + "\n",
                 std::string("ASSERT: unable to load Lightwave LWO object: scenes\\old.lwo: it is a LightWave 5 object "
                             "(\"FORM\" of type \"LWOB\"), which the LightWave reader does not read\n")}) {
        EXPECT_NE(output.find(record), std::string::npos) << record << "\n" << output;
        // Cuts the record before its reason, leaving for instance "ASSERT: unable to load
        // Lightwave LWO object: scenes\box.dae". Counting that part also catches a second record
        // for the same file that gives a different reason.
        const std::string file = record.substr(0, record.find(": it "));
        EXPECT_EQ(output.find(file), output.rfind(file)) << "said once: " << file << "\n" << output;
    }
    EXPECT_EQ(output.find("unable to load OBJ object: scenes\\box.obj"), std::string::npos) << output;
}

} // namespace PlayerObjectRefusal
