/*
 * Creates a 2D texture and its views, and offers CPU mapping, clears, mip generation and copying
 * on top of them. Creation from parameters and from PNG, EXR and TGA pictures ends in
 * CreateFromDesc, which makes the texture, reads the real description back into m_desc and then
 * builds the shader views. Later calls decide from m_desc, so it has to be read again whenever
 * m_texture changes. LoadFromFile chooses the reader by extension and sets the name last, after
 * the creation calls have cleared it.
 */
#include "d3d11/Texture.h"

#include "core/renderer/EXRLoader.h"
#include "core/renderer/PNGLoader.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "d3d11/GenerateMipMaps.h"
#include "d3d11/RadianceHdr.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/TGALoader.h"
#include "d3d11/TextureSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/TextureFile.h"

#include <algorithm>
#include <vector>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;
using TextureSupport::AdoptView;
using TextureSupport::Entry;
using TextureSupport::GpuContext;
using TextureSupport::GpuDevice;
using TextureSupport::ReleaseAll;
using TextureSupport::ReleaseAndClear;

namespace {

constexpr const char* kTextureSource = "Texture";

// The texture format of a decoded PNG picture, from its bits per pixel and
// channel count.
Gpu::Format PngFormat(uint32_t bitsPerPixel, uint32_t channels)
{
    // The bit count is for the whole pixel, so the channel count has to settle the ambiguous
    // sizes: 16 bits is one 16-bit channel or two 8-bit ones. Whatever matches no line is treated
    // as four 8-bit channels.
    if (bitsPerPixel == 8 && channels == 1) return Gpu::FORMAT_R8_UNORM;
    if (bitsPerPixel == 16 && channels == 1) return Gpu::FORMAT_R16_UNORM;
    if (bitsPerPixel == 16 && channels == 2) return Gpu::FORMAT_R8G8_UNORM;
    if (bitsPerPixel == 32 && channels == 2) return Gpu::FORMAT_R16G16_UNORM;
    if (bitsPerPixel == 64 && channels == 4) return Gpu::FORMAT_R16G16B16A16_UNORM;
    return Gpu::FORMAT_R8G8B8A8_UNORM;
}

// Reads what is left of the stream; false when the file is too large for a
// texture file or cannot be read whole.
bool ReadWhole(Core::Stream& stream, std::vector<uint8_t>& bytes)
{
    // The size is checked before the resize, so an oversized file is refused without allocating
    // memory for it.
    const uint64_t size = stream.GetSize();
    if (size > Gpu::Image::kMaxBytes) return false;
    bytes.resize(size_t(size));
    return stream.Read(bytes.data(), size) == size;
}

// In the DXGI numbering the block-compressed formats form two separate runs with uncompressed
// formats between them, so a single range from BC1 to BC7 would match too much.
bool IsBlockCompressed(Gpu::Format format)
{
    return (format >= Gpu::FORMAT_BC1_TYPELESS && format <= Gpu::FORMAT_BC5_SNORM) ||
           (format >= Gpu::FORMAT_BC6H_TYPELESS && format <= Gpu::FORMAT_BC7_UNORM_SRGB);
}

} // namespace

// A texture that has not been created yet reports zero levels, slices and samples, so loops over
// its levels do nothing.
Texture::Texture()
{
    m_desc.MipLevels = 0;
    m_desc.ArraySize = 0;
    m_desc.SampleDesc.Count = 0;
}

// Views go before the texture they look at, and the mip generator, if GenerateMips ever made one,
// gives up its reference here.
Texture::~Texture()
{
    if (m_generateMipMaps) m_generateMipMaps->Release();
    m_generateMipMaps = nullptr;
    ReleaseLevels();
    ReleaseAndClear(m_textureView);
    ReleaseAndClear(m_multisampleView);
    ReleaseAndClear(m_unorderedAccessView);
    ReleaseAndClear(m_texture);
}

