#pragma once
// CPU conversions between pixel formats: every subresource of an image read
// as RGBA floats and written back in another format, block compression
// included, plus resampling and mip generation. Formats the CPU cannot read
// or write (BC6H, BC7, integer and depth formats) are refused with a log line.

#include "platform/gpu/image/Image.h"

#include <vector>

namespace Tessarine::Platform::Gpu {

bool CanReadPixels(Format format);
bool CanWritePixels(Format format);

// One subresource (all depth slices) as RGBA floats, row 0 first.
bool ReadPixels(const Image& image, uint32_t mip, uint32_t item, std::vector<float>& rgba);
// Writes RGBA floats (width x height x depth of the subresource) into it.
bool WritePixels(Image& image, uint32_t mip, uint32_t item, const float* rgba);

// The image in another format, same shape.
bool ConvertImage(const Image& source, Format format, Image& result);

// Resamples RGBA floats of one 2D slice to a new size. Point or linear
// (bilinear, with box averaging when shrinking by more than half).
void ResampleRgba(const float* source, uint32_t width, uint32_t height, float* result, uint32_t newWidth,
                  uint32_t newHeight, bool point);

// Fills levels 1.. of every item from level 0 with a box filter (2D only).
bool GenerateMipLevels(Image& image);

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);

} // namespace Tessarine::Platform::Gpu
