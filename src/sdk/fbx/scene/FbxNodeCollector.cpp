/*
 * Walks a node tree, keeps the nodes a subclass accepts, and supplies a subclass that accepts
 * those with clashing names. Collect starts the walk, Visit drives it with its own stack, and
 * Accept judges each node. In the detector, Accept tests the node and then the materials, textures
 * and videos reached through its geometry, against the target scene and the objects met earlier.
 * The seen lists grow during the walk, so results depend on visiting order. They last until Reset,
 * as does the accepted list, so a further Collect adds to the earlier results.
 */
#include "sdk/fbx/scene/FbxNodeCollector.h"

#include <cstring>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// Exact, case-sensitive comparison: "Red" and "red" differ. Both pointers must be non-null.
bool SameName(const FbxObject* a, const FbxObject* b) { return std::strcmp(a->GetName(), b->GetName()) == 0; }

// Tests for the object itself, not its name, so two objects sharing a name both get an entry.
void AddOnce(FbxDynArray<FbxObject*>& list, FbxObject* object)
{
    if (list.Find(object) < 0) list.Add(object);
}

bool UsableTextures(const FbxTextureChannel* element)
{
    return element != nullptr && element->GetReferenceMode() != FbxLayerChannel::eIndex
           && element->GetDirectArray() != nullptr;
}

// Does no checks of its own: the element must have passed UsableTextures and the index must lie
// within the direct array. The result may be null.
FbxObject* TextureAt(const FbxTextureChannel* element, int32_t index)
{
    return static_cast<FbxObject*>(element->GetDirectArray()->GetReferenceAt(index));
}

// Looks at the first connected video only; further ones on the same texture are not tested. A null
// result is harmless, since CheckObject ignores it.
FbxObject* FirstVideoOf(const FbxObject* texture)
{
    const FbxClassHandle video = FbxRegisteredClassId(FbxClassRow::Video);
    if (!video.IsValid()) return nullptr;
    return texture->RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(video), 0);
}

} // namespace

// ---- collector ----

FbxNodeCollector::~FbxNodeCollector() { mAccepted.Free(); }

const FbxDynArray<FbxNode*>& FbxNodeCollector::Collect(FbxNode* root)
{
    mRoot = root;
    Visit(root);
    return mAccepted;
}

// Each frame holds a node and the index of its next child, so the stack is the path from the start
// node to the current one. For a root with children A and B, where A has child C, Accept sees
// root, A, C, B.
void FbxNodeCollector::Visit(FbxNode* node)
{
    if (node == nullptr) return;
    struct Frame {
        FbxNode* node;
        int32_t next;
    };
    FbxDynArray<Frame> stack;
    if (Accept(node)) mAccepted.Add(node);
    stack.Add(Frame{node, 0});
    while (!stack.IsEmpty()) {
        Frame& top = stack[stack.GetCount() - 1];
        // The child count is read again after each child: Accept may change the tree.
        if (top.next >= top.node->GetChildCount()) {
            stack.RemoveAt(stack.GetCount() - 1);
            continue;
        }
        // The index must advance before the Add below, which may move the stack's storage and
        // leave top dangling.
        FbxNode* child = top.node->GetChild(top.next++);
        if (child == nullptr) continue;
        if (Accept(child)) mAccepted.Add(child);
        // When the stack can't grow the walk ends early, and the nodes accepted so far stay in the
        // list.
        if (stack.Add(Frame{child, 0}) < 0) return;
    }
}

// ---- name-clash detector ----

FbxNameClashDetector::FbxNameClashDetector(FbxScene* targetScene) : mTargetScene(targetScene) {}

// Inside a destructor the call resolves to this class's own Reset, whatever the dynamic type.
FbxNameClashDetector::~FbxNameClashDetector() { Reset(); }

void FbxNameClashDetector::Reset()
{
    for (int32_t kind = 0; kind < eFlagCount; ++kind) {
        mSeen[kind].Free();
        mClashing[kind].Free();
    }
    mAccepted.Free();
}

