#pragma once
// FbxScenePrep7: the scene preparation of the FBX 7 writer. For older FBX 7 versions it hides the object kinds and
// properties those files do not hold, converts a few values to their older form (area lights, spot angles, the
// characters' roll convention, constraint connections, blend-shape weights) and, by the export options, leaves
// animation or audio out; every animation stack written gets a layer. Every change is recorded in the journal and
// Restore undoes all of them: after the write the caller's scene is what it was before. One preparation belongs to
// one writer (FbxFileWriter7::PrepareScene / RestoreScene run it).

#include "sdk/fbx/writer/records/FbxScenePrepJournal.h"

#include <vector>

namespace Tessarine::fbx {

class FbxIOSettings;
class FbxObject;
class FbxScene;

class FbxScenePrep7 {
public:
    // The version text is the writer's ("FBX201100" ...); the options may be null (every option at its default).
    void Prepare(FbxScene* scene, const char* versionText, const FbxIOSettings* options);
    void Restore();

    // Hides the property from the file for this write (not-saved flag); a property hidden already stays so.
    void ExcludeProperty(FbxObject* owner, const FbxObjectProperty& property);
    // Hides the object from the file for this write (save flag cleared) and lists it as excluded.
    void ExcludeObject(FbxObject* object);
    bool IsExcluded(const FbxObject* object) const;

    FbxScenePrepJournal journal;

private:
    void PrepareStacks(FbxScene* scene, bool audio);
    std::vector<FbxObject*> m_excludedObjects;
};

} // namespace Tessarine::fbx
