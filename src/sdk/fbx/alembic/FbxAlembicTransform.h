#pragma once
// Alembic transforms as FBX node transforms: one sample into a node's local translation, rotation (degrees, XYZ)
// and scaling; a transform's samples over a time range baked into the node's curves in an animation layer; and
// the world matrix of an object (its transform and every transform above it multiplied in, row-vector convention)
// used to bake mesh points into archive space.
//
// Baking keys a uniformly sampled transform at every step of its sampling (a step above 0 only) and a cyclic or
// acyclic one at its stored sample times; keys beyond what the samples can show are never made (see
// AlembicBakeKeyTimes). Curves left with nothing but one value per channel are removed afterwards, the node keeping
// its static value.

#include "sdk/fbx/core/FbxTime.h"

#include <Imath/ImathMatrix.h>

namespace Tessarine::fbx {

class AlembicObject;
class FbxAnimLayer;
class FbxNode;

// The local matrix of the transform sample nearest the time; false (identity) for an object that is not a
// transform. A transform without operations is the identity.
bool AlembicReadXformMatrix(const AlembicObject& object, double seconds, Imath::M44d& matrix);

// "Lcl Translation", "Lcl Rotation" and "Lcl Scaling" from the sample nearest the time. Nothing for a null node or
// an object that is not a transform.
void AlembicApplyLocalTransform(FbxNode* node, const AlembicObject* object, double seconds);

// The transform's animation over [start, end] into the node's curves in the layer. Nothing for a null object, node
// or layer, or an object that is not a transform.
void AlembicBakeTransformCurves(FbxTickTime start, FbxTickTime end, const AlembicObject* object, FbxNode* node,
                                FbxAnimLayer* layer);

// M = M x local matrix, when the object is a transform.
void AlembicMultiplyXformMatrix(Imath::M44d& matrix, const AlembicObject& object, double seconds);
// The object's local matrix times its parent's and so on up to the archive's top object.
Imath::M44d AlembicGetWorldMatrix(const AlembicObject& object, double seconds);

} // namespace Tessarine::fbx
