#include "sdk/fbx/scene/FbxProcessorShaderDependency.h"
#include "sdk/fbx/scene/FbxProcessorXRefCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxPathLists.h"
#include "sdk/fbx/core/FbxXRefResolver.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxLibrary.h"
#include "sdk/fbx/shading/FbxBindingTable.h"

using namespace Tessarine::fbx;

namespace {

// A fresh folder under the test's temporary folder, removed with everything in it at the end.
class ProcTempFolder {
public:
    ProcTempFolder()
    {
        std::string pattern = ::testing::TempDir() + "fbxproc.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        mDisk = made != nullptr ? made : "";
    }
    ~ProcTempFolder()
    {
        if (!mDisk.empty()) std::system(("rm -rf '" + mDisk + "'").c_str());
    }
    ProcTempFolder(const ProcTempFolder&) = delete;
    ProcTempFolder& operator=(const ProcTempFolder&) = delete;

    // A path below the folder on disk, and the same in the library's form.
    std::string Disk(const std::string& relative = "") const
    {
        return relative.empty() ? mDisk : mDisk + "/" + relative;
    }
    std::string Path(const std::string& relative = "") const
    {
        return FbxPathTools::FromSystemPath(Disk(relative).c_str()).GetChars();
    }
    void Write(const std::string& relative, const std::string& content) const
    {
        const std::string disk = Disk(relative);
        std::system(("mkdir -p '" + disk.substr(0, disk.rfind('/')) + "'").c_str());
        std::ofstream(disk, std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Disk(relative), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool Exists(const std::string& relative) const { return access(Disk(relative).c_str(), F_OK) == 0; }

private:
    std::string mDisk;
};

class ProcManager {
public:
    ProcManager() : mManager(FbxManager::Create()) {}
    ~ProcManager() { mManager->Destroy(); }
    ProcManager(const ProcManager&) = delete;
    ProcManager& operator=(const ProcManager&) = delete;
    FbxManager* Get() const { return mManager; }

private:
    FbxManager* mManager;
};

std::string ProcSlashes(const FbxText& text)
{
    std::string value = text.GetChars();
    for (char& c : value) {
        if (c == '\\') c = '/';
    }
    return value;
}

FbxObjectProperty ProcAddUrl(FbxObject* object, const char* name, const std::string& value)
{
    FbxObjectProperty property = FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::XRefUrl), name);
    property.SetText(value.c_str());
    return property;
}

struct ProcMissing : FbxMissingUrlHandler {
    std::vector<std::string> urls;
    void MissingUrl(const FbxText& url, const FbxObjectProperty&) override { urls.push_back(ProcSlashes(url)); }
};

struct ProcListener : FbxMessageListener {
    std::vector<std::string> texts;
    void Receive(FbxMessage* message) override
    {
        FbxText text;
        message->GetTextField("dest", text);
        texts.push_back(text.GetChars());
    }
};

TEST(FbxProcessorXRef, CopiesFilesAndRewritesTheLists)
{
    ProcTempFolder temp;
    temp.Write("src/a.png", "AAAA");
    temp.Write("src/maps/b.png", "BB");
    temp.Write("src/x.png", "XX");
    temp.Write("src/deep/er/keep.txt", "");
    ProcManager manager;
    FbxXRefResolver* resolver = manager.Get()->GetXRefResolver();
    ASSERT_TRUE(resolver->AddFolder("src", temp.Path("src").c_str()));
    ASSERT_TRUE(resolver->AddFolder("deep", temp.Path("src/deep/er").c_str()));

    FbxCollection* collection = FbxCollection::Create(manager.Get(), "assets");
    FbxObject* object = FbxObject::CreateIn(collection, "textured");
    const std::string original = temp.Path("src/a.png") + "|maps/b.png|../../x.png|missing/none.png";
    FbxObjectProperty url = ProcAddUrl(object, "Files", original);
    FbxObjectProperty empty = ProcAddUrl(object, "Empty", "");
    FbxObjectProperty plain = FbxObjectProperty::Create(object, FbxDataTypeHandle(FbxDataTypeIndex::KString), "Plain");
    plain.SetText("maps/b.png");

    FbxProcessorXRefCopy* copier = FbxProcessorXRefCopy::Create(manager.Get(), "copy");
    ASSERT_NE(copier, nullptr);
    ProcMissing missing;
    copier->SetMissingUrlHandler(&missing);
    copier->OutputDirectory.Set(FbxText(temp.Path("out/inner").c_str()));
    copier->TrackUpdatedProperties.Set(true);
    ASSERT_TRUE(copier->ProcessCollection(collection));

    EXPECT_EQ(temp.Read("out/inner/a.png"), "AAAA");
    EXPECT_EQ(temp.Read("out/inner/maps/b.png"), "BB");
    // "../../x.png" climbs out of the output folder: copied under its file name, never next to it.
    EXPECT_EQ(temp.Read("out/inner/x.png"), "XX");
    EXPECT_FALSE(temp.Exists("x.png"));
    EXPECT_FALSE(temp.Exists("out/x.png"));
    EXPECT_EQ(ProcSlashes(url.GetText()), "a.png|maps/b.png|x.png|missing/none.png");
    EXPECT_EQ(missing.urls, std::vector<std::string>{"missing/none.png"});
    EXPECT_STREQ(empty.GetText().GetChars(), "");
    EXPECT_STREQ(plain.GetText().GetChars(), "maps/b.png");

    // A second run keeps the text from before the first rewrite; reverting restores it.
    copier->ProcessObject(object);
    ASSERT_EQ(copier->GetUpdatedProperties().size(), 1u);
    EXPECT_STREQ(copier->GetUpdatedProperties().begin()->second.begin()->second.GetChars(), original.c_str());
    copier->RevertPropertyChanges();
    EXPECT_STREQ(url.GetText().GetChars(), original.c_str());
    EXPECT_EQ(copier->GetUpdatedProperties().size(), 1u);
}

TEST(FbxProcessorXRef, UpdateForceCopyAndFailures)
{
    ProcTempFolder temp;
    temp.Write("src/a.png", "new!");
    temp.Write("out/a.png", "old!");
    ProcManager manager;
    FbxObject* object = FbxObject::Create(manager.Get(), "o");
    const std::string source = temp.Path("src/a.png");
    FbxObjectProperty url = ProcAddUrl(object, "File", source);
    FbxProcessorXRefCopy* copier = FbxProcessorXRefCopy::Create(manager.Get(), "copy");
    copier->OutputDirectory.Set(FbxText(temp.Path("out").c_str()));

    // Without forcing, a destination of equal time and size is left alone; a different size is copied.
    copier->ForceCopy.Set(false);
    copier->UpdateProperties.Set(false);
    struct stat status {};
    ASSERT_EQ(stat(temp.Disk("src/a.png").c_str(), &status), 0);
    const std::string times = "touch -d @" + std::to_string(status.st_mtime) + " '" + temp.Disk("out/a.png") + "'";
    ASSERT_EQ(std::system(times.c_str()), 0);
    EXPECT_FALSE(copier->ShouldCopyFile(temp.Path("out/a.png").c_str(), source.c_str()));
    copier->ProcessObject(object);
    EXPECT_EQ(temp.Read("out/a.png"), "old!");
    EXPECT_STREQ(url.GetText().GetChars(), source.c_str());
    temp.Write("out/a.png", "older");
    EXPECT_TRUE(copier->ShouldCopyFile(temp.Path("out/a.png").c_str(), source.c_str()));
    copier->ProcessObject(object);
    EXPECT_EQ(temp.Read("out/a.png"), "new!");
    EXPECT_STREQ(url.GetText().GetChars(), source.c_str());

    // A copy that fails is reported and the property still names the copy.
    ProcListener listener;
    manager.Get()->GetMessageEmitter()->AddListener(&listener);
    ASSERT_EQ(mkdir(temp.Disk("blocked").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temp.Disk("blocked/a.png").c_str(), 0755), 0);
    copier->OutputDirectory.Set(FbxText(temp.Path("blocked").c_str()));
    copier->ForceCopy.Set(true);
    copier->UpdateProperties.Set(true);
    copier->ProcessObject(object);
    manager.Get()->GetMessageEmitter()->RemoveListener(&listener);
    ASSERT_EQ(listener.texts.size(), 1u);
    EXPECT_EQ(ProcSlashes(FbxText(listener.texts[0].c_str())),
              ProcSlashes(FbxText(temp.Path("blocked/a.png").c_str())));
    EXPECT_STREQ(url.GetText().GetChars(), "a.png");

    // A device is not a file to copy: reported, never read (it would not end).
    listener.texts.clear();
    manager.Get()->GetMessageEmitter()->AddListener(&listener);
    url.SetText("C:/dev/zero");
    copier->OutputDirectory.Set(FbxText(temp.Path("out").c_str()));
    copier->ProcessObject(object);
    manager.Get()->GetMessageEmitter()->RemoveListener(&listener);
    EXPECT_EQ(listener.texts.size(), 1u);
    EXPECT_FALSE(temp.Exists("out/zero"));

    // A source that is its own destination is not copied.
    copier->OutputDirectory.Set(FbxText(temp.Path("src").c_str()));
    url.SetText(source.c_str());
    copier->ProcessObject(object);
    EXPECT_EQ(temp.Read("src/a.png"), "new!");
}

TEST(FbxProcessorXRef, UserLibraryChoosesWhatToCopy)
{
    ProcManager manager;
    FbxObject* object = FbxObject::Create(manager.Get(), "asset");
    FbxObjectProperty absolute = ProcAddUrl(object, "Abs", "C:\\assets\\a.png");
    FbxObjectProperty relative = ProcAddUrl(object, "Rel", "maps/b.png");
    FbxProcessorXRefCopyUserLibrary* library = FbxProcessorXRefCopyUserLibrary::Create(manager.Get(), "lib");
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->IsCopyableReferenceProperty(object, absolute));
    EXPECT_TRUE(library->IsCopyableReferenceProperty(object, relative));
    library->CopyAbsoluteUrlAssets.Set(true);
    EXPECT_TRUE(library->IsCopyableReferenceProperty(object, absolute));
    // Without external assets, only what resolves in the object's document.
    library->CopyExternalAssets.Set(false);
    EXPECT_FALSE(library->IsCopyableReferenceProperty(object, relative));
    library->CopyAllAssets.Set(true);
    EXPECT_TRUE(library->IsCopyableReferenceProperty(object, relative));
    // A plain processor does nothing with an object.
    FbxProcessor* plain = FbxProcessor::Create(manager.Get(), "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->ProcessObject(object));
}

TEST(FbxProcessorXRef, UserLibrarySkipsAssetsOfSystemLibraries)
{
    ProcManager manager;
    FbxLibrary* system = FbxLibrary::Create(manager.Get(), "system");
    FbxLibrary* user = FbxLibrary::Create(manager.Get(), "user");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(system->SetSystemLibrary(true));
    FbxObject* shared = FbxObject::CreateIn(system, "shared");
    FbxObject* own = FbxObject::CreateIn(user, "own");
    FbxObject* loose = FbxObject::Create(manager.Get(), "loose");
    ASSERT_EQ(shared->GetDocument(), system);
    ASSERT_EQ(own->GetDocument(), user);

    EXPECT_TRUE(FbxProcessorXRefCopyUserLibrary::IsSystemLibraryDocument(shared));
    EXPECT_FALSE(FbxProcessorXRefCopyUserLibrary::IsSystemLibraryDocument(own));
    EXPECT_FALSE(FbxProcessorXRefCopyUserLibrary::IsSystemLibraryDocument(loose));
    EXPECT_FALSE(FbxProcessorXRefCopyUserLibrary::IsSystemLibraryDocument(nullptr));
    // The manager's own system library is a library by name only: its flag is not set.
    EXPECT_FALSE(FbxProcessorXRefCopyUserLibrary::IsSystemLibraryDocument(
            FbxObject::CreateIn(manager.Get()->SystemLibrary(), "listed")));

    // A relative path of an asset in a system library stays where it is; the same path elsewhere is copied.
    FbxProcessorXRefCopyUserLibrary* copier = FbxProcessorXRefCopyUserLibrary::Create(manager.Get(), "copier");
    ASSERT_NE(copier, nullptr);
    EXPECT_FALSE(copier->IsCopyableReferenceProperty(shared, ProcAddUrl(shared, "Rel", "maps/b.png")));
    EXPECT_TRUE(copier->IsCopyableReferenceProperty(own, ProcAddUrl(own, "Rel", "maps/b.png")));
    // Unmarking the library makes its assets copyable; "CopyAllAssets" copies them regardless.
    ASSERT_TRUE(system->SetSystemLibrary(false));
    EXPECT_TRUE(copier->IsCopyableReferenceProperty(shared, shared->FindProperty("Rel", true)));
    ASSERT_TRUE(system->SetSystemLibrary(true));
    copier->CopyAllAssets.Set(true);
    EXPECT_TRUE(copier->IsCopyableReferenceProperty(shared, shared->FindProperty("Rel", true)));
}

// ---- shader dependencies ----

class FbxProcessorShader : public ::testing::Test {
protected:
    FbxBindingTable* Table(const std::string& list)
    {
        FbxBindingTable* table = FbxBindingTable::Create(manager.Get(), "table");
        table->DescAbsoluteURL.Set(FbxText(list.c_str()));
        return table;
    }
    static std::vector<std::string> Entries(const FbxBindingTable* table)
    {
        FbxText list;
        table->DescAbsoluteURL.Get(list);
        std::vector<std::string> names;
        for (int i = 0; i < GetPathListCount(list.GetChars()); ++i) {
            names.push_back(FbxPathTools::GetFileName(GetPathListEntry(list.GetChars(), i).GetChars()).GetChars());
        }
        return names;
    }

