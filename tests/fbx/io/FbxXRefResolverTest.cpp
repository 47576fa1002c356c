// The resolver's folder list and its searches, on a temporary folder tree.
#include "sdk/fbx/core/FbxXRefResolver.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "support/TempFolder.h"

namespace Tessarine::fbx {
namespace {

class FbxXRefResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.Write("first/only-first.png", "1");
        temp.Write("second/both.png", "2");
        temp.Write("first/both.png", "1");
        temp.Write("second/deep/nested.png", "3");
        temp.MakeFolder("second/folder");
        ASSERT_TRUE(resolver.AddFolder("one", temp.Engine("first").c_str()));
        ASSERT_TRUE(resolver.AddFolder("two", temp.Engine("second").c_str()));
    }
    std::string In(const std::string& relative) const { return temp.Engine(relative); }

    TessTest::TempFolder temp;
    FbxXRefResolver resolver;
};

TEST_F(FbxXRefResolverTest, FolderList)
{
    EXPECT_FALSE(resolver.AddFolder("one", "C:\\elsewhere")); // one entry per key
    EXPECT_FALSE(resolver.AddFolder("", "C:\\x"));
    EXPECT_FALSE(resolver.AddFolder("k", nullptr));
    EXPECT_EQ(resolver.GetFolderCount(), 2);
    EXPECT_TRUE(resolver.RemoveFolder("one"));
    EXPECT_FALSE(resolver.RemoveFolder("one"));
    EXPECT_EQ(resolver.GetFolderCount(), 1);
    EXPECT_TRUE(resolver.RemoveAllFolders());
    EXPECT_EQ(resolver.GetFolderCount(), 0);
    FbxText out;
    EXPECT_FALSE(resolver.FindInFolders("both.png", out));
}

TEST_F(FbxXRefResolverTest, FindInFoldersTable)
{
    const struct {
        std::string name;
        bool found;
        std::string out;
    } rows[] = {
            {"both.png", true, In("first\\both.png")}, // registration order
            {"deep/nested.png", true, In("second\\deep\\nested.png")},
            {"lost/only-first.png", true, In("first\\only-first.png")}, // the bare name is tried next
            {"folder", true, In("second\\folder")},                     // folders count
            {"a/./missing.png", false, "a\\missing.png"},               // cleaned when not found
            {In("first/both.png"), true, In("first\\both.png")},        // absolute: not searched
            {In("first/nothing.png"), false, In("first\\nothing.png")},
    };
    for (const auto& row : rows) {
        FbxText out;
        EXPECT_EQ(resolver.FindInFolders(row.name.c_str(), out), row.found) << row.name;
        EXPECT_EQ(std::string(out.GetChars()), row.out) << row.name;
    }
}

TEST_F(FbxXRefResolverTest, ResolveInDocumentAndPathEntries)
{
    FbxText out("unchanged");
    EXPECT_FALSE(resolver.ResolveInDocument("", nullptr, out));
    EXPECT_FALSE(resolver.ResolveInDocument("missing.png", nullptr, out));
    EXPECT_STREQ(out.GetChars(), "unchanged");
    ASSERT_TRUE(resolver.ResolveInDocument(In("second/both.png").c_str(), nullptr, out));
    EXPECT_EQ(std::string(out.GetChars()), In("second/both.png")); // taken as it is
    // An absolute path that moved is found by its file name in the list.
    ASSERT_TRUE(resolver.ResolveInDocument("C:\\gone\\only-first.png", nullptr, out));
    EXPECT_EQ(std::string(out.GetChars()), In("first\\only-first.png"));

    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    FbxObject* owner = manager->CreateObject(FbxObject::StaticClassId(), "table");
    FbxObjectProperty list =
            FbxObjectProperty::Create(owner, *FbxManager::GetDataTypeFromName("KString"), "DescRelativeURL");
    ASSERT_TRUE(list.SetText("missing.fx|deep/nested.png"));
    EXPECT_FALSE(resolver.ResolvePathEntry(list, 0, out));
    ASSERT_TRUE(resolver.ResolvePathEntry(list, 1, out));
    EXPECT_EQ(std::string(out.GetChars()), In("second\\deep\\nested.png"));
    EXPECT_FALSE(resolver.ResolvePathEntry(list, 2, out));
    EXPECT_FALSE(resolver.ResolvePathEntry(FbxObjectProperty(), 0, out));

    temp.Write("second/strings.xlf", "<xliff/>");
    ASSERT_TRUE(resolver.FindLocalizationFile("strings", "xlf", nullptr, out));
    EXPECT_EQ(std::string(out.GetChars()), In("second\\strings.xlf"));
    EXPECT_FALSE(resolver.FindLocalizationFile("strings", ".txt", nullptr, out));
    manager->Destroy();
}

// Paths of this system ("/tmp/x", as Linux programs write them into files) start at the root: a folder registered
// so keeps its root, and a name given so is absolute, neither searched for inside the folders nor cut loose from
// its root (which would name another file, or one below the current folder).
TEST_F(FbxXRefResolverTest, DiskPathsAreAbsolute)
{
    FbxXRefResolver disk;
    ASSERT_TRUE(disk.AddFolder("one", temp.Disk("first").c_str()));
    ASSERT_TRUE(disk.AddFolder("two", temp.Disk("second").c_str()));
    const struct {
        std::string name;
        bool found;
        std::string out;
    } rows[] = {
            {"both.png", true, In("first\\both.png")},                      // a disk folder keeps its root
            {"deep/nested.png", true, In("second\\deep\\nested.png")},
            {temp.Disk("second/both.png"), true, In("second\\both.png")},   // not the other folder's both.png
            {temp.Disk("second/./deep/../both.png"), true, In("second\\both.png")},
            {temp.Disk("first/nothing.png"), false, In("first\\nothing.png")}, // cleaned with its root
            {temp.Disk("elsewhere/only-first.png"), false, In("elsewhere\\only-first.png")},
    };
    for (const auto& row : rows) {
        FbxText out;
        EXPECT_EQ(disk.FindInFolders(row.name.c_str(), out), row.found) << row.name;
        EXPECT_EQ(std::string(out.GetChars()), row.out) << row.name;
    }
    FbxText out;
    // Absolute, so only its file name is looked for in the folders when it has moved.
    ASSERT_TRUE(disk.ResolveInDocument("/gone/deep/only-first.png", nullptr, out));
    EXPECT_EQ(std::string(out.GetChars()), In("first\\only-first.png"));
    EXPECT_FALSE(disk.ResolveInDocument("/gone/nested.png", nullptr, out));
    ASSERT_TRUE(disk.ResolveInDocument(temp.Disk("second/deep/nested.png").c_str(), nullptr, out));
    EXPECT_EQ(std::string(out.GetChars()), temp.Disk("second/deep/nested.png")); // taken as it is
}

TEST_F(FbxXRefResolverTest, EachManagerOwnsOne)
{
    FbxManager* first = FbxManager::Create();
    FbxManager* second = FbxManager::Create();
    ASSERT_TRUE(first && second);
    FbxXRefResolver* own = first->GetXRefResolver();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(first->GetXRefResolver(), own);
    EXPECT_NE(second->GetXRefResolver(), own);
    EXPECT_EQ(own->GetFolderCount(), 0);
    ASSERT_TRUE(own->AddFolder("one", In("first").c_str()));
    FbxText out;
    EXPECT_TRUE(first->GetXRefResolver()->FindInFolders("only-first.png", out));
    EXPECT_EQ(second->GetXRefResolver()->GetFolderCount(), 0);
    second->Destroy();
    first->Destroy();
}

} // namespace
} // namespace Tessarine::fbx
