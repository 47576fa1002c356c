// The point-cache classes' rows: the cache object and the cached-effect attribute.

#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/geometry/FbxCachedEffect.h"

namespace Tessarine::fbx {

void FbxInstallCacheClassAllocators(FbxAllocateCallback* rows)
{
    FbxInstallClassAllocator<FbxCache>(rows, FbxClassRow::Cache);
    FbxInstallClassAllocator<FbxCachedEffect>(rows, FbxClassRow::CachedEffect);
}

} // namespace Tessarine::fbx
