// Reads an XLIFF language file given as bytes into a French table, looks up
// every entry, writes the table out again and reads that back: the second
// read must give the same entries.
#include "sdk/fbx/core/FbxXliff.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// The process id keeps fuzzers running side by side off each other's files; within one process,
// each input reuses the same two names.
std::string TempPath(const char* suffix) { return "/tmp/fuzz_fbx_xliff_" + std::to_string(::getpid()) + suffix; }

bool WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // Buffered bytes may only fail to reach the disk at fclose, so its result counts too, and it
    // runs first so that a short write still closes the file.
    return std::fclose(file) == 0 && written;
}

using Entries = std::vector<std::tuple<std::string, std::string, std::string>>;

Entries ListEntries(const FbxXliffLanguage* table)
{
    Entries out;
    FbxText id, source, target;
    for (int i = 0; table->GetEntry(i, &id, &source, &target); ++i) {
        out.emplace_back(id.GetChars(), source.GetChars(), target.GetChars());
        // This checks only that the id is found, not that the text equals the listed target.
        if (!table->HasText(id.GetChars()) || table->GetText(id.GetChars(), nullptr) == nullptr) std::abort();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = TempPath(".xlf");
    const std::string output = TempPath("-out.xlf");
    if (!WriteAll(input, data, size)) return 0;
    if (FbxXliffLanguage* table = FbxXliffLanguage::Load("fr", input.c_str())) {
        const Entries first = ListEntries(table);
        if (FbxXliffLanguage::WriteXliff(table, output.c_str())) {
            FbxXliffLanguage* again = FbxXliffLanguage::Load("fr", output.c_str());
            // A refused write is tolerated, but a written file must load again with equal count,
            // order and strings.
            if (!again || ListEntries(again) != first) std::abort();
            FbxXliffLanguage::Destroy(again);
        }
        FbxXliffLanguage::Destroy(table);
    }
    std::remove(input.c_str());
    // When the load or the write was refused, this file may not exist; the failed removal is
    // ignored.
    std::remove(output.c_str());
    return 0;
}
