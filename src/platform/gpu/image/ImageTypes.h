#pragma once
// Plain types of the texture-file functions: file formats, the information
// read from an image file, and the load descriptions. Shapes and numbers
// follow the Direct3D 11 extension library, so stored format numbers keep
// their meaning.

#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

// Image file formats. TGA and HDR have no number of their own in the library
// we stand in for; they take numbers it leaves free.
enum ImageFileFormat : uint32_t {
    IFF_BMP = 0, IFF_JPG = 1, IFF_TGA = 2, IFF_PNG = 3, IFF_DDS = 4, IFF_GIF = 6, IFF_WMP = 7, IFF_TIFF = 10,
    IFF_HDR = 11,
};

// "Take it from the file" / "the usual choice" in the load descriptions.
constexpr uint32_t IMAGE_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t IMAGE_FROM_FILE = 0xFFFFFFFDu;
constexpr Format FORMAT_FROM_FILE = Format(0xFFFFFFFDu);

// Filters of resampling (low bits) and mip generation.
enum ImageFilter : uint32_t {
    IMAGE_FILTER_NONE = 1, IMAGE_FILTER_POINT = 2, IMAGE_FILTER_LINEAR = 3, IMAGE_FILTER_TRIANGLE = 4,
    IMAGE_FILTER_BOX = 5,
};

struct ImageInfo {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 1;
    uint32_t ArraySize = 1; // cube maps count six per cube
    uint32_t MipLevels = 1;
    uint32_t MiscFlags = 0; // RESOURCE_MISC_TEXTURECUBE for cube maps
    Gpu::Format Format = FORMAT_UNKNOWN;
    Gpu::ResourceDimension ResourceDimension = RESOURCE_DIMENSION_TEXTURE2D;
    Gpu::ImageFileFormat ImageFileFormat = IFF_DDS;
};

// How to make a texture from a file: IMAGE_DEFAULT members take the file's
// values (mip levels: the file's for DDS, a full chain otherwise).
struct ImageLoadInfo {
    uint32_t Width = IMAGE_DEFAULT;
    uint32_t Height = IMAGE_DEFAULT;
    uint32_t Depth = IMAGE_DEFAULT;
    uint32_t FirstMipLevel = IMAGE_DEFAULT;
    uint32_t MipLevels = IMAGE_DEFAULT;
    uint32_t Usage = IMAGE_DEFAULT;
    uint32_t BindFlags = IMAGE_DEFAULT;
    uint32_t CpuAccessFlags = IMAGE_DEFAULT;
    uint32_t MiscFlags = IMAGE_DEFAULT;
    Gpu::Format Format = Gpu::Format(IMAGE_DEFAULT);
    uint32_t Filter = IMAGE_DEFAULT;
    uint32_t MipFilter = IMAGE_DEFAULT;
    ImageInfo* pSrcInfo = nullptr;
};

// Texture-to-texture copies: null boxes mean whole levels.
struct TextureLoadInfo {
    Box* pSrcBox = nullptr;
    Box* pDstBox = nullptr;
    uint32_t SrcFirstMip = 0;
    uint32_t DstFirstMip = 0;
    uint32_t NumMips = IMAGE_DEFAULT;
    uint32_t SrcFirstElement = 0;
    uint32_t DstFirstElement = 0;
    uint32_t NumElements = IMAGE_DEFAULT;
    uint32_t Filter = IMAGE_DEFAULT;
    uint32_t MipFilter = IMAGE_DEFAULT;
};

} // namespace Tessarine::Platform::Gpu
