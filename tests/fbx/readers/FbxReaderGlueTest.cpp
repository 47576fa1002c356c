// Pieces where the readers meet: the header pass of the FBX 7 reader reads the scene information from the container
// being opened; FBX 6 container records make containers; the header take list shared by the FBX 7, 6 and 5 readers
// takes a take's summary from its ".tak" file.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxContainer.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine::fbx;

namespace {

// Checks steps of the readers that depend on one another, on small ASCII files written to a temp
// folder. Two of the tests go through a reader's own opening: one looks at what opening alone has
// gathered, the other then reads the options and asks for the take list. The third drives the FBX
// 6 object function by hand on an open file. In each test the readers and files live in an inner
// scope or loop body, because they must be gone before the manager they were made with is
// destroyed.
TEST(FbxReaderGlue, Fbx7HeaderSceneInfoIsReadWhileOpening)
{
    TessTest::TempFolder temp;
    // The scene information sits inside the header extension, and the Objects section is empty, so
    // title and author can come from nowhere but the header.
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
        // Filled by OpenFileName alone; no other read call is made before this.
        FbxObject* info = reader.Private().headerSceneInfo;
        ASSERT_NE(info, nullptr);
        // The field is a plain FbxObject pointer, so the class is confirmed before the static
        // casts below rely on it.
        ASSERT_TRUE(info->Is(FbxDocumentInfo::StaticClassId()));
        EXPECT_EQ(std::string(static_cast<FbxDocumentInfo*>(info)->mTitle.GetChars()), "Glue");
        EXPECT_EQ(std::string(static_cast<FbxDocumentInfo*>(info)->mAuthor.GetChars()), "Someone");
        reader.CloseFile();
    }
    manager->Destroy();
}

TEST(FbxReaderGlue, HeaderTakeListReadsTheTakeFile)
{
    TessTest::TempFolder temp;
    // Take "Walk" names this file without a folder, and it is found next to the main file. Its
    // comment wins over the one written in the main file; "Run" names no file and keeps its inline
    // comment.
    temp.Write("walk.tak", "Comments: \"from the take file\"\n");
    const std::string takes = "Takes:  {\n    Current: \"Walk\"\n"
                              "    Take: \"Walk\" {\n        FileName: \"walk.tak\"\n"
                              "        Comments: \"from the main file\"\n    }\n"
                              "    Take: \"Run\" {\n        Comments: \"inline\"\n    }\n}\n";
    // The files share the same Takes text and differ in their first line and FBXVersion.
    temp.Write("seven.fbx", "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n"
                            "    FBXVersion: 7400\n}\n"
                                    + takes);
    temp.Write("six.fbx", "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n"
                          "    FBXVersion: 6100\n}\n"
                                  + takes);
    FbxManager* manager = FbxManager::Create();
    temp.Write("five.fbx", "; FBX 5.8.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n"
                           "    FBXVersion: 5800\n}\n"
                                   + takes);
    for (const char* name : {"seven.fbx", "six.fbx", "five.fbx"}) {
        SCOPED_TRACE(name);
        FbxErrorState status;
        std::unique_ptr<FbxFileReader> reader;
        if (name[1] == 'e') reader = std::make_unique<FbxFileReader7>(*manager, nullptr, 0, &status);
        else if (name[1] == 'i') reader = std::make_unique<FbxFileReader6>(*manager, nullptr, 0, &status);
        else reader = std::make_unique<FbxFileReader5>(*manager, nullptr, 0, &status);
        ASSERT_TRUE(reader->OpenFileName(temp.Engine(name).c_str())) << status.GetMessage();
        reader->GetReadOptions(true);
        FbxDynArray<FbxTakeRecord*>* list = reader->HeaderTakeList();
        ASSERT_NE(list, nullptr);
        // The list keeps the order of the file: Walk is entry 0 and Run is entry 1. "Current" adds
        // no entry of its own.
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(std::string((*list)[0]->description.GetChars()), "from the take file");
        EXPECT_EQ(std::string((*list)[1]->description.GetChars()), "inline");
        reader->CloseFile();
    }
    manager->Destroy();
}

TEST(FbxReaderGlue, Fbx6ContainerRecordsMakeContainers)
{
    TessTest::TempFolder temp;
    // The template name "kit.box" also decides where the content is written, and the content is
    // stored as encoded text inside the record.
    temp.Write("box.fbx", "; FBX 6.1.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n"
                          "    FBXVersion: 6100\n}\nObjects:  {\n"
                          "    Container: \"Container::Box\", \"\" {\n        Properties60:  {\n"
                          "            Property: \"templateName\", \"KString\", \"\", \"kit.box\"\n        }\n"
                          "        Content: \"PHRlbXBsYXRlcy8+\"\n    }\n}\n");
    FbxManager* manager = FbxManager::Create();
    {
        FbxErrorState status;
        // Declared after status, whose address it is given, so that it is destroyed before it.
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(file.OpenFile(temp.Engine("box.fbx").c_str(), nullptr, nullptr) && file.OpenProject());
        FbxReaderContext6 context(*manager, status);
        context.container = &file;
        FbxScene* scene = FbxScene::Create(manager, "S");
        // The test takes the place of the objects pass: it enters the section and then the record,
        // since ReadObject6 expects the file to stand inside the record's block.
        ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Container") && file.FieldReadBlockBegin());
        FbxObjectRecord record;
        // The caller also supplies what stands in the record's heading, split into type, name and
        // full name; the full name is the key the object is looked up by afterwards.
        record.type = "Container";
        record.name = "Box";
        record.fullName = "Container::Box";
        record.container = scene;
        record.scene = scene;
        record.version = 6;
        EXPECT_TRUE(ReadObject6(context, record));
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        // Finding the object by name shows that reading the record also entered it in the
        // context's map, where connections look up their objects.
        FbxObject* box = FindObjectByFullName(context, "Container::Box");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->Is(FbxContainer::StaticClassId()));
        // The dot in the template name separates folders: "kit.box" becomes kit/box.template under
        // "templates" in box.fbm, the media folder named after box.fbx. The text compared is the
        // decoded content.
        EXPECT_EQ(temp.Read("box.fbm/templates/kit/box.template"), "<templates/>");
        file.Close();
    }
    manager->Destroy();
}

} // namespace
