// Whole files through the importer and the FBX 7 reader against assimp (assimp-utils 5.2): the Blender 3.4 binary
// 7.4 files and assimp's own binary 7.5 and ASCII 7.5 exports read into scenes whose node tree, mesh polygon sizes
// and per-polygon-vertex positions and normals equal what `assimp export -fassjson` reports of the same file.
// assimp splits points per polygon vertex, so positions are compared per polygon vertex. assimp refuses its own
// binary 7.5 files (nested blocks closed by end offsets only): that file is compared with its ASCII twin's answer.
// assimp runs once for all files and one Python process condenses its JSON; both run once per test run.

#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxLogListeners.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

struct WholeMesh {
    std::vector<int> faceSizes;
    std::vector<double> positions; // three per polygon vertex
    std::vector<double> normals;
};

struct WholeAnswer {
    std::vector<std::string> nodes;          // "depth name" in depth-first order, the root left out
    std::map<std::string, WholeMesh> meshes; // by the name of the node that carries the mesh
};

const char* const kWholeFiles[] = {"blender_cube_74",     "blender_skin_shapes_74", "blender_rig_74",
                                   "blender_textured_74", "blender_action_74",      "assimp_quad_75_ascii"};

// Reads every file with assimp into a JSON file, then condenses all of them in one Python run.
const std::map<std::string, WholeAnswer>& WholeAssimpAnswers()
{
    static const std::map<std::string, WholeAnswer> answers = [] {
        std::map<std::string, WholeAnswer> out;
        static TessTest::TempFolder folder;
        std::string command;
        for (const char* name : kWholeFiles) {
            const std::string file = TessTest::SourceDir() + "/tests/data/fbx/" + name + ".fbx";
            command += "assimp export " + TessTest::ShellQuote(file) + " "
                       + TessTest::ShellQuote(folder.Disk(std::string(name) + ".json")) + " -fassjson >/dev/null; ";
        }
        const char* const script = R"py(
import json, sys
folder = sys.argv[1]
for name in sys.argv[2:]:
    d = json.load(open(folder + '/' + name + '.json'))
    print('FILE', name)
    def walk(n, depth):
        for c in n.get('children', []):
            print('NODE', depth, c['name'])
            for m in c.get('meshes', []):
                mesh = d['meshes'][m]
                print('MESH', c['name'])
                print('FACES', *[len(f) for f in mesh['faces']])
                print('V', *['%.9g' % v for v in mesh['vertices']])
                print('N', *['%.9g' % v for v in mesh.get('normals', [])])
            walk(c, depth + 1)
    walk(d['rootnode'], 0)
)py";
        command += "python3 -c " + TessTest::ShellQuote(script) + " " + TessTest::ShellQuote(folder.Disk());
        for (const char* name : kWholeFiles) command += std::string(" ") + name;
        std::istringstream lines(TessTest::ShellOutput(command));
        WholeAnswer* answer = nullptr;
        WholeMesh* mesh = nullptr;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "FILE") {
                std::string name;
                in >> name;
                answer = &out[name];
            } else if (answer && tag == "NODE") {
                std::string depth, name;
                in >> depth >> name;
                answer->nodes.push_back(depth + " " + name);
            } else if (answer && tag == "MESH") {
                std::string name;
                in >> name;
                mesh = &answer->meshes[name];
            } else if (mesh && tag == "FACES") {
                for (int size; in >> size;) mesh->faceSizes.push_back(size);
            } else if (mesh && (tag == "V" || tag == "N")) {
                for (double v; in >> v;) (tag == "V" ? mesh->positions : mesh->normals).push_back(v);
            }
        }
        return out;
    }();
    return answers;
}

class Reader7WholeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        importer = FbxImporter::Create(manager, "");
    }
    void TearDown() override { manager->Destroy(); }

    FbxScene* Import(const std::string& name)
    {
        const std::string path = TessTest::SourceDir() + "/tests/data/fbx/" + name + ".fbx";
        FbxScene* scene = FbxScene::Create(manager, name.c_str());
        EXPECT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
        EXPECT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
        return scene;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxImporter* importer = nullptr;
};

