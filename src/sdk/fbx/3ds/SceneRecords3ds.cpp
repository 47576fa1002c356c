#include "sdk/fbx/3ds/Records3ds.h"

namespace Tessarine::fbx {

void Ftk3dsInitMeshSettings(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsMeshSettings>& /*settings*/)
{}

void Ftk3dsGetMeshSettings(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::unique_ptr<Ftk3dsMeshSettings>& /*settings*/)
{}

void Ftk3dsPutMeshSettings(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsMeshSettings& /*settings*/)
{}

void Ftk3dsCopyMeshSettings(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/)
{}

void Ftk3dsInitBackground(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsBackground>& /*background*/)
{}

void Ftk3dsReleaseBackground(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsBackground>& /*background*/)
{}

void Ftk3dsGetBackground(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::unique_ptr<Ftk3dsBackground>& /*background*/)
{}

void Ftk3dsPutBackground(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsBackground& /*background*/)
{}

void Ftk3dsCopyBackground(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/)
{}

void Ftk3dsInitTextureMap(Toolkit3ds& /*tk*/, Ftk3dsTextureMap& /*map*/)
{}

void Ftk3dsInitMaterial(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsMaterial>& /*material*/)
{}

void Ftk3dsReleaseMaterial(Toolkit3ds& /*tk*/, std::unique_ptr<Ftk3dsMaterial>& /*material*/)
{}

uint32_t Ftk3dsMaterialCount(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/)
{ return 0; }

void Ftk3dsMaterialNames(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, std::vector<std::string>& /*names*/)
{}

void Ftk3dsGetMaterialByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/, std::unique_ptr<Ftk3dsMaterial>& /*material*/)
{}

void Ftk3dsGetMaterialByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/, std::unique_ptr<Ftk3dsMaterial>& /*material*/)
{}

void Ftk3dsPutMaterial(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const Ftk3dsMaterial& /*material*/)
{}

void Ftk3dsCopyMaterialByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, const std::string& /*name*/)
{}

void Ftk3dsCopyMaterialByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*target*/, Ftk3dsDatabase& /*source*/, uint32_t /*index*/)
{}

void Ftk3dsDeleteMaterialByName(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, const std::string& /*name*/)
{}

void Ftk3dsDeleteMaterialByIndex(Toolkit3ds& /*tk*/, Ftk3dsDatabase& /*db*/, uint32_t /*index*/)
{}

void Ftk3dsReadMaterial(Toolkit3ds& /*tk*/, ChunkNode3ds& /*entry*/, std::unique_ptr<Ftk3dsMaterial>& /*material*/)
{}

void Ftk3dsReadTextureMap(Toolkit3ds& /*tk*/, ChunkNode3ds& /*mapChunk*/, Ftk3dsTextureMap& /*map*/)
{}

void Ftk3dsWriteTextureMap(Toolkit3ds& /*tk*/, ChunkNode3ds& /*mapChunk*/, const Ftk3dsTextureMap& /*map*/)
{}

float Ftk3dsReadPercentage(Toolkit3ds& /*tk*/, ChunkNode3ds& /*container*/)
{ return 0.0f; }

} // namespace Tessarine::fbx
