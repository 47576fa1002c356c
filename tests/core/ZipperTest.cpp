/*
 * Runs the archive cipher, writer and reader against real files in a temporary folder. The base
 * fixture lays out a small source tree before each test; the derived one also packs part of that
 * tree into a password-protected archive for the reader tests. What the writer produces is mostly
 * judged by reopening it with the reader, and once by the external unzip tool. An archive is
 * finished, by Close or by its writer leaving scope, before anything reads it. Names the writer
 * would refuse are put into archives by a separate raw helper, so that the reader's own checks are
 * reached.
 */
#include "core/system/PkwareCipher.h"
#include "core/system/Stream.h"
#include "core/system/Unzipper.h"
#include "core/system/Zipper.h"
#include "ZipTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <cstring>

using namespace Tessarine::Core;
using TessTest::TempFolder;

namespace {

// Keeps the archive's order and its duplicates, so a comparison with an expected list checks both.
// An entry whose info can't be read is left out and shows up as a shorter list.
std::vector<std::string> EntryNames(const std::string& archive)
{
    std::vector<std::string> names;
    CUnzipper unzipper(archive);
    CUnzipper::EntryInfo info;
    for (bool more = unzipper.GotoFirstEntry(); more; more = unzipper.GotoNextEntry())
        if (unzipper.GetEntryInfo(info)) names.push_back(info.name);
    return names;
}

// Returns "<fail>" when the entry is not found or can't be extracted, so a failure differs from an
// empty entry, which gives "".
std::string EntryText(CUnzipper& unzipper, const std::string& name)
{
    Stream* stream = nullptr;
    // GotoEntry has to come first: it makes the entry current, and ExtractEntryToStream works on
    // the current entry.
    if (!unzipper.GotoEntry(name, false) || !unzipper.ExtractEntryToStream(&stream)) return "<fail>";
    // The caller owns the extracted stream, so it is wrapped before anything else can return.
    std::unique_ptr<Stream> owner(stream);
    std::string out(size_t(stream->GetSize()), '\0');
    if (!out.empty()) stream->Read(out.data(), out.size());
    return out;
}

TEST(PkwareCipherTest, EncryptThenDecryptRestoresAndChecksThePassword)
{
    const uint32_t crc = 0xA1B2C3D4u;
    uint8_t header[PkwareCipher::kHeaderSize];
    std::string data = "some plain text that gets encrypted";
    PkwareCipher writer("pässword");
    // The header carries the top half of the CRC, here 0xA1B2. The reader below checks its high
    // byte, 0xA1.
    writer.MakeHeader(header, uint16_t(crc >> 16));
    // The cipher's keys move on with every byte, so the data must follow the header on the same
    // object. Encryption happens in place.
    writer.Encrypt(reinterpret_cast<uint8_t*>(data.data()), data.size());
    EXPECT_NE(data, "some plain text that gets encrypted");

    uint8_t copy[PkwareCipher::kHeaderSize];
    // Work on a copy: the encrypted header is needed again for each wrong password below.
    std::memcpy(copy, header, sizeof(copy));
    PkwareCipher reader("pässword");
    // Decrypting the header does more than check the password: it brings the reader's keys to the
    // state the writer had when it began on the data.
    ASSERT_TRUE(reader.DecryptHeader(copy, 0xA1));
    reader.Decrypt(reinterpret_cast<uint8_t*>(data.data()), data.size());
    EXPECT_EQ(data, "some plain text that gets encrypted");

    // Another password passes the check byte only by chance (1 in 256); the
    // header's bytes are random, so allow what chance gives all but once in
    // a hundred thousand runs.
    int passes = 0;
    for (int i = 0; i < 64; ++i) {
        std::memcpy(copy, header, sizeof(copy));
        // Each try needs a new cipher, since the keys left by the previous try no longer match its
        // password.
        PkwareCipher wrong("password" + std::to_string(i));
        passes += wrong.DecryptHeader(copy, 0xA1);
    }
    // 64 tries at 1 in 256 give 0.25 passes on average, so five or more are very rare.
    EXPECT_LE(passes, 4);
}

// Source tree for the tests: outside.txt lies beside the root for attempts to climb out, and the
// tree holds an empty file, a hidden file and names of mixed case.
class ZipperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.Write("root/a/b.txt", "bee");
        m_dir.Write("root/x.txt", "ex");
        m_dir.Write("root/empty.txt", "");
        m_dir.Write("outside.txt", "out");
        m_dir.Write("root/tree/Sub/Deep.TXT", "deep");
        m_dir.Write("root/tree/top.png", "png");
        m_dir.Write("root/tree/.hidden", "hidden");
    }

    TempFolder m_dir;
};

