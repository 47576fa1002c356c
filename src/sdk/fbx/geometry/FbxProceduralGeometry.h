#pragma once
// Geometry made by a procedure the file does not describe: nothing of its own beyond its class.

#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

class FbxProceduralGeometry : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxProceduralGeometry);

    ~FbxProceduralGeometry() override;

protected:
    friend class FbxObject;
    FbxProceduralGeometry(FbxManager* manager, const char* name);
};

} // namespace Tessarine::fbx
