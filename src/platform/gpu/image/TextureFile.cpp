/*
 * Moves pictures between files, CPU images and GPU textures, in both directions. For loading, the
 * functions that take a path read the bytes and pass them to their memory counterparts, which
 * decode them into an Image; ApplyLoadInfo reshapes it and CreateTextureFromImage uploads the
 * result. For saving, CaptureTexture reads a texture back, through a staging copy if need be, and
 * SaveTextureToMemory encodes it, after a GPU conversion for 2D formats the CPU cannot read.
 * Nothing is kept between calls. Loading needs only the device, while capturing and saving need
 * the context.
 */
#include "platform/gpu/image/TextureFile.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlFunctions.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/ImageCodecs.h"
#include "platform/gpu/image/PixelConvert.h"

#include <cstdio>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// Takes the size by seeking to the end, then reads everything in one go; a short read counts as
// failure. An empty file succeeds with no bytes and is left for the decoder to refuse.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    if (!path) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        GpuLog(2, "Image: cannot open %s", path);
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // A failed seek becomes size -1, so one test below covers both calls and the resize never sees
    // a negative size.
    long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) GpuLog(2, "Image: cannot read %s", path);
    return ok;
}

// 0 counts as given; only the two marker values mean that the caller left the choice open.
bool Given(uint32_t value) { return value != IMAGE_DEFAULT && value != IMAGE_FROM_FILE; }

// The image reshaped as the load information asks: first level, size,
// format and level count.
bool ApplyLoadInfo(const Image& source, const ImageLoadInfo& load, Image& result)
{
    // Works on a copy, since the picture may be converted in place below while the caller's must
    // stay as it is.
    Image image = source;
    uint32_t first = Given(load.FirstMipLevel) ? load.FirstMipLevel : 0;
    if (first >= image.mipLevels) {
        GpuLog(2, "Image: first mip level %u of %u", first, image.mipLevels);
        return false;
    }
    // A requested size counts as resizing only if it differs from the first level's own size, so
    // asking for the size already there costs no filtering. The shift can reach 0 on the short
    // side and is raised to 1: level 7 of 256 x 64 is 2 x 1.
    bool sized = (Given(load.Width) && load.Width != (image.width >> first ? image.width >> first : 1)) ||
                 (Given(load.Height) && load.Height != (image.height >> first ? image.height >> first : 1));
    // Settled before the image is turned into a working format below, so that a picture loaded
    // without a requested format ends up in its own again.
    Format format = load.Format != Format(IMAGE_DEFAULT) && load.Format != FORMAT_FROM_FILE ? load.Format : image.format;
    uint32_t width = image.width >> first ? image.width >> first : 1;
    uint32_t height = image.height >> first ? image.height >> first : 1;
    uint32_t depth = image.depth >> first ? image.depth >> first : 1;
    if (sized) {
        if (image.dimension == RESOURCE_DIMENSION_TEXTURE3D) {
            GpuLog(2, "Image: volumes are loaded at their own size");
            return false;
        }
        // A side not given keeps its length; the proportions are not preserved. 512 x 256 with
        // only Width 128 becomes 128 x 256.
        width = Given(load.Width) ? load.Width : width;
        height = Given(load.Height) ? load.Height : height;
    }
    uint32_t full = Image::FullMipCount(width, height, depth);
    uint32_t kept = image.mipLevels - first;
    uint32_t levels;
    // IMAGE_FROM_FILE takes the levels left in the file. 0 or IMAGE_DEFAULT does the same if there
    // are several, but gives a lone level the full chain. A file with 4 levels read from level 1
    // thus has 3, and one with a single level gets them all. The count is settled before a resize
    // sets kept to 1, so a resized picture keeps its number of levels, up to what the new size
    // allows.
    if (load.MipLevels == IMAGE_FROM_FILE) levels = kept;
    else if (load.MipLevels == IMAGE_DEFAULT || load.MipLevels == 0) levels = kept > 1 ? kept : full;
    else levels = load.MipLevels;
    if (levels > full) levels = full;
    if (sized) kept = 1; // levels below are made again from the new top

    // Work in a format the CPU can filter when anything must be computed.
    bool compute = sized || levels > kept;
    // Formats the CPU cannot write pixel by pixel are worked on as floats. If nothing has to be
    // computed, the data keeps its format and is copied without loss.
    Format work = compute && !CanWritePixels(image.format) ? FORMAT_R32G32B32A32_FLOAT : image.format;
    if (work != image.format && !ConvertImage(image, work, image)) return false;

    Image shaped;
    if (!shaped.Allocate("Image", image.dimension, image.format, width, height, depth, image.arraySize, levels,
                         image.cube))
        return false;
    std::vector<float> rgba, scaled;
    for (uint32_t item = 0; item < image.arraySize; ++item) {
        // With a resize kept is 1, so the loop body runs for the top level alone, which is why
        // that branch writes level 0.
        for (uint32_t mip = 0; mip < levels && mip < kept; ++mip) {
            if (sized) {
                const ImageSubresource& s = image.Sub(first, item);
                if (!ReadPixels(image, first, item, rgba)) return false;
                // Four floats per pixel. The product is formed in size_t, so that large pictures
                // do not overflow 32 bits.
                scaled.assign(size_t(width) * height * 4, 0.0f);
                ResampleRgba(rgba.data(), s.width, s.height, scaled.data(), width, height,
                             load.Filter != IMAGE_DEFAULT && (load.Filter & 0xFF) <= IMAGE_FILTER_POINT);
                if (!WritePixels(shaped, 0, item, scaled.data())) return false;
            } else {
                // Levels move up by first: with first 2, level 2 of the file becomes level 0. Both
                // have the same size and format, so the bytes fit as they are.
                std::memcpy(shaped.Data(mip, item), image.Data(first + mip, item), shaped.Sub(mip, item).size);
            }
        }
    }
    if (levels > kept) {
        // Make the missing levels from the top one.
        Image chain = shaped;
        // The chain is made in a copy, and only the levels from kept on are taken from it: with 3
        // kept out of 9, levels 3 to 8. Those the file brought stay as they were.
        if (!GenerateMipLevels(chain)) return false;
        for (uint32_t item = 0; item < image.arraySize; ++item)
            for (uint32_t mip = kept; mip < levels; ++mip)
                std::memcpy(shaped.Data(mip, item), chain.Data(mip, item), shaped.Sub(mip, item).size);
    }
    shaped.fileFormat = source.fileFormat;
    // The requested format comes last, so that scaling and mip levels were computed in the working
    // format and not from pixels already reduced to the final one.
    if (shaped.format != format && !ConvertImage(shaped, format, shaped)) return false;
    result = std::move(shaped);
    return true;
}

