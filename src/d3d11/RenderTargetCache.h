#pragma once
// The pool of per-frame GPU resources that nodes borrow: colour and depth
// targets, textures, volume textures, colour and depth texture arrays,
// structured, index and raw buffers, one list per kind.
//
// A Get hands out the first free resource of the kind whose key (size,
// format, flags) matches exactly and locks it; when none is free it creates
// one. Free entries are found through a hash of their description and
// handed out in the order they were made, and an entry given back is found
// by its resource: a frame in which thousands of nodes borrow and give
// back costs no search through the other entries. The borrower gives it back with UnlockCacheEntry on the kind's list
// (UnlockRenderTarget, UnlockTextureArray for those two kinds); nothing is
// returned automatically. The cache holds each resource's only reference:
// borrowers never AddRef or Release what they get.
//
// Widths and heights of targets and arrays with bit 31 set are relative to
// the render device's viewport: the low byte is a signed power-of-two scale
// (0x80000000 the viewport size, 0x800000FF half of it, 0x80000001 twice it).
//
// Free entries age by one at each EndFrame; ReleaseUnused, TrimToBudget and
// Flush release free entries only. Main thread only, no locks.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <map>
#include <unordered_map>

namespace Tessarine::D3D11 {

class DepthStencil;
class IndexBuffer;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;

class RenderTargetCache : public Core::RefCounter, public Core::RenderDeviceListener {
public:
    using Format = Platform::Gpu::Format;

    struct CacheEntry {
        Core::RefCounter* m_resource = nullptr; // never null; the cache's reference
        int32_t m_lockCount = 0;                // 0 free, 1 lent
        uint32_t m_requestedWidth = 0;          // as requested (relative form kept)
        uint32_t m_requestedHeight = 0;
        int32_t m_idleFrames = 0;               // frame starts seen free since last lent
        bool IsLocked() const { return m_lockCount != 0; }
        // The cache's own: the entry's kind, its place in the order of
        // making and, while it is free, the hash of its description.
        int32_t m_kind = -1;
        uint64_t m_order = 0;
        uint64_t m_key = 0;
    };
    using EntryList = DynamicArray<CacheEntry*>;

    // Registers with the render device.
    RenderTargetCache();

    bool OnLostDevice() override;
    bool OnResetDevice() override;

    // ---- lending: the resource, or null when its creation failed
    RenderTarget* GetRenderTarget(int32_t width, int32_t height, Format format, uint32_t sampleCount);
    DepthStencil* GetDepthStencil(int32_t width, int32_t height, Format depthFormat, uint32_t sampleCount);
    Texture* GetTexture(uint32_t width, uint32_t height, Format format, Format viewFormat, uint32_t mipLevels,
                        bool unorderedAccess, Format uavFormat);
    VolumeTexture* GetVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, Format format,
                                    Format viewFormat, uint32_t mipLevels, bool unorderedAccess);
    TextureArray* GetTextureArray(int32_t width, int32_t height, uint32_t arraySize, Format format, Format viewFormat,
                                  bool cube, uint32_t mipLevels, bool unorderedAccess, uint32_t miscFlags,
                                  uint32_t bindFlags);
    TextureArray* GetDepthTextureArray(int32_t width, int32_t height, uint32_t arraySize, Format depthFormat,
                                       Format viewFormat, Format textureFormat, bool cube, uint32_t sampleCount);
    StructuredBuffer* GetStructuredBuffer(uint32_t elementCount, uint32_t elementSize, bool append, bool counter);
    IndexBuffer* GetIndexBuffer(uint32_t size);
    // The size is rounded up to a multiple of 4 before matching.
    RawBuffer* GetRawBuffer(uint32_t size);

    // ---- giving back
    // The entry of the resource in the list, or null (with a record) when
    // the list does not hold it.
    CacheEntry* UnlockCacheEntry(EntryList& list, const Core::RefCounter* resource);
    void UnlockRenderTarget(RenderTarget* renderTarget);
    // Depth arrays go back to the depth list, others to the colour list.
    void UnlockTextureArray(TextureArray* textureArray);