void FbxNameClashDetector::Visit(FbxNode* node) { FbxNodeCollector::Visit(node); }

bool FbxNameClashDetector::GetCheckFlag(int32_t index) const
{
    return index >= 0 && index < eFlagCount && mFlags[index];
}

void FbxNameClashDetector::SetCheckFlag(int32_t index, bool value)
{
    if (index >= 0 && index < eFlagCount) mFlags[index] = value;
}

// All the checks run before their results are combined. Joining the calls with || would stop at
// the first clash and leave later objects out of the seen and clashing lists.
bool FbxNameClashDetector::Accept(FbxNode* node)
{
    if (node == nullptr) return false;
    const bool nodeClash = CheckNode(node);
    bool material = false;
    bool texture = false;
    bool video = false;
    if (node->GetNodeAttribute() != nullptr) {
        if (FbxGeometry* geometry = node->GetGeometry(); geometry != nullptr) {
            material = CheckMaterials(geometry, node);
            texture = CheckTextures(geometry);
            video = CheckVideos(geometry);
        }
    }
    return nodeClash || material || texture || video;
}

// Looks in the target scene first and turns to the nodes already walked only when that finds no
// clash.
bool FbxNameClashDetector::CheckNode(FbxNode* node)
{
    if (!mFlags[eNodes]) {
        // With the check off the node is still recorded, so GetSeenNodes lists the walked nodes
        // either way.
        mSeen[eNodes].Add(node);
        return false;
    }
    bool clash = false;
    FbxNode* targetRoot = mTargetScene != nullptr ? mTargetScene->GetRootNode() : nullptr;
    if (targetRoot != nullptr) {
        FbxNode* found = targetRoot->FindChildByName(node->GetName(), true, false);
        // Finding the node itself is no clash, which matters when the walked tree belongs to the
        // target scene.
        clash = found != nullptr && found != node;
    }
    if (!clash) {
        for (FbxObject* seen : mSeen[eNodes]) {
            if (seen != node && SameName(seen, node)) {
                clash = true;
                break;
            }
        }
    }
    if (clash) mClashing[eNodes].Add(node);
    // Recorded even after a clash, so later nodes are compared with this one too.
    AddOnce(mSeen[eNodes], node);
    return clash;
}

// The switch picks a count and a matching getter, letting one loop serve three kinds. Nodes and
// generic nodes fall to the default and answer false; they have their own lookups in CheckNode and
// CheckGenericNodeName.
bool FbxNameClashDetector::TargetHolds(int32_t kind, const FbxObject* object) const
{
    if (mTargetScene == nullptr) return false;
    int32_t count = 0;
    FbxObject* (FbxScene::*at)(int32_t) const = nullptr;
    switch (kind) {
    case eMaterials:
        count = mTargetScene->GetMaterialCount();
        at = &FbxScene::GetMaterial;
        break;
    case eTextures:
        count = mTargetScene->GetTextureCount();
        at = &FbxScene::GetTexture;
        break;
    case eVideos:
        count = mTargetScene->GetVideoCount();
        at = &FbxScene::GetVideo;
        break;
    default:
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const FbxObject* held = (mTargetScene->*at)(i);
        if (held != nullptr && held != object && SameName(held, object)) return true;
    }
    return false;
}

// With no target scene, a first material "Red" is only recorded; a second, distinct "Red" then
// clashes and joins the clashing list. Meeting the same object again through another node adds no
// second entry while the check is on.
bool FbxNameClashDetector::CheckObject(int32_t kind, FbxObject* object)
{
    if (object == nullptr) return false;
    // An unchecked kind is recorded but can't clash, so it never causes a node to be accepted.
    if (!mFlags[kind]) {
        mSeen[kind].Add(object);
        return false;
    }
    bool clash = TargetHolds(kind, object);
    if (!clash) {
        for (FbxObject* seen : mSeen[kind]) {
            if (seen != object && SameName(seen, object)) {
                clash = true;
                break;
            }
        }
    }
    if (clash) AddOnce(mClashing[kind], object);
    AddOnce(mSeen[kind], object);
    return clash;
}

