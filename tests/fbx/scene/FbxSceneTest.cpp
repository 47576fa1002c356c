#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/FbxTestClass.h"
#include "support/FbxSceneFixtures.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneServices.h"

using namespace Tessarine::fbx;

namespace {

// Installs stand-in creation routines for the classes a scene makes or holds whose own classes are not installed,
// and removes them again; classes installed for real are left alone.
class SceneCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        Install<FbxClassRow::GlobalSettings>();
        Install<FbxClassRow::AnimStack>();
        Install<FbxClassRow::Texture>();
        Install<FbxClassRow::SurfaceMaterial>();
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        for (FbxClassRow row : installed) FbxSetRegisteredClassAllocator(row, nullptr);
    }
    template <FbxClassRow Row>
    void Install()
    {
        if (FbxRegisteredClassAllocator(Row) != nullptr) return;
        FbxSetRegisteredClassAllocator(Row, &FbxObject::AllocateObject<FbxTestStandIn<Row>>);
        installed.push_back(Row);
    }
    FbxObject* Make(FbxClassRow row, const char* name, FbxObject* container)
    {
        return manager->CreateObject(FbxRegisteredClassId(row), name, container);
    }
    std::vector<const char*> SourceNames(const FbxObject& object)
    {
        std::vector<const char*> names;
        for (int32_t i = 0; i < object.RootProperty().GetSrcObjectCount(); ++i) {
            names.push_back(object.RootProperty().GetSrcObject(i)->GetName());
        }
        return names;
    }

    FbxManager* manager = nullptr;
    std::vector<FbxClassRow> installed;
};

// Memory handlers that keep every released block, filled with a pattern, instead of freeing it: a write into an
// object after its release shows as a block whose pattern changed. Blocks allocated before the handlers were
// installed go back to the default handlers.
struct SceneQuarantine {
    static inline std::unordered_map<void*, size_t> live;
    static inline std::vector<std::pair<unsigned char*, size_t>> released;
    static constexpr unsigned char kPattern = 0xA5;

    static void* Allocate(size_t size)
    {
        void* block = std::malloc(size ? size : 1);
        if (block) live[block] = size;
        return block;
    }
    static void* AllocateZeroed(size_t count, size_t size)
    {
        if (size != 0 && count > SIZE_MAX / size) return nullptr;
        void* block = Allocate(count * size);
        if (block) std::memset(block, 0, count * size);
        return block;
    }
    static void Release(void* block)
    {
        if (!block) return;
        const auto found = live.find(block);
        if (found == live.end()) return MemDefaultRelease(block);
        std::memset(block, kPattern, found->second);
        released.emplace_back(static_cast<unsigned char*>(block), found->second);
        live.erase(found);
    }
    static void* Reallocate(void* block, size_t size)
    {
        if (!block) return Allocate(size);
        const auto found = live.find(block);
        if (found == live.end()) return MemDefaultReallocate(block, size);
        void* moved = Allocate(size);
        if (!moved) return nullptr;
        std::memcpy(moved, block, std::min(size, found->second));
        Release(block);
        return moved;
    }
    SceneQuarantine()
    {
        MemSetAllocateHandler(&Allocate);
        MemSetAllocateZeroedHandler(&AllocateZeroed);
        MemSetReallocateHandler(&Reallocate);
        MemSetReleaseHandler(&Release);
    }
    // Puts the default handlers back; answers how many released blocks were written after their release.
    int Finish()
    {
        MemSetAllocateHandler(MemGetDefaultAllocateHandler());
        MemSetAllocateZeroedHandler(MemGetDefaultAllocateZeroedHandler());
        MemSetReallocateHandler(MemGetDefaultReallocateHandler());
        MemSetReleaseHandler(MemGetDefaultReleaseHandler());
        int written = 0;
        for (const auto& [block, size] : released) {
            for (size_t i = 0; i < size; ++i) {
                if (block[i] != kPattern) {
                    ++written;
                    break;
                }
            }
            std::free(block);
        }
        released.clear();
        // Blocks still live stay with their owners, which release them through the default handler (free).
        live.clear();
        return written;
    }
};

