/*
 * Owns the layers of a geometry and the list of elements those layers point at, and answers
 * questions about them by layer, type, name or position. Layers hold bare pointers, so elements
 * end through the container's own list, in ClearLayers, which Teardown, the destructor and
 * CopyLayers all use. Material lookups go to a node, by default the first one, while textures come
 * from a layer element's direct array or, in eIndex mode, from the node's connected textures.
 * Adding a texture or material to a layer creates the layers and the element it needs and connects
 * the object to the scene.
 */
#include "sdk/fbx/geometry/FbxLayerContainer.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxLayerContainer, LayerContainer);

namespace {

// Sources of class "FbxTexture" of a node, in connection order.
int32_t NodeTextureCount(const FbxNode* node)
{
    // An invalid handle means there is no class to filter by, and the count is 0. NodeTextureAt
    // uses the same filter, so positions 0 to count - 1 here are valid there.
    const FbxClassHandle textureClass = FbxRegisteredClassId(FbxClassRow::Texture);
    if (node == nullptr || !textureClass.IsValid()) return 0;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, textureClass);
    return node->RootProperty().GetSrcObjectCountMatching(query);
}

FbxObject* NodeTextureAt(const FbxNode* node, int32_t index)
{
    const FbxClassHandle textureClass = FbxRegisteredClassId(FbxClassRow::Texture);
    if (node == nullptr || index < 0 || !textureClass.IsValid()) return nullptr;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, textureClass);
    return node->RootProperty().GetSrcObjectMatching(query, index);
}

// Connects an object as a source of the container's scene, when the container belongs to one.
void ConnectToScene(const FbxObject& container, FbxObject* object)
{
    if (FbxObject* scene = container.GetScene()) scene->RootProperty().ConnectSrcObject(object);
}

// Keeps the material storage hooks off while a container drops its elements: the node connections are not the
// elements' to rewrite then.
class SuspendMaterialHooks {
public:
    // The former value is saved, not assumed false, so guards can nest: an inner one saves true
    // and puts true back, and the hooks return when the outermost guard ends.
    SuspendMaterialHooks() : mSaved(MaterialStorageHooksSuspended()) { MaterialStorageHooksSuspended() = true; }
    ~SuspendMaterialHooks() { MaterialStorageHooksSuspended() = mSaved; }
    // A copy would write the saved value back a second time, at the end of its own life.
    SuspendMaterialHooks(const SuspendMaterialHooks&) = delete;
    SuspendMaterialHooks& operator=(const SuspendMaterialHooks&) = delete;

private:
    bool mSaved;
};

} // namespace

FbxLayerContainer::FbxLayerContainer(FbxManager* manager, const char* name) : FbxNodeAttribute(manager, name) {}

// Runs before the base destructor, while the layer and element lists are still alive.
FbxLayerContainer::~FbxLayerContainer() { ClearLayers(); }

FbxObject& FbxLayerContainer::Copy(const FbxObject& other)
{
    // The class test makes the cast below valid. An object of another class leaves this container
    // unchanged, and the caller gets no sign of it beyond that.
    if (!IsSameClass(other) || &other == this) return *this;
    FbxNodeAttribute::Copy(other);
    CopyLayers(static_cast<const FbxLayerContainer&>(other));
    return *this;
}

void FbxLayerContainer::Teardown(bool recursive)
{
    // Elements are released first, while the base part they may refer to through their owner is
    // still in place.
    ClearLayers();
    FbxNodeAttribute::Teardown(recursive);
}

void FbxLayerContainer::SetDocument(FbxObject* document)
{
    FbxObject* current = GetDocument();
    if (document == current) return;
    if (document != nullptr) {
        // A container that is already in one document does not move straight to another: going
        // from A to B is ignored, and the document has to be set to null in between.
        if (current != nullptr) return;
        for (FbxGeometryLayer* layer : mLayers) {
            for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
                const FbxTextureChannel* element = layer->GetTextures(channel);
                // Textures named in the direct arrays enter the document along with the container.
                // This happens for a non-null document only; setting null leaves the textures as
                // they are.
                FbxLayerChannelArray* direct = element != nullptr ? element->GetDirectArray() : nullptr;
                if (direct == nullptr) continue;
                const int32_t count = std::max<int32_t>(direct->GetCount(), 0);
                for (int32_t i = 0; i < count; ++i) {
                    if (auto* texture = static_cast<FbxObject*>(direct->GetReferenceAt(i))) {
                        texture->SetDocument(document);
                    }
                }
            }
        }
    }
    FbxNodeAttribute::SetDocument(document);
}

