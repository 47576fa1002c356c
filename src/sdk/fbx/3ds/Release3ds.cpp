#include "sdk/fbx/3ds/Release3ds.h"

namespace Tessarine::fbx {

int32_t GetM3dRelease3ds(Toolkit3ds&, Database3ds*) { return 3; }
void SetM3dRelease3ds(Toolkit3ds&, Database3ds*, int32_t) {}
int32_t GetMeshRelease3ds(Toolkit3ds&, Database3ds*) { return 3; }
void SetMeshRelease3ds(Toolkit3ds&, Database3ds*, int32_t) {}
int32_t GetKfRelease3ds(Toolkit3ds&, Database3ds*) { return 3; }
void SetKfRelease3ds(Toolkit3ds&, Database3ds*, int32_t) {}
int32_t GetDatabaseRelease3ds(Toolkit3ds&, Database3ds*) { return 3; }
void SetDatabaseRelease3ds(Toolkit3ds&, Database3ds*, int32_t) {}

uint32_t CountNamedObjects3ds(Toolkit3ds&, Database3ds*, uint32_t) { return 0; }
void ListNamedObjects3ds(Toolkit3ds&, Database3ds*, uint32_t, std::unique_ptr<TextList3ds>*) {}
void RefreshNameIndexOnly3ds(Toolkit3ds&, Database3ds*, const char*, uint32_t, ChunkNode3ds**) {}

} // namespace Tessarine::fbx
