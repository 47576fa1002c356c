#pragma once
// A plain object ("GenericNode" in files) without properties or behaviour of its own.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"

namespace Tessarine::fbx {

class FbxGenericNode : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxGenericNode);

    ~FbxGenericNode() override;
    void GetTypeFlags(FbxStringList& out) const override;

protected:
    friend class FbxObject;
    FbxGenericNode(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
