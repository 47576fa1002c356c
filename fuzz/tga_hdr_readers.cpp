// Fuzz target: TGA and Radiance pictures, read from untrusted projects. The
// first byte picks the reader (and for TGA a caller buffer with a pitch).

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "d3d11/RadianceHdr.h"
#include "d3d11/TGALoader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
bool Quiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        Tessarine::Core::SetLogCallback(&Quiet);
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    Tessarine::Core::MemStream stream;
    stream.Open(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false);
    if (selector & 1) {
        Tessarine::D3D11::RadianceImage image;
        Tessarine::D3D11::DecodeRadianceHdr(stream, image);
        return 0;
    }
    Tessarine::D3D11::TGALoader loader;
    if (selector & 2) {
        // A caller buffer sized from the header, with a pitch of 0 to 3
        // extra bytes, as the movie readers pass one.
        if (bytes.size() < 18) return 0;
        const uint32_t width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
        if (uint64_t(width) * height > (1u << 20)) return 0;
        const uint32_t pitch = width * 4 + ((selector >> 2) & 3);
        std::vector<uint8_t> pixels(size_t(pitch) * height + 1);
        loader.Load(nullptr, stream, pixels.data(), pitch);
    } else {
        loader.Load(nullptr, stream, nullptr, 0);
    }
    return 0;
}