// Without a texture this leaves m_desc as it was.
void Texture::ReadDesc()
{
    if (m_texture) m_texture->GetDesc(&m_desc);
}

void Texture::ReleaseLevels()
{
    ReleaseAll(m_levelShaderViews);
    ReleaseAll(m_levelRenderTargetViews);
}

Gpu::ShaderResourceView* Texture::GetLevelShaderView(uint32_t level) const
{
    return Entry(m_levelShaderViews, level);
}

RenderTarget* Texture::GetLevelRenderTarget(uint32_t level) const
{
    return Entry(m_levelRenderTargetViews, level);
}

// ------------------------------------------------------------------ creation

bool Texture::Create(uint32_t width, uint32_t height, uint32_t mipLevels, Format format, bool dynamic,
                     const void* initialData, uint32_t rowPitch, Format viewFormat, bool unorderedAccess,
                     Format uavFormat)
{
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipLevels;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = dynamic ? Gpu::USAGE_DYNAMIC : Gpu::USAGE_DEFAULT;
    desc.CPUAccessFlags = dynamic ? uint32_t(Gpu::CPU_ACCESS_WRITE) : 0u;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    // Direct3D 11 does not allow unordered access on a dynamic texture, so this request overrides
    // the dynamic flag: the texture loses CPU write access and Lock can no longer map it.
    if (unorderedAccess) {
        desc.BindFlags |= Gpu::BIND_UNORDERED_ACCESS;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.CPUAccessFlags = 0;
    }
    desc.MiscFlags = 0;
    const bool created = CreateFromDesc(desc, initialData, rowPitch, viewFormat);
    // The result is not passed on: true means the texture exists, so callers that depend on the
    // unordered-access view should check that GetUnorderedAccessView is not null.
    if (created && unorderedAccess) CreateUnorderedAccessView(uavFormat != 0 ? uavFormat : viewFormat);
    return created;
}

// Staging textures must have no bind flags, so no view can exist for them. That is why this calls
// CreateTexture directly instead of going through CreateFromDesc.
bool Texture::CreateStaging(uint32_t width, uint32_t height, Format format)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kTextureSource)) return false;
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.Usage = Gpu::USAGE_STAGING;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE;
    desc.BindFlags = 0;
    desc.MiscFlags = 0;
    if (!TextureSupport::CreateTexture(GpuDevice(), m_texture, desc, nullptr, 0, 0, 0, kTextureSource)) return false;
    ReadDesc();
    SetName("");
    return true;
}

bool Texture::CreateFromDesc(const Texture2DDesc& desc, const void* initialData, uint32_t rowPitch,
                             Format viewFormat)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kTextureSource)) return false;
    Gpu::Device* device = GpuDevice();
    // A device that has already been removed is turned away here, before any creation call is made
    // on it.
    if (!device || device->GetDeviceRemovedReason() != Gpu::S_OK) return false;
    if (!TextureSupport::CreateTexture(device, m_texture, desc, initialData, rowPitch, 0,
                                       desc.ArraySize ? desc.ArraySize : 1, kTextureSource))
        return false;
    // The device may fill in what the caller left open: asking for 0 levels means a full chain, so
    // a 256 x 256 texture comes back with 9. The view code below needs the real number.
    ReadDesc();
    SetName("");
    // This must come last because it works from m_texture and m_desc. Its result is not returned,
    // so a texture can be created successfully and still have no shader view.
    CreateShaderResourceView(viewFormat);
    return true;
}

