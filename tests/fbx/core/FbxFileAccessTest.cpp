// Streams, the file object, file tools, the temporary-file stream and the off-load peripherals.
#include "sdk/fbx/core/FbxFile.h"
#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "support/FbxMemoryStream.h"
#include "support/TempFolder.h"

namespace Tessarine::fbx {
namespace {

// A whole file's bytes (empty when missing).
std::string FilesSlurp(const std::string& path)
{
    // A missing file and an empty one give the same result, so callers that care must check
    // existence separately.
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
        std::fclose(f);
    }
    return out;
}

// One input and the answers expected from successive ReadString calls. size counts the terminating
// NUL, so size 3 returns at most two characters; word asks for words instead of lines.
struct FilesReadRow {
    const char* bytes;
    int64_t size;
    bool word;
    std::vector<const char*> results; // null: the call answers null
};

// Makes one call for each expected answer, including the null at the end of the data, and turns
// null into a visible text so that the lists compare by value. The buffer holds 64 bytes, which a
// row's size must not exceed.
std::vector<std::string> FilesReadAll(FbxStream& stream, const FilesReadRow& row)
{
    std::vector<std::string> got;
    char buffer[64];
    for (size_t i = 0; i < row.results.size(); ++i) {
        const char* r = stream.ReadString(buffer, row.size, row.word);
        got.push_back(r ? std::string(r) : std::string("<null>"));
    }
    return got;
}

TEST(FbxStream, ReadStringTable)
{
    // FbxStream ends a line at "\r" and at "\n" separately, so "\r\n" yields "ab\r" and then a
    // line of just "\n". In word mode each whitespace character ends one word and is dropped,
    // which is why a leading space or a run of separators yields empty words. With size 1 only the
    // terminator fits, so the calls make no progress and do not reach null.
    const FilesReadRow rows[] = {
            {"ab\r\ncd", 64, false, {"ab\r", "\n", "cd", nullptr}},
            {"ab\rcd\n\n", 64, false, {"ab\r", "cd\n", "\n", nullptr}},
            {"abcdef", 3, false, {"ab", "cd", "ef", nullptr}},
            {"abc", 1, false, {"", ""}},
            {" two words", 64, true, {"", "two", "words", nullptr}},
            {"a\tb\nc\x0b\x0c\rd", 64, true, {"a", "b", "c", "", "", "d", nullptr}},
            {"longword", 4, true, {"lon", "gwo", "rd", nullptr}},
            {"", 64, false, {nullptr}},
    };
    for (const FilesReadRow& row : rows) {
        TessTest::FbxMemoryStream stream(row.bytes);
        std::vector<std::string> want;
        for (const char* r : row.results) want.push_back(r ? r : "<null>");
        EXPECT_EQ(FilesReadAll(stream, row), want) << '"' << row.bytes << "\" size " << row.size;
    }
    // Size 1 reads nothing.
    TessTest::FbxMemoryStream stream("abc");
    // The buffer starts as 'x', so the empty result shows that the terminator was really written.
    char one[1] = {'x'};
    EXPECT_STREQ(stream.ReadString(one, 1), "");
    EXPECT_EQ(stream.ReadCount(), 0);
}

TEST(FbxFileAccess, ReadLineTable)
{
    TessTest::TempFolder folder;
    // Files differ from the plain stream in two ways: "\r\n" stays together as one line end, and
    // word mode skips a whole run of whitespace, so "  two  words" gives no empty words. A lone
    // "\r" ends a line here too.
    const FilesReadRow rows[] = {
            {"ab\r\ncd", 64, false, {"ab\r\n", "cd", nullptr}},
            {"ab\rcd\r", 64, false, {"ab\r", "cd\r", nullptr}},
            {"a\n\nb", 64, false, {"a\n", "\n", "b", nullptr}},
            // "\r\n" with room for the "\r" only: the "\n" starts the next line.
            {"abc\r\nd", 5, false, {"abc\r", "\n", "d", nullptr}},
            {"abcdef", 4, false, {"abc", "def", nullptr}},
            {"  two  words\n", 64, true, {"two", "words", nullptr}},
            {"", 64, false, {nullptr}},
    };
    for (const FilesReadRow& row : rows) {
        folder.Write("lines.txt", row.bytes);
        // A new file object for each row, because the next turn rewrites the same lines.txt.
        FbxFileAccess file;
        ASSERT_TRUE(file.OpenPath(folder.Engine("lines.txt").c_str(), FbxFileAccess::ModeRead, false));
        std::vector<std::string> got, want;
        char buffer[64];
        for (const char* r : row.results) {
            want.push_back(r ? r : "<null>");
            const char* g = file.ReadString(buffer, row.size, row.word);
            got.push_back(g ? g : "<null>");
        }
        EXPECT_EQ(got, want) << '"' << row.bytes << '"';
    }
    char buffer[4];
    // Size 0 leaves no room even for the terminator, so the answer is null and the buffer goes
    // unused.
    EXPECT_EQ(FbxFileAccess::ReadLine(buffer, 0, stdin), nullptr);
}

TEST(FbxFileAccess, OpenModes)
{
    const struct {
        int32_t mode;
        const char* binary;
        const char* text;
    } rows[] = {{1, "rb", "rt"}, {2, "r+b", "r+t"}, {3, "wb", "wt"}, {4, "w+b", "w+t"}, {5, "ab", "at"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(FbxFileAccess::ModeText(row.mode, true), row.binary);
        EXPECT_STREQ(FbxFileAccess::ModeText(row.mode, false), row.text);
    }
    // Valid modes run from 1 to 5; the values on either side have no mode text.
    EXPECT_EQ(FbxFileAccess::ModeText(0, true), nullptr);
    EXPECT_EQ(FbxFileAccess::ModeText(6, true), nullptr);

    TessTest::TempFolder folder;
    folder.MakeFolder("sub");
    FbxFileAccess file;
    // Reading does not create a missing file, and mode 6 below is refused before anything appears
    // on disk.
    EXPECT_FALSE(file.OpenPath(folder.Engine("new.txt").c_str(), FbxFileAccess::ModeRead));
    EXPECT_FALSE(folder.Exists("new.txt"));
    EXPECT_FALSE(file.OpenPath(folder.Engine("new.txt").c_str(), 6));
    EXPECT_FALSE(folder.Exists("new.txt"));
    // A folder is refused in each mode. On Linux fopen with "rb" opens a folder without an error,
    // so the refusal cannot be left to fopen alone.
    for (int32_t mode = 1; mode <= 5; ++mode) EXPECT_FALSE(file.OpenPath(folder.Engine("sub").c_str(), mode)) << mode;
    EXPECT_FALSE(file.IsOpen());
    // Closing when nothing is open counts as success.
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.OpenPath(folder.Engine("new.txt").c_str(), FbxFileAccess::ModeWrite));
    EXPECT_STREQ(file.GetPath(), folder.Engine("new.txt").c_str());
    EXPECT_TRUE(file.Print("%d-%s", 42, "x"));
    EXPECT_TRUE(file.Close());
    EXPECT_STREQ(file.GetPath(), "");
    EXPECT_EQ(folder.Read("new.txt"), "42-x");

    ASSERT_TRUE(file.OpenPath(folder.Engine("new.txt").c_str(), FbxFileAccess::ModeAppend));
    EXPECT_EQ(file.Write("++", 2), 2u);
    file.Close();
    // The name on disk is new.txt: the lookup ignores letter case. The file now holds "42-x++",
    // hence the size 6.
    ASSERT_TRUE(file.OpenPath(folder.Engine("NEW.TXT").c_str(), FbxFileAccess::ModeReadUpdate));
    EXPECT_EQ(file.GetSize(), 6);
    EXPECT_EQ(file.Seek(2, 0), 0);
    // GetSize is asked again away from the start, because it must leave the position at 2.
    EXPECT_EQ(file.GetSize(), 6);
    EXPECT_EQ(file.Tell(), 2);
    // Truncation to 3 leaves "42-" and keeps the position at 2, so the read for 8 bytes gets only
    // the "-" and reaches the end, which is not an error.
    EXPECT_TRUE(file.Truncate(3));
    char out[8] = {};
    EXPECT_EQ(file.Read(out, 8), 1u);
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_EQ(file.GetError(), 0);
    file.Close();
    EXPECT_EQ(folder.Read("new.txt"), "42-");

    // "w+" replaces the file and reads back what it wrote.
    ASSERT_TRUE(file.OpenPath(folder.Engine("new.txt").c_str(), FbxFileAccess::ModeWriteUpdate));
    EXPECT_EQ(file.GetSize(), 0);
    file.Write("xyz", 3);
    // Two back from the end of "xyz" is position 1. The C library also requires a seek between
    // writing and reading on an update stream.
    file.Seek(-2, 2);
    EXPECT_EQ(file.Read(out, 8), 2u);
    EXPECT_EQ(std::string(out, 2), "yz");
}

TEST(FbxFileAccess, StreamMode)
{
    TessTest::FbxMemoryStream stream("0123456789");
    FbxFileAccess file;
    EXPECT_FALSE(file.OpenStream(nullptr, nullptr));
    int data = 0;
    ASSERT_TRUE(file.OpenStream(&stream, &data));
    // The second argument of OpenStream is passed on to the stream's own Open.
    EXPECT_EQ(stream.OpenedWith(), &data);
    EXPECT_TRUE(file.IsStreamMode());
    EXPECT_STREQ(file.GetPath(), "");
    // Printing and truncating need a real file and fail in stream mode.
    EXPECT_FALSE(file.Print("x"));
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_EQ(file.Seek(4, 0), 0);
    char out[8];
    EXPECT_STREQ(file.ReadString(out, 4), "456");
    // Positions beyond 32 bits pass through both ways.
    stream.SetPosition(int64_t(5) << 32);
    EXPECT_EQ(file.Tell(), int64_t(5) << 32);
    // 2^33 + 1 has low 32 bits of 1, so a position cut to 32 bits would arrive as 1.
    EXPECT_EQ(file.Seek((int64_t(1) << 33) + 1, 0), 0);
    EXPECT_EQ(stream.GetPosition(), (int64_t(1) << 33) + 1);
    // Closing the file object closes the stream behind it, but the stream object itself still
    // belongs to the test.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(stream.GetState(), FbxStream::StateClosed);
}

TEST(FbxFileTools, CopyAndQueries)
{
    TessTest::TempFolder folder;
    folder.Write("empty", "");
    // Two blocks and a part of a third.
    std::string big((5 << 20) / 2, '\0');
    // Every 4096th byte gets the low 8 bits of i / 4096, 1 at 4096 and 2 at 8192, so the content
    // is not all zeros.
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = char(i >> 12);
    folder.Write("big", big);

    // Copy takes the destination first and the source second. An empty source still produces a
    // file.
    EXPECT_TRUE(FbxFileTools::Copy(folder.Engine("e2").c_str(), folder.Engine("empty").c_str()));
    EXPECT_TRUE(folder.Exists("e2"));
    EXPECT_EQ(folder.Read("e2"), "");
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(FbxFileTools::Copy(folder.Engine("m2").c_str(), folder.Engine("missing").c_str()));
    EXPECT_FALSE(folder.Exists("m2"));
    EXPECT_TRUE(FbxFileTools::Copy(folder.Engine("big2").c_str(), folder.Engine("big").c_str()));
    // The strings are compared inside EXPECT_TRUE so that a mismatch does not print megabytes of
    // content.
    EXPECT_TRUE(FilesSlurp(folder.Disk("big2")) == big);
    EXPECT_EQ(FbxFileTools::GetSize(folder.Engine("big2").c_str()), int64_t(big.size()));

    // Onto itself, under another form of its name: refused, the file stays whole.
    EXPECT_FALSE(FbxFileTools::Copy(folder.Engine("BIG").c_str(), folder.Disk("big").c_str()));
    // A hard link is a second name for the same data, which no comparison of paths can tell.
    // Opening it for writing would empty the source before it was read.
    std::filesystem::create_hard_link(folder.Disk("big"), folder.Disk("hard"));
    EXPECT_FALSE(FbxFileTools::Copy(folder.Engine("hard").c_str(), folder.Engine("big").c_str()));
    EXPECT_TRUE(FilesSlurp(folder.Disk("big")) == big);

    EXPECT_TRUE(FbxFileTools::Exists(folder.Engine("big").c_str()));
    EXPECT_FALSE(FbxFileTools::Exists(folder.Engine("nothing").c_str()));
    EXPECT_FALSE(FbxFileTools::IsReadOnly(folder.Engine("nothing").c_str()));
    EXPECT_FALSE(FbxFileTools::IsReadOnly(folder.Engine("big").c_str()));
    ::chmod(folder.Disk("big2").c_str(), 0444);
    EXPECT_TRUE(FbxFileTools::IsReadOnly(folder.Engine("big2").c_str()));
    EXPECT_EQ(FbxFileTools::GetSize(folder.Engine("nothing").c_str()), 0);

    // Times after 2038 keep all their bits.
    const int64_t late = int64_t(5000000000);
    // 5000000000 is above the signed 32-bit limit of 2147483647; cut to 32 bits it would come back
    // as 705032704.
    EXPECT_TRUE(FbxFileTools::SetModificationTime(folder.Engine("empty").c_str(), late));
    EXPECT_EQ(FbxFileTools::GetModificationTime(folder.Engine("empty").c_str()), late);
    FbxFileStatus status;
    ASSERT_TRUE(FbxFileTools::Stat(status, folder.Engine("empty").c_str()));
    // SetModificationTime sets the access time to the same value.
    EXPECT_EQ(status.accessTime, late);
    EXPECT_FALSE(FbxFileTools::Stat(status, folder.Engine("nothing").c_str()));
    // A missing file reports time 0, as it reports size 0 above; Stat is the call that tells it
    // apart from a real zero.
    EXPECT_EQ(FbxFileTools::GetModificationTime(folder.Engine("nothing").c_str()), 0);

    // Rename takes the existing name first, the opposite of Copy.
    EXPECT_TRUE(FbxFileTools::Rename(folder.Engine("e2").c_str(), folder.Engine("e3").c_str()));
    EXPECT_TRUE(FbxFileTools::Remove(folder.Engine("e3").c_str()));
    EXPECT_FALSE(folder.Exists("e3"));
    EXPECT_FALSE(FbxFileTools::Remove(folder.Engine("e3").c_str()));
}

TEST(FbxTempFileStream, ExclusiveFileWithLargeOffsets)
{
    TessTest::TempFolder folder;
    ASSERT_TRUE(FbxPathTools::SetTempFolder(folder.Engine().c_str()));
    FbxTempFileStream stream;
    EXPECT_EQ(stream.GetState(), FbxStream::StateClosed);
    // Seeking before Open fails with -1 instead of touching a file that is not there.
    EXPECT_EQ(stream.Seek(0, 0), -1);
    ASSERT_TRUE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetState(), FbxStream::StateOpen);
    // The path is copied, since the stream gets another one when it is opened again below.
    const std::string path = stream.GetPath();
    EXPECT_STREQ(FbxPathTools::GetFileName(path.c_str()).Left(4).GetChars(), "tolp");
    EXPECT_STREQ(FbxPathTools::GetFolderName(path.c_str()).GetChars(), folder.Engine().c_str());
    EXPECT_TRUE(FbxFileTools::Exists(path.c_str()));

