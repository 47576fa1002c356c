// The container's read holds a file to the import's memory budget as it reads: the objects (the records of the
// top-level "Objects" blocks) at FbxImporter::kObjectBytes each, and the records themselves at their own bytes.
// The record that passes it stops the read, in both forms, with status 2 and its place; the rest of the file is
// never kept. The binary read also answers a quit request between its records.
#include "platform/os/QuitRequest.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldRecord.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::fbx;
namespace Platform = Tessarine::Platform;

namespace {

// Sets the process's object budget for a scope.
struct ObjectBudgetScope {
    explicit ObjectBudgetScope(uint64_t bytes) { FbxImporter::SetObjectMemoryBudget(bytes); }
    ~ObjectBudgetScope() { FbxImporter::SetObjectMemoryBudget(0); }
};

// The records of the file's top-level "Objects" block, read without a budget.
size_t ObjectsOf(const std::string& path)
{
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    if (!file.OpenFile(path.c_str(), nullptr, nullptr)) return 0;
    size_t count = 0;
    for (const FbxFieldRecord& record : file.Sections()[0].records)
        if (record.name == "Objects") count += record.children.size();
    return count;
}

// A section of one top-level block "Connections" of `count` records C: "OO", k, 0 (no object among them).
FbxFieldSection ConnectionsSection(int count)
{
    FbxFieldSection section;
    section.version = 7400;
    FbxFieldRecord& connections = section.records.emplace_back();
    connections.name = "Connections";
    connections.hasBlock = true;
    for (int k = 0; k < count; ++k) {
        FbxFieldRecord& c = connections.children.emplace_back();
        c.name = "C";
        FbxFieldSection::SetText(section, c.AddValue('S'), "OO");
        c.AddValue('L').scalar.i = 1000 + k;
        c.AddValue('L').scalar.i = 0;
    }
    return section;
}

} // namespace

// assimp's box with 300 plain models more (tests/tools/fbx_large_damage.py), binary and as the peer writes it in
// ASCII: a budget that holds its objects at 8 KiB each imports it; one byte less refuses it at its open, naming the
// file, the block and the count.
TEST(FbxFieldBudget, AFileJustWithinTheObjectBudgetImportsAndJustPastItIsRefused)
{
    TessTest::TempFolder folder;
    const std::string binary = folder.Disk("models.fbx");
    const std::string ascii = folder.Disk("models-ascii.fbx");
    const std::string tools = TessTest::SourceDir() + "/tests/tools/";
    ASSERT_EQ(TessTest::RunCommand("/usr/bin/python3 '" + tools + "fbx_large_damage.py' models '" + binary +
                                   "' 300 --plain && /usr/bin/python3 '" + tools + "fbx_container.py' convert '" +
                                   binary + "' '" + ascii + "' --ascii"),
              0);
    FbxManager* manager = FbxManager::Create();
    manager->SetIOSettings(FbxIOSettings::Create(manager, "IOSRoot"));
    for (const std::string& path : {binary, ascii}) {
        const std::string name = path.substr(path.rfind('/') + 1);
        SCOPED_TRACE(name);
        const size_t objects = ObjectsOf(path);
        ASSERT_GT(objects, 300u);
        for (const bool within : {true, false}) {
            ObjectBudgetScope budget(objects * FbxImporter::kObjectBytes - (within ? 0 : 1));
            FbxImporter* importer = FbxImporter::Create(manager, "");
            FbxScene* scene = FbxScene::Create(manager, name.c_str());
            const bool opened = importer->OpenFile(path.c_str(), -1, manager->GetIOSettings());
            EXPECT_EQ(opened, within) << importer->GetStatus().GetMessage();
            if (within) {
                EXPECT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
                EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1) << "the box's own model";
            } else {
                EXPECT_EQ(importer->GetStatus().GetCode(), FbxErrorState::InsufficientMemory);
                const std::string message = importer->GetStatus().GetMessage();
                EXPECT_EQ(message.rfind("Out of memory " + name + ": record \"Objects\" at ", 0), 0u) << message;
                EXPECT_NE(message.find(": more than " + std::to_string(objects - 1) +
                                       " objects, past the 2 MB budget of an import's objects (8 KiB an object)"),
                          std::string::npos)
                        << message;
            }
            importer->Destroy();
        }
    }
    manager->Destroy();
}

