// What every importer and resource of the engine shares: the load sequence
// of a file importer (empty slot, failure record, options by name, offline
// files from the disk only), reference numbers, the sub-resource rebuild
// with placeholders, and the export-path rule.
#include "ResourceTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "core/system/FileStream.h"
#include "fwdfx/resources/FileResourceImporter.h"
#include "fwdfx/resources/ImporterClasses.h"
#include "fwdfx/resources/ResourceReference.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/property/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// A resource holding the bytes of its file.
class TextResource : public FXBase::Resource {
public:
    // Passes the importer that made it up to Resource, which is what GetImporter() is later
    // compared with. The rebuild test passes null here, for images that no importer made.
    explicit TextResource(FXBase::ResourceImporter* importer) : Resource(importer) {}
    std::string GetTypeId() const override { return "TEXT"; }
    std::string GetName() const override { return "text"; }
    std::string GetTypeName() const override { return "Text"; }
    std::string m_text;
    // Copied from the importer's option of the same name at load time, so a test can tell which
    // value the load used. It stays 0 in the empty slot, where LoadResource has stored nothing.
    int32_t m_scale = 0;
};

FileResourceImporter::Kind TextKind()
{
    FileResourceImporter::Kind kind;
    kind.m_extensions = Extensions({".txt", ".Text"});
    kind.m_failureText = "unable to load text: ";
    // The filter is a list of pairs, each string ended by a null character, so the length has to
    // be given: 18 characters of label, 5 of pattern and 2 nulls make 25. Without the length the
    // string would stop at the first null and lose the pattern.
    kind.m_dialogFilter = std::string("Text Files (*.txt)\0*.txt\0", 25);
    kind.m_dialogTitle = "Load Text";
    kind.m_hasOfflineProperty = true;
    return kind;
}

class TextImporter : public FileResourceImporter {
public:
    TextImporter() : FileResourceImporter(TextKind())
    {
        // The default of 7 differs from the fallback of -1 in ReadOptions, so a lookup that missed
        // the option would show up as -1 and not pass for the default.
        AddOption("Scale", "7", FXBase::IMPORTER_INTEGER);
        // Comes after the options because the offline property is expected last in the list,
        // behind Filename and Scale.
        FinishProperties();
    }
    int32_t m_scale = 0;

protected:
    // Stores the option in the importer, and LoadResource copies it on into the resource. The
    // value therefore has to be read before the load for text->m_scale to come out as set.
    void ReadOptions() override { m_scale = GetIntOption("Scale", -1); }
    FXBase::Resource* NewResource() override { return new TextResource(this); }
    bool LoadResource(FXBase::Resource* resource, const std::string& path) override
    {
        Core::FileStream file;
        // A file that cannot be opened makes the load fail here, before the resource is touched.
        if (!OpenResourceFile(file, path)) return false;
        auto* text = static_cast<TextResource*>(resource);
        // The buffer gets its full size first, since Read fills it in place.
        text->m_text.resize(size_t(file.GetSize()));
        file.Read(text->m_text.data(), text->m_text.size());
        text->m_scale = m_scale;
        // A file of zero bytes counts as a failed load too. An empty m_text in a resource that was
        // handed out therefore means the empty slot, not an empty file.
        return !text->m_text.empty();
    }
};

// Owns the one reference that CreateResource hands out and gives it back at the end of the scope,
// also when an ASSERT leaves the test early. Locals of a test body are destroyed before TearDown
// runs, so the resource is let go before the fixture releases its importer.
struct Held {
    FXBase::Resource* m_resource = nullptr;
    ~Held()
    {
        if (m_resource) m_resource->Release();
    }
};

class ResourceFamily : public ::testing::Test {
protected:
    // Declared first, so the document exists before the importer is constructed and is destroyed
    // after TearDown has released the importer.
    EngineDocument m_document;
    TempFolder m_folder;
    TextImporter* m_importer = new TextImporter();

    void TearDown() override { m_importer->Release(); }
    // Goes through the property's text form. An empty Filename is the state of a new importer, so
    // tests of the empty slot do not call this.
    void SetFile(const std::string& path) { m_importer->FindProperty("", "Filename")->FromText(path.c_str()); }
};