bool FbxLayerContainer::ConnectNotify(const FbxConnectEvent& event)
{
    // The base class goes first and its answer is returned in every case; the work below follows
    // only a completed connection that it handled.
    const bool handled = FbxNodeAttribute::ConnectNotify(event);
    if (!handled || event.kind != FbxConnectEvent::Connected) return handled;
    const FbxObjectProperty* other = nullptr;
    // The container may be either end of the connection. The opposite end is looked up, and events
    // between other properties leave it null.
    if (event.source == RootProperty()) {
        other = &event.destination;
    } else if (event.destination == RootProperty()) {
        other = &event.source;
    }
    const FbxObject* owner = other != nullptr ? other->GetOwnerObject() : nullptr;
    if (owner == nullptr || !owner->Is(FbxNode::StaticClassId())) return handled;
    for (FbxGeometryLayer* layer : mLayers) {
        // Once a node is connected, each layer's material element is given its owner again, so
        // that it is set up with the node in place.
        if (FbxMaterialChannel* materials = layer->GetMaterials()) materials->SetOwner(this, 0);
    }
    return handled;
}

int32_t FbxLayerContainer::GetAttributeType() const { return static_cast<int32_t>(FbxAttributeType::Unknown); }

// ---- layers ----

int32_t FbxLayerContainer::CreateLayer()
{
    auto* layer = new FbxGeometryLayer(this);
    // FbxGeometryLayer has its own operator new, declared noexcept, so a failed allocation yields
    // null without running the constructor. The test is therefore needed.
    if (layer == nullptr) return -1;
    const int32_t index = mLayers.Add(layer);
    // A layer that did not get into the list would have no owner, so it is deleted here and the
    // negative index goes back to the caller.
    if (index < 0) delete layer;
    return index;
}

void FbxLayerContainer::RemoveLayersFrom(int32_t count)
{
    // The count is the number of layers to keep, and a negative one keeps none. With 5 layers and
    // count 2, layers 4, 3 and 2 go. Their elements stay in mElements until ClearLayers.
    SuspendMaterialHooks suspend;
    while (mLayers.GetCount() > std::max(count, 0)) {
        FbxGeometryLayer* layer = mLayers[mLayers.GetCount() - 1];
        // The entry is taken off the list before the delete, so the list does not hold a dangling
        // pointer.
        mLayers.RemoveAt(mLayers.GetCount() - 1);
        delete layer;
    }
}

void FbxLayerContainer::ClearLayers()
{
    SuspendMaterialHooks suspend;
    // Layers go before the elements they point at; deleting a layer does not touch its elements.
    mLayers.DeleteAll();
    // The list is moved to a local one first. If a release leads to UnregisterElement, that call
    // changes mElements and not the list being walked.
    FbxDynArray<FbxLayerChannel*> elements(std::move(mElements));
    for (FbxLayerChannel* element : elements) {
        if (element != nullptr) FbxLayerChannel::ReleaseFromContainer(element);
    }
}

FbxGeometryLayer* FbxLayerContainer::GetLayer(int32_t index)
{
    // Any index outside the list gives null, so the -1 of CreateLayer or LayerIndexOfType can be
    // passed in directly.
    return (index >= 0 && index < mLayers.GetCount()) ? mLayers[index] : nullptr;
}

const FbxGeometryLayer* FbxLayerContainer::GetLayer(int32_t index) const
{
    return (index >= 0 && index < mLayers.GetCount()) ? mLayers[index] : nullptr;
}

namespace {

bool LayerHolds(const FbxGeometryLayer& layer, int32_t type, bool uv)
{
    // With uv set the type must be a channel 14..30; for other types GetUVs gives null and the
    // layer does not count. Without it, a channel means the texture element.
    return uv ? layer.GetUVs(type) != nullptr : layer.ElementOfType(type, false) != nullptr;
}

} // namespace

int32_t FbxLayerContainer::GetLayerCountOfType(int32_t type, bool uv) const
{
    int32_t count = 0;
    for (const FbxGeometryLayer* layer : mLayers) {
        if (LayerHolds(*layer, type, uv)) ++count;
    }
    return count;
}

int32_t FbxLayerContainer::LayerIndexOfType(int32_t n, int32_t type, bool uv) const
{
    // Turns a position among the layers that hold the type into a layer index. If layers 0, 2 and
    // 3 hold it, n = 1 gives 2 and n = 3 gives -1.
    if (n < 0) return -1;
    int32_t seen = 0;
    for (int32_t i = 0; i < mLayers.GetCount(); ++i) {
        if (!LayerHolds(*mLayers[i], type, uv)) continue;
        if (seen++ == n) return i;
    }
    return -1;
}

