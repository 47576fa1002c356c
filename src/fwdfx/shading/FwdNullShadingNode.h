#pragma once
// "Null Shading Node": the shading node that passes its coordinate on,
// swizzled or as a colour ("Null Attributes": "Swizzle Mask").

#include "fwd/shading/NullShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

using FwdNullShadingNode = DeclaredNodeType<Fwd::NullShadingNodeType, ShadingTypeOf>;

} // namespace Tessarine::FwdFX
