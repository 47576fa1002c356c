#pragma once
// "Kinect Mesh Emitter": the node type of the field depth-camera mesh
// emitter. Amount, depth thickness and blend mode go into its run-time
// emitter, with the colour and the "Shader" (its effect).

#include "fwd/fields/FieldKinectMeshEmitterNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

using FwdFieldKinectMeshEmitterNode = DeclaredNodeType<Fwd::FieldKinectMeshEmitterNodeType, FieldEmitterTypeOf>;

} // namespace Tessarine::FwdFX
