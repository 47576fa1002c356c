/*
 * Changes a scene just before it is written as FBX 7 and puts it back afterwards. PrepareScene
 * runs Prepare, which applies the version steps first, then the audio and animation options, and
 * last PrepareStacks, which depends on what those options excluded. Changes go through the
 * journal, while m_excludedObjects lists just the objects hidden through ExcludeObject, so a
 * hidden object is not necessarily a listed one. RestoreScene undoes the journal first and then
 * works through the writer's own lists.
 */
#include "sdk/fbx/writer/records/FbxScenePrep7.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCollection.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/writer/fbx6/FbxScenePrep6.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"

#include <algorithm>

namespace Tessarine::fbx {

namespace {

// The same bit that FbxFileWriter7::RestoreScene clears with a literal 64, so the two must stay
// equal.
constexpr uint32_t kNotSaved = 64;

// Without an options object every switch counts as on, so audio and animation are kept.
bool Option(const FbxIOSettings* options, const char* path)
{
    return options ? options->GetBoolOption(path, true) : true;
}

// First means first in source connection order, which for a stack decides the layer that
// PrepareStacks looks at.
FbxObject* FirstSourceOf(const FbxObject* object, const char* className)
{
    const FbxObjectProperty& root = object->RootProperty();
    for (int i = 0; i < root.GetSrcObjectCount(); ++i)
        if (IsOfClass(root.GetSrcObject(i), className)) return root.GetSrcObject(i);
    return nullptr;
}

} // namespace

void FbxScenePrep7::ExcludeProperty(FbxObject* owner, const FbxObjectProperty& property)
{
    if (!property.IsValid() || property.GetFlag(kNotSaved)) return;
    journal.SetPropertyFlag(owner, property, kNotSaved, true);
}

// An object that is already unsavable is neither changed nor listed. PrepareStacks revives listed
// objects only, so it cannot bring back a stack or layer that the caller had hidden.
void FbxScenePrep7::ExcludeObject(FbxObject* object)
{
    if (!object || !object->GetObjectFlags(FbxObject::FlagSavable)) return;
    journal.SetSaveFlag(object, false);
    m_excludedObjects.push_back(object);
}

bool FbxScenePrep7::IsExcluded(const FbxObject* object) const
{
    return std::find(m_excludedObjects.begin(), m_excludedObjects.end(), object) != m_excludedObjects.end();
}

void FbxScenePrep7::Prepare(FbxScene* scene, const char* versionText, const FbxIOSettings* options)
{
    if (!scene) return;
    // The limits are cumulative: 201200 skips the first block but runs the three after it, while
    // 201300 starts at the constraint step. A number of zero or less skips all four, yet the
    // options and the stacks are still handled.
    const int number = FileVersionStrToInt(versionText);
    if (number > 0 && number <= 201100) {
        // The weights go onto the geometries; the channels' own curves are kept in the scene, only hidden.
        ConvertShapeWeights(journal, scene, true);
        const int count = SceneObjectCount(scene);
        for (int i = 0; i < count; ++i) {
            FbxObject* object = SceneObject(scene, i);
            if (!object) continue;
            for (const char* hidden :
                 {"FbxBlendShape", "FbxBlendShapeChannel", "FbxShape", "FbxLine", "FbxProceduralTexture"})
                if (IsOfClass(object, hidden)) journal.SetSaveFlag(object, false);
            if (IsOfClass(object, "FbxNode")) ExcludeProperty(object, object->FindProperty("Visibility Inheritance"));
            if (IsOfClass(object, "FbxVideo")) {
                ExcludeProperty(object, object->FindProperty("ImageSequence"));
                ExcludeProperty(object, object->FindProperty("ImageSequenceOffset"));
            }
            if (IsOfClass(object, "FbxLight")) {
                const FbxObjectProperty type = object->FindProperty("LightType");
                // A light of type 3 goes into the file as type 0, and the journal puts the 3 back.
                if (type.IsValid() && type.GetInt() == 3) journal.SetIntValue(object, "LightType", 0);
                for (const char* name : {"AreaLightShape", "LeftBarnDoor", "RightBarnDoor", "TopBarnDoor",
                                         "BottomBarnDoor", "EnableBarnDoor"})
                    ExcludeProperty(object, object->FindProperty(name));
            }
        }
    }
    if (number > 0 && number <= 201200) {
        for (FbxObject* light : SceneObjectsOfClass(scene, "FbxLight")) {
            AddLegacyLightAngle(journal, light, "HotSpot", "InnerAngle", scene);
            // InnerAngle is hidden only if the light really has HotSpot after the call above, so
            // the angle does not vanish from the file without its older counterpart. OuterAngle
            // depends on Cone angle in the same way.
            if (light->FindProperty("HotSpot").IsValid()) ExcludeProperty(light, light->FindProperty("InnerAngle"));
            AddLegacyLightAngle(journal, light, "Cone angle", "OuterAngle", scene);
            if (light->FindProperty("Cone angle").IsValid())
                ExcludeProperty(light, light->FindProperty("OuterAngle"));
        }
        for (FbxObject* character : SceneObjectsOfClass(scene, "FbxCharacter"))
            for (const std::string& name : CharacterPropertiesOfNewerFiles())
                ExcludeProperty(character, character->FindProperty(name.c_str()));
        InvertCharacterRolls(journal, scene);
    }
    if (number > 0 && number <= 201400) ReverseConstraintConnections(journal, scene);
    if (number > 0 && number <= 201600) {
        for (const char* kind : {"FbxAudio", "FbxAudioLayer"})
            for (FbxObject* object : SceneObjectsOfClass(scene, kind)) journal.SetSaveFlag(object, false);
    }
    const bool audio = Option(options, "Export|AdvOptGrp|Fbx|Audio");
    if (!audio) {
        // Audio objects the version step above has hidden are no longer savable, so ExcludeObject
        // passes over them and they stay unlisted.
        for (const char* kind : {"FbxAudioLayer", "FbxAudio"})
            for (FbxObject* object : SceneObjectsOfClass(scene, kind)) ExcludeObject(object);
    }
    if (!Option(options, "Export|AdvOptGrp|Fbx|Animation")) {
        for (const char* kind : {"FbxAnimStack", "FbxAnimLayer", "FbxAnimCurveNode", "FbxAnimCurve"})
            for (FbxObject* object : SceneObjectsOfClass(scene, kind)) ExcludeObject(object);
    }
    PrepareStacks(scene, audio);
}

// With animation off and audio on, a stack that Prepare excluded is made savable again if it has
// an audio layer, and so is its excluded first animation layer; the curve nodes and curves stay
// hidden. A stack without audio stays excluded and is skipped.
void FbxScenePrep7::PrepareStacks(FbxScene* scene, bool audio)
{
    for (FbxObject* stack : SceneObjectsOfClass(scene, "FbxAnimStack")) {
        if (IsExcluded(stack) && audio && FirstSourceOf(stack, "FbxAudioLayer")) {
            // No new journal entry is needed: ExcludeObject recorded the flag word before clearing
            // the flag, and undoing that entry gives back the former state whatever happens here.
            stack->SetObjectFlags(FbxObject::FlagSavable, true);
            m_excludedObjects.erase(std::find(m_excludedObjects.begin(), m_excludedObjects.end(), stack));
        }
        if (!stack->GetObjectFlags(FbxObject::FlagSavable)) continue;
        FbxObject* first = FirstSourceOf(stack, "FbxAnimLayer");
        if (first && IsExcluded(first)) {
            first->SetObjectFlags(FbxObject::FlagSavable, true);
            m_excludedObjects.erase(std::find(m_excludedObjects.begin(), m_excludedObjects.end(), first));
            continue;
        }
        // One savable first layer is enough. What falls through is a stack with no layer, or one
        // whose first layer is unsavable without being listed; later layers are not examined.
        if (first && first->GetObjectFlags(FbxObject::FlagSavable)) continue;
        // A stack is written with a usable first layer: an empty "Base Layer" for the write, put first.
        journal.SaveConnections(stack->RootProperty());
        FbxAnimLayer* base = FbxAnimLayer::CreateIn(scene, "Base Layer");
        if (!base) continue;
        journal.CreatedObject(base);
        // The layers are copied out before any is removed, because RemoveMember changes the source
        // list being indexed. Sources A and B end up as Base Layer, A, B.
        std::vector<FbxObject*> layers;
        const FbxObjectProperty& root = stack->RootProperty();
        for (int i = 0; i < root.GetSrcObjectCount(); ++i)
            if (IsOfClass(root.GetSrcObject(i), "FbxAnimLayer")) layers.push_back(root.GetSrcObject(i));
        auto* collection = static_cast<FbxCollection*>(stack);
        for (FbxObject* layer : layers) collection->RemoveMember(layer);
        collection->AddMember(base);
        for (FbxObject* layer : layers) collection->AddMember(layer);
    }
}

void FbxScenePrep7::Restore()
{
    // The journal brings the save flags back; the list holds plain pointers that only need to be
    // forgotten.
    journal.Restore();
    m_excludedObjects.clear();
}

} // namespace Tessarine::fbx

