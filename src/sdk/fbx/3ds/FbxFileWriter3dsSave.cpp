// The 3DS writer's save: the collected records into a toolkit database, written under a temporary name next to
// the destination and renamed over it once complete.

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"

namespace Tessarine::fbx {

// TEMPORARY until the toolkit records land: nothing is written.
bool FbxFileWriter3ds::WriteDatabase()
{
    GetStatus().SetError(1, "Could not write file");
    return false;
}

} // namespace Tessarine::fbx
