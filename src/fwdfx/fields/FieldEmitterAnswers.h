#pragma once
// What the field emitters' node types answer alike: the blend-mode lists
// (the image emitter names mode 1 "Blend", the others "Linear"), and the
// resource classes of "Shader", "Solver Shader" and "Colour Image".

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <vector>

namespace Tessarine::FwdFX {

// Blend modes 0 to `last` by their document names.
inline std::vector<PropertyChoice> FieldEmitterBlendModes(int32_t last, const char* modeOne)
{
    static const char* const kNames[] = {"Solid", "Linear", "Additive", "Subtractive", "Multiply",
                                         "Max",   "Min",    "Screen",   "Light",       "Pre-Mul Blend"};
    std::vector<PropertyChoice> out;
    for (int32_t i = 0; i <= last && i < 10; ++i) out.push_back({i, i == 1 ? modeOne : kNames[i]});
    return out;
}

inline std::vector<PropertyAnswer> FieldEmitterResourceAnswers()
{
    return {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Solver Shader", 0, {}, {kShaderResourceType}},
        {"Colour Image", 0, {}, {kPostEffectImageResourceType}},
    };
}

} // namespace Tessarine::FwdFX
