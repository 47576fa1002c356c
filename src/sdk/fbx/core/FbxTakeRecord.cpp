/*
 * Keeps a take's settings together with an owned list of layer entries: AddLayer builds each entry
 * on the heap, copying rebuilds the other record's entries through it, and ClearLayers destroys
 * them on destruction and before a copy.
 */
#include "sdk/fbx/core/FbxTakeRecord.h"

#include "sdk/fbx/core/FbxMemory.h"

#include <new>

namespace Tessarine::fbx {

FbxTakeRecord::FbxTakeRecord(const FbxTakeRecord& other)
    : name(other.name)
    , importName(other.importName)
    , description(other.description)
    , select(other.select)
    , localTimeSpan(other.localTimeSpan)
    , referenceTimeSpan(other.referenceTimeSpan)
    , importOffset(other.importOffset)
    , importOffsetMode(other.importOffsetMode)
{
    CopyLayers(other);
}

FbxTakeRecord& FbxTakeRecord::operator=(const FbxTakeRecord& other)
{
    // CopyLayers clears this record's entries before it reads the other's, so a self-assignment
    // let through here would lose them all.
    if (this == &other) return *this;
    name = other.name;
    importName = other.importName;
    description = other.description;
    select = other.select;
    localTimeSpan = other.localTimeSpan;
    referenceTimeSpan = other.referenceTimeSpan;
    importOffset = other.importOffset;
    importOffsetMode = other.importOffsetMode;
    CopyLayers(other);
    return *this;
}

FbxTakeRecord::~FbxTakeRecord() { ClearLayers(); }

int FbxTakeRecord::AddLayer(const char* layerName, int32_t value)
{
    void* block = MemAllocate(sizeof(FbxTakeLayerEntry));
    if (!block) return -1;
    auto* entry = ::new (block) FbxTakeLayerEntry();
    entry->name = layerName;
    entry->value = value;
    const int index = layers.Add(entry);
    // The array did not take the pointer, so the entry still belongs to this function: end its
    // life by hand, as placement new requires, then release the raw block.
    if (index < 0) {
        entry->~FbxTakeLayerEntry();
        MemRelease(block);
    }
    return index;
}

const FbxTakeLayerEntry* FbxTakeRecord::GetLayer(int index) const
{
    return (index >= 0 && index < layers.GetCount()) ? layers[index] : nullptr;
}

void FbxTakeRecord::ClearLayers() { layers.DeleteAll(); }

void FbxTakeRecord::CopyLayers(const FbxTakeRecord& other)
{
    ClearLayers();
    for (int i = 0; i < other.layers.GetCount(); ++i) {
        const FbxTakeLayerEntry* source = other.layers[i];
        if (source) AddLayer(source->name.GetChars(), source->value);
    }
    currentLayer = other.currentLayer;
}

} // namespace Tessarine::fbx
