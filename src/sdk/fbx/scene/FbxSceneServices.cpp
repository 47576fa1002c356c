/*
 * Answers questions about a container by looking at the objects connected as sources to its root
 * property, filtered by class. Free functions do the counting, indexing, name search, connecting
 * and array filling, and the scene's accessors forward to them with a fixed class. The reset
 * empties a scene but carries its root node and evaluator across the destruction. The dependency
 * walk starts from the scene and its direct sources and lists a further object once its incoming
 * connections are all accounted for. It finishes by cutting connections, so it changes the scene.
 */
#include "sdk/fbx/animation/FbxAnimEvalClassic.h"
#include "sdk/fbx/scene/FbxSceneServices.h"

#include <cstring>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

FbxClassHandle ClassOf(FbxClassRow row) { return FbxRegisteredClassId(row); }

// Every property of an object, the root first: connections run between any of them.
void PropertiesOf(const FbxObject& object, std::vector<FbxObjectProperty>& out)
{
    // Emptying the vector first lets a caller reuse one buffer for many objects.
    out.clear();
    out.push_back(object.RootProperty());
    for (FbxObjectPropertyIterator it(&object); it.IsValid(); it.Next()) out.push_back(it.Current());
}

// Adds up connections, not distinct objects: a source linked to two properties of the object
// counts twice. The dependency walk subtracts one per connection, so both sides must count the
// same way. The scratch vector is overwritten.
int32_t IncomingCount(const FbxObject& object, std::vector<FbxObjectProperty>& scratch)
{
    PropertiesOf(object, scratch);
    int32_t count = 0;
    for (const FbxObjectProperty& property : scratch) count += property.GetSrcCount();
    return count;
}

} // namespace

int32_t FbxSceneObjectCount(const FbxObject& container, const FbxClassHandle& classId)
{
    // An invalid class yields zero, so the name search then finds nothing and the array fill has
    // no objects to store.
    if (!classId.IsValid()) return 0;
    return container.RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
}

FbxObject* FbxSceneObjectAt(const FbxObject& container, const FbxClassHandle& classId, int32_t index)
{
    // Only negative indices are stopped here; one past the end goes on to the query.
    if (!classId.IsValid() || index < 0) return nullptr;
    return container.RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(classId), index);
}

FbxObject* FbxSceneFindObject(const FbxObject& container, const FbxClassHandle& classId, const char* name)
{
    if (name == nullptr) return nullptr;
    const int32_t count = FbxSceneObjectCount(container, classId);
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* object = FbxSceneObjectAt(container, classId, i);
        if (object != nullptr && std::strcmp(object->GetName(), name) == 0) return object;
    }
    return nullptr;
}

bool FbxSceneAddObject(FbxObject& container, FbxObject* object)
{
    return object != nullptr && container.RootProperty().ConnectSrcObject(object);
}

bool FbxSceneRemoveObject(FbxObject& container, FbxObject* object)
{
    // Undoes the connection only. The scene reset uses the same call to keep objects out of the
    // destruction.
    return object != nullptr && container.RootProperty().DisconnectSrcObject(object);
}

bool FbxSceneFillObjectArray(const FbxObject& container, const FbxClassHandle& classId, FbxDynArray<FbxObject*>& out)
{
    out.Resize(0);
    const int32_t count = FbxSceneObjectCount(container, classId);
    // The array is sized once from the count, so the container's connections must not change
    // before the loop ends.
    if (!out.Resize(count)) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = FbxSceneObjectAt(container, classId, i);
    return true;
}

// ---- the scene's typed accessors ----

