/*
 * Lends out render targets, depth buffers, textures and GPU buffers by description, and creates
 * one when no free one matches. A request is hashed to a key, LendFree searches the free entries
 * under that key, and a miss goes through AddEntry, which records the new resource as lent.
 * Unlocking lowers the lock count, and at zero AddFree files the entry again. Between calls an
 * entry is in its kind's list and in m_entries, but in m_free only while unlocked, and code that
 * changes one must keep the others in step. EndFrame ages free entries for the release methods.
 */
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

const char* const kRenderTargetCacheSource = "RenderTargetCache";
constexpr uint32_t kLargeBuffer = 0x8000000; // 128 MiB

// The top bit is the sign bit of the int32_t that ResolveSize takes, so both agree on which
// requests follow the viewport.
bool IsRelative(uint32_t request) { return (request & 0x80000000u) != 0; }

// Without a render device both extents are 0, and requests relative to the viewport then resolve
// to 0.
void GetViewportSize(float& width, float& height)
{
    RenderDevice* device = RenderDevice::GetInstance();
    width = device ? device->GetViewport().Width : 0.0f;
    height = device ? device->GetViewport().Height : 0.0f;
}

// A hash of a description's fields (FNV-1a over their 64-bit values).
uint64_t KeyOf(std::initializer_list<uint64_t> fields)
{
    // Bytes are taken from the lowest up by shifting, so the key does not depend on the machine's
    // byte order. Two descriptions may still share a key; LendFree therefore compares the real
    // fields before it lends anything.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint64_t field : fields)
        for (int byte = 0; byte < 8; ++byte) hash = (hash ^ ((field >> (8 * byte)) & 0xFF)) * 0x100000001b3ull;
    return hash;
}

// The keys of a request, field for field what DescriptionKey takes of a
// resource that matches it.
enum : uint64_t { kTargetKey = 1, kDepthKey, kTextureKey, kVolumeKey, kArrayKey, kDepthArrayKey, kBufferKey, kIndexKey, kRawKey };

uint64_t TargetKey(uint32_t w, uint32_t h, Gpu::Format format, uint32_t samples)
{
    return KeyOf({kTargetKey, w, h, uint64_t(format), samples});
}
uint64_t DepthKey(uint32_t w, uint32_t h, Gpu::Format format, uint32_t samples)
{
    return KeyOf({kDepthKey, w, h, uint64_t(format), samples});
}
// The view formats are left out because a request may pass 0 for "any", which a hash cannot
// express. The comparison in GetTexture checks them instead.
uint64_t TextureKey(uint32_t w, uint32_t h, Gpu::Format format, uint32_t mips, bool uav)
{
    return KeyOf({kTextureKey, w, h, uint64_t(format), mips, uav ? 1u : 0u});
}
uint64_t VolumeKey(uint32_t w, uint32_t h, uint32_t d, Gpu::Format format, uint32_t mips, uint32_t bind)
{
    return KeyOf({kVolumeKey, w, h, d, uint64_t(format), mips, bind});
}
// The misc and bind flags of a request are not part of the key: an array with more flags than were
// asked for also serves, so GetTextureArray tests them with HasFlags.
uint64_t ArrayKey(uint32_t w, uint32_t h, uint32_t layers, Gpu::Format format, Gpu::Format view, uint32_t mips,
                  bool cube, bool uav)
{
    return KeyOf({kArrayKey, w, h, layers, uint64_t(format), uint64_t(view), mips, cube ? 1u : 0u, uav ? 1u : 0u});
}
uint64_t DepthArrayKey(uint32_t w, uint32_t h, uint32_t layers, Gpu::Format texture, Gpu::Format view,
                       Gpu::Format depth, bool cube, uint32_t samples)
{
    return KeyOf({kDepthArrayKey, w, h, layers, uint64_t(texture), uint64_t(view), uint64_t(depth), cube ? 1u : 0u,
                  samples});
}
// A counter buffer serves a counter request whatever its append flag.
uint64_t BufferKey(uint32_t count, uint32_t size, bool append, bool counter)
{
    // With a counter the append field is forced to 0, so (100, 16, true, true) and (100, 16,
    // false, true) give the same key. Without one the append flag tells the two kinds of buffer
    // apart.
    return KeyOf({kBufferKey, count, size, counter ? 1u : 0u, !counter && append ? 1u : 0u});
}

