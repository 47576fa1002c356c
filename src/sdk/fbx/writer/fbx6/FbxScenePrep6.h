#pragma once
// The FBX 6 writer's scene preparation: brings the scene into a shape the FBX 6 records can express (object kinds
// hidden, unnamed attributes, deformers and clusters named, clashing names made unique, older light properties
// added, constraint connections reversed, older property types hidden, textures moved into layers, animation
// hidden from the objects section). Every change is recorded in the preparation's journal; the restoration undoes
// all of them, so the caller's scene is after the write what it was before.

#include "sdk/fbx/writer/records/FbxScenePrepJournal.h"

#include <string>
#include <vector>

namespace Tessarine::fbx {

class FbxFileWriter6;
class FbxScene;

class FbxScenePrep6 {
public:
    void Prepare(FbxFileWriter6& writer, FbxScene* scene);
    // Returns whether the version number (6100 for a text outside the table) is lower than 200900.
    bool Restore(FbxFileWriter6& writer, FbxScene* scene);

    FbxScenePrepJournal journal;

private:
    void NameObjects(FbxScene* scene);
    void PrepareLights(FbxScene* scene);
    void HideMarkersAndCaches(FbxScene* scene);
};

// Adds (or takes) the property named `target` on the light as a copy of `source` (value and animation shared), as
// the older files name the spot angles; every change goes into the journal. Shared by the FBX 6 and FBX 7
// preparations.
void AddLegacyLightAngle(FbxScenePrepJournal& journal, FbxObject* light, const char* target, const char* source,
                         FbxScene* scene);
// Reverses the connection of the constrained objects of every constraint of the scene (the older files' form);
// the former connections go into the journal.
void ReverseConstraintConnections(FbxScenePrepJournal& journal, FbxScene* scene);
// The four roll settings of every character in their older convention (100 minus the value), with the version
// the character had; the values, keys and version come back with the journal.
void InvertCharacterRolls(FbxScenePrepJournal& journal, FbxScene* scene);
// Moves the weights of the blend-shape channels onto their geometries as properties named after the target shapes
// (value and, in the first animation stack's first layer, a copy of the curve), leaving the channels as they are.
// With hideSources (the FBX 7 form) a scene without animation stack is left alone and the channels' weight curves
// and curve nodes lose their save flag. Everything created and changed
// goes into the journal.
void ConvertShapeWeights(FbxScenePrepJournal& journal, FbxScene* scene, bool hideSources);

// The 47 character properties that files of version 201200 and older do not hold (the FBX 6 writer leaves out
// these and the leaf rolls).
const std::vector<std::string>& CharacterPropertiesOfNewerFiles();

} // namespace Tessarine::fbx
