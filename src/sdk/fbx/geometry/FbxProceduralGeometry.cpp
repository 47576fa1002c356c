#include "sdk/fbx/geometry/FbxProceduralGeometry.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxProceduralGeometry, ProceduralGeometry);

FbxProceduralGeometry::FbxProceduralGeometry(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

FbxProceduralGeometry::~FbxProceduralGeometry() = default;

} // namespace Tessarine::fbx
