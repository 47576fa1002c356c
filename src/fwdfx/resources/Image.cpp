/*
 * Gives the document's image resource its GPU side: preview drawing, compression to DDS, mip maps,
 * use of outside textures, and a 64 x 64 thumbnail. The thumbnail takes two steps. OnTextureSet
 * makes a small staging copy and polls it once; if the GPU is still busy, the image joins the
 * process-wide ThumbnailReadbacks list, which polls it again at the end of later frames until
 * PollThumbnail has copied the pixels and dropped the copy. That list holds plain pointers, so an
 * image must leave it before it is destroyed, which DropThumbnailCopy does.
 */
#include "fwdfx/resources/Image.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fxbase/application/FileDialog.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "platform/gpu/image/TextureFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessarine::FwdFX {

namespace Gpu = Platform::Gpu;

namespace {
const char* const kImageSource = "Resource\\Image";
constexpr int32_t kThumbnailSize = 64;

// One row per compression action. m_action is both the text shown and the key that RunAction looks
// up; a row with m_listed false, such as BC7, is left out of ListActions but is still found by
// name.
struct Compression {
    const char* m_action;
    uint32_t m_format;
    bool m_listed;
};
const Compression kCompressions[] = {
    {"Compress to DXT1 (RGB)", Gpu::FORMAT_BC1_UNORM, true},
    {"Compress to DXT5 (RGBA)", Gpu::FORMAT_BC3_UNORM, true},
    {"Compress to BC4 (Greyscale)", Gpu::FORMAT_BC4_UNORM, true},
    {"Compress to BC7", Gpu::FORMAT_BC7_UNORM, false},
};

bool IsBlockCompressed(uint32_t format)
{
    return format >= 70 && format <= 84;
}

// The images whose thumbnail copies wait for the GPU; polled at the end of
// every frame of the render device, without waiting.
class ThumbnailReadbacks : public Core::RenderDeviceListener {
public:
    static ThumbnailReadbacks& Get()
    {
        static ThumbnailReadbacks readbacks;
        return readbacks;
    }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override
    {
        // Iterates over a copy because a finished PollThumbnail calls DropThumbnailCopy, which
        // erases the image from m_pending and would invalidate the iterators.
        std::vector<Image*> pending = m_pending;
        for (Image* image : pending)
            if (image->PollThumbnail(false)) Remove(image);
    }
    void Add(Image* image)
    {
        if (std::find(m_pending.begin(), m_pending.end(), image) == m_pending.end()) m_pending.push_back(image);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        if (!device) return;
        // The listener is registered on first need and looked up in the device's own list, so it
        // is not added twice to one device. Without a device the image stays pending and
        // registration waits for a later Add.
        const auto& listeners = device->GetListeners();
        if (std::find(listeners.begin(), listeners.end(), this) == listeners.end()) device->AddListener(this);
    }
    void Remove(Image* image) { m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), image), m_pending.end()); }

private:
    std::vector<Image*> m_pending;
};

D3D11::Texture* AsDeviceTexture(Core::BaseTexture* texture)
{
    return dynamic_cast<D3D11::Texture*>(texture);
}
} // namespace

Image::Image(FXBase::ResourceImporter* importer) : FXBase::Image(importer) {}

Image::~Image()
{
    DropThumbnailCopy();
    if (m_quad) m_quad->Release();
    m_quad = nullptr;
}

D3D11::Texture* Image::GetDeviceTexture() const
{
    return AsDeviceTexture(GetTexture());
}

const char* Image::FormatName(uint32_t format)
{
    // Several formats share a name, for example 2 and 3, and a format without a case of its own is
    // reported as RGBA8.
    switch (format) {
    case 2:
    case 3: return "RGBA32";
    case 10:
    case 12: return "RGBA16";
    case 34: return "RG16";
    case 54: return "R16";
    case 61: return "R8";
    case 71: return "DXT1";
    case 77: return "DXT5";
    case 80: return "BC4";
    case 83: return "BC5";
    case 98: return "BC7";
    default: return "RGBA8";
    }
}

