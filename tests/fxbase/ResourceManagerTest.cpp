// The resource manager, its folders and walkers, the factories, and the
// importer base.

#include "DocSupport.h"
#include "support/LogCapture.h"

#include "fxbase/application/CollectResourceIds.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/DummyResourceImporter.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/NotifyPropertyChanged.h"
#include "fxbase/application/RemapResourceId.h"
#include "fxbase/application/RemapResourceIds.h"
#include "fxbase/application/ResourceFolder.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/ResourceRefIterator.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/PropertyGroup.h"

#include "core/system/XmlDocument.h"

#include <gtest/gtest.h>

using namespace Tessarine::FXBase;
using namespace TessTest;

namespace {

// Shared ground for the resource tests: one document, made current, with a scene and a layer in
// it. The helpers return borrowed pointers, since the manager or the layer holds the object once
// the helper has released its own reference. No test may therefore release what Add or
// NodeReferring returns unless it has taken a reference first.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document = NewDocument();
        Document::SetCurrentDocument(m_document.get());
        m_manager = m_document->GetResourceManager();
        Scene* scene = new Scene();
        m_document->AddScene(scene);
        scene->Release();
        m_layer = new Layer();
        scene->AddLayer(m_layer);
    }
    // The global current document is cleared here because the members are destroyed after
    // TearDown. Otherwise it would still point to the document that m_document deletes.
    void TearDown() override { Document::SetCurrentDocument(nullptr); }

    // A test resource with the id and file name, added to the manager.
    Resource* Add(int32_t id, const std::string& file = std::string())
    {
        // The file name goes into the importer before CreateResource, so the resource is made from
        // an importer that already knows its file. The id has to be one the manager accepts, from
        // 1 to 65535: the helper drops its own reference at the end, and only the manager's keeps
        // the returned pointer valid.
        ResourceImporter* importer = m_document->CreateResourceImporter(kTestImporterClassId);
        importer->FindProperty("", "Filename")->FromText(file.c_str());
        Resource* resource = nullptr;
        importer->CreateResource(&resource);
        importer->Release();
        resource->SetId(id);
        EXPECT_TRUE(m_manager->AddResource(resource));
        resource->Release();
        return resource;
    }
    // A node of the layer whose "Image" property holds the combined id.
    Node* NodeReferring(int32_t combinedId)
    {
        // The id is written straight into the property, without a look-up, so a test may name a
        // resource that does not exist, such as 8, or none at all with 0.
        Node* node = m_document->CreateEffect(kTestEffectClassId);
        static_cast<PropertyResource*>(node->FindProperty("Attributes", "Image"))->SetValue(combinedId);
        m_layer->AddNode(node);
        node->Release();
        return node;
    }
    static int32_t ImageOf(Node* node)
    {
        return static_cast<PropertyResource*>(node->FindProperty("Attributes", "Image"))->GetValue();
    }

    // Declared before the document, so it is constructed first and destroyed last and outlives the
    // document.
    LogCapture m_log{true};
    std::unique_ptr<Document> m_document;
    ResourceManager* m_manager = nullptr;
    Layer* m_layer = nullptr;
};

} // namespace

// The free id is the lowest gap, not the highest id plus one. With 1, 2, 5 and 4 in use it is 3,
// while the maximum is 5. Adding 4 after 5 shows that neither answer depends on the order of
// adding.
TEST_F(ResourceManagerTest, IdsAreFreeAndCombined)
{
    EXPECT_EQ(m_manager->GetFreeResourceId(), 1);
    Add(1);
    Add(2);
    Resource* five = Add(5);
    Add(4);
    EXPECT_EQ(m_manager->GetFreeResourceId(), 3);
    EXPECT_EQ(m_manager->GetMaxResourceId(), 5);

    DummyResource* sub = new DummyResource(nullptr);
    sub->SetId(2);
    five->AddSubResource(sub);
    EXPECT_EQ(m_manager->GetResourceById(5), five);
    // A combined id carries the sub-resource's id in the upper 16 bits and its owner's in the
    // lower 16, so sub-resource 2 of resource 5 is 131077.
    EXPECT_EQ(m_manager->GetResourceById((2 << 16) | 5), sub);
    // An unknown sub-resource gives null. It does not fall back to the owner, although resource 5
    // exists.
    EXPECT_EQ(m_manager->GetResourceById((1 << 16) | 5), nullptr);
}

