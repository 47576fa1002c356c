// The reader's index of the objects read: FBX 7 ids (with their inverse), FBX 6 and FBX 5 full names, and the nodes
// by name.
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

// Keeps two-way lookups between objects and the ids or names that records use to refer to them.
// FBX 7 registration fills both the id map and its inverse, so a later record can turn an id into
// an object and an object back into its id. FBX 6 objects are filed under their full name instead.
// A lookup can only find what was registered before it, and a miss gives null or -1 rather than an
// error. The option and progress helpers below fall back quietly when settings or tracker are
// absent.
void RegisterObject(FbxFileReader7Private& reader, int64_t id, FbxObject* object)
{
    if (object == nullptr) return;
    reader.idToObject.Insert(id, object);
    reader.objectToId.Insert(object, id);
}

void RegisterAndConnectObject(FbxFileReader7Private& reader, int64_t id, FbxObject* object, FbxObject* container)
{
    if (object == nullptr) return;
    RegisterObject(reader, id, object);
    // Without a container the object is still registered, just not connected.
    if (container) container->RootProperty().ConnectSrcObject(object, 0);
}

FbxObject* FindObjectById(FbxFileReader7Private& reader, int64_t id)
{
    // Id 0 stands for the scene's root node and bypasses the map; without a scene it is looked up
    // like any other id.
    if (id == 0 && reader.scene != nullptr) return reader.scene->GetRootNode();
    auto* node = reader.idToObject.Find(id);
    return node ? node->value : nullptr;
}

int64_t FindIdOfObject(const FbxFileReader7Private& reader, const FbxObject* object)
{
    auto* node = reader.objectToId.Find(const_cast<FbxObject*>(object));
    // A miss gives -1, not 0, because 0 would lead FindObjectById to the root node.
    return node ? node->value : -1;
}

FbxObject* FindModelByName(FbxFileReader7Private& reader, const char* name)
{
    return static_cast<FbxObject*>(reader.modelTable.Find(name));
}

FbxObject* FindModelByName(FbxReaderContext6& reader, const char* name)
{
    return static_cast<FbxObject*>(reader.modelTable.Find(name));
}

void MapObject(FbxReaderContext6& reader, const char* fullName, FbxObject* object)
{
    if (object == nullptr || fullName == nullptr) return;
    reader.fullNameMap.Insert(FbxText(fullName), object);
}

FbxObject* FindObjectByFullName(const FbxReaderContext6& reader, const char* fullName)
{
    if (fullName == nullptr) return nullptr;
    auto* node = reader.fullNameMap.Find(FbxText(fullName));
    return node ? node->value : nullptr;
}

bool FbxReaderContext6::BoolOption(const char* path, bool defaultValue) const
{
    return settings ? settings->GetBoolOption(path, defaultValue) : defaultValue;
}

int FbxReaderContext6::IntOption(const char* path, int defaultValue) const
{
    return settings ? settings->GetIntOption(path, defaultValue) : defaultValue;
}

FbxText FbxReaderContext6::TextOption(const char* path, const char* defaultValue) const
{
    return settings ? settings->GetTextOption(path, defaultValue) : FbxText(defaultValue);
}

const char* FbxReaderContext6::FileName() const { return container ? container->OpenedFileName() : ""; }

void FbxReaderContext6::AdvanceProgress(const FbxObject* object)
{
    // Counts one step per object, and only during the objects pass; a null object still counts,
    // under an empty name.
    if (progress != nullptr && !outsideObjectsPass) progress->Advance(1.0f, object ? object->GetName() : "");
}

} // namespace Tessarine::fbx