// A staging twin of the texture for reading.
HRESULT MakeStaging(Device* device, Texture* texture, Texture** staging)
{
    // Stays the result for a resource that is none of the three texture types. On success the
    // caller owns the staging texture and has to release it.
    HRESULT hr = E_INVALIDARG;
    if (texture->GetType() == RESOURCE_DIMENSION_TEXTURE2D) {
        Texture2DDesc desc;
        static_cast<Texture2D*>(texture)->GetDesc(&desc);
        desc.Usage = USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = CPU_ACCESS_READ;
        // Without the cube flag the faces are ordinary array items in the same order, so
        // subresource numbers match those of the original.
        desc.MiscFlags = 0;
        Texture2D* t = nullptr;
        hr = device->CreateTexture2D(&desc, nullptr, &t);
        *staging = t;
    } else if (texture->GetType() == RESOURCE_DIMENSION_TEXTURE1D) {
        Texture1DDesc desc;
        static_cast<Texture1D*>(texture)->GetDesc(&desc);
        desc.Usage = USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        Texture1D* t = nullptr;
        hr = device->CreateTexture1D(&desc, nullptr, &t);
        *staging = t;
    } else if (texture->GetType() == RESOURCE_DIMENSION_TEXTURE3D) {
        Texture3DDesc desc;
        static_cast<Texture3D*>(texture)->GetDesc(&desc);
        desc.Usage = USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        Texture3D* t = nullptr;
        hr = device->CreateTexture3D(&desc, nullptr, &t);
        *staging = t;
    }
    return hr;
}

