#include "core/system/FileStream.h"
#include "core/system/Stream.h"
#include "core/system/ZipReadAhead.h"
#include "core/system/ZipUtils.h"
#include "core/system/Zipper.h"
#include "support/LogCapture.h"
#include "ZipTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Tessarine::Core;
using ZipTest::RawEntry;
using TessTest::TempFolder;
using ZipTest::EntryText;

namespace {

class ZipUtilsTest : public ::testing::Test {
protected:
    // An archive written through ZipUtils with the password (empty: plain).
    std::string MakeArchive(const std::string& password)
    {
        const std::string path = m_dir.Disk("project.zip");
        ZipUtils::ZipFile* archive = nullptr;
        EXPECT_TRUE(ZipUtils::OpenForWriting(path, &archive, false));
        archive->password = password;
        EXPECT_TRUE(ZipUtils::AddData(archive, "texture bytes", 13, "C:\\media\\tex.png"));
        EXPECT_TRUE(ZipUtils::AddData(archive, m_big.data(), m_big.size(), "Doc\\Main.xml"));
        m_dir.Write("disk/notes.txt", "from the disk");
        EXPECT_TRUE(ZipUtils::AddFileAs(archive, m_dir.Disk("disk/notes.txt"), "text\\whatever.bin"));
        delete archive;
        return path;
    }

    std::unique_ptr<ZipUtils::ZipFile> OpenArchive(const std::string& path, const std::string& password)
    {
        ZipUtils::ZipFile* archive = nullptr;
        EXPECT_TRUE(ZipUtils::Open(path, &archive));
        if (archive) archive->password = password;
        return std::unique_ptr<ZipUtils::ZipFile>(archive);
    }

    TempFolder m_dir;
    std::string m_big = [] {
        std::string text;
        for (int i = 0; i < 20000; ++i) text += "<node id=\"" + std::to_string(i * 7919 % 1000) + "\"/>\n";
        return text;
    }();
};

TEST_F(ZipUtilsTest, LooksUpNamesWithoutCaseDriveOrLeadingSeparator)
{
    for (const std::string password : {"", "secret"}) {
        SCOPED_TRACE(password);
        MakeArchive(password);
        // An engine path, found on the disk without regard to case.
        auto archive = OpenArchive(m_dir.Engine("PROJECT.ZIP"), password);
        TessTest::LogCapture log;
        EXPECT_EQ(EntryText(archive.get(), "media\\tex.png"), "texture bytes");
        EXPECT_EQ(EntryText(archive.get(), "MEDIA\\Tex.PNG"), "texture bytes");
        EXPECT_EQ(EntryText(archive.get(), "C:\\media\\tex.png"), "texture bytes");
        EXPECT_EQ(EntryText(archive.get(), "\\media\\tex.png"), "texture bytes");
        EXPECT_EQ(EntryText(archive.get(), "doc\\main.XML"), m_big);
        // AddFileAs keeps the folder of the name and the disk file's own name.
        EXPECT_EQ(EntryText(archive.get(), "text\\notes.txt"), "from the disk");
        // Missing: false without a record.
        EXPECT_EQ(EntryText(archive.get(), "media\\other.png"), "<fail>");
        EXPECT_TRUE(log.Records().empty());
        EXPECT_TRUE(ZipUtils::ContainsFile(archive->path, "Media\\TEX.png"));
        EXPECT_FALSE(ZipUtils::ContainsFile(archive->path, "tex.png"));
    }
}

TEST_F(ZipUtilsTest, FileStreamsReadFromTheCurrentArchive)
{
    auto archive = OpenArchive(MakeArchive("secret"), "secret");
    g_currentZipFile = archive.get();
    FileStream file;
    const bool opened = file.Open("C:/Media/TEX.png", true, false);
    g_currentZipFile = nullptr;
    ASSERT_TRUE(opened);
    char bytes[32] = {};
    EXPECT_EQ(file.Read(bytes, sizeof(bytes)), 13u);
    EXPECT_STREQ(bytes, "texture bytes");
    // The entry's block is there to be read in place, through the file
    // stream as through a cached entry; a file on the disk has none.
    MemStream* memory = BaseFileStream::GetMemoryOf(file);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory->GetData()), size_t(memory->GetSize())), "texture bytes");
    ASSERT_TRUE(ZipUtils::CacheAllEntries(archive.get()));
    g_currentZipFile = archive.get();
    FileStream cached;
    ASSERT_TRUE(cached.Open("doc\\main.xml", true, false));
    g_currentZipFile = nullptr;
    EXPECT_EQ(BaseFileStream::GetMemoryOf(cached), archive->cache[1]->stream);
    FileStream disk;
    ASSERT_TRUE(disk.Open(m_dir.Engine("disk/notes.txt"), true, false));
    EXPECT_EQ(BaseFileStream::GetMemoryOf(disk), nullptr);
    MemStream plain;
    EXPECT_EQ(BaseFileStream::GetMemoryOf(plain), &plain);
    archive->ClearCache();
}

