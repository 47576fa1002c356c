/*
 * Holds the element pointers of one geometry layer in two tables, mElements by type and mTextures
 * by channel, and stores, creates, copies, releases and streams them. A channel number 14..30
 * therefore names two elements, and a uv flag picks between them. Typed getters go through
 * TypedSlot, while code that works by number uses ElementOfType, StoreElementOfType and
 * CreateElementOfType. Each method that changes UV slot 6 or 14 leaves both with the same pointer,
 * and releasing and copying rely on that. WriteContent and ReadContent walk the slots in one fixed
 * order and must change together.
 */
#include "sdk/fbx/geometry/FbxLayer.h"

#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStream.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"

namespace Tessarine::fbx {

namespace {

// The class an element slot holds.
FbxLayerChannelClass ClassOfType(int32_t type)
{
    // The caller has already limited the type to 1..30 and dealt with texture elements, so the
    // default stands for the UV element of slot 6 or of a channel. A new type below 14 needs its
    // own case, or StoreElementOfType would accept just UV elements for it.
    switch (type) {
    case kFbxLayerNormal:
    case kFbxLayerBinormal:
    case kFbxLayerTangent:
        return FbxLayerChannelClass::Vec4d;
    case kFbxLayerMaterial:
        return FbxLayerChannelClass::Material;
    case kFbxLayerPolygonGroup:
    case kFbxLayerSmoothing:
        return FbxLayerChannelClass::Int;
    case kFbxLayerVertexColor:
        return FbxLayerChannelClass::Color;
    case kFbxLayerVertexCrease:
    case kFbxLayerEdgeCrease:
        return FbxLayerChannelClass::Double;
    case kFbxLayerHole:
    case kFbxLayerVisibility:
        return FbxLayerChannelClass::Bool;
    case kFbxLayerUserData:
        return FbxLayerChannelClass::UserData;
    default:
        return FbxLayerChannelClass::UV;
    }
}

bool WriteRecord(FbxStream* stream, int32_t type, const FbxLayerChannel* element)
{
    // A record is a 4-byte type, one presence byte and, when that byte is 1, the element's
    // content. An empty slot still takes 5 bytes, so the reader meets a record for each slot in
    // turn.
    const uint8_t present = element != nullptr ? 1 : 0;
    if (stream->Write(&type, sizeof(type)) != sizeof(type)) return false;
    if (stream->Write(&present, 1) != 1) return false;
    return element == nullptr || element->WriteContent(stream);
}

// Reads a record's type and presence byte; true with `present` set when the record is this slot's and holds an
// element.
bool ReadRecord(FbxStream* stream, int32_t type, bool& present)
{
    int32_t recordType = 0;
    uint8_t flag = 0;
    if (stream->Read(&recordType, sizeof(recordType)) != sizeof(recordType)) return false;
    if (stream->Read(&flag, 1) != 1) return false;
    // The return value tells whether both header fields could be read, and `present` whether the
    // caller should go on to the content. An empty slot is thus a success with `present` false.
    present = recordType == type && flag == 1;
    return true;
}

// A copy of a texture or UV element of another layer: new element of the kind named like the source, values copied
// by reference mode, modes taken.
FbxLayerChannel* CopyChannelElement(FbxLayerContainer* owner, const FbxLayerChannel& source, bool texture)
{
    // The flag must agree with the class of the source, because the texture branch below casts the
    // source without a check. CopyFrom passes true for entries of mTextures and false for what
    // GetUVs returned.
    FbxLayerChannel* copy = texture ? static_cast<FbxLayerChannel*>(CreateTextureChannel(owner, source.GetName()))
                                    : static_cast<FbxLayerChannel*>(FbxUVChannel::Create(owner, source.GetName()));
    if (copy == nullptr) return nullptr;
    if (texture) {
        static_cast<FbxTextureChannel*>(copy)->CopyTextureFrom(static_cast<const FbxTextureChannel&>(source));
    } else {
        copy->CopyFrom(source);
    }
    return copy;
}

} // namespace

// The slots start out null through their member initialisers. The owner is the container that new
// elements are created for; the layer does not enter itself there, CreateLayer adds it to the
// list.
FbxGeometryLayer::FbxGeometryLayer(FbxLayerContainer* owner) : mOwner(owner) {}

FbxGeometryLayer::~FbxGeometryLayer() = default;

int64_t FbxGeometryLayer::MemoryUsage() const
{
    int64_t usage = 196;
    // Slot 6 is counted in this loop and slot 14 in the next. A layer whose single element is a
    // diffuse UV element of content size 100 gives 196 + 100 + 100 = 396.
    for (int32_t type = 1; type < kFbxLayerFirstChannel; ++type) {
        if (mElements[type] != nullptr) usage += mElements[type]->ContentSize();
    }
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (const FbxTextureChannel* texture = mTextures[channel - kFbxLayerFirstChannel])
            usage += texture->ContentSize();
        if (mElements[channel] != nullptr) usage += mElements[channel]->ContentSize();
    }
    return usage;
}