// CPU formats for typeless storage read back as bytes.
Format Typed(Format format)
{
    // Gives the bytes a meaning without changing them; each pair has the same layout. 16 and 32
    // bit channels are taken as floats and the others as plain UNORM, whatever views the texture
    // was used through. Formats not listed are returned unchanged.
    switch (format) {
    case FORMAT_R8G8B8A8_TYPELESS: return FORMAT_R8G8B8A8_UNORM;
    case FORMAT_B8G8R8A8_TYPELESS: return FORMAT_B8G8R8A8_UNORM;
    case FORMAT_B8G8R8X8_TYPELESS: return FORMAT_B8G8R8X8_UNORM;
    case FORMAT_R16G16B16A16_TYPELESS: return FORMAT_R16G16B16A16_FLOAT;
    case FORMAT_R32G32B32A32_TYPELESS: return FORMAT_R32G32B32A32_FLOAT;
    case FORMAT_BC1_TYPELESS: return FORMAT_BC1_UNORM;
    case FORMAT_BC2_TYPELESS: return FORMAT_BC2_UNORM;
    case FORMAT_BC3_TYPELESS: return FORMAT_BC3_UNORM;
    default: return format;
    }
}

// Relies on the 1D, 2D and 3D values following one another in the enumeration. Callers cast to
// Texture once this is true; null gives false.
bool IsTexture(Resource* resource)
{
    return resource && resource->GetType() >= RESOURCE_DIMENSION_TEXTURE1D &&
           resource->GetType() <= RESOURCE_DIMENSION_TEXTURE3D;
}

} // namespace

// Decodes the whole picture to learn its properties, so it costs as much as loading it, and a file
// with damaged pixel data can fail here too.
HRESULT GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info)
{
    if (!data || !info) return E_INVALIDARG;
    Image image;
    if (!DecodeImage(data, size, image)) return E_FAIL;
    *info = image.Info();
    return S_OK;
}

HRESULT GetImageInfoFromFile(const char* path, ImageInfo* info)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return E_FAIL;
    return GetImageInfoFromMemory(bytes.data(), bytes.size(), info);
}

// Reshapes the image and creates a texture filled from it. Without load information the defaults
// apply. The source is not changed, and the caller owns the returned reference.
HRESULT CreateTextureFromImage(Device* device, const Image& source, const ImageLoadInfo* loadInfo, Resource** texture)
{
    if (!device || !texture || source.Empty()) return E_INVALIDARG;
    *texture = nullptr;
    ImageLoadInfo load = loadInfo ? *loadInfo : ImageLoadInfo{};
    Image image;
    if (!ApplyLoadInfo(source, load, image)) return E_FAIL;
    Usage usage = Given(load.Usage) ? Usage(load.Usage) : USAGE_DEFAULT;
    // A staging texture cannot be bound to the pipeline, so its default is no bind flags; other
    // usages default to being readable by shaders.
    uint32_t bind = Given(load.BindFlags) ? load.BindFlags : usage == USAGE_STAGING ? 0u : uint32_t(BIND_SHADER_RESOURCE);
    uint32_t cpu = Given(load.CpuAccessFlags) ? load.CpuAccessFlags : 0u;
    uint32_t misc = Given(load.MiscFlags) ? load.MiscFlags : image.cube ? uint32_t(RESOURCE_MISC_TEXTURECUBE) : 0u;
    // Taken away even if the caller asked for it: a staging texture cannot be a cube. Its faces
    // are then uploaded as plain array items.
    if (usage == USAGE_STAGING) misc &= ~uint32_t(RESOURCE_MISC_TEXTURECUBE);

    std::vector<SubresourceData> data(image.SubresourceCount());
    for (uint32_t item = 0; item < image.arraySize; ++item) {
        for (uint32_t mip = 0; mip < image.mipLevels; ++mip) {
            // Creation expects all levels of item 0, then all of item 1, and so on: with 3 levels,
            // level 1 of face 2 is entry 7. The entries point into image, which therefore has to
            // live until the texture is created.
            SubresourceData& d = data[item * image.mipLevels + mip];
            d.pSysMem = image.Data(mip, item);
            d.SysMemPitch = image.Sub(mip, item).rowPitch;
            d.SysMemSlicePitch = image.Sub(mip, item).slicePitch;
        }
    }
    HRESULT hr;
    if (image.dimension == RESOURCE_DIMENSION_TEXTURE3D) {
        Texture3DDesc desc;
        desc.Width = image.width;
        desc.Height = image.height;
        desc.Depth = image.depth;
        desc.MipLevels = image.mipLevels;
        desc.Format = image.format;
        desc.Usage = usage;
        desc.BindFlags = bind;
        desc.CPUAccessFlags = cpu;
        desc.MiscFlags = misc;
        Texture3D* t = nullptr;
        hr = device->CreateTexture3D(&desc, data.data(), &t);
        *texture = t;
    } else if (image.dimension == RESOURCE_DIMENSION_TEXTURE1D) {
        Texture1DDesc desc;
        desc.Width = image.width;
        desc.MipLevels = image.mipLevels;
        desc.ArraySize = image.arraySize;
        desc.Format = image.format;
        desc.Usage = usage;
        desc.BindFlags = bind;
        desc.CPUAccessFlags = cpu;
        desc.MiscFlags = misc;
        Texture1D* t = nullptr;
        hr = device->CreateTexture1D(&desc, data.data(), &t);
        *texture = t;
    } else {
        Texture2DDesc desc;
        desc.Width = image.width;
        desc.Height = image.height;
        desc.MipLevels = image.mipLevels;
        desc.ArraySize = image.arraySize;
        desc.Format = image.format;
        desc.Usage = usage;
        desc.BindFlags = bind;
        desc.CPUAccessFlags = cpu;
        desc.MiscFlags = misc;
        Texture2D* t = nullptr;
        hr = device->CreateTexture2D(&desc, data.data(), &t);
        *texture = t;
    }
    if (FAILED(hr)) GpuLog(2, "Image: cannot create a %u x %u texture of format %u", image.width, image.height, image.format);
    return hr;
}

