#pragma once
// The fields of inline state blocks (BlendState, DepthStencilState,
// RasterizerState, SamplerState / sampler_state) and their values.

#include "platform/gpu/effects/EffectModel.h"

#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

// Sets one field of the variable's state description. `index` is the
// [index] written after the field name, or -1. `values` are the words and
// numbers of the right-hand side in order ("-" joined to its number). False
// with a message for an unknown field or value.
bool ApplyStateField(EffectVariableInfo& variable, const std::string& field, int index,
                     const std::vector<std::string>& values, std::string& error);

} // namespace Tessarine::Platform::Gpu