// Checks the class at run time, which is what makes the static_casts in the typed getters valid.
// The type is not range-checked here: callers pass a constant or a channel they have tested first.
FbxLayerChannel* FbxGeometryLayer::TypedSlot(int32_t type, FbxLayerChannelClass channelClass) const
{
    FbxLayerChannel* element = mElements[type];
    return (element != nullptr && element->GetChannelClass() == channelClass) ? element : nullptr;
}

// Normals, binormals and tangents share the class Vec4d, so the class check cannot tell them
// apart; the slot number alone says which kind an element is.
FbxVec4dChannel* FbxGeometryLayer::GetNormals() const
{
    return static_cast<FbxVec4dChannel*>(TypedSlot(kFbxLayerNormal, FbxLayerChannelClass::Vec4d));
}
FbxVec4dChannel* FbxGeometryLayer::BinormalElement() const
{
    return static_cast<FbxVec4dChannel*>(TypedSlot(kFbxLayerBinormal, FbxLayerChannelClass::Vec4d));
}
FbxVec4dChannel* FbxGeometryLayer::TangentElement() const
{
    return static_cast<FbxVec4dChannel*>(TypedSlot(kFbxLayerTangent, FbxLayerChannelClass::Vec4d));
}
FbxMaterialChannel* FbxGeometryLayer::GetMaterials() const
{
    return static_cast<FbxMaterialChannel*>(TypedSlot(kFbxLayerMaterial, FbxLayerChannelClass::Material));
}
FbxIntChannel* FbxGeometryLayer::PolygonGroupElement() const
{
    return static_cast<FbxIntChannel*>(TypedSlot(kFbxLayerPolygonGroup, FbxLayerChannelClass::Int));
}
FbxColorChannel* FbxGeometryLayer::VertexColorElement() const
{
    return static_cast<FbxColorChannel*>(TypedSlot(kFbxLayerVertexColor, FbxLayerChannelClass::Color));
}
FbxIntChannel* FbxGeometryLayer::SmoothingElement() const
{
    return static_cast<FbxIntChannel*>(TypedSlot(kFbxLayerSmoothing, FbxLayerChannelClass::Int));
}
FbxDoubleChannel* FbxGeometryLayer::VertexCreaseElement() const
{
    return static_cast<FbxDoubleChannel*>(TypedSlot(kFbxLayerVertexCrease, FbxLayerChannelClass::Double));
}
FbxDoubleChannel* FbxGeometryLayer::EdgeCreaseElement() const
{
    return static_cast<FbxDoubleChannel*>(TypedSlot(kFbxLayerEdgeCrease, FbxLayerChannelClass::Double));
}
FbxBoolChannel* FbxGeometryLayer::HoleElement() const
{
    return static_cast<FbxBoolChannel*>(TypedSlot(kFbxLayerHole, FbxLayerChannelClass::Bool));
}
FbxUserDataChannel* FbxGeometryLayer::UserDataElement() const
{
    return static_cast<FbxUserDataChannel*>(TypedSlot(kFbxLayerUserData, FbxLayerChannelClass::UserData));
}
FbxBoolChannel* FbxGeometryLayer::VisibilityElement() const
{
    return static_cast<FbxBoolChannel*>(TypedSlot(kFbxLayerVisibility, FbxLayerChannelClass::Bool));
}

