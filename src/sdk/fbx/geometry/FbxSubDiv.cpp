/*
 * Keeps a list of borrowed mesh pointers plus two shortcuts to its first and last entries.
 * InitSubdivLevel has to come first: it sizes the list, and until then the setters return false
 * and the mesh getters null. SetBaseMesh and SetFinestMesh write list and shortcut together, and
 * GetDisplayMesh picks from the shortcuts.
 */
#include "sdk/fbx/geometry/FbxSubDiv.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxSubDiv, SubDiv);

FbxSubDiv::FbxSubDiv(FbxManager* manager, const char* name) : FbxGeometry(manager, name) {}

// The level meshes are not the surface's: only the array's storage goes.
FbxSubDiv::~FbxSubDiv() { mLevels.Free(); }

int32_t FbxSubDiv::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::SubDiv); }

bool FbxSubDiv::InitSubdivLevel(int32_t levelCount, int32_t scheme, int32_t pattern)
{
    // Resize runs only for a count of at least one, and the fields follow only once it has
    // succeeded, so mLevelCount matches the entries present.
    if (levelCount < 1 || !mLevels.Resize(levelCount)) return false;
    mLevelCount = levelCount;
    mScheme = scheme;
    mPattern = pattern;
    mBaseMesh = mLevels[0];
    mFinestMesh = mLevels[levelCount - 1];
    return true;
}

FbxMesh* FbxSubDiv::GetBaseMesh() const { return mLevels.IsEmpty() ? nullptr : mLevels[0]; }

FbxMesh* FbxSubDiv::GetFinestMesh() const
{
    // Before any sizing this is -1, which the first test below turns into null.
    const int32_t last = mLevelCount - 1;
    return last < 0 || last >= mLevels.GetCount() ? nullptr : mLevels[last];
}

FbxMesh* FbxSubDiv::GetMesh(int32_t level) const
{
    return level > 0 && level < mLevels.GetCount() ? mLevels[level] : nullptr;
}

FbxMesh* FbxSubDiv::GetDisplayMesh() const
{
    if (mLevels.IsEmpty()) return nullptr;
    return mFinestMesh != nullptr ? mFinestMesh : mBaseMesh;
}

bool FbxSubDiv::SetBaseMesh(FbxMesh* mesh)
{
    if (mLevelCount < 1 || mLevels.IsEmpty()) return false;
    mLevels[0] = mesh;
    mBaseMesh = mLevels[0];
    return true;
}

bool FbxSubDiv::SetFinestMesh(FbxMesh* mesh)
{
    const int32_t last = mLevelCount - 1;
    if (last < 0 || last >= mLevels.GetCount()) return false;
    mLevels[last] = mesh;
    mFinestMesh = mLevels[last];
    return true;
}

bool FbxSubDiv::SetSubdivLevelMesh(int32_t level, FbxMesh* mesh)
{
    if (level < 0 || level >= mLevelCount || level >= mLevels.GetCount()) return false;
    mLevels[level] = mesh;
    mCurrentLevel = level;
    return true;
}

} // namespace Tessarine::fbx
