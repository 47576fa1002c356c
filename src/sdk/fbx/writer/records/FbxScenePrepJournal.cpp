/*
 * Records, for each change a writer makes to a scene, a closure that undoes it, and runs these
 * closures last to first. The Save methods only remember state, the Set methods and Rename
 * remember it and then make the change, and the Created methods note something the caller has
 * already made. Closures hold raw object pointers, so a recorded object must stay alive until its
 * step has run. Properties are mostly found again by name at that time, and a step whose property
 * is gone does nothing. The free functions at the top list and classify scene objects for the
 * preparation code.
 */
#include "sdk/fbx/writer/records/FbxScenePrepJournal.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxClassHandle.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <cstring>
#include <string>

namespace Tessarine::fbx {

namespace {

// Both lists keep connection order, and null entries too, so that a later reading can be compared
// position by position.
struct ConnectionState {
    std::vector<FbxObject*> sources;
    std::vector<FbxObject*> destinations;
};

ConnectionState ReadConnections(const FbxObjectProperty& property)
{
    ConnectionState state;
    for (int i = 0; i < property.GetSrcObjectCount(); ++i) state.sources.push_back(property.GetSrcObject(i));
    for (int i = 0; i < property.GetDstObjectCount(); ++i) state.destinations.push_back(property.GetDstObject(i));
    return state;
}

// Order counts: sources A, B and sources B, A are different states.
bool SameConnections(const ConnectionState& a, const ConnectionState& b)
{
    return a.sources == b.sources && a.destinations == b.destinations;
}

} // namespace

int SceneObjectCount(const FbxObject* scene) { return scene ? scene->RootProperty().GetSrcObjectCount() : 0; }

FbxObject* SceneObject(const FbxObject* scene, int index)
{
    return scene ? scene->RootProperty().GetSrcObject(index) : nullptr;
}

// The class is looked up by name through the object's own manager on each call. A null object, an
// object without a manager and an unregistered class name all give false.
bool IsOfClass(const FbxObject* object, const char* className)
{
    if (!object || !object->GetManager()) return false;
    const FbxClassHandle classId = object->GetManager()->FindClassByName(className);
    return classId.IsValid() && object->Is(classId);
}

// The result is a separate list, so callers may create objects or change connections while walking
// it, as PrepareStacks does. The class is resolved once, before the loop.
std::vector<FbxObject*> SceneObjectsOfClass(const FbxObject* scene, const char* className)
{
    std::vector<FbxObject*> objects;
    if (!scene || !scene->GetManager()) return objects;
    const FbxClassHandle classId = scene->GetManager()->FindClassByName(className);
    if (!classId.IsValid()) return objects;
    const int count = SceneObjectCount(scene);
    for (int i = 0; i < count; ++i) {
        FbxObject* object = SceneObject(scene, i);
        if (object && object->Is(classId)) objects.push_back(object);
    }
    return objects;
}

// Each filled slot is noted by layer index and element type. The undo fetches the layer again by
// index, skips it if it is gone, and stores only where the slot now holds something else. Slots
// that were empty are not noted, so an element added to one later is left there.
void FbxScenePrepJournal::SaveLayerElements(FbxObject* object)
{
    if (!object || !object->Is(FbxGeometry::StaticClassId())) return;
    auto* geometry = static_cast<FbxGeometry*>(object);
    struct Slot {
        int32_t layer;
        int32_t type;
        FbxLayerChannel* element;
    };
    std::vector<Slot> slots;
    for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = geometry->GetLayer(l);
        if (!layer) continue;
        if (FbxLayerChannel* materials = layer->ElementOfType(kFbxLayerMaterial)) slots.push_back({l, kFbxLayerMaterial, materials});
        // Both ends of the channel range are included.
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c)
            if (FbxLayerChannel* textures = layer->ElementOfType(c)) slots.push_back({l, c, textures});
    }
    if (slots.empty()) return;
    m_undo.push_back([geometry, slots] {
        for (const Slot& slot : slots) {
            FbxGeometryLayer* layer = geometry->GetLayer(slot.layer);
            if (layer && layer->ElementOfType(slot.type) != slot.element)
                layer->StoreElementOfType(slot.element, slot.type);
        }
    });
}

void RunPreSaveCleanUps(FbxScenePrepJournal& journal, FbxObject* document)
{
    if (!document || !document->Is(FbxDocument::StaticClassId())) return;
    if (document->Is(FbxScene::StaticClassId())) {
        auto* scene = static_cast<FbxScene*>(document);
        // The layer elements must be noted before the two clean-ups below, since afterwards the
        // slots they emptied could no longer be read.
        for (FbxObject* geometry : SceneObjectsOfClass(scene, "FbxGeometry")) journal.SaveLayerElements(geometry);
        scene->PrepareGeometryForSave();
        scene->ClearUnusedGeometryLayers();
    }
    static_cast<FbxDocument*>(document)->PrepareForSave();
}

