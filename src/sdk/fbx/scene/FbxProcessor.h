#pragma once

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"

namespace Tessarine::fbx {

using FbxBoolProperty = FbxTypedProperty<bool, kFbxBoolType>;

// Visits objects one at a time, or every member of a collection, and does something with each. A plain
// processor does nothing with an object (ProcessSingleObject answers false).
class FbxProcessor : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxProcessor);

    ~FbxProcessor() override;

    // False when ProcessCollectionBegin refuses (nothing else runs); otherwise ProcessMembers, then
    // ProcessCollectionEnd (its answer ignored); the result is ProcessMembers'.
    bool ProcessCollection(FbxObject* collection);
    // ProcessSingleObject's answer.
    bool ProcessObject(FbxObject* object);

    virtual bool ProcessCollectionBegin(FbxObject* collection);
    virtual bool ProcessCollectionEnd(FbxObject* collection);
    virtual bool ProcessSingleObject(FbxObject* object);
    // ProcessSingleObject on every object source of the collection's root property, in connection order,
    // their answers ignored; true.
    virtual bool ProcessMembers(FbxObject* collection);

protected:
    friend class FbxObject;
    FbxProcessor(FbxManager* manager, const char* name);
};

// Whether the path names a regular file (not a folder, device or pipe): the processors copy and read only
// those, since a path from a file could name a device that never ends or a pipe that blocks.
bool FbxProcessorIsRegularFile(const char* path);

} // namespace Tessarine::fbx