// The last argument of AddDiskFile flattens: the entry keeps the bare file name. Without it, the
// entry name is the path below the root, and a file that has no such path is refused.
TEST_F(ZipperTest, DiskFileNamesFollowTheRootFolder)
{
    const std::string root = m_dir.Disk("root");
    CZipper zipper(m_dir.Disk("files.zip"), root, false);
    ASSERT_TRUE(zipper.IsOpen());
    EXPECT_EQ(zipper.GetRootFolder(), root);
    EXPECT_FALSE(zipper.AddDiskFile("..\\outside.txt", false));
    EXPECT_TRUE(zipper.AddDiskFile("..\\outside.txt", true));          // flattened
    EXPECT_FALSE(zipper.AddDiskFile(m_dir.Disk("outside.txt"), false));      // absolute, outside the root
    EXPECT_FALSE(zipper.AddDiskFile(m_dir.Disk("root2/x.txt"), false));      // shares the root's prefix only
    EXPECT_TRUE(zipper.AddDiskFile(m_dir.Disk("root/x.txt"), false));        // absolute, inside
    EXPECT_TRUE(zipper.AddDiskFile(".\\a\\b.txt", false));              // relative to the root
    EXPECT_FALSE(zipper.AddDiskFile("a\\..\\..\\outside.txt", false)); // climbs out
    // An empty disk file is refused, although an empty memory block is accepted further down.
    EXPECT_FALSE(zipper.AddDiskFile("empty.txt", false));
    EXPECT_FALSE(zipper.AddDiskFile("missing.txt", false));
    // A target of just a separator means the top of the archive, so the entry becomes x.txt.
    EXPECT_TRUE(zipper.AddDiskFileAs("x.txt", "\\"));
    // Only the folder part of the target is used. The file keeps its own name, so whatever.dat
    // turns into x.txt.
    EXPECT_TRUE(zipper.AddDiskFileAs("x.txt", "renamed\\folder\\whatever.dat"));
    EXPECT_FALSE(zipper.AddDiskFileAs("x.txt", "C:\\x.txt"));
    EXPECT_FALSE(zipper.AddBlock("abc", 3, "bad:name"));
    // Blanks and separators at both ends are trimmed, leaving block/data.bin.
    EXPECT_TRUE(zipper.AddBlock("abc", 3, "  \\block\\data.bin\\ "));
    EXPECT_TRUE(zipper.AddBlock(nullptr, 0, "zero.bin"));
    CZipper::Counters counters;
    zipper.GetCounters(counters);
    EXPECT_EQ(counters.filesAdded, 7u);
    // One term per file or block with content, in the order added: out, ex, bee, ex, ex, abc. The
    // refused calls add nothing to either counter, and zero.bin counts as a file of 0 bytes.
    EXPECT_EQ(counters.bytesAdded, 3u + 2 + 3 + 2 + 2 + 3);
    EXPECT_TRUE(zipper.Close());

    // Entry names use '/' in the archive; the reader turns them into '\'.
    const std::vector<std::string> expected = {"outside.txt", "x.txt",   "a\\b.txt",          "x.txt",
                                               "renamed\\folder\\x.txt", "block\\data.bin", "zero.bin"};
    EXPECT_EQ(EntryNames(m_dir.Disk("files.zip")), expected);
    // Checks the raw names with another tool, as our reader would hide a stored backslash. The
    // escapes shrink to a pattern for one backslash, and grep prints 0 when no line matches.
    EXPECT_EQ(ZipTest::Capture("unzip -Z1 " + m_dir.Disk("files.zip") + " | grep -c '\\\\'"), "0\n");
}

