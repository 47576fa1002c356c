// The FBX 6 writer: a scene written through the exporter (binary and ASCII) with its sections in order, version
// 6100, the definitions' type order and the generic object records named by type and name, read back by our FBX 6
// reader; the type table's reordering; the object header; sub-documents flattened for the write and put back; the
// name tables of the property exclusion.

#include "Fbx6WriterScene.h"

#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxRenamingStrategyFbx6.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Each test gets a fresh manager and its own temporary folder. Scenes and writers' objects are
// made from that manager and are not destroyed one by one in most tests, so pointers to them must
// not be used after TearDown.
class Fbx6Writer : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    // The names of the top-level records of a written file (comments left out).
    static std::vector<std::string> TopLevel(const FbxFieldFile& file)
    {
        // Works on the first section of the file; at(0) throws when the file has no section, which
        // fails the test instead of reading past the end.
        std::vector<std::string> names;
        for (const FbxFieldRecord& record : file.Sections().at(0).records)
            if ((record.flags & kFieldRecordComment) == 0) names.push_back(record.name);
        return names;
    }
    // Finds the child of that name at the given zero-based place among children of the same name,
    // or null. The index is counted down only on a name match, because && does not reach it
    // otherwise: Child(holder, "Model", 2) passes two "Model" records and returns the third,
    // whatever stands between them.
    static const FbxFieldRecord* Child(const FbxFieldRecord& record, const char* name, int index = 0)
    {
        for (const FbxFieldRecord& child : record.children)
            if (child.name == name && index-- == 0) return &child;
        return nullptr;
    }
    static const FbxFieldRecord* Top(const FbxFieldFile& file, const char* name)
    {
        for (const FbxFieldRecord& record : file.Sections().at(0).records)
            if (record.name == name) return &record;
        return nullptr;
    }

    FbxManager* manager = nullptr;
    TessTest::TempFolder folder;
};

