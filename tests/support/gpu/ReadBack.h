/*
 * Copies a GPU resource into a CPU-readable staging twin, maps the twin and returns its contents
 * as a vector. Each reader takes the source's description, creates the twin, records the copy,
 * then maps, copies out and unmaps, in that order. The source is only read and needs no CPU access
 * of its own. A twin that cannot be created fails the running test and gives an empty vector; a
 * failed Map gives an empty vector with no test failure of its own.
 */
#pragma once
// Read-back of GPU-layer resources through a staging copy, for tests of any
// layer that holds a device and its context.

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/os/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TessTest {

namespace ReadBackDetail {

// Changes only usage and flags, so size, format and mip levels still match the source. Bind flags
// are cleared because a staging resource cannot be bound to the pipeline.
template <class Desc>
void MakeStaging(Desc& desc)
{
    desc.Usage = Tessarine::Platform::Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Tessarine::Platform::Gpu::CPU_ACCESS_READ;
    desc.MiscFlags = 0;
}

} // namespace ReadBackDetail

// The bytes of one subresource of a 2D texture (or array), rows top first,
// tightly packed. Multisampled textures are read as their first sample's copy.
inline std::vector<uint8_t> ReadTexture(Tessarine::Platform::Gpu::Device* device,
                                        Tessarine::Platform::Gpu::Context* context,
                                        Tessarine::Platform::Gpu::Texture2D* texture, uint32_t subresource = 0)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    Gpu::Texture2DDesc desc;
    texture->GetDesc(&desc);
    ReadBackDetail::MakeStaging(desc);
    // MakeStaging leaves the sample description alone, so the source's is replaced here with the
    // default one.
    desc.SampleDesc = Gpu::SampleDesc{};
    Tessarine::Platform::Ref<Gpu::Texture2D> staging;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the test
    // below does the early return.
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, staging.Put()), Gpu::S_OK);
    if (!staging) return {};
    // The twin has the source's full subresource layout, so one index serves both sides.
    context->CopySubresourceRegion(staging, subresource, 0, 0, 0, texture, subresource, nullptr);
    Gpu::MappedSubresource mapped;
    std::vector<uint8_t> bytes;
    if (context->Map(staging, subresource, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        bytes.assign(static_cast<uint8_t*>(mapped.pData), static_cast<uint8_t*>(mapped.pData) + mapped.DepthPitch);
        context->Unmap(staging, subresource);
    }
    return bytes;
}

// The bytes of one level of a volume, slices one after the other.
inline std::vector<uint8_t> ReadTexture(Tessarine::Platform::Gpu::Device* device,
                                        Tessarine::Platform::Gpu::Context* context,
                                        Tessarine::Platform::Gpu::Texture3D* texture, uint32_t level = 0)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    Gpu::Texture3DDesc desc;
    texture->GetDesc(&desc);
    ReadBackDetail::MakeStaging(desc);
    Tessarine::Platform::Ref<Gpu::Texture3D> staging;
    EXPECT_EQ(device->CreateTexture3D(&desc, nullptr, staging.Put()), Gpu::S_OK);
    if (!staging) return {};
    context->CopySubresourceRegion(staging, level, 0, 0, 0, texture, level, nullptr);
    Gpu::MappedSubresource mapped;
    std::vector<uint8_t> bytes;
    if (context->Map(staging, level, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        // DepthPitch spans one slice, so the slice count is needed too. It halves per level but
        // stays at least 1: a depth of 8 gives 2 at level 2, and 1 at level 4, where the shift
        // alone gives 0.
        const uint32_t depth = std::max(1u, desc.Depth >> level);
        bytes.assign(static_cast<uint8_t*>(mapped.pData),
                     static_cast<uint8_t*>(mapped.pData) + size_t(mapped.DepthPitch) * depth);
        context->Unmap(staging, level);
    }
    return bytes;
}

// The contents of a buffer as values of T (whole values only).
template <class T = uint8_t>
std::vector<T> ReadBuffer(Tessarine::Platform::Gpu::Device* device, Tessarine::Platform::Gpu::Context* context,
                          Tessarine::Platform::Gpu::Buffer* buffer)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    Gpu::BufferDesc desc;
    buffer->GetDesc(&desc);
    Gpu::BufferDesc stagingDesc;
    stagingDesc.ByteWidth = desc.ByteWidth;
    stagingDesc.Usage = Gpu::USAGE_STAGING;
    stagingDesc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Tessarine::Platform::Ref<Gpu::Buffer> staging;
    EXPECT_EQ(device->CreateBuffer(&stagingDesc, nullptr, staging.Put()), Gpu::S_OK);
    if (!staging) return {};
    context->CopyResource(staging, buffer);
    Gpu::MappedSubresource mapped;
    std::vector<T> values;
    if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        // The division rounds down: 10 bytes read as uint32_t give 2 values and the last 2 bytes
        // are dropped. T must be trivially copyable, as its values are filled by memcpy.
        values.resize(desc.ByteWidth / sizeof(T));
        std::memcpy(values.data(), mapped.pData, values.size() * sizeof(T));
        context->Unmap(staging, 0);
    }
    return values;
}

} // namespace TessTest
