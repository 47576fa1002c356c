// Fuzz target: bytes read as a shader cache file, checked against the text
// the corpus files were made from and against a text as long as the file
// claims, then written back and checked again.

#include "MemoryInput.h"

#include "d3d11/ShaderCache.h"

#include <cstdlib>

namespace {

const std::string kText = "technique11 T { pass P { } }\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLogs();
    using Tessarine::D3D11::ShaderCache;
    std::vector<uint8_t> bytes;
    std::string reason;
    if (ShaderCache::DecodeFile(data, size, kText, bytes, reason)) {
        const std::vector<uint8_t> again = ShaderCache::EncodeFile(kText, bytes.data(), bytes.size());
        std::vector<uint8_t> round;
        if (!ShaderCache::DecodeFile(again.data(), again.size(), kText, round, reason) || round != bytes) std::abort();
    }
    // A text of the claimed length (capped), so the later checks are reached.
    if (size >= 16) {
        uint64_t length = 0;
        for (int i = 7; i >= 0; --i) length = length << 8 | data[8 + i];
        const std::string text(size_t(length % 4096), 'x');
        ShaderCache::DecodeFile(data, size, text, bytes, reason);
    }
    return 0;
}