TEST_F(Fbx6Writer, WritesReadableFilesInBothForms)
{
    FbxScene* scene = FbxScene::Create(manager, "Written");
    FbxNode* node = FbxNode::CreateIn(scene, "Box");
    node->SetNodeAttribute(FbxNull::CreateIn(scene, "BoxNull"));
    scene->GetRootNode()->AddChild(node);
    FbxDisplayLayer* layer = FbxDisplayLayer::CreateIn(scene, "Shown");
    layer->AddMember(node);
    // Two nodes of one name: the file numbers them apart, the read gives both their name again.
    for (int i = 0; i < 2; ++i) node->AddChild(FbxNode::CreateIn(scene, "Twin"));
    // Both forms go to the same path, so the second round overwrites the file of the first; the
    // reader of the first round has to be closed by then.
    for (const char* description : {"FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)"}) {
        SCOPED_TRACE(description);
        const std::string path = folder.Disk("written.fbx");
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(description);
        ASSERT_GE(format, 0);
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        ASSERT_TRUE(exporter->OpenFile(path.c_str(), format)) << exporter->GetStatus().GetMessage();
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
        // The exporter is destroyed before the file is opened again below, so the check reads a
        // finished file.
        exporter->Destroy();

        FbxFieldFile file(0, nullptr);
        FbxFileHeaderRecord header;
        ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, &header));
        EXPECT_EQ(header.fileVersion, 6100);
        EXPECT_EQ(file.IsBinary(), std::string(description).find("binary") != std::string::npos);
        // Sections in the FBX 6 order; no "Documents" or "GlobalSettings" ahead of the objects.
        const std::vector<std::string> names = TopLevel(file);
        std::vector<std::string> expected = {"FBXHeaderExtension", "Document", "References", "Definitions", "Objects"};
        // This must stop the test when it fails: the next line takes begin() + 5, which is valid
        // only with at least five names.
        ASSERT_GE(names.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), expected);
        EXPECT_EQ(names.back(), "Version5");
        EXPECT_EQ(Child(*Top(file, "Document"), "Name")->values.at(0).Text(), "Written");
        // "Model" first; the display layer written by the generic pass under its type, named "type::name".
        const FbxFieldRecord* definitions = Top(file, "Definitions");
        ASSERT_NE(definitions, nullptr);
        // Child without an index returns the first "ObjectType", so this checks which type leads
        // the list and not just that "Model" is somewhere in it.
        EXPECT_EQ(Child(*definitions, "ObjectType")->values.at(0).Text(), "Model");
        EXPECT_EQ(Child(*definitions, "Version")->values.at(0).AsInt64(), 100);
        const FbxFieldRecord* objects = Top(file, "Objects");
        ASSERT_NE(objects, nullptr);
        bool layerFound = false;
        for (const FbxFieldRecord& record : objects->children) {
            // The size test comes first because records directly under "Objects" may hold fewer
            // values, and values[0] of an empty list would be invalid.
            if (record.values.size() >= 2 && record.values[0].Text().find("::Shown") != std::string_view::npos) {
                layerFound = true;
                EXPECT_EQ(record.values[0].Text(), std::string(layer->GetNameWithTypePrefix().GetChars()));
                EXPECT_TRUE(record.hasBlock);
            }
        }
        EXPECT_TRUE(layerFound);
        file.Close();

        // Our FBX 6 reader takes the file.
        FbxImporter* importer = FbxImporter::Create(manager, "");
        FbxErrorState status;
        FbxFileReader6 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        int major = 0, minor = 0, revision = 0;
        reader.QueryFileVersion(major, minor, revision);
        // The file version 6100 reads as major 6, minor 1.
        EXPECT_EQ(major, 6);
        EXPECT_EQ(minor, 1);
        FbxScene* read = FbxScene::Create(manager, "Read");
        EXPECT_TRUE(reader.Read(read)) << status.GetMessage();
        reader.CloseFile();
        importer->Destroy();
        // Looks for the numbered name in the raw bytes of the file, since the reader has already
        // turned it back into "Twin" in the scene it filled. The search works on both forms
        // because names stand in the binary file as plain characters too.
        EXPECT_NE(folder.Read("written.fbx").find("Twin_ncl1_1"), std::string::npos);
        FbxNode* readBox = read->GetRootNode()->FindChildByName("Box", true);
        ASSERT_NE(readBox, nullptr);
        ASSERT_EQ(readBox->GetChildCount(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_STREQ(readBox->GetChild(i)->GetName(), "Twin") << i;
        // The scene that was written must have its own names back as well: the numbering exists
        // for the length of the write and is then undone.
        EXPECT_STREQ(node->GetChild(1)->GetName(), "Twin");

        // A second write of the scene gives the same bytes.
        const std::string first = folder.Read("written.fbx");
        FbxExporter* again = FbxExporter::Create(manager, "");
        ASSERT_TRUE(again->OpenFile(folder.Disk("again.fbx").c_str(), format));
        EXPECT_TRUE(again->Export(scene));
        again->Destroy();
        EXPECT_TRUE(first == folder.Read("again.fbx"));
    }
}

TEST_F(Fbx6Writer, EmptyVersionBecomesFbx2010AndSelectsNoProperties70)
{
    FbxScene* scene = FbxScene::Create(manager, "Versions");
    struct Row {
        const char* version;
        const char* after;
        bool properties70;
    };
    // An empty version is replaced during the write, a given one is kept. Of the three rows only
    // "FBX200900v7" turns on both Properties70 and the skipping of inherited values, which is why
    // one column serves both checks.
    static const Row kRows[] = {{"", "FBX201000", false}, {"FBX200611", "FBX200611", false},
                                {"FBX200900v7", "FBX200900v7", true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.version);
        FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
        writer.SetFileVersion(row.version);
        ASSERT_TRUE(writer.OpenFile(folder.Disk("versions.fbx").c_str()));
        EXPECT_TRUE(writer.WriteDocument(scene));
        EXPECT_STREQ(writer.FileVersion().GetChars(), row.after);
        EXPECT_EQ(writer.Properties70(), row.properties70);
        EXPECT_EQ(writer.SkipInherited(), row.properties70);
        EXPECT_TRUE(writer.CloseFile());
        // A second close is refused with a status message and does no harm, so a caller can tell
        // from the result whether a file was still open.
        EXPECT_FALSE(writer.CloseFile());
        EXPECT_STREQ(writer.GetStatus().GetMessage(), "File not opened");
    }
    FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
    // This writer has no open file either, yet the message is about the document: the null
    // document is reported ahead of the missing file.
    EXPECT_FALSE(writer.WriteDocument(nullptr));
    EXPECT_STREQ(writer.GetStatus().GetMessage(), "Invalid document handle");
}

