/*
 * Keeps a scene's light settings and camera settings. The light part stores ambient, fog and
 * shadow values in one separately allocated block, whose shadow planes sit in a growable array
 * that is moved and copied as raw bytes. The camera part creates seven producer cameras through
 * the manager, gives them nodes, places them from a fixed table and remembers the default camera
 * by name. Resetting restores fixed values in both parts while the block and the cameras stay in
 * place. Assignment copies contents, so each side keeps its own storage and cameras.
 */
#include "sdk/fbx/scene/FbxSceneSettings.h"

#include <cstring>
#include <new>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

constexpr int32_t kStatusUnknown = 1;
constexpr int32_t kStatusInvalidArgument = 3;
constexpr int32_t kStatusIndexOutOfRange = 4;
constexpr double kMaxShadowIntensity = 300.0;

// The order differs from the table of camera positions below. CopyProducerCamera pairs these names
// by index with its own list of roles, so the two must change together.
const char* const kProducerNames[] = {"Producer Perspective", "Producer Top",  "Producer Front", "Producer Back",
                                      "Producer Right",       "Producer Left", "Producer Bottom"};

} // namespace

// ---- shadow planes -------------------------------------------------------------------------------------------

FbxShadowPlaneArray::~FbxShadowPlaneArray() { Resize(0); }

// Returns the index actually used, or -1 for a negative position or failed growth. A position past
// the end appends: inserting at 9 into three planes returns 3.
int32_t FbxShadowPlaneArray::InsertAt(int32_t position, const FbxShadowPlane& plane)
{
    if (position < 0) return -1;
    if (position > mCount) position = mCount;
    // The plane may lie inside this array: copy it before the storage moves.
    const FbxShadowPlane copy = plane;
    // Storage grows only when full, doubling from one: 1, 2, 4, 8.
    if (mCount == mCapacity) {
        const int32_t capacity = mCapacity == 0 ? 1 : mCapacity * 2;
        if (capacity <= mCapacity) return -1;
        void* grown = MemReallocateArray(mData, static_cast<size_t>(capacity), sizeof(FbxShadowPlane));
        // The result is tested before the members are overwritten, so a failed growth leaves
        // pointer, count and capacity as they were.
        if (grown == nullptr) return -1;
        mData = static_cast<FbxShadowPlane*>(grown);
        mCapacity = capacity;
    }
    if (position < mCount) {
        // The ranges overlap, which rules out memcpy. Inserting at 1 into three planes moves two
        // of them up by one slot.
        std::memmove(static_cast<void*>(mData + position + 1), mData + position,
                     static_cast<size_t>(mCount - position) * sizeof(FbxShadowPlane));
    }
    std::memcpy(static_cast<void*>(mData + position), &copy, sizeof(FbxShadowPlane));
    ++mCount;
    return position;
}

bool FbxShadowPlaneArray::Resize(int32_t n)
{
    if (n < 0) return false;
    // Zero frees the storage outright, which is how the destructor and the removal of all planes
    // release memory.
    if (n == 0) {
        MemRelease(mData);
        mData = nullptr;
        mCount = 0;
        mCapacity = 0;
        return true;
    }
    void* block = MemReallocateArray(mData, static_cast<size_t>(n), sizeof(FbxShadowPlane));
    if (block == nullptr) return false;
    mData = static_cast<FbxShadowPlane*>(block);
    // Only added planes are zeroed; existing ones keep their bytes, and shrinking drops the tail.
    if (n > mCount) {
        std::memset(static_cast<void*>(mData + mCount), 0, static_cast<size_t>(n - mCount) * sizeof(FbxShadowPlane));
    }
    mCount = n;
    // Capacity becomes exactly n, so the next insertion has to reallocate: after Resize(3) it goes
    // to 6.
    mCapacity = n;
    return true;
}

// ---- light settings ------------------------------------------------------------------------------------------