bool Texture::CreateWithMipRenderTargets(uint32_t width, uint32_t height, uint32_t mipLevels, Format format,
                                         Format viewFormat)
{
    if (m_texture) {
        TESS_LOG(2, kTextureSource, "m_texture == 0") << "texture already created";
        return false;
    }
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipLevels;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    // Direct3D 11 accepts this flag only together with both the shader-resource and render-target
    // bind flags set above.
    desc.MiscFlags = mipLevels > 1 ? uint32_t(Gpu::RESOURCE_MISC_GENERATE_MIPS) : 0u;
    if (!CreateFromDesc(desc, nullptr, 0, viewFormat)) return false;

    Gpu::Device* device = GpuDevice();
    // The loop counts the levels read back from the device, not the mipLevels argument, and relies
    // on CreateFromDesc having filled m_desc.
    for (uint32_t level = 0; level < m_desc.MipLevels; ++level) {
        Gpu::RenderTargetViewDesc viewDesc;
        viewDesc.Format = m_desc.Format;
        viewDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE2D;
        viewDesc.MipSlice = level;
        Gpu::RenderTargetView* view = nullptr;
        if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, &viewDesc, &view))) return false;
        view->GetDesc(&viewDesc);
        Texture2DDesc levelDesc = m_desc;
        // Each level halves the size, and the shorter side stops at 1: level 7 of a 256 x 64
        // texture is 2 x 1, since 64 >> 7 would give 0.
        levelDesc.Width = std::max(1u, m_desc.Width >> level);
        levelDesc.Height = std::max(1u, m_desc.Height >> level);
        m_levelRenderTargetViews.PushBack(AdoptView<RenderTarget>(view, levelDesc));
        // Gives back the reference from the creation call; from here on the level's RenderTarget
        // keeps the view alive.
        view->Release();
    }
    return true;
}

// The name stays untouched, and a caller that wants to sample the texture asks for the view
// itself, as SwapChain::ResetStep does for its wrapped back buffer.
bool Texture::CreateFromResource(Gpu::Texture2D* texture)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kTextureSource)) return false;
    m_texture = texture;
    ReadDesc();
    return true;
}

bool Texture::CreateFromFileInMemory(const void* data, uint32_t size)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kTextureSource)) return false;
    Gpu::ImageInfo info;
    // Reading the picture's header first rejects null or unrecognised data before the device is
    // involved.
    if (!data || Gpu::FAILED(Gpu::GetImageInfoFromMemory(data, size, &info))) {
        TESS_LOG(2, kTextureSource, "false") << "unable to get texture info from file in memory";
        return false;
    }
    Gpu::ImageLoadInfo loadInfo;
    loadInfo.MipLevels = 1;
    loadInfo.pSrcInfo = &info;
    Gpu::Resource* resource = nullptr;
    Gpu::Device* device = GpuDevice();
    const bool loaded = device && Gpu::SUCCEEDED(Gpu::CreateTextureFromMemory(device, data, size, &loadInfo, &resource));
    // A file holding a volume or a line of texels is no 2D texture.
    if (!loaded || resource->GetType() != Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        // A resource of the wrong dimension did load, and nothing else holds it, so its reference
        // has to be given back here.
        if (resource) resource->Release();
        TESS_LOG(2, kTextureSource, "false") << "unable to create texture from file in memory";
        return false;
    }
    // The cast is valid only because of the dimension check above. The reference from the load
    // call passes to m_texture.
    m_texture = static_cast<Gpu::Texture2D*>(resource);
    ReadDesc();
    SetName("");
    CreateShaderResourceView(Gpu::FORMAT_UNKNOWN);
    return true;
}

// The decoder keeps the pixels in image, which has to live until Create has uploaded them. Rows
// are tightly packed: 100 pixels of 64 bits make a pitch of 800 bytes.
bool Texture::CreateFromPng(Core::Stream& stream)
{
    Core::PngImage image;
    if (!image.Load(stream, nullptr, 0)) return false;
    return Create(image.m_width, image.m_height, 1, PngFormat(image.m_bitsPerPixel, image.m_channelCount), false,
                  image.m_pixels, image.m_width * image.m_bitsPerPixel / 8, Gpu::FORMAT_UNKNOWN, false,
                  Gpu::FORMAT_UNKNOWN);
}