// One block of 40,000 records (none an object) takes some 7.4 MB of records and values: a budget of 4 MB refuses
// it at the record that passes it, in either form, naming the block; 16 MB reads it whole.
TEST(FbxFieldBudget, RecordsPastTheBudgetWithoutObjectsAreRefusedWhereTheyPassIt)
{
    std::vector<FbxFieldSection> sections;
    sections.push_back(ConnectionsSection(40000));
    std::vector<uint8_t> binary;
    ASSERT_TRUE(FbxWriteBinaryFieldFile(sections, {}, binary));
    std::string ascii;
    FbxErrorState printStatus;
    ASSERT_TRUE(FbxPrintAsciiFieldFile(sections[0], {}, ascii, printStatus));

    for (const bool isBinary : {true, false}) {
        SCOPED_TRACE(isBinary ? "binary" : "ASCII");
        for (const uint64_t megabytes : {4, 16}) {
            const FbxFieldBudget budget{megabytes << 20, FbxImporter::kObjectBytes};
            FbxErrorState status;
            std::vector<FbxFieldSection> read(1);
            const bool ok = isBinary ? FbxReadBinaryFieldFile(binary.data(), binary.size(), read, status,
                                                              "links.fbx", budget)
                                     : FbxParseAsciiFieldFile(ascii.data(), ascii.size(), read[0], status,
                                                              "links.fbx", budget);
            EXPECT_EQ(ok, megabytes == 16) << status.GetMessage();
            if (ok) {
                ASSERT_EQ(read[0].records.size(), 1u);
                EXPECT_EQ(read[0].records[0].children.size(), 40000u);
                continue;
            }
            EXPECT_EQ(status.GetCode(), FbxErrorState::InsufficientMemory);
            const std::string message = status.GetMessage();
            EXPECT_EQ(message.rfind("Out of memory links.fbx: record \"Connections\" at ", 0), 0u) << message;
            EXPECT_NE(message.find("its records take more than the 4 MB budget of an import's objects"),
                      std::string::npos)
                    << message;
            // Stopped where it passed: about 4 MB of the 7.4 the block would take.
            const size_t at = message.find(" records and their values)");
            ASSERT_NE(at, std::string::npos) << message;
            const size_t from = message.rfind('(', at) + 1;
            std::string digits;
            for (const char c : message.substr(from, at - from))
                if (c != ',') digits += c;
            const uint64_t records = std::stoull(digits);
            EXPECT_GT(records, 15000u) << message;
            EXPECT_LT(records, 25000u) << message;
        }
    }
}

// A quit request asked before a binary read of 70,000 records stops it at its 65,536th, naming the byte; a small
// file (the container's quit test) still opens and stops at its first record.
TEST(FbxFieldBudget, ABinaryReadOfManyRecordsAnswersAQuitBetweenThem)
{
    struct Clear {
        ~Clear() { Platform::ClearQuitRequest(); }
    } clear;
    std::vector<FbxFieldSection> sections;
    sections.push_back(ConnectionsSection(70000));
    std::vector<uint8_t> binary;
    ASSERT_TRUE(FbxWriteBinaryFieldFile(sections, {}, binary));
    Platform::RequestQuit(0);
    FbxErrorState status;
    std::vector<FbxFieldSection> read;
    EXPECT_FALSE(FbxReadBinaryFieldFile(binary.data(), binary.size(), read, status, "links.fbx"));
    EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
    const std::string stopped = "Quit requested: the read of links.fbx stopped in its records at byte ";
    EXPECT_EQ(std::string(status.GetMessage()).rfind(stopped, 0), 0u) << status.GetMessage();
    EXPECT_NE(std::string(status.GetMessage()).find(" of " + std::to_string(binary.size())), std::string::npos);
}
