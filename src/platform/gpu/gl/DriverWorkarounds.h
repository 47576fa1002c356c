#pragma once
// Driver and shader-toolchain workarounds, gathered here. Each entry says
// what the driver or tool does, why the layer minds, and where the fix is
// applied. An entry goes only together with the test that shows it is no
// longer needed.

namespace Tessarine::Platform::Gpu::DriverWorkarounds {

// llvmpipe breaks ties on horizontal edges the other way from Direct3D's
// top-left fill rule under an upper-left clip origin; moving every viewport
// up by 1/256 pixel restores the rule (Context, when viewports are applied).
constexpr float kFillRuleViewportOffset = 1.0f / 256.0f;

// Some drivers refuse a context with robust access and reset notification;
// the context is then made again without them, and device loss is simply
// never reported (EglContext, SdlContext).
constexpr bool kRetryContextWithoutRobustness = true;

// SPIRV-Cross adds the base instance to gl_InstanceID through this uniform;
// Direct3D's SV_InstanceID never includes the start instance, so it is held
// at 0 (Device::LinkProgram).
constexpr const char* kBaseInstanceUniform = "SPIRV_Cross_BaseInstance";

// llvmpipe bins every frame into memory taken from malloc in 64 KiB blocks
// (some hundred bytes a triangle: tens of MiB for a model of 100,000
// triangles) and frees it once the frame is rasterised. glibc hands the
// freed top of the heap back to the kernel, so the next frame faults every
// page in again, zeroed: most of the frame's time on a large model. Once a
// software rasterizer drives the device, the process serves blocks of up to
// 32 MiB from the heap rather than from fresh mappings, and from the
// device's first draw on it keeps up to this much freed heap (a model's load
// before the first frame gives back what it frees as it goes, and so peaks
// lower: Device::Initialise, Device::KeepFreedHeap).
constexpr int kSoftwareRasterizerHeapKept = 1 << 30;
constexpr int kSoftwareRasterizerMmapThreshold = 32 << 20;

// Shader toolchain: fixed where a shader is made, listed here so that the
// whole set reads in one place.
// - SPIRV-Cross declares every RWTexture rgba32f: programs are relinked with
//   the format qualifiers of the views bound (Device::SelectShaderVariant).
// - GLSL's % is undefined for negative operands (llvmpipe: -7 % -2 = -7) and
//   shift counts are not masked: signed remainders become a - (a / b) * b,
//   shift counts are masked to 0-31 as in Direct3D (PatchSpirvIntegerOps).
// - glslang's HLSL offsets differ from Direct3D's after arrays and for loose
//   globals, and SPIRV-Cross will not flatten a block mixing floats and
//   integers: the effect front end packs constants itself, gathers loose
//   globals into an explicit constant buffer and carries integers as floats
//   of the same bits (EffectParser).
// - SPIRV-Cross declares all but one storage buffer of a shared element type
//   under a fallback block name: each binding takes the name its block was
//   declared with (EffectCompiler's reflection).

} // namespace Tessarine::Platform::Gpu::DriverWorkarounds
