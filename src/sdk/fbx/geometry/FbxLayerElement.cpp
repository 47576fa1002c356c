#include "sdk/fbx/geometry/FbxLayerElement.h"

#include <algorithm>
#include <cstring>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

namespace Tessarine::fbx {

namespace {

struct ChannelNames {
    const char* type;
    const char* texture;
    const char* uv;
};

const ChannelNames kChannelNames[kFbxLayerChannelCount] = {
        {"Diffuse", "LayerElementTexture", "LayerElementUV"},
        {"DiffuseFactor", "LayerElementDiffuseFactorTextures", "LayerElementDiffuseFactorUV"},
        {"Emissive", "LayerElementEmissive_Textures", "LayerElementEmissiveUV"},
        {"EmissiveFactor", "LayerElementEmissiveFactorTextures", "LayerElementEmissiveFactorUV"},
        {"Ambient", "LayerElementAmbientTextures", "LayerElementAmbientUV"},
        {"AmbientFactor", "LayerElementAmbientFactorTextures", "LayerElementAmbientFactorUV"},
        {"Specular", "LayerElementSpecularTextures", "LayerElementSpecularUV"},
        {"SpecularFactor", "LayerElementSpecularFactorTextures", "LayerElementSpecularFactorUV"},
        {"Shininess", "LayerElementShininessTextures", "LayerElementShininessUV"},
        {"NormalMap", "LayerElementNormalMapTextures", "LayerElementNormalMapUV"},
        {"Bump", "LayerElementBumpTextures", "LayerElementBumpUV"},
        {"Transparent", "LayerElementTransparentTextures", "LayerElementTransparentUV"},
        {"TransparencyFactor", "LayerElementTransparencyFactorTextures", "LayerElementTransparencyFactorUV"},
        {"Reflection", "LayerElementReflectionTextures", "LayerElementReflectionUV"},
        {"ReflectionFactor", "LayerElementReflectionFactorTextures", "LayerElementReflectionFactorUV"},
        {"Displacement", "LayerElementDisplacementTextures", "LayerElementDisplacementUV"},
        {"VectorDisplacement", "LayerElementVectorDisplacementTextures", "LayerElementVectorDisplacementUV"},
};

const char* const kKindFileNames[14] = {
        nullptr,
        "LayerElementNormal",
        "LayerElementBinormal",
        "LayerElementTangent",
        "LayerElementMaterial",
        "LayerElementPolygonGroup",
        "LayerElementUV",
        "LayerElementColor",
        "LayerElementSmoothing",
        "LayerElementVertexCrease",
        "LayerElementEdgeCrease",
        "LayerElementHole",
        "LayerElementUserData",
        "LayerElementVisibility",
};

// Largest chunk read at once from a stream that cannot tell its size.
constexpr int64_t kChunkBytes = int64_t{1} << 20;

bool WriteAll(FbxStream* stream, const void* data, size_t size)
{
    if (size == 0) return true;
    return stream->Write(data, size) == size;
}

bool ReadAll(FbxStream* stream, void* data, size_t size)
{
    if (size == 0) return true;
    return stream->Read(data, size) == size;
}

bool WriteInt(FbxStream* stream, int32_t value) { return WriteAll(stream, &value, sizeof(value)); }
bool ReadInt(FbxStream* stream, int32_t& value) { return ReadAll(stream, &value, sizeof(value)); }

// Writes count, then the raw values of an array, locked read-write in its own type for the transfer.
bool WriteArray(FbxStream* stream, FbxLayerChannelArray* array)
{
    if (array == nullptr) return WriteInt(stream, 0);
    const int32_t type = array->GetElementType();
    void* data = array->LockData(kFbxLockReadWrite, type);
    // Read under the lock: a storage hook may have filled the array while the lock was taken.
    const int32_t count = (data != nullptr && array->GetStorage() != nullptr) ? array->GetStorage()->GetCount() : 0;
    const size_t bytes = static_cast<size_t>(count) * ValueByteSize(type);
    bool ok = WriteInt(stream, count) && WriteAll(stream, data, bytes);
    if (data != nullptr) array->UnlockData(&data, type);
    return ok;
}

// Makes the array hold count elements taken from the bytes (count x the element size).
bool StoreArrayBytes(FbxLayerChannelArray* array, int32_t count, const std::vector<uint8_t>& bytes)
{
    if (!array->SetCount(count)) return false;
    if (count == 0) return true;
    const int32_t type = array->GetElementType();
    void* data = array->LockData(kFbxLockReadWrite, type);
    if (data == nullptr) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    array->UnlockData(&data, type);
    return true;
}

// Reads count values into an array (count already read and checked non-negative).
bool ReadArrayValues(FbxStream* stream, FbxLayerChannelArray* array, int32_t count)
{
    const int64_t stride = static_cast<int64_t>(ValueByteSize(array->GetElementType()));
    std::vector<uint8_t> bytes;
    return FbxReadCountedBytes(stream, count * stride, bytes) && StoreArrayBytes(array, count, bytes);
}

// Objects of the manager, sorted by address, so pointers read back from content can be checked.
std::vector<const void*> KnownObjects(const FbxLayerContainer* owner)
{
    std::vector<const void*> known;
    FbxManager* manager = owner != nullptr ? owner->GetManager() : nullptr;
    if (manager == nullptr) return known;
    const int count = manager->ObjectCount();
    known.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (const FbxObject* object = manager->ObjectAt(i)) known.push_back(object);
    }
    std::sort(known.begin(), known.end());
    return known;
}

// A new element handed to its container, which owns it from then on; deleted (nullptr) when the container cannot
// take it (its list of elements could not grow), so that no element is left that nobody frees.
template <typename T>
T* AdoptChannel(FbxLayerContainer* owner, T* element)
{
    element->SetOwner(owner, 0);
    if (owner == nullptr || element->GetOwner() == owner) return element;
    delete element;
    return nullptr;
}

template <typename T>
T* NewChannel(FbxLayerContainer* owner, const char* name, FbxDataTypeIndex dataType)
{
    T* element = new T();
    if (element == nullptr) return nullptr;
    element->SetName(name != nullptr ? name : "");
    element->SetDataType(FbxDataTypeHandle(dataType));
    if (!element->AllocateArrays()) {
        delete element;
        return nullptr;
    }
    return AdoptChannel(owner, element);
}

// Vertices of polygon p of a mesh; 0 when it has no such polygon.
int32_t FbxPolygonSizeOf(const FbxLayerContainer& mesh, int32_t polygon)
{
    return std::max<int32_t>(static_cast<const FbxMesh&>(mesh).PolygonSize(polygon), 0);
}

bool IsFieldTypeSupported(int32_t type) { return type == 9 || type == 10 || type == 11 || type == 12; }

} // namespace