    ProcTempFolder temp;
    ProcManager manager;
};

TEST_F(FbxProcessorShader, CopiesShadersWithNestedIncludesRewritten)
{
    temp.Write("src/a.fx", "#include \"inc/b.h\"\n// again: #include <inc/b.h>\n#include \"inc/b.h\"\nmain\n");
    temp.Write("src/inc/b.h", "#include \"../c.h\"\nb\n");
    // c.h includes the shader back: the loop ends at the file already copied.
    temp.Write("src/c.h", "#include <a.fx>\nc\n");
    temp.Write("other/a.fx", "#include \"c2.h\"\n");
    temp.Write("other/c2.h", "c2\n");
    FbxProcessorShaderDependency* processor = FbxProcessorShaderDependency::Create(manager.Get(), "shaders");
    ASSERT_NE(processor, nullptr);
    processor->RootProcessPath.Set(FbxText((temp.Path("root") + "\\").c_str()));
    FbxBindingTable* table = Table(temp.Path("src/a.fx") + "|" + temp.Path("other/a.fx"));

    ASSERT_TRUE(processor->ProcessObject(table));
    EXPECT_EQ(temp.Read("root/a.fx"), "#include \"b.h\"\n// again: #include \"b.h\"\n#include \"b.h\"\nmain\n");
    // The included file's own include is rewritten to name the copy beside it.
    EXPECT_EQ(temp.Read("root/b.h"), "#include \"c.h\"\nb\n");
    EXPECT_EQ(temp.Read("root/c.h"), "#include \"a.fx\"\nc\n");
    // A second shader of the same name gets a numbered copy.
    EXPECT_EQ(temp.Read("root/a1.fx"), "#include \"c2.h\"\n");
    const std::vector<std::string> entries = Entries(table);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], "a.fx");
    EXPECT_EQ(entries[1], "a1.fx");
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 2, entries.end()).size(), 3u);
    for (const char* name : {"b.h", "c.h", "c2.h"}) {
        EXPECT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << name;
    }

    // Objects that are not binding tables pass untouched.
    EXPECT_TRUE(processor->ProcessObject(FbxObject::Create(manager.Get(), "other")));
    EXPECT_TRUE(processor->ProcessObject(nullptr));

    // The processor made the root folder: destroying it removes the folder.
    processor->Destroy();
    EXPECT_FALSE(temp.Exists("root"));
}