void LogLargeBuffer(uint32_t bytes)
{
    if (bytes > kLargeBuffer) TESS_LOG(0, kRenderTargetCacheSource, "") << "Large buffer! " << bytes << " bytes";
}

bool IsBlockCompressed(Gpu::Format format)
{
    // A range test, which needs the values from BC1 to BC5 to lie together in the Format enum.
    return format >= Gpu::FORMAT_BC1_TYPELESS && format <= Gpu::FORMAT_BC5_SNORM;
}

// Extra bits in flags do no harm, and a wanted value of 0 accepts anything.
bool HasFlags(uint32_t flags, uint32_t wanted) { return (flags & wanted) == wanted; }

bool IsCube(const Gpu::Texture2DDesc& desc) { return (desc.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) != 0; }

// The format a target was created with.
Gpu::Format CreatedFormat(const RenderTarget& rt) { return rt.GetDesc().Format; }
// For a depth stencil the format asked for is that of its view, as the texture beneath may be
// typeless. DepthKey is fed from the same place, so a resized depth stencil is found again by the
// same request.
Gpu::Format CreatedFormat(const DepthStencil& ds) { return ds.GetViewDesc().Format; }

// Replaces the entry's target by one of the given size (when it differs),
// with the old format and sample count; on failure the old one stays.
template <class T>
bool Resize(CacheEntry& entry, uint32_t width, uint32_t height)
{
    // The cast is unchecked: T has to be the class that belongs to the entry's kind.
    auto* old = static_cast<T*>(entry.m_resource);
    const Gpu::Texture2DDesc& d = old->GetDesc();
    if (d.Width == width && d.Height == height) return true;
    auto* fresh = new T();
    if (!fresh->Create(width, height, CreatedFormat(*old), d.SampleDesc.Count)) {
        // The entry has not been touched yet, so dropping the new object is enough to leave the
        // old target in use.
        fresh->Release();
        return false;
    }
    // As in AddEntry, a target owned by the cache does not listen to the device itself. The
    // reference d points into the old target, so it must not be used after the release that
    // follows.
    RemoveDeviceListener(fresh);
    old->Release();
    entry.m_resource = fresh;
    return true;
}

} // namespace

// The cache listens to the device on behalf of its targets: AddEntry takes the resources off the
// listener list, and OnLostDevice and OnResetDevice here deal with the targets and depth stencils.
RenderTargetCache::RenderTargetCache() { AddDeviceListener(this); }

