// Path lists on texts and on text properties, and the wide path normaliser as a table.
#include "sdk/fbx/core/FbxPathLists.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"

namespace Tessarine::fbx {
namespace {

// A row checks the entry count of the whole list and the entry at one index. Indexes run over the
// non-empty pieces, so in "|a||b|" index 1 skips three empty pieces and gives "b". In
// "a.png|b/./c.png" the second entry loses its "." and gets '\' as separator, giving "b\c.png".
TEST(FbxPathLists, EntriesOfAText)
{
    const struct {
        const char* list;
        int count;
        int index;
        const char* entry;
    } rows[] = {
            {"", 0, 0, ""},
            {"a.png", 1, 0, "a.png"},
            {"a.png|b/./c.png", 2, 1, "b\\c.png"},
            {"|a||b|", 2, 1, "b"},            // empty entries do not count
            {"x/../y.fx|z.fx", 2, 0, "y.fx"}, // entries come back cleaned
            {"a|b", 2, 2, ""},
            {"a|b", 2, -1, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(GetPathListCount(row.list), row.count) << row.list;
        // An index at or past the count, or below zero, gives an empty text and not a failure, so
        // a caller tells the two apart only by asking for the count first.
        EXPECT_STREQ(GetPathListEntry(row.list, row.index).GetChars(), row.entry) << row.list << " " << row.index;
    }
}

// The property overloads write into a text the caller passes in, unlike the text overload that
// returns one. What that text held before the call therefore matters, and the checks reuse one
// text to show it is replaced or emptied.
TEST(FbxPathLists, EntriesOfAProperty)
{
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    FbxObject* owner = manager->CreateObject(FbxObject::StaticClassId(), "owner");
    ASSERT_NE(owner, nullptr);
    FbxObjectProperty list =
            FbxObjectProperty::Create(owner, *FbxManager::GetDataTypeFromName("KString"), "DescAbsoluteURL");
    ASSERT_TRUE(list.SetText("C:/shaders/a.fx|C:/shaders/sub/../b.fx"));

    EXPECT_EQ(GetPathListCount(list), 2);
    FbxText entry("stale");
    GetPathListEntry(entry, list, 1);
    EXPECT_STREQ(entry.GetChars(), "C:\\shaders\\b.fx");
    // One past the end: the entry read just before must be gone, or a caller would take b.fx for a
    // third entry.
    GetPathListEntry(entry, list, 2);
    EXPECT_TRUE(entry.IsEmpty());

    // A default-constructed property has no text to read; it counts as an empty list, and reading
    // from it clears the output.
    EXPECT_EQ(GetPathListCount(FbxObjectProperty()), 0);
    GetPathListEntry(entry, FbxObjectProperty(), 0);
    EXPECT_TRUE(entry.IsEmpty());
    manager->Destroy();
}

TEST(FbxPathLists, EmbeddedFileNames)
{
    // Names from a file land inside the media folder under their last component, or are refused.
    const struct {
        const char* name;
        // Also selects the expected status code and whether the output may change.
        const char* out; // null: refused
    } rows[] = {
            {"tex.png", "C:\\media\\scene.fbm/tex.png"},
            {"sub/dir\\tex.png", "C:\\media\\scene.fbm/tex.png"},
            {"./tex.png", "C:\\media\\scene.fbm/tex.png"},
            {"../x", nullptr},
            {"a/../../x", nullptr},
            {"/tmp/x", nullptr},
            {"\\x", nullptr},
            {"C:\\x", nullptr},
            {"c:x", nullptr},
            {"//server/share/x", nullptr},
            {"", nullptr},
            {"dir/", nullptr},
            {"..", nullptr},
            {"a/.", nullptr},
    };
    // Refused are names that are absolute, carry a drive (even "c:x"), climb out with "..", or end
    // without a file name, as "dir/" and "a/." do. In "a/../../x" the first ".." cancels "a" and
    // the second leaves the folder.
    for (const auto& row : rows) {
        FbxErrorState status;
        // The marker shows that a refusal leaves the output alone; an emptied text would fail the
        // comparison.
        FbxText out("untouched");
        const bool accepted = FbxBuildEmbeddedFilePath(out, "C:\\media\\scene.fbm/", row.name, &status);
        EXPECT_EQ(accepted, row.out != nullptr) << row.name;
        EXPECT_STREQ(out.GetChars(), row.out ? row.out : "untouched") << row.name;
        EXPECT_EQ(status.GetCode(), row.out ? 0 : FbxErrorState::InvalidParameter) << row.name;
    }
    FbxText out;
    // The status pointer is optional: with null the refusal is told by the return value alone. An
    // empty folder is refused too, although the name is good.
    EXPECT_FALSE(FbxBuildEmbeddedFilePath(out, "", "tex.png", nullptr));
    EXPECT_FALSE(FbxBuildEmbeddedFilePath(out, "C:\\m/", nullptr, nullptr));
}

// Gives back the buffer as a string, which reads up to the first zero. The normaliser must
// therefore end the buffer even when it refuses, and results must fit in 63 units.
std::u16string PathsNormalize(const std::u16string& in, bool* ok = nullptr)
{
    char16_t out[64];
    const bool done = FbxNormalizeWidePath(out, 64, in.c_str());
    if (ok) *ok = done;
    return out;
}

// A leading ".." stays in a relative path, since its base is unknown: "a/../../x" loses "a" to the
// first ".." and keeps the second, giving "../x". After a drive or a root the extra ".." is
// dropped.
TEST(FbxPathLists, NormalizeWidePathTable)
{
    const struct {
        std::u16string in;
        std::u16string out;
    } rows[] = {
            {u"a\\b\\c", u"a/b/c"}, // a stored '\' separates, the result joins with '/'
            {u"a/./b/", u"a/b"},
            {u"a/b/../c", u"a/c"},
            {u"../x", u"../x"},
            {u"a/../../x", u"../x"},
            {u"C:\\dir\\..\\..\\x", u"C:/x"}, // nothing climbs above a drive
            {u"c:", u"c:/"},
            {u"\\\\server\\share\\.\\f", u"//server/share/f"},
            {u"/usr//lib/../bin", u"/usr/bin"},
            {u"/..", u"/"},
            {u"", u""},
            {u".", u""},
    };
    for (const auto& row : rows) {
        bool ok = false;
        // The narrowing to std::string serves the failure message only and holds because the
        // inputs are ASCII.
        EXPECT_EQ(PathsNormalize(row.in, &ok), row.out) << std::string(row.in.begin(), row.in.end());
        EXPECT_TRUE(ok);
    }
}

TEST(FbxPathLists, NormalizeWidePathRefusals)
{
    // Starts with 'x' so that the check below proves the refusal wrote an empty string and did not
    // just leave zeros in place.
    char16_t small[4] = {u'x', 0, 0, 0};
    EXPECT_FALSE(FbxNormalizeWidePath(small, 4, u"abcd/efgh"));
    EXPECT_EQ(small[0], u'\0');
    // The size counts the terminator: "ab" takes three of the four units once the trailing '/' is
    // dropped.
    EXPECT_TRUE(FbxNormalizeWidePath(small, 4, u"ab/"));
    EXPECT_EQ(std::u16string(small), u"ab");
    EXPECT_FALSE(FbxNormalizeWidePath(small, 4, nullptr));
    EXPECT_FALSE(FbxNormalizeWidePath(nullptr, 4, u"a"));

    // A component too long for the token helpers is not cut into another name.
    std::u16string longName(300, u'n');
    // Room for far more than the 304 units of the input, so the refusal comes from the length of
    // the component and not from the buffer.
    char16_t big[400];
    EXPECT_FALSE(FbxNormalizeWidePath(big, 400, (u"dir/" + longName).c_str()));
}

} // namespace
} // namespace Tessarine::fbx