TEST_F(SceneCase, ManagerTeardownNeverWritesObjectsTheScenesFreed)
{
    // While the manager destroys its documents, each scene destroys objects of its own (producer cameras and their
    // nodes, its thumbnail); those wait for removal from the manager's lists and must not be touched again.
    SceneQuarantine quarantine;
    FbxManager* other = FbxManager::Create();
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(FbxScene::Create(other, "quarantined"), nullptr);
    // Holes in the object list make the manager close them up when the pending removals are applied.
    for (int i = 0; i < 4; ++i) FbxObject::Create(other, "gone")->Destroy();
    const int objects = other->ObjectCount();
    other->Destroy();
    EXPECT_EQ(quarantine.Finish(), 0) << objects << " objects";
}

TEST_F(SceneCase, NewSceneHoldsRootNodeThenGlobalSettings)
{
    FbxScene* scene = FbxScene::Create(manager, "Main");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->GetClassId().Is(FbxScene::StaticClassId()));
    EXPECT_STREQ(scene->GetName(), "Main");
    EXPECT_TRUE(scene->GetObjectFlags(FbxObject::FlagPropertyNotify));

    // Creation order is connection order: the root node first, then the global settings and the evaluator.
    const std::vector<const char*> names = SourceNames(*scene);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0], "RootNode");
    EXPECT_STREQ(names[1], "GlobalSettings");
    EXPECT_STREQ(names[2], "FbxSdkSceneEvaluator");
    ASSERT_NE(scene->GetAnimationEvaluator(), nullptr);
    EXPECT_STREQ(scene->GetAnimationEvaluator()->GetName(), "FbxSdkSceneEvaluator");

    ASSERT_NE(scene->GetRootNode(), nullptr);
    EXPECT_TRUE(scene->GetRootNode()->Is(FbxRegisteredClassId(FbxClassRow::Node)));
    EXPECT_TRUE(scene->RootProperty().IsConnectedSrcObject(scene->GetRootNode()));
    EXPECT_EQ(scene->FindNodeByName("RootNode"), scene->GetRootNode());
    EXPECT_EQ(scene->GetNodeCount(), 1);
    ASSERT_NE(scene->GetGlobalSettings(), nullptr);
    EXPECT_STREQ(scene->GetGlobalSettings()->GetName(), "GlobalSettings");
    EXPECT_EQ(scene->GetCurrentAnimStack(), nullptr);
    ASSERT_NE(scene->GetLightSettings(), nullptr);
    ASSERT_NE(scene->GetCameraSettings(), nullptr);
    EXPECT_STREQ(scene->GetCameraSettings()->GetDefaultCamera(), "Producer Perspective");
    // The document part: "SourceObject" and "ActiveAnimStackName", no properties of the scene's own.
    EXPECT_TRUE(scene->FindProperty("SourceObject").IsValid());
    EXPECT_TRUE(scene->ActiveAnimStackName.IsValid());
    EXPECT_NE(scene->GetDocumentInfo(), nullptr);

    // Through a container: the scene becomes its source; without a container object nothing is made.
    FbxObject* holder = FbxObject::Create(manager, "Holder");
    FbxScene* inner = FbxScene::CreateIn(holder, "Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(holder->RootProperty().IsConnectedSrcObject(inner));
    EXPECT_EQ(FbxScene::CreateIn(nullptr, "None"), nullptr);
    EXPECT_EQ(FbxScene::Create(nullptr, "None"), nullptr);

    // A destroyed evaluator leaves the scene without one rather than with a freed one.
    scene->GetAnimationEvaluator()->Destroy();
    EXPECT_EQ(scene->GetAnimationEvaluator(), nullptr);
}

TEST_F(SceneCase, NodeAttributeClassOfTypeTable)
{
    const struct {
        int32_t type;
        FbxClassRow row;
    } rows[] = {{0, FbxClassRow::NodeAttribute},
                {1, FbxClassRow::Null},
                {2, FbxClassRow::Marker},
                {3, FbxClassRow::Skeleton},
                {7, FbxClassRow::Camera},
                {8, FbxClassRow::CameraStereo},
                {9, FbxClassRow::CameraSwitcher},
                {10, FbxClassRow::Light},
                {12, FbxClassRow::Marker},
                {21, FbxClassRow::Line},
                {22, FbxClassRow::NodeAttribute},
                {-1, FbxClassRow::NodeAttribute},
                {INT32_MIN, FbxClassRow::NodeAttribute}};
    for (const auto& row : rows) {
        EXPECT_TRUE(FbxScene::NodeAttributeClassOfType(row.type) == FbxRegisteredClassId(row.row)) << row.type;
    }
}

