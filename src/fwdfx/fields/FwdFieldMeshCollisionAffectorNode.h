#pragma once
// "3D Object Collision Affector" of fields: the collision velocity (an
// envelope), the invert switch and the "Shader" that replaces the
// affector's effect; the object comes through the run-time node's "Object"
// input.

#include "fwd/fields/FieldMeshCollisionAffectorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldMeshCollisionAffectorNode =
        DeclaredNodeType<Fwd::FieldMeshCollisionAffectorNodeType, FieldAffectorTypeOf>;

} // namespace Tessarine::FwdFX
