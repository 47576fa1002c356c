// A quit request (SIGINT, SIGTERM: the platform's quit flag) is answered inside the library's read: from the end of
// the open on, no field begins and no array is read, the read fails with status 1 naming the record it stopped
// before, and a text file's parse stops at its next field. The next read of the same container starts afresh.
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::fbx;
namespace Platform = Tessarine::Platform;

namespace {

// Clears the request however the test ends.
struct QuitRequestScope {
    ~QuitRequestScope() { Platform::ClearQuitRequest(); }
};

// A file of two objects, each with an array: Objects { Geometry { Vertices, Count } Model { Kind } }.
std::string QuitFile(const TessTest::TempFolder& folder, bool binary)
{
    const std::string path = folder.Disk(binary ? "quit.fbx" : "quit-ascii.fbx");
    FbxFieldFile writer(0, nullptr);
    FbxFileHeaderRecord header;
    header.fileVersion = 7400;
    EXPECT_TRUE(writer.OpenForWriteWithHeader(path.c_str(), nullptr, binary, false, &header));
    const std::vector<double> vertices(600, 0.5);
    writer.FieldWriteBegin("Objects");
    writer.FieldWriteBlockBegin();
    writer.FieldWriteBegin("Geometry");
    writer.FieldWriteBlockBegin();
    writer.FieldWriteBegin("Vertices");
    writer.FieldWriteDoubleArray(int(vertices.size()), vertices.data());
    writer.FieldWriteEnd();
    writer.FieldWriteIntField("Count", 200);
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    writer.FieldWriteBegin("Model");
    writer.FieldWriteBlockBegin();
    writer.FieldWriteStringField("Kind", "Mesh");
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    EXPECT_TRUE(writer.CloseFile());
    return path;
}

} // namespace

TEST(FbxFieldFileQuit, AQuitRequestStopsTheReadBeforeItsNextRecordOrArray)
{
    QuitRequestScope scope;
    TessTest::TempFolder folder;
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        const std::string path = QuitFile(folder, binary);
        const std::string name = binary ? "quit.fbx" : "quit-ascii.fbx";
        FbxErrorState status;
        FbxFieldFile file(0, &status);

        // Asked while a field is current: its array reads empty, and nothing after it begins.
        ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(file.OpenProject());
        ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Geometry") && file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Vertices"));
        Platform::RequestQuit(0);
        int count = -1;
        file.FieldReadDoubleArray(count);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
        const std::string stopped = "Quit requested: the read of " + name + " stopped before record ";
        EXPECT_EQ(status.GetMessage(), stopped + "\"Objects\"/\"Geometry\"/\"Vertices\"");
        file.FieldReadEnd();
        // The read stays stopped once the request is gone, and a later complaint does not hide why.
        Platform::ClearQuitRequest();
        EXPECT_FALSE(file.FieldReadBegin("Count"));
        file.FieldReadBlockEnd();
        EXPECT_FALSE(file.FieldReadBegin("Model"));
        status.SetError(FbxErrorState::InvalidFile, "a later complaint");
        EXPECT_TRUE(file.StatusShowsQuit(status));
        EXPECT_EQ(status.GetMessage(), stopped + "\"Objects\"/\"Geometry\"/\"Vertices\"");
        file.CloseProject();

        // Asked between records: the record about to begin is named.
        ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr));
        EXPECT_STREQ(file.QuitMessage(), "");
        ASSERT_TRUE(file.OpenProject());
        ASSERT_TRUE(file.FieldReadBegin("Objects") && file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Geometry") && file.FieldReadBlockBegin());
        EXPECT_EQ(file.FieldReadIntField("Count", -1), 200);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        Platform::RequestQuit(0);
        EXPECT_FALSE(file.FieldReadBegin("Model"));
        EXPECT_EQ(status.GetMessage(), stopped + "\"Objects\"/\"Model\"");
        Platform::ClearQuitRequest();
        file.CloseProject();

        // Asked before the open: a binary file opens (its header read) and stops at its first record; a text
        // file's parse stops at its first field, naming the byte.
        Platform::RequestQuit(0);
        FbxFileHeaderRecord header;
        const bool opened = file.OpenFile(path.c_str(), nullptr, &header);
        EXPECT_EQ(opened, binary);
        if (binary) {
            EXPECT_EQ(header.fileVersion, 7400);
            ASSERT_TRUE(file.OpenProject());
            EXPECT_FALSE(file.FieldReadBegin("Objects"));
            EXPECT_EQ(status.GetMessage(), stopped + "\"Objects\"");
        } else {
            EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
            EXPECT_EQ(std::string(status.GetMessage())
                              .rfind("Quit requested: the read of " + name + " stopped in its text at byte ", 0),
                      0u)
                    << status.GetMessage();
        }
        Platform::ClearQuitRequest();
        file.Close();
    }
}

// Through the importer: the FBX 7 reader's passes run out at the request and the import fails with its note; the
// same importer reads the whole file once the request is gone.
TEST(FbxFieldFileQuit, AnImportAskedToQuitFailsWithTheRecordItStoppedBefore)
{
    QuitRequestScope scope;
    for (const char* fixture : {"blender_cube_74.fbx", "assimp_quad_75_ascii.fbx"}) {
        SCOPED_TRACE(fixture);
        const std::string path = TessTest::TestDataDir() + "/fbx/" + fixture;
        FbxManager* manager = FbxManager::Create();
        manager->SetIOSettings(FbxIOSettings::Create(manager, "IOSRoot"));
        for (const bool quit : {true, false}) {
            FbxImporter* importer = FbxImporter::Create(manager, "");
            FbxScene* scene = FbxScene::Create(manager, quit ? "stopped" : "whole");
            ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, manager->GetIOSettings()))
                    << importer->GetStatus().GetMessage();
            if (quit) Platform::RequestQuit(0);
            const bool imported = importer->ImportInto(scene);
            Platform::ClearQuitRequest();
            EXPECT_EQ(imported, !quit) << importer->GetStatus().GetMessage();
            if (quit) {
                EXPECT_EQ(importer->GetStatus().GetCode(), FbxErrorState::UnknownError);
                const std::string stopped =
                        std::string("Quit requested: the read of ") + fixture + " stopped before record \"";
                EXPECT_EQ(std::string(importer->GetStatus().GetMessage()).rfind(stopped, 0), 0u)
                        << importer->GetStatus().GetMessage();
                EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
            } else {
                EXPECT_GT(scene->GetRootNode()->GetChildCount(), 0);
            }
            importer->Destroy();
        }
        manager->Destroy();
    }
}
