#pragma once
// Texture files on the device, in the shape of the Direct3D 11 extension
// library's image functions: information about an image file, textures and
// shader-resource views made from one, textures saved to a file format, and
// one texture loaded into another, scaled and converted.

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/image/ImageTypes.h"

#include <cstddef>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Context;
class Device;
class Image;
class Resource;
class ShaderResourceView;

// Failures return an error code (E_FAIL for unreadable or unsupported files,
// E_INVALIDARG for bad arguments) and write a log line.
HRESULT GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info);
HRESULT GetImageInfoFromFile(const char* path, ImageInfo* info);

// The texture's kind follows the file: 1D, 2D (arrays and cubes) or 3D. A null
// load information takes every default.
HRESULT CreateTextureFromMemory(Device* device, const void* data, size_t size, const ImageLoadInfo* loadInfo,
                                Resource** texture);
HRESULT CreateTextureFromFile(Device* device, const char* path, const ImageLoadInfo* loadInfo, Resource** texture);
HRESULT CreateShaderResourceViewFromMemory(Device* device, const void* data, size_t size,
                                           const ImageLoadInfo* loadInfo, ShaderResourceView** view);
HRESULT CreateShaderResourceViewFromFile(Device* device, const char* path, const ImageLoadInfo* loadInfo,
                                         ShaderResourceView** view);
// From a decoded image.
HRESULT CreateTextureFromImage(Device* device, const Image& image, const ImageLoadInfo* loadInfo, Resource** texture);

// A one-channel picture (R8 or R16) is a grey picture: sampled or fetched,
// it reads its value in r, g and b and 1 in alpha. Its storage, copies,
// unordered access and render targets are unchanged. Other textures are
// left as they are.
void ReadOneChannelAsGrey(Resource* texture);

// Reads every subresource of a texture back into an image (through a staging
// copy unless the texture is a readable staging texture itself).
HRESULT CaptureTexture(Context* context, Resource* texture, Image& image);

// DDS keeps every level, item and the format; the other formats take the top
// level of the first item. Formats the CPU cannot convert (BC6H, BC7...) are
// converted on the GPU first.
HRESULT SaveTextureToMemory(Context* context, Resource* texture, ImageFileFormat format, std::vector<uint8_t>& file);
HRESULT SaveTextureToFile(Context* context, Resource* texture, ImageFileFormat format, const char* path);

// Loads levels and items of a 2D texture into another: scaled with the
// filter (linear by default, point on request) and converted to the
// destination's format. Destinations the GPU cannot render to (block
// compressed, staging, dynamic) are filled from the CPU after the GPU pass.
// A null load information loads every level and item the two share.
HRESULT LoadTextureFromTexture(Context* context, Resource* source, const TextureLoadInfo* loadInfo,
                               Resource* destination);

} // namespace Tessarine::Platform::Gpu
