#pragma once
// The C preprocessor of HLSL sources: object- and function-like macros
// (with #, ## and __VA_ARGS__), #include through the caller's handler,
// conditionals, #error, #undef; #pragma lines are kept, #line lines dropped.
// The output is deterministic (no file names, dates or #line lines), so
// that it can serve as a cache key.

#include "platform/gpu/effects/EffectTypes.h"

#include <string>

namespace Tessarine::Platform::Gpu {

class EffectPreprocessor {
public:
    // Preprocesses `size` bytes of `source` (which need not end with a NUL).
    // `macros` ends with a null name and may be null; `include` may be null,
    // and then any #include fails. On failure `errors` holds one message per
    // line, "name(line): error: text", and the result is false.
    static bool Run(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                    EffectInclude* include, std::string& output, std::string& errors);
};

} // namespace Tessarine::Platform::Gpu