void WholeNodes(FbxNode* node, int depth, std::vector<std::string>& out, std::map<std::string, FbxMesh*>& meshes)
{
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        FbxNode* child = node->GetChild(i);
        out.push_back(std::to_string(depth) + " " + child->GetName());
        if (FbxNodeAttribute* attribute = child->GetNodeAttribute()) {
            if (attribute->Is(FbxMesh::StaticClassId())) meshes[child->GetName()] = static_cast<FbxMesh*>(attribute);
        }
        WholeNodes(child, depth + 1, out, meshes);
    }
}

void WholeCompare(FbxScene* scene, const WholeAnswer& expected)
{
    std::vector<std::string> nodes;
    std::map<std::string, FbxMesh*> meshes;
    WholeNodes(scene->GetRootNode(), 0, nodes, meshes);
    EXPECT_EQ(nodes, expected.nodes);
    ASSERT_EQ(meshes.size(), expected.meshes.size());
    for (const auto& [name, want] : expected.meshes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(meshes.count(name));
        const FbxMesh& mesh = *meshes[name];
        std::vector<int> sizes;
        for (int32_t p = 0; p < mesh.GetPolygonCount(); ++p) sizes.push_back(mesh.PolygonSize(p));
        ASSERT_EQ(sizes, want.faceSizes);
        ASSERT_EQ(size_t(mesh.GetPolygonVertexCount()) * 3, want.positions.size());
        size_t k = 0;
        for (int32_t p = 0; p < mesh.GetPolygonCount(); ++p) {
            for (int32_t v = 0; v < mesh.PolygonSize(p); ++v, ++k) {
                const FbxVec4d point = mesh.GetControlPointAt(mesh.GetPolygonVertex(p, v));
                EXPECT_NEAR(point.x, want.positions[3 * k], 1e-5) << k;
                EXPECT_NEAR(point.y, want.positions[3 * k + 1], 1e-5) << k;
                EXPECT_NEAR(point.z, want.positions[3 * k + 2], 1e-5) << k;
                if (want.normals.empty()) continue;
                FbxVec4d normal;
                ASSERT_TRUE(mesh.GetPolygonVertexNormal(p, v, normal)) << k;
                EXPECT_NEAR(normal.x, want.normals[3 * k], 1e-5) << k;
                EXPECT_NEAR(normal.y, want.normals[3 * k + 1], 1e-5) << k;
                EXPECT_NEAR(normal.z, want.normals[3 * k + 2], 1e-5) << k;
            }
        }
    }
}

