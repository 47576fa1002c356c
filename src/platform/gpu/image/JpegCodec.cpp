/*
 * Converts between JPEG bytes and an Image through libjpeg, in both directions. DecodeJpeg and
 * EncodeJpeg own everything that must be released: the libjpeg object, the error manager, the
 * Image and the output buffer. ReadJpeg and WriteJpeg make the library calls that can fail under
 * their own setjmp, so an error unwinds only to them, comes back as false, and the owner still
 * runs the matching destroy call.
 */
#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace Tessarine::Platform::Gpu {

namespace {

// base has to stay the first member: libjpeg only knows a pointer to it, and OnError casts that
// pointer back to reach jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, so this logs the text and jumps to the setjmp in
// ReadJpeg or WriteJpeg.
void OnError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    GpuLog(2, "JPEG: %s", text);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Replaces the default handler, which prints warnings to stderr.
void OnMessage(j_common_ptr) {}

bool ReadJpeg(jpeg_decompress_struct& jpeg, ErrorManager& errors, const uint8_t* data, size_t size, Image& result)
{
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
    jpeg_read_header(&jpeg, TRUE);
    bool gray = jpeg.jpeg_color_space == JCS_GRAYSCALE;
    bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    // Chosen after jpeg_read_header, which sets its own default, and before decompression starts.
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so that last step is done by hand below.
    jpeg.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (jpeg.image_width > Image::kMaxDimension || jpeg.image_height > Image::kMaxDimension) {
        GpuLog(2, "JPEG: image size out of range (%u x %u)", jpeg.image_width, jpeg.image_height);
        return false;
    }
    // libjpeg fills whatever a file cut short lacks with grey, so a header of
    // a few hundred bytes could ask for the largest picture. Every block of a
    // Huffman-coded scan costs at least one bit and covers at most 32 x 32
    // pixels (sampling factors of 1 beside 4): a picture larger than that
    // cannot come from the bytes there are.
    if (uint64_t(jpeg.image_width) * jpeg.image_height > uint64_t(size) * 8 * 32 * 32) {
        GpuLog(2, "JPEG: file is too short for its image size (%u x %u)", jpeg.image_width, jpeg.image_height);
        return false;
    }
    // output_width and output_height are only computed here, so the allocation has to follow.
    jpeg_start_decompress(&jpeg);
    if (!result.Allocate2D("JPEG", gray ? FORMAT_R8_UNORM : FORMAT_R8G8B8A8_UNORM, jpeg.output_width,
                           jpeg.output_height))
        return false;
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = result.Row(jpeg.output_scanline);
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    if (cmyk) {
        // Adobe's CMYK files store the inks inverted.
        bool inverted = jpeg.saw_Adobe_marker;
        // Turns ink into light in place: each colour is scaled by the share black lets through.
        // With inverted inks, 200 and a black of 128 give 200 * 128 / 255 = 100; the plain values
        // 55 and 127 give the same.
        for (uint32_t y = 0; y < result.height; ++y) {
            uint8_t* p = result.Row(y);
            for (uint32_t x = 0; x < result.width; ++x, p += 4) {
                uint32_t k = inverted ? p[3] : 255 - p[3];
                for (int c = 0; c < 3; ++c) {
                    uint32_t ink = inverted ? p[c] : 255 - p[c];
                    p[c] = uint8_t(ink * k / 255);
                }
                p[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

bool WriteJpeg(jpeg_compress_struct& jpeg, ErrorManager& errors, const Image& image, int quality,
               unsigned char** buffer, unsigned long* size)
{
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&jpeg);
    jpeg_mem_dest(&jpeg, buffer, size);
    jpeg.image_width = image.width;
    jpeg.image_height = image.height;
    bool gray = image.format == FORMAT_R8_UNORM;
    jpeg.input_components = gray ? 1 : 4;
    jpeg.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_RGBX;
    // Derives its settings from in_color_space, so that must be set before, and quality and
    // sampling factors after, or they would be overwritten.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality >= 1 && quality <= 100 ? quality : 90, TRUE);
    // Full-resolution colour: textures have sharp colour edges.
    for (int c = 0; c < jpeg.num_components; ++c) {
        jpeg.comp_info[c].h_samp_factor = 1;
        jpeg.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.Row(jpeg.next_scanline));
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Image& image)
{
    jpeg_decompress_struct jpeg{};
    ErrorManager errors{};
    // The error manager must be in place before the object is created, since creation itself can
    // raise an error.
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    Image result;
    bool ok = ReadJpeg(jpeg, errors, data, size, result);
    jpeg_destroy_decompress(&jpeg);
    if (!ok) return false;
    result.fileFormat = IFF_JPG;
    image = std::move(result);
    return true;
}

bool EncodeJpeg(const Image& source, std::vector<uint8_t>& file, int quality)
{
    Image image;
    if (!TopLevelAs(source, source.format == FORMAT_R8_UNORM ? FORMAT_R8_UNORM : FORMAT_R8G8B8A8_UNORM, image))
        return false;
    jpeg_compress_struct jpeg{};
    ErrorManager errors{};
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    // Null makes jpeg_mem_dest allocate the buffer itself. Its final address and length are stored
    // by jpeg_finish_compress, so they are copied only when ok.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = WriteJpeg(jpeg, errors, image, quality, &buffer, &size);
    jpeg_destroy_compress(&jpeg);
    if (ok) file.assign(buffer, buffer + size);
    std::free(buffer);
    return ok;
}

} // namespace Tessarine::Platform::Gpu
