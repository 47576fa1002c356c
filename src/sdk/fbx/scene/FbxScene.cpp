#include "sdk/fbx/scene/FbxScene.h"

#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/animation/FbxAnimEvalClassic.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxSceneServices.h"

namespace Tessarine::fbx {

namespace {

FbxClassHandle ClassOf(FbxClassRow row) { return FbxRegisteredClassId(row); }

} // namespace

FBX_IMPLEMENT_CLASS(FbxScene, Scene);

FbxScene::FbxScene(FbxManager* manager, const char* name) : FbxDocument(manager, name) {}

FbxScene::~FbxScene()
{
    ReleaseSettings();
    ReleaseNamedObjectMaps();
}

void FbxScene::ConstructProperties(const FbxObject* cloneSource)
{
    FbxDocument::ConstructProperties(cloneSource);
    FbxManager* manager = GetManager();
    if (manager != nullptr) {
        // The node and settings classes answer null while their creation routines are not installed.
        mRootNode = FbxNode::CreateIn(this, "RootNode");
    }
    CreateSettings();
    FbxGlobalSettings::CreateIn(this, "GlobalSettings");
    mEvaluator = CreateEvaluator();
    mCurrentStack = nullptr;
    if (cloneSource != nullptr && cloneSource->Is(StaticClassId())) {
        const auto* source = static_cast<const FbxScene*>(cloneSource);
        if (mLightSettings != nullptr && source->mLightSettings != nullptr) *mLightSettings = *source->mLightSettings;
        if (mCameraSettings != nullptr && source->mCameraSettings != nullptr) {
            *mCameraSettings = *source->mCameraSettings;
        }
        FbxGlobalSettings* settings = GetGlobalSettings();
        const FbxGlobalSettings* sourceSettings = source->GetGlobalSettings();
        if (settings != nullptr && sourceSettings != nullptr) settings->Copy(*sourceSettings);
    }
}

FbxObject& FbxScene::Copy(const FbxObject& other)
{
    if (&other == this || !other.Is(StaticClassId()) || !IsSameClass(other)) return *this;
    FbxDocument::Copy(other);
    auto& source = const_cast<FbxScene&>(static_cast<const FbxScene&>(other));
    if (mLightSettings != nullptr && source.mLightSettings != nullptr) *mLightSettings = *source.mLightSettings;
    if (mCameraSettings != nullptr && source.mCameraSettings != nullptr) *mCameraSettings = *source.mCameraSettings;
    FbxGlobalSettings* settings = GetGlobalSettings();
    const FbxGlobalSettings* sourceSettings = source.GetGlobalSettings();
    if (settings != nullptr && sourceSettings != nullptr) settings->Copy(*sourceSettings);
    ReleaseNamedObjectMaps();
    for (int32_t i = 0; i < source.mNamedMaps.GetCount(); ++i) {
        const char* key = nullptr;
        auto* record = static_cast<FbxSceneNamedObjectMap*>(source.mNamedMaps.GetAt(i, &key));
        if (record == nullptr) continue;
        if (mNamedMaps.Add(key, record) != nullptr) ++record->refCount;
    }
    return *this;
}

void FbxScene::CreateSettings()
{
    ReleaseSettings();
    if (void* block = MemAllocate(sizeof(FbxSceneLightSettings))) mLightSettings = new (block) FbxSceneLightSettings;
    if (void* block = MemAllocate(sizeof(FbxSceneCameraSettings))) {
        mCameraSettings = new (block) FbxSceneCameraSettings(GetManager(), this);
    }
}

FbxObject* FbxScene::CreateEvaluator()
{
    FbxManager* manager = GetManager();
    if (manager == nullptr) return nullptr;
    return manager->CreateObject(FbxAnimEvalClassic::StaticClassId(), "FbxSdkSceneEvaluator", this, nullptr);
}

void FbxScene::ReleaseSettings()
{
    if (mLightSettings != nullptr) {
        mLightSettings->~FbxSceneLightSettings();
        MemRelease(mLightSettings);
        mLightSettings = nullptr;
    }
    if (mCameraSettings != nullptr) {
        mCameraSettings->~FbxSceneCameraSettings();
        MemRelease(mCameraSettings);
        mCameraSettings = nullptr;
    }
}

void FbxScene::DestroySourcesBounded()
{
    // Each pass must shrink the source list: a source whose destruction leaves it connected (or that comes back)
    // is cut loose instead, so the loop ends after at most two passes per source.
    FbxObjectProperty& root = RootProperty();
    while (root.GetSrcObjectCount() > 0) {
        const int32_t before = root.GetSrcObjectCount();
        FbxObject* first = root.GetSrcObject(0);
        if (first == nullptr) {
            root.DisconnectAllSrcObject();
            break;
        }
        if (first == mRootNode) mRootNode = nullptr;
        if (first == mEvaluator) mEvaluator = nullptr;
        if (first == mCurrentStack) mCurrentStack = nullptr;
        first->Destroy(true);
        if (root.GetSrcObjectCount() >= before && root.GetSrcObject(0) == first) root.DisconnectSrcObject(first);
    }
}

FbxObject* FbxScene::Clone(int32_t, FbxObject* container, void* cloneSet) const
{
    FbxManager* manager = GetManager();
    if (manager == nullptr) return nullptr;
    FbxObject* created = manager->CreateObject(StaticClassId(), GetName(), nullptr, nullptr);
    if (created == nullptr || !created->Is(StaticClassId())) {
        if (created != nullptr) created->Destroy();
        return nullptr;
    }
    auto* clone = static_cast<FbxScene*>(created);
    clone->Copy(*this);
    // The clone's root node is the clone of this scene's root node, not the one its constructor made.
    if (clone->mRootNode != nullptr) {
        FbxNode* ownRoot = clone->mRootNode;
        clone->mRootNode = nullptr;
        ownRoot->Destroy();
    }
    FbxCloneManager::CloneSet ownSet;
    FbxCloneManager::CloneSet& set = cloneSet != nullptr ? *static_cast<FbxCloneManager::CloneSet*>(cloneSet) : ownSet;
    const FbxCloneSetEntry entry(FbxCloneManager::kConnectToClone, 0, 0);
    const FbxObject* ownSettings = GetGlobalSettings();
    std::vector<const FbxObject*> owned;
    std::vector<FbxObject*> characters;
    const FbxObjectProperty& root = RootProperty();
    const int32_t count = root.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        const FbxObject* object = root.GetSrcObject(i);
        if (object == nullptr || object == ownSettings) continue;
        // Deformers, clusters and shapes are cloned with what owns them, never as objects of their own.
        bool dependent = false;
        const int32_t owners = object->RootProperty().GetDstObjectCount();
        for (int32_t o = 0; o < owners && !dependent; ++o) {
            dependent = FbxCloneManager::IsOwnedDependent(object, object->RootProperty().GetDstObject(o));
        }
        if (dependent) {
            owned.push_back(object);
        } else {
            FbxCloneManager::GatherCharacterObjects(object, characters);
        }
        FbxCloneManager::AddDependents(set, object, entry, nullptr, FbxCloneManager::kMaxDepth);
        FbxCloneManager::Insert(set, object, entry);
    }
    for (const FbxObject* object : owned) set.erase(const_cast<FbxObject*>(object));
    for (FbxObject* character : characters) {
        FbxCloneManager::AddDependents(set, character, entry, nullptr, FbxCloneManager::kMaxDepth);
        FbxCloneManager::Insert(set, character, entry);
    }
    if (!FbxCloneManager::Clone(set, clone)) {
        clone->Destroy(true);
        return nullptr;
    }
    // Parts cloned by their owners (blend-shape channels, clusters, shapes) are recorded to keep their sources as
    // they were; in a whole-scene clone those sources are cloned too (a channel's curve node, a cluster's link),
    // and the copy must reach the clones, or the scene clone loses its morph animation and links.
    bool reconnect = false;
    for (auto& item : set) {
        FbxCloneSetEntry& part = item.second;
        if (part.clone == nullptr || (part.sourcePolicy & FbxCloneManager::kConnectToClone) != 0) continue;
        part.sourcePolicy |= FbxCloneManager::kConnectToClone;
        part.propertyConnectionsDone = false;
        reconnect = true;
    }
    // Everything is cloned already: the second pass only makes the connections of the parts reset above.
    if (reconnect) FbxCloneManager::Clone(set, clone);
    if (container != nullptr) container->RootProperty().ConnectSrcObject(clone);
    FbxObject* newRoot = clone->RootProperty().FindSrcObject("RootNode");
    const bool isNode = newRoot != nullptr && newRoot->Is(FbxNode::StaticClassId());
    clone->mRootNode = isNode ? static_cast<FbxNode*>(newRoot) : nullptr;
    // The parts cloned with their owners (clusters, shapes) were connected to the originals of their sources (a
    // cluster's link node): within the cloned scene they take the clones, so the clone stands on its own and its
    // destruction never reaches the original's nodes.
    for (auto& [original, cloneEntry] : set) {
        if (original == nullptr || cloneEntry.clone == nullptr) continue;
        FbxObjectProperty cloneRoot = cloneEntry.clone->RootProperty();
        const FbxObjectProperty& originalRoot = original->RootProperty();
        for (int32_t i = 0; i < originalRoot.GetSrcObjectCount(); ++i) {
            FbxObject* source = originalRoot.GetSrcObject(i);
            const auto found = set.find(source);
            if (found == set.end() || found->second.clone == nullptr || !cloneRoot.IsConnectedSrcObject(source))
                continue;
            cloneRoot.DisconnectSrcObject(source);
            if (!cloneRoot.IsConnectedSrcObject(found->second.clone)) cloneRoot.ConnectSrcObject(found->second.clone);
        }
    }
    return clone;
}