FbxGeometryLayer* FbxLayerContainer::GetLayerOfType(int32_t n, int32_t type, bool uv)
{
    return GetLayer(LayerIndexOfType(n, type, uv));
}

const FbxGeometryLayer* FbxLayerContainer::GetLayerOfType(int32_t n, int32_t type, bool uv) const
{
    return GetLayer(LayerIndexOfType(n, type, uv));
}

int32_t FbxLayerContainer::TypedIndexOfLayer(int32_t i, int32_t type, bool uv) const
{
    // The inverse of LayerIndexOfType: with layers 0, 2 and 3 holding the type, layer 2 gives 1,
    // and layer 1, which does not hold it, gives -1.
    if (i < 0 || i >= mLayers.GetCount() || !LayerHolds(*mLayers[i], type, uv)) return -1;
    int32_t earlier = 0;
    for (int32_t k = 0; k < i; ++k) {
        if (LayerHolds(*mLayers[k], type, uv)) ++earlier;
    }
    return earlier;
}

FbxLayerChannel* FbxLayerContainer::AddElementOfType(int32_t type)
{
    if (type < 1 || type > kFbxLayerLastChannel) return nullptr;
    FbxLayerChannel* created = nullptr;
    // Every layer that lacks the type gets an element, not just the first one. With three layers
    // of which only layer 1 has normals, layers 0 and 2 both get some, and layer 2's element is
    // returned.
    for (FbxGeometryLayer* layer : mLayers) {
        if (layer->ElementOfType(type, true) != nullptr) continue;
        if (FbxLayerChannel* element = layer->CreateElementOfType(type, true)) created = element;
    }
    if (created != nullptr) return created;
    // Reached when no element was made above, for instance with no layers or with the type already
    // in all of them; a new layer is then appended.
    FbxGeometryLayer* layer = GetLayer(CreateLayer());
    return layer != nullptr ? layer->CreateElementOfType(type, true) : nullptr;
}

bool FbxLayerContainer::DropElementOfType(int32_t type, const FbxLayerChannel* element)
{
    if (element == nullptr) return false;
    for (FbxGeometryLayer* layer : mLayers) {
        if (layer->ElementOfType(type, true) != element) continue;
        // Empties the slot in the first layer that holds this element; for type 6 or 14 both
        // shared slots are cleared. The element is not released and stays registered with the
        // container.
        layer->StoreElementOfType(nullptr, type, true);
        return true;
    }
    return false;
}

int32_t FbxLayerContainer::ElementCountOfType(int32_t type) const
{
    int32_t count = 0;
    for (const FbxGeometryLayer* layer : mLayers) {
        // With the flag set a channel type counts its UV elements. Types 1..13, including 6, are
        // counted from their slot.
        if (layer->ElementOfType(type, true) != nullptr) ++count;
    }
    return count;
}

FbxLayerChannel* FbxLayerContainer::NthElementOfType(int32_t type, int32_t n)
{
    // The const overload does the search. Casting const away is valid because this object is not
    // const here.
    return const_cast<FbxLayerChannel*>(static_cast<const FbxLayerContainer*>(this)->NthElementOfType(type, n));
}

const FbxLayerChannel* FbxLayerContainer::NthElementOfType(int32_t type, int32_t n) const
{
    if (n < 0) return nullptr;
    int32_t seen = 0;
    for (const FbxGeometryLayer* layer : mLayers) {
        const FbxLayerChannel* element = layer->ElementOfType(type, true);
        // The counter moves only for non-null elements, since && stops before seen++ otherwise. If
        // layers 1 and 3 hold the type, n = 1 gives the element of layer 3.
        if (element != nullptr && seen++ == n) return element;
    }
    return nullptr;
}

FbxUVChannel* FbxLayerContainer::FindUVElementByName(const char* name)
{
    return const_cast<FbxUVChannel*>(static_cast<const FbxLayerContainer*>(this)->FindUVElementByName(name));
}

const FbxUVChannel* FbxLayerContainer::FindUVElementByName(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (const FbxGeometryLayer* layer : mLayers) {
        // The search goes layer by layer and through the channels in ascending order, so of
        // several elements with the same name the first in that order is found. Case matters.
        for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
            const FbxUVChannel* element = layer->GetUVs(channel);
            if (element != nullptr && std::strcmp(element->GetName(), name) == 0) return element;
        }
    }
    return nullptr;
}