// An empty result means the name is refused: a drive colon, a ".." component or nothing left after
// trimming. Dots inside a longer component, as in a..b, are fine.
TEST_F(ZipperTest, MakeEntryName)
{
    const std::pair<const char*, const char*> cases[] = {
        {" \\a\\b.txt\\ ", "a/b.txt"}, {"a/b", "a/b"},   {"C:\\a", ""}, {"a\\..\\b", ""},
        {"..", ""},                   {"a..b\\c", "a..b/c"}, {"\\\\", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CZipper::MakeEntryName(in), out) << in;
}

TEST_F(ZipperTest, FolderTreesAndWholeFolders)
{
    CZipper zipper(m_dir.Disk("tree.zip"), m_dir.Disk("root"), false);
    EXPECT_TRUE(zipper.AddFolderTree("tree", false));
    // An absolute path is still named from the root, so this adds the Sub entries a second time
    // under the same names.
    EXPECT_TRUE(zipper.AddFolderTree(m_dir.Disk("root/tree/Sub"), false)); // absolute, inside the root
    EXPECT_FALSE(zipper.AddFolderTree(m_dir.Disk("elsewhere"), false));
    zipper.Close();
    // Folders get entries of their own, ending in a separator, ahead of what they hold. The hidden
    // file is left out.
    const std::vector<std::string> expected = {"tree\\",         "tree\\Sub\\", "tree\\Sub\\Deep.TXT",
                                               "tree\\top.png", "tree\\Sub\\", "tree\\Sub\\Deep.TXT"};
    EXPECT_EQ(EntryNames(m_dir.Disk("tree.zip")), expected);

    // The archive lands beside the folder, as root/tree.zip, and names start below the folder
    // itself.
    ASSERT_TRUE(CZipper::ZipWholeFolder(m_dir.Disk("root/tree"), false));
    const std::vector<std::string> whole = {"Sub\\", "Sub\\Deep.TXT", "top.png"};
    EXPECT_EQ(EntryNames(m_dir.Disk("root/tree.zip")), whole);
    // Flattening strips the parent path from each entry, and the folder's own entry now appears.
    // The list shows that the earlier tree.zip was replaced, not extended.
    ASSERT_TRUE(CZipper::ZipWholeFolder(m_dir.Disk("root/tree"), true));
    const std::vector<std::string> flat = {"tree\\", "Sub\\", "Deep.TXT", "top.png"};
    EXPECT_EQ(EntryNames(m_dir.Disk("root/tree.zip")), flat);

    ASSERT_TRUE(CZipper::ZipSingleFile(m_dir.Disk("root/x.txt")));
    EXPECT_EQ(EntryNames(m_dir.Disk("root/x.zip")), std::vector<std::string>{"x.txt"});
    // Swapping the extension for .zip would make this file its own target. The call must refuse
    // before it opens the output, or the source would be lost.
    m_dir.Write("self.zip", "not yet an archive");
    EXPECT_FALSE(CZipper::ZipSingleFile(m_dir.Disk("self.zip")));
    EXPECT_EQ(m_dir.Read("self.zip"), "not yet an archive");
}

// Each test starts with tree.zip, locked with "pw", holding five entries in this order: tree, Sub,
// Deep.TXT, top.png and Other.PNG.
class UnzipperTest : public ZipperTest {
protected:
    void SetUp() override
    {
        ZipperTest::SetUp();
        // A local writer: its destructor finishes the archive when SetUp returns, before a test
        // opens it.
        CZipper zipper(m_dir.Disk("tree.zip"), m_dir.Disk("root"), false);
        // Set before the first entry is added, so that the entries are encrypted.
        zipper.SetPassword("pw");
        ASSERT_TRUE(zipper.AddFolderTree("tree", false));
        ASSERT_TRUE(zipper.AddBlock("second png", 10, "Other.PNG"));
    }
};

TEST_F(UnzipperTest, WalksAndFindsEntries)
{
    CUnzipper unzipper(m_dir.Disk("tree.zip"));
    ASSERT_TRUE(unzipper.IsOpen());
    EXPECT_EQ(unzipper.GetOutputFolder(), m_dir.Engine("tree").substr(2)); // full path, no drive
    EXPECT_EQ(unzipper.GetEntryCount(), 5u);
    CUnzipper::EntryInfo info;
    // The filter is an extension without its dot, matched without regard to case: "png" skips the
    // folders and Deep.TXT, and "PNG" then moves on to Other.PNG.
    ASSERT_TRUE(unzipper.GotoFirstEntry("png"));
    ASSERT_TRUE(unzipper.GetEntryInfo(info));
    EXPECT_EQ(info.name, "tree\\top.png");
    // Bit 0 of a ZIP entry's flags marks it as encrypted.
    EXPECT_EQ(info.flags & 1u, 1u);
    EXPECT_EQ(info.folder, 0u);
    ASSERT_TRUE(unzipper.GotoNextEntry("PNG"));
    ASSERT_TRUE(unzipper.GetEntryInfo(info));
    EXPECT_EQ(info.name, "Other.PNG");
    EXPECT_FALSE(unzipper.GotoNextEntry("png"));
    EXPECT_FALSE(unzipper.GotoFirstEntry("jpg"));

    ASSERT_TRUE(unzipper.GetEntryInfoAt(1, info));
    EXPECT_EQ(info.name, "tree\\Sub\\");
    EXPECT_EQ(info.folder, 1u);
    // Indices run from 0 to 4 for the five entries.
    EXPECT_FALSE(unzipper.GotoEntryIndex(5));
    EXPECT_FALSE(unzipper.GotoEntryIndex(-1));
    // Lookup ignores case and takes either separator. With false the whole path must match; with
    // true the file name alone is enough.
    EXPECT_TRUE(unzipper.GotoEntry("TREE/sub\\deep.txt", false));
    EXPECT_FALSE(unzipper.GotoEntry("deep.txt", false));
    ASSERT_TRUE(unzipper.GotoEntry("deep.txt", true));
    ASSERT_TRUE(unzipper.GetEntryInfo(info));
    EXPECT_EQ(info.name, "tree\\Sub\\Deep.TXT");

    // Entries can be listed and found without the password; extraction is what fails. The same
    // reader works once the password is set.
    EXPECT_EQ(EntryText(unzipper, "tree\\top.png"), "<fail>"); // no password yet
    unzipper.SetPassword("pw");
    EXPECT_EQ(EntryText(unzipper, "tree\\top.png"), "png");
}

TEST_F(UnzipperTest, ExtractsIntoFolders)
{
    CUnzipper unzipper(m_dir.Disk("tree.zip"));
    unzipper.SetPassword("pw");
    ASSERT_TRUE(unzipper.GotoEntry("tree\\Sub\\", false));
    ASSERT_TRUE(unzipper.ExtractEntry(m_dir.Disk("one"), false)); // a folder entry: only the folder
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Disk("one/tree/Sub")));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Disk("one/tree/Sub")));

    // The default output folder is named after the archive, so the entry tree/... ends up under
    // tree/tree.
    ASSERT_TRUE(unzipper.ExtractAllToOutput(false));
    EXPECT_EQ(m_dir.Read("tree/tree/Sub/Deep.TXT"), "deep");
    EXPECT_EQ(m_dir.Read("tree/Other.PNG"), "second png");
    ASSERT_TRUE(unzipper.ExtractAllTo(m_dir.Disk("flat"), true));
    EXPECT_EQ(m_dir.Read("flat/Deep.TXT"), "deep");

    // The file gets the entry's time (DOS time: two-second steps).
    CUnzipper::EntryInfo info;
    ASSERT_TRUE(unzipper.GotoEntry("tree\\top.png", false));
    ASSERT_TRUE(unzipper.GetEntryInfo(info));
    struct stat disk {};
    ASSERT_EQ(::stat(m_dir.Disk("root/tree/top.png").c_str(), &disk), 0);
    struct stat extracted {};
    ASSERT_EQ(::stat(m_dir.Disk("tree/tree/top.png").c_str(), &extracted), 0);
    EXPECT_LE(std::abs(long(extracted.st_mtime) - long(disk.st_mtime)), 2);

    // This static call takes no password, so the encrypted entries make it fail.
    EXPECT_TRUE(CUnzipper::ExtractArchiveTo(m_dir.Disk("tree.zip"), m_dir.Disk("again"), false) == false); // no password

    ASSERT_TRUE(ZipTest::WriteRawArchive(m_dir.Disk("none.zip"), {}));
    CUnzipper empty(m_dir.Disk("none.zip"));
    // An archive without entries counts as a failed extraction.
    EXPECT_FALSE(empty.ExtractAllTo(m_dir.Disk("none"), false));
}

