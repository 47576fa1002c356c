#pragma once
// Steps the FBX 7 and FBX 6 readers take alike: the header scan and the take list of the pre-reads, the object
// counts of "Definitions", the document-name prefixes dropped after a read, and the scene fix-ups both versions
// apply the same way.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxText.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

class FbxDocument;
class FbxFieldFile;
class FbxFileReader;
class FbxIOSettings;
class FbxObjectStatistics;
class FbxScene;
class FbxTakeRecord;

// The sources of an object that are of class T (T::StaticClassId), in index order, taken at once so that the caller
// may change connections while it walks them.
template <typename T>
std::vector<T*> ReaderSourcesOf(const FbxObject& object)
{
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(T::StaticClassId());
    const FbxObjectProperty& root = object.RootProperty();
    const int32_t count = root.GetSrcObjectCountMatching(query);
    std::vector<T*> out;
    out.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        if (FbxObject* source = root.GetSrcObjectMatching(query, i)) out.push_back(static_cast<T*>(source));
    }
    return out;
}

// The path of a reader option: "Import|AdvOptGrp|FileFormat|Fbx|" followed by the name.
FbxText FbxReaderOptionPath(const char* name);

// ---- Pre-reads (the file's main section is open) ----

// From the block current at the call (rewound first and after): the password flag, the "Model" count, the template
// flag (a model named "~fbxexport~" after its last ':'), the "Device" count into the options (when there are
// options), then the take list (ReadHeaderTakeList).
void ScanHeaderOptions(FbxFieldFile& file, FbxFileReader* reader, FbxDynArray<FbxTakeRecord*>& takes,
                       FbxIOSettings* settings);
// The "Takes" block of the current block into the list (emptied first): each "Take" with its comments and time
// spans, from its ".tak" file when it names one that opens (reader is the secondary file's owner). The current take
// option becomes "Current" when a take of that name exists, else the first take's name (empty without takes).
void ReadHeaderTakeList(FbxFieldFile& file, FbxFileReader* reader, FbxDynArray<FbxTakeRecord*>& takes,
                        FbxIOSettings* settings);
// Each "ObjectType" of "Definitions" with its "Count" into the statistics.
void ReadDefinitionCounts(FbxFieldFile& file, FbxObjectStatistics& statistics);

// ---- After the read ----

// The objects of every nested document (deepest first, each document once even when documents connect in a loop)
// lose their document's "name::" prefix.
void StripDocumentNamePrefixes(FbxDocument* document);
// The constrained-object properties connected the old way round (the object was the property's destination) are
// connected as sources.
void TurnConstraintConnections(FbxScene& scene);
// A producer camera's node translates with the camera's position unless its translation is animated.
void BindProducerCameraNodes(FbxScene& scene);
// Every layered texture takes its textures' default alphas as its layer alphas.
void CopyLayeredTextureAlphas(FbxScene& scene);

} // namespace Tessarine::fbx