const char* FbxLayerElementFileName(int32_t type, bool texture)
{
    if (FbxIsLayerChannel(type)) {
        const ChannelNames& names = kChannelNames[type - kFbxLayerFirstChannel];
        return texture ? names.texture : names.uv;
    }
    if (texture || type < 1 || type > 13) return nullptr;
    return kKindFileNames[type];
}

const char* FbxLayerChannelTypeName(int32_t channel)
{
    if (!FbxIsLayerChannel(channel)) return nullptr;
    return kChannelNames[channel - kFbxLayerFirstChannel].type;
}

int64_t FbxStreamBytesLeft(FbxStream* stream)
{
    if (stream == nullptr) return -1;
    const int64_t position = stream->GetPosition();
    if (position < 0) return -1;
    if (stream->Seek(0, 2) != 0) {
        stream->SetPosition(position);
        return -1;
    }
    const int64_t end = stream->GetPosition();
    stream->SetPosition(position);
    if (end < position || stream->GetPosition() != position) return -1;
    return end - position;
}

bool FbxReadCountedBytes(FbxStream* stream, int64_t size, std::vector<uint8_t>& out)
{
    out.clear();
    if (stream == nullptr || size < 0) return false;
    if (size == 0) return true;
    const int64_t left = FbxStreamBytesLeft(stream);
    if (left >= 0) {
        if (size > left) return false;
        out.resize(static_cast<size_t>(size));
        return ReadAll(stream, out.data(), out.size());
    }
    // The stream cannot tell: grow with the data that arrives.
    int64_t done = 0;
    while (done < size) {
        const int64_t chunk = std::min(kChunkBytes, size - done);
        out.resize(static_cast<size_t>(done + chunk));
        if (!ReadAll(stream, out.data() + done, static_cast<size_t>(chunk))) {
            out.clear();
            out.shrink_to_fit();
            return false;
        }
        done += chunk;
    }
    return true;
}

