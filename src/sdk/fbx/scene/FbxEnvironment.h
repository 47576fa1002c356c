#pragma once
// An environment object: its one behaviour is to report a "ProvidesLighting" switch when one was added to it.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"

namespace Tessarine::fbx {

class FbxEnvironment : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxEnvironment);

    ~FbxEnvironment() override;
    // The value of a property named exactly "ProvidesLighting"; false when there is none.
    bool ProvidesLighting() const;

protected:
    friend class FbxObject;
    FbxEnvironment(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