TEST_F(ResourceManagerTest, IdsOutsideTheLowHalfAreRefused)
{
    // Resource ids must fit the low 16 bits and not be 0, because the upper half names a
    // sub-resource. 0x10005 would read as sub-resource 1 of resource 5, and 65536 has a low half
    // of 0.
    for (int32_t id : {0, -1, 65536, 0x10005}) {
        SCOPED_TRACE(id);
        ResourceImporter* importer = m_document->CreateResourceImporter(kTestImporterClassId);
        Resource* resource = nullptr;
        importer->CreateResource(&resource);
        importer->Release();
        resource->SetId(id);
        // Cleared on each pass, so the message found below must come from this id and not from the
        // one before.
        m_log.Clear();
        EXPECT_FALSE(m_manager->AddResource(resource));
        EXPECT_TRUE(m_log.Contains("invalid resource id"));
        // The manager has kept nothing, as the count of 0 after the loop shows, so the test gives
        // up the reference it got from CreateResource.
        resource->Release();
    }
    EXPECT_EQ(m_manager->GetNumResources(), 0);
    // The upper limit itself is allowed: 65535 is the largest value of 16 bits.
    Add(65535);
    EXPECT_EQ(m_manager->GetNumResources(), 1);
}

TEST_F(ResourceManagerTest, DocumentResourceIdsOutsideTheRangeAreSkipped)
{
    auto document = NewDocument();
    // The two bad entries stand before the good one, so the test also shows that reading goes on
    // after a refusal. The declared count of 3 does not have to match what is finally loaded.
    const std::string text = std::string("<Tessarine><ResourceManager numResources=\"3\">") +
                             "<Resource id=\"70000\" classId=\"" + kTestImporterClassId + "\"></Resource>" +
                             "<Resource id=\"-4\" classId=\"" + kTestImporterClassId + "\"></Resource>" +
                             "<Resource id=\"7\" classId=\"" + kTestImporterClassId + "\"></Resource>" +
                             "</ResourceManager></Tessarine>";
    m_log.Clear();
    // A refused id is logged and its resource left out, but the parse as a whole still succeeds.
    EXPECT_TRUE(Parse(*document, text));
    EXPECT_TRUE(m_log.Contains("invalid resource id 70000"));
    EXPECT_TRUE(m_log.Contains("invalid resource id -4"));
    ASSERT_EQ(document->GetResourceManager()->GetNumResources(), 1);
    EXPECT_EQ(document->GetResourceManager()->GetResource(0)->GetId(), 7);
}

TEST_F(ResourceManagerTest, FoldersHoldReferencesAndFollowReplacement)
{
    Resource* a = Add(1);
    Resource* b = Add(2);
    ResourceFolder* outer = new ResourceFolder();
    ResourceFolder* inner = new ResourceFolder();
    outer->AddFolder(inner);
    inner->AddResource(a);
    inner->AddResource(b);
    m_manager->AddFolder(outer);
    // Both folders are used after these releases: the manager keeps the outer one alive, and the
    // outer one keeps the inner.
    outer->Release();
    inner->Release();
    // The search goes down into nested folders and answers with the one that holds the resource
    // directly, not with the top folder above it.
    EXPECT_EQ(m_manager->FindFolderContaining(a), inner);
    EXPECT_EQ(m_manager->FindFolderById(inner->GetId()), inner);

    Resource* c = nullptr;
    ResourceImporter* importer = m_document->CreateResourceImporter(kTestImporterClassId);
    importer->CreateResource(&c);
    importer->Release();
    // The replacement takes over the id of the old resource, so references by id go on working.
    c->SetId(1);
    EXPECT_TRUE(m_manager->ReplaceResource(a, c));
    c->Release();
    ASSERT_EQ(inner->GetResources().size(), 2u);
    EXPECT_EQ(inner->GetResources()[1], c); // moved to the end of the folder
    // The manager keeps the slot where the folder does not: c stands at index 0 of the manager,
    // where a was, while the folder's order is now b, c.
    EXPECT_EQ(m_manager->GetResource(0), c);

    // The extra reference lets b be looked at after its removal. RemoveResource takes it out of
    // the list and the folder but hands the manager's reference to the caller, so two are left:
    // the first Release answers 1 and the second 0, which destroys b.
    b->AddRef();
    EXPECT_TRUE(m_manager->RemoveResource(b));
    EXPECT_TRUE(inner->GetResources().size() == 1);
    EXPECT_EQ(b->Release(), 1); // the manager's reference is the caller's now
    EXPECT_EQ(b->Release(), 0);
    EXPECT_FALSE(m_manager->RemoveResource(nullptr));
}

