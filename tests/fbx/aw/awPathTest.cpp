// aw paths: normalisation with either separator, joins, the part split of
// drive, network and plain paths, reserved device names, the bounded narrow
// helpers, and the current directory of any length.

#include "sdk/fbx/components/aw/awPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tessarine::fbx;

namespace {

// These tests feed literal paths to awPath, to the free join functions and to the narrow
// char-buffer helpers, then compare the results as UTF-8 text. Most cases sit in tables whose rows
// give the input, the separator and the expected text, and a trace names the failing row. The
// separator belongs to the path object, so the same text can split or classify differently under
// '/' and '\\'. The last test works on real folders and moves the process's working directory, so
// it has to move back before it deletes its tree.
std::string PathUtf8(const awWideString& s) { return s.utf8Text(); }

// Decodes explicitly as UTF-8, so the expected values do not hang on the locale of the test run.
awWideString PathWide(const char* text) { return awWideString(text, awEncoding::Utf8); }

} // namespace

TEST(AwPath, NormalizeCollapsesStripsAndResolvesWithEitherSeparator)
{
    struct Row {
        const char* text;
        char separator;
        const char* expected;
    };
    // Only a ".." with something after it is resolved: "a/b/../c" becomes "a/c", while "a/b/.."
    // stays. A leading "./" is dropped but an inner one is kept. Two leading separators survive as
    // the network prefix, so "///a" becomes "//a". A ".." can also consume the drive, as "C:/../a"
    // shows.
    const Row rows[] = {
            {"x\\y//z/", '/', "x/y/z"},
            {"/", '/', "/"},
            {"C:/", '/', "C:/"},
            {"C:\\", '/', "C:/"},
            {"///a", '/', "//a"},
            {"//server/", '/', "//server/"},
            {"a/b/../c", '/', "a/c"},
            {"../../a", '/', "../../a"},
            {"a/b/..", '/', "a/b/.."},
            {"./../x", '/', "../x"},
            {"C:/../a", '/', "a"},
            {"a/./b", '/', "a/./b"},
            {"a/b/c/../../d", '/', "a/d"},
            {"x/y//z\\", '\\', "x\\y\\z"},
            {"a\\b\\..\\c", '\\', "a\\c"},
            {"\\\\server\\share\\", '\\', "\\\\server\\share"},
            {"", '/', ""},
            {"dir///", '\\', "dir"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The static function and the constructor have to agree, so each row runs through both.
        EXPECT_EQ(PathUtf8(awPath::normalize(PathWide(row.text), char16_t(row.separator))), row.expected);
        const awPath path(row.text, row.separator);
        EXPECT_EQ(PathUtf8(path.path()), row.expected);
    }
}

TEST(AwPath, JoinsUseTheBackslashAndKeepDrivesTogether)
{
    struct Row {
        const char* a;
        const char* b;
        const char* expected;
    };
    // A drive gets no separator after it, so "C:" and "x" give "C:x". An empty side adds none
    // either. The slash in "a/" is not taken as a separator here and stays in "a/\\b", while ".."
    // and doubled backslashes are still resolved.
    const Row rows[] = {
            {"C:", "x", "C:x"},        {"a", "b", "a\\b"},       {"", "b", "b"},
            {"a/", "b", "a/\\b"},      {"a", "", "a"},           {"", "", ""},
            {"a\\b", "..\\c", "a\\c"}, {"a\\\\", "b\\", "a\\b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " + " + row.b);
        awWideString joined;
        joinPaths(joined, PathWide(row.a), PathWide(row.b));
        EXPECT_EQ(PathUtf8(joined), row.expected);
        EXPECT_EQ(PathUtf8(awPath(PathWide(row.a), PathWide(row.b)).path()), row.expected);
    }
    awWideString out;
    // The same output string is used for three and then four parts, which also shows that each
    // call replaces the earlier content.
    joinPaths(out, PathWide("a"), PathWide("b"), PathWide("c"));
    EXPECT_EQ(PathUtf8(out), "a\\b\\c");
    joinPaths(out, PathWide("C:"), PathWide("d"), PathWide("e"), PathWide("f.mc"));
    EXPECT_EQ(PathUtf8(out), "C:d\\e\\f.mc");
    awPath joined;
    joined.join(PathWide("cache"), PathWide("frame1.mc"));
    EXPECT_EQ(PathUtf8(joined.name()), "frame1.mc");
}

TEST(AwPath, PartsOfDriveNetworkAndPlainPaths)
{
    struct Row {
        const char* path;
        char separator;
        const char* root;
        const char* directory;
        const char* name;
        const char* base;
        const char* extension;
    };
    // The last dot splits base from extension: "file.tar.gz" gives "file.tar" and "gz", and
    // ".profile" is all extension with an empty base. The directory keeps its separator only when
    // it is the top folder, as in "C:\\" with root "C:". For a network path the root is server
    // plus share.
    const Row rows[] = {
            {"\\\\server\\share\\dir\\file.tar.gz", '\\', "\\\\server\\share", "\\\\server\\share\\dir", "file.tar.gz",
             "file.tar", "gz"},
            {"\\\\server\\share\\file", '\\', "\\\\server\\share", "\\\\server\\share", "file", "file", ""},
            {"\\\\server", '\\', "\\\\server", "\\\\server", "", "", ""},
            {"C:\\dir\\a.mcx", '\\', "C:", "C:\\dir", "a.mcx", "a", "mcx"},
            {"C:\\", '\\', "C:", "C:\\", "", "", ""},
            {"\\file.xml", '\\', "", "\\", "file.xml", "file", "xml"},
            {"\\", '\\', "", "\\", "", "", ""},
            {".profile", '\\', "", "", ".profile", "", "profile"},
            {"name.", '\\', "", "", "name.", "name", ""},
            {".", '\\', "", "", ".", "", ""},
            {"/tmp/cache/frame.mc", '/', "", "/tmp/cache", "frame.mc", "frame", "mc"},
            {"x", '/', "", "", "x", "x", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const awPath path(row.path, row.separator);
        EXPECT_EQ(PathUtf8(path.root()), row.root);
        EXPECT_EQ(PathUtf8(path.directory()), row.directory);
        EXPECT_EQ(PathUtf8(path.name()), row.name);
        EXPECT_EQ(PathUtf8(path.baseName()), row.base);
        EXPECT_EQ(PathUtf8(path.extension()), row.extension);
        const std::vector<awWideString> parts = path.allParts();
        // This must stop the test on a mismatch, because the next line indexes element 4, the
        // extension.
        ASSERT_EQ(parts.size(), 5u);
        EXPECT_EQ(PathUtf8(parts[4]), row.extension);
    }
    // Parts follow the path when it changes; a copy keeps the separator.
    awPath path("a/b.c", '/');
    EXPECT_EQ(PathUtf8(path.name()), "b.c");
    // The new text is normalised to the separator the path already has, so the backslash turns
    // into '/'. The name was read just before, so a split left over from the old path would show
    // up as "b.c".
    path.setPath(PathWide("d\\e.f"));
    EXPECT_EQ(PathUtf8(path.path()), "d/e.f");
    EXPECT_EQ(PathUtf8(path.name()), "e.f");
    const awPath copy(path);
    EXPECT_EQ(copy.separator(), u'/');
    // The target starts with default settings and has to take the separator from its source along
    // with the text.
    awPath assigned;
    assigned = path;
    EXPECT_EQ(assigned.separator(), u'/');
    EXPECT_EQ(PathUtf8(assigned.baseName()), "e");
}

TEST(AwPath, ReservedDeviceNamesAndAbsolutePaths)
{
    // Case, folder and extension do not matter: "dir\\nul.mc" is still reserved.
    for (const char* name : {"con", "Con.log", "COM7", "LPT1.txt", "dir\\nul.mc", "aux"}) {
        EXPECT_TRUE(awIsReservedDeviceName(awPath(name, '\\'))) << name;
    }
    // The near misses: a zero, two digits, a longer word, a letter in place of the digit, and an
    // empty path.
    for (const char* name : {"COM0", "COM10", "CONSOLE", "LPTx", "cache.xml", ""}) {
        EXPECT_FALSE(awIsReservedDeviceName(awPath(name, '\\'))) << name;
    }
    struct Row {
        const char* path;
        char separator;
        bool absolute;
    };
    // A drive alone is not enough: "C:x" is relative to the drive's current folder. "/tmp/x" is
    // absolute with '/' but not with '\\', so the separator decides.
    const Row rows[] = {
            {"\\\\server\\share", '\\', true},
            {"C:\\x", '\\', true},
            {"C:x", '\\', false},
            {"x\\y", '\\', false},
            {"/tmp/x", '/', true},
            {"/tmp/x", '\\', false},
    };
    for (const Row& row : rows) EXPECT_EQ(awPath(row.path, row.separator).isAbsolute(), row.absolute) << row.path;
}

TEST(AwPath, NarrowHelpersRefuseWhatDoesNotFit)
{
    char buffer[16];
    // "file.txt" has 8 characters and needs 9 with its NUL. With a size of 8 the call fails and
    // empties the buffer instead of leaving a cut-off name.
    EXPECT_TRUE(awPathName("a\\b\\file.txt", buffer, 9));
    EXPECT_STREQ(buffer, "file.txt");
    EXPECT_FALSE(awPathName("a\\b\\file.txt", buffer, 8));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(awPathRoot("C:\\x", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "C:");
    EXPECT_TRUE(awPathDirectory("C:\\x\\y", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "C:\\x");
    EXPECT_TRUE(awPathBaseName("C:\\x\\y.tar.gz", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "y.tar");
    EXPECT_TRUE(awPathExtension("C:\\x\\y.tar.gz", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "gz");
    EXPECT_TRUE(awJoinPaths("cache", "frame.mc", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "cache\\frame.mc");
    const std::string longName(400, 'n');
    // The buffer still holds the previous result here, so the empty text below proves that a
    // failed join clears it.
    EXPECT_FALSE(awJoinPaths("cache", longName.c_str(), buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(awPathName("x", nullptr, 0));
}

TEST(AwPath, CurrentDirectoryOfAnyLengthAndDirectoryCreation)
{
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char templ[] = "/tmp/awpath-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string root = templ;
    char* saved = getcwd(nullptr, 0);
    ASSERT_NE(saved, nullptr);

    // A folder deeper than the 260 characters of a fixed buffer.
    std::string deep = root;
    // Six levels of 61 characters each, slash included, add 366 to the 18 of the root, giving 384
    // in total.
    const std::string component(60, 'd');
    for (int i = 0; i < 6; ++i) {
        deep += "/" + component;
        // Each level needs the one before it, so the first failure ends the test.
        ASSERT_TRUE(awMakeDirectory(deep.c_str())) << deep;
    }
    EXPECT_FALSE(awMakeDirectory(deep.c_str())); // exists already
    ASSERT_GT(deep.size(), 300u);
    const awPath target(deep.c_str(), '/');
    ASSERT_TRUE(target.makeCurrentDirectory());
    awPath current;
    EXPECT_TRUE(current.setToCurrentDirectory());
    EXPECT_EQ(PathUtf8(current.path()), deep);
    EXPECT_EQ(current.separator(), u'/');
    EXPECT_TRUE(current.isAbsolute());

    const awPath made((deep + "/made").c_str(), '/');
    EXPECT_TRUE(made.makeDirectory());
    struct stat info {};
    EXPECT_EQ(stat((deep + "/made").c_str(), &info), 0);
    // Missing parents are not created, so a child of a folder that does not exist fails.
    EXPECT_FALSE(awPath((root + "/missing/child").c_str(), '/').makeDirectory());

    // The process must leave the tree before it is removed, and saved can be freed only after this
    // use.
    ASSERT_EQ(chdir(saved), 0);
    std::free(saved);
    std::error_code ignored;
    // The error_code overload reports trouble without throwing, so a failed clean-up does not fail
    // the test.
    std::filesystem::remove_all(root, ignored);
}
