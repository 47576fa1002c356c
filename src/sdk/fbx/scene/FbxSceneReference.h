#pragma once
// A reference to another scene file: its path, name space and reference node, depth, load and lock state, and
// proxy information.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"

namespace Tessarine::fbx {

class FbxSceneReference : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxSceneReference);
    using FbxBoolMember = FbxTypedProperty<bool, kFbxBoolType>;

    ~FbxSceneReference() override;
    void InitPropertyValues(bool force) override;

    FbxTextProperty ReferenceFilePath;
    FbxTextProperty ReferenceNameSpace;
    FbxTextProperty ReferenceNodeName;
    FbxIntProperty ReferenceDepth;
    FbxBoolMember IsLoaded;
    FbxBoolMember IsLocked;
    FbxBoolMember IsOriginalProxy;
    FbxBoolMember IsActiveProxy;
    FbxTextProperty ProxyManagerName;
    FbxTextProperty ProxyTag;

protected:
    friend class FbxObject;
    FbxSceneReference(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
