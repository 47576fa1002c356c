/*
 * Renames scene objects before a write and strips the added suffixes after a read, both through
 * Walk, whose flag picks the direction. Walk goes class by class over the objects connected to the
 * scene's root property and passes each name through MakeNameUnique or RestoreName, which lean on
 * the base renamer's records. The last scene walked is remembered for EncodeObjects and
 * DecodeObjects.
 */
#include "sdk/fbx/scene/FbxRenamingStrategyFbx6.h"

#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cctype>
#include <string>
#include <vector>

namespace Tessarine::fbx {

FbxFileObjectRenamer::FbxFileObjectRenamer() { SetSeparator(':'); }

FbxFileObjectRenamer::~FbxFileObjectRenamer() { FbxFileObjectRenamer::Clear(); }

// The closing null ends Walk's loop. Order matters: names are given out class by class, so with a
// node and a texture both called "Cube" the node comes first and keeps the plain name.
const char* const* FbxFileObjectRenamer::ClassNames()
{
    static const char* const names[] = {"FbxNode",          "FbxNodeAttribute",   "FbxPose",    "FbxGlobalSettings",
                                        "FbxSurfaceMaterial", "FbxTexture",       "FbxVideo",   "FbxDeformer",
                                        "FbxSubDeformer",   "FbxConstraint",      nullptr};
    return names;
}

// Walk does not call this, so numbering runs on across calls until it is cleared. The remembered
// scene is kept.
void FbxFileObjectRenamer::Clear()
{
    FbxObjectNameRenamer::Clear();
    mSceneCounter = 1;
}

bool FbxFileObjectRenamer::RestoreName(FbxNameRecord& record) { return DecodeRecord(record); }

bool FbxFileObjectRenamer::MakeNameUnique(FbxNameRecord& record, bool skipScene)
{
    bool changed = false;
    if (!skipScene) {
        std::string upper = record.GetCurrentName() ? record.GetCurrentName() : "";
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes of non-ASCII names can be.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "SCENE") {
            FbxText name = record.CurrentName();
            AppendNameClashNumber(name, mSceneCounter++);
            record.SetCurrentName(name.GetChars());
            changed = true;
        }
    }
    // EncodeRecord stands first so that it also runs for a name just numbered above; with the
    // operands swapped, the short circuit would skip it.
    return EncodeRecord(record) || changed;
}

bool FbxFileObjectRenamer::Walk(FbxScene* scene, bool encode)
{
    // Stored before the check, so a null scene also replaces the remembered one.
    mScene = scene;
    if (!scene || !scene->GetManager()) return false;
    FbxManager* manager = scene->GetManager();
    const FbxClassHandle shapeClass = manager->FindClassByName("FbxShape");
    const FbxClassHandle attributeClass = manager->FindClassByName("FbxNodeAttribute");
    bool changed = false;
    for (const char* const* className = ClassNames(); *className; ++className) {
        const FbxClassHandle classId = manager->FindClassByName(*className);
        if (!classId.IsValid()) continue;
        std::vector<FbxObject*> objects;
        const FbxObjectProperty& root = scene->RootProperty();
        for (int i = 0; i < root.GetSrcObjectCount(); ++i) {
            FbxObject* object = root.GetSrcObject(i);
            if (object && object->Is(classId)) objects.push_back(object);
        }
        // Renaming starts only after the class's objects are gathered, so it cannot disturb the
        // walk over the connections.
        for (FbxObject* object : objects) {
            // Shapes listed among the node attributes keep their names on the way out.
            if (encode && classId == attributeClass && shapeClass.IsValid() && object->Is(shapeClass)) continue;
            FbxNameRecord record(object->GetName());
            const bool renamed = encode ? MakeNameUnique(record, false) : RestoreName(record);
            changed = changed || renamed;
            if (renamed) object->SetName(record.GetCurrentName());
            // Independent of renaming; an empty namespace in the record leaves the object's own
            // untouched.
            if (record.GetNameSpace() && record.GetNameSpace()[0] != '\0') object->SetNameSpace(record.GetNameSpace());
        }
    }
    return changed;
}

bool FbxFileObjectRenamer::MakeSceneNamesUnique(FbxScene* scene) { return Walk(scene, true); }

bool FbxFileObjectRenamer::RestoreSceneNames(FbxScene* scene) { return Walk(scene, false); }

void FbxFileObjectRenamer::DecodeObjects() { Walk(mScene, false); }

void FbxFileObjectRenamer::EncodeObjects() { Walk(mScene, true); }

} // namespace Tessarine::fbx