// Saving the same object several times is harmless: the undo steps run in reverse, so the oldest
// word, taken before the first change, is written last and wins.
void FbxScenePrepJournal::SaveFlagWord(FbxObject* object)
{
    if (!object) return;
    const uint32_t word = object->GetObjectFlagWord();
    m_undo.push_back([object, word] { object->SetObjectFlagWord(word); });
}

void FbxScenePrepJournal::SetSaveFlag(FbxObject* object, bool on)
{
    if (!object) return;
    SaveFlagWord(object);
    object->SetObjectFlags(FbxObject::FlagSavable, on);
}

void FbxScenePrepJournal::SaveName(FbxObject* object)
{
    if (!object) return;
    const FbxText initial = object->GetInitialName();
    const FbxText current = object->GetName();
    const FbxText nameSpace = object->GetNameSpaceText();
    // The three texts are held by the closure itself, so the restoration does not depend on the
    // name the object has by then.
    m_undo.push_back([object, initial, current, nameSpace] {
        object->SetInitialName(initial.GetChars());
        object->SetName(current.GetChars());
        object->SetNameSpace(nameSpace.GetChars());
    });
}

void FbxScenePrepJournal::Rename(FbxObject* object, const char* name)
{
    if (!object) return;
    SaveName(object);
    object->SetInitialName(name);
    object->SetName(name);
}

void FbxScenePrepJournal::SetPropertyFlag(FbxObject* owner, const FbxObjectProperty& property, uint32_t flag,
                                          bool on)
{
    if (!property.IsValid()) return;
    const bool was = property.GetFlag(flag);
    // A flag already in the wanted state leaves no undo step, so one the caller had set before the
    // preparation is still set after it.
    if (was == on) return;
    // Top-level properties are found again by name (the table may have moved); child properties by handle.
    const bool byName = owner != nullptr && property.GetParent().IsRoot();
    const FbxText name = property.GetName();
    FbxObjectProperty handle = property;
    m_undo.push_back([owner, byName, name, handle, flag, was]() mutable {
        FbxObjectProperty p = byName ? owner->FindProperty(name.GetChars()) : handle;
        if (p.IsValid()) p.ModifyFlag(flag, was);
    });
    // The parameter is const, so the flag is changed through a temporary copy of the property
    // handle.
    FbxObjectProperty(property).ModifyFlag(flag, on);
}

void FbxScenePrepJournal::SetIntValue(FbxObject* owner, const char* propertyName, int value)
{
    if (!owner) return;
    FbxObjectProperty property = owner->FindProperty(propertyName);
    if (!property.IsValid()) return;
    const int former = property.GetInt();
    // The name is copied because the undo step can outlive the caller's character pointer.
    const std::string name = propertyName;
    m_undo.push_back([owner, name, former] {
        FbxObjectProperty p = owner->FindProperty(name.c_str());
        if (p.IsValid()) p.SetInt(former);
    });
    property.SetInt(value);
}

void FbxScenePrepJournal::SaveConnections(const FbxObjectProperty& property)
{
    if (!property.IsValid()) return;
    const ConnectionState before = ReadConnections(property);
    FbxObjectProperty handle = property;
    m_undo.push_back([handle, before]() mutable {
        // Unchanged connections are left untouched. Otherwise all are dropped and made again in
        // the saved order, so a list that went from A, B to B, A comes back as A, B. Objects
        // recorded by a later CreatedObject are already destroyed when this runs.
        if (!handle.IsValid() || SameConnections(ReadConnections(handle), before)) return;
        handle.DisconnectAllSrcObject();
        handle.DisconnectAllDstObject();
        for (FbxObject* source : before.sources)
            if (source) handle.ConnectSrcObject(source);
        for (FbxObject* destination : before.destinations)
            if (destination) handle.ConnectDstObject(destination);
    });
}

// The root property is saved separately, ahead of the properties the loop walks through.
void FbxScenePrepJournal::SaveObjectConnections(FbxObject* object)
{
    if (!object) return;
    SaveConnections(object->RootProperty());
    for (FbxObjectProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p))
        SaveConnections(p);
}