TEST_F(Fbx6Writer, TypeTableOrder)
{
    // One case: the type names in the order they are added, and the order expected after the moves
    // below.
    struct Row {
        std::vector<const char*> added;
        std::vector<const char*> written;
    };
    // In the second row the moves to 0, 1 and 2 give Model, Material, Texture, Constraint, Folder,
    // Deformer; then Constraint and Folder go to the end in turn, which leaves Deformer ahead of
    // them. In the third row "Deformer" is added twice and still fills one place.
    const std::vector<Row> rows = {
        // "Video" goes to index 3, past the end of that list, and "Constraint" then moves behind it.
        {{"Video", "Model", "Constraint"}, {"Model", "Video", "Constraint"}},
        {{"Constraint", "Texture", "Folder", "Material", "Model", "Deformer"},
         {"Model", "Material", "Texture", "Deformer", "Constraint", "Folder"}},
        {{"Deformer", "Deformer", "Pose"}, {"Deformer", "Pose"}},
    };
    for (const Row& row : rows) {
        FbxDefinitionTable table;
        for (const char* name : row.added) table.AddType(name, FbxClassHandle(), false);
        // An empty name is refused and not counted, as the total checked below equals the number
        // of names in the row.
        EXPECT_FALSE(table.AddType("", FbxClassHandle(), false));
        for (const char* name : {"Model", "Material", "Texture", "Video"}) {
            static const char* const kOrder[] = {"Model", "Material", "Texture", "Video"};
            // Moves the name to its place in kOrder. A name that the table does not hold, such as
            // "Material" in the first row, leaves the order as it is.
            for (int i = 0; i < 4; ++i)
                if (std::string(kOrder[i]) == name) table.MoveType(name, i);
        }
        // An index of -1 means the end of the table. Each move puts its type behind the ones moved
        // before it, so the sequence of this list becomes the final order of the last types;
        // sorting the list would change the file.
        for (const char* last : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"}) table.MoveType(last, -1);
        std::vector<std::string> written;
        for (int i = 0; i < table.GetCount(); ++i) written.push_back(table[i].typeName.GetChars());
        EXPECT_EQ(written, std::vector<std::string>(row.written.begin(), row.written.end()));
        // The total counts the objects added and not the types: the third row has three names, two
        // types and a total of 3.
        EXPECT_EQ(table.GetTotal(), static_cast<int>(row.added.size()));
        EXPECT_NE(table.FindType(row.written.back()), nullptr);
    }
}

TEST_F(Fbx6Writer, CountsObjectsAndSkipsMergedAttributes)
{
    FbxScene* scene = FbxScene::Create(manager, "Counted");
    FbxNode* node = FbxNode::CreateIn(scene, "Holder");
    FbxNull* merged = FbxNull::CreateIn(scene, "Merged");
    node->SetNodeAttribute(merged);
    scene->GetRootNode()->AddChild(node);
    FbxNull* loose = FbxNull::CreateIn(scene, "Loose");
    FbxNode* hidden = FbxNode::CreateIn(scene, "Hidden");
    // Clearing the savable flag keeps the node out of the count, so "Holder" is the one model
    // left.
    hidden->SetObjectFlags(FbxObject::FlagSavable, false);
    EXPECT_FALSE(FbxFileWriter6::IsNotMergedAttribute(merged));
    EXPECT_TRUE(FbxFileWriter6::IsNotMergedAttribute(loose));
    EXPECT_TRUE(FbxFileWriter6::IsNotMergedAttribute(nullptr));
    FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
    FbxDefinitionTable table;
    writer.CountDefinitionObjects(scene, table);
    const FbxDefinitionRecord* models = table.FindType("Model");
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->count, 1); // the root node and the unsaved node are not counted
    EXPECT_EQ(std::string(table[0].typeName.GetChars()), "Model");
    // The table is keyed by the type name used in the file, so the lookup asks the object's class
    // for it instead of spelling it out here.
    const FbxDefinitionRecord* attributes = table.FindType(loose->GetRuntimeClassId().GetFbxFileTypeName(true));
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->count, 1); // the loose attribute only
    writer.SelectGenericTypes(table);
    EXPECT_FALSE(models->generic);
}

