#pragma once
// The node attribute that owns a geometry's numbered layers and every layer element created for it, answers
// questions across layers, attaches materials and textures to layers and keeps material elements bound to the
// nodes the geometry hangs under.

#include <cstdint>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

namespace Tessarine::fbx {

class FbxNode;

class FbxLayerContainer : public FbxNodeAttribute {
public:
    FBX_DECLARE_CLASS(FbxLayerContainer);

    ~FbxLayerContainer() override;
    // Same class only: the node attribute's copy, then CopyLayers.
    FbxObject& Copy(const FbxObject& other) override;
    // ClearLayers, then the base teardown.
    void Teardown(bool recursive) override;
    // Moves the textures the texture elements hold along with the container when it enters its first document.
    void SetDocument(FbxObject* document) override;
    // Re-binds every material element to node index 0 once the container is connected under a node.
    bool ConnectNotify(const FbxConnectEvent& event) override;
    int32_t GetAttributeType() const override;

    // --- layers ---
    // Appends an empty layer; its index, or -1 when the list cannot grow.
    int32_t CreateLayer();
    // Destroys every layer, then clears every registered element, drops one reference and destroys it at 0.
    void ClearLayers();
    // Destroys the layers from index `count` on (their elements stay registered with the container).
    void RemoveLayersFrom(int32_t count);
    int32_t GetLayerCount() const { return mLayers.GetCount(); }
    // Null outside the layers.
    FbxGeometryLayer* GetLayer(int32_t index);
    const FbxGeometryLayer* GetLayer(int32_t index) const;

    // Layers holding an element of the type: without the UV flag by ElementOfType (type, false), with it by the
    // UV slot of channels 14..30.
    int32_t GetLayerCountOfType(int32_t type, bool uv = false) const;
    // The index of the n-th such layer (from 0); -1 when there are fewer.
    int32_t LayerIndexOfType(int32_t n, int32_t type, bool uv = false) const;
    FbxGeometryLayer* GetLayerOfType(int32_t n, int32_t type, bool uv = false);
    const FbxGeometryLayer* GetLayerOfType(int32_t n, int32_t type, bool uv = false) const;
    // How many earlier layers hold the element, when layer i holds it; -1 otherwise.
    int32_t TypedIndexOfLayer(int32_t i, int32_t type, bool uv = false) const;

    // Gives an element of the type (UV variant for 14..30) to every layer lacking one and answers the last one
    // created; when none lacked one, a new layer gets it. Type 12 adds an empty layer and answers null.
    FbxLayerChannel* AddElementOfType(int32_t type);
    // Empties the first slot of the type holding exactly this element (not released); true when found.
    bool DropElementOfType(int32_t type, const FbxLayerChannel* element);
    // Layers holding an element of the type (UV variant).
    int32_t ElementCountOfType(int32_t type) const;
    // The n-th such element in layer order; null when fewer.
    FbxLayerChannel* NthElementOfType(int32_t type, int32_t n);
    const FbxLayerChannel* NthElementOfType(int32_t type, int32_t n) const;
    // The first UV element (layers in order, channels 14..30 in each) named exactly so; null when none.
    FbxUVChannel* FindUVElementByName(const char* name);
    const FbxUVChannel* FindUVElementByName(const char* name) const;

    // --- materials and textures ---
    // Layer i's Direct material element becomes IndexToDirect with indices 0..n-1; false otherwise.
    bool ConvertMaterialsToIndexToDirect(int32_t layer);
    // Textures layer i's texture element of the channel refers to: its direct count in Direct and IndexToDirect
    // mode; in Index mode the number of distinct indices, at most the textures connected to the first node (0
    // without a node). 0 for a bad layer or a missing element.
    int32_t CountReferencedValues(int32_t layer, int32_t channel) const;
    // The n-th of those textures (Index mode: the first node's n-th texture); null when there is none.
    FbxObject* ReferencedTexture(int32_t n, int32_t layer, int32_t channel) const;
    // Adds the texture to layer i's texture element of the channel (layers and element created when missing);
    // its index in the direct array, the existing one when it is already there; -1 for i < 0 or a failed append.
    int32_t AddTextureToLayer(FbxObject* texture, int32_t layer, int32_t channel);
    // Index of the first texture of layer i's element of the channel with exactly that object name; -1 when none.
    int32_t TextureIndexByName(const char* name, int32_t layer, int32_t channel) const;
    // The node's materials; a null node means the container's first node; 0 / null / -1 without a node.
    int32_t MaterialCount(const FbxNode* node = nullptr) const;
    FbxObject* MaterialAt(int32_t n, const FbxNode* node = nullptr) const;
    int32_t MaterialIndexByName(const char* name, const FbxNode* node = nullptr) const;
    // Without the flag: attaches the material to the node (null: the first node), -1 without a node. With it:
    // appends it to layer i's material element (layers and element created when missing; the element holds its
    // own list, bound to no node), -1 when it is already there or for i < 0; an "AllSame" element that already
    // held a material becomes "ByPolygon". The new index, or -1.
    int32_t AddMaterialToLayer(FbxObject* material, int32_t layer, FbxNode* node = nullptr, bool intoLayer = false);

    // --- elements owned by the container ---
    // Appends to / removes from the element list; the new list index, -1 for null.
    int32_t RegisterElement(FbxLayerChannel* element);
    void UnregisterElement(FbxLayerChannel* element);
    int32_t GetRegisteredElementCount() const { return mElements.GetCount(); }

    // ClearLayers, then one new layer per layer of the other, each a copy of the other's.
    void CopyLayers(const FbxLayerContainer& other);

protected:
    friend class FbxObject;
    FbxLayerContainer(FbxManager* manager, const char* name);

private:
    FbxDynArray<FbxGeometryLayer*> mLayers;
    FbxDynArray<FbxLayerChannel*> mElements;
};

} // namespace Tessarine::fbx
