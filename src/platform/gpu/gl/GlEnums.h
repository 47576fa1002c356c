#pragma once
// Internal: Direct3D 11 state enumerations as OpenGL enums, one table each.

#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

uint32_t GlBlend(Blend blend);
uint32_t GlBlendOp(BlendOp op);
// Functions outside NEVER..ALWAYS compare as ALWAYS.
uint32_t GlCompare(ComparisonFunc func);
uint32_t GlStencilOp(StencilOp op);
uint32_t GlTopology(PrimitiveTopology topology);
uint32_t GlAddress(TextureAddressMode mode);
// Targets whose attachments and image bindings name one layer of many.
bool IsLayeredTarget(uint32_t target);

} // namespace Tessarine::Platform::Gpu