// These setters overwrite the pointer and nothing more: the element that was in the slot is not
// released, and null empties the slot. The parameter type takes the place of the class check in
// StoreElementOfType.
void FbxGeometryLayer::StoreNormalElement(FbxVec4dChannel* element) { mElements[kFbxLayerNormal] = element; }
void FbxGeometryLayer::StoreBinormalElement(FbxVec4dChannel* element) { mElements[kFbxLayerBinormal] = element; }
void FbxGeometryLayer::StoreTangentElement(FbxVec4dChannel* element) { mElements[kFbxLayerTangent] = element; }
void FbxGeometryLayer::SetMaterials(FbxMaterialChannel* element) { mElements[kFbxLayerMaterial] = element; }
void FbxGeometryLayer::StorePolygonGroupElement(FbxIntChannel* element) { mElements[kFbxLayerPolygonGroup] = element; }
void FbxGeometryLayer::StoreVertexColorElement(FbxColorChannel* element) { mElements[kFbxLayerVertexColor] = element; }
void FbxGeometryLayer::StoreSmoothingElement(FbxIntChannel* element) { mElements[kFbxLayerSmoothing] = element; }
void FbxGeometryLayer::StoreVertexCreaseElement(FbxDoubleChannel* element)
{
    mElements[kFbxLayerVertexCrease] = element;
}
void FbxGeometryLayer::StoreEdgeCreaseElement(FbxDoubleChannel* element) { mElements[kFbxLayerEdgeCrease] = element; }
void FbxGeometryLayer::StoreHoleElement(FbxBoolChannel* element) { mElements[kFbxLayerHole] = element; }
void FbxGeometryLayer::StoreUserDataElement(FbxUserDataChannel* element) { mElements[kFbxLayerUserData] = element; }
void FbxGeometryLayer::StoreVisibilityElement(FbxBoolChannel* element) { mElements[kFbxLayerVisibility] = element; }

FbxUVChannel* FbxGeometryLayer::GetUVs(int32_t channel) const
{
    // Type 6 is not a channel and gives null here; the element it shares is reached through
    // channel 14 or through ElementOfType.
    if (!FbxIsLayerChannel(channel)) return nullptr;
    return static_cast<FbxUVChannel*>(TypedSlot(channel, FbxLayerChannelClass::UV));
}

void FbxGeometryLayer::StoreUVElement(FbxUVChannel* element, int32_t channel)
{
    if (!FbxIsLayerChannel(channel)) return;
    mElements[channel] = element;
    // Slot 6 mirrors the diffuse channel, also when the element is null. Without this line
    // ReleaseElements, which skips slot 6, would drop a pointer there without releasing it.
    if (channel == kFbxLayerTextureDiffuse) mElements[kFbxLayerUV] = element;
}

FbxTextureChannel* FbxGeometryLayer::GetTextures(int32_t channel) const
{
    if (!FbxIsLayerChannel(channel)) return nullptr;
    return mTextures[channel - kFbxLayerFirstChannel];
}

void FbxGeometryLayer::SetTextures(int32_t channel, FbxTextureChannel* element)
{
    if (!FbxIsLayerChannel(channel)) return;
    // The slot is written before the null test so that null clears it. The element that was there
    // keeps its reference count.
    mTextures[channel - kFbxLayerFirstChannel] = element;
    if (element == nullptr) return;
    element->IncRefCount();
    // The data type is looked up by the channel's type name. If no type of that name is found, the
    // element keeps the data type it had.
    const FbxValueType* type = FbxManager::GetDataTypeFromName(FbxLayerChannelTypeName(channel));
    if (type != nullptr) element->SetDataType(*type);
}

