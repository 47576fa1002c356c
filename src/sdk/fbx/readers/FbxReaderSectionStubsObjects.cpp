// Placeholder bodies of the documents, definitions and objects entry points of the FBX 7 read, until their readers
// exist: nothing is read, every section answers true. Removed when the readers land.
#include "sdk/fbx/readers/FbxFileReader7.h"

namespace Tessarine::fbx {

FbxPropertyTemplateMap* NewPropertyTemplateMap() { return nullptr; }
void DeletePropertyTemplateMap(FbxPropertyTemplateMap*) {}
void ClearPropertyTemplateMap(FbxPropertyTemplateMap&) {}
FbxReferenceList* NewReferenceList() { return nullptr; }
void DeleteReferenceList(FbxReferenceList*) {}
bool ReadDocuments(FbxFileReader7Private&, FbxDocument*) { return true; }
bool ReadReferences(FbxFileReader7Private&, FbxDocument*, FbxReferenceList&) { return true; }
bool ResolveReferences(FbxFileReader7Private&, FbxDocument*, FbxReferenceList&) { return true; }
bool ReadDefinitions(FbxFileReader7Private&, FbxDocument*, FbxStringList&) { return true; }
bool ReadObjects(FbxFileReader7Private&, FbxDocument*, FbxStringList&, FbxReferenceList&) { return true; }

void RegisterObject(FbxFileReader7Private& reader, int64_t id, FbxObject* object)
{
    reader.idToObject.Insert(id, object);
    reader.objectToId.Insert(object, id);
}

FbxObject* FindObjectById(FbxFileReader7Private& reader, int64_t id)
{
    auto* node = reader.idToObject.Find(id);
    return node ? node->value : nullptr;
}

} // namespace Tessarine::fbx