// ---- FbxLayerChannel ----

FbxLayerChannel::FbxLayerChannel(FbxLayerChannelClass channelClass, int32_t valueType)
    : mClass(channelClass), mValueType(valueType)
{
}

FbxLayerChannel::~FbxLayerChannel()
{
    if (mOwner != nullptr) mOwner->UnregisterElement(this);
    FreeArrays();
}

void FbxLayerChannel::FreeArrays()
{
    delete mDirect;
    delete mIndex;
    mDirect = nullptr;
    mIndex = nullptr;
}

bool FbxLayerChannel::ClearArrays()
{
    if (mDirect == nullptr && mIndex == nullptr) return true;
    bool cleared = false;
    if (mDirect != nullptr) {
        mDirect->Clear();
        cleared = cleared || mDirect->GetStatus() == kFbxArraySuccess;
    }
    if (mIndex != nullptr) {
        mIndex->Clear();
        cleared = cleared || mIndex->GetStatus() == kFbxArraySuccess;
    }
    return cleared;
}

void FbxLayerChannel::SetOwner(FbxLayerContainer* owner, int32_t /*nodeIndex*/)
{
    if (mOwner != nullptr) mOwner->UnregisterElement(this);
    mOwner = owner;
    // A container whose list cannot take the element does not own it.
    if (mOwner != nullptr && mOwner->RegisterElement(this) < 0) mOwner = nullptr;
}

int64_t FbxLayerChannel::ContentSize() const
{
    if (mDirect == nullptr || mIndex == nullptr) return 0;
    const int64_t n = std::max<int32_t>(mDirect->GetCount(), 0);
    const int64_t m = std::max<int32_t>(mIndex->GetCount(), 0);
    return n * static_cast<int64_t>(ValueByteSize(mValueType)) + 4 * m;
}

bool FbxLayerChannel::WriteContent(FbxStream* stream) const
{
    if (stream == nullptr) return false;
    if (!WriteArray(stream, mDirect) || !WriteArray(stream, mIndex)) return false;
    const int32_t length = mName.GetLength();
    return WriteInt(stream, static_cast<int32_t>(mMappingMode))
           && WriteInt(stream, static_cast<int32_t>(mReferenceMode)) && WriteInt(stream, length)
           && WriteAll(stream, mName.GetChars(), static_cast<size_t>(length));
}

bool FbxLayerChannel::ReadDirectValues(FbxStream* stream, int32_t count)
{
    if (mValueType != kFbxReferenceType) return ReadArrayValues(stream, mDirect, count);
    std::vector<uint8_t> bytes;
    if (!FbxReadCountedBytes(stream, static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(void*)), bytes)) {
        return false;
    }
    // Object pointers only mean something inside this process: keep those of live objects of the owner's
    // manager (materials only in a material element, whose storage connects them to a node) and drop anything
    // else, before the array or its storage sees them.
    const std::vector<const void*> known = KnownObjects(mOwner);
    const FbxClassHandle materialClass = FbxRegisteredClassId(FbxClassRow::SurfaceMaterial);
    for (size_t at = 0; at < bytes.size(); at += sizeof(FbxObject*)) {
        FbxObject* object = nullptr;
        std::memcpy(&object, bytes.data() + at, sizeof(object));
        if (object == nullptr) continue;
        bool keep = std::binary_search(known.begin(), known.end(), static_cast<const void*>(object));
        if (keep && mClass == FbxLayerChannelClass::Material) keep = object->Is(materialClass);
        if (!keep) std::memset(bytes.data() + at, 0, sizeof(object));
    }
    return StoreArrayBytes(mDirect, count, bytes);
}

