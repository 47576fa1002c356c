/*
 * Registers the scene reference class and, during property initialisation, ties ten typed members
 * to named properties with empty, zero or false defaults.
 */
#include "sdk/fbx/scene/FbxSceneReference.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSceneReference, SceneReference);

FbxSceneReference::FbxSceneReference(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxSceneReference::~FbxSceneReference() = default;

void FbxSceneReference::InitPropertyValues(bool force)
{
    // The base class is set up first, and both levels receive the same force flag.
    FbxObject::InitPropertyValues(force);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    const FbxValueType& boolean = FbxDataTypeHandle(FbxDataTypeIndex::Bool);
    // Defaults are handed over by address, so these locals must stay in scope through the last
    // StaticInit call and match the value type passed beside them: text, a 32-bit integer or bool.
    const FbxText empty;
    const int32_t depth = 0;
    const bool no = false;
    ReferenceFilePath.StaticInit(this, "ReferenceFilePath", text, &empty, force);
    ReferenceNameSpace.StaticInit(this, "ReferenceNameSpace", text, &empty, force);
    ReferenceNodeName.StaticInit(this, "ReferenceNodeName", text, &empty, force);
    ReferenceDepth.StaticInit(this, "ReferenceDepth", FbxDataTypeHandle(FbxDataTypeIndex::Integer), &depth, force);
    IsLoaded.StaticInit(this, "IsLoaded", boolean, &no, force);
    IsLocked.StaticInit(this, "IsLocked", boolean, &no, force);
    IsOriginalProxy.StaticInit(this, "IsOriginalProxy", boolean, &no, force);
    IsActiveProxy.StaticInit(this, "IsActiveProxy", boolean, &no, force);
    ProxyManagerName.StaticInit(this, "ProxyManagerName", text, &empty, force);
    ProxyTag.StaticInit(this, "ProxyTag", text, &empty, force);
}

} // namespace Tessarine::fbx