std::string Image::GetInfo() const
{
    const D3D11::Texture* texture = GetDeviceTexture();
    if (!texture) return std::string();
    char text[96];
    std::snprintf(text, sizeof(text), "%d x %d, %s", int(texture->GetWidth()), int(texture->GetHeight()),
                  FormatName(uint32_t(texture->GetFormat())));
    return text;
}

bool Image::ApplyToResource(FXBase::Resource* /*resource*/)
{
    D3D11::Texture* texture = GetDeviceTexture();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!texture || !device) return true;
    if (!m_quad) {
        m_quad = new D3D11::DrawTexturedQuad();
        m_quad->Create();
    }
    const Gpu::Viewport& viewport = device->GetViewport();
    // Guards the divisions below. The scale is the texture's share of the viewport: a 512-wide
    // texture in a 1024-wide viewport gets 0.5, which keeps it at its own pixel size.
    if (viewport.Width <= 0.0f || viewport.Height <= 0.0f) return true;
    const Core::Vector2 scale(float(texture->GetWidth()) / viewport.Width,
                              float(texture->GetHeight()) / viewport.Height);
    m_quad->DrawQuad(texture, scale, Core::Vector2(0.0f, 0.0f), false, Core::Colour(0.0f, 0.0f, 0.0f, 0.0f));
    return true;
}

void Image::ListActions(std::vector<FXBase::ResourceAction>& actions)
{
    const D3D11::Texture* texture = GetDeviceTexture();
    if (!texture || IsBlockCompressed(uint32_t(texture->GetFormat()))) return;
    for (const Compression& c : kCompressions)
        if (c.m_listed) actions.push_back({c.m_action, 1});
}

uint32_t Image::CompressionFormat(const std::string& action)
{
    for (const Compression& c : kCompressions)
        if (action == c.m_action) return c.m_format;
    return 0;
}

void Image::RunAction(const std::string& name, void* ownerWindow)
{
    D3D11::Texture* texture = GetDeviceTexture();
    const uint32_t format = CompressionFormat(name);
    if (!texture || format == 0) return;
    static const char kFilter[] = "Image Files (*.dds)\0*.dds\0";
    std::string path;
    // The filter holds embedded nulls, so its length is passed explicitly; a plain C string
    // conversion would stop after the first part. The minus one drops only the literal's implicit
    // terminator, not the written one.
    if (!FXBase::FileDialog::Get().ShowSave(ownerWindow, std::string(kFilter, sizeof(kFilter) - 1), "DDS Filename",
                                             ".dds", path))
        return;
    SaveCompressed(texture, format, path);
}

bool Image::SaveCompressed(D3D11::Texture* texture, uint32_t format, const std::string& path)
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!texture || !texture->GetTexture() || !context) return false;
    // Rounds up to whole 4 x 4 blocks: 130 becomes 132, and 128 stays 128.
    const uint32_t width = (texture->GetWidth() + 3) & ~3u;
    const uint32_t height = (texture->GetHeight() + 3) & ~3u;
    auto* converted = new D3D11::Texture();
    bool ok = converted->Create(width, height, 1, Gpu::Format(format), false, nullptr, 0, Gpu::Format(0), false,
                                Gpu::Format(0)) &&
              Gpu::SUCCEEDED(Gpu::LoadTextureFromTexture(context, texture->GetTexture(), nullptr,
                                                         converted->GetTexture()));
    // The file is encoded in memory first, so a failed conversion never creates or truncates the
    // target file.
    std::vector<uint8_t> bytes;
    if (ok) ok = Gpu::SUCCEEDED(Gpu::SaveTextureToMemory(context, converted->GetTexture(), Gpu::IFF_DDS, bytes));
    converted->Release();
    if (!ok) {
        TESS_LOG(1, kImageSource, "false") << "Texture conversion failed";
        return false;
    }
    Core::FileStream file;
    if (!file.Create(path, true, false) || file.Write(bytes.data(), bytes.size()) != bytes.size()) {
        TESS_LOG(2, kImageSource, "false") << "unable to write " << path;
        return false;
    }
    return true;
}