bool Texture::CreateFromExr(Core::MemStream& stream)
{
    Core::EXRLoader loader;
    const bool parsed = loader.Load(stream);
    // Closed before the result is looked at, so the stream ends up closed whether or not parsing
    // worked.
    stream.Close();
    if (!parsed) return false;
    int32_t map[4];
    int32_t pixelType = 0;
    const int32_t found = loader.GetChannelMap(map, pixelType);
    if (found == 0) return false;
    const uint32_t width = uint32_t(loader.GetWidth());
    const uint32_t height = uint32_t(loader.GetHeight());
    // Pixel type 1 is the 16-bit float with 2 bytes per component; the 32-bit unsigned and float
    // types take 4. The same number picks the entry in the two format tables below.
    const uint32_t componentSize = pixelType == 1 ? 2 : 4;
    static constexpr Gpu::Format kSingle[3] = {Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R32_FLOAT};
    static constexpr Gpu::Format kFour[3] = {Gpu::FORMAT_R32G32B32A32_UINT, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                             Gpu::FORMAT_R32G32B32A32_FLOAT};
    // Two or three channels also get a four-component texture. A half-float picture with three
    // channels and 100 pixels per row therefore has a pitch of 2 * 4 * 100 = 800 bytes.
    const uint32_t components = found == 1 ? 1 : 4;
    const Gpu::Format format = (found == 1 ? kSingle : kFour)[pixelType == 1 ? 1 : pixelType == 2 ? 2 : 0];
    // No device takes a larger 2D texture: refuse before the buffer is made.
    if (width > RenderDevice::kMaxSize || height > RenderDevice::kMaxSize) {
        TESS_LOG(2, kTextureSource, "false") << "unable to create texture " << width << "x" << height
                                      << ", fmt: " << unsigned(format);
        return false;
    }
    const uint32_t rowPitch = componentSize * components * width;
    // Widening before the multiplication matters: 16384 rows of 16384 four-float pixels need
    // 262144 * 16384 = 4294967296 bytes, which would wrap to 0 in 32 bits.
    std::vector<uint8_t> pixels(size_t(rowPitch) * height, 0);
    if (found == 1) {
        // Negative entries stand for channels the file does not have. The one that was found may
        // sit in any of the four slots, so it is searched for instead of being taken from the
        // first.
        const int32_t* channel = std::find_if(map, map + 4, [](int32_t c) { return c >= 0; });
        loader.CopyChannel(pixels.data(), *channel, int32_t(componentSize), componentSize, rowPitch);
    } else {
        loader.CopyRGBA(pixels.data(), rowPitch);
    }
    return Create(width, height, 1, format, false, pixels.data(), rowPitch, Gpu::FORMAT_UNKNOWN, false,
                  Gpu::FORMAT_UNKNOWN);
}

// An existing texture is refused before the file is opened. Extensions are compared without regard
// to case, so ".PNG" and ".png" take the same branch.
bool Texture::LoadFromFile(const std::string& path)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kTextureSource)) return false;
    Core::FileStream file;
    if (!file.Open(path, true, false)) {
        TESS_LOG(2, kTextureSource, "false") << "unable to open texture: " << path;
        return false;
    }
    const std::string extension = Core::GetExtension(path);
    bool loaded = false;
    if (Core::CompareNoCase(extension, ".png") == 0) {
        // Decoded straight from the file.
        loaded = CreateFromPng(file);
        file.Close();
    } else {
        // Every other kind is read whole and decoded from memory.
        std::vector<uint8_t> bytes;
        // The file is closed as soon as its bytes are in memory, even when the read failed, so it
        // is not held open during decoding.
        const bool read = ReadWhole(file, bytes);
        file.Close();
        if (read) {
            Core::MemStream memory;
            memory.Open(bytes.data(), bytes.size(), false);
            // An extension that matches none of these goes to CreateFromFileInMemory, which
            // receives only the bytes and has to tell the kind from them.
            if (Core::CompareNoCase(extension, ".tga") == 0) {
                TGALoader reader;
                loaded = reader.Load(this, memory, nullptr, 0);
            } else if (Core::CompareNoCase(extension, ".hdr") == 0) {
                loaded = LoadRadianceHdr(this, memory);
            } else if (Core::CompareNoCase(extension, ".exr") == 0) {
                loaded = CreateFromExr(memory);
            } else {
                // DDS, JPEG, BMP, TIFF...: the platform's texture-file
                // decoders, top level only.
                loaded = CreateFromFileInMemory(bytes.data(), uint32_t(bytes.size()));
            }
        }
    }
    // The second test keeps a reader that reports success without having made a texture from
    // getting through to the calls below.
    if (!loaded || !m_texture) return false;
    ReadDesc();
    // The creation calls above set an empty name, so the path can be stored only after they have
    // finished.
    SetName(path);
    // A grey picture reads grey, not red.
    Gpu::ReadOneChannelAsGrey(m_texture);
    return true;
}