TEST_F(ResourceFamily, PropertiesAreFilenameThenOptionsThenOffline)
{
    std::vector<FXBase::Property*> properties;
    m_importer->CollectProperties(properties);
    std::vector<std::string> names;
    for (FXBase::Property* p : properties) names.push_back(p->GetName());
    // The comparison covers order as well as names.
    EXPECT_EQ(names, (std::vector<std::string>{"Filename", "Scale", "Resource Offline"}));
    EXPECT_EQ(m_importer->GetStringOption("Filename", "x"), "");
    EXPECT_EQ(m_importer->GetIntOption("Scale", 0), 7);
    // An unknown name gives back the caller's fallback, here 42, whereas the known Scale above
    // ignores its fallback of 0 and gives 7.
    EXPECT_EQ(m_importer->GetIntOption("Missing", 42), 42);
    EXPECT_FLOAT_EQ(m_importer->GetFloatOption("Missing", 0.5f), 0.5f);
}

TEST_F(ResourceFamily, ExtensionsMatchWithoutRegardToCase)
{
    struct Case {
        const char* m_extension;
        bool m_accepted;
    };
    // The importer lists ".txt" and ".Text", so ".text" checks that case is ignored on the listed
    // side too. The leading dot is part of the match, and ".txt2" shows that a common beginning is
    // not enough.
    for (const Case& c : {Case{".txt", true}, Case{".TXT", true}, Case{".text", true}, Case{"txt", false},
                          Case{".txt2", false}, Case{"", false}})
        EXPECT_EQ(m_importer->AcceptsExtension(c.m_extension), c.m_accepted) << c.m_extension;
}

TEST_F(ResourceFamily, AnEmptyFilenameKeepsAnEmptySlot)
{
    LogCapture log;
    Held held;
    // With no filename the call still succeeds and hands out a resource, but nothing is loaded
    // into it and nothing is logged. Only a name that fails to load counts as an error.
    EXPECT_TRUE(m_importer->CreateResource(&held.m_resource));
    ASSERT_NE(held.m_resource, nullptr);
    EXPECT_EQ(held.m_resource->GetImporter(), m_importer);
    EXPECT_EQ(static_cast<TextResource*>(held.m_resource)->m_text, "");
    EXPECT_TRUE(log.Records().empty());
    std::vector<std::string> files;
    m_importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(m_importer->GetFolder(), "");
}

TEST_F(ResourceFamily, AFailedLoadLogsTheFailureTextAndHandsOutNothing)
{
    const std::string path = m_folder.Engine("missing.txt");
    SetFile(path);
    LogCapture log;
    // Starts as a non-null dummy address, so the null found afterwards proves that the failing
    // call itself cleared the caller's pointer. The address is never dereferenced.
    FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(1);
    EXPECT_FALSE(m_importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    EXPECT_EQ(m_importer->GetCurrentResource(), nullptr);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records().back().level, 2);
    // The record is the kind's m_failureText followed directly by the path, which is why that text
    // ends in a colon and a space.
    EXPECT_EQ(log.Records().back().message, "unable to load text: " + path);
}

TEST_F(ResourceFamily, ALoadedFileReadsItsOptionsAndBecomesTheCurrentResource)
{
    m_folder.Write("notes.txt", "hello");
    SetFile(m_folder.Engine("notes.txt"));
    // Set before CreateResource, because the resource takes its copy of the scale during the load.
    // Changing 7 to 3 shows that the property's current value is used.
    m_importer->FindProperty("", "Scale")->FromText("3");
    Held held;
    ASSERT_TRUE(m_importer->CreateResource(&held.m_resource));
    auto* text = static_cast<TextResource*>(held.m_resource);
    EXPECT_EQ(text->m_text, "hello");
    EXPECT_EQ(text->m_scale, 3);
    EXPECT_EQ(m_importer->GetCurrentResource(), held.m_resource);
    // The folder is reported with its trailing backslash.
    EXPECT_EQ(m_importer->GetFolder(), m_folder.Engine() + "\\");
}

// An offline resource lies outside the project: it is read from the disk
// where its path points, never from the search folders (or the archive),
// and an export leaves it out.
TEST_F(ResourceFamily, AnOfflineResourceIsReadFromTheDiskOnly)
{
    m_folder.Write("found.txt", "from the search folder");
    // The bare name "found.txt" can now be resolved through this folder. The checks up to the
    // matching pop are EXPECTs, so a failed one does not return early and leave the folder in
    // place for other tests.
    Core::PushSearchFolder(m_folder.Engine() + "\\");
    SetFile("found.txt");

    Held online;
    EXPECT_TRUE(m_importer->CreateResource(&online.m_resource));
    std::vector<std::string> exported;
    m_importer->GetExportFiles(exported);
    EXPECT_EQ(exported, std::vector<std::string>{"found.txt"});

    m_importer->FindProperty("", "Resource Offline")->FromText("1");
    // Used for two calls in turn. The first fails and leaves the pointer null, so the second can
    // fill it without losing a reference.
    Held offline;
    {
        LogCapture log;
        EXPECT_FALSE(m_importer->CreateResource(&offline.m_resource));
    }
    exported.clear();
    m_importer->GetExportFiles(exported);
    EXPECT_TRUE(exported.empty());

    // Same file and same offline setting as in the failed call, but now with its full path, so the
    // disk alone is enough to find it.
    SetFile(m_folder.Engine("found.txt"));
    EXPECT_TRUE(m_importer->CreateResource(&offline.m_resource));
    Core::PopSearchFolder();
}

