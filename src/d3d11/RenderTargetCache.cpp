#include "d3d11/RenderTargetCache.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;
using CacheEntry = RenderTargetCache::CacheEntry;
using EntryList = RenderTargetCache::EntryList;

namespace {

const char* const kSource = "RenderTargetCache";
constexpr uint32_t kLargeBuffer = 0x8000000; // 128 MiB

bool IsRelative(uint32_t request) { return (request & 0x80000000u) != 0; }

void GetViewportSize(float& width, float& height)
{
    RenderDevice* device = RenderDevice::GetInstance();
    width = device ? device->GetViewport().Width : 0.0f;
    height = device ? device->GetViewport().Height : 0.0f;
}

// The first free entry whose resource matches: lent, and returned.
template <class T, class Match>
T* LendFree(EntryList& list, Match match)
{
    for (CacheEntry* entry : list) {
        if (entry->m_lockCount != 0) continue;
        T* resource = static_cast<T*>(entry->m_resource);
        if (!match(*resource)) continue;
        ++entry->m_lockCount;
        entry->m_idleFrames = 0;
        return resource;
    }
    return nullptr;
}

// Takes a resource just made into the list, lent; a failed creation is
// logged and the resource dropped.
template <class T>
T* AddEntry(EntryList& list, T* resource, bool created, uint32_t requestedWidth = 0, uint32_t requestedHeight = 0)
{
    if (!created) {
        TESS_LOG(2, kSource, "false") << "";
        resource->Release();
        return nullptr;
    }
    auto* entry = new CacheEntry;
    entry->m_resource = resource;
    entry->m_requestedWidth = requestedWidth;
    entry->m_requestedHeight = requestedHeight;
    RemoveDeviceListener(resource);
    list.PushBack(entry);
    ++entry->m_lockCount;
    entry->m_idleFrames = 0;
    return resource;
}

void LogLargeBuffer(uint32_t bytes)
{
    if (bytes > kLargeBuffer) TESS_LOG(0, kSource, "") << "Large buffer! " << bytes << " bytes";
}

bool IsBlockCompressed(Gpu::Format format)
{
    return format >= Gpu::FORMAT_BC1_TYPELESS && format <= Gpu::FORMAT_BC5_SNORM;
}

bool HasFlags(uint32_t flags, uint32_t wanted) { return (flags & wanted) == wanted; }

bool IsCube(const Gpu::Texture2DDesc& desc) { return (desc.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) != 0; }

// The format a target was created with.
Gpu::Format CreatedFormat(const RenderTarget& rt) { return rt.GetDesc().Format; }
Gpu::Format CreatedFormat(const DepthStencil& ds) { return ds.GetViewDesc().Format; }

// Replaces the entry's target by one of the given size (when it differs),
// with the old format and sample count; on failure the old one stays.
template <class T>
bool Resize(CacheEntry& entry, uint32_t width, uint32_t height)
{
    auto* old = static_cast<T*>(entry.m_resource);
    const Gpu::Texture2DDesc& d = old->GetDesc();
    if (d.Width == width && d.Height == height) return true;
    auto* fresh = new T();
    if (!fresh->Create(width, height, CreatedFormat(*old), d.SampleDesc.Count)) {
        fresh->Release();
        return false;
    }
    RemoveDeviceListener(fresh);
    old->Release();
    entry.m_resource = fresh;
    return true;
}

} // namespace

RenderTargetCache::RenderTargetCache() { AddDeviceListener(this); }

RenderTargetCache::~RenderTargetCache()
{
    RemoveDeviceListener(this);
    for (int kind = 0; kind < kKindCount; ++kind) {
        EntryList& list = List(kind);
        for (CacheEntry* entry : list) {
            entry->m_resource->Release();
            delete entry;
        }
        list.SetCount(0);
    }
}

EntryList& RenderTargetCache::List(int kind)
{
    EntryList* lists[kKindCount] = {&m_renderTargets,      &m_depthStencils,      &m_textures,
                                    &m_volumeTextures,     &m_textureArrays,      &m_depthTextureArrays,
                                    &m_structuredBuffers,  &m_indexBuffers,       &m_rawBuffers};
    return *lists[kind];
}