TEST_F(UnzipperTest, RefusesNamesLeavingTheTargetFolder)
{
    // Covers climbing up, climbing after a descent, rooted paths with either slash, drive paths
    // with and without a root, a bare "..", and mixed separators.
    const char* names[] = {"../evil.txt", "a/../../evil.txt", "/tmp/evil.txt", "\\evil.txt", "C:/evil.txt",
                           "C:evil.txt",  "..",               "a/..\\../evil.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ZipTest::WriteRawArchive(m_dir.Disk("evil.zip"), {ZipTest::StoredEntry(name, "gotcha")}));
        CUnzipper unzipper(m_dir.Disk("evil.zip"));
        ASSERT_TRUE(unzipper.IsOpen());
        // Both routes, whole archive and single entry, must refuse. With target/inner as the
        // destination, "../evil.txt" would land in target, which the checks below look at.
        EXPECT_FALSE(unzipper.ExtractAllTo(m_dir.Disk("target/inner"), false));
        ASSERT_TRUE(unzipper.GotoFirstEntry());
        EXPECT_FALSE(unzipper.ExtractEntry(m_dir.Disk("target/inner"), false));
        EXPECT_FALSE(m_dir.Exists("target/evil.txt"));
        EXPECT_FALSE(m_dir.Exists("evil.txt"));
        // is_empty throws for a missing path, so this also needs the target folder to have been
        // created although its entry was refused.
        EXPECT_TRUE(std::filesystem::is_empty(m_dir.Disk("target/inner")));
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/evil.txt"));
}

TEST_F(UnzipperTest, MakeFolders)
{
    // Either separator works, and the trailing separator and blank are dropped.
    EXPECT_TRUE(CUnzipper::MakeFolders(m_dir.Disk("made\\deep/er\\ ")));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Disk("made/deep/er")));
    EXPECT_FALSE(CUnzipper::MakeFolders("  \\"));
    // A single name without a separator reports success but creates nothing.
    EXPECT_TRUE(CUnzipper::MakeFolders("tess-zip-single-name-that-does-not-exist"));
    EXPECT_FALSE(std::filesystem::exists("tess-zip-single-name-that-does-not-exist"));
    EXPECT_TRUE(CUnzipper::MakeParentFolders(m_dir.Disk("parent\\file.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Disk("parent")));
    // With no separator there is no parent folder to make, which counts as failure here.
    EXPECT_FALSE(CUnzipper::MakeParentFolders("file.txt"));

    CUnzipper unzipper;
    EXPECT_FALSE(unzipper.SetOutputFolder(m_dir.Disk("root/x.txt"))); // an existing file
    // Setting the output folder creates it at once, even with no archive open.
    EXPECT_TRUE(unzipper.SetOutputFolder(m_dir.Disk("output")));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Disk("output")));
}

} // namespace
