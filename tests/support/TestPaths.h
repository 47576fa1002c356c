#pragma once
// Where the test and benchmark programs find what lies outside them: the
// checkout's folders and the programs the tests run. The build writes these
// into test-paths.txt beside the programs (<build>/tests/, <build>/bench/),
// one key=value line each, and they are read here at run time: no path of the
// checkout is compiled into a test, so a clone in another folder compiles the
// same objects and ccache shares them.
//
//   std::ifstream in(TessTest::TestDataDir() + "/player/quad.script");
//   ShellOutput("ldd " + TessTest::PlayerProgram());
//
// An environment variable named as the key, when set and not empty, wins over
// the file (for a test program run from a copy elsewhere):
//   TESS_PLAYER_PROGRAM=/opt/tessarine/tessarine-player /tmp/player_tests
// A key found nowhere aborts the program with a message naming the key and
// the file, rather than letting a test run with an empty path.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace TessTest {

namespace TestPathsDetail {

[[noreturn]] inline void Fail(const std::string& message)
{
    std::fprintf(stderr, "test paths: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// test-paths.txt in the running program's folder.
inline std::string PathsFile()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) Fail("cannot read /proc/self/exe: " + error.message());
    return (program.parent_path() / "test-paths.txt").string();
}

inline std::string Lookup(std::string_view key)
{
    const std::string name(key);
    if (const char* value = std::getenv(name.c_str()); value && *value) return value;
    const std::string file = PathsFile();
    std::ifstream in(file);
    if (!in) Fail(name + " not found in " + file + " (the file cannot be read)");
    const std::string prefix = name + "=";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        if (line.size() == prefix.size()) Fail(name + " is empty in " + file);
        return line.substr(prefix.size());
    }
    Fail(name + " not found in " + file);
}

// A key as a template argument: each key's path is looked up once, on first use.
template <size_t N>
struct Key {
    constexpr Key(const char (&text)[N]) { std::copy_n(text, N, name); }
    char name[N];
};

template <Key key>
const std::string& Kept()
{
    static const std::string path = Lookup(key.name);
    return path;
}

} // namespace TestPathsDetail

// The checkout's root folder.
inline const std::string& SourceDir() { return TestPathsDetail::Kept<"TESS_SOURCE_DIR">(); }
// tests/data of the checkout.
inline const std::string& TestDataDir() { return TestPathsDetail::Kept<"TESS_TEST_DATA_DIR">(); }
// The corpus of files other programs wrote (the CMake setting
// TESS_CORPUS_DIR, ../shared/corpus beside the checkout by default); it may
// be absent: a test that needs it skips with a message.
inline const std::string& CorpusDir() { return TestPathsDetail::Kept<"TESS_CORPUS_DIR">(); }
// The built player (tessarine-player); the other programs lie beside it.
inline const std::string& PlayerProgram() { return TestPathsDetail::Kept<"TESS_PLAYER_PROGRAM">(); }
// The built movie encoder (tessarine-encoder).
inline const std::string& EncoderProgram() { return TestPathsDetail::Kept<"TESS_ENCODER_PROGRAM">(); }
// The stand-in encoder that reads shared-memory video records (tests/tools/ShmVideoReader.cpp).
inline const std::string& ShmVideoReader() { return TestPathsDetail::Kept<"TESS_SHM_VIDEO_READER">(); }
// The benchmarks' effect sources (bench/shaders).
inline const std::string& BenchShaderDir() { return TestPathsDetail::Kept<"TESS_BENCH_SHADER_DIR">(); }

} // namespace TessTest
