#pragma once
// The compiled form of one shader stage, as the device takes it: our own
// versioned binary, not Direct3D bytecode. It carries GLSL 4.50 source and the
// reflection that ties each Direct3D register (constant buffer b#, shader
// resource t#, unordered access u#, sampler s#) and each vertex input
// semantic to what the GLSL declares.
//
// Layout (little-endian): "TSHB", version, stage, flags, thread group x/y/z,
// source (u32 length + bytes), binding count + bindings (kind, register,
// sampler register, size, name), input count + inputs (semantic, index,
// location). Strings are a u32 length followed by the bytes.

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

enum class ShaderBindingKind : uint32_t {
    ConstantBufferFlat = 1,  // uniform vec4 name[size]: constant buffer b#, HLSL packing
    ConstantBufferBlock = 2, // uniform block name: constant buffer b#
    Texture = 3,             // sampler uniform name: shader resource t#, sampler s# (or kNoSampler)
    StorageBuffer = 4,       // readonly buffer block name: structured or raw shader resource t#
    RWStorageBuffer = 5,     // buffer block name: unordered access u#
    UavCounter = 6,          // buffer block name holding the hidden counter of u#
    Image = 7,               // image uniform name: unordered access u#
    // Made by the device only, never stored: a readonly buffer block that a
    // vertex stage reads as a buffer texture (Device::LinkProgram).
    TexelBuffer = 8,
};

struct ShaderBinding {
    ShaderBindingKind kind = ShaderBindingKind::Texture;
    uint32_t slot = 0;
    uint32_t samplerSlot = 0xFFFFFFFFu;
    uint32_t size = 0; // vec4 count of a flattened constant buffer
    std::string name;
};

struct ShaderInput {
    std::string semantic;
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
};

class ShaderBlob {
public:
    static constexpr uint32_t kMagic = 0x42485354u; // "TSHB"
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kNoSampler = 0xFFFFFFFFu;

    ShaderStage stage = STAGE_VERTEX;
    uint32_t flags = 0;
    uint32_t threadGroup[3] = {1, 1, 1};
    std::string source;
    std::vector<ShaderBinding> bindings;
    std::vector<ShaderInput> inputs;

    std::vector<uint8_t> Serialize() const;

    // False with a log line for anything that is not a whole blob of a known
    // version; Direct3D bytecode is named as such.
    static bool Parse(const void* data, size_t size, ShaderBlob& out);
};

} // namespace Tessarine::Platform::Gpu
