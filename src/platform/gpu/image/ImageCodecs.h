#pragma once
// Image file decoders and encoders. Decoders take a whole file in memory and
// fill an image record; anything malformed or truncated is refused with a log
// line, and nothing is read outside the given bytes. Encoders write the top
// level of the first item, converted to what the file format holds (DDS keeps
// every subresource and the format as they are).

#include "platform/gpu/image/Image.h"

#include <cstddef>
#include <vector>

namespace Tessarine::Platform::Gpu {

bool DecodeDds(const uint8_t* data, size_t size, Image& image);
bool DecodePng(const uint8_t* data, size_t size, Image& image);
bool DecodeJpeg(const uint8_t* data, size_t size, Image& image);
bool DecodeBmp(const uint8_t* data, size_t size, Image& image);
// Every TGA kind (colour-mapped, true-colour and grey, plain or run-length)
// with its rows and columns placed by the header's origin bits. Without
// `record` a refusal writes no log line (for readers that keep their own).
bool DecodeTga(const uint8_t* data, size_t size, Image& image, bool record = true);
bool DecodeTiff(const uint8_t* data, size_t size, Image& image);
bool DecodeGif(const uint8_t* data, size_t size, Image& image);
bool DecodeHdr(const uint8_t* data, size_t size, Image& image);

bool EncodeDds(const Image& image, std::vector<uint8_t>& file);
bool EncodePng(const Image& image, std::vector<uint8_t>& file);
// The same file from rows held elsewhere (a mapped read-back copy), `pitch`
// bytes apart and already in one of the formats a PNG holds as they are.
bool EncodePngRows(const uint8_t* rows, size_t pitch, uint32_t width, uint32_t height, Format format,
                   std::vector<uint8_t>& file);
// 8-bit RGBA, 16-bit RGBA, 8- and 16-bit grey.
bool IsPngRowFormat(Format format);
// Quality 1..100; any other value takes 90.
bool EncodeJpeg(const Image& image, std::vector<uint8_t>& file, int quality = 90);
bool EncodeBmp(const Image& image, std::vector<uint8_t>& file);
bool EncodeTga(const Image& image, std::vector<uint8_t>& file);
bool EncodeTiff(const Image& image, std::vector<uint8_t>& file);

// The file format from the first bytes; TGA, having no signature, is taken
// when nothing else matches and its header is plausible. False when unknown.
bool DetectImageFileFormat(const uint8_t* data, size_t size, ImageFileFormat& format);

// TGA has no signature: a plausible header is all there is.
bool LooksLikeTga(const uint8_t* data, size_t size);

// Detects and decodes.
bool DecodeImage(const void* data, size_t size, Image& image);

// Writes in the given file format; false for formats that cannot be written
// (GIF, WMP, HDR) and for pixels that cannot be converted.
bool EncodeImage(const Image& image, ImageFileFormat format, std::vector<uint8_t>& file);

// The top level of the first item as 8-bit RGBA (or as the given format),
// for encoders.
bool TopLevelAs(const Image& image, Format format, Image& result);

// True when every texel of the top level of an 8-bit RGBA image is opaque.
bool IsOpaque(const Image& rgba8);

} // namespace Tessarine::Platform::Gpu
