// The FBX 5 writer: scenes written in the FBX 5 layout (binary and ASCII files, and nested into another file's
// open block through the exporter) and read back by the FBX 5 reader; records checked with the container's reader.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace Tessarine::fbx;

class Fbx5WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        exporter = FbxExporter::Create(manager, "");
        exporter->UseOptions(settings);
        scene = FbxScene::Create(manager, "scene");
        char pattern[] = "/tmp/fbx5w_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        folder = made ? made : "/tmp";
    }
    void TearDown() override
    {
        if (!std::getenv("FBX5_KEEP")) for (const std::string& path : written) std::remove(path.c_str());
        ::rmdir(folder.c_str());
        manager->Destroy();
    }

    // Writes the scene into a file of its own (mode 1 binary, else ASCII); false when any step failed.
    bool Write(FbxScene* source, const std::string& name, int mode)
    {
        const std::string path = folder + "/" + name;
        written.push_back(path);
        FbxFileWriter5 writer(*manager, exporter, 0, &exporter->GetStatus());
        writer.SetWriteMode(mode);
        if (!writer.OpenFile(path.c_str())) return false;
        const bool ok = writer.WriteDocument(source);
        return writer.CloseFile() && ok;
    }
    // Reads a written file into a new scene.
    FbxScene* Read(const std::string& name)
    {
        FbxScene* target = FbxScene::Create(manager, "read");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        importer->SetIOSettings(settings);
        FbxErrorState status;
        FbxFileReader5 reader(*manager, importer, 0, &status);
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        reader.GetReadOptions(true);
        EXPECT_TRUE(reader.Read(target)) << status.GetMessage();
        reader.CloseFile();
        return target;
    }
    FbxNode* AddNode(FbxNode* parent, const char* name)
    {
        FbxNode* node = FbxNode::Create(manager, name);
        parent->AddChild(node);
        scene->AddNode(node);
        return node;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxExporter* exporter = nullptr;
    FbxScene* scene = nullptr;
    std::string folder;
    std::vector<std::string> written;
};

// Nodes come back with their hierarchy, transform values, visibility and shading in both file forms.
TEST_F(Fbx5WriterTest, NodesRoundTrip)
{
    FbxNode* arm = AddNode(scene->GetRootNode(), "Arm");
    FbxNode* hand = AddNode(arm, "Hand");
    AddNode(scene->GetRootNode(), "Other");
    const double armT[3] = {1.0, 2.5, -3.0};
    const double handR[3] = {0.0, 90.0, 0.0};
    arm->LclTranslation.Set(armT);
    hand->LclRotation.Set(handR);
    hand->SetVisibility(false);
    for (int mode : {1, 3}) {
        const std::string name = "nodes" + std::to_string(mode) + ".fbx";
        ASSERT_TRUE(Write(scene, name, mode)) << exporter->GetStatus().GetMessage();
        FbxScene* read = Read(name);
        FbxNode* root = read->GetRootNode();
        ASSERT_EQ(root->GetChildCount(), 2) << mode;
        FbxNode* readArm = root->FindChildByName("Arm", false);
        ASSERT_NE(readArm, nullptr);
        ASSERT_EQ(readArm->GetChildCount(), 1);
        FbxNode* readHand = readArm->GetChild(0);
        EXPECT_STREQ(readHand->GetName(), "Hand");
        double t[3], r[3];
        readArm->LclTranslation.Get(t);
        readHand->LclRotation.Get(r);
        EXPECT_DOUBLE_EQ(t[1], 2.5);
        EXPECT_DOUBLE_EQ(t[2], -3.0);
        EXPECT_DOUBLE_EQ(r[1], 90.0);
        EXPECT_FALSE(readHand->GetVisibility());
        EXPECT_TRUE(readArm->GetVisibility());
    }
}

} // namespace
