#pragma once
// "Field Render As Shading" ("Render To Object Surface"): the node type
// that paints a field onto the surfaces of scene objects, declared beside
// its run-time class.

#include "fwd/fields/FieldRenderAsShadingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldRenderAsShadingNode = DeclaredNodeType<Fwd::FieldRenderAsShadingNodeType, FieldAffectorTypeOf>;

} // namespace Tessarine::FwdFX