int32_t FbxScene::GetNodeCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::Node)); }
// The index runs over nodes alone, not over all sources. With sources texture T, node A and node
// B, GetNode(0) is A and GetTexture(0) is T.
FbxObject* FbxScene::GetNode(int32_t index) const { return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::Node), index); }
FbxObject* FbxScene::FindNodeByName(const char* name) const
{
    return FbxSceneFindObject(*this, ClassOf(FbxClassRow::Node), name);
}
bool FbxScene::AddNode(FbxObject* node)
{
    // The class test comes before connecting, so an object that is not a node gives false and
    // leaves the scene unchanged; the general add function has no such test.
    return node != nullptr && node->Is(ClassOf(FbxClassRow::Node)) && FbxSceneAddObject(*this, node);
}
bool FbxScene::RemoveNode(FbxObject* node) { return FbxSceneRemoveObject(*this, node); }
int32_t FbxScene::GetGenericNodeCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::GenericNode)); }
FbxObject* FbxScene::GetGenericNode(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::GenericNode), index);
}
FbxObject* FbxScene::GetGenericNode(const char* name) const
{
    return FbxSceneFindObject(*this, ClassOf(FbxClassRow::GenericNode), name);
}
int32_t FbxScene::GetPoseCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::Pose)); }
FbxObject* FbxScene::GetPose(int32_t index) const { return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::Pose), index); }
int32_t FbxScene::GetMaterialCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::SurfaceMaterial)); }
FbxObject* FbxScene::GetMaterial(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::SurfaceMaterial), index);
}
FbxObject* FbxScene::GetMaterial(const char* name) const
{
    return FbxSceneFindObject(*this, ClassOf(FbxClassRow::SurfaceMaterial), name);
}
int32_t FbxScene::GetTextureCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::Texture)); }
FbxObject* FbxScene::GetTexture(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::Texture), index);
}
FbxObject* FbxScene::GetTexture(const char* name) const
{
    return FbxSceneFindObject(*this, ClassOf(FbxClassRow::Texture), name);
}
int32_t FbxScene::GetGeometryCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::Geometry)); }
FbxObject* FbxScene::GetGeometry(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::Geometry), index);
}
int32_t FbxScene::GetVideoCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::Video)); }
FbxObject* FbxScene::GetVideo(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::Video), index);
}
int32_t FbxScene::GetCharacterCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::Character)); }
FbxObject* FbxScene::GetCharacter(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::Character), index);
}
int32_t FbxScene::GetAnimStackCount() const { return FbxSceneObjectCount(*this, ClassOf(FbxClassRow::AnimStack)); }
FbxObject* FbxScene::GetAnimStack(int32_t index) const
{
    return FbxSceneObjectAt(*this, ClassOf(FbxClassRow::AnimStack), index);
}

// ---- reset and dependency order ----

void FbxScene::ResetToEmpty()
{
    // Animation stacks are among the scene's sources, so this pointer is dropped before they are
    // destroyed.
    mCurrentStack = nullptr;
    FbxNode* root = mRootNode;
    FbxObject* evaluator = mEvaluator;
    // Disconnecting the root node and evaluator takes them out of the sources that are destroyed
    // below. They are connected again only after the document has been cleared.
    if (root != nullptr) RootProperty().DisconnectSrcObject(root);
    if (evaluator != nullptr) RootProperty().DisconnectSrcObject(evaluator);
    if (mCameraSettings != nullptr) {
        // The switcher is one of the scene's objects: let the settings drop it before the objects go.
        mCameraSettings->SetCameraSwitcher(nullptr);
        // The producer cameras are created through the manager, so they are kept and returned to
        // their defaults instead of being made anew.
        mCameraSettings->ResetProducerCameras();
    }
    DestroySourcesBounded();
    if (mLightSettings != nullptr) mLightSettings->Reset();
    mRootNode = root;
    mEvaluator = evaluator;
    if (ActiveAnimStackName.IsValid()) ActiveAnimStackName.SetText("");
    FbxDocument::Clear();
    if (root != nullptr) RootProperty().ConnectSrcObject(root);
    if (evaluator != nullptr) {
        // The evaluator is held as a plain object, so its class is checked before the cast. Cached
        // results may concern objects that have just been destroyed.
        if (evaluator->Is(FbxAnimEvaluator::StaticClassId()))
            static_cast<FbxAnimEvaluator*>(evaluator)->ClearEvaluationCache();
        RootProperty().ConnectSrcObject(evaluator);
    } else {
        mEvaluator = CreateEvaluator();
    }
    FbxGlobalSettings::CreateIn(this, "GlobalSettings");
    // The manager's default evaluator may hold results of objects the clear destroyed.
    FbxObject* fallback = GetManager() != nullptr ? GetManager()->PeekDefaultEvaluator() : nullptr;
    if (fallback != nullptr && fallback->Is(FbxAnimEvaluator::StaticClassId())) {
        static_cast<FbxAnimEvaluator*>(fallback)->ClearEvaluationCache();
    }
}

