#pragma once
// An object that carries user-defined properties (metadata) for other objects; it declares none of its own.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"

namespace Tessarine::fbx {

class FbxObjectMetaData : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxObjectMetaData);
    ~FbxObjectMetaData() override;

protected:
    friend class FbxObject;
    FbxObjectMetaData(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