void FbxScene::DestroyUnsharedThumbnail()
{
    // The scene's thumbnail goes with it unless something else still uses it.
    FbxDocumentInfo* info = GetDocumentInfo();
    FbxObject* thumbnail = info != nullptr ? info->SceneThumbnailObject() : nullptr;
    if (thumbnail == nullptr) return;
    const FbxObjectProperty& root = thumbnail->RootProperty();
    const int32_t connections = root.GetSrcCount() + root.GetDstCount();
    if (connections <= 1) {
        info->SetSceneThumbnail(nullptr);
        thumbnail->Destroy();
    }
}

void FbxScene::Teardown(bool recursive)
{
    mEvaluator = nullptr;
    mCurrentStack = nullptr;
    ReleaseSettings();
    ReleaseNamedObjectMaps();
    DestroyUnsharedThumbnail();
    if (recursive) DestroySourcesBounded();
    mRootNode = nullptr;
    FbxDocument::Teardown(recursive);
}

FbxGlobalSettings* FbxScene::GetGlobalSettings() const
{
    return static_cast<FbxGlobalSettings*>(FbxSceneObjectAt(*this, FbxGlobalSettings::StaticClassId(), 0));
}

bool FbxScene::Clear()
{
    ResetToEmpty();
    return true;
}

FbxObject* FbxScene::GetCurrentAnimStack()
{
    if (mCurrentStack != nullptr) return mCurrentStack;
    const FbxClassHandle stackClass = ClassOf(FbxClassRow::AnimStack);
    const int32_t count = FbxSceneObjectCount(*this, stackClass);
    if (count > 1) {
        if (ActiveAnimStackName.IsValid()) {
            const FbxText name = ActiveAnimStackName.GetText();
            mCurrentStack = FbxSceneFindObject(*this, stackClass, name.GetCString());
        }
    }
    if (mCurrentStack == nullptr) mCurrentStack = FbxSceneObjectAt(*this, stackClass, 0);
    return mCurrentStack;
}