    // ---- frames and memory
    // Ages the free entries; the device calls it as each frame begins.
    void EndFrame();
    // KiB held by all entries, lent or free.
    uint64_t GetMemoryUsed() const;
    // Releases the free entries idle for at least the given number of
    // frames; returns the KiB that remain.
    uint64_t ReleaseUnused(uint32_t minIdleFrames);
    // Releases free entries idle longest (128, 64, 32, 16, then 8 frames)
    // until at most budget KiB are held; returns the KiB held.
    uint64_t TrimToBudget(uint32_t budgetKiB);
    // Releases every free entry.
    void Flush();

    // Bytes per texel counted for the memory figure; 0 for formats not listed.
    static uint32_t FormatBytesPerPixel(Format format);
    // A width or height request resolved against a viewport extent.
    static uint32_t ResolveSize(int32_t request, float viewportExtent);

    EntryList& GetRenderTargetList() { return m_renderTargets; }
    EntryList& GetDepthStencilList() { return m_depthStencils; }
    EntryList& GetTextureList() { return m_textures; }
    EntryList& GetVolumeTextureList() { return m_volumeTextures; }
    EntryList& GetTextureArrayList() { return m_textureArrays; }
    EntryList& GetDepthTextureArrayList() { return m_depthTextureArrays; }
    EntryList& GetStructuredBufferList() { return m_structuredBuffers; }
    EntryList& GetIndexBufferList() { return m_indexBuffers; }
    EntryList& GetRawBufferList() { return m_rawBuffers; }

protected:
    ~RenderTargetCache() override;

private:
    enum Kind : int {
        kRenderTarget, kDepthStencil, kTexture, kVolumeTexture, kTextureArray, kDepthTextureArray,
        kStructuredBuffer, kIndexBuffer, kRawBuffer, kKindCount,
    };
    EntryList& List(int kind);
    const EntryList& List(int kind) const { return const_cast<RenderTargetCache*>(this)->List(kind); }
    static uint64_t EntrySize(int kind, const CacheEntry& entry);
    // Releases the free entries the predicate picks; returns the bytes kept.
    template <class Pick>
    uint64_t ReleaseFree(Pick pick);
    // Re-creates the free relative-size targets of one list whose size the
    // viewport has changed.
    bool ResizeRelativeEntries(int kind);
    // The hash of what a free entry of the kind holds, as its Get hashes a
    // request (the fields a request must match exactly).
    static uint64_t DescriptionKey(int kind, const Core::RefCounter& resource);
    // The first free entry of the kind under the key (in the order of
    // making) whose resource the predicate accepts, lent; null when none.
    template <class T, class Match>
    T* LendFree(int kind, uint64_t key, Match match);
    // Takes a resource just made into the list, lent; a failed creation is
    // logged and the resource dropped.
    template <class T>
    T* AddEntry(int kind, T* resource, bool created, uint32_t requestedWidth = 0, uint32_t requestedHeight = 0);
    // Puts a free entry among the free ones under its description; takes it out.
    void AddFree(CacheEntry& entry);
    void RemoveFree(CacheEntry& entry);

    EntryList m_renderTargets;
    EntryList m_depthStencils;
    EntryList m_textures;
    EntryList m_volumeTextures;
    EntryList m_textureArrays;
    EntryList m_depthTextureArrays;
    EntryList m_structuredBuffers;
    EntryList m_indexBuffers;
    EntryList m_rawBuffers;
    // Per kind, the free entries by description key, each set in the order
    // of making; every entry by its resource.
    std::unordered_map<uint64_t, std::map<uint64_t, CacheEntry*>> m_free[kKindCount];
    std::unordered_map<const Core::RefCounter*, CacheEntry*> m_entries;
    uint64_t m_nextOrder = 0;
};

} // namespace Tessarine::D3D11
