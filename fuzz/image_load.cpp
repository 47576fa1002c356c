// Image files of any kind (PNG, JPEG, BMP, TGA, TIFF, GIF, HDR): detected and
// decoded; the first byte picks a decoder so that TGA, which has no
// signature, is reached as often as the others.
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/image/ImageCodecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Tessarine::Platform::Gpu;
    static const GpuLogHook quiet = SetGpuLogHook([](int, const char*) {});
    (void)quiet;
    if (size < 1) return 0;
    Image image;
    const uint8_t* file = data + 1;
    size_t length = size - 1;
    switch (data[0] % 8) {
    case 0: DecodePng(file, length, image); break;
    case 1: DecodeJpeg(file, length, image); break;
    case 2: DecodeBmp(file, length, image); break;
    case 3: DecodeTga(file, length, image); break;
    case 4: DecodeTiff(file, length, image); break;
    case 5: DecodeGif(file, length, image); break;
    case 6: DecodeHdr(file, length, image); break;
    default: DecodeImage(file, length, image); break;
    }
    return 0;
}
