// The FBX 7 reader's state and the helpers every section reader uses.
#include "sdk/fbx/readers/FbxFileReader7.h"

#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxProgressTracker.h"

namespace Tessarine::fbx {

// A reader without settings answers with the caller's default, so section readers can ask for
// options without testing settings first. IntOption and TextOption follow the same rule.
bool FbxFileReader7Private::BoolOption(const char* path, bool defaultValue) const
{
    return settings ? settings->GetBoolOption(path, defaultValue) : defaultValue;
}

int FbxFileReader7Private::IntOption(const char* path, int defaultValue) const
{
    return settings ? settings->GetIntOption(path, defaultValue) : defaultValue;
}

FbxText FbxFileReader7Private::TextOption(const char* path, const char* defaultValue) const
{
    return settings ? settings->GetTextOption(path, defaultValue) : FbxText(defaultValue);
}

void FbxFileReader7Private::AdvanceProgress(const FbxObject* object)
{
    // One unit per call, even for a null object, whose label is empty; while outsideObjectsPass is
    // set nothing is counted.
    if (progress != nullptr && !outsideObjectsPass) progress->Advance(1.0f, object ? object->GetName() : "");
}

void FbxFileReader7Private::RemoveFromIdMaps(FbxObject* object)
{
    auto* node = objectToId.Find(object);
    // An object that was never entered leaves both maps as they are.
    if (node == nullptr) return;
    // The id is read out of the node, so this must come before the removal that drops the node's
    // entry from objectToId.
    idToObject.Remove(node->value);
    objectToId.Remove(object);
}

const char* FbxFileReader7Private::FileName() const { return container ? container->OpenedFileName() : ""; }

} // namespace Tessarine::fbx