void FbxScene::SelectAnimStack(FbxObject* stack)
{
    if (stack == mCurrentStack) return;
    mCurrentStack = stack;
    if (mEvaluator != nullptr && mEvaluator->Is(FbxAnimEvaluator::StaticClassId())) {
        static_cast<FbxAnimEvaluator*>(mEvaluator)->ClearEvaluationCache();
    }
}

FbxSceneNamedObjectMap* FbxScene::AddNamedObjectMap(const char* name)
{
    if (name == nullptr) return nullptr;
    auto* record = new FbxSceneNamedObjectMap;
    if (record == nullptr) return nullptr;
    record->refCount = 1;
    if (mNamedMaps.Add(name, record) == nullptr) {
        delete record;
        return nullptr;
    }
    return record;
}

FbxSceneNamedObjectMap* FbxScene::FindNamedObjectMap(const char* name)
{
    if (name == nullptr) return nullptr;
    return static_cast<FbxSceneNamedObjectMap*>(mNamedMaps.Find(name));
}

void FbxScene::ReleaseNamedObjectMaps()
{
    // This scene gives up its share of every record and forgets them all: a record another scene still holds
    // stays alive there, and a second release here cannot take that scene's share too.
    for (int32_t index = 0; index < mNamedMaps.GetCount(); ++index) {
        auto* record = static_cast<FbxSceneNamedObjectMap*>(mNamedMaps.GetAt(index));
        if (record != nullptr && --record->refCount <= 0) delete record;
    }
    mNamedMaps.Clear();
}

