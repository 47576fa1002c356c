// Weak stand-ins for the FBX 5 readers the pose and scene-settings readers call, until the FBX 5 reader defines
// them: the nested pose-scene read reads nothing and fails (the character pose is then dropped), the producer
// camera keeps its values.
#include "sdk/fbx/readers/FbxReaderModels.h"

namespace Tessarine::fbx {

[[gnu::weak]] bool ReadEmbeddedFbx5Scene(FbxManager&, FbxIOSettings*, FbxFieldFile&, FbxScene&, FbxErrorState&)
{
    return false;
}

[[gnu::weak]] bool ReadProducerCamera5(FbxReaderContext6&, FbxCamera&) { return false; }

} // namespace Tessarine::fbx