// Leftover level views are recorded but do not stop the replacement; they are released like the
// rest. To pass in the texture already held, the caller needs a separate reference to it, because
// the old one is released before the new pointer is stored. No level views are built for the new
// texture.
bool Texture::ReplaceResource(Gpu::Texture2D* texture, Gpu::ShaderResourceView* view)
{
    if (m_levelShaderViews.GetCount() != 0) TESS_LOG(2, kTextureSource, "m_levelShaderViews.size() == 0");
    if (m_levelRenderTargetViews.GetCount() != 0) TESS_LOG(2, kTextureSource, "m_levelRenderTargetViews.size() == 0");
    ReleaseLevels();
    ReleaseAndClear(m_unorderedAccessView);
    ReleaseAndClear(m_textureView);
    ReleaseAndClear(m_texture);
    m_texture = texture;
    ReadDesc();
    m_textureView = view;
    return true;
}

// ------------------------------------------------------------------ views

bool Texture::CreateShaderResourceView(Format viewFormat)
{
    if (!m_texture) return false;
    if (m_textureView) {
        TESS_LOG(2, kTextureSource, "m_textureView == 0") << "texture view already created";
        return false;
    }
    // A texture not bound for shaders counts as a success without a view, which lets
    // CreateFromDesc make this call for any bind flags.
    if (!(m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE)) return true;
    const Format format = viewFormat != 0 ? viewFormat : m_desc.Format;
    Gpu::Device* device = GpuDevice();
    if (!device) return false;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = format;
    if (m_desc.SampleDesc.Count == 1) {
        viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2D;
        viewDesc.MostDetailedMip = 0;
        viewDesc.MipLevels = m_desc.MipLevels;
        if (Gpu::FAILED(device->CreateShaderResourceView(m_texture, &viewDesc, &m_textureView))) {
            m_textureView = nullptr;
            return false;
        }
    } else {
        // A single-sampled texture has no multisample view: only ask for one
        // where it can exist.
        viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2DMS;
        // Failure here is tolerated: the method still returns true and GetMultisampleView gives
        // null.
        if (Gpu::FAILED(device->CreateShaderResourceView(m_texture, &viewDesc, &m_multisampleView)))
            m_multisampleView = nullptr;
    }
    m_viewFormat = format;
    if (m_desc.MipLevels > 1) {
        m_levelShaderViews.Reserve(m_desc.MipLevels);
        // Each level first gets a null slot so that its index equals its level number, even if one
        // of the views cannot be made. A single-level texture has no entries here, as the full
        // view already covers its only level.
        for (uint32_t level = 0; level < m_desc.MipLevels; ++level) m_levelShaderViews.PushBack(nullptr);
        for (uint32_t level = 0; level < m_desc.MipLevels; ++level) CreateLevelShaderView(level, viewFormat);
    }
    return true;
}