struct FbxSceneLightSettings::Data {
    // The two colours have no initialiser here and get their values from Reset, which the
    // constructor calls. The remaining defaults are repeated in Reset, so change both places
    // together.
    FbxRgbaValue ambient;
    bool fogEnabled = false;
    FbxRgbaValue fogColor;
    int32_t fogMode = 0;
    double fogStart = 0.3;
    double fogEnd = 1000.0;
    double fogDensity = 0.002;
    bool shadowsEnabled = false;
    double shadowIntensity = 0.0;
    FbxShadowPlaneArray planes;
};

FbxSceneLightSettings::Data* FbxSceneLightSettings::NewData()
{
    // The block comes from the library's own allocator, so the object is built in place. Null is
    // returned when the allocation fails.
    void* block = MemAllocate(sizeof(Data));
    return block == nullptr ? nullptr : new (block) Data();
}

void FbxSceneLightSettings::FreeData()
{
    if (mData == nullptr) return;
    // Placement construction needs an explicit destructor call; it releases the shadow planes
    // before the block itself goes.
    mData->~Data();
    MemRelease(mData);
    mData = nullptr;
}

FbxSceneLightSettings::FbxSceneLightSettings() : mData(NewData()) { Reset(); }

FbxSceneLightSettings::~FbxSceneLightSettings() { FreeData(); }

void FbxSceneLightSettings::Reset()
{
    // The constructor calls this straight after the allocation, which may have returned null.
    if (mData == nullptr) return;
    mData->ambient = {0.4, 0.4, 0.4, 0.0};
    mData->fogEnabled = false;
    mData->fogColor = {1.0, 1.0, 1.0, 0.0};
    mData->fogMode = 0;
    mData->fogStart = 0.3;
    mData->fogEnd = 1000.0;
    mData->fogDensity = 0.002;
    mData->shadowsEnabled = false;
    mData->shadowIntensity = 0.0;
    // Frees the planes, so pointers obtained earlier from GetShadowPlane are no longer valid.
    mData->planes.Resize(0);
}

FbxSceneLightSettings& FbxSceneLightSettings::operator=(const FbxSceneLightSettings& other)
{
    if (this == &other || mData == nullptr || other.mData == nullptr) return *this;
    const Data& o = *other.mData;
    mData->ambient = o.ambient;
    mData->fogEnabled = o.fogEnabled;
    mData->fogColor = o.fogColor;
    mData->fogMode = o.fogMode;
    mData->fogStart = o.fogStart;
    mData->fogEnd = o.fogEnd;
    mData->fogDensity = o.fogDensity;
    mData->shadowsEnabled = o.shadowsEnabled;
    mData->shadowIntensity = o.shadowIntensity;
    // The planes are copied into this object's own storage. With no planes there is no element to
    // take the address of, so the copy is skipped.
    if (mData->planes.Resize(o.planes.GetCount()) && o.planes.GetCount() > 0) {
        std::memcpy(static_cast<void*>(mData->planes.At(0)), o.planes.At(0),
                    static_cast<size_t>(o.planes.GetCount()) * sizeof(FbxShadowPlane));
    }
    return *this;
}

void FbxSceneLightSettings::SetAmbientColor(const FbxRgbaValue& color) { mData->ambient = color; }
FbxRgbaValue FbxSceneLightSettings::GetAmbientColor() const { return mData->ambient; }
void FbxSceneLightSettings::SetFogEnable(bool enable) { mData->fogEnabled = enable; }
bool FbxSceneLightSettings::GetFogEnable() const { return mData->fogEnabled; }
void FbxSceneLightSettings::SetFogColor(const FbxRgbaValue& color) { mData->fogColor = color; }
FbxRgbaValue FbxSceneLightSettings::GetFogColor() const { return mData->fogColor; }
void FbxSceneLightSettings::SetFogMode(int32_t mode) { mData->fogMode = mode; }
int32_t FbxSceneLightSettings::GetFogMode() const { return mData->fogMode; }
void FbxSceneLightSettings::SetFogDensity(double density) { mData->fogDensity = density; }
double FbxSceneLightSettings::GetFogDensity() const { return mData->fogDensity; }