// Since steps run in reverse, the restoration sets the flags first, then the value, then the
// property's connections, and after that each curve node's keys, channel values and connections.
// Only double and bool values are kept; for other types just the flags and connections come back.
void FbxScenePrepJournal::SavePropertyState(FbxObject* owner, const char* propertyName)
{
    if (!owner) return;
    FbxObjectProperty property = owner->FindProperty(propertyName);
    if (!property.IsValid()) return;
    for (int i = 0; i < property.GetSrcObjectCount(); ++i) {
        FbxObject* source = property.GetSrcObject(i);
        if (source && source->Is(FbxAnimCurveNode::StaticClassId())) {
            SaveObjectConnections(source);
            auto* node = static_cast<FbxAnimCurveNode*>(source);
            const int channels = static_cast<int>(node->GetChannelsCount());
            std::vector<float> values;
            for (int c = 0; c < channels; ++c) values.push_back(node->GetChannelValue(c, 0.0f));
            m_undo.push_back([node, values] {
                for (size_t c = 0; c < values.size(); ++c) node->SetChannelValue(static_cast<int>(c), values[c]);
            });
            // A channel can have several curves, and the key values of each are saved.
            for (int c = 0; c < channels; ++c)
                for (int k = 0; k < node->CountCurves(c); ++k) SaveCurveValues(node->GetCurve(c, k));
        }
    }
    SaveConnections(property);
    const uint32_t flags = property.GetFlags();
    const int type = property.GetBasicType();
    const std::string name = propertyName;
    if (type == kFbxDoubleType) {
        const double value = property.GetDouble();
        m_undo.push_back([owner, name, value] {
            FbxObjectProperty p = owner->FindProperty(name.c_str());
            if (p.IsValid()) p.SetDouble(value);
        });
    } else if (type == kFbxBoolType) {
        const bool value = property.GetBool();
        m_undo.push_back([owner, name, value] {
            FbxObjectProperty p = owner->FindProperty(name.c_str());
            if (p.IsValid()) p.SetBool(value);
        });
    }
    m_undo.push_back([owner, name, flags] {
        FbxObjectProperty p = owner->FindProperty(name.c_str());
        if (!p.IsValid()) return;
        // Only differing bits are touched. With 64 saved and 65 found, the exclusive or is 1, so
        // bit 1 is cleared and 64 stays. The loop ends when the unsigned bit is shifted out after
        // the 32nd pass and becomes 0.
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
            if (((p.GetFlags() ^ flags) & bit) != 0) p.ModifyFlag(bit, (flags & bit) != 0);
    });
}

// Nothing is created here; the caller makes the property, and this only notes its removal.
void FbxScenePrepJournal::CreatedProperty(FbxObject* owner, const char* propertyName)
{
    if (!owner) return;
    const std::string name = propertyName;
    m_undo.push_back([owner, name] {
        FbxObjectProperty p = owner->FindProperty(name.c_str());
        if (p.IsValid()) p.Destroy();
    });
}

void FbxScenePrepJournal::CreatedObject(FbxObject* object)
{
    if (!object) return;
    // The object must not be destroyed by anyone else before the restoration, because this step
    // uses the raw pointer unchecked.
    m_undo.push_back([object] {
        // The sources (shared curves, say) stay: only the object made for the write goes.
        object->RootProperty().DisconnectAllSrcObject();
        for (FbxObjectProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p))
            p.DisconnectAllSrcObject();
        object->Destroy(false);
    });
}

// Values are matched to keys by index; key times and the number of keys are not recorded. If 5
// values were saved and 3 keys remain, the first 3 are written, and keys beyond the saved count
// keep their value.
void FbxScenePrepJournal::SaveCurveValues(FbxObject* object)
{
    if (!object || !object->Is(FbxAnimCurve::StaticClassId())) return;
    auto* curve = static_cast<FbxAnimCurve*>(object);
    std::vector<float> values;
    for (int k = 0; k < curve->KeyGetCount(); ++k) values.push_back(curve->KeyGetValue(k));
    m_undo.push_back([curve, values] {
        curve->KeyModifyBegin();
        for (int k = 0; k < curve->KeyGetCount() && k < static_cast<int>(values.size()); ++k)
            curve->KeySetValue(k, values[static_cast<size_t>(k)]);
        curve->KeyModifyEnd();
    });
}

void FbxScenePrepJournal::Restore()
{
    while (!m_undo.empty()) {
        // The step is taken off the list before it runs, so it cannot run twice, and a step that
        // recorded something itself would have that undone by the same loop. A second call finds
        // the list empty and does nothing.
        std::function<void()> undo = std::move(m_undo.back());
        m_undo.pop_back();
        undo();
    }
}

} // namespace Tessarine::fbx