bool Texture::CreateLevelShaderView(uint32_t level, Format viewFormat)
{
    return TextureSupport::CreateLevelShaderViewIn(m_levelShaderViews, m_texture, m_desc, Gpu::SRV_DIMENSION_TEXTURE2D, level,
                                                   viewFormat, kTextureSource);
}

bool Texture::CreateUnorderedAccessView(Format uavFormat)
{
    if (!m_texture) return false;
    if (m_unorderedAccessView) {
        TESS_LOG(2, kTextureSource, "m_unorderedAccessView == 0") << "uav already created";
        return false;
    }
    // As with the shader view, a missing bind flag is not an error: the result is true and no view
    // exists.
    if (!(m_desc.BindFlags & Gpu::BIND_UNORDERED_ACCESS)) return true;
    Format format = TextureSupport::UnorderedAccessFormat(uavFormat != 0 ? uavFormat : m_desc.Format);
    Gpu::UnorderedAccessViewDesc viewDesc;
    viewDesc.Format = format;
    viewDesc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE2D;
    viewDesc.MipSlice = 0;
    Gpu::Device* device = GpuDevice();
    if (!device || Gpu::FAILED(device->CreateUnorderedAccessView(m_texture, &viewDesc, &m_unorderedAccessView))) {
        m_unorderedAccessView = nullptr;
        return false;
    }
    // This is the format after UnorderedAccessFormat, so GetUAVFormat may report something other
    // than what the caller asked for.
    m_uavFormat = format;
    return true;
}

bool Texture::ClearUnorderedAccessView(uint32_t value)
{
    Gpu::Context* context = GpuContext();
    if (!m_unorderedAccessView || !context) return false;
    // The integer clear writes the low bits of the value into each channel without conversion. On
    // an R8G8B8A8_UNORM view, 255 therefore reads as 1.0 and 1 as 1/255; use the float version to
    // give values in the view's own scale.
    const uint32_t values[4] = {value, value, value, value};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
    return true;
}

bool Texture::ClearUnorderedAccessViewFloat(float r, float g, float b, float a)
{
    Gpu::Context* context = GpuContext();
    if (!m_unorderedAccessView || !context) return false;
    const float values[4] = {r, g, b, a};
    context->ClearUnorderedAccessViewFloat(m_unorderedAccessView, values);
    return true;
}

// ------------------------------------------------------------------ CPU access

bool Texture::Lock(uint32_t subresource, void** data, uint32_t* rowPitch)
{
    Gpu::Context* context = GpuContext();
    if (!m_texture || !context) {
        TESS_LOG(2, kTextureSource, "false") << "Texture.Lock: invalid texture";
        return false;
    }
    // Discarding throws away the old contents of a dynamic texture, so the caller has to write the
    // whole subresource, not just the changed part. Other textures need CPU write access, as those
    // from CreateStaging have; a default-usage texture without it fails to map.
    const Gpu::Map type = m_desc.Usage == Gpu::USAGE_DYNAMIC ? Gpu::MAP_WRITE_DISCARD : Gpu::MAP_WRITE;
    Gpu::MappedSubresource mapped;
    if (Gpu::SUCCEEDED(context->Map(m_texture, subresource, type, 0, &mapped)) && mapped.pData) {
        if (data) *data = mapped.pData;
        // The device may pad its rows, so callers must step by this pitch and not by width times
        // pixel size.
        if (rowPitch) *rowPitch = mapped.RowPitch;
        return true;
    }
    TESS_LOG(2, kTextureSource, "false") << "Texture.Lock: lock failed";
    return false;
}

