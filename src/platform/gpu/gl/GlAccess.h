#pragma once
// Internal: the OpenGL names behind the layer's objects, for the layer's own
// code that is neither the device nor the context (transfers, copies, swap
// chains). Nothing outside src/platform/gpu includes this.

#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"

namespace Tessarine::Platform::Gpu {

struct GlAccess {
    static uint32_t& TextureName(Texture& t) { return t.m_texture; }
    static uint32_t& Target(Texture& t) { return t.m_target; }
    static uint32_t& StorageFormat(Texture& t) { return t.m_storageFormat; }
    static uint32_t TextureName(const Texture& t) { return t.m_texture; }
    static uint32_t Target(const Texture& t) { return t.m_target; }
    static uint32_t StorageFormat(const Texture& t) { return t.m_storageFormat; }
    static uint32_t& BufferName(Buffer& b) { return b.m_buffer; }
    static uint32_t BufferName(const Buffer& b) { return b.m_buffer; }
    static uint32_t& StagingBuffer(Resource& r) { return r.m_stagingBuffer; }
    static uint32_t StagingBuffer(const Resource& r) { return r.m_stagingBuffer; }
    static void*& Fence(Resource& r) { return r.m_fence; }
    static GlContext* Context(Device& d) { return d.m_gl; }
};

} // namespace Tessarine::Platform::Gpu