// Reads the key back from a resource. It must pass the same fields in the same order as the
// matching Get method does for a request, otherwise a free resource is never found and a new one
// is made each time. The kind decides the cast, so it has to be the one the resource was added
// under.
uint64_t RenderTargetCache::DescriptionKey(int kind, const Core::RefCounter& resource)
{
    switch (kind) {
    case kRenderTarget: {
        const Gpu::Texture2DDesc& d = static_cast<const RenderTarget&>(resource).GetDesc();
        return TargetKey(d.Width, d.Height, d.Format, d.SampleDesc.Count);
    }
    case kDepthStencil: {
        const auto& ds = static_cast<const DepthStencil&>(resource);
        return DepthKey(ds.GetDesc().Width, ds.GetDesc().Height, ds.GetViewDesc().Format, ds.GetDesc().SampleDesc.Count);
    }
    case kTexture: {
        const auto& t = static_cast<const Texture&>(resource);
        const Gpu::Texture2DDesc& d = t.GetDesc();
        // Whether a texture has unordered access is told by the presence of the view, both here
        // and in GetTexture's comparison.
        return TextureKey(d.Width, d.Height, d.Format, d.MipLevels, t.GetUnorderedAccessView() != nullptr);
    }
    case kVolumeTexture: {
        const Gpu::Texture3DDesc& d = static_cast<const VolumeTexture&>(resource).GetDesc();
        return VolumeKey(d.Width, d.Height, d.Depth, d.Format, d.MipLevels, d.BindFlags);
    }
    case kTextureArray: {
        const auto& t = static_cast<const TextureArray&>(resource);
        const Gpu::Texture2DDesc& d = t.GetDesc();
        return ArrayKey(d.Width, d.Height, d.ArraySize, d.Format, t.GetShaderResourceViewDesc().Format, d.MipLevels,
                        IsCube(d), t.GetUnorderedAccessView() != nullptr);
    }
    case kDepthTextureArray: {
        const auto& t = static_cast<const TextureArray&>(resource);
        const Gpu::Texture2DDesc& d = t.GetDesc();
        return DepthArrayKey(d.Width, d.Height, d.ArraySize, d.Format, t.GetShaderResourceViewDesc().Format,
                             t.GetDepthStencilViewDesc().Format, IsCube(d), d.SampleDesc.Count);
    }
    case kStructuredBuffer: {
        const auto& b = static_cast<const StructuredBuffer&>(resource);
        return BufferKey(b.GetElementCount(), b.GetElementSize(), b.IsAppend(), b.IsCounter());
    }
    case kIndexBuffer: return KeyOf({kIndexKey, static_cast<const IndexBuffer&>(resource).GetDesc().ByteWidth});
    case kRawBuffer: return KeyOf({kRawKey, static_cast<const RawBuffer&>(resource).GetSize()});
    default: return 0;
    }
}

void RenderTargetCache::AddFree(CacheEntry& entry)
{
    // The description is taken as the entry comes back: what it holds then
    // is what a request must match.
    entry.m_key = DescriptionKey(entry.m_kind, *entry.m_resource);
    // The order number is unique to the entry, so entries with equal descriptions can share a
    // bucket and RemoveFree can still erase exactly this one.
    m_free[entry.m_kind][entry.m_key].emplace(entry.m_order, &entry);
}

void RenderTargetCache::RemoveFree(CacheEntry& entry)
{
    // Uses the key stored by AddFree rather than a new one, so the entry is found where it was
    // filed. An entry that was not filed under that key is left alone.
    auto& byKey = m_free[entry.m_kind];
    auto bucket = byKey.find(entry.m_key);
    if (bucket == byKey.end()) return;
    bucket->second.erase(entry.m_order);
    // Empty buckets are dropped, so m_free does not fill up with keys of sizes that are no longer
    // in use.
    if (bucket->second.empty()) byKey.erase(bucket);
}

// Finds a free resource under the key for which match also holds, takes it off the free list and
// locks it. Entries that are lent out are not in m_free, so they are not considered here. Returns
// null when nothing fits, and the caller then creates a resource. No reference is added for the
// borrower: the cache goes on owning the resource.
template <class T, class Match>
T* RenderTargetCache::LendFree(int kind, uint64_t key, Match match)
{
    auto bucket = m_free[kind].find(key);
    if (bucket == m_free[kind].end()) return nullptr;
    for (const auto& [order, listed] : bucket->second) {
        T* resource = static_cast<T*>(listed->m_resource);
        if (!match(*resource)) continue;
        // The bucket's node (and the pointer it holds) goes with RemoveFree.
        CacheEntry* const entry = listed;
        // This may destroy the bucket being walked, which is all right because the loop is left by
        // the return below without another step.
        RemoveFree(*entry);
        ++entry->m_lockCount;
        // Idle time starts again from zero at the next unlock, as EndFrame does not count locked
        // entries.
        entry->m_idleFrames = 0;
        return resource;
    }
    return nullptr;
}

