// Pieces where the readers meet: the header pass of the FBX 7 reader reads the scene information from the container
// being opened.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine::fbx;

namespace {

TEST(FbxReaderGlue, Fbx7HeaderSceneInfoIsReadWhileOpening)
{
    TessTest::TempFolder temp;
    temp.Write("info.fbx", "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n"
                           "    FBXVersion: 7400\n"
                           "    SceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {\n"
                           "        Type: \"UserData\"\n        Version: 100\n"
                           "        MetaData:  {\n            Version: 100\n            Title: \"Glue\"\n"
                           "            Author: \"Someone\"\n        }\n    }\n}\nObjects:  {\n}\n");
    FbxManager* manager = FbxManager::Create();
    {
        FbxErrorState status;
        FbxFileReader7 reader(*manager, nullptr, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(temp.Engine("info.fbx").c_str())) << status.GetMessage();
        FbxObject* info = reader.Private().headerSceneInfo;
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->Is(FbxDocumentInfo::StaticClassId()));
        EXPECT_EQ(std::string(static_cast<FbxDocumentInfo*>(info)->mTitle.GetChars()), "Glue");
        EXPECT_EQ(std::string(static_cast<FbxDocumentInfo*>(info)->mAuthor.GetChars()), "Someone");
        reader.CloseFile();
    }
    manager->Destroy();
}

} // namespace