TEST_F(SceneCase, ResetToEmptyKeepsRootAndMakesFreshSettings)
{
    FbxScene* scene = FbxScene::Create(manager, "Reset");
    FbxObject* root = scene->GetRootNode();
    Make(FbxClassRow::Node, "Extra", scene);
    Make(FbxClassRow::Texture, "Tex", scene);
    FbxObject* plain = FbxObject::Create(manager, "Plain");
    scene->RootProperty().ConnectSrcObject(plain);
    // Clearing the evaluation caches reaches the manager's default evaluator, made on first use.
    ASSERT_NE(manager->GetDefaultEvaluator(), nullptr);
    const int objectsBefore = manager->ObjectCount();

    scene->GetLightSettings()->SetShadowIntensity(7.0);
    scene->ResetToEmpty();
    EXPECT_NE(scene->GetLightSettings()->GetShadowIntensity(), 7.0);
    // The root node and the evaluator are reconnected, then fresh settings.
    const std::vector<const char*> names = SourceNames(*scene);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0], "RootNode");
    EXPECT_STREQ(names[1], "FbxSdkSceneEvaluator");
    EXPECT_STREQ(names[2], "GlobalSettings");
    EXPECT_EQ(scene->GetRootNode(), root);
    EXPECT_EQ(scene->GetTextureCount(), 0);
    EXPECT_EQ(scene->FindNodeByName("Extra"), nullptr);
    ASSERT_NE(scene->GetGlobalSettings(), nullptr);
    // Extra, Tex, Plain and the old settings are destroyed; one new settings object exists.
    EXPECT_EQ(manager->ObjectCount(), objectsBefore - 3);
}

TEST_F(SceneCase, TypedQueriesAndCurrentStack)
{
    FbxScene* scene = FbxScene::Create(manager, "Typed");
    Make(FbxClassRow::Texture, "t1", scene);
    FbxObject* t2 = Make(FbxClassRow::Texture, "t2", scene);
    FbxObject* m1 = Make(FbxClassRow::SurfaceMaterial, "m1", scene);
    FbxObject* loose = Make(FbxClassRow::Texture, "loose", nullptr);
    EXPECT_EQ(scene->GetTextureCount(), 2);
    EXPECT_EQ(scene->GetTexture(1), t2);
    EXPECT_EQ(scene->GetTexture(2), nullptr);
    EXPECT_EQ(scene->GetTexture(-1), nullptr);
    EXPECT_EQ(scene->GetTexture("t2"), t2);
    EXPECT_EQ(scene->GetTexture("T2"), nullptr);
    EXPECT_EQ(scene->GetTexture("loose"), nullptr);
    EXPECT_EQ(scene->GetMaterial("m1"), m1);
    EXPECT_EQ(scene->GetMaterialCount(), 1);
    EXPECT_EQ(scene->GetPoseCount(), 0);
    EXPECT_EQ(scene->GetPose(0), nullptr);

    EXPECT_TRUE(FbxSceneAddObject(*scene, loose));
    FbxDynArray<FbxObject*> textures;
    ASSERT_TRUE(FbxSceneFillObjectArray(*scene, FbxRegisteredClassId(FbxClassRow::Texture), textures));
    ASSERT_EQ(textures.GetCount(), 3);
    EXPECT_EQ(textures[2], loose);
    EXPECT_TRUE(FbxSceneRemoveObject(*scene, loose));
    EXPECT_EQ(scene->GetTextureCount(), 2);
    EXPECT_FALSE(scene->AddNode(t2)); // not a node

    // Animation stacks: the first while no name picks another; a selected stack stays until reset.
    EXPECT_EQ(scene->GetCurrentAnimStack(), nullptr);
    FbxObject* s1 = Make(FbxClassRow::AnimStack, "Take1", scene);
    FbxObject* s2 = Make(FbxClassRow::AnimStack, "Take2", scene);
    EXPECT_EQ(scene->GetAnimStackCount(), 2);
    EXPECT_EQ(scene->GetCurrentAnimStack(), s1);
    scene->SelectAnimStack(nullptr);
    scene->ActiveAnimStackName.SetText("Take2");
    EXPECT_EQ(scene->GetCurrentAnimStack(), s2);
    scene->SelectAnimStack(nullptr);
    scene->ActiveAnimStackName.SetText("Nothing");
    EXPECT_EQ(scene->GetCurrentAnimStack(), s1);
    scene->SelectAnimStack(s2);
    EXPECT_EQ(scene->GetCurrentAnimStack(), s2);
    scene->ResetToEmpty();
    EXPECT_EQ(scene->GetCurrentAnimStack(), nullptr);
}