TEST_F(ZipUtilsTest, EntriesReadAheadAreHandedOverOnce)
{
    for (const std::string password : {"", "secret"}) {
        SCOPED_TRACE(password);
        auto archive = OpenArchive(MakeArchive(password), password);
        // Large files whose names the text holds, without regard to case.
        EXPECT_EQ(ZipReadAhead::NamedEntries(archive->path, "<x file=\"DOC\\MAIN.XML\"/> media\\tex.png", 64 << 10),
                  std::vector<std::string>{"Doc\\Main.xml"});
        EXPECT_TRUE(ZipReadAhead::NamedEntries(archive->path, "nothing named", 0).empty());
        {
            ZipReadAhead ahead(archive->path, password, {"Doc\\Main.xml", "media\\tex.png"});
            EXPECT_EQ(ahead.Take("doc\\main.xml", password + "x"), nullptr);
            std::unique_ptr<MemStream> main(ahead.Take("DOC\\MAIN.XML", password));
            ASSERT_NE(main, nullptr);
            EXPECT_TRUE(std::string(reinterpret_cast<const char*>(main->GetData()), size_t(main->GetSize())) == m_big);
            EXPECT_EQ(ahead.Take("doc\\main.xml", password), nullptr);
            EXPECT_EQ(ahead.Take("text\\notes.txt", password), nullptr);
            // The entry left untaken goes with the reader.
        }
        // Through the archive layer: once from the entries read ahead, then
        // from the archive as ever.
        ZipUtils::StartReadAhead(archive.get(), "Doc/Main.xml");
        ASSERT_NE(archive->readAhead, nullptr);
        EXPECT_TRUE(EntryText(archive.get(), "c:\\doc\\main.xml") == m_big);
        EXPECT_TRUE(EntryText(archive.get(), "doc\\main.xml") == m_big);
        ZipUtils::StartReadAhead(archive.get(), "text\\whatever.bin");
        EXPECT_EQ(archive->readAhead, nullptr);
    }
}

// Bytes of about 7.6 bits each from a seed, so that deflated they stay
// about as large.
std::string NoisyBytes(size_t size, uint32_t state)
{
    std::string data(size, '\0');
    for (char& c : data) {
        state = state * 1664525u + 1013904223u;
        c = char((state >> 24) % 200u);
    }
    return data;
}

