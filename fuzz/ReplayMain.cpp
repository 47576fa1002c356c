// Replays a fuzz target's corpus without libFuzzer, so that the normal build
// and `make test` keep every fixed fault fixed: `fuzz_replay <target>
// <file or folder>...` feeds each file named on the command line, and each
// file inside a folder named there, once to the target's entry point (its
// LLVMFuzzerTestOneInput, renamed when compiled into this program). A fault shows as a crash, a sanitizer
// report (SAN=1), an allocation beyond the limit below, or a hang (ctest's
// time-out). Exits 1 when the target is unknown or no input was found, so
// that a missing corpus does not pass unnoticed.

#include "ReplayTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

// The corpus files are a few KB at most; no honest reading of one needs a
// block of this size. The faults kept here asked for hundreds of MB and more
// from headers of a few bytes.
#define TESS_REPLAY_LIMIT_MB 256
#define TESS_REPLAY_TEXT(x) TESS_REPLAY_TEXT2(x)
#define TESS_REPLAY_TEXT2(x) #x

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the limit is the sanitizer's own: a larger request is
// reported with its stack and ends the run (nothrow requests included).
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=" TESS_REPLAY_TEXT(TESS_REPLAY_LIMIT_MB) ":allocator_may_return_null=0";
}
#else
// Without the sanitizer, operator new enforces the limit itself; malloc is
// not covered (the readers allocate pixel buffers through new).
namespace {
[[noreturn]] void TooLarge(size_t size)
{
    std::fprintf(stderr, "fuzz replay: allocation of %zu bytes is beyond the %zu MB limit\n", size,
                 size_t(TESS_REPLAY_LIMIT_MB));
    std::abort();
}
void* Allocate(size_t size)
{
    if (size > size_t(TESS_REPLAY_LIMIT_MB) << 20) TooLarge(size);
    return std::malloc(size ? size : 1);
}
} // namespace

// The replacements pair malloc with free themselves; GCC's check of new
// against free does not know that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    void* p = Allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const TessFuzzReplayTarget* target = nullptr;
    for (size_t i = 0; argc > 1 && i < kTessFuzzReplayTargetCount; ++i)
        if (std::strcmp(kTessFuzzReplayTargets[i].name, argv[1]) == 0) target = &kTessFuzzReplayTargets[i];
    if (!target) {
        std::fprintf(stderr, "fuzz replay: %s: no such target; usage: fuzz_replay <target> <file or folder>...\n",
                     argc > 1 ? argv[1] : "(none)");
        return 1;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i], error))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(argv[i], error)) {
            inputs.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "fuzz replay: %s: no such file or folder\n", argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz replay: no inputs\n");
        return 1;
    }
    for (const fs::path& path : inputs) {
        // Named before it runs, so that a crash shows which input caused it.
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // An exact-size copy, so that a read past the end is caught by the
        // sanitizer build.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        target->run(copy.get(), bytes.size());
    }
    std::printf("fuzz replay: %zu inputs\n", inputs.size());
    return 0;
}
