/*
 * Keeps a small dynamic float4 texture in step with an animated vector table: the upload turns the
 * table, makes the texture if need be, then copies the texels through a mapped pointer.
 */
#include "fwd/render/FlowNoiseTexture.h"

#include "core/math/CurlNoiseVectorTable.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

constexpr uint32_t kFlowNoiseColumns = Core::CurlNoiseVectorTable::kFlowColumns;
constexpr uint32_t kFlowNoiseRows = Core::CurlNoiseVectorTable::TableSize;

} // namespace

bool CreateFlowNoiseTexture(Core::Ref<D3D11::Texture>& texture)
{
    if (texture) return true;
    if (!D3D11::RenderDevice::GetInstance()) return false;
    Core::Ref<D3D11::Texture> made(new D3D11::Texture());
    if (!made->Create(kFlowNoiseColumns, kFlowNoiseRows, 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, true, nullptr, 0,
                      Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)))
        return false;
    // The slot is filled only once Create has succeeded, so after a failure it stays empty and the
    // next call tries again.
    texture = std::move(made);
    return true;
}

bool UploadFlowNoise(Core::Ref<D3D11::Texture>& texture, Core::CurlNoiseVectorTable& table, float time)
{
    // The table moves on to the new time even when no texture can be made.
    table.Animate(time);
    if (!CreateFlowNoiseTexture(texture)) return false;
    float texels[kFlowNoiseRows * kFlowNoiseColumns * 4];
    table.FillFlowTexels(texels);
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!texture->Lock(0, &data, &pitch)) return false;
    const uint32_t rowBytes = kFlowNoiseColumns * 4 * sizeof(float);
    // A row is 4 texels x 4 floats x 4 bytes = 64 bytes; a wider pitch is kept as the step between
    // mapped rows.
    if (pitch < rowBytes) pitch = rowBytes;
    for (uint32_t row = 0; row < kFlowNoiseRows; ++row)
        std::memcpy(static_cast<uint8_t*>(data) + row * pitch, texels + row * kFlowNoiseColumns * 4, rowBytes);
    texture->Unlock(0);
    return true;
}

} // namespace Tessarine::Fwd