TEST_F(ResourceManagerTest, SavedFoldersAndLoadingScreensComeBack)
{
    Add(1, "a.png");
    Add(2, "b.png");
    Resource* last = Add(3, "c.png");
    // Resource 3 is named as a loading screen, which moves it to the front of the saved list
    // although it was added last.
    m_document->GetSettings().m_loadingScreenResource2 = 3;
    ResourceFolder* folder = new ResourceFolder(); // no name
    ResourceFolder* sub = new ResourceFolder();
    sub->SetName("Sub");
    folder->AddFolder(sub);
    sub->AddResource(last);
    m_manager->AddFolder(folder);
    folder->Release();
    sub->Release();

    const std::string text = SaveToText(*m_document);
    // The space after the element name keeps the search from stopping at the ResourceManager
    // element, which starts with the same letters.
    const size_t first = text.find("<Resource id=");
    ASSERT_NE(first, std::string::npos);
    // The 16 characters take in the closing quote, so an id such as 30 would not pass for 3.
    EXPECT_EQ(text.compare(first, 16, "<Resource id=\"3\""), 0);
    std::string lines = text;
    // Carriage returns are dropped so that the expected text below can be written with plain line
    // feeds.
    std::erase(lines, '\r');
    // A folder without a name is written without the name attribute. The nested folder has the
    // same two tabs as its parent, so the indentation does not show the depth.
    EXPECT_NE(lines.find("\t\t<Folder>\n\t\t<Folder name=\"Sub\">\n\t\t<FolderResource id=\"3\"/>\n"), std::string::npos);

    auto again = NewDocument();
    ASSERT_TRUE(Parse(*again, text));
    ResourceManager* read = again->GetResourceManager();
    ASSERT_EQ(read->GetNumResources(), 3);
    ASSERT_EQ(read->GetFolders().size(), 1u);
    EXPECT_EQ(read->GetFolders()[0]->GetName(), "");
    ASSERT_EQ(read->GetFolders()[0]->GetFolders().size(), 1u);
    // Pointers are compared here: the folder read back must refer to the manager's own resource 3,
    // not to another object with the same id.
    EXPECT_EQ(read->GetFolders()[0]->GetFolders()[0]->GetResources()[0], read->FindResource(3));
}

TEST_F(ResourceManagerTest, WalkersFindRewriteAndCollectReferences)
{
    Resource* five = Add(5);
    Resource* six = Add(6);
    DummyResource* sub = new DummyResource(nullptr);
    sub->SetId(1);
    five->AddSubResource(sub);
    Node* direct = NodeReferring(5);
    Node* throughSub = NodeReferring((1 << 16) | 5);
    // A reference to nothing, so that the walkers also meet the id 0.
    NodeReferring(0);
    NodeReferring(5);

    ResourceRefIterator count(5);
    m_document->Accept(&count);
    // The count goes by the whole combined id. Two nodes hold 5, and the node holding 65541, which
    // is sub-resource 1 of 5, is not among them.
    EXPECT_EQ(count.GetCount(), 2);
    ResourceRefIterator countSub((1 << 16) | 5);
    m_document->Accept(&countSub);
    EXPECT_EQ(countSub.GetCount(), 1);

    CollectResourceIds collect;
    m_document->Accept(&collect);
    // Ids come in the order in which they are first met and without repeats: 5 is held by two
    // nodes but listed once. 0 is collected too, so a caller must expect it. The shift binds
    // tighter than the bitwise or, so the middle entry is 65541.
    EXPECT_EQ(collect.GetIds(), (std::vector<int32_t>{5, 1 << 16 | 5, 0}));

    RemapResourceId remap(five, six, true);
    m_document->Accept(&remap);
    EXPECT_EQ(ImageOf(direct), 6);
    EXPECT_EQ(ImageOf(throughSub), (1 << 16) | 5); // sub-resource references stay

    // Six is used, five only through its sub-resource: both stay.
    Add(9);
    // Resource 9 is added after the remap and no node names it, so it alone goes and the count
    // falls from three to two.
    EXPECT_TRUE(m_manager->RemoveUnusedResources());
    EXPECT_EQ(m_manager->GetNumResources(), 2);
    EXPECT_EQ(m_manager->FindResource(9), nullptr);
}

