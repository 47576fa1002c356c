// Creation of the objects of FBX 7 and FBX 6 object records.
#include "sdk/fbx/readers/FbxObjectCreation.h"

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

namespace {

constexpr int32_t kObjectsCloneInstance = 1;

// Content already loaded is not loaded again; otherwise a zero from LoadContent counts as failure.
bool ObjectsContentAvailable(FbxObject* object) { return object->IsContentLoaded() || object->LoadContent() != 0; }

void ObjectsApplyTemplate(const FbxPropertyTemplateMap* templates, FbxObject* object)
{
    if (templates) templates->ApplyTemplate(object);
}

// A clone of the reference (instancing its properties) under the record's name; the reference itself when its
// content cannot be loaded; null when the clone fails.
FbxObject* ObjectsCloneReference(FbxObject* reference, const FbxClassHandle* mustBe, const char* name,
                                 const FbxPropertyTemplateMap* templates, bool& used)
{
    // Tells the caller whether the result is final: it stays true for a clone or for the reference
    // itself, and turns false when the clone is missing or of the wrong class, so that the caller
    // can create a new object.
    used = true;
    if (!ObjectsContentAvailable(reference)) {
        // The shared reference itself receives the template here, and it keeps its own name: the
        // record's name goes to clones only.
        ObjectsApplyTemplate(templates, reference);
        return reference;
    }
    FbxObject* clone = reference->Clone(kObjectsCloneInstance, nullptr);
    // CreateObjectOfClass passes a null mustBe and so accepts a clone of any class. A clone that
    // fails the test is destroyed here, since no caller would ever see it.
    if (clone == nullptr || (mustBe != nullptr && !clone->Is(*mustBe))) {
        if (clone) clone->Destroy();
        used = false;
        return nullptr;
    }
    clone->SetInitialName(name);
    clone->SetName(name);
    ObjectsApplyTemplate(templates, clone);
    return clone;
}

} // namespace

FbxObject* CreateOrCloneObjectOfClass(FbxManager* manager, const FbxClassHandle& classId, const char* name,
                                      FbxObject* reference, const FbxPropertyTemplateMap* templates,
                                      const char* className)
{
    if (manager == nullptr || !classId.IsValid()) return nullptr;
    // A reference of another class is ignored rather than treated as an error; like a failed
    // clone, it leads on to the creation below.
    if (reference != nullptr && reference->Is(classId)) {
        bool used = false;
        FbxObject* result = ObjectsCloneReference(reference, &classId, name, templates, used);
        if (used) return result;
    }
    FbxObject* result = nullptr;
    // A null or empty className gives an invalid handle, which selects plain creation by classId.
    // A valid one is still checked against classId after creation, because the template wrapper
    // casts the result to T without a test.
    const FbxClassHandle named = className && className[0] ? manager->FindClassByName(className) : FbxClassHandle();
    if (named.IsValid()) {
        result = manager->CreateObject(named, name);
        if (result != nullptr && !result->Is(classId)) {
            // Not of the expected class: the record yields nothing.
            result->Destroy();
            return nullptr;
        }
    } else {
        result = manager->CreateObject(classId, name);
    }
    ObjectsApplyTemplate(templates, result);
    return result;
}

FbxObject* CreateObjectOfClass(FbxManager* manager, const char* name, FbxObject* reference,
                               const FbxClassHandle& classId, const FbxPropertyTemplateMap* templates)
{
    // The reference comes before the checks of manager and class, so a clone can be returned even
    // when classId is invalid. A failed clone falls through to creation.
    if (reference != nullptr) {
        bool used = false;
        FbxObject* result = ObjectsCloneReference(reference, nullptr, name, templates, used);
        if (used && result) return result;
    }
    if (manager == nullptr || !classId.IsValid()) return nullptr;
    // Made by the manager, which holds it until it is destroyed (an object
    // only allocated would outlive the manager).
    FbxObject* result = manager->CreateObject(classId, name);
    ObjectsApplyTemplate(templates, result);
    return result;
}

FbxClassHandle FindObjectClass(const char* type, const char* subtype, FbxManager* manager)
{
    if (manager == nullptr) return FbxClassHandle();
    if (type == nullptr) type = "";
    if (subtype == nullptr) subtype = "";
    static constexpr const char* kOldNames[][2] = {
            {"KFbxProceduralGeometry", "ADSKProceduralGeometryDefinition"},
            {"KFbxEnvironment", "ADSKEnvironmentDefinition"},
            {"KFbxSwatchScene", "ADSKSwatchSceneDefinition"},
    };
    // An old name wins only if its replacement is registered: "KFbxEnvironment" gives the class
    // "ADSKEnvironmentDefinition" when the manager has it, and otherwise goes through the ordinary
    // look-ups below.
    for (const auto& row : kOldNames) {
        if (FbxText(type) == row[0]) {
            FbxClassHandle found = manager->FindClassByName(row[1]);
            if (found.IsValid()) return found;
        }
    }
    FbxClassHandle found = manager->FindClassByFbxType(type, subtype);
    if (found.IsValid()) return found;
    // An empty subtype names no class, so the search goes straight to the type.
    if (subtype[0]) {
        found = manager->FindClassByName(subtype);
        if (found.IsValid()) return found;
    }
    return manager->FindClassByName(type);
}

FbxClassHandle FindOrRegisterObjectClass(const char* type, const char* subtype, FbxManager* manager)
{
    if (manager == nullptr) return FbxClassHandle();
    if (type == nullptr) type = "";
    if (subtype == nullptr) subtype = "";
    const FbxClassHandle found = FindObjectClass(type, subtype, manager);
    if (found.IsValid()) return found;
    // Type "Foo" with subtype "Bar" registers "Foo_Bar"; with an empty subtype the name keeps its
    // underscore, "Foo_".
    FbxText className(type);
    className += "_";
    className += subtype;
    const FbxClassHandle parent = FbxNodeAttribute::StaticClassId();
    // The new class borrows the allocator of FbxNodeAttribute, so its objects are made the way the
    // parent's are. Type and subtype are registered with it for the look-up by file type.
    return manager->RegisterClass(className.GetChars(), parent, parent.GetAllocator(), type, subtype);
}

} // namespace Tessarine::fbx