void Image::GenerateMipMaps()
{
    if (D3D11::Texture* texture = GetDeviceTexture()) texture->GenerateMips(~0u);
}

void Image::AttachTexture(Gpu::Texture2D* deviceTexture, Gpu::ShaderResourceView* view)
{
    D3D11::Texture* texture = GetDeviceTexture();
    if (!texture) {
        if (GetTexture()) return; // a texture of another kind is kept as it is
        texture = new D3D11::Texture();
        SetTexture(texture); // builds a thumbnail of nothing: no device texture yet
        // Gives up the creation reference; the pointer stays usable below because the resource now
        // holds the texture.
        texture->Release();
    }
    // These references are for the texture object; the caller keeps its own.
    if (deviceTexture) deviceTexture->AddRef();
    if (view) view->AddRef();
    texture->ReplaceResource(deviceTexture, view);
    if (!view && deviceTexture) texture->CreateShaderResourceView(Gpu::Format(0));
}

void Image::DetachTexture()
{
    if (D3D11::Texture* texture = GetDeviceTexture()) texture->ReplaceResource(nullptr, nullptr);
}

void Image::DropThumbnailCopy()
{
    ThumbnailReadbacks::Get().Remove(this);
    if (m_thumbnailCopy) m_thumbnailCopy->Release();
    m_thumbnailCopy = nullptr;
}

void Image::OnTextureSet()
{
    // Drops a copy still pending from the previous texture, so that its pixels cannot arrive later
    // and overwrite the new thumbnail.
    DropThumbnailCopy();
    D3D11::Texture* texture = GetDeviceTexture();
    if (!texture || !texture->GetTexture()) return;
    if (!GetThumbnail().Resize(kThumbnailSize, kThumbnailSize)) return;
    auto* copy = new D3D11::Texture();
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!context || !copy->CreateStaging(kThumbnailSize, kThumbnailSize, Gpu::FORMAT_B8G8R8A8_UNORM) ||
        !copy->LoadFromTexture(texture)) {
        copy->Release();
        return;
    }
    m_thumbnailCopy = copy;
    // Read at once when the GPU is already done, else at a later frame's end.
    if (!PollThumbnail(false)) ThumbnailReadbacks::Get().Add(this);
}

bool Image::PollThumbnail(bool wait)
{
    if (!m_thumbnailCopy) return true;
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!m_thumbnailCopy->LockRead(0, &data, &pitch, wait)) {
        // Without wait, a failed lock is taken as the GPU still being busy and the copy is kept
        // for another try; with wait the failure is final.
        if (!wait) return false;
        DropThumbnailCopy(); // a failed map leaves the thumbnail zeroed
        return true;
    }
    FXBase::ImageThumbnail& thumbnail = GetThumbnail();
    uint32_t* pixels = thumbnail.GetPixels();
    // Mapped rows may be padded, so they are copied one by one. With a pitch of 512 bytes, row 2
    // is read from byte 1024 and written at pixel 128; a row holds 64 pixels of 4 bytes, 256 bytes
    // in all.
    if (pixels && pitch >= kThumbnailSize * 4) {
        for (int32_t row = 0; row < kThumbnailSize; ++row)
            std::memcpy(pixels + row * kThumbnailSize, static_cast<const uint8_t*>(data) + size_t(row) * pitch,
                        kThumbnailSize * 4);
        thumbnail.CreateBitmap();
    }
    // Unlock must come before the drop, which releases the copy.
    m_thumbnailCopy->Unlock(0);
    DropThumbnailCopy();
    return true;
}

} // namespace Tessarine::FwdFX