class ChoosingDialog : public FXBase::FileDialog {
public:
    bool ShowOpen(void*, const std::string& folder, const std::string& filter, const std::string& title,
                  std::string& chosen) override
    {
        m_folder = folder;
        m_filter = filter;
        m_title = title;
        // An empty answer plays the user who cancels: chosen is left alone and false is returned.
        // The arguments are recorded before this, so a cancelled call can be inspected too.
        if (m_answer.empty()) return false;
        chosen = m_answer;
        return true;
    }
    std::string m_answer, m_folder, m_filter, m_title;
};

TEST_F(ResourceFamily, TheOpenDialogComesFromTheCallersProvider)
{
    ChoosingDialog dialog;
    // The provider is set as a plain pointer to a local object, so it has to be taken out again
    // before the end of this test.
    FXBase::FileDialog::Set(&dialog);
    // Gives the cancelled dialog something to keep: the name must still be there after
    // ShowOpenDialog returns false.
    SetFile("kept.txt");
    EXPECT_FALSE(m_importer->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_importer->GetFilenameProperty(), "kept.txt");
    EXPECT_EQ(dialog.m_title, "Load Text");
    // The importer's own 25 characters come first, then an entry for all files is added: 15 of
    // label, 3 of pattern and 2 nulls, 45 in total.
    EXPECT_EQ(dialog.m_filter, std::string("Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", 45));

    dialog.m_answer = "C:\\assets\\chosen.txt";
    EXPECT_TRUE(m_importer->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_importer->GetFilenameProperty(), "C:\\assets\\chosen.txt");
    // The folder of the chosen file is remembered in the document under the importer's class id,
    // so it is kept per class and not in this one importer.
    EXPECT_EQ(m_document.Get().GetImporterFolder(m_importer->GetClassId()), "C:\\assets\\");
    FXBase::FileDialog::Set(nullptr);
    // The player's provider cancels.
    EXPECT_FALSE(m_importer->ShowOpenDialog(nullptr, nullptr, nullptr));
}

// --- reference numbers and sub-resources -----------------------------------

FXBase::DummyResource* Placeholder(int32_t id, const std::string& file)
{
    // A placeholder has no importer. The id and file name are the two things a rebuild compares
    // and reuses.
    auto* placeholder = new FXBase::DummyResource(nullptr);
    placeholder->SetId(id);
    placeholder->SetFilename(file);
    return placeholder;
}

TEST_F(ResourceFamily, ReferenceNumbersNameTopLevelAndSubResources)
{
    Held parent;
    ASSERT_TRUE(m_importer->CreateResource(&parent.m_resource));
    // The id is set before the resource joins the document's list, and the lookups below find it
    // by that number.
    parent.m_resource->SetId(5);
    parent.m_resource->AddSubResource(Placeholder(2, "a.png"));
    ASSERT_TRUE(m_document.Resources().AddResource(parent.m_resource));

    FXBase::Resource* sub = parent.m_resource->GetSubResource(0);
    EXPECT_EQ(GetReferenceNumber(parent.m_resource), 5);
    // A sub-resource's number carries its own id above the lower 16 bits and its parent's id in
    // them: 2 * 65536 + 5 = 131077. A top-level resource has nothing in the upper part, so its
    // number is simply its id.
    EXPECT_EQ(GetReferenceNumber(sub), 131077);
    EXPECT_EQ(GetReferenceNumber(nullptr), 0);
    EXPECT_EQ(FindResourceByReference(5), parent.m_resource);
    EXPECT_EQ(FindResourceByReference(131077), sub);
    // The parent 5 exists but has no sub-resource 3. The lookup gives null and does not fall back
    // to the parent.
    EXPECT_EQ(FindResourceByReference(MakeReferenceNumber(5, 3)), nullptr);
    EXPECT_EQ(FindResourceByReference(0), nullptr);
}

