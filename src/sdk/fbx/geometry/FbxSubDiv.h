#pragma once
// A subdivision surface: one mesh per subdivision level (level 0 the base mesh, the last the finest), which it
// neither owns nor connects, with its current level, scheme, tessellation pattern and smoothness.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxGeometry.h"

namespace Tessarine::fbx {

class FbxMesh;

class FbxSubDiv : public FbxGeometry {
public:
    FBX_DECLARE_CLASS(FbxSubDiv);

    ~FbxSubDiv() override;
    int32_t GetAttributeType() const override;

    // Stores the three values and sizes the level array to exactly levelCount entries (new ones null); the base
    // mesh becomes entry 0, the finest entry levelCount - 1. False, nothing changed, below one level.
    bool InitSubdivLevel(int32_t levelCount, int32_t scheme = 0, int32_t pattern = 3);

    int32_t GetLevelCount() const { return mLevelCount; }
    int32_t GetCurrentLevel() const { return mCurrentLevel; }
    void SetCurrentLevel(int32_t level) { mCurrentLevel = level; }
    int32_t GetSmoothness() const { return mSmoothness; }
    void SetSmoothness(int32_t smoothness) { mSmoothness = smoothness; }
    int32_t GetScheme() const { return mScheme; }
    void SetScheme(int32_t scheme) { mScheme = scheme; }
    int32_t GetPattern() const { return mPattern; }
    void SetPattern(int32_t pattern) { mPattern = pattern; }

    // Entry 0 / entry levelCount - 1; null while the array is empty.
    FbxMesh* GetBaseMesh() const;
    FbxMesh* GetFinestMesh() const;
    // The entry of a level with 0 < level < entry count; level 0 and levels outside give null.
    FbxMesh* GetMesh(int32_t level) const;
    // The finest mesh when one is set, else the base mesh; null while the array is empty.
    FbxMesh* GetDisplayMesh() const;

    // Store the mesh in entry 0 / entry levelCount - 1. False, nothing stored, until InitSubdivLevel has sized
    // the array.
    bool SetBaseMesh(FbxMesh* mesh);
    bool SetFinestMesh(FbxMesh* mesh);
    // Stores the mesh of a level below the level count and makes it the current level; false (nothing changed)
    // for a level outside the array.
    bool SetSubdivLevelMesh(int32_t level, FbxMesh* mesh);

protected:
    friend class FbxObject;
    FbxSubDiv(FbxManager* manager, const char* name);

private:
    FbxDynArray<FbxMesh*> mLevels;
    FbxMesh* mBaseMesh = nullptr;
    FbxMesh* mFinestMesh = nullptr;
    int32_t mCurrentLevel = 0;
    int32_t mLevelCount = 0;
    int32_t mScheme = 0;
    int32_t mPattern = 0;
    int32_t mSmoothness = 0;
};

} // namespace Tessarine::fbx