bool FbxLayerChannel::ReadContent(FbxStream* stream)
{
    if (stream == nullptr || mDirect == nullptr || mIndex == nullptr) return false;
    int32_t count = 0;
    if (!ReadInt(stream, count) || count < 0 || !ReadDirectValues(stream, count)) return false;
    if (!ReadInt(stream, count) || count < 0 || !ReadArrayValues(stream, mIndex, count)) return false;
    int32_t mapping = 0;
    int32_t reference = 0;
    int32_t length = 0;
    if (!ReadInt(stream, mapping) || !ReadInt(stream, reference) || !ReadInt(stream, length)) return false;
    // Modes outside their words are refused, so every later switch over them sees a known value.
    if (mapping < eNoMappingInformation || mapping > eAllSame || reference < eDirect || reference > eIndexToDirect) {
        return false;
    }
    mMappingMode = static_cast<MappingInformationType>(mapping);
    mReferenceMode = static_cast<ReferenceInformationType>(reference);
    if (length > 0) {
        std::vector<uint8_t> name;
        if (!FbxReadCountedBytes(stream, length, name)) return false;
        mName = FbxText(reinterpret_cast<const char*>(name.data()), length);
    } else if (length < 0) {
        return false;
    }
    return true;
}

bool FbxLayerChannel::AllocateArrays()
{
    FreeArrays();
    mDirect = new FbxLayerChannelArray(mValueType);
    mIndex = new FbxLayerChannelArray(kFbxInt32Type);
    if (mDirect == nullptr || mIndex == nullptr) {
        FreeArrays();
        return false;
    }
    return true;
}

void FbxLayerChannel::Release()
{
    if (mOwner != nullptr) mOwner->UnregisterElement(this);
    mOwner = nullptr;
    if (mRefCount > 0) --mRefCount;
    if (mRefCount == 0) delete this;
}

void FbxLayerChannel::ReleaseFromContainer(FbxLayerChannel* element)
{
    element->ClearArrays();
    element->mOwner = nullptr;
    if (element->mRefCount > 0) --element->mRefCount;
    if (element->mRefCount == 0) delete element;
}

bool FbxLayerChannel::CopyFrom(const FbxLayerChannel& other)
{
    if (&other == this) return true;
    if (other.mClass != mClass || mDirect == nullptr || mIndex == nullptr) return false;
    if (mClass == FbxLayerChannelClass::UserData) {
        // The direct values of user data are its own field arrays: copy the field values instead.
        const auto& from = static_cast<const FbxUserDataChannel&>(other);
        auto& to = static_cast<FbxUserDataChannel&>(*this);
        const int32_t fields = std::min(to.GetFieldCount(), from.GetFieldCount());
        for (int32_t i = 0; i < fields; ++i) {
            FbxLayerChannelArray* target = to.GetFieldArray(i);
            FbxLayerChannelArray* source = from.GetFieldArray(i);
            if (target != nullptr && source != nullptr) target->CopyValuesFrom(*source);
        }
    } else if (other.mReferenceMode == eDirect || other.mReferenceMode == eIndexToDirect) {
        if (other.mDirect != nullptr) mDirect->CopyValuesFrom(*other.mDirect);
    }
    if (other.mReferenceMode == eIndex || other.mReferenceMode == eIndexToDirect) {
        if (other.mIndex != nullptr) mIndex->CopyValuesFrom(*other.mIndex);
    }
    mMappingMode = other.mMappingMode;
    mReferenceMode = other.mReferenceMode;
    return true;
}

