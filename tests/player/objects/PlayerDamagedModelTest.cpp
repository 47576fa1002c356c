// Damaged model files played as "FBX Scene"s of one document, each for one
// second of its own (case k from frame 30 k): the test damages small
// fixtures as it runs - Blender's skinned box (tests/data/fbx/
// skinned_box_74.fbx, zlib-compressed arrays, one take), assimp's quad in
// binary and ASCII (tests/data/fbx/assimp_quad_75*.fbx), assimp's skinned
// cube in ASCII (assimp_nested_anim_75_ascii.fbx), Blender's DXF polyfaces
// (tests/data/dxf/blender_polyface.dxf), assimp-testmodels'
// cube_tristrips.dae and Blender's OBJ of the box - and plays damaged
// COLLADA, 3DS and BVH files of the fuzz corpora. The player exits 0, and
// every case either draws what it could read or leaves a record naming its
// file and why; a refusal is said once, by the resource's record at the
// error level, with the file named once and the reader's code; an undamaged
// copy of each FBX and DXF fixture plays beside them and draws.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

// Named: the player's test files compile together.
namespace PlayerDamagedModel {

std::string Data(const std::string& path) { return ReadFile(TessTest::TestDataDir() + "/" + path); }

// The offset of the binary array record `name` ('d', 'i' ... arrays): its
// count, encoding and stored size, then the bytes.
size_t ArrayAt(const std::string& file, const std::string& name, char type)
{
    const std::string key = std::string(1, char(name.size())) + name + type;
    const size_t at = file.find(key);
    return at == std::string::npos ? at : at + key.size();
}

uint32_t Word(const std::string& file, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

void SetWord(std::string& file, size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); }

std::string ReplaceFirst(std::string text, const std::string& token, const std::string& value)
{
    const size_t at = text.find(token);
    if (at != std::string::npos) text.replace(at, token.size(), value);
    return text;
}

// What a case's frame and log show.
enum class Shows {
    Model,   // the model's pixels
    Refusal, // nothing: the file is named as one that did not load
    Nothing, // nothing: the file loaded, and the record says why it draws nothing
};

struct DamageCase {
    const char* name;    // the file's name in the project (scenes\<name>)
    const char* fixture; // the bytes it starts from
    float scale;         // the scene's Scene Scale
    std::function<void(std::string&)> damage;
    Shows shows;
    // The record the log must hold ("" for none): each names the file; a
    // refusal's is its only record, said once.
    const char* record;
};

const std::vector<DamageCase>& Cases()
{
    const auto none = [](std::string&) {};
    static const std::vector<DamageCase> cases = {
            {"box.fbx", "fbx/skinned_box_74.fbx", 0.01f, none, Shows::Model, ""},
            // One bit in the middle of the points' zlib stream.
            {"box_flipped_bit.fbx", "fbx/skinned_box_74.fbx", 0.01f,
             [](std::string& f) {
                 const size_t at = ArrayAt(f, "Vertices", 'd');
                 f[at + 12 + Word(f, at + 8) / 2] ^= 0x10;
             },
             Shows::Refusal,
             "unable to load FBX file: scenes\\box_flipped_bit.fbx: error 7: File is corrupted: record "
             "\"Objects\"/\"Geometry\" \"Geometry::Box\"/"
             "\"Vertices\" at byte 15,796: array of 36 doubles (288 bytes) does not inflate from its 71 compressed "
             "bytes"},
            // The compressed points announce 1 GiB of numbers: the resource's own
            // record says where and why.
            {"box_gigabyte.fbx", "fbx/skinned_box_74.fbx", 0.01f,
             [](std::string& f) { SetWord(f, ArrayAt(f, "Vertices", 'd'), 1u << 27); }, Shows::Refusal,
             "unable to load FBX file: scenes\\box_gigabyte.fbx: error 7: File is corrupted: record "
             "\"Objects\"/\"Geometry\" \"Geometry::Box\"/\"Vertices\" at byte 15,796: array of 134,217,728 doubles "
             "(1,073,741,824 bytes) cannot inflate from 71 compressed bytes"},
            // The points' encoding says "stored as is" for a zlib stream.
            {"box_encoding.fbx", "fbx/skinned_box_74.fbx", 0.01f,
             [](std::string& f) { SetWord(f, ArrayAt(f, "Vertices", 'd') + 4, 0); }, Shows::Refusal,
             "unable to load FBX file: scenes\\box_encoding.fbx: error 7: File is corrupted: record "
             "\"Objects\"/\"Geometry\" \"Geometry::Box\"/"
             "\"Vertices\" at byte 15,796: array of 36 doubles stored as is needs 288 bytes, not 71"},
            // The take ends one second before it starts: its keys span it.
            {"box_reversed_take.fbx", "fbx/skinned_box_74.fbx", 0.01f,
             [](std::string& f) {
                 for (const char* span : {"\tLocalTimeL", "\rReferenceTimeL"}) {
                     const size_t at = f.find(span) + std::strlen(span);
                     const std::string start = f.substr(at, 8);
                     f.replace(at, 8, f.substr(at + 9, 8));
                     f.replace(at + 9, 8, start);
                 }
             },
             Shows::Model,
             "scenes\\box_reversed_take.fbx: Take \"Scene\": the file's span ends before it starts; it spans its "
             "curves' keys, 0 s to 1 s"},
            {"quad.fbx", "fbx/assimp_quad_75.fbx", 1.0f, none, Shows::Model, ""},
            // Every point's X not a number.
            {"quad_nan.fbx", "fbx/assimp_quad_75.fbx", 1.0f,
             [](std::string& f) {
                 const size_t at = ArrayAt(f, "Vertices", 'd') + 12;
                 const double nan = std::numeric_limits<double>::quiet_NaN();
                 for (size_t p = 0; p < 6; ++p) std::memcpy(f.data() + at + p * 24, &nan, 8);
             },
             Shows::Nothing,
             "scenes\\quad_nan.fbx: Mesh \"Quad\": 6 of 6 control points are not finite numbers; 2 polygons "
             "using them dropped"},
            {"quad_ascii.fbx", "fbx/assimp_quad_75_ascii.fbx", 1.0f, none, Shows::Model, ""},
            {"quad_no_points.fbx", "fbx/assimp_quad_75_ascii.fbx", 1.0f,
             [](std::string& f) {
                 const size_t at = f.find("Vertices: *18 {");
                 f.replace(at, f.find('}', at) - at, "Vertices: *0 {\n\t\t\ta: \n\t\t");
             },
             Shows::Nothing, "scenes\\quad_no_points.fbx: read with error 3: Index out of range in PolygonVertexIndex"},
            // An FBX 7 file that says it is FBX 6: the FBX 6 reader refuses
            // the objects of the other form.
            {"quad_6100.fbx", "fbx/assimp_quad_75_ascii.fbx", 1.0f,
             [](std::string& f) { f = ReplaceFirst(f, "FBXVersion: 7500", "FBXVersion: 6100"); }, Shows::Refusal,
             "unable to load FBX file: scenes\\quad_6100.fbx: error 7: File is corrupted: record "
             "\"Objects\"/\"Model\": "
             "an object of the FBX 7 form (a number before its name) in a file read as FBX 6"},
            {"quad_no_objects.fbx", "fbx/assimp_quad_75_ascii.fbx", 1.0f,
             [](std::string& f) {
                 const size_t at = f.find("Objects:  {");
                 f.erase(at, f.find("\n}\n", at) + 3 - at);
             },
             Shows::Nothing, "scenes\\quad_no_objects.fbx: the file holds no objects: nothing to draw"},
            // Normals mapped by a mode no reader knows: normals made from the
            // quad's faces stand in.
            {"quad_mapping.fbx", "fbx/assimp_quad_75_ascii.fbx", 1.0f,
             [](std::string& f) {
                 f = ReplaceFirst(f, "MappingInformationType: \"ByPolygonVertex\"",
                                  "MappingInformationType: \"ByBanana\"");
             },
             Shows::Model,
             "scenes\\quad_mapping.fbx: read with error 3: Unknown mapping \"ByBanana\" of a layer element: its values "
             "are not used"},
            // A quad whose UV index array stops a corner short: after the
            // triangulation that corner names no UV (not the first one).
            {"quad_short_uv_index.fbx", "fbx/assimp_quad_75_ascii.fbx", 1.0f,
             [](std::string& f) {
                 f = ReplaceFirst(f, "PolygonVertexIndex: *6 {\n\t\t\ta: 0,1,-3,3,4,-6",
                                  "PolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-6");
                 f = ReplaceFirst(f, "UVIndex: *6 {\n\t\t\t\ta: 0,1,2,0,2,3", "UVIndex: *3 {\n\t\t\t\ta: 0,1,2");
             },
             Shows::Model,
             "scenes\\quad_short_uv_index.fbx: Triangulating mesh \"Quad\": entries of its triangles past the end of an "
             "index array of its elements (its UVs, normals or colours), which name no value: 1"},
            {"nested.fbx", "fbx/assimp_nested_anim_75_ascii.fbx", 1.0f, none, Shows::Model, ""},
            // A key that is not a number: the frames it reaches keep the
            // node's rest transform, and the cube still shows.
            {"nested_key.fbx", "fbx/assimp_nested_anim_75_ascii.fbx", 1.0f,
             [](std::string& f) {
                 const size_t at = f.find("a: 1,1,1,", f.find("KeyValueFloat: *40"));
                 f.replace(at, 9, "a: 1e999,1,1,");
             },
             Shows::Model, "are not finite; those frames keep the node's rest transform"},
            // A bind matrix that is not a number: the bone's cluster is left
            // out and the cube shows unskinned.
            {"nested_bind.fbx", "fbx/assimp_nested_anim_75_ascii.fbx", 1.0f,
             [](std::string& f) {
                 const size_t at = f.find("a: 0.788675129413605", f.find("TransformLink: *16"));
                 f.replace(at, 20, "a: 1e999");
             },
             Shows::Model,
             "scenes\\nested_bind.fbx: Mesh \"Cube\": 1 skin clusters left out: their bind matrices are not finite"},
            {"polyface.dxf", "dxf/blender_polyface.dxf", 0.3f, none, Shows::Model, ""},
            // The cube's faces name points it does not have; the plane stays.
            {"polyface_indices.dxf", "dxf/blender_polyface.dxf", 0.3f,
             [](std::string& f) {
                 const size_t cubeEnd = f.find("SEQEND");
                 for (size_t at = f.find("\n 71\n"); at < cubeEnd; at = f.find("\n 71\n", at + 1)) {
                     const size_t value = at + 5;
                     f.replace(value, f.find('\n', value) - value, "99");
                 }
             },
             Shows::Model,
             "scenes\\polyface_indices.dxf: read with error 4: Index out of range: line 393: 12 faces of the polyface "
             "name a vertex it does not have; dropped"},
            // 16 bits flipped across the file.
            {"polyface_bits.dxf", "dxf/blender_polyface.dxf", 0.3f,
             [](std::string& f) {
                 for (size_t k = 1; k <= 16; ++k) f[f.size() * k / 17] ^= char(1 << (k % 7));
             },
             Shows::Refusal,
             "unable to load AutoCAD DXF file: scenes\\polyface_bits.dxf: error 7: Corrupted data structure: line "},
            // assimp-testmodels' boxes under a keyframer, each box's name
            // damaged in its named-object chunk: the keyframer names no
            // mesh of the file, and the boxes stay where the file put them.
            {"camera_roll.3ds", "/usr/share/assimp/models/3DS/CameraRollAnimWithChildObject.3ds", 0.02f, none,
             Shows::Model, ""},
            {"camera_roll_names.3ds", "/usr/share/assimp/models/3DS/CameraRollAnimWithChildObject.3ds", 0.02f,
             [](std::string& f) {
                 for (const char* name : {"Box01", "Box02"}) f[f.find(std::string(name) + '\0') + 1] ^= char(0x80);
             },
             Shows::Model,
             "scenes\\camera_roll_names.3ds: Mesh \"B_x01\" (the named object at byte 42) is named by no object of "
             "the keyframer: kept in a node of its own, unanimated"},
            // assimp-testmodels' cube of six <tristrips>, a primitive the
            // COLLADA reader does not read.
            {"tristrips.dae", "", 1.0f, none, Shows::Nothing,
             "scenes\\tristrips.dae: COLLADA: 1 <tristrips> primitive of geometry \"BlueSG\" not read"},
            // Refused files of the other readers, from the fuzz corpora, each
            // with its code and place: COLLADA's and BVH's codes are their
            // formats' own, the OBJ reader's the specific one.
            {"huge_count.dae", "fuzz/corpus/collada_reader/huge-count.dae", 1.0f, none, Shows::Refusal,
             "unable to load Collada DAE file: scenes\\huge_count.dae: error 1: Corrupted data structure: "
             "/COLLADA/library_geometries/geometry \"g\"/mesh/source \"pos\" at line 5: the positions do not hold 3 "
             "numbers each"},
            {"past_parent.3ds", "fuzz/corpus/3ds_reader/broken_past_parent.3ds", 1.0f, none, Shows::Refusal,
             "unable to load 3D Studio 3DS file: scenes\\past_parent.3ds: error 1: 3DS-ERR_CREATING_DATABASE: Error occurred "
             "while creating database: chunk 0x4110 (POINT_ARRAY, 4,000 bytes) at byte 38: it runs past its parent's "
             "end (byte 159)"},
            {"channels.bvh", "fuzz/corpus/bvh_reader/channels-seven.bvh", 1.0f, none, Shows::Refusal,
             "unable to load Biovision BVH file: scenes\\channels.bvh: error 1: File is corrupted (or invalid): line 6: the "
             "hierarchy cannot be read"},
            // Blender's OBJ of the box with a point of two numbers.
            {"box_short_point.obj", "fbx/skinned_box_frame00.obj", 1.0f,
             [](std::string& f) { f = ReplaceFirst(f, "v -0.500000 0.000000 0.500000", "v -0.500000 0.000000"); },
             Shows::Refusal,
             "unable to load Alias OBJ file: scenes\\box_short_point.obj: error 7: Invalid file: line 5: a \"v\" line with "
             "too few numbers"},
    };
    return cases;
}

std::string Resource(size_t id, const DamageCase& c)
{
    return "\t\t<Resource id=\"" + std::to_string(id)
           + "\" classId=\"7AA023C0-21D1-4F0A-A756-FEFE7698E4FB\">\n"
             "\t\t\t<PropertyManager>\n\t\t\t\t<GRP name=\"\" expand=\"1\">\n"
             "\t\t\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"scenes\\"
           + c.name
           + "\"/>\n"
             "\t\t\t\t\t<PRP name=\"Triangulate\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
             "\t\t\t\t\t<PRP name=\"Scene Scale\" propertyType=\"1\" numChannels=\"1\" value=\""
           + std::to_string(c.scale) + "\"/>\n\t\t\t\t</GRP>\n\t\t\t</PropertyManager>\n\t\t</Resource>\n";
}

std::string Guid(size_t k) { return "9d2f1a30-4b5c-4d6e-8f70-81a2b3c4d" + std::to_string(100 + k); }

std::string Effect(const char* classId, const std::string& name, size_t k, int start, int end,
                   const std::string& properties)
{
    return "\t\t\t<Effect classId=\"" + std::string(classId) + "\" name=\"" + name + "\" guid=\"" + Guid(k)
           + "\" rect=\"0 0 130 22\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"" + std::to_string(start)
           + "\" end=\"" + std::to_string(end) + "\"/>\n\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n" + properties
           + "\t\t\t\t</PropertyManager>\n\t\t\t</Effect>\n";
}

// The document: a camera 6 units before the origin, a lamp, and case k's
// scene from 100 k to 100 (k + 1) (frames 30 k to 30 k + 29).
std::string Document(const std::vector<DamageCase>& cases)
{
    std::string resources, effects, links;
    const int end = int(cases.size()) * 100;
    for (size_t k = 0; k < cases.size(); ++k) {
        resources += Resource(k + 1, cases[k]);
        effects += Effect("323A7C44-458B-45A9-B568-61458E37AA3D", cases[k].name, 10 + k, int(k) * 100, int(k + 1) * 100,
                          "\t\t\t\t\t<GRP name=\"Attributes\">\n\t\t\t\t\t\t<PRP name=\"Lightwave Scene\" "
                          "propertyType=\"2\" numChannels=\"1\" value=\""
                                  + std::to_string(k + 1) + "\"/>\n\t\t\t\t\t</GRP>\n");
        links += "\t\t\t\t<ChildLink guid=\"" + Guid(10 + k) + "\"/>\n";
    }
    links = "\t\t\t\t<ChildLink guid=\"" + Guid(2) + "\"/>\n\t\t\t\t<ChildLink guid=\"" + Guid(3) + "\"/>\n" + links;
    const std::string root =
            "\t\t\t<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root Node\" guid=\"" + Guid(1)
            + "\" rect=\"0 0 130 22\">\n\t\t\t\t<Time>\n\t\t\t\t\t<Segment start=\"0\" end=\"" + std::to_string(end)
            + "\"/>\n\t\t\t\t</Time>\n\t\t\t\t<PropertyManager>\n\t\t\t\t\t<GRP name=\"Attributes\">\n"
              "\t\t\t\t\t\t<PRP name=\"Background Colour\" propertyType=\"1\" numChannels=\"4\" value=\"1,0,1,1\"/>\n"
              "\t\t\t\t\t\t<PRP name=\"Clear Screen Enabled\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
              "\t\t\t\t\t</GRP>\n\t\t\t\t</PropertyManager>\n"
            + links + "\t\t\t</Effect>\n";
    const std::string lens =
            Effect("A1F00298-AE71-43C2-B044-72FFE4D19DB0", "Lens", 2, 0, end,
                   "\t\t\t\t\t<GRP name=\"Transform\">\n"
                   "\t\t\t\t\t\t<PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>\n"
                   "\t\t\t\t\t\t<PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/>\n"
                   "\t\t\t\t\t\t<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" value=\"-6\"/>\n"
                   "\t\t\t\t\t</GRP>\n");
    const std::string lamp = Effect(
            "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6", "Lamp", 3, 0, end,
            "\t\t\t\t\t<GRP name=\"Transform\">\n"
            "\t\t\t\t\t\t<PRP name=\"Position Z\" propertyType=\"1\" numChannels=\"1\" value=\"-6\"/>\n"
            "\t\t\t\t\t</GRP>\n\t\t\t\t\t<GRP name=\"Attributes\">\n"
            "\t\t\t\t\t\t<PRP name=\"Light Type\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>\n"
            "\t\t\t\t\t\t<PRP name=\"Inner Attenuation Distance\" propertyType=\"1\" numChannels=\"1\" value=\"20\"/>\n"
            "\t\t\t\t\t\t<PRP name=\"Attenuation Distance\" propertyType=\"1\" numChannels=\"1\" value=\"30\"/>\n"
            "\t\t\t\t\t</GRP>\n");
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n\t<Settings>\n\t\t<EndBehavior value=\"0\"/>\n"
           "\t</Settings>\n\t<ResourceManager numResources=\""
           + std::to_string(cases.size()) + "\">\n" + resources
           + "\t</ResourceManager>\n\t<Scene name=\"Scene\" progress=\"0\" id=\"1\">\n"
             "\t\t<Layer name=\"Models\" expanded=\"1\" visible=\"1\" solo=\"0\" guid=\""
           + Guid(0) + "\" colour=\"255\">\n\t\t\t<Time>\n\t\t\t\t<Segment start=\"0\" end=\"" + std::to_string(end)
           + "\" localOffset=\"0\" anchors=\"0\"/>\n\t\t\t</Time>\n" + root + lens + lamp + effects
           + "\t\t</Layer>\n\t</Scene>\n</Tessarine>\n";
}

class PlayerDamagedModelTest : public ::testing::Test {
protected:
    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerDamagedModelTest, EachDamagedModelDrawsWhatItCouldReadOrIsRefusedByName)
{
    const std::vector<DamageCase>& cases = Cases();
    std::vector<std::pair<std::string, std::string>> files = {{"Tessarine.script", Document(cases)}};
    for (const DamageCase& c : cases) {
        const std::string fixture = c.fixture;
        std::string bytes = fixture.empty()     ? ReadFile("/usr/share/assimp/models/Collada/cube_tristrips.dae")
                            : fixture[0] == '/' ? ReadFile(fixture)
                            : fixture.rfind("fuzz/", 0) == 0 ? ReadFile(TessTest::SourceDir() + "/" + fixture)
                                                             : Data(fixture);
        ASSERT_FALSE(bytes.empty()) << c.name;
        c.damage(bytes);
        files.emplace_back(std::string("scenes/") + c.name, bytes);
    }
    std::string also;
    for (size_t k = 0; k + 1 < cases.size(); ++k) also += " +automatedtestingalso " + std::to_string(30 * k + 15);
    const int lastFrame = int(30 * (cases.size() - 1) + 15);
    const std::string last = PlayFilesToFrame(m_folder, "damaged", files, lastFrame, m_output, also);
    ASSERT_FALSE(last.empty()) << m_output;
    for (size_t k = 0; k < cases.size(); ++k) {
        const DamageCase& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::string frame =
                k + 1 == cases.size() ? last
                                      : m_folder.Disk("out-damaged/damaged-" + std::to_string(30 * k + 15) + ".png");
        const size_t covered = CoveredPixels(frame).size();
        if (c.shows == Shows::Model) EXPECT_GT(covered, 20u) << m_output;
        else EXPECT_EQ(covered, 0u) << m_output;
        if (*c.record) {
            EXPECT_NE(m_output.find(c.record), std::string::npos) << c.record << "\n" << m_output;
        }
        // The record names the file's format: "FBX Scene" reads more than FBX.
        const std::string name = c.name;
        const std::string extension = name.substr(name.rfind('.') + 1);
        static const std::map<std::string, std::string> kFormats = {
                {"fbx", "FBX"},         {"dae", "Collada DAE"},   {"3ds", "3D Studio 3DS"},
                {"dxf", "AutoCAD DXF"}, {"bvh", "Biovision BVH"}, {"obj", "Alias OBJ"}};
        const std::string format = kFormats.count(extension) ? kFormats.at(extension) : extension;
        const std::string unloaded = "unable to load " + format + " file: scenes\\" + name;
        EXPECT_EQ(m_output.find(unloaded) != std::string::npos, c.shows == Shows::Refusal) << m_output;
        if (c.shows != Shows::Refusal) continue;
        // The refusal's one line: at the error level, the file named once.
        const std::vector<std::string> said = LinesWith(m_output, {unloaded});
        ASSERT_EQ(said.size(), 1u) << m_output;
        EXPECT_NE(said[0].find("ASSERT: " + unloaded + ": error "), std::string::npos) << said[0];
        EXPECT_EQ(said[0].find(c.name), said[0].rfind(c.name)) << said[0];
        // The reason's own words are on no other line.
        const std::string reason = said[0].substr(said[0].find(": error ") + 2);
        EXPECT_EQ(LinesWith(m_output, {reason}).size(), 1u) << m_output;
    }
    // Nothing repeats a refusal without naming it.
    for (const char* repeat : {"unable to create resource", "Unable to open FBX File", "Unable to import FBX File",
                               "ERROR: Unable to parse xml/dae file"})
        EXPECT_EQ(m_output.find(repeat), std::string::npos) << repeat << "\n" << m_output;
}

} // namespace PlayerDamagedModel
