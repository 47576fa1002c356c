/*
 * Runs a collection or a single object through virtual steps that derived processors override.
 * ProcessCollection puts the begin and end steps around the member walk, which hands each
 * connected object to ProcessSingleObject. A free function tells whether a path names a regular
 * file.
 */
#include "sdk/fbx/scene/FbxProcessor.h"

#include "platform/os/FileSystem.h"

#include <string>
#include <sys/stat.h>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxProcessor, Processor);

bool FbxProcessorIsRegularFile(const char* path)
{
    if (path == nullptr || *path == '\0') return false;
    const std::string disk = Platform::ResolvePath(path);
    struct stat status {};
    // stat follows symbolic links, so a link is judged by its target.
    return stat(disk.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

FbxProcessor::FbxProcessor(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxProcessor::~FbxProcessor() = default;

bool FbxProcessor::ProcessCollection(FbxObject* collection)
{
    if (!ProcessCollectionBegin(collection)) return false;
    const bool result = ProcessMembers(collection);
    ProcessCollectionEnd(collection);
    return result;
}

bool FbxProcessor::ProcessObject(FbxObject* object) { return ProcessSingleObject(object); }

bool FbxProcessor::ProcessCollectionBegin(FbxObject*) { return true; }

bool FbxProcessor::ProcessCollectionEnd(FbxObject*) { return true; }

bool FbxProcessor::ProcessSingleObject(FbxObject*) { return false; }

bool FbxProcessor::ProcessMembers(FbxObject* collection)
{
    if (collection == nullptr) return true;
    const FbxObjectProperty& root = collection->RootProperty();
    // The count is read again on each pass, so members connected during the walk are reached too.
    for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
        FbxObject* member = root.GetSrcObject(i);
        if (member != nullptr) ProcessSingleObject(member);
    }
    return true;
}

} // namespace Tessarine::fbx
