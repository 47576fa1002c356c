#pragma once
// FbxScenePrepJournal: what a writer's scene preparation changed, so that its restoration puts the caller's scene
// back exactly as it was. Each change is recorded before it is made, as the step that undoes it; Restore runs the
// steps in reverse order (the latest change is undone first) and empties the journal. One journal belongs to one
// writer's preparation: nothing is shared between writers or threads.

#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/writer/support/FbxWriterTables.h"

#include <functional>
#include <vector>

namespace Tessarine::fbx {

class FbxObject;
class FbxScene;

class FbxScenePrepJournal {
public:
    FbxScenePrepJournal() = default;
    FbxScenePrepJournal(const FbxScenePrepJournal&) = delete;
    FbxScenePrepJournal& operator=(const FbxScenePrepJournal&) = delete;
    // Restores what is still recorded.
    ~FbxScenePrepJournal() { Restore(); }

    // Sets or clears the object's save flag; the whole flag word comes back.
    void SetSaveFlag(FbxObject* object, bool on);
    // Remembers the whole flag word of the object (before a caller changes it).
    void SaveFlagWord(FbxObject* object);
    // Gives the object a new name (initial and current); the names and name space come back.
    void Rename(FbxObject* object, const char* name);
    void SaveName(FbxObject* object);
    // Sets or clears one flag of a property found by name on its owner (or by handle for child properties).
    void SetPropertyFlag(FbxObject* owner, const FbxObjectProperty& property, uint32_t flag, bool on);
    // Writes an int (enum) value into the named property; the former value comes back.
    void SetIntValue(FbxObject* owner, const char* propertyName, int value);
    // Remembers the value (double or bool), flags and every connection of the named property, and those of the
    // curve nodes animating it, so that a later change to any of them is undone.
    void SavePropertyState(FbxObject* owner, const char* propertyName);
    // Remembers the source and destination objects of the property (by handle; the property must outlive the
    // restoration) and puts them back in their order.
    void SaveConnections(const FbxObjectProperty& property);
    // Remembers the connections of every property of the object.
    void SaveObjectConnections(FbxObject* object);
    // A property the preparation created: destroyed by the restoration (found again by name on the owner).
    void CreatedProperty(FbxObject* owner, const char* propertyName);
    // An object the preparation created: its sources are disconnected (so that it takes none with it) and it is
    // destroyed by the restoration.
    void CreatedObject(FbxObject* object);
    // Remembers the four-byte key values and the default values of an animation curve.
    void SaveCurveValues(FbxObject* curve);
    // Remembers which material and texture elements the layers of the geometry hold; the restoration stores
    // again those a clean-up took out of their slots.
    void SaveLayerElements(FbxObject* geometry);
    // Any other undo step.
    void Add(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }

    void Restore();
    bool Empty() const { return m_undo.empty(); }
    int Count() const { return static_cast<int>(m_undo.size()); }

private:
    std::vector<std::function<void()>> m_undo;
};

// The pre-save clean-ups of a document (and, for a scene, of its geometries), run by the writers before the
// documents section; what they take out of the scene goes into the journal.
void RunPreSaveCleanUps(FbxScenePrepJournal& journal, FbxObject* document);

// The scene's objects: the source objects of its root property, by index.
int SceneObjectCount(const FbxObject* scene);
FbxObject* SceneObject(const FbxObject* scene, int index);
// The scene's objects of the named class or a class derived from it, in source order (none when the class is not
// registered with the scene's manager).
std::vector<FbxObject*> SceneObjectsOfClass(const FbxObject* scene, const char* className);
// Whether the object is of the named class or a class derived from it.
bool IsOfClass(const FbxObject* object, const char* className);

} // namespace Tessarine::fbx
