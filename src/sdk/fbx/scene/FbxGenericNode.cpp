/*
 * Registers a plain object class whose one override adds its type name to the caller's list
 * without emptying it.
 */
#include "sdk/fbx/scene/FbxGenericNode.h"

#include "sdk/fbx/core/FbxStringList.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxGenericNode, GenericNode);

FbxGenericNode::FbxGenericNode(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxGenericNode::~FbxGenericNode() = default;

void FbxGenericNode::GetTypeFlags(FbxStringList& out) const { out.Add("GenericNode"); }

} // namespace Tessarine::fbx