// The layers only decide whether to look: the materials come from the node, and its full list is
// gone through once for each layer whose material element is not in Index mode.
bool FbxNameClashDetector::CheckMaterials(FbxGeometry* geometry, FbxNode* node)
{
    bool clash = false;
    for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = geometry->GetLayer(l);
        const FbxMaterialChannel* element = layer != nullptr ? layer->GetMaterials() : nullptr;
        if (element == nullptr || element->GetReferenceMode() == FbxLayerChannel::eIndex) continue;
        for (int32_t i = 0; i < node->GetMaterialCount(); ++i) {
            // The result is set rather than returned, so the remaining materials are still
            // recorded after a clash. The texture and video loops do the same.
            if (CheckObject(eMaterials, node->GetMaterial(i))) clash = true;
        }
    }
    return clash;
}

bool FbxNameClashDetector::CheckTextureElement(const FbxTextureChannel* element)
{
    if (!UsableTextures(element)) return false;
    bool clash = false;
    for (int32_t i = 0; i < element->GetDirectArray()->GetCount(); ++i) {
        if (CheckObject(eTextures, TextureAt(element, i))) clash = true;
    }
    return clash;
}

bool FbxNameClashDetector::CheckVideoElement(const FbxTextureChannel* element)
{
    if (!UsableTextures(element)) return false;
    bool clash = false;
    for (int32_t i = 0; i < element->GetDirectArray()->GetCount(); ++i) {
        // Videos are reached through the textures, so a texture without one adds nothing here.
        const FbxObject* texture = TextureAt(element, i);
        if (texture != nullptr && CheckObject(eVideos, FirstVideoOf(texture))) clash = true;
    }
    return clash;
}

bool FbxNameClashDetector::CheckTextures(FbxGeometry* geometry)
{
    bool clash = false;
    for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = geometry->GetLayer(l);
        // Treats each layer type from kFbxLayerTextureDiffuse up to kFbxLayerTypeCount as a
        // texture channel, so a non-texture type must not be numbered in that range. A null layer
        // ends the loop at once.
        for (int32_t channel = kFbxLayerTextureDiffuse; layer != nullptr && channel < kFbxLayerTypeCount; ++channel) {
            if (CheckTextureElement(layer->GetTextures(channel))) clash = true;
        }
    }
    return clash;
}

bool FbxNameClashDetector::CheckVideos(FbxGeometry* geometry)
{
    bool clash = false;
    for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = geometry->GetLayer(l);
        for (int32_t channel = kFbxLayerTextureDiffuse; layer != nullptr && channel < kFbxLayerTypeCount; ++channel) {
            if (CheckVideoElement(layer->GetTextures(channel))) clash = true;
        }
    }
    return clash;
}

// Takes a name rather than an object, so it has nothing to record as seen: whoever creates the
// generic node must add it through GetSeenGenericNodes for later names to be compared with it.
bool FbxNameClashDetector::CheckGenericNodeName(const char* name)
{
    if (name == nullptr || !mFlags[eGenericNodes]) return false;
    if (mTargetScene != nullptr) {
        for (int32_t i = 0; i < mTargetScene->GetGenericNodeCount(); ++i) {
            FbxObject* held = mTargetScene->GetGenericNode(i);
            if (held != nullptr && std::strcmp(held->GetName(), name) == 0) {
                // What gets listed is the object already holding the name. The search stops at the
                // first holder, target scene first, so one call adds at most one entry.
                mClashing[eGenericNodes].Add(held);
                return true;
            }
        }
    }
    for (FbxObject* seen : mSeen[eGenericNodes]) {
        if (seen != nullptr && std::strcmp(seen->GetName(), name) == 0) {
            mClashing[eGenericNodes].Add(seen);
            return true;
        }
    }
    return false;
}

} // namespace Tessarine::fbx