// ---- The FBX 7 writer's preparation and restoration ----

namespace Tessarine::fbx {

bool FbxFileWriter7::PrepareScene(FbxObject* object)
{
    FbxScenePrep7& prep = Impl().scenePrep;
    // A preparation never restored is undone before the next one starts.
    prep.Restore();
    // Any other kind of object gets no preparation, but a leftover one has still been undone
    // above.
    if (object && object->Is(FbxScene::StaticClassId()))
        prep.Prepare(static_cast<FbxScene*>(object), FileVersion().GetChars(), OptionsObject());
    return false;
}

bool FbxFileWriter7::RestoreScene(FbxObject*)
{
    Impl().scenePrep.Restore();
    // Objects and properties other steps of the write hid, and objects they made, are given back too.
    for (int i = 0; i < mExcludedObjects.GetCount(); ++i)
        if (mExcludedObjects[i]) mExcludedObjects[i]->SetObjectFlags(FbxObject::FlagSavable, true);
    mExcludedObjects.Free();
    for (int i = 0; i < mCreatedObjects.GetCount(); ++i)
        if (mCreatedObjects[i]) mCreatedObjects[i]->Destroy(false);
    mCreatedObjects.Free();
    for (int i = 0; i < mExcludedProperties.GetCount(); ++i) {
        FbxExcludedProperty* record = mExcludedProperties[i];
        if (!record) continue;
        if (record->owner) {
            // The record keeps the owner and a name, so the property is looked up afresh and
            // skipped if it no longer exists.
            FbxObjectProperty property = record->owner->FindProperty(record->name.GetChars());
            if (property.IsValid()) property.ModifyFlag(64, false);
        }
    }
    mExcludedProperties.DeleteAll();
    return false;
}

} // namespace Tessarine::fbx
