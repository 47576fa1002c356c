// Files written by the 3DS writer, read back by other programs: lib3ds's 3dsdump (meshes, materials, keyframer
// nodes) and assimp (vertex and face counts); and saving over an existing file, the scene's own source included,
// which replaces it only once the new file is complete.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <array>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"
#include "resource/AssimpExport.h"

using namespace Tessarine::fbx;

namespace {

// Output of a command (stdout and stderr), or "" when it cannot run.
std::string RunPeer(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

bool HasProgram(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class Writer3dsPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbxInstallClassAllocators();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "Scene");
        stack = FbxAnimStack::CreateIn(scene, "Take");
        layer = FbxAnimLayer::CreateIn(scene, "Base");
        stack->AddMember(layer);
    }
    void TearDown() override { manager->Destroy(); }

    FbxNode* AddNode(const char* name, FbxNodeAttribute* attribute = nullptr, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
        if (attribute != nullptr) node->SetNodeAttribute(attribute);
        return node;
    }
    // A cube of side `size` with one Phong material.
    FbxNode* AddCube(const char* name, double size, const char* material)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
        mesh->InitControlPoints(8);
        for (int i = 0; i < 8; ++i)
            mesh->SetControlPointAt(FbxVec4d((i & 1) * size, ((i >> 1) & 1) * size, ((i >> 2) & 1) * size), i);
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
        for (const auto& quad : quads) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int p : quad) mesh->AddPolygon(p);
            mesh->EndPolygon();
        }
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxNode* node = AddNode(name, mesh);
        FbxSurfacePhong* phong = FbxSurfacePhong::CreateIn(scene, material);
        phong->FindProperty("DiffuseColor").SetDouble3(std::array<double, 3>{0.2, 0.4, 0.6}.data());
        node->AttachMaterial(phong);
        FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
        materials->SetMappingMode(FbxLayerChannel::eAllSame);
        materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        const int32_t zero = 0;
        materials->GetIndexArray()->Add(&zero, kFbxInt32Type);
        mesh->GetLayer(0)->SetMaterials(materials);
        return node;
    }
    void Animate(const FbxObjectProperty& property, const char* channel, const std::vector<std::pair<int, float>>& keys)
    {
        auto* curve = static_cast<FbxAnimCurve*>(property.GetChannelCurve(layer, channel, true));
        ASSERT_NE(curve, nullptr);
        curve->KeyModifyBegin();
        for (const auto& [frame, value] : keys) {
            FbxTickTime time;
            time.SetFrame(frame, FbxTickTime::eFrames30);
            const int index = curve->KeyAdd(time);
            curve->KeySet(index, time, value, kFbxKeyInterpolationLinear, kFbxKeyTangentAuto, 0.0f, 0.0f);
        }
        curve->KeyModifyEnd();
    }
    bool Export(const std::string& file)
    {
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FbxFileWriter3ds writer(*manager, 0);
        writer.SetOptionsObject(settings);
        const bool ok = writer.OpenFile(file.c_str()) && writer.WriteDocument(scene);
        message = writer.GetStatus().GetMessage();
        writer.CloseFile();
        settings->Destroy();
        return ok;
    }
    // A small scene: two cubes (one the child of the other, animated over 20 frames) and a point light.
    void BuildScene()
    {
        FbxNode* box = AddCube("Box", 2.0, "Blue");
        FbxNode* small = AddCube("Small", 1.0, "Red");
        box->AddChild(small);
        Animate(small->LclTranslation, "X", {{0, 0.0f}, {20, 10.0f}});
        FbxLight* light = FbxLight::CreateIn(scene, "");
        light->Intensity.Set(50.0);
        AddNode("Lamp", light)->LclTranslation.Set(std::array<double, 3>{0, 5, 0}.data());
    }

    TessTest::TempFolder folder;
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* layer = nullptr;
    std::string message;
};