TEST_F(FbxProcessorShader, MissingFilesAndFailures)
{
    temp.Write("src/a.fx", "#include \"nowhere.h\"\nx\n");
    FbxProcessorShaderDependency* processor = FbxProcessorShaderDependency::Create(manager.Get(), "shaders");
    processor->RootProcessPath.Set(FbxText(temp.Path("root").c_str()));
    // An include that exists nowhere: the plain copy, and the table still succeeds.
    FbxBindingTable* table = Table(temp.Path("src/a.fx"));
    ASSERT_TRUE(processor->ProcessObject(table));
    EXPECT_EQ(temp.Read("root/a.fx"), "#include \"nowhere.h\"\nx\n");
    EXPECT_EQ(Entries(table), std::vector<std::string>{"a.fx"});

    // A listed shader that does not exist fails and leaves the list as it was; so does an empty list.
    const std::string missing = temp.Path("src/none.fx");
    FbxBindingTable* broken = Table(missing);
    EXPECT_FALSE(processor->ProcessObject(broken));
    FbxText list;
    broken->DescAbsoluteURL.Get(list);
    EXPECT_STREQ(list.GetChars(), missing.c_str());
    EXPECT_FALSE(processor->ProcessObject(Table("")));

    // An include naming a device fails the shader instead of copying it.
    temp.Write("src/dev.fx", "#include \"C:/dev/zero\"\n");
    EXPECT_FALSE(processor->ProcessObject(Table(temp.Path("src/dev.fx"))));
    EXPECT_FALSE(temp.Exists("root/zero"));

    // A source too large to read: false, and the existing destination is not touched.
    temp.Write("src/big.fx", std::string(FbxProcessorShaderDependency::kMaxSourceSize + 1, 'x'));
    temp.Write("root/kept.fx", "kept");
    EXPECT_FALSE(processor->RewriteIncludes(temp.Path("src/big.fx").c_str(), temp.Path("root/kept.fx").c_str(), {}));
    EXPECT_EQ(temp.Read("root/kept.fx"), "kept");
    FbxIncludeList includes;
    EXPECT_FALSE(processor->ScanIncludes(temp.Path("src/big.fx").c_str(), includes, FbxXRefResolver()));
}