// Matching is by the low 16 bits. A notice for 7 reaches the node holding 7 and the one holding
// 131079, which is part 2 of 7, but not the node holding 8. Neither part 2 nor resource 8 has to
// exist for this.
TEST_F(ResourceManagerTest, NotifyReachesNodesOfTheResourceAndItsParts)
{
    Add(7);
    NodeReferring((2 << 16) | 7);
    NodeReferring(7);
    NodeReferring(8);
    // Owners are told; a layer-change event goes to the document.
    NotifyPropertyChanged notify(7);
    m_document->Accept(&notify);
    int changed = 0;
    for (int32_t i = 0; i < m_layer->GetNumNodes(); ++i) {
        // The cast relies on the layer holding only nodes made by NodeReferring, which creates
        // them with the test effect's class id.
        auto* node = static_cast<TestEffect*>(m_layer->GetNode(i));
        changed += node->m_changedProperties;
    }
    EXPECT_EQ(changed, 2);
}

TEST_F(ResourceManagerTest, NodesMovingBetweenManagersTakeCopiesOrPlaceholders)
{
    Resource* source = Add(4, "shared.png");
    ResourceManager other(nullptr);
    Node* node = NodeReferring(4);

    // The last argument chooses between a real copy, as here, and a placeholder, as further down.
    // The copy gets a new id in the target manager, so 4 becomes 1, and the walker writes that id
    // into the node.
    RemapResourceIds copy(m_manager, &other, false, false);
    node->Accept(&copy);
    ASSERT_EQ(other.GetNumResources(), 1);
    EXPECT_EQ(ImageOf(node), 1);
    EXPECT_EQ(other.GetResource(0)->GetName(), "shared.png");
    // The name decides whether a resource is already there. A second request for the same source
    // therefore returns the first copy and does not add another.
    EXPECT_EQ(other.FindOrCopyResource(source), other.GetResource(0)); // found by name

    ResourceManager bin(nullptr);
    // The first remap left 1 in the node, an id of the other manager. It is set back to 4 so that
    // the second walker can find the resource in the source manager.
    static_cast<PropertyResource*>(node->FindProperty("Attributes", "Image"))->SetValue(4);
    RemapResourceIds placeholder(m_manager, &bin, false, true);
    node->Accept(&placeholder);
    ASSERT_EQ(bin.GetNumResources(), 1);
    Resource* dummy = bin.GetResource(0);
    EXPECT_EQ(dummy->GetTypeName(), "<Failed to Load>");
    // A placeholder carries two class ids. The descriptor keeps that of the importer it stands
    // for, so the original kind is not lost, while GetClassId answers with the placeholder's own.
    EXPECT_EQ(dummy->GetImporter()->GetDescriptor().m_classId, kTestImporterClassId);
    EXPECT_EQ(dummy->GetImporter()->GetClassId(), XmlFormat::kDummyImporterClassId);
    EXPECT_EQ(dummy->GetImporter()->GetFilenameProperty(), "shared.png");

    Document::SetCurrentDocument(nullptr);
    m_log.Clear();
    EXPECT_EQ(bin.FindOrCopyResource(source), nullptr); // no current document: refused, not dereferenced
    EXPECT_TRUE(m_log.Contains("invalid fxDocument"));
}

TEST(DummyResourceTest, PlaceholderNamesAndFiles)
{
    struct Case {
        const char* file;
        const char* name;
    };
    // The name keeps the file and its last folder, so the drive is dropped from the first path. In
    // the source the backslashes are doubled: the second path really starts with two, and neither
    // gets into the name.
    for (const Case& c : {Case{"C:\\assets\\img.png", "assets\\img.png"}, Case{"\\\\share.png", "share.png"},
                          Case{"", ""}}) {
        SCOPED_TRACE(c.file);
        DummyResourceImporter* importer = new DummyResourceImporter("SOME-CLASS");
        PropertyString filename;
        filename.Create("Filename", "", nullptr);
        filename.FromText(c.file);
        // The importer takes a copy of the property, so the local one may go out of scope. It must
        // be added before CreateResource, because the name of the resource is made from it.
        importer->AddPropertyCopy(filename, "");
        Resource* resource = nullptr;
        ASSERT_TRUE(importer->CreateResource(&resource));
        EXPECT_EQ(resource->GetName(), c.name);
        std::vector<std::string> files, exported;
        importer->GetFiles(files);
        importer->GetExportFiles(exported);
        // An empty path gives an empty list, not a list with one empty entry.
        EXPECT_EQ(files.size(), std::string(c.file).empty() ? 0u : 1u);
        EXPECT_EQ(files, exported);
        importer->Release();
        resource->Release();
    }
    // Without a class id the descriptor falls back to the placeholder's own id, and without a file
    // name property the name is empty. Neither case stops CreateResource.
    DummyResourceImporter* bare = new DummyResourceImporter();
    Resource* resource = nullptr;
    ASSERT_TRUE(bare->CreateResource(&resource));
    EXPECT_EQ(resource->GetName(), "");
    EXPECT_EQ(bare->GetDescriptor().m_classId, XmlFormat::kDummyImporterClassId);
    bare->Release();
    resource->Release();
}