    // Reads and writes follow each other without seeks in between.
    EXPECT_EQ(stream.Write("abc", 3), 3u);
    stream.SetPosition(0);
    char two[3] = {};
    EXPECT_EQ(stream.Read(two, 1), 1u);
    // After "abc" the read took the a, so Z replaces the b at position 1 and the next read finds
    // the c: the file is now "aZc".
    EXPECT_EQ(stream.Write("Z", 1), 1u);
    EXPECT_EQ(stream.Read(two, 1), 1u);
    EXPECT_EQ(two[0], 'c');
    stream.SetPosition(0);
    EXPECT_STREQ(stream.ReadString(two, 3), "aZ");

    // A sparse write past 4 GiB: seeks and positions are 64-bit.
    const int64_t far = (int64_t(5) << 30) + 7;
    EXPECT_EQ(stream.Seek(far, 0), 0);
    EXPECT_EQ(stream.Write("x", 1), 1u);
    EXPECT_EQ(stream.GetPosition(), far + 1);
    // Origin 1 counts from the current position, stepping back onto the byte just written. Origins
    // run from 0 to 2, so 3 is refused below.
    EXPECT_EQ(stream.Seek(-1, 1), 0);
    char c = 0;
    EXPECT_EQ(stream.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(stream.Seek(0, 3), -1);
    EXPECT_EQ(stream.GetReaderId(), -1);

    // Reset closes the stream and deletes its file, giving the state StateEmptied. The next Open
    // picks a new name instead of reusing the old one.
    EXPECT_TRUE(stream.Reset());
    EXPECT_EQ(stream.GetState(), FbxStream::StateEmptied);
    EXPECT_FALSE(FbxFileTools::Exists(path.c_str()));
    ASSERT_TRUE(stream.Open(nullptr));
    EXPECT_NE(std::string(stream.GetPath()), path);
    stream.Reset();
    EXPECT_TRUE(FbxPathTools::IsFolderEmpty(folder.Engine().c_str()));

    // No usable temporary folder: nothing opens.
    ASSERT_TRUE(FbxPathTools::SetTempFolder(folder.Engine("missing").c_str()));
    // SetTempFolder accepts a folder that does not exist, so the failure shows up only when a file
    // has to be created in it.
    EXPECT_FALSE(stream.Open(nullptr));
    // The folder setting is shared by the whole process, so it is cleared before the next test
    // runs.
    FbxPathTools::SetTempFolder(nullptr);
}

// An object whose content is a text it writes to and reads from a stream.
class FilesContentObject : public FbxObject {
public:
    // Filled by the test when it registers the class; GetClassId returns it, so registration has
    // to come before the first object is created.
    static FbxClassHandle sClassId;
    FilesContentObject(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }
    // Writes a 4-byte length in the machine's byte order and then the text without a terminator.
    // ReadContent relies on this layout, and so does the byte comparison in the test below.
    bool WriteContent(FbxStream* stream) const override
    {
        const uint32_t n = uint32_t(content.size());
        return stream->Write(&n, 4) == 4 && stream->Write(content.data(), n) == n;
    }
    bool ReadContent(FbxStream* stream) override
    {
        uint32_t n = 0;
        // The length is checked before the string is sized, so a misplaced read cannot lead to a
        // huge allocation. More than 1000 characters are refused.
        if (stream->Read(&n, 4) != 4 || n > 1000) return false;
        content.assign(n, '\0');
        return stream->Read(content.data(), n) == n;
    }
    std::string content;
};
FbxClassHandle FilesContentObject::sClassId;

TEST(FbxTempFilePeripheral, MarkersAndReloads)
{
    TessTest::TempFolder folder;
    ASSERT_TRUE(FbxPathTools::SetTempFolder(folder.Engine().c_str()));
    FbxManager* manager = FbxManager::Create();
    ASSERT_NE(manager, nullptr);
    // The returned id is stored before CreateObject uses it, and the allocation function lets the
    // manager build the derived type.
    FilesContentObject::sClassId = manager->RegisterClass("FilesContentObject", FbxObject::StaticClassId(),
                                                          &FbxObject::AllocateObject<FilesContentObject>);
    auto* a = static_cast<FilesContentObject*>(manager->CreateObject(FilesContentObject::sClassId, "a"));
    auto* b = static_cast<FilesContentObject*>(manager->CreateObject(FilesContentObject::sClassId, "b"));
    ASSERT_TRUE(a && b);
    {
        // The peripheral has its own scope, because its destructor must run before the folder is
        // checked for leftovers.
        FbxTempFilePeripheral peripheral;
        EXPECT_FALSE(peripheral.UnloadContentOf(nullptr));
        // Nothing was unloaded yet, so there is no copy to load.
        EXPECT_FALSE(peripheral.LoadContentOf(a));
        EXPECT_TRUE(peripheral.CanUnload(a));
        EXPECT_FALSE(peripheral.CanLoad(nullptr));

        a->content = "first";
        ASSERT_TRUE(peripheral.UnloadContentOf(a));
        b->content = "bee";
        ASSERT_TRUE(peripheral.UnloadContentOf(b));
        // The content is cleared by hand so that the text checked next can only come from the
        // file.
        a->content.clear();
        ASSERT_TRUE(peripheral.LoadContentOf(a));
        EXPECT_EQ(a->content, "first");
        a->content = "second!";
        // Unloading a again appends a new copy behind that of b and does not overwrite the first
        // one.
        ASSERT_TRUE(peripheral.UnloadContentOf(a));
        a->content.clear();
        ASSERT_TRUE(peripheral.LoadContentOf(a));
        EXPECT_EQ(a->content, "second!");
        // A copy stays in the file after it was loaded, so loading it a second time works.
        ASSERT_TRUE(peripheral.LoadContentOf(a));

        const std::string path = peripheral.GetStream().GetPath();
        std::string expected;
        // Builds one copy as it lies in the file: a marker byte, then the length and text from
        // WriteContent.
        const auto copy = [&](uint8_t marker, const std::string& text) {
            expected += char(marker);
            const uint32_t n = uint32_t(text.size());
            expected.append(reinterpret_cast<const char*>(&n), 4);
            expected += text;
        };
        // Marker 255 stands before a current copy and 254 before one that a later copy replaced;
        // only the first copy of a has been replaced.
        copy(254, "first");
        copy(255, "bee");
        copy(255, "second!");
        // The peripheral still has the file open, so the comparison holds only if its writes have
        // already reached the disk.
        std::vector<uint8_t> bytes = TessTest::ReadBytes(Platform::MapPath(path));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
        // Each copy takes 1 + 4 + the text length: "first" covers bytes 0 to 9, "bee" 10 to 17,
        // and "second!" starts at 18. The offset of a points to its newest copy.
        EXPECT_EQ(peripheral.GetOffsetOf(a), 18);
        EXPECT_EQ(peripheral.GetOffsetOf(b), 10);

        // Content that is not loaded is not unloaded again.
        b->SetObjectFlags(FbxObject::FlagContentLoaded, false);
        EXPECT_FALSE(peripheral.UnloadContentOf(b));
        // The flag is set again so that b leaves this check in its former state.
        b->SetObjectFlags(FbxObject::FlagContentLoaded, true);

        // Reset forgets every copy and starts a new file.
        EXPECT_TRUE(peripheral.Reset());
        EXPECT_FALSE(FbxFileTools::Exists(path.c_str()));
        // The object still exists, but its recorded copy is gone with the old file.
        EXPECT_FALSE(peripheral.LoadContentOf(a));
    }
    // The peripheral's destructor deleted its file.
    EXPECT_TRUE(FbxPathTools::IsFolderEmpty(folder.Engine().c_str()));

    // The null peripheral accepts an unload without keeping anything, so there is nothing it could
    // load later.
    FbxNullPeripheral null;
    EXPECT_TRUE(null.UnloadContentOf(a));
    EXPECT_FALSE(null.LoadContentOf(a));
    EXPECT_FALSE(null.CanLoad(a));
    EXPECT_TRUE(null.CanUnload(a));
    EXPECT_FALSE(null.CanUnload(nullptr));

    CreateDefaultPeripherals();
    FbxTempFilePeripheral* first = GetTempFilePeripheral();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(GetNullPeripheral(), nullptr);
    // A second call keeps the existing peripherals; replacing them would leave the pointer held in
    // first dangling.
    CreateDefaultPeripherals();
    EXPECT_EQ(GetTempFilePeripheral(), first);
    // After this the getters return null, so users of the default peripherals must fetch them
    // again instead of keeping old pointers.
    DestroyDefaultPeripherals();
    EXPECT_EQ(GetTempFilePeripheral(), nullptr);
    EXPECT_EQ(GetNullPeripheral(), nullptr);

    // The class is unregistered through the manager, so this has to come before the manager is
    // destroyed.
    manager->UnregisterClass(FilesContentObject::sClassId);
    manager->Destroy();
    FbxPathTools::SetTempFolder(nullptr);
}

} // namespace
} // namespace Tessarine::fbx