// Entries are appended to the array without emptying it first. False means that an array or map
// insertion failed; connections cut at the end do not affect the result.
bool FbxScene::CollectDependencyOrder(FbxDynArray<FbxObject*>& out)
{
    // These objects are entered without waiting for their own sources, which gives the walk a
    // beginning even where they depend on each other.
    std::vector<FbxObject*> start;
    start.push_back(this);
    for (int32_t i = 0; i < RootProperty().GetSrcObjectCount(); ++i) {
        if (FbxObject* source = RootProperty().GetSrcObject(i)) start.push_back(source);
    }
    FbxTreeMap<const FbxObject*> emitted;
    // Holds objects that were reached but not yet listed, each with the number of incoming
    // connections still to be met.
    FbxTreeMap<const FbxObject*, int32_t> pending;
    std::vector<FbxObjectProperty> scratch;

    // One frame per object being visited: its properties and the position in their destination lists. The
    // explicit stack keeps the walk depth-first without one call per dependency level.
    struct Frame {
        std::vector<FbxObjectProperty> properties;
        size_t property = 0;
        int32_t destination = 0;
    };
    std::vector<Frame> stack;
    bool ok = true;
    auto enter = [&](FbxObject* object) {
        // A starting object may already be waiting with a count above zero. Removing it keeps an
        // object from being both pending and emitted.
        pending.Remove(object);
        if (emitted.Find(object) != nullptr) return;
        emitted.Insert(object);
        if (out.Add(object) < 0) ok = false;
        Frame frame;
        PropertiesOf(*object, frame.properties);
        // Pushing can move the existing frames, so the loop must not use its frame reference after
        // calling enter; it fetches the top of the stack again on every turn.
        stack.push_back(std::move(frame));
    };
    for (FbxObject* object : start) {
        enter(object);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.property >= frame.properties.size()) {
                stack.pop_back();
                continue;
            }
            const FbxObjectProperty& property = frame.properties[frame.property];
            if (frame.destination >= property.GetDstCount()) {
                ++frame.property;
                frame.destination = 0;
                continue;
            }
            // The position advances before the owner is entered, so the walk resumes at the next
            // destination when it comes back to this frame.
            const FbxObjectProperty destination = property.GetDst(frame.destination++);
            FbxObject* owner = destination.GetOwnerObject();
            if (owner == nullptr) continue;
            auto* remaining = pending.Find(owner);
            if (remaining == nullptr) {
                if (emitted.Find(owner) != nullptr) continue;
                // The count is taken at the first visit, before the current connection is
                // subtracted. An object fed once by A and once by B starts at 2, drops to 1 while
                // A is walked and to 0 while B is walked, and is then entered.
                remaining = pending.Insert(owner, IncomingCount(*owner, scratch)).first;
                if (remaining == nullptr) {
                    ok = false;
                    continue;
                }
            }
            if (--remaining->value == 0) enter(owner);
        }
    }
    // Cut what keeps objects out of the order: sources of emitted objects that were never emitted, then the
    // connections from emitted objects into those still pending.
    for (FbxObject* object : start) {
        // Looking at the starting objects is enough, since the others were entered only when their
        // count reached zero.
        PropertiesOf(*object, scratch);
        for (FbxObjectProperty& property : scratch) {
            // Counting down keeps the indices still to be visited valid while entries are removed.
            for (int32_t i = property.GetSrcCount(); i-- > 0;) {
                const FbxObjectProperty source = property.GetSrc(i);
                FbxObject* owner = source.GetOwnerObject();
                if (owner != nullptr && emitted.Find(owner) == nullptr) property.DisconnectSrc(source);
            }
        }
    }
    std::vector<FbxObject*> stillPending;
    for (auto* node = pending.GetFirst(); node != nullptr; node = pending.GetNext(node)) {
        // The map stores const pointers, but disconnecting needs a mutable object.
        stillPending.push_back(const_cast<FbxObject*>(node->key));
    }
    for (FbxObject* object : stillPending) {
        PropertiesOf(*object, scratch);
        for (FbxObjectProperty& property : scratch) {
            for (int32_t i = property.GetSrcCount(); i-- > 0;) {
                const FbxObjectProperty source = property.GetSrc(i);
                FbxObject* owner = source.GetOwnerObject();
                // Suppose X is fed by the emitted A and by Y, which was never reached. Its count
                // stops at 1, so X stays pending; the link from A is cut and the one from Y
                // remains.
                if (owner != nullptr && emitted.Find(owner) != nullptr) property.DisconnectSrc(source);
            }
        }
    }
    return ok;
}

} // namespace Tessarine::fbx