TEST_F(Fbx6Writer, ObjectHeaderAndSubDocuments)
{
    FbxScene* scene = FbxScene::Create(manager, "Top");
    // The sub-document and its node are made from the manager, not inside the scene, so the node
    // belongs to the scene only while the sub-document is flattened into it.
    FbxDocument* sub = FbxDocument::Create(manager, "Library");
    scene->AddMember(sub);
    FbxNode* inSub = FbxNode::Create(manager, "Inner");
    sub->AddMember(inSub);
    // Filled by FlattenSubDocuments and needed by RestoreSubDocuments: the same list has to be
    // kept between the two calls, or the objects cannot go back to their document and their short
    // names.
    std::vector<FbxMovedObject6> moved;
    FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
    writer.FlattenSubDocuments(scene, moved, true);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_STREQ(inSub->GetName(), "Library::Inner");
    EXPECT_TRUE(scene->IsMember(inSub));
    EXPECT_FALSE(sub->IsMember(inSub));
    writer.RestoreSubDocuments(scene, moved);
    EXPECT_STREQ(inSub->GetName(), "Inner");
    EXPECT_TRUE(sub->IsMember(inSub));
    EXPECT_FALSE(scene->IsMember(inSub));

    // The header names the object by type prefix and name; an instance whose source is not referenced fails.
    ASSERT_TRUE(writer.OpenFile(folder.Disk("header.fbx").c_str()));
    FbxFieldFile& file = *writer.Container();
    file.FieldWriteBegin("Holder");
    file.FieldWriteBlockBegin();
    // Without a type name the header fails before it opens a field, so no FieldWriteEnd follows
    // here.
    EXPECT_FALSE(writer.WriteObjectHeader(inSub, nullptr));
    ASSERT_TRUE(writer.WriteObjectHeader(inSub, "Model"));
    file.FieldWriteBlockBegin();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    FbxObject* instance = inSub->Clone(1);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetInstanceSource(), inSub);
    // Unlike the failure above, this one leaves its field open: the caller must still end it, and
    // the record stays in the file as the second "Model" under "Holder".
    EXPECT_FALSE(writer.WriteObjectHeader(instance, "Model"));
    file.FieldWriteEnd();
    // Once the source has a reference name, the same call on the same instance succeeds, so
    // references have to be registered before the headers of their instances are written.
    writer.AddReference(inSub, "Reference_1");
    EXPECT_TRUE(writer.WriteObjectHeader(instance, "Model"));
    file.FieldWriteEnd();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    const FbxFieldRecord& holder = file.Sections().at(0).records.back();
    const FbxFieldRecord* header = Child(holder, "Model");
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->values.size(), 2u);
    EXPECT_EQ(header->values[0].Text(), std::string(inSub->GetNameWithTypePrefix().GetChars()));
    // Index 2 skips the plain header and the failed one. The referenced header has four values,
    // the last two being the word "ReferenceTo" and the reference's name.
    const FbxFieldRecord* referenced = Child(holder, "Model", 2);
    ASSERT_NE(referenced, nullptr);
    ASSERT_EQ(referenced->values.size(), 4u);
    EXPECT_EQ(referenced->values[2].Text(), "ReferenceTo");
    EXPECT_EQ(referenced->values[3].Text(), "Reference_1");
    EXPECT_TRUE(writer.CloseFile());
}