bool Texture::LockRead(uint32_t subresource, void** data, uint32_t* rowPitch, bool wait)
{
    Gpu::Context* context = GpuContext();
    if (!m_texture || !context) {
        TESS_LOG(2, kTextureSource, "false") << "Texture.Lock: invalid texture";
        return false;
    }
    Gpu::MappedSubresource mapped;
    const uint32_t flags = wait ? 0u : uint32_t(Gpu::MAP_FLAG_DO_NOT_WAIT);
    // Direct3D allows reading only from textures with CPU read access, such as those from
    // CreateStaging. A busy GPU and a texture that cannot be read both give the same false, so a
    // caller that polls should be sure the texture is readable.
    if (Gpu::FAILED(context->Map(m_texture, subresource, Gpu::MAP_READ, flags, &mapped)) || !mapped.pData)
        return false;
    if (data) *data = mapped.pData;
    if (rowPitch) *rowPitch = mapped.RowPitch;
    return true;
}

// Call this once for each successful Lock or LockRead, with the same subresource. The mapped
// pointer is invalid afterwards, and the GPU cannot use the subresource until then.
bool Texture::Unlock(uint32_t subresource)
{
    Gpu::Context* context = GpuContext();
    if (!m_texture || !context) {
        TESS_LOG(2, kTextureSource, "false") << "Texture.Unlock: invalid texture";
        return false;
    }
    context->Unmap(m_texture, subresource);
    return true;
}

// ------------------------------------------------------------------ other

void Texture::GenerateMips(uint32_t maxLevels)
{
    // One short side is enough to skip the work: a 256 x 4 texture keeps its single level.
    if (!m_texture || m_desc.MipLevels > 1 || m_desc.Width <= 4 || m_desc.Height <= 4) return;
    if (m_unorderedAccessView) {
        TESS_LOG(1, kTextureSource, "") << "GenerateMipMaps: can't generate mips for textures with UAVs.";
        return;
    }
    // The GPU cannot render to block-compressed formats or write them through unordered access, so
    // these textures are left unchanged without a record.
    if (IsBlockCompressed(m_desc.Format)) return;
    // Made on first use and kept until the destructor, so later calls reuse it.
    if (!m_generateMipMaps) m_generateMipMaps = new GenerateMipMaps();
    Texture* copy = m_generateMipMaps->CreateMipMappedTexture(this, maxLevels);
    if (!copy) return;
    Gpu::Texture2D* texture = copy->GetTexture();
    // The extra reference has to be taken before the copy is released, since the copy may hold the
    // only one and would destroy the texture with itself.
    texture->AddRef();
    copy->Release();
    // The old views must go before CreateShaderResourceView below: it refuses to run while
    // m_textureView is set, and it appends its level slots to whatever m_levelShaderViews still
    // holds.
    ReleaseAndClear(m_textureView);
    ReleaseAndClear(m_multisampleView);
    ReleaseAll(m_levelShaderViews);
    ReleaseAndClear(m_texture);
    m_texture = texture;
    // Has to precede the view creation, which takes the new level count from m_desc to size the
    // view and its per-level slots.
    ReadDesc();
    CreateShaderResourceView(m_desc.Format);
}

// The destination must already exist, because this fills m_texture and never creates it. The two
// textures need not match in size or format.
bool Texture::LoadFromTexture(Texture* source)
{
    Gpu::Context* context = GpuContext();
    Gpu::TextureLoadInfo loadInfo;
    loadInfo.SrcFirstMip = 0;
    loadInfo.DstFirstMip = 0;
    loadInfo.NumMips = Gpu::IMAGE_DEFAULT;
    loadInfo.NumElements = Gpu::IMAGE_DEFAULT;
    loadInfo.Filter = Gpu::IMAGE_FILTER_LINEAR;
    loadInfo.MipFilter = Gpu::IMAGE_DEFAULT;
    // A missing context, source or destination ends in the same record and false result as a
    // failed copy, so callers cannot tell these cases apart.
    if (!context || !source || !source->m_texture || !m_texture ||
        Gpu::FAILED(Gpu::LoadTextureFromTexture(context, source->m_texture, &loadInfo, m_texture))) {
        TESS_LOG(2, kTextureSource, "false") << "Texture.LoadFromTexture failed";
        return false;
    }
    return true;
}

} // namespace Tessarine::D3D11