TEST_F(ZipUtilsTest, LargeEntriesReadInPartsComeWholeAndChecked)
{
    // Entries of many megabytes are read from the file, inflated into a
    // block made resident beside the inflate and checked, in parts side by
    // side. Bytes of
    // about 7.6 bits each, so that the deflated entry is that large too; a
    // size that is no multiple of a page or of the parts.
    const std::string data = NoisyBytes(size_t(5 << 20) + 12345, 12345u);
    ASSERT_TRUE(ZipTest::WriteRawArchive(m_dir.Disk("stored.zip"), {ZipTest::StoredEntry("big.bin", data)}));
    for (const std::string password : {"", "secret"}) {
        ZipUtils::ZipFile* writing = nullptr;
        ASSERT_TRUE(ZipUtils::OpenForWriting(m_dir.Disk("deflated" + password + ".zip"), &writing, false));
        writing->password = password;
        EXPECT_TRUE(ZipUtils::AddData(writing, data.data(), data.size(), "big.bin"));
        delete writing;
    }
    struct Case {
        const char* file;
        const char* password;
    } cases[] = {{"stored.zip", ""}, {"deflated.zip", ""}, {"deflatedsecret.zip", "secret"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto archive = OpenArchive(m_dir.Disk(c.file), c.password);
        EXPECT_TRUE(EntryText(archive.get(), "big.bin") == data);
        ZipReadAhead ahead(m_dir.Disk(c.file), c.password, {"big.bin"});
        std::unique_ptr<MemStream> read(ahead.Take("big.bin", c.password));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(read->GetData()), size_t(read->GetSize())) == data);
    }

    // One byte changed near the end of the stored bytes of each, or the
    // stated CRC off by one: refused, as a small entry is.
    struct Damaged {
        const char* what;
        const char* file;
        bool crc;
        const char* password = "";
    } damages[] = {
        {"stored, a byte changed", "stored.zip", false},
        {"deflated, a byte changed", "deflated.zip", false},
        {"stored, the stated CRC changed", "stored.zip", true},
        {"deflated and encrypted, a byte changed", "deflatedsecret.zip", false, "secret"},
        {"deflated and encrypted, the stated CRC changed", "deflatedsecret.zip", true, "secret"},
    };
    for (const Damaged& d : damages) {
        SCOPED_TRACE(d.what);
        std::string bytes = m_dir.Read(d.file);
        const size_t central = bytes.find("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        if (d.crc) {
            bytes[14] ^= 1; // the local header's CRC
            bytes[central + 16] ^= 1; // the central directory's
        } else {
            bytes[central - 100] ^= 0x40;
        }
        m_dir.Write("damaged.zip", bytes);
        auto archive = OpenArchive(m_dir.Disk("damaged.zip"), d.password);
        TessTest::LogCapture log(true);
        EXPECT_EQ(EntryText(archive.get(), "big.bin"), "<fail>");
        // Damaged data is said to be so; encrypted, the password passed its check byte, so a wrong one is named too.
        EXPECT_TRUE(log.Contains(*d.password ? "unable to unzip file to stream: big.bin: its data does not inflate to its "
                                               "stated size and checksum: the entry is damaged, or the password is wrong"
                                             : "unable to unzip file to stream: big.bin: its data is damaged"))
                << log.Output();
    }
}

// A large encrypted entry read ahead is given, to a reader that waits for
// its bytes, while it is still being decrypted and inflated: its bytes come
// whole, and when its data is damaged far into it the reader is told so,
// its reads fail, and it says the archive's reason once, as a failed open
// says it; readers that take whole entries never get the damaged one.
TEST_F(ZipUtilsTest, ALargeEncryptedEntryIsGivenWhileItIsReadAndItsDamageToldToItsReader)
{
    const std::string data = NoisyBytes(size_t(6 << 20) + 4321, 777u);
    ZipUtils::ZipFile* writing = nullptr;
    ASSERT_TRUE(ZipUtils::OpenForWriting(m_dir.Disk("good.zip"), &writing, false));
    writing->password = "secret";
    EXPECT_TRUE(ZipUtils::AddData(writing, data.data(), data.size(), "big.bin"));
    delete writing;
    std::string bytes = m_dir.Read("good.zip");
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    bytes[central - 100] ^= 0x40;
    m_dir.Write("damaged.zip", bytes);

    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        const std::string path = m_dir.Disk(damaged ? "damaged.zip" : "good.zip");
        auto archive = OpenArchive(path, "secret");
        ZipUtils::StartReadAhead(archive.get(), "big.bin");
        TessTest::LogCapture log(true);
        FileStream stream;
        stream.AcceptFilling(true);
        g_currentZipFile = archive.get();
        const bool opened = stream.Open("big.bin", true, false);
        g_currentZipFile = nullptr;
        ASSERT_TRUE(opened);
        MemStream* memory = BaseFileStream::GetMemoryOf(stream);
        ASSERT_NE(memory, nullptr);
        ASSERT_NE(memory->GetFill(), nullptr) << "given while it is read";
        EXPECT_EQ(stream.GetSize(), data.size());
        std::string read(data.size(), '\0');
        const uint64_t got = stream.Read(read.data(), read.size());
        EXPECT_EQ(ZipUtils::SayFailedFill(stream), damaged);
        const std::string reason = "unable to unzip file to stream: big.bin: its data does not inflate to its stated "
                                   "size and checksum: the entry is damaged, or the password is wrong";
        if (!damaged) {
            EXPECT_EQ(got, data.size());
            EXPECT_TRUE(read == data);
            EXPECT_FALSE(log.Contains("unable"));
            continue;
        }
        EXPECT_EQ(got, 0u) << "a read over bytes of a failed entry fails";
        EXPECT_TRUE(log.Contains(reason)) << log.Output();
        log.Clear();
        EXPECT_TRUE(ZipUtils::SayFailedFill(stream));
        EXPECT_FALSE(log.Contains(reason)) << "said once";
        stream.Close();
        // Whole-entry readers: the entry read ahead again, and refused.
        ZipUtils::StartReadAhead(archive.get(), "big.bin");
        EXPECT_EQ(EntryText(archive.get(), "big.bin"), "<fail>");
        EXPECT_TRUE(log.Contains(reason)) << log.Output();
    }
}