TEST_F(SceneCase, CopySharesNamedObjectMaps)
{
    FbxScene* a = FbxScene::Create(manager, "A");
    FbxScene* b = FbxScene::Create(manager, "B");
    FbxSceneNamedObjectMap* record = a->AddNamedObjectMap("Model");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(a->FindNamedObjectMap("model"), record); // case-insensitive names
    b->AddNamedObjectMap("Old");
    a->GetLightSettings()->SetShadowIntensity(42.0);
    a->GetCameraSettings()->SetDefaultViewingMode(2);
    a->GetGlobalSettings()->WriteCustomFrameRate(48.0);
    b->Copy(*a);
    EXPECT_EQ(b->GetLightSettings()->GetShadowIntensity(), 42.0);
    EXPECT_EQ(b->GetCameraSettings()->GetDefaultViewingMode(), 2);
    double rate = 0.0;
    b->GetGlobalSettings()->CustomFrameRate.Get(rate);
    EXPECT_EQ(rate, 48.0);
    EXPECT_EQ(b->FindNamedObjectMap("Old"), nullptr);
    EXPECT_EQ(b->FindNamedObjectMap("Model"), record);
    EXPECT_EQ(record->refCount, 2);
    a->Destroy();
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(b->FindNamedObjectMap("Model"), record);
    // Releasing twice gives up this scene's share once: the other holder keeps the record.
    FbxScene* c = FbxScene::Create(manager, "C");
    c->Copy(*b);
    EXPECT_EQ(record->refCount, 2);
    c->ReleaseNamedObjectMaps();
    c->ReleaseNamedObjectMaps();
    EXPECT_EQ(c->FindNamedObjectMap("Model"), nullptr);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(b->FindNamedObjectMap("Model"), record);
    // Another class copies nothing.
    FbxObject* plain = FbxObject::Create(manager, "Plain");
    EXPECT_EQ(&b->Copy(*plain), b);
    EXPECT_EQ(b->GetNamedObjectMapCount(), 1);
}