std::vector<std::pair<int32_t, std::string>> Subs(const FXBase::Resource& parent)
{
    std::vector<std::pair<int32_t, std::string>> subs;
    for (int32_t i = 0; i < parent.GetNumSubResources(); ++i) {
        FXBase::Resource* sub = parent.GetSubResource(i);
        subs.emplace_back(sub->GetId(), IsPlaceholderResource(sub) ? "placeholder" : sub->GetName());
        // Checked on the way so that every rebuild result is also tested for its parent link. It
        // has to be an EXPECT, as gtest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_EQ(sub->GetParent(), &parent);
    }
    return subs;
}

// Saved placeholders keep their ids for the files they name (case counted);
// other new sub-resources count on from above the largest id held.
TEST_F(ResourceFamily, ARebuildKeepsThePlaceholdersIdsForTheirFiles)
{
    Held parent;
    ASSERT_TRUE(m_importer->CreateResource(&parent.m_resource));
    parent.m_resource->AddSubResource(Placeholder(4, "wood.png"));
    parent.m_resource->AddSubResource(Placeholder(2, "Stone.png"));

    SubResourceRebuild rebuild(parent.m_resource);
    // The order matters for the ids. The largest id held is 4, so grass.png takes 5, wood.png gets
    // its placeholder's 4 back, and stone.png, which differs in case from Stone.png, takes 6. Id 2
    // is not given out again.
    for (const char* file : {"grass.png", "wood.png", "stone.png"}) {
        auto* image = new TextResource(nullptr);
        rebuild.Add(image, file);
    }
    // The expected list holds the three new images in the order they were added and no
    // placeholder, so the old sub-resources are gone once the rebuild is finished.
    rebuild.Finish();
    EXPECT_EQ(Subs(*parent.m_resource), (std::vector<std::pair<int32_t, std::string>>{
                                            {5, "text"}, {4, "text"}, {6, "text"}}));

    // A second rebuild without placeholders takes fresh ids above 6.
    SubResourceRebuild again(parent.m_resource);
    // wood.png had id 4 in the first rebuild, but that sub-resource is now a real image and not a
    // placeholder. Its name is therefore not matched, and the new image gets 7.
    again.Add(new TextResource(nullptr), "wood.png");
    again.Finish();
    EXPECT_EQ(Subs(*parent.m_resource), (std::vector<std::pair<int32_t, std::string>>{{7, "text"}}));

    // A first load numbers from 1.
    Held fresh;
    ASSERT_TRUE(m_importer->CreateResource(&fresh.m_resource));
    SubResourceRebuild first(fresh.m_resource);
    EXPECT_EQ(first.TakeId("a"), 1);
    EXPECT_EQ(first.TakeId("b"), 2);
}

TEST(ExportPath, IsNormalisedAndRefusesParentFolders)
{
    struct Case {
        const char* m_in;
        const char* m_out; // null: refused
    };
    // Slashes become backslashes, and empty and "." parts are dropped, which also shortens a
    // leading double backslash to a single one. Any ".." part refuses the whole path, even where
    // it would stay below the starting folder, and so does a path with no parts left.
    const Case cases[] = {
        {"C:/exports//movie.mp4", "C:\\exports\\movie.mp4"},
        {"renders\\.\\shot\\frame.png", "renders\\shot\\frame.png"},
        {"\\\\share\\out.dds", "\\share\\out.dds"},
        {"C:\\exports\\..\\windows\\x.dds", nullptr},
        {"..\\x.dds", nullptr},
        {"a/b/../../c", nullptr},
        {"", nullptr},
        {".\\", nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // A marker value, to show that a refused path leaves the caller's string as it was.
        std::string out = "unchanged";
        EXPECT_EQ(MakeExportPath(c.m_in, out, "test export"), c.m_out != nullptr) << c.m_in;
        if (c.m_out) {
            EXPECT_EQ(out, c.m_out);
        } else {
            EXPECT_EQ(out, "unchanged");
            ASSERT_FALSE(log.Records().empty()) << c.m_in;
            // The caller's third argument must appear in the record, so that a refusal can be
            // traced to the export that asked.
            EXPECT_NE(log.Records().back().message.find("test export"), std::string::npos);
        }
    }
}

// A class name no family lists creates nothing.
TEST(ImporterClasses, AnUnknownClassCreatesNothing)
{
    EXPECT_EQ(CreateBuiltImporter("NoSuchImporter"), nullptr);
    // A null name is accepted and treated like an unknown one.
    EXPECT_EQ(CreateBuiltImporter(nullptr), nullptr);
}

} // namespace