// Takes over a newly made resource together with the result of its Create call. On failure the
// resource is released and the borrower gets null, with nothing recorded. On success the entry
// goes into the list of its kind and into m_entries, already locked. It is left out of m_free
// until it is unlocked.
template <class T>
T* RenderTargetCache::AddEntry(int kind, T* resource, bool created, uint32_t requestedWidth, uint32_t requestedHeight)
{
    if (!created) {
        TESS_LOG(2, kRenderTargetCacheSource, "false") << "";
        resource->Release();
        return nullptr;
    }
    auto* entry = new CacheEntry;
    entry->m_resource = resource;
    // The sizes are kept as they were requested, not as resolved, so that a size relative to the
    // viewport can be worked out again after a device reset.
    entry->m_requestedWidth = requestedWidth;
    entry->m_requestedHeight = requestedHeight;
    entry->m_kind = kind;
    entry->m_order = m_nextOrder++;
    // The cache passes device events on to its targets itself, so the resource must not be called
    // a second time as a listener of its own.
    RemoveDeviceListener(resource);
    List(kind).PushBack(entry);
    m_entries[resource] = entry;
    ++entry->m_lockCount;
    entry->m_idleFrames = 0;
    return resource;
}


RenderTargetCache::~RenderTargetCache()
{
    RemoveDeviceListener(this);
    for (int kind = 0; kind < kKindCount; ++kind) {
        EntryList& list = List(kind);
        for (CacheEntry* entry : list) {
            // Lent entries are released along with the free ones. Borrowers were given no
            // reference of their own, so unless they added one, a pointer got from the cache must
            // not be used after this.
            entry->m_resource->Release();
            delete entry;
        }
        list.SetCount(0);
    }
}

EntryList& RenderTargetCache::List(int kind)
{
    // The position in this table is the kind, so its order must follow the kind constants. If the
    // two differed, unlocking would compare against the wrong list and the casts by kind would hit
    // the wrong class.
    EntryList* lists[kKindCount] = {&m_renderTargets,      &m_depthStencils,      &m_textures,
                                    &m_volumeTextures,     &m_textureArrays,      &m_depthTextureArrays,
                                    &m_structuredBuffers,  &m_indexBuffers,       &m_rawBuffers};
    return *lists[kind];
}

// Turns a requested extent into pixels. Zero and positive values are taken as they are. A negative
// one is relative: its low byte, read as a signed number, says how many times to double or halve
// the viewport. With a viewport width of 1920, 0x800000FF holds -1 and gives 960, 0x80000001 holds
// 1 and gives 3840, and 0x80000000 gives 1920 itself.
uint32_t RenderTargetCache::ResolveSize(int32_t request, float viewportExtent)
{
    if (request >= 0) return uint32_t(request);
    // The fraction is cut off here and halving rounds down as well, so 1080 with a scale of -4
    // gives 67, not 67.5.
    uint32_t base = uint32_t(viewportExtent);
    int32_t scale = int8_t(uint32_t(request) & 0xFF);
    // Scales beyond 31 bits leave nothing of the base.
    if (scale < 0) return -scale < 32 ? base >> -scale : 0;
    // The limit of 32 is needed because shifting a 32-bit value by 32 or more is undefined in C++,
    // and the signed byte can reach 127.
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
    // Formats not listed count as 0 bytes, so resources that use them add nothing to the totals in
    // EntrySize. A format newly used with the cache needs a line here if it is to weigh on the
    // budget.
    default: return 0;
    }
}