// Makes shaders see a one-channel picture as grey: a stored 0.5 reads as (0.5, 0.5, 0.5, 1) and
// not as (0.5, 0, 0, 1). Only sampling changes, not the stored texels. Other formats and resource
// types are left alone without an error. It calls GL directly, so the device's GL context has to
// be current.
void ReadOneChannelAsGrey(Resource* resource)
{
    if (!resource || resource->GetType() != RESOURCE_DIMENSION_TEXTURE2D) return;
    auto* texture = static_cast<Texture*>(resource);
    if (texture->m_format != FORMAT_R8_UNORM && texture->m_format != FORMAT_R16_UNORM) return;
    const GLint grey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    gl.TextureParameteriv(GlAccess::TextureName(*texture), GL_TEXTURE_SWIZZLE_RGBA, grey);
}

HRESULT CreateTextureFromMemory(Device* device, const void* data, size_t size, const ImageLoadInfo* loadInfo,
                                Resource** texture)
{
    if (!device || !data || !texture) return E_INVALIDARG;
    *texture = nullptr;
    Image image;
    if (!DecodeImage(data, size, image)) return E_FAIL;
    // Reports the picture as the file holds it, before any resizing or conversion, and does so
    // even if creating the texture fails afterwards.
    if (loadInfo && loadInfo->pSrcInfo) *loadInfo->pSrcInfo = image.Info();
    return CreateTextureFromImage(device, image, loadInfo, texture);
}

HRESULT CreateTextureFromFile(Device* device, const char* path, const ImageLoadInfo* loadInfo, Resource** texture)
{
    std::vector<uint8_t> bytes;
    // Only the pointer written to next is checked here; device is checked by
    // CreateTextureFromMemory, after the file has been read.
    if (!texture) return E_INVALIDARG;
    *texture = nullptr;
    if (!ReadWholeFile(path, bytes)) return E_FAIL;
    return CreateTextureFromMemory(device, bytes.data(), bytes.size(), loadInfo, texture);
}

