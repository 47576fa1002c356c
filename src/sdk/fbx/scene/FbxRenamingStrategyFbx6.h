#pragma once
// FbxRenamingStrategyFbx6: keeps the names of an FBX 6 file unique and gives them back when the file is read.
// Before a write it renames the objects of ten classes (nodes, node attributes, poses, global settings, materials,
// textures, videos, deformers, sub-deformers, constraints) so that no two share a name ("Cube", "Cube_ncl1_1",
// "Cube_ncl1_2") and none is called "SCENE" in any letter case ("Scene_ncl1_1"); after a read it strips the
// suffixes again. The numbering of "SCENE" names is the strategy's own (it starts at 1 for every strategy), so two
// writes of one scene give the same names.

#include "sdk/fbx/scene/FbxNameClash.h"

namespace Tessarine::fbx {

class FbxScene;

class FbxRenamingStrategyFbx6 : public FbxObjectNameRenamer {
public:
    FbxRenamingStrategyFbx6();
    ~FbxRenamingStrategyFbx6() override;

    // Unique names for the scene's objects of the ten classes (shapes among the node attributes keep theirs);
    // true when any name changed.
    bool EncodeScene(FbxScene* scene);
    // The names before the encoding; true when any name changed.
    bool DecodeScene(FbxScene* scene);

    // The scene of the last EncodeScene / DecodeScene call, for the renamer interface.
    void DecodeObjects() override;
    void EncodeObjects() override;
    bool DecodeName(FbxNameRecord& record) override;
    // With the skip-scene flag clear (the default), a name equal to "SCENE" without regard to case is numbered.
    bool EncodeName(FbxNameRecord& record) override;
    bool EncodeName(FbxNameRecord& record, bool skipScene);
    void Clear() override;

    // The classes handled, in their order.
    static const char* const* ClassNames();

private:
    bool Walk(FbxScene* scene, bool encode);
    FbxScene* mScene = nullptr;
    int32_t mSceneCounter = 1;
};

} // namespace Tessarine::fbx