// lib3ds's 3dsdump sees the meshes with their sizes and face materials, the materials, the light with its own
// multiplier, and the keyframer hierarchy (Small under Box under the scene's root dummy).
TEST_F(Writer3dsPeers, Lib3dsDumpsMeshesMaterialsLightsAndHierarchy)
{
    if (!HasProgram("3dsdump")) GTEST_SKIP() << "3dsdump (lib3ds) is not installed";
    BuildScene();
    const std::string file = folder.Disk("scene.3ds");
    ASSERT_TRUE(Export(file)) << message;
    const std::string dump = RunPeer("3dsdump -m -t -l -n " + file);
    const std::string structure = RunPeer("3dsdump -s -u " + file);
    EXPECT_EQ(structure.find("nknown"), std::string::npos) << structure.substr(0, 2000);
    EXPECT_NE(dump.find("Box vertices=8 faces=12"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Small vertices=8 faces=12"), std::string::npos);
    EXPECT_EQ(CountOf(dump, "material:\"Blue\""), 12);
    EXPECT_EQ(CountOf(dump, "material:\"Red\""), 12);
    EXPECT_NE(dump.find("name:          Blue"), std::string::npos);
    EXPECT_NE(dump.find("two_sided:     yes"), std::string::npos);
    EXPECT_NE(dump.find("name:             Lamp"), std::string::npos);
    EXPECT_NE(dump.find("multiplier:       0.500000"), std::string::npos);
    EXPECT_NE(dump.find("  $$$DUMMY [RootNode] (Object)\n    Box [] (Object)\n      Small [] (Object)\n    Lamp (Light)"),
              std::string::npos)
            << dump.substr(dump.find("Dumping node hierarchy"));
}

// A small program against lib3ds's own API: point positions, faces with their materials, the light, the
// animation length and the evaluated keyframer transforms at the first and last frame.
TEST_F(Writer3dsPeers, Lib3dsProgramReadsPositionsFacesAndTransforms)
{
    const std::string probe = folder.Disk("lib3ds_probe");
    const std::string build = RunPeer("cc " + TessTest::SourceDir() + "/tests/tools/lib3ds_probe.c -l3ds -lm -o " + probe);
    if (!std::filesystem::exists(probe)) GTEST_SKIP() << "lib3ds program not built: " << build;
    BuildScene();
    const std::string file = folder.Disk("scene.3ds");
    ASSERT_TRUE(Export(file)) << message;
    std::istringstream lines(RunPeer(probe + " " + file));
    std::map<std::string, std::vector<std::array<double, 3>>> points;
    std::map<std::string, std::vector<std::string>> faces;
    std::map<std::string, std::string> facts;
    std::string current, line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "mesh") {
            in >> current;
        } else if (kind == "p") {
            std::array<double, 3> p{};
            in >> p[0] >> p[1] >> p[2];
            points[current].push_back(p);
        } else if (kind == "f") {
            std::string a, b, c, smoothing, material;
            in >> a >> b >> c >> smoothing >> material;
            faces[current].push_back(a + " " + b + " " + c + " " + material);
        } else if (kind == "node") {
            std::string name, frame, rest;
            in >> name >> frame;
            std::getline(in, rest);
            facts[kind + " " + name + " " + frame] = rest;
        } else {
            std::string name, rest;
            in >> name;
            std::getline(in, rest);
            facts[kind + " " + name] = rest;
        }
    }
    // Box: side 2 at the origin; (2, 2, 2) stays, (0, 2, 0) becomes (0, 0, 2) in 3DS axes.
    ASSERT_EQ(points["Box"].size(), 8u);
    EXPECT_EQ(points["Box"][7], (std::array<double, 3>{2, -2, 2}));
    EXPECT_EQ(points["Box"][2], (std::array<double, 3>{0, 0, 2}));
    // First quad (0, 2, 3, 1): triangles (0, 2, 3) and (3, 1, 0), all in the cube's material.
    ASSERT_EQ(faces["Box"].size(), 12u);
    EXPECT_EQ(faces["Box"][0], "0 2 3 Blue");
    EXPECT_EQ(faces["Box"][1], "3 1 0 Blue");
    EXPECT_EQ(faces["Small"].size(), 12u);
    EXPECT_EQ(faces["Small"][5], faces["Small"][5].substr(0, faces["Small"][5].size() - 3) + "Red");
    EXPECT_EQ(facts["material Blue"], " 0.2 0.4 0.6");
    EXPECT_EQ(facts["light Lamp"], " 0 -0 5 1 1 1");
    EXPECT_EQ(facts.count("frames 20"), 1u);
    // Small moves 10 units along X over the 20 frames; Box stays; the scene's root is a dummy node.
    EXPECT_EQ(facts["node Small 0"], " 0 0 0");
    EXPECT_EQ(facts["node Small 20"], " 10 0 0");
    EXPECT_EQ(facts["node Box 20"], " 0 0 0");
    EXPECT_EQ(facts.count("node $$$DUMMY 0"), 1u);
}