// Keeps the start between zero and the current end. With an end of 1000, a start of 1500 becomes
// 1000 and -5 becomes 0. To move the range from 0.3–1000 to 2000–3000, set the end first, or the
// start is held at 1000.
void FbxSceneLightSettings::SetFogStart(double start)
{
    if (start > mData->fogEnd) {
        start = mData->fogEnd;
    } else if (start < 0.0) {
        start = 0.0;
    }
    mData->fogStart = start;
}

double FbxSceneLightSettings::GetFogStart() const { return mData->fogStart; }

// The end gives way, never the start: with a start of 0.3, an end of 0.1 is stored as 0.3. Since
// the start is not negative, neither is the end.
void FbxSceneLightSettings::SetFogEnd(double end) { mData->fogEnd = end < mData->fogStart ? mData->fogStart : end; }

double FbxSceneLightSettings::GetFogEnd() const { return mData->fogEnd; }
void FbxSceneLightSettings::SetShadowEnable(bool enable) { mData->shadowsEnabled = enable; }
bool FbxSceneLightSettings::GetShadowEnable() const { return mData->shadowsEnabled; }

// Values are held within 0 to 300: -1 is stored as 0 and 450 as 300.
void FbxSceneLightSettings::SetShadowIntensity(double intensity)
{
    if (intensity < 0.0) intensity = 0.0;
    if (intensity > kMaxShadowIntensity) intensity = kMaxShadowIntensity;
    mData->shadowIntensity = intensity;
}

double FbxSceneLightSettings::GetShadowIntensity() const { return mData->shadowIntensity; }

int32_t FbxSceneLightSettings::GetShadowPlaneCount() const { return mData->planes.GetCount(); }

FbxShadowPlane* FbxSceneLightSettings::GetShadowPlane(int32_t index, FbxErrorState* status)
{
    // The status is cleared on entry, so an earlier error is not mistaken for one from this call.
    if (status != nullptr) status->Clear();
    if (index < 0 || index >= mData->planes.GetCount()) {
        if (status != nullptr) status->SetCode(kStatusIndexOutOfRange);
        return nullptr;
    }
    // Points into the array itself, so edits take effect directly, but adding or removing planes
    // can make it stale.
    return mData->planes.At(index);
}

int32_t FbxSceneLightSettings::AddShadowPlane(const FbxShadowPlane& plane)
{
    // Returns the new plane's index, or -1 if the array cannot grow. Passing a plane that already
    // belongs to this array works, because the insertion copies it first.
    return mData->planes.InsertAt(mData->planes.GetCount(), plane);
}

void FbxSceneLightSettings::RemoveAllShadowPlanes() { mData->planes.Resize(0); }

// ---- camera settings -----------------------------------------------------------------------------------------

FbxSceneCameraSettings::FbxSceneCameraSettings(FbxManager* manager, FbxObject* scene) : mScene(scene)
{
    CreateProducerCameras(manager);
}

FbxSceneCameraSettings::~FbxSceneCameraSettings() { DestroyProducerCameras(); }