TEST_F(FbxProcessorShader, CleanupRemovesOnlyAFolderItMade)
{
    temp.Write("src/a.fx", "a");
    temp.Write("mine/sentinel.txt", "keep me");
    // A folder the caller named and that existed before stays, with its content.
    FbxProcessorShaderDependency* processor = FbxProcessorShaderDependency::Create(manager.Get(), "p1");
    processor->RootProcessPath.Set(FbxText(temp.Path("mine").c_str()));
    ASSERT_TRUE(processor->ProcessObject(Table(temp.Path("src/a.fx"))));
    EXPECT_EQ(temp.Read("mine/a.fx"), "a");
    EXPECT_FALSE(processor->DeleteRootFolder());
    processor->Destroy();
    EXPECT_EQ(temp.Read("mine/sentinel.txt"), "keep me");

    // The default root is a new temporary folder, deleted at teardown.
    ASSERT_TRUE(FbxPathTools::SetTempFolder((temp.Path("tmp") + "\\").c_str()));
    FbxProcessorShaderDependency* temporary = FbxProcessorShaderDependency::Create(manager.Get(), "p2");
    ASSERT_TRUE(temporary->ProcessObject(Table(temp.Path("src/a.fx"))));
    FbxPathTools::SetTempFolder(nullptr);
    FbxText root;
    temporary->RootProcessPath.Get(root);
    const std::string rootName = ProcSlashes(FbxPathTools::GetFileName(root.GetChars()));
    EXPECT_EQ(rootName, ""); // the root ends with a separator
    const std::string folder = ProcSlashes(root);
    const std::string base = ProcSlashes(FbxText(temp.Path("tmp").c_str())) + "/";
    ASSERT_EQ(folder.compare(0, base.size() + 16, base + "fbx.shader.temp."), 0) << folder;
    const std::string made = "tmp/" + folder.substr(base.size());
    EXPECT_TRUE(temp.Exists(made + "a.fx")) << made;
    // Pointing the root elsewhere afterwards does not make the processor delete that folder.
    temporary->RootProcessPath.Set(FbxText(temp.Path("mine").c_str()));
    temporary->Destroy();
    EXPECT_EQ(temp.Read("mine/sentinel.txt"), "keep me");
    // Its own folder stays too: it no longer names it.
    EXPECT_TRUE(temp.Exists(made));

    FbxProcessorShaderDependency* third = FbxProcessorShaderDependency::Create(manager.Get(), "p3");
    third->RootProcessPath.Set(FbxText(temp.Path("made/here").c_str()));
    ASSERT_TRUE(third->ProcessObject(Table(temp.Path("src/a.fx"))));
    EXPECT_TRUE(temp.Exists("made/here/a.fx"));
    third->CleanupOnDestroy.Set(false);
    third->Destroy();
    EXPECT_TRUE(temp.Exists("made/here/a.fx"));
}