FbxLayerChannel* FbxGeometryLayer::ElementOfType(int32_t type, bool uv) const
{
    // Below 14 the uv flag has no effect. For channels it picks the table: type 14 without the
    // flag reads mTextures[0], with it mElements[14]; type 30 without the flag reads
    // mTextures[16].
    if (type >= 1 && type < kFbxLayerFirstChannel) return mElements[type];
    if (!FbxIsLayerChannel(type)) return nullptr;
    return uv ? mElements[type] : mTextures[type - kFbxLayerFirstChannel];
}

void FbxGeometryLayer::StoreElementOfType(FbxLayerChannel* element, int32_t type, bool uv)
{
    if (type < 1 || type > kFbxLayerLastChannel) return;
    // Decides both the table and the expected class. Null passes the class test below and is the
    // way to empty a slot by number.
    const bool texture = FbxIsLayerChannel(type) && !uv;
    const FbxLayerChannelClass expected = texture ? FbxLayerChannelClass::Texture : ClassOfType(type);
    // A slot keeps to its class, so the typed getters never hand out an element of another kind.
    if (element != nullptr && element->GetChannelClass() != expected) return;
    if (texture) {
        mTextures[type - kFbxLayerFirstChannel] = static_cast<FbxTextureChannel*>(element);
    } else if (type == kFbxLayerUV || type == kFbxLayerTextureDiffuse) {
        // Type 6 arrives here with either flag, type 14 only with uv set, as its texture case was
        // taken above. Both slots are written together so that they keep pointing at one element.
        mElements[kFbxLayerUV] = element;
        mElements[kFbxLayerTextureDiffuse] = element;
    } else {
        mElements[type] = element;
    }
}

FbxLayerChannel* FbxGeometryLayer::CreateElementOfType(int32_t type, bool uv)
{
    // User data is answered before any creation, so the result may be an existing element or null.
    // ReadContent depends on this: it can fill a user-data element that is already there but
    // cannot make one.
    if (type == kFbxLayerUserData) return mElements[kFbxLayerUserData];
    if (type < 1 || type > kFbxLayerLastChannel) return nullptr;
    const bool texture = FbxIsLayerChannel(type) && !uv;
    FbxLayerChannel* element = CreateLayerChannelOfType(mOwner, type, texture, "");
    if (element == nullptr) return nullptr;
    StoreElementOfType(element, type, uv);
    return element;
}

int32_t FbxGeometryLayer::UVSetCount() const
{
    // Counting starts at channel 14, so the diffuse element is not counted again for slot 6.
    // Channels are counted, not distinct elements.
    int32_t count = 0;
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (GetUVs(channel) != nullptr) ++count;
    }
    return count;
}

void FbxGeometryLayer::UVChannelList(FbxDynArray<int32_t>& out) const
{
    // With UV elements on channels 14 and 17 the list becomes 14, 17. UVElementList applies the
    // same test in the same order, so equal positions in the two lists belong together.
    out.Free();
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (GetUVs(channel) != nullptr) out.Add(channel);
    }
}

void FbxGeometryLayer::UVElementList(FbxDynArray<FbxUVChannel*>& out) const
{
    out.Free();
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (FbxUVChannel* element = GetUVs(channel)) out.Add(element);
    }
}

void FbxGeometryLayer::ReleaseElements()
{
    for (int32_t type = 1; type <= kFbxLayerLastChannel; ++type) {
        // Slot 6 holds the pointer of slot 14, and releasing it here as well would give up the
        // same reference twice. It is emptied after the loop.
        if (type == kFbxLayerUV) continue;
        if (FbxLayerChannel* element = mElements[type]) {
            // The arrays are cleared first because the element may no longer exist after Release.
            element->ClearArrays();
            element->Release();
        }
        mElements[type] = nullptr;
    }
    mElements[kFbxLayerUV] = nullptr;
    for (FbxTextureChannel*& texture : mTextures) {
        if (texture != nullptr) {
            texture->ClearArrays();
            texture->Release();
        }
        texture = nullptr;
    }
}

