// Archives exchanged with Info-ZIP's zip and unzip.
#include "core/system/Stream.h"
#include "core/system/Unzipper.h"
#include "core/system/ZipUtils.h"
#include "core/system/Zipper.h"
#include "support/LogCapture.h"
#include "ZipTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine::Core;
using ZipTest::Capture;
using ZipTest::RunCommand;
using TessTest::TempFolder;
using ZipTest::EntryText;

namespace {

// Sets up the same five source files for every test: noise, a small text, a large repetitive text,
// an empty file and one two folders deep. Mixed case and a space in the names exercise the lookups
// and the shell quoting.
class ZipPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines of 33 or 34 bytes, about a million in all. They compress well, and the size does
        // not fit in 16 bits.
        for (int i = 0; i < 30000; ++i) m_big += "<Layer Name=\"L" + std::to_string(i % 97) + "\" Opacity=\"0.5\"/>\n";
        std::string noise;
        uint32_t seed = 12345;
        for (int i = 0; i < 70000; ++i) {
            // A fixed seed gives the same bytes on each run. Deflate can hardly shrink them, and
            // 70000 exceeds the 65535 bytes one stored deflate block can hold.
            seed = seed * 1103515245u + 12345u;
            noise += char(seed >> 24);
        }
        m_files = {{"Media/Tex.PNG", noise},
                   {"Docs/Read Me.txt", "read me\n"},
                   {"Project.XML", m_big},
                   {"Empty.txt", ""},
                   {"Docs/Deeper/Notes.Txt", "notes"}};
        for (const auto& [name, contents] : m_files) m_dir.Write("src/" + name, contents);
    }

    // Info-ZIP's zip over the source folder; the archive's path.
    std::string InfoZip(const std::string& name, const std::string& options)
    {
        const std::string archive = m_dir.Disk(name);
        // Changing into the folder first makes the stored names relative to it, and -r adds
        // entries for the folders too. The paths are not quoted, so they must not contain spaces.
        EXPECT_EQ(RunCommand("cd " + m_dir.Disk("src") + " && zip -q -r " + options + " " + archive + " ."), 0);
        return archive;
    }

    std::unique_ptr<ZipUtils::ZipFile> OpenArchive(const std::string& path, const std::string& password)
    {
        ZipUtils::ZipFile* archive = nullptr;
        EXPECT_TRUE(ZipUtils::Open(path, &archive));
        // Opening works without the password; it is set here so that it is in place before the
        // first entry is read. The caller owns the returned archive, which is null if opening
        // failed.
        if (archive) archive->password = password;
        return std::unique_ptr<ZipUtils::ZipFile>(archive);
    }

    void ExpectSourceFilesIn(const std::string& folder)
    {
        // Compares inside EXPECT_TRUE so that a mismatch prints the file's name and not a megabyte
        // of contents.
        for (const auto& [name, contents] : m_files) EXPECT_TRUE(m_dir.Read(folder + "/" + name) == contents) << name;
    }

    TempFolder m_dir;
    std::string m_big;
    std::vector<std::pair<std::string, std::string>> m_files;
};

