// Whole files of the COLLADA writer against other programs: one scene (a textured, normal-mapped cube with
// materials, a node hierarchy with rotations and scales, a joint chain, a camera, a light, two nodes of one name,
// a pre-rotation on a node whose rotation is not active) written with one matrix per node and with decomposed
// transforms. Each file validates offline against the
// COLLADA 1.4.1 schema, reads back through our reader, loads in pycollada, exports through assimp and imports into
// Blender 3.4.
#include "ColladaWriterTestSupport.h"

#include "resource/AssimpExport.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <map>
#include <set>
#include <sstream>

namespace WgeomDae {
namespace PeerCases {

class ColladaWriterPeers : public ColladaWriterEnv {
protected:
    // The scene of every peer check.
    void BuildScene()
    {
        FbxNode* box = nullptr;
        FbxMesh* cube = AddCube("Box", &box);
        AddNormals(cube, false);
        AddUVs(cube);
        FbxMaterialChannel* materials = CreateMaterialChannel(cube, "");
        materials->SetMappingMode(FbxLayerChannel::eByPolygon);
        materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        for (int32_t m : {0, 1, 0, 1, 0, 1}) materials->GetIndexArray()->Add(&m, kFbxInt32Type);
        cube->GetLayer(0)->SetMaterials(materials);
        for (const char* name : {"Clay", "Gloss"}) box->AttachMaterial(FbxSurfaceLambert::CreateIn(scene, name));
        const double boxT[3] = {0, 0, -3};
        box->LclTranslation.Set(boxT);

        FbxNode* arm = AddNode("Arm", nullptr);
        FbxNode* hand = AddNode("Hand", nullptr, arm);
        const double armT[3] = {1.5, -2, 3.25}, armR[3] = {10, 20, 30}, armS[3] = {2, 2, 0.5};
        arm->LclTranslation.Set(armT);
        arm->LclRotation.Set(armR);
        arm->LclScaling.Set(armS);
        arm->AssignPivotRotationOrder(0, 4);
        const double handT[3] = {0, 4, 0}, handR[3] = {0, 0, 45};
        hand->LclTranslation.Set(handT);
        hand->LclRotation.Set(handR);

        FbxNode* root = AddNode("Root", FbxSkeleton::CreateIn(scene, "RootJoint"));
        FbxNode* tip = AddNode("Tip", FbxSkeleton::CreateIn(scene, "TipJoint"), root);
        const double tipT[3] = {0, 1, 0};
        tip->LclTranslation.Set(tipT);

        AddNode("Eye", FbxCamera::CreateIn(scene, "EyeCamera"));
        auto* lamp = FbxLight::CreateIn(scene, "LampLight");
        lamp->LightType.Set(0);
        AddNode("Lamp", lamp);
        AddNode("Twin", nullptr);
        AddNode("Twin", nullptr, arm);

        // A pre-rotation on a node whose "RotationActive" is off: the node
        // evaluates with it, so both forms write it.
        FbxNode* elbow = AddNode("Elbow", nullptr);
        FbxNode* finger = AddNode("Finger", nullptr, elbow);
        const double elbowT[3] = {-1, 0.5, 0}, fingerT[3] = {1, 0, 0};
        elbow->LclTranslation.Set(elbowT);
        elbow->SetPreRotation(0, FbxVec4d(0, 0, 90));
        finger->LclTranslation.Set(fingerT);
    }

    // The scene written once per transform form: file name -> path.
    std::map<std::string, std::string> WriteForms()
    {
        std::map<std::string, std::string> files;
        for (const bool singleMatrix : {true, false}) {
            FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
            FillColladaWriterSettings(*settings);
            EXPECT_TRUE(settings->SetBoolOption(FbxFileWriterCollada::kOptionSingleMatrix, singleMatrix));
            EXPECT_TRUE(settings->SetBoolOption(FbxFileWriterCollada::kOptionTriangulate, false));
            const std::string name = singleMatrix ? "matrix.dae" : "decomposed.dae";
            const std::string path = folder.Disk(name);
            FbxFileWriterCollada writer(*manager, 0);
            writer.SetOptionsObject(settings);
            writer.SetTimeStamp("2026-12-17T20:00:00Z");
            EXPECT_TRUE(writer.OpenFile(path.c_str()));
            EXPECT_TRUE(writer.WriteDocument(scene)) << writer.GetStatus().GetMessage();
            writer.CloseFile();
            settings->Destroy();
            files[name] = path;
        }
        return files;
    }

