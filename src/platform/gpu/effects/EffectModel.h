#pragma once
// Everything an effect is made of once compiled: variables with their types,
// semantics, annotations, constant-buffer offsets and initial values; the
// constant buffers in Direct3D packing; state blocks; the shaders of every
// pass as shader blobs with what each binding reads; techniques and passes.
// The compiled effect blob is this model serialized in our own versioned
// format:
//
//   "TFXB", version, then the sections in the order of the members below.
//   Strings are a u32 length and the bytes, lists a u32 count and the items,
//   all numbers little-endian.

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/effects/EffectTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

enum class EffectVariableKind : uint32_t {
    Numeric = 0,        // scalar, vector, matrix (or an array of them) in a constant buffer
    Struct = 1,         // a structure in a constant buffer
    String = 2,
    ShaderResource = 3,
    UnorderedAccess = 4,
    Sampler = 5,
    Blend = 6,
    DepthStencil = 7,
    Rasterizer = 8,
    RenderTargetView = 9,
    DepthStencilView = 10,
    Shader = 11,
    ConstantBuffer = 12, // only the variables that stand for constant buffers
    Count = 13,
};

struct EffectTypeInfo;

struct EffectMemberInfo {
    std::string name;
    std::string semantic;
    uint32_t offset = 0; // from the start of the structure
    std::vector<EffectTypeInfo> type; // exactly one
};

struct EffectTypeInfo {
    std::string name;
    ShaderVariableClass cls = SVC_SCALAR;
    ShaderVariableType type = SVT_VOID;
    uint32_t rows = 0, columns = 0, elements = 0;
    uint32_t size = 0;   // bytes in a constant buffer (Direct3D packing), all elements
    uint32_t stride = 0; // bytes between elements of an array
    std::vector<EffectMemberInfo> members;
};

struct EffectAnnotationInfo {
    std::string name;
    EffectTypeInfo type;
    std::vector<uint8_t> value; // numeric: 4 bytes per component, tightly packed
    std::string text;           // strings
};

struct EffectVariableInfo {
    std::string name;
    std::string semantic;
    EffectTypeInfo type;
    EffectVariableKind kind = EffectVariableKind::Numeric;
    std::vector<EffectAnnotationInfo> annotations;
    int32_t buffer = -1;    // numeric and struct: index of the constant buffer
    uint32_t offset = 0;    // byte offset in it
    int32_t bindPoint = -1; // explicit register, or -1
    std::string text;       // string variables
    // Inline state blocks: the description; only the one of the kind is used.
    bool hasState = false;
    BlendDesc blend;
    DepthStencilDesc depthStencil;
    RasterizerDesc rasterizer;
    SamplerDesc sampler;
};

struct EffectBufferInfo {
    std::string name;  // "$Globals" for the loose globals
    uint32_t size = 0; // bytes, a multiple of 16
    int32_t bindPoint = -1;
    std::vector<uint8_t> initial; // initial contents (size bytes)
};

// What one binding of a shader blob reads, in the order of its bindings.
struct EffectBindingSource {
    uint32_t variable = 0; // variable index; for constant buffers the buffer index
    uint32_t sampler = kNone; // sampler variable of a combined texture binding
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
};

struct EffectShaderInfo {
    ShaderStage stage = STAGE_VERTEX;
    std::vector<uint8_t> blob; // a shader blob (ShaderBlob.h)
    std::vector<EffectBindingSource> sources;
};

struct EffectPassInfo {
    static constexpr int32_t kUnset = -1;  // the pass leaves it as it is
    static constexpr int32_t kNull = -2;   // the pass sets null (defaults)
    std::string name;
    std::vector<EffectAnnotationInfo> annotations;
    int32_t shaders[STAGE_COUNT] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
    int32_t blend = kUnset;        // variable index, or kUnset/kNull
    float blendFactor[4] = {0, 0, 0, 0};
    uint32_t sampleMask = 0xFFFFFFFFu;
    int32_t depthStencil = kUnset;
    uint32_t stencilRef = 0;
    int32_t rasterizer = kUnset;
    std::vector<uint8_t> signature; // vertex inputs as a shader blob; empty without a vertex shader
};

struct EffectTechniqueInfo {
    std::string name;
    std::vector<EffectAnnotationInfo> annotations;
    std::vector<EffectPassInfo> passes;
};

struct EffectModel {
    static constexpr uint32_t kMagic = 0x42584654u; // "TFXB"
    static constexpr uint32_t kVersion = 1;

    std::vector<EffectVariableInfo> variables;
    std::vector<EffectBufferInfo> buffers;
    std::vector<EffectShaderInfo> shaders;
    std::vector<EffectTechniqueInfo> techniques;

    std::vector<uint8_t> Serialize() const;
    // False with a log line for anything that is not a whole, consistent
    // blob of this version; Direct3D effect bytecode is named as such.
    static bool Parse(const void* data, size_t size, EffectModel& out);
};

} // namespace Tessarine::Platform::Gpu