TEST_F(ZipUtilsTest, WrongOrMissingPasswordFails)
{
    const std::string path = MakeArchive("secret");
    for (const std::string password : {"", "Secret", "wrong password"}) {
        SCOPED_TRACE(password);
        auto archive = OpenArchive(path, password);
        TessTest::LogCapture log(true);
        EXPECT_EQ(EntryText(archive.get(), "doc\\main.xml"), "<fail>");
        EXPECT_TRUE(log.Contains("unable to decrypt file: doc\\main.xml: the archive could not be decrypted, "
                                 "the password may be wrong"));
        EXPECT_EQ(log.Records().at(0).file, "System\\ZipUtils");
        EXPECT_EQ(log.Records().at(0).level, 2);
        EXPECT_FALSE(ZipUtils::CacheAllEntries(archive.get()));
        EXPECT_EQ(archive->cache.GetCount(), 0);
        EXPECT_FALSE(ZipUtils::ExtractFile(archive.get(), "media\\tex.png", m_dir.Disk("out")));
        EXPECT_FALSE(m_dir.Exists("out/media/tex.png"));
    }
}

TEST_F(ZipUtilsTest, CorruptDataFails)
{
    const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
    const uint32_t crc = ZipTest::StoredEntry("x", text).statedCrc;
    std::string damaged = ZipTest::Deflate(text);
    damaged[damaged.size() / 2] ^= 0x10;
    struct Case {
        const char* what;
        RawEntry entry;
    } cases[] = {
        {"stored, one byte changed", {"a.txt", "The quick brown fox", 19, crc, 0, 0}},
        {"deflated, one byte changed", {"a.txt", damaged, text.size(), crc, 8, 0}},
        {"deflated, wrong CRC", {"a.txt", ZipTest::Deflate(text), text.size(), crc ^ 1u, 8, 0}},
        {"deflated, stated size too small", {"a.txt", ZipTest::Deflate(text), text.size() - 1, crc, 8, 0}},
        {"deflated, stated size too large", {"a.txt", ZipTest::Deflate(text), text.size() + 1, crc, 8, 0}},
        {"deflated, stream cut short", {"a.txt", ZipTest::Deflate(text).substr(0, 10), text.size(), crc, 8, 0}},
        {"stored, size differs from the data", {"a.txt", text, text.size() + 5, crc, 0, 0}},
        {"encrypted, shorter than its header", {"a.txt", "short", 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.Disk("bad.zip");
        ASSERT_TRUE(ZipTest::WriteRawArchive(path, {c.entry}));
        auto archive = OpenArchive(path, "pw");
        TessTest::LogCapture log(true);
        EXPECT_EQ(EntryText(archive.get(), "a.txt"), "<fail>");
        // Damaged data is said to be so (an encrypted entry shorter than its
        // header too, its password never tried).
        const std::string failed = "unable to unzip file to stream: a.txt: its data";
        EXPECT_TRUE(log.Contains(failed));
        log.Clear();
        EXPECT_FALSE(ZipUtils::CacheAllEntries(archive.get()));
        EXPECT_TRUE(log.Contains(failed));
        archive->ClearCache();
        // Read ahead, the entry is not given and is then refused as before.
        archive->readAhead = std::make_unique<ZipReadAhead>(path, "pw", std::vector<std::string>{"a.txt"});
        log.Clear();
        EXPECT_EQ(EntryText(archive.get(), "a.txt"), "<fail>");
        EXPECT_TRUE(log.Contains(failed));
        archive->readAhead.reset();
        // Extraction over a good file leaves it as it was, and no temporary
        // file behind.
        m_dir.Write("out/a.txt", "good contents");
        EXPECT_FALSE(ZipUtils::ExtractFile(archive.get(), "a.txt", m_dir.Disk("out")));
        EXPECT_EQ(m_dir.Read("out/a.txt"), "good contents");
        EXPECT_FALSE(m_dir.Exists("out/a.txt.partial~"));
    }
}

TEST_F(ZipUtilsTest, UnknownMethodFails)
{
    // Written stored, then both method fields patched to 99.
    const std::string path = m_dir.Disk("method.zip");
    ASSERT_TRUE(ZipTest::WriteRawArchive(path, {ZipTest::StoredEntry("a.txt", "data")}));
    std::string bytes = m_dir.Read("method.zip");
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    bytes[8] = bytes[central + 10] = 99;
    m_dir.Write("method.zip", bytes);
    auto archive = OpenArchive(path, "");
    TessTest::LogCapture log(true);
    EXPECT_EQ(EntryText(archive.get(), "a.txt"), "<fail>");
    EXPECT_TRUE(log.Contains("unable to unzip file to stream: a.txt"));
}

TEST_F(ZipUtilsTest, HugeClaimedSizeIsRefusedWithoutAllocating)
{
    // A few bytes of data claiming 2 GB and 3.5 GB: the archive cannot hold
    // that much, so nothing is allocated and the read is refused.
    const std::string path = m_dir.Disk("claims.zip");
    ASSERT_TRUE(ZipTest::WriteRawArchive(path, {{"big.bin", ZipTest::Deflate("abc"), 0x80000000ull, 0, 8, 0},
                                                 {"huge.bin", "abc", 0xE0000000ull, 0, 0, 0}}));
    auto archive = OpenArchive(path, "");
    TessTest::LogCapture log(true);
    EXPECT_EQ(EntryText(archive.get(), "big.bin"), "<fail>");
    EXPECT_EQ(EntryText(archive.get(), "huge.bin"), "<fail>");
    EXPECT_EQ(log.Count(2), 2u);

    // The same archive cut short: its directory is gone.
    const std::string bytes = m_dir.Read("claims.zip");
    m_dir.Write("cut.zip", bytes.substr(0, bytes.size() / 2));
    ZipUtils::ZipFile* cut = nullptr;
    EXPECT_FALSE(ZipUtils::Open(m_dir.Disk("cut.zip"), &cut));
    EXPECT_EQ(cut, nullptr);
    EXPECT_TRUE(log.Contains("unable to open zipFile: " + m_dir.Disk("cut.zip")));
}

TEST_F(ZipUtilsTest, EmptyEntryGivesEmptyStream)
{
    const std::string path = m_dir.Disk("empty.zip");
    ASSERT_TRUE(ZipTest::WriteRawArchive(path, {ZipTest::StoredEntry("empty.txt", "")}));
    auto archive = OpenArchive(path, "");
    Stream* stream = nullptr;
    ASSERT_TRUE(ZipUtils::OpenEntryStream(archive.get(), "EMPTY.TXT", &stream));
    EXPECT_EQ(stream->GetSize(), 0u);
    delete stream;
}

TEST_F(ZipUtilsTest, CacheIsTheOnlyPlaceLookedAtOnceFilled)
{
    auto archive = OpenArchive(MakeArchive("secret"), "secret");
    ASSERT_TRUE(ZipUtils::CacheAllEntries(archive.get()));
    ASSERT_EQ(archive->cache.GetCount(), 3);
    EXPECT_EQ(archive->cache[0]->name, "media\\tex.png");

    Stream* first = nullptr;
    Stream* second = nullptr;
    ASSERT_TRUE(ZipUtils::OpenEntryStream(archive.get(), "MEDIA\\TEX.PNG", &first));
    ASSERT_TRUE(ZipUtils::OpenEntryStream(archive.get(), "c:\\media\\tex.png", &second));
    char bytes[8] = {};
    EXPECT_EQ(first->Read(bytes, 7), 7u);
    EXPECT_EQ(second->Tell(), 7u); // one position per cached entry
    EXPECT_EQ(second->Write("x", 1), 0u);
    EXPECT_EQ(second->GetSize(), 13u);
    delete first;
    delete second;
    EXPECT_EQ(archive->cache[0]->stream->GetSize(), 13u); // handles never delete the entry

    // An entry dropped from the cache is not found even though the archive has it.
    delete archive->cache[2]->stream;
    delete archive->cache[2];
    archive->cache.SetCount(2);
    TessTest::LogCapture log;
    EXPECT_EQ(EntryText(archive.get(), "text\\notes.txt"), "<fail>");
    EXPECT_TRUE(log.Records().empty());
    archive->ClearCache();
    EXPECT_EQ(archive->cache.GetCount(), 0);
    EXPECT_EQ(EntryText(archive.get(), "text\\notes.txt"), "from the disk");
}

TEST_F(ZipUtilsTest, RefusesBadHandlesAndArguments)
{
    TessTest::LogCapture log(true);
    m_dir.Write("not.zip", "this is not an archive at all");
    ZipUtils::ZipFile* archive = reinterpret_cast<ZipUtils::ZipFile*>(1);
    EXPECT_FALSE(ZipUtils::Open(m_dir.Disk("not.zip"), &archive));
    EXPECT_EQ(archive, reinterpret_cast<ZipUtils::ZipFile*>(1));
    EXPECT_TRUE(log.Contains("unable to open zipFile: " + m_dir.Disk("not.zip")));

    Stream* stream = nullptr;
    EXPECT_FALSE(ZipUtils::OpenEntryStream(nullptr, "a", &stream));
    EXPECT_FALSE(ZipUtils::CacheAllEntries(nullptr));
    EXPECT_FALSE(ZipUtils::ExtractFile(nullptr, "a", m_dir.Disk()));
    EXPECT_FALSE(ZipUtils::AddData(nullptr, "a", 1, "a"));
    EXPECT_EQ(log.Records().size(), 5u);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(log.Records()[i].message, "invalid handle");

    log.Clear();
    EXPECT_FALSE(ZipUtils::OpenForWriting(m_dir.Disk("w.zip"), nullptr, false));
    EXPECT_TRUE(log.Contains("invalid file"));
    ASSERT_TRUE(ZipUtils::OpenForWriting(m_dir.Disk("w.zip"), &archive, false));
    EXPECT_FALSE(ZipUtils::AddData(archive, nullptr, 4, "a"));
    EXPECT_FALSE(ZipUtils::AddData(archive, "abc", 0, "a"));
    EXPECT_TRUE(log.Contains("invalid data/size"));
    EXPECT_FALSE(ZipUtils::AddFile(archive, m_dir.Disk("missing.txt")));
    EXPECT_TRUE(log.Contains("unable to add file to zip: " + m_dir.Disk("missing.txt")));
    // A reading archive has no writer.
    ZipUtils::ZipFile reader;
    EXPECT_FALSE(ZipUtils::AddData(&reader, "abc", 3, "a"));
    delete archive;
}

// The left-out entry may be named as read back ('\\') or as the archive
// lists it ('/'), in any case.
TEST_F(ZipUtilsTest, CopyEntriesLeavesOneOut)
{
    auto source = OpenArchive(MakeArchive("secret"), "secret");
    for (const char* excluded : {"DOC\\main.xml", "Doc/Main.xml"}) {
        SCOPED_TRACE(excluded);
        ZipUtils::ZipFile* target = nullptr;
        ASSERT_TRUE(ZipUtils::OpenForWriting(m_dir.Disk("copy.zip"), &target, false));
        target->password = "other";
        EXPECT_TRUE(ZipUtils::CopyEntries(source.get(), target, excluded));
        delete target;

        auto copy = OpenArchive(m_dir.Disk("copy.zip"), "other");
        EXPECT_EQ(EntryText(copy.get(), "media\\tex.png"), "texture bytes");
        EXPECT_EQ(EntryText(copy.get(), "text\\notes.txt"), "from the disk");
        TessTest::LogCapture log(true);
        EXPECT_EQ(EntryText(copy.get(), "doc\\main.xml"), "<fail>");
    }
}

TEST_F(ZipUtilsTest, CopyEntriesReportsFailures)
{
    // An entry that cannot be read, and one whose name cannot be written.
    ASSERT_TRUE(ZipTest::WriteRawArchive(m_dir.Disk("bad.zip"), {ZipTest::StoredEntry("good.txt", "good"),
                                                            {"broken.txt", "xxxx", 4, 0, 0, 0}}));
    ASSERT_TRUE(ZipTest::WriteRawArchive(m_dir.Disk("colon.zip"), {ZipTest::StoredEntry("ab:c.txt", "data")}));
    struct Case {
        const char* archive;
        const char* message;
    } cases[] = {{"bad.zip", "unable to unzip file to stream: broken.txt"},
                 {"colon.zip", "unable to add file to zip: ab:c.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        auto source = OpenArchive(m_dir.Disk(c.archive), "");
        ZipUtils::ZipFile* target = nullptr;
        ASSERT_TRUE(ZipUtils::OpenForWriting(m_dir.Disk("copy.zip"), &target, false));
        TessTest::LogCapture log(true);
        EXPECT_FALSE(ZipUtils::CopyEntries(source.get(), target, "none"));
        EXPECT_TRUE(log.Contains(c.message));
        delete target;
    }
    TessTest::LogCapture log(true);
    ZipUtils::ZipFile missing;
    missing.path = m_dir.Disk("missing.zip");
    ZipUtils::ZipFile* target = nullptr;
    ASSERT_TRUE(ZipUtils::OpenForWriting(m_dir.Disk("copy.zip"), &target, false));
    EXPECT_FALSE(ZipUtils::CopyEntries(&missing, target, "none"));
    EXPECT_TRUE(log.Contains("unable to open zipFile: " + m_dir.Disk("missing.zip")));
    delete target;
}

TEST_F(ZipUtilsTest, WritingAppendsOrRecreates)
{
    const std::string path = m_dir.Disk("a.zip");
    ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(ZipUtils::OpenForWriting(path, &archive, true)); // no file yet: created
    ASSERT_TRUE(ZipUtils::AddData(archive, "one", 3, "one.txt"));
    delete archive;
    ASSERT_TRUE(ZipUtils::OpenForWriting(path, &archive, true));
    ASSERT_TRUE(ZipUtils::AddData(archive, "two", 3, "two.txt"));
    delete archive;
    auto reader = OpenArchive(path, "");
    EXPECT_EQ(EntryText(reader.get(), "one.txt"), "one");
    EXPECT_EQ(EntryText(reader.get(), "two.txt"), "two");
    reader.reset();

    ASSERT_TRUE(ZipUtils::OpenForWriting(path, &archive, false));
    delete archive;
    TessTest::LogCapture log;
    EXPECT_FALSE(ZipUtils::ContainsFile(path, "one.txt"));

    // Adding to an archive without entries.
    ASSERT_TRUE(ZipUtils::CreateZipFile(path));
    ASSERT_TRUE(ZipUtils::OpenForWriting(path, &archive, true));
    ASSERT_TRUE(ZipUtils::AddData(archive, "three", 5, "three.txt"));
    delete archive;
    reader = OpenArchive(path, "");
    EXPECT_EQ(EntryText(reader.get(), "three.txt"), "three");

    ASSERT_TRUE(ZipUtils::CreateZipFile(path));
    EXPECT_FALSE(ZipUtils::CreateZipFile(m_dir.Disk("no/such/folder/x.zip")));
    EXPECT_TRUE(log.Contains("unable to create zipFile: " + m_dir.Disk("no/such/folder/x.zip")));
}

TEST_F(ZipUtilsTest, ExtractsWithFoldersKept)
{
    auto archive = OpenArchive(MakeArchive("secret"), "secret");
    EXPECT_TRUE(ZipUtils::ExtractFile(archive.get(), "Doc\\MAIN.xml", m_dir.Engine("out")));
    EXPECT_EQ(m_dir.Read("out/Doc/Main.xml"), m_big);

    ASSERT_TRUE(ZipTest::WriteRawArchive(m_dir.Disk("plain.zip"), {ZipTest::StoredEntry("a/b/c.txt", "abc")}));
    EXPECT_TRUE(ZipUtils::ExtractAll(m_dir.Disk("plain.zip"), m_dir.Disk("all")));
    EXPECT_EQ(m_dir.Read("all/a/b/c.txt"), "abc");

    TessTest::LogCapture log(true);
    EXPECT_FALSE(ZipUtils::ExtractAll(archive->path, m_dir.Disk("all2"))); // no password is used
    EXPECT_TRUE(log.Contains("unable to extract zipFiles: " + archive->path));
}

} // namespace
