#include "sdk/fbx/3ds/Records3ds.h"

namespace Tessarine::fbx {

TexCoord3ds Ftk3dsMeshTexVertex(const Ftk3dsMesh& /*mesh*/, std::size_t /*vertex*/)
{ return {}; }

uint32_t Ftk3dsMeshSmoothing(const Ftk3dsMesh& /*mesh*/, std::size_t /*face*/)
{ return 0; }

void Ftk3dsInitMesh(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsMesh>& /*mesh*/, uint16_t /*vertexCount*/, uint16_t /*faceCount*/, uint32_t /*arrays*/)
{}

void Ftk3dsAllocMeshArrays(Toolkit3ds& /*tk*/, Ftk3dsMesh& /*mesh*/, uint32_t /*arrays*/, const Ftk3dsMeshCounts& /*counts*/)
{}

void Ftk3dsAllocMaterialGroupFaces(Toolkit3ds& /*tk*/, Ftk3dsMesh& /*mesh*/, uint16_t /*group*/, uint16_t /*faceCount*/)
{}

void Ftk3dsFreeMeshArrays(Toolkit3ds& /*tk*/, Ftk3dsMesh& /*mesh*/, uint32_t /*arrays*/)
{}

void Ftk3dsReleaseMesh(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsMesh>& /*mesh*/)
{}

uint32_t Ftk3dsMeshCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsMeshNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetMeshByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsMesh>& /*mesh*/)
{}

void Ftk3dsGetMeshByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsMesh>& /*mesh*/)
{}

void Ftk3dsPutMesh(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsMesh& /*mesh*/)
{}

void Ftk3dsReadMesh(Toolkit3ds& /*tk*/, ChunkNode3ds& /*object*/, std::unique_ptr<Ftk3dsMesh>& /*mesh*/)
{}

uint32_t Ftk3dsCountMaterialGroups(Toolkit3ds& /*tk*/, ChunkNode3ds& /*faceArray*/)
{ return 0; }

void Ftk3dsCopyMeshByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyMeshByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteMeshByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteMeshByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsInitLight(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsInitSpotlight(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsReleaseLight(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

uint32_t Ftk3dsOmnilightCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

uint32_t Ftk3dsSpotlightCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsOmnilightNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsSpotlightNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetOmnilightByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsGetSpotlightByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsGetOmnilightByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsGetSpotlightByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsPutOmnilight(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsLight& /*light*/)
{}

void Ftk3dsPutSpotlight(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsLight& /*light*/)
{}

void Ftk3dsReadLight(Toolkit3ds& /*tk*/, ChunkNode3ds& /*object*/, std::unique_ptr<Ftk3dsLight>& /*light*/)
{}

void Ftk3dsWriteLight(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsLight& /*light*/)
{}

void Ftk3dsAddValueChunk(Toolkit3ds& /*tk*/, ChunkNode3ds& /*parent*/, uint16_t /*tag*/, float /*value*/)
{}

void Ftk3dsCopyOmnilightByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyOmnilightByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsCopySpotlightByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopySpotlightByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteOmnilightByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteOmnilightByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteSpotlightByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteSpotlightByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsInitCamera(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsCamera>& /*camera*/)
{}

void Ftk3dsReleaseCamera(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsCamera>& /*camera*/)
{}

uint32_t Ftk3dsCameraCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsCameraNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetCameraByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsCamera>& /*camera*/)
{}

void GetCameraByName3ds(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsCamera>& /*camera*/)
{}

void Ftk3dsPutCamera(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsCamera& /*camera*/)
{}

void Ftk3dsReadCamera(Toolkit3ds& /*tk*/, ChunkNode3ds& /*object*/, std::unique_ptr<Ftk3dsCamera>& /*camera*/)
{}

void Ftk3dsCopyCameraByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyCameraByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteCameraByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteCameraByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

} // namespace Tessarine::fbx
