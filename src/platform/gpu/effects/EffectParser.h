#pragma once
// The effect front end: reads preprocessed fx_5_0 source, records its
// techniques, passes, state blocks, annotations, semantics and variables,
// places every constant-buffer member in Direct3D packing, and writes the
// plain HLSL that the shader compiler sees: effect constructs removed, loose
// globals gathered into one constant buffer, every constant-buffer member
// with an explicit packoffset, integer members carried as floats of the same
// bits (read back with asint/asuint where they are used).

#include "platform/gpu/effects/EffectModel.h"

#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

// One shader a pass compiles: an entry point of the source for a stage.
struct EffectShaderRequest {
    ShaderStage stage = STAGE_VERTEX;
    std::string profile;
    std::string entry;
    int line = 0;
};

struct EffectSource {
    // Variables, constant buffers (with initial values) and techniques. The
    // shader indices of the passes refer to `shaders` below; the model's
    // own shader list is left for the compiler to fill.
    EffectModel model;
    std::vector<EffectShaderRequest> shaders;
    std::string hlsl;
};

class EffectParser {
public:
    static constexpr const char* kGlobalsName = "$Globals";
    static constexpr const char* kGlobalsHlslName = "tess_Globals";
    // Put before names the translating front end reserves ("point").
    static constexpr const char* kRenamedPrefix = "tess_kw_";

    // `flags`: ShaderCompileFlag bits (matrix packing). False with messages
    // "name(line): error: text" for source the front end cannot read.
    static bool Parse(const std::string& text, const char* fileName, uint32_t flags, EffectSource& out,
                      std::string& errors);
};

} // namespace Tessarine::Platform::Gpu