int32_t FbxLayerChannel::RemapByPolygonToByPolygonVertex(FbxLayerChannel* element, MappingInformationType newMode,
                                                         FbxLayerChannelArray* indexArray)
{
    if (element == nullptr) return 0;
    if (element->mReferenceMode == eDirect) return -1;
    if (newMode == element->mMappingMode) return 1;
    if (indexArray == nullptr) return 0;
    if (element->mMappingMode > eAllSame) return 1;
    if (element->mMappingMode != eByPolygon) return -1;
    const FbxLayerContainer* owner = element->mOwner;
    if (owner == nullptr || !owner->Is(FbxMesh::StaticClassId())) return 0;
    if (newMode > eAllSame) return 1;
    if (newMode != eByPolygonVertex) return -1;
    const int32_t count = std::max<int32_t>(indexArray->GetCount(), 0);
    std::vector<int32_t> saved(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) saved[static_cast<size_t>(i)] = indexArray->GetIntAt(i);
    indexArray->Clear();
    for (int32_t p = 0; p < count; ++p) {
        const int32_t size = FbxPolygonSizeOf(*owner, p);
        for (int32_t k = 0; k < size; ++k) indexArray->Add(&saved[static_cast<size_t>(p)], kFbxInt32Type);
    }
    element->mMappingMode = eByPolygonVertex;
    return 1;
}

// ---- kinds ----

FbxUVChannel* FbxUVChannel::Create(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxUVChannel>(owner, name, FbxDataTypeIndex::LayerElementUV);
}

void FbxMaterialChannel::SetOwner(FbxLayerContainer* owner, int32_t nodeIndex)
{
    FbxLayerChannel::SetOwner(owner, nodeIndex);
    mNodeIndex = nodeIndex;
    if (mDirect == nullptr) return;
    if (auto* storage = dynamic_cast<FbxMaterialChannelStorage*>(mDirect->GetStorage())) {
        storage->SetOwner(owner);
        storage->SetNodeIndex(nodeIndex);
    }
}

bool FbxMaterialChannel::AllocateArrays()
{
    if (!FbxLayerChannel::AllocateArrays()) return false;
    auto* storage = new FbxMaterialChannelStorage(mOwner, mNodeIndex);
    if (storage == nullptr) {
        FreeArrays();
        return false;
    }
    mDirect->ReplaceStorage(storage);
    return true;
}

void FbxMaterialChannel::SetNodeIndex(int32_t nodeIndex) { SetOwner(mOwner, nodeIndex); }

int64_t FbxTextureChannel::ContentSize() const { return FbxLayerChannel::ContentSize() + 12; }

bool FbxTextureChannel::CopyTextureFrom(const FbxTextureChannel& other)
{
    if (!CopyFrom(other)) return false;
    mBlendMode = other.mBlendMode;
    mAlpha = other.mAlpha;
    return true;
}

// ---- user data ----

FbxUserDataChannel::~FbxUserDataChannel() { DestroyFields(); }

void FbxUserDataChannel::DestroyFields()
{
    if (mDirect != nullptr) {
        const int32_t count = std::max<int32_t>(mDirect->GetCount(), 0);
        for (int32_t i = 0; i < count; ++i) delete static_cast<FbxLayerChannelArray*>(mDirect->GetReferenceAt(i));
        mDirect->Clear();
    }
    mFieldNames.DeleteAll();
    mFieldTypes.Free();
}

bool FbxUserDataChannel::ClearArrays()
{
    DestroyFields();
    if (mIndex != nullptr) mIndex->Clear();
    return true;
}

int64_t FbxUserDataChannel::ContentSize() const
{
    const int32_t fields = mFieldTypes.GetCount();
    return FbxLayerChannel::ContentSize() + 4 + (fields > 0 ? 8 * int64_t{fields} : 0)
           + 4 * int64_t{mFieldNames.GetCount()};
}

