#pragma once
// FbxTakeRecord: one animation take as the file readers find it and the writers store it (the take's name, the
// name it is imported under, its comments, whether it is selected, its local and reference time spans, the import
// offset with its mode, and per-layer entries). A plain value: copies own copies of the layer entries.

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

#include <cstdint>

namespace Tessarine::fbx {

// Information carried with a take for one of its layers.
struct FbxTakeLayerEntry {
    FbxText name;
    int32_t value = 0;
};

class FbxTakeRecord {
public:
    // Empty texts, selected, empty spans, offset 0 with mode 1, no layer entries, current layer -1.
    FbxTakeRecord() = default;
    FbxTakeRecord(const FbxTakeRecord& other);
    // Copies every field; the layer entries are replaced by copies of the other's.
    FbxTakeRecord& operator=(const FbxTakeRecord& other);
    // Destroys the layer entries, then the texts.
    virtual ~FbxTakeRecord();

    // Appends a new layer entry; its index, -1 when it cannot be made.
    int AddLayer(const char* name, int32_t value);
    int GetLayerCount() const { return layers.GetCount(); }
    // Null outside 0 .. count - 1.
    const FbxTakeLayerEntry* GetLayer(int index) const;
    // Destroys every layer entry (the current layer stays as it is).
    void ClearLayers();

    FbxText name;
    FbxText importName;
    FbxText description;
    bool select = true;
    FbxTickTimeSpan localTimeSpan;
    FbxTickTimeSpan referenceTimeSpan;
    FbxTickTime importOffset;
    int32_t importOffsetMode = 1;
    FbxDynArray<FbxTakeLayerEntry*> layers;
    int32_t currentLayer = -1;

private:
    void CopyLayers(const FbxTakeRecord& other);
};

} // namespace Tessarine::fbx