TEST_F(Reader7WholeFile, ScenesEqualAssimpsReading)
{
    if (TessTest::ShellStatus("assimp version") != 0) GTEST_SKIP() << "assimp-utils is not installed";
    const auto& answers = WholeAssimpAnswers();
    struct Case {
        const char* file;
        const char* oracle;
    } cases[] = {{"blender_cube_74", "blender_cube_74"},     {"blender_skin_shapes_74", "blender_skin_shapes_74"},
                 {"blender_rig_74", "blender_rig_74"},       {"blender_textured_74", "blender_textured_74"},
                 {"blender_action_74", "blender_action_74"}, {"assimp_quad_75_ascii", "assimp_quad_75_ascii"},
                 {"assimp_quad_75", "assimp_quad_75_ascii"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(answers.count(c.oracle));
        ASSERT_FALSE(answers.at(c.oracle).nodes.empty());
        WholeCompare(Import(c.file), answers.at(c.oracle));
    }
}

// assimp's binary and ASCII exports of assimp-testmodels' Collada/box_nested_animation.dae hold the same records:
// a bone keyed by 9 curves of 40 keys, in a stack whose layer has no content. The binary file closes none of its
// nested lists with a null record, so that empty layer is no different from a record without a list: both
// containers must give the same bone, the curves' pose before the first key (in the stack's span, 0 to 1 s) and a
// moving one over the keys (assimp writes the COLLADA times 1000 times over: 41.7 s to 1666.7 s), to the float
// precision of the binary keys, which the ASCII file prints shorter. The bone's own rotation (45, -35.26, 15) is
// not the curves' (0, 0, 0) at the first key.
TEST_F(Reader7WholeFile, BinaryAndAsciiExportsAnimateTheBoneAlike)
{
    // The binary file's read says once that its blocks are not closed; the ASCII file's says nothing.
    std::vector<std::string> notices;
    FbxCallbackLogListener listener;
    listener.SetCallback(
            [](FbxMessage* message, void* user) {
                FbxText text;
                if (message->GetTextField(kFbxLogMsgRawMessageField, text)
                    && std::strstr(text.GetChars(), "null record"))
                    static_cast<std::vector<std::string>*>(user)->push_back(text.GetChars());
            },
            &notices);
    manager->GetMessageEmitter()->AddListener(&listener);
    FbxScene* binary = Import("assimp_nested_anim_75");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "Binary FBX file assimp_nested_anim_75.fbx: its nested blocks end without the null record that "
              "closes them; they are read to their records' end offsets");
    FbxScene* ascii = Import("assimp_nested_anim_75_ascii");
    manager->GetMessageEmitter()->RemoveListener(&listener);
    EXPECT_EQ(notices.size(), 1u);
    auto* boneB = static_cast<FbxNode*>(binary->FindNodeByName("Armature_Bone"));
    auto* boneA = static_cast<FbxNode*>(ascii->FindNodeByName("Armature_Bone"));
    ASSERT_NE(boneB, nullptr);
    ASSERT_NE(boneA, nullptr);
    const auto at = [](double seconds) {
        FbxTickTime t;
        t.SetSecondsDouble(seconds);
        return t;
    };
    const FbxAffineMatrix first = boneB->EvaluateGlobalTransform(at(0.5));
    const FbxVec4d rest = boneB->EvaluateLocalRotation(at(0.5));
    EXPECT_NEAR(rest.x, 0.0, 1e-6);
    EXPECT_NEAR(rest.y, 0.0, 1e-6);
    for (double seconds : {0.0, 0.5, 41.7, 300.0, 700.0, 1200.0, 1666.7}) {
        SCOPED_TRACE(seconds);
        const FbxAffineMatrix b = boneB->EvaluateGlobalTransform(at(seconds));
        const FbxAffineMatrix a = boneA->EvaluateGlobalTransform(at(seconds));
        double moved = 0.0;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_NEAR(b.ElementAt(row, column), a.ElementAt(row, column), 1e-6) << row << " " << column;
                moved = std::max(moved, std::fabs(b.ElementAt(row, column) - first.ElementAt(row, column)));
            }
        }
        if (seconds > 100.0) {
            EXPECT_GT(moved, 0.05);
        }
    }
}

TEST_F(Reader7WholeFile, BlenderShapeKeyIsCompletedAgainstItsBase)
{
    FbxScene* scene = Import("blender_skin_shapes_74");
    const FbxObjectQuery shapes = FbxObjectQuery::ObjectType(FbxShape::StaticClassId());
    ASSERT_EQ(scene->RootProperty().GetSrcObjectCountMatching(shapes), 1);
    auto* shape = static_cast<FbxShape*>(scene->RootProperty().GetSrcObjectMatching(shapes, 0));
    EXPECT_STREQ(shape->GetName(), "Bulge");
    FbxGeometry* base = shape->GetBaseGeometry();
    ASSERT_NE(base, nullptr);
    const int32_t count = base->GetControlPointsCount();
    ASSERT_EQ(shape->GetControlPointsCount(), count);
    // The middle ring moves outwards; the other rings stay where the base has them.
    int moved = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FbxVec4d a = base->GetControlPointAt(i);
        const FbxVec4d b = shape->GetControlPointAt(i);
        const double ra = std::hypot(a.x, a.y);
        const double rb = std::hypot(b.x, b.y);
        if (std::fabs(a.z) < 1e-6) {
            EXPECT_GT(rb, ra + 1e-3) << i;
            ++moved;
        } else {
            EXPECT_NEAR(rb, ra, 1e-9) << i;
        }
    }
    EXPECT_EQ(moved, count / 3);
}

} // namespace
