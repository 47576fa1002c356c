#include "fbx/FBXFile.h"

#include "core/system/Stream.h"

#include <unordered_map>

namespace Tessarine::TessarineFBX
{

struct FBXFile::LoadIndex
{
    std::unordered_map<const fbx::FbxNode*, FBXBaseNode*> nodes;
    std::unordered_map<const fbx::FbxSurfaceMaterial*, MaterialRecord*> materials;
};

FBXFile::FBXFile() = default;
FBXFile::~FBXFile() = default;

void FBXFile::Clear()
{
    m_root.m_children.clear();
    m_nodes.clear();
    m_meshes.clear();
    m_materials.clear();
    m_takeNames.clear();
    m_index.reset();
}

bool FBXFile::Load(const std::string&, Core::Stream&, bool) { return false; }
bool FBXFile::LoadFromMemory(const std::string&, const void*, int64_t, bool) { return false; }
FBXBaseNode* FBXFile::FindNode(const fbx::FbxNode*) const { return nullptr; }
void FBXFile::BuildTree(FBXBaseNode*, fbx::FbxNode*) {}
void FBXFile::ProcessNode(fbx::FbxNode*) {}
void FBXFile::CollectMaterials(fbx::FbxNode*) {}
MaterialRecord* FBXFile::FindMaterial(const fbx::FbxSurfaceMaterial*) const { return nullptr; }
MeshRecord* FBXFile::GetMeshRecord(fbx::FbxNode*, fbx::FbxMesh*) { return nullptr; }
bool FBXFile::InitializeSdkObjects(fbx::FbxManager*&, fbx::FbxScene*&) { return false; }
void FBXFile::SampleTakes(fbx::FbxScene*) {}

} // namespace Tessarine::TessarineFBX