void FbxGeometryLayer::CopyFrom(const FbxGeometryLayer& other)
{
    // Copying a layer onto itself would release the source elements before they were read.
    if (&other == this) return;
    ReleaseElements();
    for (int32_t type = 1; type < kFbxLayerFirstChannel; ++type) {
        // Slot 6 gets no copy of its own; it is set from channel 14 at the end, so that the shared
        // element stays shared.
        if (type == kFbxLayerUV) continue;
        const FbxLayerChannel* source = other.mElements[type];
        if (source == nullptr) continue;
        FbxLayerChannel* copy = nullptr;
        if (type == kFbxLayerUserData) {
            // The class is tested before the cast to the user-data type. An element of another
            // class is left out and the slot stays empty.
            if (source->GetChannelClass() != FbxLayerChannelClass::UserData) continue;
            copy = CloneUserDataChannel(mOwner, static_cast<const FbxUserDataChannel&>(*source));
            if (copy != nullptr) copy->SetName(source->GetName());
        } else {
            copy = CreateLayerChannelOfType(mOwner, type, false, source->GetName());
            // An element whose values could not be copied is released at once, and the slot
            // remains null as ReleaseElements left it. The other slots are still copied.
            if (copy != nullptr && !copy->CopyFrom(*source)) {
                copy->Release();
                copy = nullptr;
            }
        }
        if (copy != nullptr) mElements[type] = copy;
    }
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        if (const FbxTextureChannel* texture = other.mTextures[channel - kFbxLayerFirstChannel]) {
            // Stored directly and not through SetTextures, so the copy gets no additional
            // reference and no data type lookup by channel.
            mTextures[channel - kFbxLayerFirstChannel] =
                    static_cast<FbxTextureChannel*>(CopyChannelElement(mOwner, *texture, true));
        }
        if (const FbxUVChannel* uvs = other.GetUVs(channel)) {
            mElements[channel] = CopyChannelElement(mOwner, *uvs, false);
        }
    }
    // Channel 14 has its copy, or null, by now. Doing this before the channel loop would leave
    // slot 6 null.
    mElements[kFbxLayerUV] = mElements[kFbxLayerTextureDiffuse];
}

bool FbxGeometryLayer::WriteContent(FbxStream* stream) const
{
    if (stream == nullptr) return false;
    // An empty layer writes 13 records for types 1..13 and 2 for each of the 17 channels: 47
    // records of 5 bytes, 235 bytes. The diffuse UV element is written under type 6 and again
    // under type 14.
    for (int32_t type = 1; type <= kFbxLayerLastChannel; ++type) {
        if (!FbxIsLayerChannel(type)) {
            if (!WriteRecord(stream, type, mElements[type])) return false;
            continue;
        }
        if (!WriteRecord(stream, type, mTextures[type - kFbxLayerFirstChannel])) return false;
        if (!WriteRecord(stream, type, mElements[type])) return false;
    }
    return true;
}

bool FbxGeometryLayer::ReadContent(FbxStream* stream)
{
    if (stream == nullptr) return false;
    for (int32_t type = 1; type <= kFbxLayerLastChannel; ++type) {
        const int32_t passes = FbxIsLayerChannel(type) ? 2 : 1;
        for (int32_t pass = 0; pass < passes; ++pass) {
            // For types 1..13 the flag is set too, but has no effect there. For channels pass 0 is
            // the texture element and pass 1 the UV element, the order in which WriteContent puts
            // them.
            const bool uv = !FbxIsLayerChannel(type) || pass == 1;
            bool present = false;
            if (!ReadRecord(stream, type, present)) return false;
            // An absent record does not empty the slot: an element already there stays as it was.
            if (!present) continue;
            // An existing element is read in place. A present type 6 record therefore fills slots
            // 6 and 14, and the type 14 UV record later reads into that same element. On failure
            // the slots read so far keep their new content.
            FbxLayerChannel* element = ElementOfType(type, uv);
            if (element == nullptr) element = CreateElementOfType(type, uv);
            // A user-data record cannot be read without its fields: the content that follows cannot be skipped.
            if (element == nullptr || !element->ReadContent(stream)) return false;
        }
    }
    return true;
}

} // namespace Tessarine::fbx