bool FbxUserDataChannel::AllocateArrays()
{
    if (!FbxLayerChannel::AllocateArrays()) return false;
    for (int32_t i = 0; i < mFieldTypes.GetCount(); ++i) {
        const int32_t type = mFieldTypes[i].GetType();
        FbxLayerChannelArray* field = IsFieldTypeSupported(type) ? new FbxLayerChannelArray(type) : nullptr;
        if (mDirect->Add(&field, kFbxReferenceType) < 0) {
            delete field;
            return false;
        }
    }
    return true;
}

bool FbxUserDataChannel::ReadDirectValues(FbxStream* stream, int32_t count)
{
    // The pointers written are this element's own field arrays: read past them and keep the fields.
    std::vector<uint8_t> bytes;
    return FbxReadCountedBytes(stream, static_cast<int64_t>(count) * ValueByteSize(kFbxReferenceType), bytes);
}

const char* FbxUserDataChannel::GetFieldName(int32_t field) const
{
    if (field < 0 || field >= mFieldNames.GetCount() || mFieldNames[field] == nullptr) return nullptr;
    return mFieldNames[field]->GetChars();
}

FbxValueType FbxUserDataChannel::GetFieldType(int32_t field) const
{
    if (field < 0 || field >= mFieldTypes.GetCount()) return FbxValueType();
    return mFieldTypes[field];
}

FbxLayerChannelArray* FbxUserDataChannel::GetFieldArray(int32_t field) const
{
    if (mDirect == nullptr || field < 0) return nullptr;
    return static_cast<FbxLayerChannelArray*>(mDirect->GetReferenceAt(field));
}

int32_t FbxUserDataChannel::GetColumnValueCount(int32_t field) const
{
    if (field < 0 || field >= mFieldTypes.GetCount()) return -1;
    const int32_t type = mFieldTypes[field].GetType();
    if (type < 9 || type > 12) return -1;
    const FbxLayerChannelArray* array = GetFieldArray(field);
    return array ? array->GetCount() : 0;
}

void FbxUserDataChannel::ResizeAllFields(int32_t count)
{
    for (int32_t i = 0; i < GetFieldCount(); ++i) {
        if (FbxLayerChannelArray* field = GetFieldArray(i)) field->Resize(count);
    }
}

// ---- creation ----

FbxVec4dChannel* CreateNormalChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxVec4dChannel>(owner, name, FbxDataTypeIndex::LayerElementNormal);
}

FbxVec4dChannel* CreateBinormalChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxVec4dChannel>(owner, name, FbxDataTypeIndex::LayerElementBinormal);
}

FbxVec4dChannel* CreateTangentChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxVec4dChannel>(owner, name, FbxDataTypeIndex::LayerElementTangent);
}

FbxMaterialChannel* CreateMaterialChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxMaterialChannel>(owner, name, FbxDataTypeIndex::LayerElementMaterial);
}

FbxIntChannel* CreatePolygonGroupChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxIntChannel>(owner, name, FbxDataTypeIndex::LayerElementPolygonGroup);
}

FbxColorChannel* CreateVertexColorChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxColorChannel>(owner, name, FbxDataTypeIndex::LayerElementVertexColor);
}

FbxIntChannel* CreateSmoothingChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxIntChannel>(owner, name, FbxDataTypeIndex::LayerElementSmoothing);
}

FbxDoubleChannel* CreateCreaseChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxDoubleChannel>(owner, name, FbxDataTypeIndex::LayerElementCrease);
}

FbxBoolChannel* CreateHoleChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxBoolChannel>(owner, name, FbxDataTypeIndex::LayerElementHole);
}

FbxBoolChannel* CreateVisibilityChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxBoolChannel>(owner, name, FbxDataTypeIndex::LayerElementVisibility);
}

