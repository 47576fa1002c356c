// FLIB's support layer: lists that survive walks freeing their nodes, blocks
// that never abort on sizes the heap cannot give, search lists with their
// directory rules and move-to-front, temporary files made by mkstemp, name
// splitting, and child commands that run without a shell (refusals, pipes in
// both directions, writes to a pipe whose reader has gone).

#include "sdk/fbx/components/iff/flibFile.h"
#include "sdk/fbx/components/iff/flibList.h"
#include "sdk/fbx/components/iff/flibPipe.h"
#include "sdk/fbx/components/iff/flibSearch.h"
#include "sdk/fbx/components/iff/flibFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A fresh folder per test, removed with everything in it.
struct FlibSupportFolder {
    std::filesystem::path path;
    FlibSupportFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tess_flib_XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~FlibSupportFolder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string sub(const std::string& name) const { return (path / name).string(); }
};

void flibSupportWriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string flibSupportReadFd(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
    return text;
}

std::vector<int32_t> flibSupportValues(flibList* list)
{
    std::vector<int32_t> values;
    for (flibNode* node = flibListFirst(list); node != nullptr; node = flibNodeNext(node))
        values.push_back(node->value);
    return values;
}

std::vector<std::string> flibSupportNames(flibSearchList* list)
{
    std::vector<std::string> names;
    for (flibNode* node = flibListFirst(&list->entries); node != nullptr; node = flibNodeNext(node))
        names.emplace_back(node->name);
    return names;
}

bool flibSupportFreeVisited(flibNode* node, void*)
{
    flibNodeUnlinkFree(node);
    return false;
}

bool flibSupportAboveTwo(flibNode* node, void*) { return node->value > 2; }

// Restores the search list and option word a test changes.
struct FlibSupportSearchGuard {
    flibSearchList* previous = flibSwapSearchList(nullptr);
    bool moveToFront = flibMoveToFront();
    ~FlibSupportSearchGuard()
    {
        flibUseSearchList(previous);
        flibSetMoveToFront(moveToFront);
    }
};

} // namespace

