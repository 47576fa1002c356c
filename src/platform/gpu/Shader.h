#pragma once
// Shaders of every stage, made from a shader blob (ShaderBlob.h) as separable
// GL programs. Members below the accessors belong to the layer.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/ShaderBlob.h"

#include <map>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

// The stages' names in log records.
inline constexpr const char* kStageName[STAGE_COUNT] = {"vertex", "hull", "domain", "geometry", "pixel", "compute"};

class Shader : public DeviceChild {
public:
    ShaderStage GetStage() const { return m_stage; }

    // One resolved binding of the program.
    struct Entry {
        ShaderBindingKind kind;
        uint32_t slot;
        uint32_t samplerSlot;
        uint32_t unit;      // texture/image unit, or buffer binding point
        int location;       // flattened constant buffers
        uint32_t vec4Count;
        uint64_t uploadedSerial = 0; // constant buffer (serial, version) last uploaded
        uint64_t uploadedVersion = 0;
        bool lostReadReported = false; // a read slot emptied by a write binding, logged
        uint32_t texelFormat = 0;      // a texel buffer's GL internal format
        uint32_t binding = 0;          // its place in m_bindings
    };

    struct Variant {
        uint32_t program;
        std::vector<Entry> entries;
    };

    ShaderStage m_stage;
    uint32_t m_program = 0;        // the current variant's program
    std::vector<Entry> m_entries;  // and its bindings
    std::vector<ShaderInput> m_inputs;
    bool m_usesUnorderedAccess = false;
    // The program may leave out part of what it draws: a pixel program's
    // discard or depth or sample-mask write, another stage's clip or cull
    // distances.
    bool m_cutsSurfaces = false;
    // Pixel stage: the colour outputs the program writes, one bit per
    // location. Targets bound at other locations are left as they are.
    uint32_t m_outputMask = 0xFFFFFFFFu;
    uint32_t m_imageCount = 0;
    bool m_dispatched = false; // compute: dispatched once
    // Its program is linked when it is first bound (Device::ShaderBound):
    // a start on this driver linked its text and never bound it. A program
    // that then does not link stays 0, and what draws or dispatches with it
    // is skipped.
    bool m_linkAtBind = false;
    bool m_bound = false; // set on a context once
    uint64_t m_textHash = 0; // of m_source (ProgramWorker::TextHash)
    std::string m_source;
    std::vector<ShaderBinding> m_bindings;
    // Programs by the image format qualifiers of the views bound ("" is the
    // source as written).
    std::map<std::string, Variant> m_variants;
    std::string m_variantKey;
    // Its blob's bytes, the device's key for it (null when not kept).
    const std::string* m_blobKey = nullptr;

protected:
    Shader(Device* device, ShaderStage stage) : DeviceChild(device), m_stage(stage) {}
    ~Shader() override;
};

#define TESS_GPU_SHADER_CLASS(Name, Stage)                                    \
    class Name final : public Shader {                                         \
    public:                                                                    \
        explicit Name(Device* device) : Shader(device, Stage) {}               \
    };
TESS_GPU_SHADER_CLASS(VertexShader, STAGE_VERTEX)
TESS_GPU_SHADER_CLASS(HullShader, STAGE_HULL)
TESS_GPU_SHADER_CLASS(DomainShader, STAGE_DOMAIN)
TESS_GPU_SHADER_CLASS(GeometryShader, STAGE_GEOMETRY)
TESS_GPU_SHADER_CLASS(PixelShader, STAGE_PIXEL)
TESS_GPU_SHADER_CLASS(ComputeShader, STAGE_COMPUTE)
#undef TESS_GPU_SHADER_CLASS

} // namespace Tessarine::Platform::Gpu