TEST_F(Fbx6Writer, ReferencesNameInstanceSourcesOfOtherDocuments)
{
    FbxDocument* library = FbxDocument::Create(manager, "Lib");
    FbxNode* source = FbxNode::Create(manager, "Src");
    library->AddMember(source);
    FbxScene* scene = FbxScene::Create(manager, "Uses");
    // The source belongs to the library and the clone is made in the scene. Writing the scene
    // alone therefore meets an instance whose source it does not contain, which is what calls for
    // a reference marked "External".
    FbxObject* instance = source->Clone(1, scene);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetInstanceSource(), source);
    FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
    writer.SetWriteMode(FbxFileWriter6::ModeAscii);
    const std::string path = folder.Disk("references.fbx");
    ASSERT_TRUE(writer.OpenFile(path.c_str()));
    EXPECT_TRUE(writer.WriteDocument(scene));
    FbxText name;
    // The reference was never added by hand in this test: WriteDocument collected it, and it can
    // still be looked up until the writer is closed here.
    EXPECT_TRUE(writer.FindReference(source, name));
    EXPECT_STREQ(name.GetChars(), "Reference_1");
    EXPECT_TRUE(writer.CloseFile());
    FbxFieldFile file(0, nullptr);
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, nullptr));
    EXPECT_FALSE(file.IsBinary());
    const FbxFieldRecord* references = Top(file, "References");
    ASSERT_NE(references, nullptr);
    const FbxFieldRecord* reference = Child(*references, "Reference");
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->values.size(), 2u);
    EXPECT_EQ(reference->values[0].Text(), "Reference_1");
    EXPECT_EQ(reference->values[1].Text(), "External");
    const FbxFieldRecord* object = Child(*reference, "Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->values.at(0).Text(), std::string(source->GetNameWithTypePrefix().GetChars()));
    EXPECT_TRUE(object->hasBlock);
    const FbxFieldRecord* documentPath = Child(*reference, "Document");
    ASSERT_NE(documentPath, nullptr);
    EXPECT_EQ(documentPath->values.at(0).Text(), "Lib");
}

TEST_F(Fbx6Writer, InstanceDepthAndUserDataColumns)
{
    FbxScene* scene = FbxScene::Create(manager, "Depths");
    FbxNode* source = FbxNode::CreateIn(scene, "Source");
    // A chain of two clones: "second" comes from "instance", which comes from "source". The depth
    // is the number of steps back to an object with no source, so the three have depths 2, 1 and
    // 0; null counts as 0.
    FbxObject* instance = source->Clone(1, scene);
    FbxObject* second = instance->Clone(1, scene);
    EXPECT_EQ(FbxFileWriter6::GetInstanceDepth(nullptr), 0);
    EXPECT_EQ(FbxFileWriter6::GetInstanceDepth(source), 0);
    EXPECT_EQ(FbxFileWriter6::GetInstanceDepth(instance), 1);
    EXPECT_EQ(FbxFileWriter6::GetInstanceDepth(second), 2);
    FbxPairArray order;
    for (FbxObject* object : {second, static_cast<FbxObject*>(source), instance})
        order.Append(object, FbxFileWriter6::GetInstanceDepth(object));
    // The order goes in as depths 2, 0, 1 and has to come out rising, so that a source always
    // stands ahead of the instances made from it.
    FbxFileWriter6::SortByInstanceDepth(order);
    EXPECT_EQ(order[0].object, source);
    EXPECT_EQ(order[2].object, second);

    FbxMesh* mesh = FbxMesh::CreateIn(scene, "Data");
    const FbxValueType types[] = {FbxDataTypeHandle(FbxDataTypeIndex::Float),
                                  FbxDataTypeHandle(FbxDataTypeIndex::KString)};
    const char* const names[] = {"weights", "labels"};
    FbxUserDataChannel* data = CreateUserDataChannel(mesh, "user", 7, types, names, 2);
    ASSERT_NE(data, nullptr);
    data->ResizeAllFields(5);
    EXPECT_EQ(data->GetColumnValueCount(0), 5);
    // Here -1 means that there is no value array. It is returned for the text column, for column 2
    // just past the end and for a negative column, while 5 is the size set for all fields above.
    EXPECT_EQ(data->GetColumnValueCount(1), -1); // a text column has no array
    EXPECT_EQ(data->GetColumnValueCount(2), -1);
    EXPECT_EQ(data->GetColumnValueCount(-1), -1);
}

