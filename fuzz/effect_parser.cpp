// The effect front end on arbitrary text: the preprocessor (with a header
// served from memory), then the fx parser, then the compiled-blob reader on
// the same bytes. No device and no shader compiler are involved.
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/effects/EffectModel.h"
#include "platform/gpu/effects/EffectParser.h"
#include "platform/gpu/effects/EffectPreprocessor.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace Tessarine::Platform::Gpu;

namespace {

class FuzzInclude final : public EffectInclude {
public:
    int32_t Open(IncludeType, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        static const char kHeader[] = "#define HEADER 1\nfloat4 FromHeader(float x) { return x; }\n";
        if (std::strcmp(name, "Header.h") != 0) return -1;
        *data = kHeader;
        *bytes = sizeof(kHeader) - 1;
        return 0;
    }
    int32_t Close(const void*) override { return 0; }
};

void Quiet(int, const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetGpuLogHook(&Quiet);
    FuzzInclude include;
    const ShaderMacro macros[] = {{"WARPSIZE", "64"}, {nullptr, nullptr}};
    std::string text, errors;
    const char* source = reinterpret_cast<const char*>(data);
    if (!EffectPreprocessor::Run(source, size, "fuzz.fx", macros, &include, text, errors))
        text.assign(source, size); // the parser sees the raw text as well
    EffectSource effect;
    EffectParser::Parse(text, "fuzz.fx", 0, effect, errors);
    EffectModel model;
    EffectModel::Parse(data, size, model);
    return 0;
}