HRESULT CreateShaderResourceViewFromMemory(Device* device, const void* data, size_t size,
                                           const ImageLoadInfo* loadInfo, ShaderResourceView** view)
{
    if (!view) return E_INVALIDARG;
    *view = nullptr;
    // The texture is only a step on the way to the view. It is released whether or not the view
    // could be made, so a failure leaves nothing behind.
    Resource* texture = nullptr;
    HRESULT hr = CreateTextureFromMemory(device, data, size, loadInfo, &texture);
    if (FAILED(hr)) return hr;
    hr = device->CreateShaderResourceView(texture, nullptr, view);
    texture->Release(); // the view holds its own reference
    return hr;
}

HRESULT CreateShaderResourceViewFromFile(Device* device, const char* path, const ImageLoadInfo* loadInfo,
                                         ShaderResourceView** view)
{
    std::vector<uint8_t> bytes;
    if (!view) return E_INVALIDARG;
    *view = nullptr;
    if (!ReadWholeFile(path, bytes)) return E_FAIL;
    return CreateShaderResourceViewFromMemory(device, bytes.data(), bytes.size(), loadInfo, view);
}

// Copies all levels and items of a texture into image, with the rows packed at the image's own
// pitch. It works for 1D, 2D and 3D textures and keeps their bytes, since Typed only renames
// typeless formats. image is replaced on success alone.
HRESULT CaptureTexture(Context* context, Resource* resource, Image& image)
{
    if (!context || !IsTexture(resource)) return E_INVALIDARG;
    auto* texture = static_cast<Texture*>(resource);
    if (texture->m_sampleCount > 1) {
        GpuLog(2, "Image: multisampled textures cannot be read back");
        return E_INVALIDARG;
    }
    Texture* staging = texture;
    // A staging texture the CPU may read is mapped directly; anything else is first copied into a
    // temporary one of the same shape.
    bool readable = texture->m_usage == USAGE_STAGING && (texture->m_cpuAccessFlags & CPU_ACCESS_READ);
    if (!readable) {
        staging = nullptr;
        HRESULT hr = MakeStaging(context->GetDeviceNoRef(), texture, &staging);
        if (FAILED(hr)) return hr;
        context->CopyResource(staging, texture);
    }
    Image result;
    HRESULT hr = S_OK;
    // From here on failures go into hr instead of returning, because a temporary staging texture
    // still has to be released at the end.
    if (!result.Allocate("Image", texture->GetType(), Typed(texture->m_format), texture->m_width, texture->m_height,
                         texture->m_depth, texture->Layers(), texture->m_mipLevels,
                         (texture->m_miscFlags & RESOURCE_MISC_TEXTURECUBE) != 0))
        hr = E_FAIL;
    for (uint32_t item = 0; SUCCEEDED(hr) && item < result.arraySize; ++item) {
        for (uint32_t mip = 0; SUCCEEDED(hr) && mip < result.mipLevels; ++mip) {
            uint32_t index = item * result.mipLevels + mip;
            MappedSubresource mapped;
            hr = context->Map(staging, index, MAP_READ, 0, &mapped);
            if (FAILED(hr) || !mapped.pData) {
                GpuLog(2, "Image: cannot read the texture back");
                // A successful Map without a pointer counts as a failure as well, so hr must not
                // stay at success.
                hr = FAILED(hr) ? hr : E_FAIL;
                break;
            }
            const ImageSubresource& s = result.Sub(mip, item);
            // Rows and slices are copied singly, as the mapped pitches may be wider than the
            // image's. Source and destination offsets each use their own pitch, and only
            // s.rowPitch bytes are moved.
            for (uint32_t z = 0; z < s.depth; ++z)
                for (uint32_t y = 0; y < s.rowCount; ++y)
                    std::memcpy(result.Data(mip, item) + size_t(z) * s.slicePitch + size_t(y) * s.rowPitch,
                                static_cast<const uint8_t*>(mapped.pData) + size_t(z) * mapped.DepthPitch +
                                    size_t(y) * mapped.RowPitch,
                                s.rowPitch);
            context->Unmap(staging, index);
        }
    }
    if (staging != texture) staging->Release();
    if (SUCCEEDED(hr)) image = std::move(result);
    return hr;
}

