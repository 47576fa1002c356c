#pragma once
// The flow-noise texture the curl-noise shaders read their gradients from:
// 4 x 256 float4 texels, dynamic, rewritten from an animated vector table
// (the layout is CurlNoiseVectorTable::FillFlowTexels'). Main thread only.

#include "core/system/Ref.h"

namespace Tessarine::Core {
class CurlNoiseVectorTable;
}

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

// Makes the texture when the slot is empty (null without a device).
bool CreateFlowNoiseTexture(Core::Ref<D3D11::Texture>& texture);
// Turns the table to time and writes it into the texture (made first when
// the slot is empty); false when there is no texture to write.
bool UploadFlowNoise(Core::Ref<D3D11::Texture>& texture, Core::CurlNoiseVectorTable& table, float time);

} // namespace Tessarine::Fwd