TEST(FlibSupportList, OrderingMovesAndAppends)
{
    flibList list;
    flibListInit(&list);
    EXPECT_TRUE(flibListIsEmpty(&list));
    EXPECT_EQ(flibListFirst(&list), nullptr);

    flibNode* nodes[4];
    for (int32_t i = 0; i < 4; ++i) {
        nodes[i] = flibNodeNew(i == 0 ? "zero" : nullptr, i + 1, sizeof(flibNode));
        flibListAddTail(&list, nodes[i]);
    }
    EXPECT_EQ(flibSupportValues(&list), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_STREQ(flibListFirst(&list)->name, "zero");
    flibListAddHead(&list, nodes[2]);
    EXPECT_EQ(flibSupportValues(&list), (std::vector<int32_t>{3, 1, 2, 4}));
    flibListAddTail(&list, nodes[2]);
    flibNodeInsertAfter(nodes[0], nodes[3]);
    EXPECT_EQ(flibSupportValues(&list), (std::vector<int32_t>{1, 4, 2, 3}));

    EXPECT_EQ(flibListFind(&list, flibSupportAboveTwo, nullptr)->value, 4);
    EXPECT_EQ(flibListFindBack(&list, flibSupportAboveTwo, nullptr)->value, 3);
    EXPECT_EQ(flibListFindLast(&list, flibSupportAboveTwo, nullptr)->value, 3);
    EXPECT_EQ(flibListFindLastBack(&list, flibSupportAboveTwo, nullptr)->value, 4);
    EXPECT_EQ(flibFindEntry(&list, 2), nodes[1]);

    // Appending onto itself or from an empty list changes nothing.
    flibListAppendList(&list, &list);
    flibList empty;
    flibListInit(&empty);
    flibListAppendList(&list, &empty);
    EXPECT_EQ(flibSupportValues(&list), (std::vector<int32_t>{1, 4, 2, 3}));
    EXPECT_TRUE(flibListIsEmpty(&empty));

    // A destination that was never initialised is initialised; the source ends empty.
    flibList target{};
    target.head.successor = nullptr;
    flibListAppendList(&target, &list);
    EXPECT_TRUE(flibListIsEmpty(&list));
    EXPECT_EQ(flibSupportValues(&target), (std::vector<int32_t>{1, 4, 2, 3}));

    // Entries by key.
    flibSetError(0);
    EXPECT_EQ(flibHasEntry(&target, 4), flibErrNotSupported);
    EXPECT_EQ(flibRemoveEntry(&target, 4), 0);
    EXPECT_EQ(flibHasEntry(&target, 4), flibErrEntry);
    EXPECT_EQ(flibRemoveEntry(&target, 4), flibErrEntry);
    EXPECT_EQ(flibGetError(), flibErrEntry);
    EXPECT_EQ(flibNotSupported(), flibErrNotSupported);

    // A walk that frees every node it visits empties the list.
    EXPECT_EQ(flibListFind(&target, flibSupportFreeVisited, nullptr), nullptr);
    EXPECT_TRUE(flibListIsEmpty(&target));
    flibListFreeAll(&target);
}

TEST(FlibSupportList, BlocksKeepRefuseAndFree)
{
    flibList memory;
    flibListInit(&memory);

    auto* bytes = static_cast<char*>(flibBlockAlloc(16, &memory));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "0123456789abcdef", 16);
    EXPECT_EQ(flibBlockSize(bytes), 16u);
    EXPECT_EQ(flibListFirst(&memory), flibBlockNode(bytes));
    EXPECT_EQ(flibBlockFromNode(flibBlockNode(bytes)), bytes);

    // Ensure keeps a large enough block; Grow and Realloc keep the content.
    EXPECT_EQ(flibBlockEnsure(bytes, 8, &memory), bytes);
    EXPECT_EQ(flibBlockGrow(bytes, 16, &memory), bytes);
    bytes = static_cast<char*>(flibBlockRealloc(bytes, 4096, &memory));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "0123456789abcdef", 16), 0);
    EXPECT_EQ(flibBlockSize(bytes), 4096u);

    auto* zeroed = static_cast<unsigned char*>(flibBlockAllocZeroed(64, &memory));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0);
    auto* record = static_cast<flibNode*>(flibBlockAllocRecord(48, nullptr, 7, "entry"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value, 7);
    EXPECT_STREQ(record->name, "entry");
    flibNodeUnlinkClear(record);
    flibBlockFree(record);

    // Sizes the heap cannot give fail with error 33 instead of ending the
    // process (AddressSanitizer reports a request the heap refuses, so only
    // sizes refused before the heap is asked run under it).
    std::vector<size_t> sizes = {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 8};
#if !defined(__SANITIZE_ADDRESS__)
    sizes.push_back(std::numeric_limits<size_t>::max() / 2);
#endif
    for (size_t size : sizes) {
        flibSetError(0);
        EXPECT_EQ(flibBlockAlloc(size, &memory), nullptr) << size;
        EXPECT_EQ(flibGetError(), flibErrMemory) << size;
    }
    // A failed resize frees the old block (nothing is left in the list for it).
    void* doomed = flibBlockAlloc(32, nullptr);
    flibSetError(0);
    EXPECT_EQ(flibBlockRealloc(doomed, std::numeric_limits<size_t>::max() - 4, &memory), nullptr);
    EXPECT_EQ(flibGetError(), flibErrMemory);

    // Size 0 gives none (and frees what was given).
    EXPECT_EQ(flibBlockAlloc(0, &memory), nullptr);
    void* gone = flibBlockAlloc(8, &memory);
    EXPECT_EQ(flibBlockRealloc(gone, 0, &memory), nullptr);

    // Moving a block out of the list and back to its end.
    flibBlockMove(zeroed, nullptr);
    EXPECT_NE(flibListFirst(&memory), flibBlockNode(zeroed));
    flibBlockMove(zeroed, &memory);
    EXPECT_EQ(flibListLast(&memory), flibBlockNode(zeroed));

    // Ensure with a larger size gives a fresh block; the list frees everything left.
    void* fresh = flibBlockEnsure(bytes, 8192, &memory);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(flibBlockSize(fresh), 8192u);
    flibListFreeAll(&memory);
    EXPECT_TRUE(flibListIsEmpty(&memory));
}

TEST(FlibSupportSearch, DirectoriesAreNormalisedAndBounded)
{
    flibSearchList* list = flibNewSearchList("a//;b\t\\dir\\;;c/sub");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->flags & kFlibSearchListNotOwned, kFlibSearchListNotOwned);
    EXPECT_EQ(flibSupportNames(list), (std::vector<std::string>{"a/", "b/", "\\dir\\/", "c/sub/"}));

    // 259 characters fit with their slash, 260 do not; 259 plus a slash is kept.
    flibSetError(0);
    flibSearchListAdd(list, std::string(259, 'x').c_str());
    flibSearchListAdd(list, (std::string(259, 'y') + "/").c_str());
    flibSearchListAdd(list, std::string(260, 'z').c_str());
    EXPECT_EQ(flibGetError(), flibErrSystem);
    EXPECT_EQ(errno, ENAMETOOLONG);
    std::vector<std::string> names = flibSupportNames(list);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[4], std::string(259, 'x') + "/");
    EXPECT_EQ(names[5], std::string(259, 'y') + "/");
    flibFreeSearchList(list);
}