uint32_t RenderTargetCache::ResolveSize(int32_t request, float viewportExtent)
{
    if (request >= 0) return uint32_t(request);
    uint32_t base = uint32_t(viewportExtent);
    int32_t scale = int8_t(uint32_t(request) & 0xFF);
    // Scales beyond 31 bits leave nothing of the base.
    if (scale < 0) return -scale < 32 ? base >> -scale : 0;
    return scale < 32 ? base << scale : 0;
}

uint32_t RenderTargetCache::FormatBytesPerPixel(Format format)
{
    switch (format) {
    case Gpu::FORMAT_R32G32B32A32_FLOAT: return 16;
    case Gpu::FORMAT_R16G16B16A16_FLOAT:
    case Gpu::FORMAT_R32G32_FLOAT: return 8;
    case Gpu::FORMAT_R8G8B8A8_UNORM:
    case Gpu::FORMAT_R16G16_FLOAT:
    case Gpu::FORMAT_R32_FLOAT:
    case Gpu::FORMAT_D24_UNORM_S8_UINT:
    case Gpu::FORMAT_B8G8R8A8_UNORM:
    case Gpu::FORMAT_B8G8R8X8_UNORM:
    // Depth textures are typeless so that shaders can read them.
    case Gpu::FORMAT_R32_TYPELESS:
    case Gpu::FORMAT_D32_FLOAT:
    case Gpu::FORMAT_R24G8_TYPELESS: return 4;
    case Gpu::FORMAT_R16_FLOAT: return 2;
    case Gpu::FORMAT_R8_UNORM: return 1;
    default: return 0;
    }
}

uint64_t RenderTargetCache::EntrySize(int kind, const CacheEntry& entry)
{
    auto area = [](const Gpu::Texture2DDesc& d, uint64_t layers) {
        return uint64_t(d.Width) * d.Height * layers * FormatBytesPerPixel(d.Format);
    };
    switch (kind) {
    case kRenderTarget: return area(static_cast<const RenderTarget*>(entry.m_resource)->GetDesc(), 1);
    case kDepthStencil: return area(static_cast<const DepthStencil*>(entry.m_resource)->GetDesc(), 1);
    case kTexture: return area(static_cast<const Texture*>(entry.m_resource)->GetDesc(), 1);
    case kVolumeTexture: {
        const Gpu::Texture3DDesc& d = static_cast<const VolumeTexture*>(entry.m_resource)->GetDesc();
        return uint64_t(d.Width) * d.Height * d.Depth * FormatBytesPerPixel(d.Format);
    }
    case kTextureArray:
    case kDepthTextureArray: {
        const Gpu::Texture2DDesc& d = static_cast<const TextureArray*>(entry.m_resource)->GetDesc();
        return area(d, d.ArraySize);
    }
    case kStructuredBuffer: {
        const auto* b = static_cast<const StructuredBuffer*>(entry.m_resource);
        return uint64_t(b->GetElementCount()) * b->GetElementSize();
    }
    case kIndexBuffer: return static_cast<const IndexBuffer*>(entry.m_resource)->GetDesc().ByteWidth;
    case kRawBuffer: return static_cast<const RawBuffer*>(entry.m_resource)->GetSize();
    default: return 0;
    }
}

// ------------------------------------------------------------------ lending

RenderTarget* RenderTargetCache::GetRenderTarget(int32_t width, int32_t height, Format format, uint32_t sampleCount)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<RenderTarget>(m_renderTargets, [&](const RenderTarget& rt) {
            const Gpu::Texture2DDesc& d = rt.GetDesc();
            return d.Width == w && d.Height == h && d.Format == format && d.SampleDesc.Count == sampleCount;
        }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new render target in cache, width = " << w << ", height = " << h
                             << ", format = " << int32_t(format);
    auto* rt = new RenderTarget();
    return AddEntry(m_renderTargets, rt, rt->Create(w, h, format, sampleCount), uint32_t(width), uint32_t(height));
}

