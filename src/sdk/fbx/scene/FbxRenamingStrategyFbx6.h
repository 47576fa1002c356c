#pragma once
// FbxFileObjectRenamer: keeps the names of an FBX 6 file unique and gives them back when the file is read.
// Before a write it renames the objects of ten classes (nodes, node attributes, poses, global settings, materials,
// textures, videos, deformers, sub-deformers, constraints) so that no two share a name ("Cube", "Cube_ncl1_1",
// "Cube_ncl1_2") and none is called "SCENE" in any letter case ("Scene_ncl1_1"); after a read it strips the
// suffixes again. The numbering of "SCENE" names is the strategy's own (it starts at 1 for every strategy), so two
// writes of one scene give the same names.

#include "sdk/fbx/scene/FbxNameClash.h"

namespace Tessarine::fbx {

class FbxScene;

class FbxFileObjectRenamer : public FbxObjectNameRenamer {
public:
    FbxFileObjectRenamer();
    ~FbxFileObjectRenamer() override;

    // Unique names for the scene's objects of the ten classes (shapes among the node attributes keep theirs);
    // true when any name changed.
    bool MakeSceneNamesUnique(FbxScene* scene);
    // The names before MakeSceneNamesUnique; true when any name changed.
    bool RestoreSceneNames(FbxScene* scene);
    // The name without the clash number and case marker the renaming added; true when it changed.
    bool RestoreName(FbxNameRecord& record);
    // With the skip-scene flag clear, a name equal to "SCENE" without regard to case is numbered first; then a name
    // already given out is numbered ("Cube_ncl1_1", "Cube_ncl1_2") until it is free. True when the name changed.
    bool MakeNameUnique(FbxNameRecord& record, bool skipScene = false);

    // The renamer interface: the scene of the last call above, and the two name operations.
    void DecodeObjects() override;
    void EncodeObjects() override;
    bool DecodeName(FbxNameRecord& record) override { return RestoreName(record); }
    bool EncodeName(FbxNameRecord& record) override { return MakeNameUnique(record, false); }
    void Clear() override;

    // The classes handled, in their order.
    static const char* const* ClassNames();

private:
    bool Walk(FbxScene* scene, bool encode);
    FbxScene* mScene = nullptr;
    int32_t mSceneCounter = 1;
};

// The FBX 6 writer's name for the renamer.
using FbxRenamingStrategyFbx6 = FbxFileObjectRenamer;

} // namespace Tessarine::fbx
