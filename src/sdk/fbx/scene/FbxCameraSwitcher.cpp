/*
 * Keeps a camera index as a property and the camera names as a separate list of heap-allocated
 * texts that the switcher owns. The property follows the usual property path of declaration, copy
 * and reset, whereas the list is outside it, so Copy, Teardown and the destructor each have to
 * handle the names themselves.
 */
#include "sdk/fbx/scene/FbxCameraSwitcher.h"

#include <new>

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxValueType.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxCameraSwitcher, CameraSwitcher);

FbxCameraSwitcher::FbxCameraSwitcher(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

// Teardown normally empties the list first; whatever is left is released here so no name outlives the object.
FbxCameraSwitcher::~FbxCameraSwitcher() { mCameraNames.DeleteAll(); }

FbxObject& FbxCameraSwitcher::Copy(const FbxObject& other)
{
    // The cast further down relies on this test; an object of another class changes nothing.
    if (!IsSameClass(other)) return *this;
    ClearCameraNames();
    FbxObject::Copy(other);
    const auto& switcher = static_cast<const FbxCameraSwitcher&>(other);
    // Each name is added as a new text, so the two switchers never share an entry that both would
    // delete.
    for (int32_t i = 0; i < switcher.GetCameraNameCount(); ++i) AddCameraName(switcher.GetCameraName(i));
    return *this;
}

void FbxCameraSwitcher::InitPropertyValues(bool force)
{
    FbxNodeAttribute::InitPropertyValues(force);
    const int32_t index = 1;
    CameraIndex.StaticInit(this, "Camera Index", FbxDataTypeHandle(FbxDataTypeIndex::Integer), &index, force, 2);
}

void FbxCameraSwitcher::Teardown(bool recursive)
{
    ClearCameraNames();
    FbxNodeAttribute::Teardown(recursive);
}

int32_t FbxCameraSwitcher::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::CameraSwitcher); }

int32_t FbxCameraSwitcher::ReadCameraIndex() const
{
    int32_t index = 0;
    CameraIndex.Get(index);
    return index;
}

// The index is stored without comparing it with the name list, so either may be filled first.
void FbxCameraSwitcher::WriteCameraIndex(int32_t index) { CameraIndex.Set(index); }

bool FbxCameraSwitcher::AddCameraName(const char* name) { return mCameraNames.AddNew(name) != nullptr; }

const char* FbxCameraSwitcher::GetCameraName(int32_t index) const
{
    // Readers take indices from files: one past the list is refused rather than read.
    if (index < 0 || index >= mCameraNames.GetCount() || mCameraNames[index] == nullptr) return nullptr;
    // The text belongs to the list entry, so callers must not keep it past ClearCameraNames, Copy
    // or Teardown.
    return mCameraNames[index]->GetChars();
}

int32_t FbxCameraSwitcher::GetCameraNameCount() const { return mCameraNames.GetCount(); }

void FbxCameraSwitcher::ClearCameraNames() { mCameraNames.DeleteAll(); }

} // namespace Tessarine::fbx