DepthStencil* RenderTargetCache::GetDepthStencil(int32_t width, int32_t height, Format depthFormat,
                                                 uint32_t sampleCount)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<DepthStencil>(m_depthStencils, [&](const DepthStencil& ds) {
            const Gpu::Texture2DDesc& d = ds.GetDesc();
            return d.Width == w && d.Height == h && ds.GetViewDesc().Format == depthFormat &&
                   d.SampleDesc.Count == sampleCount;
        }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new DepthStencil in cache, width = " << w << ", height = " << h
                             << ", format = " << int32_t(depthFormat);
    auto* ds = new DepthStencil();
    return AddEntry(m_depthStencils, ds, ds->Create(w, h, depthFormat, sampleCount), uint32_t(width),
                    uint32_t(height));
}

Texture* RenderTargetCache::GetTexture(uint32_t width, uint32_t height, Format format, Format viewFormat,
                                       uint32_t mipLevels, bool unorderedAccess, Format uavFormat)
{
    if (auto* found = LendFree<Texture>(m_textures, [&](const Texture& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            bool hasUav = t.GetUnorderedAccessView() != nullptr;
            return d.Width == width && d.Height == height && d.Format == format && d.MipLevels == mipLevels &&
                   hasUav == unorderedAccess && (viewFormat == 0 || viewFormat == t.GetViewFormat()) &&
                   (!hasUav || uavFormat == 0 || uavFormat == t.GetUAVFormat());
        }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new texture in cache, width = " << width << ", height = " << height
                             << ", format = " << int32_t(format);
    auto* texture = new Texture();
    bool created = unorderedAccess || IsBlockCompressed(format)
                       ? texture->Create(width, height, mipLevels, format, false, nullptr, 0, viewFormat,
                                         unorderedAccess, uavFormat)
                       : texture->CreateWithMipRenderTargets(width, height, mipLevels, format, viewFormat);
    return AddEntry(m_textures, texture, created);
}

VolumeTexture* RenderTargetCache::GetVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, Format format,
                                                   Format viewFormat, uint32_t mipLevels, bool unorderedAccess)
{
    const uint32_t bind = Gpu::BIND_SHADER_RESOURCE | (unorderedAccess ? uint32_t(Gpu::BIND_UNORDERED_ACCESS)
                                                                       : uint32_t(Gpu::BIND_RENDER_TARGET));
    if (auto* found = LendFree<VolumeTexture>(m_volumeTextures, [&](const VolumeTexture& t) {
            const Gpu::Texture3DDesc& d = t.GetDesc();
            return d.Width == width && d.Height == height && d.Depth == depth && d.Format == format &&
                   d.MipLevels == mipLevels && d.BindFlags == bind;
        }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new volume texture in cache, width = " << width << ", height = " << height
                             << ", depth = " << depth << ", format = " << int32_t(format)
                             << " has uav = " << (unorderedAccess ? "yes" : "no");
    auto* texture = new VolumeTexture();
    bool created = unorderedAccess
                       ? texture->Create(width, height, depth, mipLevels, format, 0, nullptr, 0, viewFormat, true)
                       : texture->CreateWithRenderTargets(width, height, depth, mipLevels, format, viewFormat);
    return AddEntry(m_volumeTextures, texture, created);
}

TextureArray* RenderTargetCache::GetTextureArray(int32_t width, int32_t height, uint32_t arraySize, Format format,
                                                 Format viewFormat, bool cube, uint32_t mipLevels,
                                                 bool unorderedAccess, uint32_t miscFlags, uint32_t bindFlags)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<TextureArray>(m_textureArrays, [&](const TextureArray& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            return d.Width == w && d.Height == h && d.ArraySize == arraySize && d.Format == format &&
                   t.GetShaderResourceViewDesc().Format == viewFormat && d.MipLevels == mipLevels &&
                   IsCube(d) == cube && (t.GetUnorderedAccessView() != nullptr) == unorderedAccess &&
                   HasFlags(d.MiscFlags, miscFlags) && HasFlags(d.BindFlags, bindFlags);
        }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new texture array in cache, width = " << w << ", height = " << h
                             << ", depth = " << arraySize << ", format = " << int32_t(format);
    auto* texture = new TextureArray();
    bool created =
        texture->Create(w, h, arraySize, mipLevels, format, viewFormat, cube, unorderedAccess, miscFlags, bindFlags);
    return AddEntry(m_textureArrays, texture, created, uint32_t(width), uint32_t(height));
}

TextureArray* RenderTargetCache::GetDepthTextureArray(int32_t width, int32_t height, uint32_t arraySize,
                                                      Format depthFormat, Format viewFormat, Format textureFormat,
                                                      bool cube, uint32_t sampleCount)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<TextureArray>(m_depthTextureArrays, [&](const TextureArray& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            return d.Width == w && d.Height == h && d.ArraySize == arraySize && d.Format == textureFormat &&
                   t.GetShaderResourceViewDesc().Format == viewFormat &&
                   t.GetDepthStencilViewDesc().Format == depthFormat && IsCube(d) == cube &&
                   d.SampleDesc.Count == sampleCount;
        }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new texture array in cache, width = " << w << ", height = " << h
                             << ", depth = " << arraySize << ", format = " << int32_t(depthFormat);
    auto* texture = new TextureArray();
    bool created =
        texture->CreateDepth(w, h, arraySize, 0, textureFormat, depthFormat, viewFormat, cube, sampleCount);
    return AddEntry(m_depthTextureArrays, texture, created, uint32_t(width), uint32_t(height));
}

StructuredBuffer* RenderTargetCache::GetStructuredBuffer(uint32_t elementCount, uint32_t elementSize, bool append,
                                                         bool counter)
{
    // A request with a counter is served by a counter buffer whatever its
    // append flag: that is what it creates.
    if (auto* found = LendFree<StructuredBuffer>(m_structuredBuffers, [&](const StructuredBuffer& b) {
            return b.GetElementCount() == elementCount && b.GetElementSize() == elementSize &&
                   b.IsCounter() == counter && (counter || b.IsAppend() == append);
        }))
        return found;
    TESS_LOG(0, kSource, "") << (append ? "Creating new append structured buffer in cache, num elements = "
                                        : "Creating new structured buffer in cache, num elements = ")
                             << elementCount << ", element size = " << elementSize;
    LogLargeBuffer(elementCount * elementSize);
    auto* buffer = new StructuredBuffer();
    bool created = counter  ? buffer->CreateAppend(elementCount, elementSize, true)
                   : append ? buffer->CreateAppend(elementCount, elementSize, false)
                            : buffer->Create(elementCount, elementSize, false, true, nullptr);
    return AddEntry(m_structuredBuffers, buffer, created);
}

IndexBuffer* RenderTargetCache::GetIndexBuffer(uint32_t size)
{
    if (auto* found = LendFree<IndexBuffer>(m_indexBuffers, [&](IndexBuffer& b) { return b.GetSize() == size; }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new Index buffer in cache, size = " << size;
    auto* buffer = new IndexBuffer();
    return AddEntry(m_indexBuffers, buffer, buffer->Create(size, false, nullptr, true));
}

RawBuffer* RenderTargetCache::GetRawBuffer(uint32_t size)
{
    // Buffers are made in whole words: match on the size they will have.
    const uint32_t rounded = RawBuffer::RoundSize(size);
    if (auto* found = LendFree<RawBuffer>(m_rawBuffers, [&](const RawBuffer& b) { return b.GetSize() == rounded; }))
        return found;
    TESS_LOG(0, kSource, "") << "Creating new raw buffer in cache, size = " << size;
    LogLargeBuffer(size);
    auto* buffer = new RawBuffer();
    return AddEntry(m_rawBuffers, buffer, rounded != 0 && buffer->Create(rounded, true, false));
}

// ------------------------------------------------------------------ giving back

CacheEntry* RenderTargetCache::UnlockCacheEntry(EntryList& list, const Core::RefCounter* resource)
{
    for (CacheEntry* entry : list) {
        if (entry->m_resource != resource) continue;
        if (entry->m_lockCount == 0) TESS_LOG(2, kSource, "cacheEntryList[i]->IsLocked()") << "";
        else --entry->m_lockCount;
        return entry;
    }
    TESS_LOG(2, kSource, "false") << "Error: trying to unlock a cache entry that is not managed by the cache";
    return nullptr;
}

void RenderTargetCache::UnlockRenderTarget(RenderTarget* renderTarget)
{
    UnlockCacheEntry(m_renderTargets, renderTarget);
}

void RenderTargetCache::UnlockTextureArray(TextureArray* textureArray)
{
    if (!textureArray) return;
    UnlockCacheEntry(textureArray->GetDepthStencil() ? m_depthTextureArrays : m_textureArrays, textureArray);
}

// ------------------------------------------------------------------ frames and memory

void RenderTargetCache::EndFrame()
{
    for (int kind = 0; kind < kKindCount; ++kind)
        for (CacheEntry* entry : List(kind))
            if (entry->m_lockCount == 0) ++entry->m_idleFrames;
}

uint64_t RenderTargetCache::GetMemoryUsed() const
{
    uint64_t bytes = 0;
    for (int kind = 0; kind < kKindCount; ++kind)
        for (const CacheEntry* entry : List(kind)) bytes += EntrySize(kind, *entry);
    return bytes >> 10;
}

template <class Pick>
uint64_t RenderTargetCache::ReleaseFree(Pick pick)
{
    uint64_t kept = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        EntryList& list = List(kind);
        int32_t count = 0;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            CacheEntry* entry = list[i];
            if (entry->m_lockCount != 0 || !pick(*entry)) {
                kept += EntrySize(kind, *entry);
                list[count++] = entry;
                continue;
            }
            entry->m_resource->Release();
            delete entry;
        }
        list.SetCount(count);
    }
    return kept;
}

uint64_t RenderTargetCache::ReleaseUnused(uint32_t minIdleFrames)
{
    return ReleaseFree([&](const CacheEntry& e) { return uint32_t(e.m_idleFrames) >= minIdleFrames; }) >> 10;
}

uint64_t RenderTargetCache::TrimToBudget(uint32_t budgetKiB)
{
    uint64_t used = GetMemoryUsed();
    for (uint32_t threshold : {128u, 64u, 32u, 16u, 8u}) {
        if (used <= budgetKiB) break;
        used = ReleaseUnused(threshold);
    }
    return used;
}

void RenderTargetCache::Flush()
{
    ReleaseFree([](const CacheEntry&) { return true; });
}

// ------------------------------------------------------------------ device loss and reset

bool RenderTargetCache::OnLostDevice()
{
    TESS_LOG(0, kSource, "") << "RenderTargetCache.OnLostDevice";
    for (CacheEntry* entry : m_renderTargets)
        if (!static_cast<RenderTarget*>(entry->m_resource)->OnLostDevice()) return false;
    for (CacheEntry* entry : m_depthStencils)
        if (!static_cast<DepthStencil*>(entry->m_resource)->OnLostDevice()) return false;
    return true;
}

bool RenderTargetCache::OnResetDevice()
{
    TESS_LOG(0, kSource, "") << "RenderTargetCache.OnResetDevice";
    return ResizeRelativeEntries(kRenderTarget) && ResizeRelativeEntries(kDepthStencil);
}

// Only free entries are re-created: a lent target stays what its borrower
// holds, and once given back at its old size it is no longer matched and
// ages out.
bool RenderTargetCache::ResizeRelativeEntries(int kind)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    for (CacheEntry* entry : List(kind)) {
        if (entry->m_lockCount != 0 || !(IsRelative(entry->m_requestedWidth) || IsRelative(entry->m_requestedHeight)))
            continue;
        uint32_t w = ResolveSize(int32_t(entry->m_requestedWidth), viewportWidth);
        uint32_t h = ResolveSize(int32_t(entry->m_requestedHeight), viewportHeight);
        bool resized = kind == kRenderTarget ? Resize<RenderTarget>(*entry, w, h) : Resize<DepthStencil>(*entry, w, h);
        if (!resized) return false;
    }
    return true;
}

} // namespace Tessarine::D3D11
