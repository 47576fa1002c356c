#pragma once
// FbxNameConverter: the name conversion the FBX 5 and FBX 6 readers run once a scene is read. The objects of the
// ten classes the file renamer handles (nodes, node attributes, poses, global settings, materials, textures,
// videos, deformers, sub-deformers, constraints), class by class and each class's objects in scene order, get the
// name and the name space that the conversion gives: the clash number and letter-case marker a writer added to keep
// names apart ("Cube_ncl1_1" -> "Cube") are taken off again.

#include "sdk/fbx/scene/FbxRenamingStrategyFbx6.h"

namespace Tessarine::fbx {

class FbxScene;

class FbxNameConverter {
public:
    // The separator between a name space and a name (the readers pass ':').
    explicit FbxNameConverter(char separator);
    FbxNameConverter(const FbxNameConverter&) = delete;
    FbxNameConverter& operator=(const FbxNameConverter&) = delete;

    // True when any name changed; false for a null scene.
    bool ConvertScene(FbxScene* scene);

private:
    FbxFileObjectRenamer mRenamer;
};

} // namespace Tessarine::fbx