// Estimates an entry's size in bytes for the memory budget. Textures are counted by their top mip
// level and without regard to samples, buffers by their full length.
uint64_t RenderTargetCache::EntrySize(int kind, const CacheEntry& entry)
{
    auto area = [](const Gpu::Texture2DDesc& d, uint64_t layers) {
        // The first factor is widened so that the product is worked out in 64 bits. A 16384 x
        // 16384 target at 16 bytes per pixel takes 2^32 bytes, which would wrap to 0 in 32 bits.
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
    // Relative sizes are resolved before the lookup, so a request for half the viewport and one
    // that names the same size in pixels can share a target.
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<RenderTarget>(kRenderTarget, TargetKey(w, h, format, sampleCount), [&](const RenderTarget& rt) {
            const Gpu::Texture2DDesc& d = rt.GetDesc();
            return d.Width == w && d.Height == h && d.Format == format && d.SampleDesc.Count == sampleCount;
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new render target in cache, width = " << w << ", height = " << h
                             << ", format = " << int32_t(format);
    auto* rt = new RenderTarget();
    // The raw request is passed along with the target, since ResizeRelativeEntries must be able to
    // tell a relative size from a fixed one.
    return AddEntry(kRenderTarget, rt, rt->Create(w, h, format, sampleCount), uint32_t(width), uint32_t(height));
}

DepthStencil* RenderTargetCache::GetDepthStencil(int32_t width, int32_t height, Format depthFormat,
                                                 uint32_t sampleCount)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<DepthStencil>(kDepthStencil, DepthKey(w, h, depthFormat, sampleCount), [&](const DepthStencil& ds) {
            const Gpu::Texture2DDesc& d = ds.GetDesc();
            // Compared by the view's format, as in DescriptionKey; the texture's own format may be
            // a typeless one.
            return d.Width == w && d.Height == h && ds.GetViewDesc().Format == depthFormat &&
                   d.SampleDesc.Count == sampleCount;
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new DepthStencil in cache, width = " << w << ", height = " << h
                             << ", format = " << int32_t(depthFormat);
    auto* ds = new DepthStencil();
    return AddEntry(kDepthStencil, ds, ds->Create(w, h, depthFormat, sampleCount), uint32_t(width),
                    uint32_t(height));
}

Texture* RenderTargetCache::GetTexture(uint32_t width, uint32_t height, Format format, Format viewFormat,
                                       uint32_t mipLevels, bool unorderedAccess, Format uavFormat)
{
    if (auto* found = LendFree<Texture>(kTexture, TextureKey(width, height, format, mipLevels, unorderedAccess), [&](const Texture& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            bool hasUav = t.GetUnorderedAccessView() != nullptr;
            // A view format of 0 accepts whatever the free texture has. The format for unordered
            // access matters just when the texture has such a view, and there too 0 accepts any.
            return d.Width == width && d.Height == height && d.Format == format && d.MipLevels == mipLevels &&
                   hasUav == unorderedAccess && (viewFormat == 0 || viewFormat == t.GetViewFormat()) &&
                   (!hasUav || uavFormat == 0 || uavFormat == t.GetUAVFormat());
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new texture in cache, width = " << width << ", height = " << height
                             << ", format = " << int32_t(format);
    auto* texture = new Texture();
    // Direct3D cannot draw into block-compressed textures, so these take the plain Create, as do
    // textures for unordered access. The others get render targets for their mip levels.
    bool created = unorderedAccess || IsBlockCompressed(format)
                       ? texture->Create(width, height, mipLevels, format, false, nullptr, 0, viewFormat,
                                         unorderedAccess, uavFormat)
                       : texture->CreateWithMipRenderTargets(width, height, mipLevels, format, viewFormat);
    return AddEntry(kTexture, texture, created);
}

VolumeTexture* RenderTargetCache::GetVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, Format format,
                                                   Format viewFormat, uint32_t mipLevels, bool unorderedAccess)
{
    // A volume is made either for unordered access or as a render target, not both. The flags must
    // come out as the created texture reports them, because both the key and the comparison use
    // its BindFlags as a whole.
    const uint32_t bind = Gpu::BIND_SHADER_RESOURCE | (unorderedAccess ? uint32_t(Gpu::BIND_UNORDERED_ACCESS)
                                                                       : uint32_t(Gpu::BIND_RENDER_TARGET));
    if (auto* found = LendFree<VolumeTexture>(kVolumeTexture, VolumeKey(width, height, depth, format, mipLevels, bind), [&](const VolumeTexture& t) {
            const Gpu::Texture3DDesc& d = t.GetDesc();
            return d.Width == width && d.Height == height && d.Depth == depth && d.Format == format &&
                   d.MipLevels == mipLevels && d.BindFlags == bind;
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new volume texture in cache, width = " << width << ", height = " << height
                             << ", depth = " << depth << ", format = " << int32_t(format)
                             << " has uav = " << (unorderedAccess ? "yes" : "no");
    auto* texture = new VolumeTexture();
    bool created = unorderedAccess
                       ? texture->Create(width, height, depth, mipLevels, format, 0, nullptr, 0, viewFormat, true)
                       : texture->CreateWithRenderTargets(width, height, depth, mipLevels, format, viewFormat);
    return AddEntry(kVolumeTexture, texture, created);
}

TextureArray* RenderTargetCache::GetTextureArray(int32_t width, int32_t height, uint32_t arraySize, Format format,
                                                 Format viewFormat, bool cube, uint32_t mipLevels,
                                                 bool unorderedAccess, uint32_t miscFlags, uint32_t bindFlags)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    if (auto* found = LendFree<TextureArray>(kTextureArray, ArrayKey(w, h, arraySize, format, viewFormat, mipLevels, cube, unorderedAccess), [&](const TextureArray& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            return d.Width == w && d.Height == h && d.ArraySize == arraySize && d.Format == format &&
                   t.GetShaderResourceViewDesc().Format == viewFormat && d.MipLevels == mipLevels &&
                   IsCube(d) == cube && (t.GetUnorderedAccessView() != nullptr) == unorderedAccess &&
                   HasFlags(d.MiscFlags, miscFlags) && HasFlags(d.BindFlags, bindFlags);
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new texture array in cache, width = " << w << ", height = " << h
                             << ", depth = " << arraySize << ", format = " << int32_t(format);
    auto* texture = new TextureArray();
    bool created =
        texture->Create(w, h, arraySize, mipLevels, format, viewFormat, cube, unorderedAccess, miscFlags, bindFlags);
    return AddEntry(kTextureArray, texture, created, uint32_t(width), uint32_t(height));
}

TextureArray* RenderTargetCache::GetDepthTextureArray(int32_t width, int32_t height, uint32_t arraySize,
                                                      Format depthFormat, Format viewFormat, Format textureFormat,
                                                      bool cube, uint32_t sampleCount)
{
    float viewportWidth, viewportHeight;
    GetViewportSize(viewportWidth, viewportHeight);
    uint32_t w = ResolveSize(width, viewportWidth), h = ResolveSize(height, viewportHeight);
    // Three formats take part: that of the texture, that of the view shaders read through and that
    // of the depth view. Arrays that differ in just one of them are kept apart.
    if (auto* found = LendFree<TextureArray>(kDepthTextureArray, DepthArrayKey(w, h, arraySize, textureFormat, viewFormat, depthFormat, cube, sampleCount), [&](const TextureArray& t) {
            const Gpu::Texture2DDesc& d = t.GetDesc();
            return d.Width == w && d.Height == h && d.ArraySize == arraySize && d.Format == textureFormat &&
                   t.GetShaderResourceViewDesc().Format == viewFormat &&
                   t.GetDepthStencilViewDesc().Format == depthFormat && IsCube(d) == cube &&
                   d.SampleDesc.Count == sampleCount;
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new texture array in cache, width = " << w << ", height = " << h
                             << ", depth = " << arraySize << ", format = " << int32_t(depthFormat);
    auto* texture = new TextureArray();
    bool created =
        texture->CreateDepth(w, h, arraySize, 0, textureFormat, depthFormat, viewFormat, cube, sampleCount);
    return AddEntry(kDepthTextureArray, texture, created, uint32_t(width), uint32_t(height));
}

StructuredBuffer* RenderTargetCache::GetStructuredBuffer(uint32_t elementCount, uint32_t elementSize, bool append,
                                                         bool counter)
{
    // A request with a counter is served by a counter buffer whatever its
    // append flag: that is what it creates.
    if (auto* found = LendFree<StructuredBuffer>(kStructuredBuffer, BufferKey(elementCount, elementSize, append, counter), [&](const StructuredBuffer& b) {
            return b.GetElementCount() == elementCount && b.GetElementSize() == elementSize &&
                   b.IsCounter() == counter && (counter || b.IsAppend() == append);
        }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << (append ? "Creating new append structured buffer in cache, num elements = "
                                        : "Creating new structured buffer in cache, num elements = ")
                             << elementCount << ", element size = " << elementSize;
    LogLargeBuffer(elementCount * elementSize);
    auto* buffer = new StructuredBuffer();
    // The counter flag is tested first and outweighs append, which is why BufferKey and the
    // comparison above ignore append when a counter is wanted.
    bool created = counter  ? buffer->CreateAppend(elementCount, elementSize, true)
                   : append ? buffer->CreateAppend(elementCount, elementSize, false)
                            : buffer->Create(elementCount, elementSize, false, true, nullptr);
    return AddEntry(kStructuredBuffer, buffer, created);
}

IndexBuffer* RenderTargetCache::GetIndexBuffer(uint32_t size)
{
    if (auto* found = LendFree<IndexBuffer>(kIndexBuffer, KeyOf({kIndexKey, size}), [&](IndexBuffer& b) { return b.GetSize() == size; }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new Index buffer in cache, size = " << size;
    auto* buffer = new IndexBuffer();
    return AddEntry(kIndexBuffer, buffer, buffer->Create(size, false, nullptr, true));
}

RawBuffer* RenderTargetCache::GetRawBuffer(uint32_t size)
{
    // Buffers are made in whole words: match on the size they will have.
    const uint32_t rounded = RawBuffer::RoundSize(size);
    if (auto* found = LendFree<RawBuffer>(kRawBuffer, KeyOf({kRawKey, rounded}), [&](const RawBuffer& b) { return b.GetSize() == rounded; }))
        return found;
    TESS_LOG(0, kRenderTargetCacheSource, "") << "Creating new raw buffer in cache, size = " << size;
    LogLargeBuffer(size);
    auto* buffer = new RawBuffer();
    // A rounded size of 0 skips the Create call. AddEntry then sees a failure, releases the buffer
    // and returns null.
    return AddEntry(kRawBuffer, buffer, rounded != 0 && buffer->Create(rounded, true, false));
}

// ------------------------------------------------------------------ giving back

CacheEntry* RenderTargetCache::UnlockCacheEntry(EntryList& list, const Core::RefCounter* resource)
{
    const auto found = resource ? m_entries.find(resource) : m_entries.end();
    if (found != m_entries.end() && &List(found->second->m_kind) == &list) {
        CacheEntry* entry = found->second;
        // An unlock too many is logged and changes nothing. Lowering the count again would take it
        // below zero, and filing the entry again would break the rule that it is in m_free once.
        if (entry->m_lockCount == 0) TESS_LOG(2, kRenderTargetCacheSource, "cacheEntryList[i]->IsLocked()") << "";
        else if (--entry->m_lockCount == 0) AddFree(*entry);
        return entry;
    }
    TESS_LOG(2, kRenderTargetCacheSource, "false") << "Error: trying to unlock a cache entry that is not managed by the cache";
    return nullptr;
}

void RenderTargetCache::UnlockRenderTarget(RenderTarget* renderTarget)
{
    UnlockCacheEntry(m_renderTargets, renderTarget);
}

void RenderTargetCache::UnlockTextureArray(TextureArray* textureArray)
{
    if (!textureArray) return;
    // Arrays of both kinds share one class, so the presence of a depth stencil tells which list
    // the array was added to. UnlockCacheEntry turns it away if the list is the wrong one.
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
    // Bytes to KiB, rounded down; ReleaseUnused uses the same unit, so TrimToBudget can compare
    // the two directly.
    return bytes >> 10;
}

// Releases the free entries that pick chooses and returns the size in bytes of what stays, lent
// entries included. The lists are closed up in place: with entries A, B and C where B goes, C
// moves to index 1 and the count becomes 2. The kept entries stay in their order.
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
                // The write index does not run ahead of the read index, so no entry is overwritten
                // before it has been looked at.
                list[count++] = entry;
                continue;
            }
            // Both lookups must let go of the entry before it is deleted: RemoveFree reads its
            // kind, key and order, and m_entries is keyed by the address of the resource. Anything
            // left behind would later lead to freed memory.
            RemoveFree(*entry);
            m_entries.erase(entry->m_resource);
            entry->m_resource->Release();
            delete entry;
        }
        list.SetCount(count);
    }
    return kept;
}

// Releases entries that have been free for at least the given number of frames; 0 takes every free
// one. Returns the KiB still held.
uint64_t RenderTargetCache::ReleaseUnused(uint32_t minIdleFrames)
{
    return ReleaseFree([&](const CacheEntry& e) { return uint32_t(e.m_idleFrames) >= minIdleFrames; }) >> 10;
}

uint64_t RenderTargetCache::TrimToBudget(uint32_t budgetKiB)
{
    uint64_t used = GetMemoryUsed();
    // The threshold is halved step by step, so the entries idle longest go first and the loop
    // stops as soon as the budget is met. With 128 and 64 not enough, entries idle for 32 frames
    // are next. Anything idle for fewer than 8 frames is kept, and so are lent entries, so the
    // result can stay above the budget.
    for (uint32_t threshold : {128u, 64u, 32u, 16u, 8u}) {
        if (used <= budgetKiB) break;
        used = ReleaseUnused(threshold);
    }
    return used;
}

void RenderTargetCache::Flush()
{
    // Idle time plays no part here, but lent resources stay, as ReleaseFree skips locked entries.
    ReleaseFree([](const CacheEntry&) { return true; });
}

// ------------------------------------------------------------------ device loss and reset

bool RenderTargetCache::OnLostDevice()
{
    TESS_LOG(0, kRenderTargetCacheSource, "") << "RenderTargetCache.OnLostDevice";
    // Passed on by hand because these targets were taken off the listener list when they were
    // added. The first one that reports failure ends the walk.
    for (CacheEntry* entry : m_renderTargets)
        if (!static_cast<RenderTarget*>(entry->m_resource)->OnLostDevice()) return false;
    for (CacheEntry* entry : m_depthStencils)
        if (!static_cast<DepthStencil*>(entry->m_resource)->OnLostDevice()) return false;
    return true;
}

bool RenderTargetCache::OnResetDevice()
{
    TESS_LOG(0, kRenderTargetCacheSource, "") << "RenderTargetCache.OnResetDevice";
    // Depth stencils are not resized if a render target failed first.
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
        // One relative extent is enough to take part; a fixed one beside it comes back from
        // ResolveSize unchanged.
        if (entry->m_lockCount != 0 || !(IsRelative(entry->m_requestedWidth) || IsRelative(entry->m_requestedHeight)))
            continue;
        uint32_t w = ResolveSize(int32_t(entry->m_requestedWidth), viewportWidth);
        uint32_t h = ResolveSize(int32_t(entry->m_requestedHeight), viewportHeight);
        // A new target takes the entry's place under its own description.
        RemoveFree(*entry);
        // The map is keyed by the address of the resource, which Resize may replace, so the old
        // key has to go while it is still known. The line after the resize enters whichever
        // resource the entry then holds.
        m_entries.erase(entry->m_resource);
        bool resized = kind == kRenderTarget ? Resize<RenderTarget>(*entry, w, h) : Resize<DepthStencil>(*entry, w, h);
        m_entries[entry->m_resource] = entry;
        AddFree(*entry);
        // Tested only after the entry is back in both lookups, so a failed resize leaves the old
        // target free and findable at its old size.
        if (!resized) return false;
    }
    return true;
}

} // namespace Tessarine::D3D11