TEST(FlibSupportSearch, FindsAlongTheListAndMovesToFront)
{
    FlibSupportFolder folder;
    ASSERT_FALSE(folder.path.empty());
    FlibSupportSearchGuard guard;
    for (const char* name : {"one", "two", "three"}) std::filesystem::create_directory(folder.sub(name));
    flibSupportWriteFile(folder.sub("three/data.mc"), "x");
    std::filesystem::create_directory(folder.sub("two/data.mc")); // a directory is never a match

    // Without a current list a relative name is tested as given.
    EXPECT_EQ(flibFindFile("no-such-file-here", "r"), nullptr);
    const char* given = flibFindFile(folder.sub("three/data.mc").c_str(), "r");
    ASSERT_NE(given, nullptr);
    EXPECT_STREQ(given, "");

    std::string text = folder.sub("one") + ";" + folder.sub("two") + ";" + folder.sub("three");
    flibSetSearchPath(text.c_str());
    flibSetMoveToFront(false);
    const char* found = flibFindFile("data.mc", "r");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), folder.sub("three") + "/");
    EXPECT_EQ(flibSupportNames(flibCurrentSearchList()).front(), folder.sub("one") + "/");

    flibSetMoveToFront(true);
    ASSERT_NE(flibFindFile("data.mc", "r"), nullptr);
    EXPECT_EQ(flibSupportNames(flibCurrentSearchList()).front(), folder.sub("three") + "/");

    // Absolute names, names starting with '0', '\' or a drive are never searched.
    for (const char* name : {"/data.mc", "0data.mc", "\\data.mc", "c:data.mc"})
        EXPECT_EQ(flibFindFile(name, "r"), nullptr) << name;
    EXPECT_EQ(flibFindFile("missing.mc", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);

    // Bad arguments.
    flibSetError(0);
    EXPECT_EQ(flibFindFile("", "r"), nullptr);
    EXPECT_EQ(flibGetError(), flibErrNoName);
    EXPECT_EQ(flibFindFile("data.mc", "w"), nullptr);
    EXPECT_EQ(flibGetError(), flibErrArguments);

    // Adding extends the current list; stat ignores a trailing slash.
    flibAddSearchPath(folder.path.c_str());
    EXPECT_EQ(flibSupportNames(flibCurrentSearchList()).size(), 4u);
    struct stat status;
    EXPECT_EQ(flibStat((folder.sub("one") + "/").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST(FlibSupportTemp, MkstempMakesPrivateDistinctFiles)
{
    char first[kFlibNameBufferSize];
    char second[kFlibNameBufferSize];
    int fd = flibTempOpen(first, sizeof first, "floc");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(flibTempName(second, sizeof second, "floc"));
    EXPECT_STRNE(first, second);
    std::string expectedStart = std::string(flibTempDirectory()) + "/floc";
    EXPECT_EQ(std::string(first).rfind(expectedStart, 0), 0u) << first;

    // The file exists already when its name is handed out, readable by the owner only.
    struct stat status;
    ASSERT_EQ(::stat(second, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    ::unlink(first);
    ::unlink(second);

    // A buffer too small, or a prefix that names another folder, is refused.
    char tiny[8];
    flibSetError(0);
    EXPECT_EQ(flibTempOpen(tiny, sizeof tiny, "floc"), -1);
    EXPECT_EQ(flibGetError(), flibErrSystem);
    EXPECT_EQ(flibTempOpen(first, sizeof first, "../escape"), -1);
}

TEST(FlibSupportNames, SplitAndComponents)
{
    struct Row {
        const char* path;
        const char* base;
        const char* extension;
        const char* frame;
    };
    const Row rows[] = {
            {"/cache/ball.mc.0042", "ball", "mc", "0042"},
            {"C:\\cache\\ball.0042.mc", "ball", "mc", "0042"},
            {"shot.iff.-12", "shot", "iff", "-12"},
            {"a.b.c", "a.b", "c", ""},
            {"plain", "plain", "", ""},
            {"dir/.hidden", "", "hidden", ""},
            {"range.1,5.tif", "range", "tif", "1,5"},
    };
    for (const Row& row : rows) {
        char base[kFlibMaxSplitName + 1];
        char extension[kFlibMaxSplitName + 1];
        char frame[kFlibMaxSplitName + 1];
        flibSplitName(row.path, base, extension, frame);
        EXPECT_STREQ(base, row.base) << row.path;
        EXPECT_STREQ(extension, row.extension) << row.path;
        EXPECT_STREQ(frame, row.frame) << row.path;
    }
    char base[kFlibMaxSplitName + 1];
    flibSplitName(std::string(600, 'n').c_str(), base, nullptr, nullptr);
    EXPECT_EQ(std::strlen(base), kFlibMaxSplitName);

    struct ComponentRow {
        const char* name;
        int expected;
    };
    const ComponentRow components[] = {{"data.Z", 1}, {"data.Z.1", 1},    {"data.Z,rest", 1},     {"data.Zip", 0},
                                       {"dataZ", 0},  {"|cat data.Z", 0}, {"pipe:cat data.Z", 0}, {"a.Z/b.txt", 0}};
    for (const ComponentRow& row : components) EXPECT_EQ(flibHasComponent(row.name, "Z"), row.expected) << row.name;
}

TEST(FlibSupportEnvironment, GraphProjectAndDriversText)
{
    flibSetGraphProject("/graph", "/project");
    const char* project = nullptr;
    EXPECT_STREQ(flibGetGraph(&project), "/graph");
    EXPECT_STREQ(project, "/project");
    EXPECT_STREQ(std::getenv("GRAPH"), "/graph");
    EXPECT_STREQ(std::getenv("PROJ"), "/project");

    char text[4096];
    ASSERT_TRUE(flibDriversPath(text, sizeof text, "drivers"));
    EXPECT_NE(std::strstr(text, " /graph/flib/drivers "), nullptr) << text;
    EXPECT_NE(std::strstr(text, "/usr/local/spi/lib/drivers"), nullptr) << text;
    EXPECT_FALSE(flibDriversPath(text, 16, "drivers"));

    // A driver prefix over 517 characters is refused; an unknown driver is not found.
    flibSetError(0);
    EXPECT_EQ(flibFindDriver(std::string(518, 'd').c_str()), nullptr);
    EXPECT_EQ(flibGetError(), flibErrSystem);
    EXPECT_EQ(flibFindDriver("tess-no-such-driver"), nullptr);
}

TEST(FlibSupportPipe, CommandsNeverReachAShell)
{
    FlibSupportFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string marker = folder.sub("ran");
    // Each of these would create the marker through a shell; all are refused
    // or run as plain argument vectors.
    const std::string refused[] = {
            "touch " + marker + " > " + folder.sub("out"),
            "echo x | touch " + marker,
            "touch " + marker + " < /dev/null",
            "touch " + marker + " " + std::string(flibMaxCommandLine, 'a'),
            "",
            "   ",
    };
    for (const std::string& command : refused) {
        flibSetError(0);
        EXPECT_EQ(flibSpawn(command.c_str(), -1, -1), -1) << command;
        EXPECT_EQ(flibGetError(), flibErrSystem) << command;
        flibPipeEnd end;
        EXPECT_FALSE(flibPipeStart(command.c_str(), "r", -1, end)) << command;
        EXPECT_EQ(end.fd, -1);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(flibSpawn(nullptr, -1, -1), -1);

    // Shell syntax reaches the program as literal words.
    flibPipeEnd end;
    std::string literal = "echo $HOME;touch " + marker + " `id` &&";
    ASSERT_TRUE(flibPipeStart(literal.c_str(), "r", -1, end));
    EXPECT_EQ(flibSupportReadFd(end.fd), "$HOME;touch " + marker + " `id` &&\n");
    ::close(end.fd);
    EXPECT_EQ(flibWaitChildStatus(end.child), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));

    // A program that is not found fails at once with error 40.
    flibSetError(0);
    EXPECT_FALSE(flibPipeStart("tess-no-such-program-xyz", "r", -1, end));
    EXPECT_EQ(flibGetError(), flibErrSystem);
    EXPECT_EQ(flibSystem("tess-no-such-program-xyz"), -1);
    EXPECT_EQ(flibSystem("true"), 0);
    EXPECT_EQ(flibSystem("false"), 0);
}

TEST(FlibSupportPipe, PipesInBothDirections)
{
    FlibSupportFolder folder;
    ASSERT_FALSE(folder.path.empty());

    // Reading: the command's output, with a file fed as its input.
    flibSupportWriteFile(folder.sub("in.txt"), "fed through\n");
    int input = ::open(folder.sub("in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    flibPipeEnd reader;
    ASSERT_TRUE(flibPipeStart("cat", "r", input, reader));
    ::close(input);
    EXPECT_NE(::fcntl(reader.fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(flibSupportReadFd(reader.fd), "fed through\n");
    ::close(reader.fd);
    EXPECT_EQ(flibWaitChildStatus(reader.child), 0);

    // Writing: the command's input, its output into a file; complete once it ended.
    int output = ::open(folder.sub("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(output, 0);
    flibPipeEnd writer;
    ASSERT_TRUE(flibPipeStart("cat", "w", output, writer));
    ::close(output);
    EXPECT_EQ(flibPipeWrite(writer.fd, "written\n", 8), 8);
    ::close(writer.fd);
    EXPECT_EQ(flibWaitChildStatus(writer.child), 0);
    std::ifstream in(folder.sub("out.txt"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "written");

    // A reader that has gone: the write fails with EPIPE and the process lives on.
    flibPipeEnd gone;
    ASSERT_TRUE(flibPipeStart("true", "w", -1, gone));
    EXPECT_EQ(flibWaitChildStatus(gone.child), 0);
    std::string block(65536, 'x');
    ssize_t written = 0;
    for (int i = 0; i < 4 && written >= 0; ++i) written = flibPipeWrite(gone.fd, block.data(), block.size());
    EXPECT_EQ(written, -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(gone.fd);
}

namespace {

std::string flibSupportReadHandle(flibFile* handle)
{
    std::string text;
    char buffer[64];
    int32_t count;
    while ((count = flibRead(handle, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(count));
    return text;
}

} // namespace

TEST(FlibSupportPipe, HandlesOpenCommandsOnlyWhenAllowed)
{
    FlibSupportFolder folder;
    ASSERT_FALSE(folder.path.empty());

    // Reading a command's output through a handle, in both spellings.
    for (const char* name : {"pipe:echo piped words", "|echo piped words"}) {
        flibFile* handle = flibOpen(name, "r", flibNameAllowKinds);
        ASSERT_NE(handle, nullptr) << name;
        EXPECT_EQ(flibSupportReadHandle(handle), "piped words\n") << name;
        EXPECT_EQ(flibClose(handle), 0) << name;
    }

    // Writing into a command: the file is complete when the close returns.
    const std::string written = folder.sub("written.txt");
    const std::string command = "pipe:dd status=none of=" + written;
    flibFile* writer = flibOpen(command.c_str(), "w", flibNameAllowKinds);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(flibWrite(writer, "through dd\n", 11), 11);
    EXPECT_EQ(flibClose(writer), 0);
    std::ifstream in(written);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "through dd");

    // A command that is not there, and a command without output, leave no handle.
    flibSetError(0);
    EXPECT_EQ(flibOpen("pipe:tess-no-such-program-xyz", "r", flibNameAllowKinds), nullptr);
    EXPECT_EQ(flibGetError(), flibErrSystem);
    EXPECT_EQ(flibOpen("pipe:true", "r", flibNameAllowKinds), nullptr);

    // Without the caller's flag the same names are plain files: nothing runs.
    const std::string marker = folder.sub("ran");
    for (const std::string& name : {"pipe:touch " + marker, "|touch " + marker}) {
        EXPECT_EQ(flibOpen(name.c_str(), "r"), nullptr) << name;
        EXPECT_FALSE(std::filesystem::exists(marker)) << name;
    }
}

TEST(FlibSupportPipe, CompressedInputIsFilteredOnlyWhenAllowed)
{
    FlibSupportFolder folder;
    ASSERT_FALSE(folder.path.empty());
    if (::access("/usr/bin/zcat", X_OK) != 0 && ::access("/bin/zcat", X_OK) != 0) GTEST_SKIP() << "zcat missing";
    // "hi\n" in the LZW format of compress: header, then three 9-bit codes.
    const std::string packed("\x1f\x9d\x90\x68\xd2\x28\x00", 7);
    const std::string path = folder.sub("hi.Z");
    flibSupportWriteFile(path, packed);

    flibFile* filtered = flibOpen(path.c_str(), "r", flibNameAllowFilters);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(flibSupportReadHandle(filtered), "hi\n");
    EXPECT_EQ(flibClose(filtered), 0);

    flibFile* plain = flibOpen(path.c_str(), "r");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(flibSupportReadHandle(plain), packed);
    EXPECT_EQ(flibClose(plain), 0);
}