namespace {

// The row index is the producer role, which is how creation and reset look up a camera's name and
// placement.
struct ProducerRow {
    const char* nodeName;
    int32_t projection;
    FbxVec4d position;
    // Top and bottom sit on the Y axis, where a Y up vector would be parallel to the line to the
    // origin, so their rows use negative Z.
    FbxVec4d up;
};

// In member order: perspective, front, back, left, right, top, bottom.
const ProducerRow kProducerRows[FbxSceneCameraSettings::ProducerCount] = {
        {"Producer Perspective", 0, {0.0, 75.0, 300.0}, {0.0, 1.0, 0.0}},
        {"Producer Front", 1, {0.0, 0.0, 10000.0}, {0.0, 1.0, 0.0}},
        {"Producer Back", 1, {0.0, 0.0, -10000.0}, {0.0, 1.0, 0.0}},
        {"Producer Left", 1, {-10000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
        {"Producer Right", 1, {10000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
        {"Producer Top", 1, {0.0, 10000.0, 0.0}, {0.0, 0.0, -1.0}},
        {"Producer Bottom", 1, {0.0, -10000.0, 0.0}, {0.0, 0.0, -1.0}},
};

void SetCameraDouble3(FbxCamera* camera, const char* name, const FbxVec4d& value)
{
    // The property takes three doubles, so the vector is narrowed to x, y and z.
    const double xyz[3] = {value.x, value.y, value.z};
    camera->FindProperty(name).SetDouble3(xyz);
}

// The node that uses the attribute, destroyed alone.
void DestroyAttributeNode(FbxNodeAttribute* attribute)
{
    // Callers pass their slots unchecked, so an empty one is accepted here.
    if (attribute == nullptr) return;
    FbxNode* node = attribute->GetNode(0);
    if (node != nullptr) node->Destroy(false);
}

} // namespace

void FbxSceneCameraSettings::CreateProducerCameras(FbxManager* manager)
{
    if (manager != nullptr) {
        for (int32_t role = 0; role < ProducerCount; ++role) {
            FbxCamera* camera = FbxCamera::Create(manager, "");
            // One failed camera does not stop the others; code that uses the producer slots tests
            // them for null.
            if (camera == nullptr) continue;
            FbxNode* node = FbxNode::Create(manager, kProducerRows[role].nodeName);
            if (node != nullptr) node->SetNodeAttribute(camera);
            mProducers[role] = camera;
        }
    }
    // Runs even without a manager, so the default camera name and viewing mode still get their
    // values.
    ResetProducerCameras();
}

void FbxSceneCameraSettings::DestroyProducerCameras()
{
    const ProducerRole order[] = {Perspective, Top, Bottom, Front, Back, Right, Left};
    for (ProducerRole role : order) {
        DestroyAttributeNode(mProducers[role]);
        // Clearing the slots keeps a second call from reaching destroyed cameras.
        mProducers[role] = nullptr;
    }
    DestroyAttributeNode(mSwitcher);
    mSwitcher = nullptr;
}

void FbxSceneCameraSettings::ResetProducerCameras()
{
    mDefaultCamera = "Producer Perspective";
    mDefaultViewingMode = 0;
    for (int32_t role = 0; role < ProducerCount; ++role) {
        const ProducerRow& row = kProducerRows[role];
        SetupProducerCamera(mProducers[role], row.projection, row.position, row.up);
    }
}

void FbxSceneCameraSettings::SetupProducerCamera(FbxCamera* camera, int32_t projection, const FbxVec4d& position,
                                                 const FbxVec4d& up)
{
    if (camera == nullptr) return;
    // Resetting comes first, since it could otherwise undo the values written below.
    camera->Reset();
    camera->FindProperty("FieldOfView").SetDouble(40.0);
    // The focal length is derived from the same 40 degrees as the field of view above; change both
    // literals together.
    camera->FindProperty("FocalLength").SetDouble(camera->ComputeFocalLength(40.0));
    camera->FindProperty("NearPlane").SetDouble(0.1);
    camera->FindProperty("FarPlane").SetDouble(10000.0);
    camera->FindProperty("CameraProjectionType").SetValue(&projection, kFbxEnumType);
    SetCameraDouble3(camera, "UpVector", up);
    SetCameraDouble3(camera, "Position", position);
    // The position is written to the camera property and also to its node's translation, so the
    // two agree. The node is hidden as well.
    FbxNode* node = camera->GetNode(0);
    if (node != nullptr) {
        node->SetVisibility(false);
        node->Show.Set(false);
        const double xyz[3] = {position.x, position.y, position.z};
        node->LclTranslation.Set(xyz);
    }
}

const char* FbxSceneCameraSettings::GetDefaultCamera() const { return mDefaultCamera.GetChars(); }

// Accepts the switcher's name, a producer name or the name of a node connected directly to the
// scene. The first two are matched by text alone, without looking for an object. A rejected name
// leaves the previous default in place.
bool FbxSceneCameraSettings::SetDefaultCamera(const char* name, FbxErrorState* status)
{
    if (status != nullptr) status->Clear();
    if (name == nullptr || name[0] == '\0') {
        if (status != nullptr) status->SetCode(kStatusInvalidArgument);
        return false;
    }
    bool accepted = std::strcmp(name, "Camera Switcher") == 0;
    for (const char* producer : kProducerNames) accepted = accepted || std::strcmp(name, producer) == 0;
    if (!accepted) accepted = FindSrcNodeByName(mScene, name, 0) != nullptr;
    if (!accepted) {
        if (status != nullptr) status->SetError(kStatusUnknown, "%s", "Unable to find specified camera");
        return false;
    }
    mDefaultCamera = name;
    return true;
}

int32_t FbxSceneCameraSettings::GetDefaultViewingMode() const { return mDefaultViewingMode; }
void FbxSceneCameraSettings::SetDefaultViewingMode(int32_t mode) { mDefaultViewingMode = mode; }

bool FbxSceneCameraSettings::IsProducerCamera(const FbxCamera* camera) const
{
    if (camera == nullptr) return false;
    for (const FbxCamera* producer : mProducers) {
        // Compares addresses, so another camera with identical settings is not a producer.
        if (producer == camera) return true;
    }
    return false;
}

void FbxSceneCameraSettings::SetCameraSwitcher(FbxCameraSwitcher* switcher)
{
    // Replacing the switcher destroys the old one's node, while setting the same one again leaves
    // it alone. Passing null just drops the current switcher, as the scene reset does.
    if (mSwitcher != nullptr && mSwitcher != switcher) DestroyAttributeNode(mSwitcher);
    mSwitcher = switcher;
}

bool FbxSceneCameraSettings::CopyProducerCamera(const char* producerName, const FbxCamera* camera)
{
    if (producerName == nullptr || producerName[0] == '\0' || camera == nullptr) return false;
    // Tested in this order; the names map to the members.
    const ProducerRole roles[] = {Perspective, Top, Front, Back, Right, Left, Bottom};
    for (size_t i = 0; i < sizeof roles / sizeof roles[0]; ++i) {
        // The index found in the name list selects the role: "Producer Back" is at index 3, and
        // roles[3] is Back. An unknown name falls through to false.
        if (std::strcmp(producerName, kProducerNames[i]) != 0) continue;
        FbxCamera* producer = mProducers[roles[i]];
        if (producer == nullptr) return false;
        // Copies into the existing camera, so pointers to the producer remain usable.
        producer->Copy(*camera);
        return true;
    }
    return false;
}

FbxSceneCameraSettings& FbxSceneCameraSettings::operator=(const FbxSceneCameraSettings& other)
{
    if (this == &other) return *this;
    mDefaultCamera = other.mDefaultCamera;
    mDefaultViewingMode = other.mDefaultViewingMode;
    for (int32_t role = 0; role < ProducerCount; ++role) {
        // A pair is copied only when both sides have that camera. The scene pointer and the
        // switcher are not carried over.
        if (mProducers[role] != nullptr && other.mProducers[role] != nullptr)
            mProducers[role]->Copy(*other.mProducers[role]);
    }
    return *this;
}

// Returns the first directly connected node with exactly this name. The start index counts sources
// of every class, not just nodes; a negative one means zero, and one past the end gives null.
FbxObject* FbxSceneCameraSettings::FindSrcNodeByName(const FbxObject* object, const char* name, int32_t startIndex)
{
    if (object == nullptr || name == nullptr) return nullptr;
    const FbxClassHandle nodeClass = FbxRegisteredClassId(FbxClassRow::Node);
    const FbxObjectProperty& root = object->RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = startIndex < 0 ? 0 : startIndex; i < count; ++i) {
        FbxObject* source = root.GetSrcObject(i);
        if (source != nullptr && source->Is(nodeClass) && std::strcmp(source->GetName(), name) == 0) return source;
    }
    return nullptr;
}

} // namespace Tessarine::fbx
