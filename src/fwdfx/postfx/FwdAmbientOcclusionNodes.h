#pragma once
// The document side of the two ambient-occlusion effects of the deferred
// pass: "Screen Space Ambient Occlusion" (group "Lighting") and "HD Ambient
// Occlusion" (group "Test"). Each binds its float properties to the
// embedded run-time node's envelopes of the same meaning and hands it the
// "Shader" resource's effect (none keeps the built-in one).

#include "fwd/postfx/HDAONode.h"
#include "fwd/postfx/ScreenSpaceAmbientOcclusionNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdScreenSpaceAmbientOcclusionNode =
        DeclaredNodeType<Fwd::ScreenSpaceAmbientOcclusionNodeType, ModifierPostFxTypeOf>;

using FwdHDAOPostProcessNode = DeclaredNodeType<Fwd::HDAONodeType, ModifierPostFxTypeOf>;

} // namespace Tessarine::FwdFX
