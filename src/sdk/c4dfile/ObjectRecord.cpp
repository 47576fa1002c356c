// Object records in a HyperFile: what an object's chunk holds and how each
// file version lays it out.
#include "sdk/c4dfile/BaseObject.h"

#include "sdk/c4dfile/HyperFile.h"

namespace Tessarine::c4dfile
{

bool BaseObject::Read(HyperFile* file, int32_t chunkId, int32_t level)
{
    return BaseList2D::Read(file, chunkId, level);
}

void BaseObject::Write(HyperFile* file)
{
    BaseList2D::Write(file);
}

} // namespace Tessarine::c4dfile