FbxTextureChannel* CreateTextureChannel(FbxLayerContainer* owner, const char* name)
{
    return NewChannel<FbxTextureChannel>(owner, name, FbxDataTypeIndex::LayerElementTexture);
}

FbxUserDataChannel* CreateUserDataChannel(FbxLayerContainer* owner, const char* name, int32_t id,
                                          const FbxValueType* fieldTypes, const char* const* fieldNames,
                                          int32_t fieldCount)
{
    auto* element = new FbxUserDataChannel();
    if (element == nullptr) return nullptr;
    element->mId = id;
    element->SetName(name != nullptr ? name : "");
    element->SetDataType(FbxDataTypeHandle(FbxDataTypeIndex::LayerElementUserData));
    bool ok = true;
    for (int32_t i = 0; ok && i < fieldCount; ++i) {
        ok = element->mFieldTypes.Add(fieldTypes != nullptr ? fieldTypes[i] : FbxValueType()) >= 0;
        const char* fieldName = (fieldNames != nullptr && fieldNames[i] != nullptr) ? fieldNames[i] : "";
        ok = ok && element->mFieldNames.AddNew(fieldName) != nullptr;
    }
    if (!ok || !element->AllocateArrays()) {
        delete element;
        return nullptr;
    }
    return AdoptChannel(owner, element);
}

FbxUserDataChannel* CloneUserDataChannel(FbxLayerContainer* owner, const FbxUserDataChannel& source)
{
    const int32_t fields = source.GetFieldCount();
    std::vector<const char*> names(static_cast<size_t>(fields));
    for (int32_t i = 0; i < fields; ++i) names[static_cast<size_t>(i)] = source.GetFieldName(i);
    FbxUserDataChannel* element =
            CreateUserDataChannel(nullptr, "", source.GetId(), source.mFieldTypes.GetData(), names.data(), fields);
    if (element == nullptr) return nullptr;
    for (int32_t i = 0; i < fields; ++i) {
        FbxLayerChannelArray* from = source.GetFieldArray(i);
        FbxLayerChannelArray* to = element->GetFieldArray(i);
        if (from != nullptr && to != nullptr) to->CopyValuesFrom(*from);
    }
    element->SetMappingMode(source.GetMappingMode());
    element->SetReferenceMode(source.GetReferenceMode());
    if (source.GetReferenceMode() != FbxLayerChannel::eDirect && source.GetIndexArray() != nullptr) {
        element->GetIndexArray()->CopyValuesFrom(*source.GetIndexArray());
    }
    element->SetOwner(owner, 0);
    return element;
}

FbxLayerChannel* CreateLayerChannelOfType(FbxLayerContainer* owner, int32_t type, bool texture, const char* name)
{
    switch (type) {
    case kFbxLayerNormal:
        return CreateNormalChannel(owner, name);
    case kFbxLayerBinormal:
        return CreateBinormalChannel(owner, name);
    case kFbxLayerTangent:
        return CreateTangentChannel(owner, name);
    case kFbxLayerMaterial:
        return CreateMaterialChannel(owner, name);
    case kFbxLayerPolygonGroup:
        return CreatePolygonGroupChannel(owner, name);
    case kFbxLayerUV:
        return FbxUVChannel::Create(owner, name);
    case kFbxLayerVertexColor:
        return CreateVertexColorChannel(owner, name);
    case kFbxLayerSmoothing:
        return CreateSmoothingChannel(owner, name);
    case kFbxLayerVertexCrease:
    case kFbxLayerEdgeCrease:
        return CreateCreaseChannel(owner, name);
    case kFbxLayerHole:
        return CreateHoleChannel(owner, name);
    case kFbxLayerVisibility:
        return CreateVisibilityChannel(owner, name);
    default:
        break;
    }
    if (!FbxIsLayerChannel(type)) return nullptr;
    if (texture) return CreateTextureChannel(owner, name);
    return FbxUVChannel::Create(owner, name);
}

} // namespace Tessarine::fbx