    TessTest::TempFolder folder;
};

TEST_F(ColladaWriterPeers, SchemaAndOurReader)
{
    BuildScene();
    for (const auto& [name, path] : WriteForms()) {
        SCOPED_TRACE(name);
        // The schema imports xml.xsd from the W3C site: the catalog sends that address to a local copy.
        const std::string data = TessTest::SourceDir() + "/tests/data/collada/";
        const std::string check = "XML_CATALOG_FILES=" + TessTest::ShellQuote(data + "catalog.xml") +
                                  " xmllint --nonet --noout --schema /usr/lib/opencollada/collada_schema_1_4_1.xsd " +
                                  TessTest::ShellQuote(path) + " 2>&1";
        if (TessTest::ShellStatus("command -v xmllint >/dev/null && test -f "
                                  "/usr/lib/opencollada/collada_schema_1_4_1.xsd") == 0) {
            const std::string out = TessTest::ShellOutput("(" + check + ")");
            EXPECT_NE(out.find("validates"), std::string::npos) << out;
        }

        Written dae;
        ASSERT_TRUE(dae.Load(path));
        EXPECT_EQ(dae.All("//c:node[@name='Twin']/@id").size(), 2u);
        EXPECT_EQ(dae.One("//c:node[@name='Root']/@type"), "JOINT");

        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxScene* read = FbxScene::Create(manager, "Read");
        ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, nullptr) && importer->ImportInto(read))
                << importer->GetStatus().GetMessage();
        importer->Destroy();
        // Node for node, the global transforms at time 0 come back.
        for (const char* nodeName : {"Box", "Arm", "Hand", "Root", "Tip", "Eye", "Lamp", "Elbow", "Finger"}) {
            SCOPED_TRACE(nodeName);
            FbxNode* mine = scene->GetRootNode()->FindChildByName(nodeName, true);
            FbxNode* theirs = read->GetRootNode()->FindChildByName(nodeName, true);
            ASSERT_NE(theirs, nullptr);
            const FbxAffineMatrix expected = mine->EvaluateGlobalTransform(FbxTickTime(0));
            const FbxAffineMatrix got = theirs->EvaluateGlobalTransform(FbxTickTime(0));
            // Cameras and lights are turned to COLLADA's viewing direction on the way out.
            const bool turned = std::string(nodeName) == "Eye" || std::string(nodeName) == "Lamp";
            for (int i = 0; i < 16 && !turned; ++i)
                EXPECT_NEAR(got.ElementAt(i / 4, i % 4), expected.ElementAt(i / 4, i % 4), 1e-9) << i;
            for (int i = 12; i < 15; ++i)
                EXPECT_NEAR(got.ElementAt(i / 4, i % 4), expected.ElementAt(i / 4, i % 4), 1e-9) << i;
        }
        read->Destroy();
    }
}