FbxClassHandle FbxScene::NodeAttributeClassOfType(int32_t type)
{
    static constexpr FbxClassRow kRows[] = {
            FbxClassRow::NodeAttribute,  FbxClassRow::Null,         FbxClassRow::Marker,
            FbxClassRow::Skeleton,       FbxClassRow::Mesh,         FbxClassRow::Nurbs,
            FbxClassRow::Patch,          FbxClassRow::Camera,       FbxClassRow::CameraStereo,
            FbxClassRow::CameraSwitcher, FbxClassRow::Light,        FbxClassRow::OpticalReference,
            FbxClassRow::Marker,         FbxClassRow::NurbsCurve,   FbxClassRow::TrimNurbsSurface,
            FbxClassRow::Boundary,       FbxClassRow::NurbsSurface, FbxClassRow::Shape,
            FbxClassRow::LODGroup,       FbxClassRow::SubDiv,       FbxClassRow::CachedEffect,
            FbxClassRow::Line,
    };
    if (type < 0 || type >= static_cast<int32_t>(sizeof(kRows) / sizeof(kRows[0]))) {
        return ClassOf(FbxClassRow::NodeAttribute);
    }
    return ClassOf(kRows[type]);
}

void FbxScene::DestroyWithContent()
{
    // Collect the scene and everything reachable through source connections, each object once (a visited set
    // stops loops of documents); sub-scenes join the same collection instead of a recursive call.
    // The settings go first: the camera settings destroy their switcher, which may be one of the scene's objects.
    ReleaseSettings();
    ReleaseNamedObjectMaps();
    DestroyUnsharedThumbnail();
    std::vector<FbxObject*> collected;
    FbxPointerMap seen(64);
    collected.push_back(this);
    seen.Add(this, 1);
    for (size_t at = 0; at < collected.size(); ++at) {
        FbxObject* object = collected[at];
        const FbxObjectProperty& root = object->RootProperty();
        for (int32_t i = 0; i < root.GetSrcObjectCount(); ++i) {
            FbxObject* source = root.GetSrcObject(i);
            if (source == nullptr) continue;
            int32_t found = -1;
            seen.Find(source, &found);
            if (found >= 0) continue;
            seen.Add(source, 1);
            collected.push_back(source);
        }
    }
    // Cut every connection first, so no destruction reaches another collected object.
    for (FbxObject* object : collected) {
        object->RootProperty().DisconnectAllSrc();
        object->RootProperty().DisconnectAllDst();
        for (FbxObjectPropertyIterator it(object); it.IsValid(); it.Next()) {
            FbxObjectProperty property = it.Current();
            property.DisconnectAllSrc();
            property.DisconnectAllDst();
        }
    }
    mRootNode = nullptr;
    mEvaluator = nullptr;
    mCurrentStack = nullptr;
    for (size_t at = collected.size(); at-- > 1;) collected[at]->Destroy(false);
    Destroy(false);
}

// ---- time warps of the takes ----

const FbxScene::TimeWarpSet* FbxScene::FindTimeWarpSet(const char* takeName) const
{
    const auto found = mTimeWarpSets.find(takeName != nullptr ? takeName : "");
    return found != mTimeWarpSets.end() ? &found->second : nullptr;
}

FbxScene::TimeWarpSet& FbxScene::GetOrAddTimeWarpSet(const char* takeName)
{
    return mTimeWarpSets[takeName != nullptr ? takeName : ""];
}

} // namespace Tessarine::fbx