TEST(FbxProcessorShaderText, ScanAndReplaceDirectives)
{
    ProcTempFolder temp;
    temp.Write("inc/x.h", "");
    temp.Write("inc/y.h", "");
    FbxXRefResolver resolver;
    ASSERT_TRUE(resolver.AddFolder("inc", temp.Path("inc").c_str()));
    const std::string text = "#include <x.h> #include\"y.h\"\n#include x.h\n#include \"x.h\"";
    FbxIncludeList list;
    ASSERT_TRUE(FbxProcessorShaderDependency::ScanIncludeText(text.data(), text.size(), list, resolver));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].directive.GetChars(), "#include <x.h>");
    EXPECT_STREQ(list[1].directive.GetChars(), "#include\"y.h\"");
    // Without a delimiter on its line, the scan runs on to the next one.
    EXPECT_STREQ(list[2].directive.GetChars(), "#include x.h\n#include \"x.h\"");
    const std::vector<FbxText> replacements = {FbxText("#include \"X.h\""), FbxText("#include\"y.h\""), FbxText("[r]")};
    EXPECT_EQ(FbxProcessorShaderDependency::ReplaceDirectives(text.data(), text.size(), list, replacements),
              "#include \"X.h\" #include\"y.h\"\n[r]");
    FbxIncludeList unresolved;
    const std::string missing = "#include \"x.h\"\n#include \"zz.h\"";
    EXPECT_FALSE(FbxProcessorShaderDependency::ScanIncludeText(missing.data(), missing.size(), unresolved, resolver));
    EXPECT_EQ(unresolved.size(), 1u);
}

} // namespace