// Encodes a texture by one of three routes: straight from mapped rows, through a GPU conversion to
// RGBA, or from a plain capture. The first two deal with the top level of the first item only; the
// last hands all levels and items to EncodeImage.
HRESULT SaveTextureToMemory(Context* context, Resource* resource, ImageFileFormat format, std::vector<uint8_t>& file)
{
    if (!context || !IsTexture(resource)) return E_INVALIDARG;
    auto* texture = static_cast<Texture*>(resource);
    // A CPU-readable 2D copy whose texels a PNG holds as they are (a saved
    // frame) is written from its mapped rows: no copy of the picture first.
    if (format == IFF_PNG && texture->GetType() == RESOURCE_DIMENSION_TEXTURE2D && texture->m_sampleCount <= 1 &&
        texture->m_usage == USAGE_STAGING && (texture->m_cpuAccessFlags & CPU_ACCESS_READ) &&
        IsPngRowFormat(Typed(texture->m_format))) {
        MappedSubresource mapped;
        HRESULT hr = context->Map(texture, 0, MAP_READ, 0, &mapped);
        if (FAILED(hr) || !mapped.pData) {
            GpuLog(2, "Image: cannot read the texture back");
            return FAILED(hr) ? hr : E_FAIL;
        }
        // The mapped pitch is passed along so that the encoder can step over padding at the end of
        // rows. Encoding has to finish before the Unmap, after which the pointer is no longer
        // valid.
        const bool ok = EncodePngRows(static_cast<const uint8_t*>(mapped.pData), mapped.RowPitch, texture->m_width,
                                      texture->m_height, Typed(texture->m_format), file);
        context->Unmap(texture, 0);
        return ok ? S_OK : E_FAIL;
    }
    Image image;
    // DDS is left out because it can store such formats as they are. The conversion draws with a
    // 2D copy, so a 1D or 3D texture goes to the plain capture whatever its format.
    bool gpuConvert = format != IFF_DDS && !CanReadPixels(Typed(texture->m_format)) &&
                      texture->GetType() == RESOURCE_DIMENSION_TEXTURE2D;
    HRESULT hr;
    if (gpuConvert) {
        // Formats only the GPU decodes: load the top level into RGBA first.
        Texture2DDesc desc;
        desc.Width = texture->m_width;
        desc.Height = texture->m_height;
        // BC6H holds values above 1, which an 8 bit UNORM target would cut off, so it is decoded
        // to floats. The comparison relies on the BC6H formats being neighbours in the
        // enumeration.
        bool hdr = texture->m_format >= FORMAT_BC6H_TYPELESS && texture->m_format <= FORMAT_BC6H_SF16;
        desc.Format = hdr ? FORMAT_R32G32B32A32_FLOAT : FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
        Texture2D* rgba = nullptr;
        hr = context->GetDeviceNoRef()->CreateTexture2D(&desc, nullptr, &rgba);
        if (FAILED(hr)) return hr;
        TextureLoadInfo load;
        // The target is a single picture, so one level of one item is asked for.
        load.NumMips = 1;
        load.NumElements = 1;
        hr = LoadTextureFromTexture(context, texture, &load, rgba);
        if (SUCCEEDED(hr)) hr = CaptureTexture(context, rgba, image);
        // Released on failure as well; after a successful capture image has its own copy of the
        // pixels.
        rgba->Release();
    } else {
        hr = CaptureTexture(context, texture, image);
    }
    if (FAILED(hr)) return hr;
    return EncodeImage(image, format, file) ? S_OK : E_FAIL;
}

HRESULT SaveTextureToFile(Context* context, Resource* texture, ImageFileFormat format, const char* path)
{
    // The file is opened only once encoding has succeeded, so a failed capture or encoding leaves
    // an existing file at that path untouched.
    if (!path) return E_INVALIDARG;
    std::vector<uint8_t> bytes;
    HRESULT hr = SaveTextureToMemory(context, texture, format, bytes);
    if (FAILED(hr)) return hr;
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        GpuLog(2, "Image: cannot create %s", path);
        return E_FAIL;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes out what is still buffered and can fail on a full disk, so its result counts
    // too. It stands before the && so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) GpuLog(2, "Image: cannot write %s", path);
    return ok ? S_OK : E_FAIL;
}

} // namespace Tessarine::Platform::Gpu