namespace {
// The least an importer needs for testing the base class: one file name property and a GetFiles.
// It never makes a resource, so the tests on it must not call CreateResource for a result.
class FileImporter : public ResourceImporter {
public:
    FileImporter()
    {
        AddStringProperty("", "Filename", "", nullptr);
        // The first argument is the class id, under which the document remembers the last folder
        // used in the dialog.
        SetDescriptor("IMP", "File", "", "");
    }
    bool CreateResource(Resource**) override { return false; }
    void GetFiles(std::vector<std::string>& files) override
    {
        const std::string file = GetFilenameProperty();
        if (!file.empty()) files.push_back(file);
    }
    bool Show(Resource* current) { return ShowFileOpenDialog(nullptr, current, "*.png", "Open", true); }
};

// Stands in for a user who always picks the same file. It records the folder it was opened with,
// so a test can see where the dialog would have started.
class ScriptedDialog : public FileDialog {
public:
    bool ShowOpen(void*, const std::string& folder, const std::string&, const std::string&, std::string& path) override
    {
        m_folder = folder;
        path = "D:\\pics\\new.png";
        return true;
    }
    std::string m_folder;
};
} // namespace

TEST(ResourceImporterTest, FoldersFilesAndTheOpenDialog)
{
    FileImporter* importer = new FileImporter();
    EXPECT_EQ(importer->GetFolder(), "");
    importer->FindProperty("", "Filename")->FromText("C:\\dir\\sub\\file.png");
    // The folder keeps its closing backslash, so a file name can be appended directly.
    EXPECT_EQ(importer->GetFolder(), "C:\\dir\\sub\\");
    EXPECT_EQ(importer->GetExistingFolder(), "");
    std::vector<std::string> files, referenced, exported;
    importer->GetFiles(files);
    importer->GetReferencedFiles(referenced, true);
    importer->GetExportFiles(exported);
    // FileImporter overrides only GetFiles, and the referenced and exported lists are expected to
    // hold the same files as that one.
    EXPECT_EQ(files, referenced);
    EXPECT_EQ(files, exported);
    EXPECT_EQ(importer->GetErrorText(), "Unknown error.");

    // Headless: the dialog cancels, nothing changes.
    Document::SetCurrentDocument(nullptr);
    EXPECT_FALSE(importer->Show(nullptr));
    ScriptedDialog dialog;
    // The dialog is a local object behind a global pointer, so it has to be unset before this test
    // returns.
    FileDialog::Set(&dialog);
    // No current document: no remembered folder, no dereference.
    EXPECT_TRUE(importer->Show(nullptr));
    // The importer's own folder, C:\dir\sub\, is not offered as a starting point; without a
    // document the dialog gets an empty folder.
    EXPECT_EQ(dialog.m_folder, "");
    EXPECT_EQ(importer->GetFilenameProperty(), "D:\\pics\\new.png");
    auto document = NewDocument();
    Document::SetCurrentDocument(document.get());
    document->SetImporterFolder("IMP", "E:\\last\\");
    EXPECT_TRUE(importer->Show(nullptr));
    EXPECT_EQ(dialog.m_folder, "E:\\last\\");
    EXPECT_EQ(document->GetImporterFolder("IMP"), "D:\\pics\\");
    FileDialog::Set(nullptr);
    Document::SetCurrentDocument(nullptr);
    importer->Release();
}