TEST_F(SceneCase, DependencyOrderOnDeepChainAndLoop)
{
    FbxScene* scene = FbxScene::Create(manager, "Deps");
    // head -> c1 -> c2 -> ... : each link makes the next object receive a connection from the previous one.
    constexpr int kDepth = 100000;
    std::vector<FbxObject*> chain;
    chain.reserve(kDepth);
    chain.push_back(FbxObject::CreateIn(scene, "head"));
    for (int i = 1; i < kDepth; ++i) {
        FbxObject* next = FbxObject::Create(manager, "link");
        ASSERT_TRUE(next->RootProperty().ConnectSrcObject(chain.back()));
        chain.push_back(next);
    }
    FbxDynArray<FbxObject*> order;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(scene->CollectDependencyOrder(order));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // The scene, its root node, settings and evaluator, then the chain in order.
    ASSERT_EQ(order.GetCount(), kDepth + 4);
    EXPECT_EQ(order[0], scene);
    int32_t head = order.Find(chain[0]);
    ASSERT_GE(head, 0);
    for (int i = 1; i < kDepth; i += 9973) EXPECT_EQ(order[head + i], chain[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(order[head + kDepth - 1], chain.back());

    // A loop a -> b -> c -> a ends, each object emitted once.
    FbxScene* looped = FbxScene::Create(manager, "Loop");
    FbxObject* a = FbxObject::CreateIn(looped, "a");
    FbxObject* b = FbxObject::Create(manager, "b");
    FbxObject* c = FbxObject::Create(manager, "c");
    b->RootProperty().ConnectSrcObject(a);
    c->RootProperty().ConnectSrcObject(b);
    a->RootProperty().ConnectSrcObject(c);
    FbxDynArray<FbxObject*> loopOrder;
    ASSERT_TRUE(looped->CollectDependencyOrder(loopOrder));
    for (FbxObject* object : {static_cast<FbxObject*>(looped), a, b, c}) {
        int32_t seen = 0;
        for (FbxObject* entry : loopOrder) seen += entry == object ? 1 : 0;
        EXPECT_EQ(seen, 1) << object->GetName();
    }
}

TEST_F(SceneCase, DependencyOrderCutsSourcesFromOutside)
{
    // x, held by another scene, feeds a scene object and receives from y: x is not emitted and its link cut.
    FbxScene* scene = FbxScene::Create(manager, "Cut");
    FbxObject* member = FbxObject::CreateIn(scene, "member");
    FbxScene* elsewhere = FbxScene::Create(manager, "Elsewhere");
    FbxObject* x = FbxObject::CreateIn(elsewhere, "x");
    FbxObject* y = FbxObject::CreateIn(elsewhere, "y");
    x->RootProperty().ConnectSrcObject(y);
    member->RootProperty().ConnectSrcObject(x);
    ASSERT_FALSE(scene->RootProperty().IsConnectedSrcObject(x));
    FbxDynArray<FbxObject*> order;
    ASSERT_TRUE(scene->CollectDependencyOrder(order));
    EXPECT_EQ(order.Find(x), -1);
    EXPECT_EQ(order.Find(y), -1);
    EXPECT_GE(order.Find(member), 0);
    EXPECT_FALSE(member->RootProperty().IsConnectedSrcObject(x));
    EXPECT_TRUE(x->RootProperty().IsConnectedSrcObject(y));
}

TEST_F(SceneCase, DestroyWithContentEndsOnLoopOfScenes)
{
    FbxScene* outer = FbxScene::Create(manager, "Outer");
    FbxScene* inner = FbxScene::CreateIn(outer, "Inner");
    ASSERT_NE(inner, nullptr);
    // The inner scene holds the outer one: a loop of documents.
    ASSERT_TRUE(inner->RootProperty().ConnectSrcObject(outer));
    FbxObject::CreateIn(inner, "payload");
    FbxObject* bystander = FbxObject::Create(manager, "Bystander");
    outer->DestroyWithContent();
    bool payload = false;
    for (int i = 0; i < manager->ObjectCount(); ++i)
        payload |= std::strcmp(manager->ObjectAt(i)->GetName(), "payload") == 0;
    EXPECT_FALSE(payload);
    // Both scenes are gone; the manager's three libraries remain.
    EXPECT_EQ(manager->DocumentCount(), 3);
    for (int i = 0; i < manager->DocumentCount(); ++i) {
        EXPECT_NE(manager->DocumentAt(i), outer);
        EXPECT_NE(manager->DocumentAt(i), inner);
    }
    EXPECT_STREQ(bystander->GetName(), "Bystander");
    bool found = false;
    for (int i = 0; i < manager->ObjectCount(); ++i) found |= manager->ObjectAt(i) == bystander;
    EXPECT_TRUE(found);
}

TEST_F(SceneCase, TeardownDestroysOnlyAnUnsharedThumbnail)
{
    FbxScene* first = FbxScene::Create(manager, "First");
    FbxThumbnail* alone = FbxThumbnail::Create(manager, "Alone");
    first->GetDocumentInfo()->SetSceneThumbnail(alone);
    FbxScene* second = FbxScene::Create(manager, "Second");
    FbxThumbnail* shared = FbxThumbnail::Create(manager, "Shared");
    second->GetDocumentInfo()->SetSceneThumbnail(shared);
    FbxObject* user = FbxObject::Create(manager, "User");
    user->RootProperty().ConnectSrcObject(shared);
    auto alive = [&](const char* name) {
        for (int i = 0; i < manager->ObjectCount(); ++i) {
            if (std::strcmp(manager->ObjectAt(i)->GetName(), name) == 0) return true;
        }
        return false;
    };
    ASSERT_TRUE(alive("Alone"));
    first->Destroy();
    second->Destroy();
    EXPECT_FALSE(alive("Alone"));
    EXPECT_TRUE(alive("Shared"));
    EXPECT_TRUE(user->RootProperty().IsConnectedSrcObject(shared));
    EXPECT_NE(FbxScene::Create(manager, "Third")->Clone(0), nullptr);
}

TEST_F(SceneCase, FixtureScenesOfEveryKind)
{
    for (int k = 0; k < static_cast<int>(TessFbxFixtures::SceneKind::Count); ++k) {
        const auto kind = static_cast<TessFbxFixtures::SceneKind>(k);
        FbxScene* scene = TessFbxFixtures::BuildFixtureScene(manager, kind);
        ASSERT_NE(scene, nullptr) << TessFbxFixtures::SceneKindName(kind);
        EXPECT_STREQ(scene->GetName(), TessFbxFixtures::SceneKindName(kind));
        ASSERT_NE(scene->GetRootNode(), nullptr);
    }
    FbxScene* all = TessFbxFixtures::BuildFixtureScene(manager, TessFbxFixtures::SceneKind::Everything);
    ASSERT_NE(all, nullptr);
    const struct {
        const char* node;
        int32_t attributeType;
    } rows[] = {{"NullChild", 1}, {"Marker", 2},   {"Bone3", 3},     {"Camera", 7},
                {"Stereo", 8},    {"Switcher", 9}, {"SpotLight", 10}};
    for (const auto& row : rows) {
        auto* node = static_cast<FbxNode*>(all->FindNodeByName(row.node));
        ASSERT_NE(node, nullptr) << row.node;
        ASSERT_NE(node->GetNodeAttribute(), nullptr) << row.node;
        EXPECT_EQ(node->GetNodeAttribute()->GetAttributeType(), row.attributeType) << row.node;
        EXPECT_TRUE(node->GetNodeAttribute()->Is(FbxScene::NodeAttributeClassOfType(row.attributeType))) << row.node;
    }
    EXPECT_EQ(all->GetVideoCount(), 1);
    EXPECT_GT(all->GetRootNode()->GetChildCount(), 10);

    // Everything in the scene is in the dependency order, and no connection inside the scene is cut.
    const int32_t sources = all->RootProperty().GetSrcObjectCount();
    FbxDynArray<FbxObject*> order;
    ASSERT_TRUE(all->CollectDependencyOrder(order));
    for (int32_t i = 0; i < sources; ++i) EXPECT_GE(order.Find(all->RootProperty().GetSrcObject(i)), 0) << i;
    // Beyond the scene's own objects only the document information, which the thumbnail feeds, is reached.
    EXPECT_EQ(order.GetCount(), sources + 2);
    EXPECT_GE(order.Find(all->GetDocumentInfo()), 0);
    EXPECT_EQ(all->RootProperty().GetSrcObjectCount(), sources);
    EXPECT_GT(all->GetRootNode()->GetChildCount(), 10);

    all->ResetToEmpty();
    EXPECT_EQ(all->RootProperty().GetSrcObjectCount(), 3);
    EXPECT_EQ(all->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(all->GetCameraSettings()->GetCameraSwitcher(), nullptr);

    // Bulk destruction of a full scene leaves none of its objects behind.
    const int objects = manager->ObjectCount();
    FbxScene* bulk = TessFbxFixtures::BuildFixtureScene(manager, TessFbxFixtures::SceneKind::Everything);
    ASSERT_NE(bulk, nullptr);
    ASSERT_NE(bulk->GetCameraSettings()->GetCameraSwitcher(), nullptr);
    bulk->DestroyWithContent();
    EXPECT_EQ(manager->ObjectCount(), objects);
}

} // namespace
