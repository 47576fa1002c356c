// Loads a JPEG file given as bytes into a bitmap of the Cinema 4D file
// library, then reads, scales and saves what it loaded.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BmpSaver.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/JpgSaver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Tessarine::c4dfile;

namespace {

// The loader refuses a Huffman-coded frame its bytes cannot hold, but an
// arithmetic-coded one may spend less than a bit on a block, so a few bytes
// can honestly ask for a bitmap of 16000 x 16000 pixels. The fuzzer passes
// over arithmetic-coded frame headers that declare more than 4 M pixels.
bool DeclaresHugeFrame(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0xFF || (data[i + 1] & 0xF0) != 0xC0) continue;
        const uint8_t kind = data[i + 1] & 0x0F;
        if (kind < 9 || kind == 12) continue;
        const uint64_t height = uint64_t(data[i + 5]) << 8 | data[i + 6];
        const uint64_t width = uint64_t(data[i + 7]) << 8 | data[i + 8];
        if (width * height > (uint64_t(1) << 22)) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpgLoader loader;
    (void)loader.Identify(nullptr, data, int32_t(size > 64 ? 64 : size));
    if (DeclaresHugeFrame(data, size)) return 0;

    MemoryImageReader reader(data, int64_t(size));
    BaseBitmap bitmap;
    if (loader.LoadFrom(reader, &bitmap) != ImageResults::Ok) return 0;

    const int32_t width = bitmap.GetBitmapWidth();
    const int32_t height = bitmap.GetBitmapHeight();
    std::vector<uint8_t> row(size_t(width) * 16);
    for (const PixelMode mode : {PixelModes::ARGB, PixelModes::Grey16, PixelModes::RGBFloat})
        bitmap.ReadPixelRun(0, height - 1, width, row.data(), PixelSize(mode), mode, RunFlags::Dither, 0);

    BaseBitmap small;
    if (small.InitType(7, 5, 48, 2, 0) == ImageResults::Ok) bitmap.port->ScaleInto(small.port, 300, 1, 0, 0);

    if (int64_t(width) * height <= 256 * 256) {
        MemoryImageWriter jpeg, bmp;
        (void)JpgSaver().SaveTo(jpeg, &bitmap, 75, 0);
        (void)BmpSaver().SaveTo(bmp, &bitmap, 72);
    }
    return 0;
}