namespace {
// Two plug-ins declaring the same class GUID; the first fails to create it
// when asked to.
bool g_firstFails = false;
// Nodes made so far by the first and the second plug-in, which tells a test who answered a
// request.
int g_created[2] = {0, 0};

// The whole plug-in protocol goes through one function. The returned integer is a string pointer,
// a colour or a node pointer depending on the request, and 0 means no answer. Two effects are
// declared, so an index beyond 1 gives 0.
intptr_t Answer(int32_t request, int32_t index, int plugin)
{
    // Static, because callers receive bare pointers to these strings and may use them after the
    // call has returned.
    static const char* const ids[] = {"AAAA-1111", "BBBB-2222"};
    if (index < 0 || index > 1) return 0;
    switch (request) {
    case Factory::REQUEST_CLASSID: return reinterpret_cast<intptr_t>(ids[index]);
    case Factory::REQUEST_NAME: return reinterpret_cast<intptr_t>(plugin == 0 ? "First" : "Second");
    case Factory::REQUEST_DESCRIPTION: case Factory::REQUEST_GROUP: return reinterpret_cast<intptr_t>("");
    case Factory::REQUEST_COLOUR: return index == 0 ? 0x102030 : 0;
    case Factory::REQUEST_CREATE_EFFECT:
        if (plugin == 0 && g_firstFails) return 0;
        ++g_created[plugin];
        // The cast to Node* comes before the cast to an integer, so the number holds the address
        // of the Node part, which need not equal that of the TestEffect.
        return reinterpret_cast<intptr_t>(static_cast<Node*>(new TestEffect(ids[index])));
    default: return 0;
    }
}
// The callback has no room for a plug-in number, so these two wrappers supply it.
intptr_t FirstPlugin(int32_t request, int32_t index) { return Answer(request, index, 0); }
intptr_t SecondPlugin(int32_t request, int32_t index) { return Answer(request, index, 1); }
} // namespace