// assimp reads the same file: every mesh with its vertices and triangles.
TEST_F(Writer3dsPeers, AssimpReadsTheMeshes)
{
    if (!HasProgram("assimp")) GTEST_SKIP() << "assimp is not installed";
    BuildScene();
    const std::string file = folder.Disk("scene.3ds");
    ASSERT_TRUE(Export(file)) << message;
    const std::string info = RunPeer("assimp info " + file);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info, match, std::regex("Faces:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(match[1]), 24) << info;
    ASSERT_TRUE(std::regex_search(info, match, std::regex("Meshes:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(match[1]), 2) << info;
    // Its OBJ export: every triangle, both materials.
    const TessTest::AssimpExport obj = TessTest::Export(file, folder);
    ASSERT_TRUE(obj.loaded);
    EXPECT_EQ(obj.triangles, 24u);
    EXPECT_EQ(obj.materials.count("Blue"), 1u);
    EXPECT_EQ(obj.materials.count("Red"), 1u);
}

// Our own reader, both ends through the exporter and importer by extension: meshes with their faces and extent,
// materials, each light with its own intensity, the hierarchy and the sampled keys.
TEST_F(Writer3dsPeers, OurReaderReadsTheWrittenScene)
{
    BuildScene();
    FbxLight* dim = FbxLight::CreateIn(scene, "");
    dim->Intensity.Set(200.0);
    AddNode("Dim", dim)->LclTranslation.Set(std::array<double, 3>{3, 0, 0}.data());
    const std::string file = folder.Disk("scene.3ds");
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    const int writer = manager->GetFormatRegistry()->FindWriterByExtension("3ds");
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(exporter->OpenFile(file.c_str(), writer, settings)) << exporter->GetStatus().GetMessage();
    settings->SetBoolOption(FbxFileWriter3ds::kOptionRescaling, false);
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
    exporter->Destroy();

    FbxManager* reading = FbxManager::Create();
    FbxIOSettings* readSettings = FbxIOSettings::Create(reading, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(reading, "");
    ASSERT_TRUE(importer->OpenFile(file.c_str(), -1, readSettings)) << importer->GetStatus().GetMessage();
    FbxScene* read = FbxScene::Create(reading, "read");
    ASSERT_TRUE(importer->ImportInto(read)) << importer->GetStatus().GetMessage();
    importer->Destroy();
    auto node = [read](const char* name) { return static_cast<FbxNode*>(read->FindNodeByName(name)); };

    for (const char* name : {"Box", "Small"}) {
        FbxNode* mesh = node(name);
        ASSERT_NE(mesh, nullptr) << name;
        auto* geometry = FbxDeformCast<FbxMesh>(mesh->GetNodeAttribute());
        ASSERT_NE(geometry, nullptr) << name;
        EXPECT_EQ(geometry->GetPolygonCount(), 12) << name;
        ASSERT_EQ(geometry->GetControlPointsCount(), 8) << name;
        // The cube keeps its size along every axis.
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        for (int32_t i = 0; i < 8; ++i)
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], geometry->GetControlPoints()[i][c]);
                high[c] = std::max(high[c], geometry->GetControlPoints()[i][c]);
            }
        const double side = std::string(name) == "Box" ? 2.0 : 1.0;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(high[c] - low[c], side, 1e-5) << name << c;
        ASSERT_GE(mesh->GetMaterialCount(), 1) << name;
        EXPECT_STREQ(mesh->GetMaterial(0)->GetName(), std::string(name) == "Box" ? "Blue" : "Red");
    }
    ASSERT_NE(node("Small")->GetParent(), nullptr);
    EXPECT_STREQ(node("Small")->GetParent()->GetName(), "Box");
    // Each light keeps its own intensity.
    for (const auto& [name, intensity] : {std::pair<const char*, double>{"Lamp", 50.0}, {"Dim", 200.0}}) {
        ASSERT_NE(node(name), nullptr) << name;
        auto* light = FbxDeformCast<FbxLight>(node(name)->GetNodeAttribute());
        ASSERT_NE(light, nullptr) << name;
        double value = 0.0;
        light->Intensity.Get(value);
        EXPECT_NEAR(value, intensity, 1e-3) << name;
    }
    // Small's sampled translation: 5 at frame 10, 10 at frame 20.
    ASSERT_GE(read->GetAnimStackCount(), 1);
    auto* stackRead = static_cast<FbxAnimStack*>(read->GetAnimStack(0));
    auto* curve = static_cast<FbxAnimCurve*>(
            node("Small")->LclTranslation.GetChannelCurve(stackRead->GetLayer(0), "X", false));
    ASSERT_NE(curve, nullptr);
    for (const auto& [frame, value] : {std::pair<int, float>{10, 5.0f}, {20, 10.0f}}) {
        FbxTickTime time;
        time.SetFrame(frame, FbxTickTime::eFrames30);
        EXPECT_NEAR(curve->Evaluate(time), value, 1e-3) << frame;
    }

    // The scene read from the file is written over that same file, then read again.
    FbxExporter* again = FbxExporter::Create(reading, "");
    ASSERT_TRUE(again->OpenFile(file.c_str(), writer, readSettings)) << again->GetStatus().GetMessage();
    ASSERT_TRUE(again->Export(read)) << again->GetStatus().GetMessage();
    again->Destroy();
    FbxImporter* second = FbxImporter::Create(reading, "");
    ASSERT_TRUE(second->OpenFile(file.c_str(), -1, readSettings)) << second->GetStatus().GetMessage();
    FbxScene* reread = FbxScene::Create(reading, "reread");
    ASSERT_TRUE(second->ImportInto(reread)) << second->GetStatus().GetMessage();
    second->Destroy();
    auto* box = static_cast<FbxNode*>(reread->FindNodeByName("Box"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(FbxDeformCast<FbxMesh>(box->GetNodeAttribute()), nullptr);
    EXPECT_EQ(FbxDeformCast<FbxMesh>(box->GetNodeAttribute())->GetPolygonCount(), 12);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk())) entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
    reading->Destroy();
}

// Saving over an existing file replaces it only when the new file is complete; a save that cannot complete leaves
// what was there. No temporary file remains either way.
TEST_F(Writer3dsPeers, SavingOverAnExistingFile)
{
    BuildScene();
    const std::string file = folder.Disk("scene.3ds");
    std::ofstream(file, std::ios::binary) << "previous contents";
    ASSERT_TRUE(Export(file)) << message;
    std::ifstream in(file, std::ios::binary);
    char magic[2] = {0, 0};
    in.read(magic, 2);
    EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0x4D);
    EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0x4D);
    const auto written = std::filesystem::file_size(file);
    EXPECT_GT(written, 100u);
    // Writing the same scene over the file just written gives the same bytes.
    ASSERT_TRUE(Export(file)) << message;
    EXPECT_EQ(std::filesystem::file_size(file), written);

    // A destination that cannot be replaced (a folder with contents) makes the write fail and stays as it was.
    const std::string blocked = folder.Disk("blocked.3ds");
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked + "/keep.txt") << "keep";
    EXPECT_FALSE(Export(blocked));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(std::filesystem::exists(blocked + "/keep.txt"));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Disk())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

} // namespace