// ---- materials and textures ----

bool FbxLayerContainer::ConvertMaterialsToIndexToDirect(int32_t layerIndex)
{
    // Adds an identity index to a material element in eDirect mode, so each position still leads
    // to the same material: 3 direct values get the indices 0, 1, 2. Other modes are refused.
    FbxGeometryLayer* layer = GetLayer(layerIndex);
    FbxMaterialChannel* element = layer != nullptr ? layer->GetMaterials() : nullptr;
    if (element == nullptr || element->GetReferenceMode() != FbxLayerChannel::eDirect) return false;
    FbxLayerChannelArray* direct = element->GetDirectArray();
    FbxLayerChannelArray* index = element->GetIndexArray();
    // Both arrays are tested before the mode changes, so a refusal leaves the element as it was.
    if (direct == nullptr || index == nullptr) return false;
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const int32_t count = std::max<int32_t>(direct->GetCount(), 0);
    index->SetCount(count);
    for (int32_t i = 0; i < count; ++i) index->SetAt(i, &i, kFbxInt32Type);
    return true;
}

int32_t FbxLayerContainer::CountReferencedValues(int32_t layerIndex, int32_t channel) const
{
    const FbxGeometryLayer* layer = GetLayer(layerIndex);
    const FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(channel) : nullptr;
    if (element == nullptr || element->GetDirectArray() == nullptr) return 0;
    // Outside eIndex mode the values stand in the element's own direct array and are counted
    // there, repeated ones included.
    if (element->GetReferenceMode() != FbxLayerChannel::eIndex) {
        return std::max<int32_t>(element->GetDirectArray()->GetCount(), 0);
    }
    const int32_t available = NodeTextureCount(GetNode(0));
    const FbxLayerChannelArray* index = element->GetIndexArray();
    const int32_t count = std::max<int32_t>(index->GetCount(), 0);
    std::set<int32_t> distinct;
    for (int32_t i = 0; i < count; ++i) distinct.insert(index->GetIntAt(i));
    // In eIndex mode the distinct indices are counted, limited by the textures the node has.
    // Indices 0, 2, 2, 5 make 3 distinct values; with 2 textures on the node the result is 2.
    return std::min<int32_t>(static_cast<int32_t>(distinct.size()), available);
}

FbxObject* FbxLayerContainer::ReferencedTexture(int32_t n, int32_t layerIndex, int32_t channel) const
{
    const FbxGeometryLayer* layer = GetLayer(layerIndex);
    const FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(channel) : nullptr;
    if (element == nullptr || element->GetDirectArray() == nullptr) return nullptr;
    // In eIndex mode n is a position among the node's textures and is not looked up in the index
    // array. Without a node the result is null.
    if (element->GetReferenceMode() == FbxLayerChannel::eIndex) return NodeTextureAt(GetNode(0), n);
    return static_cast<FbxObject*>(element->GetDirectArray()->GetReferenceAt(n));
}

int32_t FbxLayerContainer::AddTextureToLayer(FbxObject* texture, int32_t layerIndex, int32_t channel)
{
    if (layerIndex < 0 || !FbxIsLayerChannel(channel)) return -1;
    // Layers are added until the index exists: with 1 layer and index 3, three more are made.
    // Those in between stay empty.
    while (mLayers.GetCount() <= layerIndex) {
        if (CreateLayer() < 0) return -1;
    }
    FbxGeometryLayer* layer = mLayers[layerIndex];
    FbxTextureChannel* element = layer->GetTextures(channel);
    if (element == nullptr) {
        element = CreateTextureChannel(this, "");
        if (element == nullptr) return -1;
        // Goes through SetTextures so that the new element takes the data type of its channel.
        layer->SetTextures(channel, element);
    }
    FbxLayerChannelArray* direct = element->GetDirectArray();
    const int32_t existing = direct->FindValue(&texture, kFbxReferenceType);
    // A texture already in the array gives its present position, and it is not connected again.
    // AddMaterialToLayer answers -1 in that case.
    if (existing >= 0) return existing;
    // A null texture is stored as an entry but has nothing to connect.
    if (texture != nullptr) ConnectToScene(*this, texture);
    return direct->Add(&texture, kFbxReferenceType);
}

