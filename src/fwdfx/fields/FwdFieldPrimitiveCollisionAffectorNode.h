#pragma once
// "Primitive Collision Affector" of fields: the shape, its radii and
// collision velocity (envelopes), the invert switch and the "Shader" that
// replaces the affector's effect.

#include "fwd/fields/FieldPrimitiveCollisionAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldPrimitiveCollisionAffectorNode =
        DeclaredNodeType<Fwd::FieldPrimitiveCollisionAffectorNodeType, FieldAffectorTypeOf>;

} // namespace Tessarine::FwdFX