TEST(FactoryManagerTest, CreationOrderCaseAndSettings)
{
    LogCapture log(true);
    FactoryManager* manager = new FactoryManager();
    // Constructing the manager registers it as the global instance, and the last Release at the
    // end of the test clears it again.
    ASSERT_EQ(FactoryManager::GetInstance(), manager);
    EXPECT_TRUE(manager->Initialise());
    Factory* first = new Factory();
    first->SetName("first.dll");
    first->RegisterEffects(&FirstPlugin);
    Factory* second = new Factory();
    second->SetName("second.dll");
    second->RegisterEffects(&SecondPlugin);
    EXPECT_TRUE(manager->AddFactory(first));
    EXPECT_TRUE(manager->AddFactory(second));
    EXPECT_FALSE(manager->Initialise());
    EXPECT_TRUE(log.Contains("factoryManager already initialised"));
    EXPECT_FALSE(manager->AddFactory(nullptr));

    g_created[0] = g_created[1] = 0;
    Node* node = manager->CreateEffect("AAAA-1111");
    ASSERT_NE(node, nullptr);
    // Both plug-ins declare this class. The factory added first gets the request, and the second
    // is not needed.
    EXPECT_EQ(g_created[0], 1);
    EXPECT_EQ(node->GetName(), "First");
    EXPECT_EQ(node->GetColour(), 0x102030);
    EXPECT_EQ(node->GetNodeShape(), -1);
    node->Release();
    // Another letter case: not through the manager, but a factory finds it.
    EXPECT_EQ(manager->CreateEffect("aaaa-1111"), nullptr);
    node = first->CreateEffect("aaaa-1111");
    ASSERT_NE(node, nullptr);
    node->Release();
    // The first fails: the second is asked.
    g_firstFails = true;
    log.Clear();
    node = manager->CreateEffect("BBBB-2222");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Second");
    EXPECT_EQ(node->GetColour(), TestEffect("x").GetColour()); // colour 0 leaves the node's own
    EXPECT_TRUE(log.Contains("Factory.CreateEffect: unable to create effect: BBBB-2222"));
    node->Release();
    g_firstFails = false;
    // A disabled factory makes nothing and says nothing.
    first->m_enabled = false;
    second->m_enabled = false;
    log.Clear();
    EXPECT_EQ(manager->CreateEffect("AAAA-1111"), nullptr);
    EXPECT_TRUE(log.Records().empty());
    // Enabled again, because the settings part below creates nodes once more.
    first->m_enabled = second->m_enabled = true;

    std::vector<EffectDescriptor> all;
    manager->GetEffectDescriptors(all);
    // Two factories with two effects each give four descriptors. Equal class ids are not merged,
    // and index 2 is the first effect of the second factory.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].m_name, "Second");
    std::vector<std::string> names;
    manager->GetPluginNames({}, names);
    EXPECT_EQ(names, std::vector<std::string>{"fxbase.dll"});
    names.clear();
    manager->GetPluginNames({"BBBB-2222"}, names);
    // Every plug-in that declares the class is named, not just the one that would create it. The
    // base library is listed even when no class is asked for.
    EXPECT_EQ(names, (std::vector<std::string>{"first.dll", "fxbase.dll", "second.dll"}));
    EXPECT_TRUE(manager->HasEffect("AAAA-1111"));
    EXPECT_FALSE(manager->HasEffect("aaaa-1111"));

    // The second factory's pointer is not used after this line. From here on only the first
    // factory can answer.
    EXPECT_TRUE(manager->DeleteFactory(second));
    EXPECT_EQ(manager->GetNumFactories(), 1);
    log.Clear();
    EXPECT_EQ(manager->GetFactory(3), nullptr);
    EXPECT_TRUE(log.Contains("index out of bounds"));
    EXPECT_FALSE(manager->LoadFactorySettings(nullptr));
    EXPECT_TRUE(log.Contains("unable to get root node"));
    Tessarine::Core::XmlDocument empty;
    EXPECT_FALSE(manager->LoadFactorySettings(&empty));

    // Factory settings rename and recolour the node types of the factory of
    // that name; class GUIDs and factory names are compared exactly.
    Tessarine::Core::XmlDocument settings;
    // Element names inside a factory do not matter, and attribute names match in any letter case,
    // as NAME shows. The colour is hexadecimal without a prefix. The entries after the first would
    // overwrite its name if they matched, so finding "Renamed" below proves that they were passed
    // over.
    ASSERT_TRUE(settings.Parse("<Settings>"
                               "<Factory name=\"first.dll\">"
                               "<Any classId=\"AAAA-1111\" NAME=\"Renamed\" groupName=\"Lights\" colour=\"ff8000\" "
                               "nodeShape=\"99\"/>"
                               "<Other classId=\"aaaa-1111\" name=\"Wrong case\"/>"
                               "<NoClass name=\"Nobody\"/>"
                               "</Factory>"
                               "<Factory name=\"FIRST.DLL\"><X classId=\"AAAA-1111\" name=\"Other factory\"/></Factory>"
                               "<Factory><X classId=\"AAAA-1111\" name=\"No factory name\"/></Factory>"
                               "</Settings>",
                               1));
    EXPECT_TRUE(manager->LoadFactorySettings(&settings));
    EffectDescriptor renamed;
    ASSERT_TRUE(first->FindEffectDescriptor("AAAA-1111", renamed));
    EXPECT_EQ(renamed.m_name, "Renamed");
    EXPECT_EQ(renamed.m_group, "Lights");
    EXPECT_EQ(renamed.m_colour, 0xff8000);
    EXPECT_EQ(renamed.m_nodeShape, 16); // outside 0 to 16
    // The settings change the stored descriptor, so nodes created from now on take the new name,
    // colour and shape.
    node = manager->CreateEffect("AAAA-1111");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Renamed");
    EXPECT_EQ(node->GetColour(), 0xff8000);
    EXPECT_EQ(node->GetNodeShape(), 16);
    node->Release();
    Tessarine::Core::XmlDocument negative;
    // A negative shape also becomes 16 and is not clamped to 0, while 4 lies in the range and is
    // kept. The root element has another name than before, which makes no difference.
    ASSERT_TRUE(negative.Parse("<S><Factory name=\"first.dll\"><E classId=\"AAAA-1111\" nodeShape=\"-2\"/>"
                               "<E classId=\"BBBB-2222\" nodeShape=\"4\"/></Factory></S>",
                               1));
    EXPECT_TRUE(manager->LoadFactorySettings(&negative));
    ASSERT_TRUE(first->FindEffectDescriptor("AAAA-1111", renamed));
    EXPECT_EQ(renamed.m_nodeShape, 16);
    ASSERT_TRUE(first->FindEffectDescriptor("BBBB-2222", renamed));
    EXPECT_EQ(renamed.m_nodeShape, 4);
    manager->Release();
    EXPECT_EQ(FactoryManager::GetInstance(), nullptr);
}