int32_t FbxLayerContainer::TextureIndexByName(const char* name, int32_t layerIndex, int32_t channel) const
{
    const FbxGeometryLayer* layer = GetLayer(layerIndex);
    const FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(channel) : nullptr;
    if (name == nullptr || element == nullptr || element->GetDirectArray() == nullptr) return -1;
    const FbxLayerChannelArray* direct = element->GetDirectArray();
    const int32_t count = std::max<int32_t>(direct->GetCount(), 0);
    for (int32_t i = 0; i < count; ++i) {
        const auto* texture = static_cast<const FbxObject*>(direct->GetReferenceAt(i));
        // Null entries are passed over but still count as positions, so the result is an index
        // into the direct array. The first match wins.
        if (texture != nullptr && std::strcmp(texture->GetName(), name) == 0) return i;
    }
    return -1;
}

int32_t FbxLayerContainer::MaterialCount(const FbxNode* node) const
{
    // A null node stands for the container's first node; MaterialAt and MaterialIndexByName do the
    // same.
    if (node == nullptr) node = GetNode(0);
    return node != nullptr ? node->GetMaterialCount() : 0;
}

FbxObject* FbxLayerContainer::MaterialAt(int32_t n, const FbxNode* node) const
{
    if (node == nullptr) node = GetNode(0);
    return node != nullptr ? node->GetMaterial(n) : nullptr;
}

int32_t FbxLayerContainer::MaterialIndexByName(const char* name, const FbxNode* node) const
{
    if (node == nullptr) node = GetNode(0);
    return (node != nullptr && name != nullptr) ? node->GetMaterialIndex(name) : -1;
}

int32_t FbxLayerContainer::AddMaterialToLayer(FbxObject* material, int32_t layerIndex, FbxNode* node, bool intoLayer)
{
    // Without intoLayer the material goes to the node, the layer index is ignored and the result
    // comes from AttachMaterial. Otherwise the node is ignored and the result is a position in the
    // layer element's array.
    if (!intoLayer) {
        if (node == nullptr) node = GetNode(0);
        return (node != nullptr && material != nullptr) ? node->AttachMaterial(material) : -1;
    }
    if (layerIndex < 0) return -1;
    while (mLayers.GetCount() <= layerIndex) {
        if (CreateLayer() < 0) return -1;
    }
    FbxGeometryLayer* layer = mLayers[layerIndex];
    FbxMaterialChannel* element = layer->GetMaterials();
    if (element == nullptr) {
        // The element holds its own list, not the node's: its storage keeps no owner, but the container still
        // registers it so that it ends with the container's layers.
        element = CreateMaterialChannel(nullptr, "");
        if (element == nullptr) return -1;
        // The qualified call runs the SetOwner of FbxLayerChannel itself and not one of the
        // material class.
        element->FbxLayerChannel::SetOwner(this, 0);
        layer->SetMaterials(element);
    }
    FbxLayerChannelArray* direct = element->GetDirectArray();
    // Here -1 also means that the material is already in the list, so callers cannot tell a
    // duplicate from a failure by the result.
    if (direct->FindValue(&material, kFbxReferenceType) >= 0) return -1;
    // With eAllSame one material covers everything, so a second one calls for a mapping by
    // polygon. The first material, added while the array is empty, leaves the mode alone.
    if (element->GetMappingMode() == FbxLayerChannel::eAllSame && direct->GetCount() > 0) {
        element->SetMappingMode(FbxLayerChannel::eByPolygon);
    }
    if (material != nullptr) ConnectToScene(*this, material);
    return direct->Add(&material, kFbxReferenceType);
}

// ---- elements ----

int32_t FbxLayerContainer::RegisterElement(FbxLayerChannel* element)
{
    // The list built here is the one ClearLayers releases from; the result is the element's
    // position in it, or -1 for null.
    if (element == nullptr) return -1;
    return mElements.Add(element);
}

// Takes the element off the list without releasing it, so ClearLayers will no longer end it.
void FbxLayerContainer::UnregisterElement(FbxLayerChannel* element) { mElements.RemoveItem(element); }

void FbxLayerContainer::CopyLayers(const FbxLayerContainer& other)
{
    // ClearLayers would otherwise empty the source before it was read.
    if (&other == this) return;
    ClearLayers();
    for (const FbxGeometryLayer* source : other.mLayers) {
        FbxGeometryLayer* layer = GetLayer(CreateLayer());
        // If a layer cannot be created the copy stops, and the layers copied so far remain.
        if (layer == nullptr) return;
        // The layer was created with this container as owner, so the element copies belong here
        // and not to the source container.
        layer->CopyFrom(*source);
    }
}

} // namespace Tessarine::fbx