TEST_F(Fbx6Writer, NameTablesAndRenaming)
{
    EXPECT_EQ(FbxFileWriter6::CharacterExclusionNames().size(), 171u);
    EXPECT_EQ(FbxFileWriter6::LeafRollNames().size(), 40u);
    EXPECT_EQ(FbxFileWriter6::CharacterExclusionNames()[1], "LeftUpLegRollExLink");
    // 170 is the last index of the 171 names, so together with the size checks this catches a name
    // dropped from or added to the middle of the table.
    EXPECT_EQ(FbxFileWriter6::CharacterExclusionNames()[170], "RightArmFullRollExtraction");
    EXPECT_EQ(FbxFileWriter6::LeafRollNames()[12], "LeafLeftArmRoll2");
    // The leaf name may follow a prefix that ends in a colon. Without the colon the longer name
    // does not match, and null is answered with false.
    EXPECT_TRUE(FbxFileWriter6::IsLeafRollNodeName("Hero:LeafRightArmRoll3"));
    EXPECT_FALSE(FbxFileWriter6::IsLeafRollNodeName("HeroLeafRightArmRoll3"));
    EXPECT_FALSE(FbxFileWriter6::IsLeafRollNodeName(nullptr));
    EXPECT_TRUE(FbxFileWriter6::IsLegacyVersion("FBX201000"));
    EXPECT_FALSE(FbxFileWriter6::IsLegacyVersion("FBX200900v7"));

    FbxScene* scene = FbxScene::Create(manager, "Names");
    std::vector<FbxNode*> nodes;
    // Covers a name used three times, a single "scene" and a name with a namespace prefix. The
    // first "Cube" keeps its name and the later ones are numbered 1 and 2; "scene" is numbered
    // although no other node in this list has that name.
    for (const char* name : {"Cube", "Cube", "Cube", "scene", "ns:Ball"}) {
        nodes.push_back(FbxNode::CreateIn(scene, name));
        scene->GetRootNode()->AddChild(nodes.back());
    }
    FbxRenamingStrategyFbx6 strategy;
    EXPECT_TRUE(strategy.MakeSceneNamesUnique(scene));
    EXPECT_STREQ(nodes[0]->GetName(), "Cube");
    EXPECT_STREQ(nodes[1]->GetName(), "Cube_ncl1_1");
    EXPECT_STREQ(nodes[2]->GetName(), "Cube_ncl1_2");
    EXPECT_STREQ(nodes[3]->GetName(), "scene_ncl1_1");
    EXPECT_STREQ(nodes[4]->GetNameSpaceText().GetChars(), "ns");
    // A second strategy numbers "SCENE" names from 1 again: two writes give the same names.
    FbxScene* other = FbxScene::Create(manager, "Other");
    FbxNode* again = FbxNode::CreateIn(other, "Scene");
    other->GetRootNode()->AddChild(again);
    FbxRenamingStrategyFbx6().MakeSceneNamesUnique(other);
    EXPECT_STREQ(again->GetName(), "Scene_ncl1_1");
    // A new strategy object undoes the renaming done by another one, so restoring does not depend
    // on keeping the object that made the names unique.
    EXPECT_TRUE(FbxRenamingStrategyFbx6().RestoreSceneNames(scene));
    EXPECT_STREQ(nodes[1]->GetName(), "Cube");
}

} // namespace
