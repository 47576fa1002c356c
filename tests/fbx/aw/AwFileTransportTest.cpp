// The aw file layer over the local file system: result codes and messages,
// the handle's open-state refusals, reading, listing, copying, moving and
// removing files and trees (links are never followed into a removal, link
// cycles end a copy), 64-bit sizes, owner and group names, the registry's
// factory order and the file utilities.

#include "sdk/fbx/components/aw/awFile.h"
#include "sdk/fbx/components/aw/awLocalFileTransport.h"
#include "sdk/fbx/components/aw/awPath.h"
#include "sdk/fbx/components/aw/awString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tessarine::fbx;

namespace {

struct AwFileFolder {
    std::filesystem::path path;
    AwFileFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tess_awfile_XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~AwFileFolder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string sub(const std::string& name) const { return (path / name).string(); }
};

awWideString awFileWide(const std::string& text) { return awWideString(text.c_str(), awEncoding::Utf8); }

std::string awFileUtf8(const awWideString& text) { return std::string(text.utf8Text()); }

void awFileWrite(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string awFileRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> awFileNames(const awFileNameArray& entries)
{
    std::vector<std::string> names;
    for (const awWideString& entry : entries) names.push_back(awFileUtf8(entry));
    return names;
}

// A factory serving "test:" paths from a folder, to check the registry's order.
struct AwFilePrefixFactory : awFileTransportFactory {
    std::string folder;
    int asked = 0;
    awFileTransport* createTransport(const awWideString& path) override
    {
        ++asked;
        std::string text = awFileUtf8(path);
        if (text.rfind("test:", 0) != 0) return nullptr;
        return new LocalFileTransport(awFileWide(folder + "/" + text.substr(5)));
    }
};

} // namespace

TEST(AwFileResultTest, CodesMessagesAndComparison)
{
    struct Row {
        int32_t code;
        const char* message;
    };
    const Row rows[] = {{1, "Not Implemented"},
                        {2, "File Exists"},
                        {3, "End Of File"},
                        {4, "An I/O problem has occurred"},
                        {5, "No write permission"},
                        {6, "No read permission"},
                        {7, "No Overwrite permission"},
                        {8, "File is not open"},
                        {9, "File is open"},
                        {10, "Resource is not a directory"},
                        {11, "Resource is not a file"},
                        {12, "The path is too long"},
                        {13, "The directory is not empty"},
                        {14, "ErrSyscall"},
                        {15, "The URL is invalid"},
                        {16, "Permission Denied"},
                        {17, "Authentication Failed"},
                        {18, "File does not exist"},
                        {19, "Cannot become the parent of a root directory"}};
    for (const Row& row : rows) {
        awFileResult result = awFileResult::makeResult(row.code);
        EXPECT_EQ(result.code(), row.code);
        ASSERT_TRUE(result.hasMessage()) << row.code;
        EXPECT_STREQ(result.message().text(), row.message) << row.code;
    }
    awFileResult none = awFileResult::makeResult(0);
    EXPECT_FALSE(none.hasMessage());
    EXPECT_STREQ(none.message().text(), "");

    // Equal codes with equal messages compare equal; one message missing never does.
    awFileResult first(4, "disk %d failed", 2);
    awFileResult second(4, u"disk %d failed", 2);
    EXPECT_STREQ(first.message().text(), "disk 2 failed");
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == awFileResult(4, static_cast<const char*>(nullptr)));
    EXPECT_TRUE(awFileResult(4, "") == awFileResult(4, static_cast<const char*>(nullptr)));
    EXPECT_TRUE(first != awFileResult::makeResult(4));
    EXPECT_TRUE(awFileResult() == none);

    // Copies own their messages; swap exchanges them.
    awFileResult copy(first);
    awFileResult assigned;
    assigned = copy;
    copy = awFileResult::makeResult(8);
    EXPECT_STREQ(assigned.message().text(), "disk 2 failed");
    assigned.swap(copy);
    EXPECT_EQ(assigned.code(), 8);
    EXPECT_EQ(copy.code(), 4);
    assigned = assigned;
    EXPECT_STREQ(assigned.message().text(), "File is not open");
}

