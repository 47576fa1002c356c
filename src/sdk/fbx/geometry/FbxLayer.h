#pragma once
// One numbered layer of a geometry: a slot per layer type 1..30 and a second slot per texture channel 14..30 for
// texture elements. Slot 6 holds the same element as the diffuse channel's UV slot (14). A layer points at its
// elements; the layer container owns them.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"

namespace Tessarine::fbx {

class FbxLayerContainer;
class FbxStream;

class FbxGeometryLayer {
public:
    explicit FbxGeometryLayer(FbxLayerContainer* owner);
    FbxGeometryLayer(const FbxGeometryLayer&) = delete;
    FbxGeometryLayer& operator=(const FbxGeometryLayer&) = delete;
    // Releases nothing: the elements belong to the container.
    virtual ~FbxGeometryLayer();
    // 196 plus the content size of the element in every slot 1..13 and of both elements of every channel; the
    // diffuse UV element counts twice (slots 6 and 14), as the layer content writes it twice.
    virtual int64_t MemoryUsage() const;

    static void* operator new(std::size_t size) noexcept { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    FbxLayerContainer* GetOwner() const { return mOwner; }

    // The element of one kind, or null (also when the slot holds an element of another class).
    FbxVec4dChannel* GetNormals() const;
    FbxVec4dChannel* BinormalElement() const;
    FbxVec4dChannel* TangentElement() const;
    FbxMaterialChannel* GetMaterials() const;
    FbxIntChannel* PolygonGroupElement() const;
    FbxColorChannel* VertexColorElement() const;
    FbxIntChannel* SmoothingElement() const;
    FbxDoubleChannel* VertexCreaseElement() const;
    FbxDoubleChannel* EdgeCreaseElement() const;
    FbxBoolChannel* HoleElement() const;
    FbxUserDataChannel* UserDataElement() const;
    FbxBoolChannel* VisibilityElement() const;

    // Store an element (or null) in a kind's slot; no reference counting.
    void StoreNormalElement(FbxVec4dChannel* element);
    void StoreBinormalElement(FbxVec4dChannel* element);
    void StoreTangentElement(FbxVec4dChannel* element);
    void SetMaterials(FbxMaterialChannel* element);
    void StorePolygonGroupElement(FbxIntChannel* element);
    void StoreVertexColorElement(FbxColorChannel* element);
    void StoreSmoothingElement(FbxIntChannel* element);
    void StoreVertexCreaseElement(FbxDoubleChannel* element);
    void StoreEdgeCreaseElement(FbxDoubleChannel* element);
    void StoreHoleElement(FbxBoolChannel* element);
    void StoreUserDataElement(FbxUserDataChannel* element);
    void StoreVisibilityElement(FbxBoolChannel* element);

    // UV element of a channel 14..30; null outside.
    FbxUVChannel* GetUVs(int32_t channel = kFbxLayerTextureDiffuse) const;
    // Channels 14..30 only; channel 14 also fills slot 6.
    void StoreUVElement(FbxUVChannel* element, int32_t channel = kFbxLayerTextureDiffuse);
    // Texture element of a channel 14..30; null outside.
    FbxTextureChannel* GetTextures(int32_t channel) const;
    // Stores it; a non-null element gets one more reference and the channel's data type.
    void SetTextures(int32_t channel, FbxTextureChannel* element);

    // Types 1..13: the element slot; 14..30: the UV element with the flag, else the texture element; null for
    // other types.
    FbxLayerChannel* ElementOfType(int32_t type, bool uv = false) const;
    // The same slot selection for storing (the element must be of the slot's class); other types ignored.
    void StoreElementOfType(FbxLayerChannel* element, int32_t type, bool uv = false);
    // A new element with the empty name, owned by the layer's container, stored in the slot (replacing what it
    // held); type 12 creates nothing and answers the current user-data element; null for other types.
    FbxLayerChannel* CreateElementOfType(int32_t type, bool uv = false);

    // Channels 14..30 with a UV element.
    int32_t UVSetCount() const;
    // Those channels, ascending / those UV elements, in channel order (the lists are cleared first).
    void UVChannelList(FbxDynArray<int32_t>& out) const;
    void UVElementList(FbxDynArray<FbxUVChannel*>& out) const;

    // Releases this layer's elements, then gives it a copy of every element of the other layer, owned by this
    // layer's container.
    void CopyFrom(const FbxGeometryLayer& other);
    // For every slot except 6 and both slots of every channel: ClearArrays, Release, slot emptied.
    void ReleaseElements();

    // For each type 1..30 (two passes for 14..30: texture, then UV): the type, a presence byte, the element's
    // content when present. False on the first incomplete transfer or failing element.
    bool WriteContent(FbxStream* stream) const;
    // The same sequence; a record of another type, or absent, reads nothing more for that slot. A missing
    // element is created.
    bool ReadContent(FbxStream* stream);

private:
    FbxLayerChannel* Slot(int32_t type) const { return mElements[type]; }
    FbxLayerChannel* TypedSlot(int32_t type, FbxLayerChannelClass channelClass) const;

    FbxLayerContainer* mOwner;
    FbxLayerChannel* mElements[kFbxLayerTypeCount] = {};
    FbxTextureChannel* mTextures[kFbxLayerChannelCount] = {};
};

} // namespace Tessarine::fbx
