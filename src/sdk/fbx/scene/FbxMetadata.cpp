/*
 * Implements the ObjectMetaData class through the class macro, with an empty constructor and a
 * defaulted destructor.
 */
#include "sdk/fbx/scene/FbxMetadata.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxObjectMetaData, ObjectMetaData);

FbxObjectMetaData::FbxObjectMetaData(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxObjectMetaData::~FbxObjectMetaData() = default;

} // namespace Tessarine::fbx
