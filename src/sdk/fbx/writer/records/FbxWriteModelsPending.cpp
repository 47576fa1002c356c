// TEMPORARY: stand-ins for what the model records call in other areas until those areas define it; delete each
// entry (and then the file) once its area does. Weak definitions: an area's own definition replaces them at link
// time.
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"

#define TESS_FBX_MODELS_PENDING __attribute__((weak))

namespace Tessarine::fbx {

// The FBX 6 "Property" record of the property-record area.
TESS_FBX_MODELS_PENDING void FbxFileWriter6::WritePropertyRecord(const FbxObjectProperty&, bool) {}

} // namespace Tessarine::fbx
