/*
 * Supplies the distortion effects with a one-row texture of repeatable pseudo-random numbers, a
 * strip of geometry and the binding of an optional mask image. The numbers come from integer
 * hashing alone, so the same offset gives the same table each time.
 */
#include "fwd/postfxbase/DistortionRandomTable.h"

#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/BaseShader.h"

#include <array>

namespace Tessarine::Fwd {

float DistortionRandomEntry(uint32_t index, uint32_t offset)
{
    // Only the sum of index and offset counts: entry 3 at offset 2 equals entry 5 at offset 0, so
    // different offsets give shifted views of one sequence. Unsigned overflow wraps and is part of
    // the mixing.
    const uint32_t x = ((index + offset) ^ 0x00BC602Fu) * 0x9E3779B9u;
    const uint32_t y = x ^ (x << 6) ^ (x >> 26);
    const uint32_t z = y * 0x9E3779B9u;
    const uint32_t v = z + ((z >> 12) ^ (z << 5));
    // Maps the 32 bits to -1 to 1; v = 0x80000000 gives 0.5 and then 0.
    return float(double(v) / 4294967296.0) * 2.0f - 1.0f;
}

D3D11::Texture* CreateDistortionRandomTable(uint32_t offset)
{
    if (!D3D11::RenderDevice::GetGpuDevice()) return nullptr;
    std::array<float, kDistortionTableSize> values;
    for (uint32_t i = 0; i < kDistortionTableSize; ++i) values[i] = DistortionRandomEntry(i, offset);
    Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    if (!texture->Create(kDistortionTableSize, 1, 1, Platform::Gpu::FORMAT_R32_FLOAT, false, values.data(),
                         kDistortionTableSize * sizeof(float), Platform::Gpu::FORMAT_UNKNOWN, false,
                         Platform::Gpu::FORMAT_UNKNOWN))
        return nullptr;
    // The caller receives the reference and must release it; on the failure path above, the Ref
    // frees the texture.
    return texture.Detach();
}

BaseGeometry* CreateDistortionStrip() { return CreatePlaneGeometry(1, kDistortionStripRows, 1.0f, kPlaneXY, 1.0f); }

void BindDistortionMask(BaseShader* effect, const ImageNodeInput& mask)
{
    if (!effect) return;
    D3D11::Texture* texture = mask.GetTexture();
    effect->SetTexture("MASKIMAGE", texture);
    // Without a mask image the amount is 0 and the texture null, so no mask from an earlier draw
    // stays bound.
    effect->SetFloat("MASKIMAGEAMOUNT", texture ? 1.0f : 0.0f);
}

} // namespace Tessarine::Fwd