// pycollada loads both files: nodes, the cube's polygons and materials, the camera and the light.
TEST_F(ColladaWriterPeers, Pycollada)
{
    if (TessTest::ShellStatus("/usr/bin/python3 -c 'import collada' 2>/dev/null") != 0)
        GTEST_SKIP() << "pycollada is not installed";
    BuildScene();
    std::string files;
    for (const auto& [name, path] : WriteForms()) files += (files.empty() ? "'" : ",'") + path + "'";
    const std::string script =
            "import collada\n"
            "for f in [" + files + "]:\n"
            "    d = collada.Collada(f)\n"
            "    names = []\n"
            "    def walk(nodes):\n"
            "        for c in nodes:\n"
            "            if isinstance(c, collada.scene.Node):\n"
            "                names.append(c.id); walk(c.children)\n"
            "    walk(d.scene.nodes)\n"
            "    g = d.geometries[0]\n"
            "    polys = sum(len(p) for p in g.primitives)\n"
            "    mats = sorted(m.name for m in d.materials)\n"
            "    print('PEER', f.rsplit('/', 1)[-1], len(names), len(g.primitives[0].vertex) if g.primitives else -1,\n"
            "          polys, ','.join(mats), len(d.cameras), len(d.lights))\n";
    const std::string out =
            TessTest::ShellOutput("/usr/bin/python3 -c " + TessTest::ShellQuote(script) + " 2>&1");
    for (const char* name : {"matrix.dae", "decomposed.dae"}) {
        EXPECT_NE(out.find(std::string("PEER ") + name + " 11 8 6 Clay,Gloss 1 1"), std::string::npos) << out;
    }
}

// assimp reads both files: the cube's corners, polygons and materials.
TEST_F(ColladaWriterPeers, AssimpExport)
{
    BuildScene();
    for (const auto& [name, path] : WriteForms()) {
        SCOPED_TRACE(name);
        const TessTest::AssimpExport peer = TessTest::Export(path, folder);
        if (!peer.loaded) GTEST_SKIP() << "assimp is not available";
        EXPECT_EQ(peer.polygons, 6u);
        EXPECT_EQ(peer.materials, (std::set<std::string>{"Clay", "Gloss"}));
        EXPECT_EQ(peer.positions.size(), 8u);
    }
}

// Blender 3.4 imports both files (one run): the objects, the cube's vertices and materials, the hierarchy, and the
// cube's place: 3 centimetres along -Z (Y up) become 0.03 m along +Y in Blender's Z-up metres.
TEST_F(ColladaWriterPeers, BlenderImport)
{
    if (TessTest::ShellStatus("command -v blender >/dev/null") != 0) GTEST_SKIP() << "blender is not installed";
    BuildScene();
    std::string files;
    for (const auto& [name, path] : WriteForms()) files += (files.empty() ? "'" : ",'") + path + "'";
    const std::string script =
            "import bpy\n"
            "for f in [" + files + "]:\n"
            "    for data in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.armatures,\n"
            "                 bpy.data.cameras, bpy.data.lights):\n"
            "        for x in list(data): data.remove(x)\n"
            "    bpy.ops.wm.collada_import(filepath=f)\n"
            "    o = bpy.data.objects\n"
            "    b = o.get('Box')\n"
            "    print('PEER', f.rsplit('/', 1)[-1], len(b.data.vertices) if b else -1, len(b.data.polygons) if b else -1,\n"
            "          ','.join(sorted(m.name for m in b.data.materials)) if b else '-',\n"
            "          sum(1 for x in o if x.type == 'CAMERA'), sum(1 for x in o if x.type == 'LIGHT'),\n"
            "          'Hand' in o, round(b.location.y, 6) if b else 0)\n"
            "    g = o.get('Finger')\n"
            "    if g: print('FINGER', f.rsplit('/', 1)[-1], *(round(v, 4) + 0.0 for v in g.matrix_world.translation))\n";
    const std::string out =
            TessTest::ShellOutput("blender -b --factory-startup --python-expr " + TessTest::ShellQuote(script) + " 2>&1");
    for (const char* name : {"matrix.dae", "decomposed.dae"}) {
        EXPECT_NE(out.find(std::string("PEER ") + name + " 8 6 Clay,Gloss 1 1 True 0.03"), std::string::npos)
                << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        // The finger of the pre-rotated elbow: turned a quarter about z,
        // (1, 0, 0) goes to (0, 1, 0) from (-1, 0.5, 0): (-1, 1.5, 0)
        // centimetres, in Blender's Z-up metres (-0.01, 0, 0.015).
        EXPECT_NE(out.find(std::string("FINGER ") + name + " -0.01 0.0 0.015"), std::string::npos)
                << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    }
}

} // namespace PeerCases
} // namespace WgeomDae
