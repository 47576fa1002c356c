/*
 * Looks up the lighting switch when asked, so a property added after construction counts and a
 * missing one reads as false.
 */
#include "sdk/fbx/scene/FbxEnvironment.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxEnvironment, Environment);

FbxEnvironment::FbxEnvironment(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxEnvironment::~FbxEnvironment() = default;

bool FbxEnvironment::ProvidesLighting() const
{
    const FbxObjectProperty property = FindProperty("ProvidesLighting", true);
    return property.IsValid() && property.GetBool();
}

} // namespace Tessarine::fbx
