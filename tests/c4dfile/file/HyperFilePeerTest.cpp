// The library against the independent Python writer and reader of
// tests/tools/c4d_hyperfile.py: its files read as Python wrote them, and
// Python reads what the library writes.
#include "HyperFileWalk.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

const std::string kHyperPeerTool = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_hyperfile.py ";

std::string HyperPeerRun(const std::string& args, int* status = nullptr)
{
    std::string out;
    FILE* pipe = ::popen((kHyperPeerTool + args).c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status) *status = rc;
    return out;
}

std::vector<uint8_t> HyperPeerBlockBytes(const MemoryBlock& block)
{
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    for (int32_t i = 0; GetMemoryBlockChunk(block, i, data, size) && data; ++i) bytes.insert(bytes.end(), data, data + size);
    return bytes;
}

class HyperFilePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/c4d_hyperfile_peer_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // The header line and the walk of the whole file, as Python prints it.
    static std::string LibraryDump(const std::vector<uint8_t>& bytes, HyperFile* copy, int32_t* error)
    {
        HyperFile in;
        std::vector<std::string> lines;
        if (!in.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size()))) {
            *error = in.GetError();
            return {};
        }
        const bool ok = walk::Walk(in, copy, lines, false);
        *error = ok ? in.GetError() : (in.GetError() ? in.GetError() : -1);
        std::ostringstream text;
        const char* magic = bytes.size() >= 4 ? reinterpret_cast<const char*>(bytes.data()) : "";
        text << "header " << std::string(magic, 4) << " " << in.GetFileVersion() << " " << in.GetFloatMode() << "\n";
        for (const std::string& line : lines) text << line << "\n";
        return text.str();
    }

    std::string m_dir;
};

// Every fixture Python writes (all header forms, every tag, both array
// layouts, both container forms, the arrays of older files, values that
// are only skipped) reads with the library as Python reads it.
TEST_F(HyperFilePeerTest, LibraryReadsWhatPythonWrites)
{
    for (const char* name : {"scene", "legacy_x", "legacy_y", "legacy_q"}) {
        SCOPED_TRACE(name);
        const std::string file = Path(std::string(name) + ".c4d");
        HyperPeerRun(std::string("fixture ") + name + " " + file);
        const std::vector<uint8_t> bytes = TessTest::ReadBytes(file);
        ASSERT_GT(bytes.size(), 13u);
        int32_t error = 0;
        const std::string got = LibraryDump(bytes, nullptr, &error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(got, HyperPeerRun(std::string("expect ") + name));
    }
}

// A file in the library's own layout, read and written again with the
// library's operations, comes out byte for byte; Python reads the copy as
// the library does and writes it again unchanged.
TEST_F(HyperFilePeerTest, WriteReadWriteIsByteIdentical)
{
    const std::string file = Path("scene.c4d");
    HyperPeerRun("fixture scene " + file);
    const std::vector<uint8_t> original = TessTest::ReadBytes(file);

    MemoryBlock output;
    output.flags = MemoryBlockWrite;
    HyperFile copy;
    ASSERT_TRUE(copy.OpenMemoryWrite(kHyperFileSceneIdent, output));
    int32_t error = 0;
    const std::string dump = LibraryDump(original, &copy, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(copy.GetError(), 0);
    ASSERT_TRUE(copy.Close());
    const std::vector<uint8_t> written = HyperPeerBlockBytes(output);
    EXPECT_EQ(written, original);
    ReleaseMemoryBlock(output);

    const std::string copied = Path("copy.c4d");
    TessTest::WriteBytes(copied, written);
    EXPECT_EQ(HyperPeerRun("dump " + copied), dump);
    HyperPeerRun("rewrite " + copied + " " + Path("again.c4d"));
    EXPECT_EQ(TessTest::ReadBytes(Path("again.c4d")), written);
}

// What the library writes on disk, Python reads: header, every value the
// library writes, nested chunks and containers.
TEST_F(HyperFilePeerTest, PythonReadsWhatLibraryWrites)
{
    const std::string file = Path("written.c4d");
    {
        HyperFile out;
        ASSERT_TRUE(out.OpenDisk(kHyperFileSceneIdent, file, 2));
        GeContainer inner(12);
        inner.SetString(1, GeString("inner \xe9", EncodingCodePage));
        GeContainer c(7);
        c.SetInt32(1, -9);
        c.SetFloat(2, 0.1);
        c.SetVector(3, GeVector(1, 2, 3));
        c.SetTime(4, BaseTime(5, 2));
        c.SetContainer(5, inner);
        const int16_t shorts[] = {-3, 4};
        const double reals[] = {0.25, -1e-300};
        EXPECT_TRUE(out.WriteChunkStart(4000, 2));
        EXPECT_TRUE(out.WriteReal(std::nan("")));
        EXPECT_TRUE(out.WriteString(GeString("\xc3\xa9t\xc3\xa9 \xe2\x82\xac", EncodingUtf8)));
        EXPECT_TRUE(out.WriteArray(shorts, HF_ARRAY_INT16, 2, 2));
        EXPECT_TRUE(out.WriteArray(reals, HF_ARRAY_REAL, 8, 2));
        EXPECT_TRUE(out.WriteContainer(c));
        EXPECT_TRUE(out.WriteChunkEnd());
        EXPECT_TRUE(out.Close());
    }
    int32_t error = 0;
    const std::string dump = LibraryDump(TessTest::ReadBytes(file), nullptr, &error);
    EXPECT_EQ(error, 0);
    const std::string python = HyperPeerRun("dump " + file);
    EXPECT_EQ(python, dump);
    EXPECT_NE(python.find("string 00e9007400e9002020ac\n"), std::string::npos) << python;
    EXPECT_NE(python.find("real 0\n"), std::string::npos) << python;
    EXPECT_NE(python.find("array 6 0.25 -1e-300"), std::string::npos) << python;
}

} // namespace