TEST(AwFileTransportTest, ResultCodesOfTheHandleAndTheTransport)
{
    AwFileFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string four = folder.sub("four.bin");
    awFileWrite(four, "abcd");

    // 3: a read past the end reports the end with the bytes it got.
    awFile file(awFileWide(four));
    ASSERT_TRUE(file.isValid());
    awFileResult result;
    EXPECT_EQ(file.open(result, kAwOpenRead).code(), 0);
    char buffer[16] = {};
    size_t count = 0;
    EXPECT_EQ(file.read(result, buffer, 10, count).code(), awFileResult::ErrEndOfFile);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    // 9: open, remove, copy and move are refused while open.
    EXPECT_EQ(file.open(result, kAwOpenRead).code(), awFileResult::ErrFileOpen);
    EXPECT_STREQ(result.message().text(), "File is open");
    EXPECT_EQ(file.remove(result, 0).code(), awFileResult::ErrFileOpen);
    awFile other(awFileWide(folder.sub("other.bin")));
    EXPECT_EQ(file.copyTo(result, other).code(), awFileResult::ErrFileOpen);
    EXPECT_EQ(file.moveTo(result, other).code(), awFileResult::ErrFileOpen);
    EXPECT_EQ(file.createDirectory(result).code(), awFileResult::ErrFileOpen);
    EXPECT_EQ(file.close(result).code(), 0);

    // 8: closing what is not open.
    EXPECT_EQ(file.close(result).code(), awFileResult::ErrFileNotOpen);
    EXPECT_STREQ(result.message().text(), "File is not open");

    // 10: a file is no directory to list; the array is left as it was.
    awFileNameArray entries;
    entries.push_back(awFileWide("kept"));
    EXPECT_EQ(file.list(result, entries, 0).code(), awFileResult::ErrNotDirectory);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(awFileUtf8(entries[0]), "kept");

    // 12: a path longer than the system takes.
    LocalFileTransport tooLong(awFileWide("/" + std::string(kAwLocalMaxPath + 1, 'x')));
    EXPECT_EQ(tooLong.list(result, entries, 0).code(), awFileResult::ErrPathTooLong);

    // 18: reading a file that is not there.
    awFile missing(awFileWide(folder.sub("missing.bin")));
    EXPECT_EQ(missing.open(result, kAwOpenRead).code(), awFileResult::ErrFileDoesNotExist);
    EXPECT_STREQ(result.message().text(), "File does not exist");

    // 11: a directory does not open as a file; -1 for the operations nobody provides.
    awFile directory(awFileWide(folder.path.string()));
    EXPECT_EQ(directory.open(result, kAwOpenRead).code(), awFileResult::ErrNotFile);
    EXPECT_EQ(directory.modeOperation(result, 1).code(), awFileResult::ErrOther);
    EXPECT_STREQ(result.message().text(), "This function is not implemented.");
    EXPECT_EQ(directory.plainOperation(result).code(), awFileResult::ErrOther);

    // Writing and the read utility: a short file fails, an exact size succeeds.
    awFile written(awFileWide(folder.sub("written.bin")));
    ASSERT_EQ(written.open(result, kAwOpenWrite).code(), 0);
    EXPECT_EQ(written.write(result, "0123456789", 10, count).code(), 0);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(written.close(result).code(), 0);
    EXPECT_EQ(awReadFile(awFileWide(folder.sub("written.bin")), buffer, 10), 10);
    EXPECT_EQ(awReadFile(awFileWide(four), buffer, 10), -1);
    EXPECT_EQ(awReadFile(awFileWide(four), buffer, 0), 0);
    EXPECT_EQ(awReadFile(awFileWide(four), nullptr, 4), -1);
    EXPECT_EQ(awReadFile(awFileWide(four), buffer, -1), -1);
    EXPECT_EQ(awReadFile(four.c_str(), buffer, 4), 4);

    // Writing anew replaces the file only at close: until then, and after a
    // copy from a missing source, the old content is intact.
    const std::string kept = folder.sub("kept.txt");
    awFileWrite(kept, "old content");
    awFile replacing(awFileWide(kept));
    ASSERT_EQ(replacing.open(result, kAwOpenWrite).code(), 0);
    EXPECT_EQ(replacing.write(result, "new", 3, count).code(), 0);
    EXPECT_EQ(awFileRead(kept), "old content");
    EXPECT_EQ(replacing.close(result).code(), 0);
    EXPECT_EQ(awFileRead(kept), "new");
    EXPECT_FALSE(awCopyFile(folder.sub("absent.txt").c_str(), kept.c_str()));
    EXPECT_EQ(awFileRead(kept), "new");
    size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        leftovers += entry.path().filename().string().rfind("kept.txt.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(leftovers, 0u);

    // Read and write together update the file in place.
    awFile update(awFileWide(four));
    ASSERT_EQ(update.open(result, kAwOpenRead | kAwOpenWrite).code(), 0);
    EXPECT_EQ(update.write(result, "AB", 2, count).code(), 0);
    EXPECT_EQ(update.close(result).code(), 0);
    EXPECT_EQ(awFileRead(four), "ABcd");

    // Writing to a read-only stream, and data that cannot reach the disk at
    // the final flush, are failures (code 4), not successes.
    ASSERT_EQ(update.open(result, kAwOpenRead).code(), 0);
    EXPECT_EQ(update.write(result, "x", 1, count).code(), awFileResult::ErrIO);
    update.close(result);
    if (::access("/dev/full", W_OK) == 0) {
        awFile full(awFileWide("/dev/full"));
        ASSERT_EQ(full.open(result, kAwOpenWrite).code(), 0);
        EXPECT_EQ(full.write(result, "0123456789", 10, count).code(), 0); // still in the stream's buffer
        EXPECT_EQ(full.close(result).code(), awFileResult::ErrIO);
        EXPECT_FALSE(full.isOpen());
    }
}

TEST(AwFileTransportTest, DirectoriesListCopyMoveAndRemove)
{
    AwFileFolder folder;
    ASSERT_FALSE(folder.path.empty());
    awFileResult result;

    // Three missing levels are made in order; an existing directory succeeds at once.
    const std::string deep = folder.sub("a/b/c/");
    awFile deepFile(awFileWide(deep));
    EXPECT_EQ(deepFile.createDirectories(result).code(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.sub("a/b/c")));
    EXPECT_TRUE(deepFile.isDirectory());
    EXPECT_EQ(deepFile.createDirectories(result).code(), 0);
    awFile existing(awFileWide(folder.sub("a")));
    EXPECT_EQ(existing.createDirectory(result).code(), awFileResult::ErrFileExists);

    // Listing: sorted, with "." and "..", bare or full.
    awFileWrite(folder.sub("a/z.txt"), "z");
    awFileWrite(folder.sub("a/m.txt"), "mm");
    awFileNameArray entries;
    entries.push_back(awFileWide("stale"));
    EXPECT_EQ(existing.list(result, entries, 0).code(), 0);
    EXPECT_EQ(awFileNames(entries), (std::vector<std::string>{".", "..", "b", "m.txt", "z.txt"}));
    EXPECT_EQ(existing.list(result, entries, kAwListFullPaths).code(), 0);
    EXPECT_EQ(awFileNames(entries).back(), folder.sub("a") + "/z.txt");
    awFile empty(awFileWide(folder.sub("a/b/c")));
    EXPECT_EQ(empty.list(result, entries, 0).code(), 0);
    EXPECT_EQ(entries.size(), 2u);

    // Copying a tree, then moving a file by renaming it.
    awFile copySource(awFileWide(folder.sub("a")));
    awFile copyTarget(awFileWide(folder.sub("copy")));
    EXPECT_EQ(copySource.copyTo(result, copyTarget).code(), 0);
    EXPECT_EQ(awFileRead(folder.sub("copy/m.txt")), "mm");
    EXPECT_TRUE(std::filesystem::is_directory(folder.sub("copy/b/c")));
    EXPECT_EQ(copySource.copyTo(result, copySource).code(), awFileResult::ErrNoOverwritePermission);
    awFile moveSource(awFileWide(folder.sub("copy/z.txt")));
    awFile moveTarget(awFileWide(folder.sub("moved.txt")));
    EXPECT_EQ(moveSource.moveTo(result, moveTarget).code(), 0);
    EXPECT_EQ(awFileRead(folder.sub("moved.txt")), "z");
    EXPECT_FALSE(std::filesystem::exists(folder.sub("copy/z.txt")));
    EXPECT_EQ(moveSource.moveTo(result, moveTarget).code(), awFileResult::ErrFileDoesNotExist);

    // A file moved onto an existing directory is not renamed over it; the source stays.
    awFile onto(awFileWide(folder.sub("copy/b")));
    awFile moveBack(awFileWide(folder.sub("moved.txt")));
    EXPECT_NE(moveBack.moveTo(result, onto).code(), 0);
    EXPECT_EQ(awFileRead(folder.sub("moved.txt")), "z");
    EXPECT_TRUE(std::filesystem::is_directory(folder.sub("copy/b")));

    // A copy whose destination cannot be opened fails with 4 and leaves the source.
    awFile blocked(awFileWide(folder.sub("nowhere/x.txt")));
    EXPECT_EQ(moveBack.copyTo(result, blocked).code(), awFileResult::ErrIO);
    EXPECT_EQ(awFileRead(folder.sub("moved.txt")), "z");
    EXPECT_TRUE(awCopyFile(awFileWide(folder.sub("moved.txt")), awFileWide(folder.sub("copied.txt"))));
    EXPECT_EQ(awFileRead(folder.sub("copied.txt")), "z");
    EXPECT_FALSE(awCopyFile(awFileWide(folder.sub("absent.txt")), awFileWide(folder.sub("copied2.txt"))));

    // Removing: a non-empty directory alone is refused; the tree removal takes
    // it all but never follows a link into what the link points to.
    const std::string outside = folder.sub("outside");
    std::filesystem::create_directory(outside);
    awFileWrite(outside + "/keep.txt", "keep");
    std::filesystem::create_directory_symlink(outside, folder.sub("copy/link"));
    awFile tree(awFileWide(folder.sub("copy")));
    EXPECT_EQ(tree.remove(result, kAwRemoveResourceOnly).code(), awFileResult::ErrDirectoryNotEmpty);
    EXPECT_EQ(tree.remove(result, 0).code(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.sub("copy")));
    EXPECT_EQ(awFileRead(outside + "/keep.txt"), "keep");

    // A link cycle ends the tree copy with an error instead of running on
    // (the depth bound, or the system's own limit on links in a path).
    std::filesystem::create_directory(folder.sub("loop"));
    std::filesystem::create_directory_symlink(folder.sub("loop"), folder.sub("loop/again"));
    awFile loop(awFileWide(folder.sub("loop")));
    awFile loopCopy(awFileWide(folder.sub("loopcopy")));
    const int32_t loopCode = loop.copyTo(result, loopCopy).code();
    EXPECT_TRUE(loopCode == awFileResult::ErrPathTooLong || loopCode == awFileResult::ErrIO) << loopCode;
}

TEST(AwFileTransportTest, InformationNamesAndRegistry)
{
    AwFileFolder folder;
    ASSERT_FALSE(folder.path.empty());
    awFileResult result;

    // A size beyond 32 bits (a sparse file) and the owner and group names.
    const std::string big = folder.sub("big.bin");
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const off_t bigSize = (off_t(5) << 30) + 3;
    const bool sparse = ::ftruncate(fd, bigSize) == 0;
    ::close(fd);
    awFileInfo info;
    awFile bigFile(awFileWide(big));
    EXPECT_EQ(bigFile.getInfo(result, info, true).code(), 0);
    EXPECT_EQ(info.exists, 1);
    EXPECT_EQ(info.readable, 1);
    EXPECT_EQ(info.writable, 1);
    EXPECT_EQ(info.isFile, 1);
    EXPECT_EQ(info.isDirectory, 0);
    if (sparse) {
        EXPECT_EQ(info.size, static_cast<int64_t>(bigSize));
    }
    EXPECT_GT(info.modificationTime, 1600000000);
    EXPECT_GT(info.creationTime, 0);
    const passwd* user = ::getpwuid(::getuid());
    const group* primary = ::getgrgid(::getgid());
    EXPECT_STREQ(info.owner.text(), user != nullptr ? user->pw_name : "Unknown");
    EXPECT_STREQ(info.group.text(), primary != nullptr ? primary->gr_name : "Unknown");

    // A missing path succeeds with every flag 0; ownership of it is -1.
    awFile missing(awFileWide(folder.sub("missing")));
    EXPECT_EQ(missing.getInfo(result, info, false).code(), 0);
    EXPECT_EQ(info.exists + info.readable + info.writable + info.isDirectory + info.isFile, 0);
    EXPECT_EQ(missing.getInfo(result, info, true).code(), awFileResult::ErrOther);
    LocalFileTransport missingTransport(awFileWide(folder.sub("missing")));
    EXPECT_EQ(missingTransport.getOwnership(result, info).code(), awFileResult::ErrOther);
    EXPECT_STREQ(info.owner.text(), "Unknown");

    // Path parts at the local separator; the trailing separator of a directory.
    awWideString part;
    EXPECT_EQ(awFileUtf8(bigFile.getDirectoryPart(part)), folder.path.string() + "/");
    EXPECT_EQ(awFileUtf8(bigFile.getNamePart(part)), "big.bin");
    LocalFileTransport bare(awFileWide("name.txt"));
    EXPECT_EQ(awFileUtf8(bare.getNamePart(part)), "");
    EXPECT_EQ(awFileUtf8(bare.getDirectoryPart(part)), "");
    EXPECT_EQ(bare.getSeparator(), u'/');
    EXPECT_EQ(awFileUtf8(bare.getTransportName(part)), "LocalFileTransport");
    awFile slashed(awFileWide(folder.path.string() + "/"));
    EXPECT_TRUE(slashed.isDirectory());
    awFile root(awFileWide("/"));
    EXPECT_TRUE(root.isDirectory());

    // "file:" URLs are served by their path.
    LocalFileTransportFactory factory;
    awFileTransport* url = factory.createTransport(awFileWide("file://" + big));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(awFileUtf8(url->getPath(part)), big);
    delete url;

    // Utilities on paths.
    EXPECT_TRUE(awFileExists(awFileWide(big)));
    EXPECT_FALSE(awFileExists(awFileWide(folder.sub("missing"))));
    EXPECT_TRUE(awFileIsWritable(big.c_str()));
    EXPECT_TRUE(awPathExists((folder.path.string() + "//big.bin").c_str()));
    EXPECT_FALSE(awPathExists(folder.sub("missing").c_str()));
    const std::string accented = folder.sub("caf\xc3\xa9 \xe6\x97\xa5.mc");
    awFileWrite(accented, "1234");
    EXPECT_TRUE(awFileExists(accented.c_str()));
    EXPECT_TRUE(awPathExists(accented.c_str()));
    char four[4];
    EXPECT_EQ(awReadFile(accented.c_str(), four, 4), 4);
    EXPECT_TRUE(awCopyFile(accented.c_str(), (accented + ".copy").c_str()));
    EXPECT_EQ(awFileRead(accented + ".copy"), "1234");
    EXPECT_EQ(awGetFileInfo(result, awFileWide(big), info).code(), 0);
    EXPECT_EQ(info.exists, 1);

    // Registered factories are asked first, in order; the local factory serves the rest.
    AwFilePrefixFactory prefix;
    prefix.folder = folder.path.string();
    awFileSystem& registry = awFileSystem::instance();
    const int32_t count = registry.registerFactory(&prefix);
    EXPECT_GE(count, 1);
    awFile* served = registry.openFile("test:big.bin");
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(awFileUtf8(served->getPath(part)), big);
    delete served;
    awFileTransport* local = registry.createTransport(big.c_str());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(awFileUtf8(local->getTransportName(part)), "LocalFileTransport");
    delete local;
    EXPECT_EQ(prefix.asked, 2);
    registry.unregisterFactory(&prefix);
}