// Crosses both storage methods with and without encryption, and reads each archive by single
// entry, through the cache and by full extraction.
TEST_F(ZipPeerTest, ReadsInfoZipArchives)
{
    struct Case {
        const char* name;
        const char* options;
        const char* password;
    } cases[] = {
        {"deflated-encrypted", "-P secret", "secret"},
        {"stored-encrypted", "-0 -P secret", "secret"},
        {"deflated", "", ""},
        {"stored", "-0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = InfoZip(std::string(c.name) + ".zip", c.options);
        auto archive = OpenArchive(path, c.password);
        // Lookups ignore case and take '\' for the '/' stored in the archive.
        EXPECT_TRUE(EntryText(archive.get(), "media\\TEX.png") == m_files[0].second);
        // A drive prefix is ignored as well, so a full Windows-style path finds the relative
        // entry.
        EXPECT_EQ(EntryText(archive.get(), "C:\\DOCS\\read me.TXT"), "read me\n");
        EXPECT_TRUE(EntryText(archive.get(), "project.xml") == m_big);
        EXPECT_EQ(EntryText(archive.get(), "empty.txt"), "");
        EXPECT_EQ(EntryText(archive.get(), "docs\\deeper\\notes.txt"), "notes");

        EXPECT_TRUE(ZipUtils::CacheAllEntries(archive.get()));
        EXPECT_EQ(archive->cache.GetCount(), 8); // five files and three folders
        // Reads again after caching, with yet another spelling, to show that the cache is searched
        // without regard to case too.
        EXPECT_TRUE(EntryText(archive.get(), "PROJECT.xml") == m_big);
        archive->ClearCache();

        const std::string out = std::string("out-") + c.name;
        // A second, independent reader on the same file. It needs the password itself, as the one
        // set on the archive does not reach it.
        CUnzipper unzipper(path);
        unzipper.SetPassword(c.password);
        ASSERT_TRUE(unzipper.ExtractAllTo(m_dir.Disk(out), false));
        ExpectSourceFilesIn(out);
    }
}

TEST_F(ZipPeerTest, ReadsInfoZipStreamedArchives)
{
    // Written to a pipe, entries carry data descriptors: the password check
    // byte comes from the entry's time instead of its CRC.
    const std::string path = m_dir.Disk("streamed.zip");
    // The name - sends the archive to standard output. The parentheses confine the change of
    // folder to a subshell.
    ASSERT_EQ(RunCommand("(cd " + m_dir.Disk("src") + " && zip -q -r -P secret - . > " + path + ")"), 0);
    CUnzipper unzipper(path);
    CUnzipper::EntryInfo info;
    ASSERT_TRUE(unzipper.GotoEntry("Project.XML", false));
    ASSERT_TRUE(unzipper.GetEntryInfo(info));
    // Bit 0 marks an encrypted entry and bit 3 a data descriptor: 1 + 8 = 9. Without both bits the
    // reads below would not exercise the time-based check byte.
    EXPECT_EQ(info.flags & 9u, 9u);
    auto archive = OpenArchive(path, "secret");
    EXPECT_TRUE(EntryText(archive.get(), "project.xml") == m_big);
    EXPECT_TRUE(EntryText(archive.get(), "media\\tex.png") == m_files[0].second);
}

TEST_F(ZipPeerTest, WrongPasswordOnInfoZipArchiveFails)
{
    const std::string path = InfoZip("wrong.zip", "-P secret");
    // No password, one letter in the wrong case and one trailing space: near misses must fail like
    // plainly wrong ones.
    for (const char* password : {"", "secreT", "secret "}) {
        SCOPED_TRACE(password);
        auto archive = OpenArchive(path, password);
        TessTest::LogCapture log(true);
        // EntryText gives this marker when an entry cannot be read, which keeps failure apart from
        // an empty entry's "".
        EXPECT_EQ(EntryText(archive.get(), "project.xml"), "<fail>");
        EXPECT_EQ(EntryText(archive.get(), "media\\tex.png"), "<fail>");
        EXPECT_FALSE(ZipUtils::CacheAllEntries(archive.get()));
        // The likely cause is named; no password is ever written. A wrong
        // password passes an entry's one-byte check one time in 256: the
        // record then names both causes.
        EXPECT_TRUE(log.Contains("unable to decrypt file: project.xml: the archive could not be decrypted, "
                                 "the password may be wrong")
                    || log.Contains("unable to unzip file to stream: project.xml: its data does not inflate to its "
                                    "stated size and checksum: the entry is damaged, or the password is wrong"))
                << log.Output();
        // Plain damage must not be reported here, since the archive is intact and the password is
        // at fault.
        EXPECT_FALSE(log.Contains("its data is damaged (")) << log.Output();
        // "secre" is the part common to the right password and both nonempty wrong ones, so one
        // search covers all three.
        for (const TessTest::LogRecord& record : log.Records())
            EXPECT_EQ(record.message.find("secre"), std::string::npos) << record.message;
        archive->ClearCache();
        CUnzipper unzipper(path);
        unzipper.SetPassword(password);
        EXPECT_FALSE(unzipper.ExtractAllTo(m_dir.Disk("wrong-out"), false));
    }
}

// One entry of an Info-ZIP archive damaged in place: a byte of its stored
// data flipped, or its CRC-32 changed in both of its headers (the low bits
// only, which leaves the password's check byte as it was).
enum class Damage { DataByte, Crc };

// The name must be spelled as stored. Changes are made in place and keep the archive's length, so
// the offsets in its headers stay valid.
void DamageEntry(std::string& archive, const std::string& name, Damage damage)
{
    // Reads a little-endian 16-bit number: bytes 34 12 give 0x1234. The casts through uint8_t stop
    // bytes from 0x80 up being sign-extended.
    const auto u16 = [&](size_t at) { return size_t(uint8_t(archive[at])) | size_t(uint8_t(archive[at + 1])) << 8; };
    // The local header comes first with the name at byte 30, the central
    // one later with it at byte 46.
    const size_t local = archive.find(name) - 30;
    const size_t central = archive.rfind(name) - 46;
    ASSERT_EQ(archive.compare(local, 4, "PK\x03\x04"), 0);
    ASSERT_EQ(archive.compare(central, 4, "PK\x01\x02"), 0);
    if (damage == Damage::Crc) {
        // Flips the lowest bit of the CRC in both headers, so a reader meets the same wrong value
        // whichever copy it uses. The check byte is the CRC's highest byte and does not change.
        archive[local + 14] ^= 1;
        archive[central + 16] ^= 1;
        return;
    }
    // The data follows 30 fixed bytes, the name and the extra field, whose lengths stand at 26 and
    // 28. An 11-byte name with 28 extra bytes, for example, puts it at local + 69.
    const size_t data = local + 30 + u16(local + 26) + u16(local + 28);
    // The central header's sizes hold even where the local one leaves them
    // to a data descriptor.
    const size_t stored = u16(central + 20) | u16(central + 22) << 16;
    // The middle lies far behind the 12-byte encryption header at the front of an encrypted entry,
    // so the password still passes its check and the fault shows up later.
    archive[data + stored / 2] ^= 0x20;
}

TEST_F(ZipPeerTest, DamagedInfoZipEntriesAreRefused)
{
    struct Case {
        const char* name;
        const char* options;
        const char* password;
        Damage damage;
    } cases[] = {
        {"deflated-byte", "", "", Damage::DataByte},
        {"deflated-crc", "", "", Damage::Crc},
        {"stored-byte", "-0", "", Damage::DataByte},
        {"stored-crc", "-0", "", Damage::Crc},
        {"deflated-encrypted-byte", "-P secret", "secret", Damage::DataByte},
        {"deflated-encrypted-crc", "-P secret", "secret", Damage::Crc},
        {"stored-encrypted-crc", "-0 -P secret", "secret", Damage::Crc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".zip";
        const std::string path = InfoZip(file, c.options);
        std::string bytes = m_dir.Read(file);
        DamageEntry(bytes, "Project.XML", c.damage);
        m_dir.Write(file, bytes);
        // Info-ZIP finds the same fault.
        EXPECT_NE(RunCommand("unzip -qq -t " + std::string(*c.password ? "-P secret " : "") + path + " > /dev/null 2>&1"),
                  0);

        auto archive = OpenArchive(path, c.password);
        TessTest::LogCapture log(true);
        EXPECT_EQ(EntryText(archive.get(), "project.xml"), "<fail>");
        // An entry whose data does not inflate is said to be so; an
        // encrypted one whose password passed its check byte may still have
        // met a wrong password, and the record says both.
        EXPECT_TRUE(log.Contains(*c.password ? "unable to unzip file to stream: project.xml: its data does not inflate "
                                               "to its stated size and checksum: the entry is damaged, or the "
                                               "password is wrong"
                                             : "unable to unzip file to stream: project.xml: its data is damaged"))
                << log.Output();
        EXPECT_FALSE(log.Contains("the password may be wrong")) << log.Output();
        // The entries beside it read as they are.
        EXPECT_TRUE(EntryText(archive.get(), "media\\tex.png") == m_files[0].second);
        EXPECT_EQ(EntryText(archive.get(), "docs\\deeper\\notes.txt"), "notes");
        // One damaged entry is enough to make caching the whole archive fail, even though its
        // neighbours can be read.
        EXPECT_FALSE(ZipUtils::CacheAllEntries(archive.get()));
        archive->ClearCache();
    }
}

// Writes with each of the adding calls, then appends a folder tree in a second session, and has
// unzip test, list and extract the result.
TEST_F(ZipPeerTest, UnzipReadsWhatWeWrite)
{
    for (const std::string password : {"secret", ""}) {
        SCOPED_TRACE(password);
        const std::string path = m_dir.Disk(password.empty() ? "ours-plain.zip" : "ours.zip");
        ZipUtils::ZipFile* archive = nullptr;
        ASSERT_TRUE(ZipUtils::OpenForWriting(path, &archive, false));
        // Set before the first add, so that the entries from there on are encrypted.
        archive->password = password;
        // The drive is dropped and '\' becomes '/', so unzip finds this entry as
        // Scene/Project.XML.
        ASSERT_TRUE(ZipUtils::AddData(archive, m_big.data(), m_big.size(), "C:\\Scene\\Project.XML"));
        ASSERT_TRUE(ZipUtils::AddFile(archive, m_dir.Disk("src/Media/Tex.PNG")));
        // Only the folder of the target name is used: the last part, x, gives way to the source
        // file's own name, and the entry becomes Text/Read Me.txt.
        ASSERT_TRUE(ZipUtils::AddFileAs(archive, m_dir.Disk("src/Docs/Read Me.txt"), "Text\\x"));
        // The next entry is added through the writer directly, so the writer is given the password
        // itself.
        archive->writer->SetPassword(password);
        // A null pointer is accepted together with size 0 and makes an empty entry.
        ASSERT_TRUE(archive->writer->AddBlock(nullptr, 0, "Empty.txt"));
        // Ends the first writing session; it has to come before CZipper opens the same file.
        delete archive;

        // Adds to the existing archive: the entries written above are still read back below.
        CZipper folder(path, m_dir.Disk(), true);
        folder.SetPassword(password);
        ASSERT_TRUE(folder.AddFolderTree("src", false));
        // The archive must be closed before unzip opens it, and a failed close fails the test.
        ASSERT_TRUE(folder.Close());

        const std::string pw = password.empty() ? "" : " -P " + password;
        EXPECT_EQ(RunCommand("unzip -t" + pw + " " + path), 0);
        EXPECT_TRUE(Capture("unzip" + pw + " -p " + path + " Scene/Project.XML") == m_big);
        // The backslash reaches the shell and keeps the space inside the name.
        EXPECT_EQ(Capture("unzip" + pw + " -p " + path + " Text/Read\\ Me.txt"), "read me\n");
        // AddFile keeps the whole path as the entry's name but without the leading '/', which
        // substr(1) removes here.
        const std::string media = m_dir.Disk("src/Media/Tex.PNG").substr(1);
        EXPECT_TRUE(Capture("unzip" + pw + " -p " + path + " " + media) == m_files[0].second);

        // Folder entries end in '/', no name carries a '\'.
        const std::string names = Capture("unzip -Z1 " + path);
        // The list has one name per line, so the line feed after the slash matches the folder's
        // own entry and not the file inside it.
        EXPECT_NE(names.find("src/Docs/Deeper/\n"), std::string::npos) << names;
        EXPECT_EQ(names.find('\\'), std::string::npos) << names;

        const std::string out = password.empty() ? "x-plain" : "x";
        ASSERT_EQ(RunCommand("unzip -q" + pw + " -d " + m_dir.Disk(out) + " " + path), 0);
        // The tree was added relative to the temporary folder's root, so its names begin with
        // src/.
        ExpectSourceFilesIn(out + "/src");
        if (!password.empty()) {
            // Run for the encrypted archive alone, because a plain one would pass whatever
            // password is given.
            EXPECT_NE(RunCommand("unzip -t -P wrong " + path), 0);
        }
    }
}

} // namespace
