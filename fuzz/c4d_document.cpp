// Reads whole Cinema 4D scene files into a document through the default
// host, writes what was read, reads that again and executes and clones it.
// The first byte picks the load flags; the rest is the file.
#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

std::vector<uint8_t> Collect(MemoryBlock& block)
{
    std::vector<uint8_t> bytes = GetMemoryBlockBytes(block);
    ReleaseMemoryBlock(block);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const int32_t kFlags[4] = {kLoadObjects | kLoadMaterials, 0, kLoadStopAfterHeader | kLoadObjects,
                                      kLoadStopAfterPrefs | kLoadObjects | kLoadMaterials};
    BaseDocument document;
    document.SetLoadFlags(kFlags[data[0] & 3]);
    if (!ReadDocumentFromMemory(document, data + 1, int64_t(size - 1))) return 0;
    document.Execute();
    MemoryBlock block;
    if (!WriteDocumentToMemory(document, block)) {
        ReleaseMemoryBlock(block);
        return 0;
    }
    const std::vector<uint8_t> written = Collect(block);
    BaseDocument again;
    if (ReadDocumentFromMemory(again, written.data(), int64_t(written.size()))) {
        if (BaseList2D* clone = again.Clone(0, nullptr)) delete clone;
    }
    return 0;
}
