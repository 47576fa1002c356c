// The evaluator's cache, the implementation matcher, the shading-element tests and the source collector.
#include <gtest/gtest.h>

#include <cstdint>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/evaluation/FbxEvaluationCache.h"
#include "sdk/fbx/evaluation/FbxImplementationMatcher.h"
#include "sdk/fbx/evaluation/FbxSourceCollector.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxLibrary.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxImplementation.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"

using namespace Tessarine::fbx;

namespace {

// Gives each test its own manager and scene. The objects a test creates belong to that manager and
// go with it in TearDown, which is why the tests rarely destroy anything themselves.
struct AnimEvalFixture : ::testing::Test {
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Plays the evaluator's part by marking entries as evaluated by hand, then checks what a new time,
// an invalidation and a reset each do to them. A new time and an invalidation only make entries
// stale; a reset removes them.
TEST_F(AnimEvalFixture, CacheKeepsEntriesAcrossTimesAndFreesThemOnReset)
{
    FbxEvaluationCache cache;
    // INT64_MAX is the time of a cache that has not been given one, and Reset brings it back.
    EXPECT_EQ(cache.GetTime().Get(), INT64_MAX);
    EXPECT_EQ(cache.NodeEntry(nullptr), nullptr);
    EXPECT_EQ(cache.PropertyEntry(FbxObjectProperty()), nullptr);

    FbxNode* node = FbxNode::Create(manager, "node");
    FbxNodeEvalEntry* entry = cache.NodeEntry(node);
    ASSERT_NE(entry, nullptr);
    // Asking for an entry creates it with neutral values but not as valid, so a caller has to test
    // IsValid before using it. The tolerance of 0.0 demands exact identity matrices.
    EXPECT_FALSE(cache.IsValid(*entry));
    EXPECT_EQ(entry->localTranslation.x, 0.0);
    EXPECT_EQ(entry->localScaling.w, 0.0);
    EXPECT_TRUE(entry->globalTransform.IsIdentity(0.0));
    EXPECT_TRUE(entry->localTransform.IsIdentity(0.0));

    FbxPropertyEvalEntry* value = cache.PropertyEntry(node->LclTranslation);
    ASSERT_NE(value, nullptr);
    cache.SetTime(FbxTickTime(10));
    entry->evaluated = true;
    // The stamp is taken after SetTime, because a stamp from an earlier time would not count as
    // current.
    entry->stamp = cache.GetStamp();
    value->evaluated = true;
    EXPECT_TRUE(cache.IsValid(*entry));

    // A new time keeps every entry, invalid; asking again answers the same entries.
    cache.SetTime(FbxTickTime(20));
    EXPECT_EQ(cache.GetTime().Get(), 20);
    EXPECT_FALSE(cache.IsValid(*entry));
    EXPECT_FALSE(cache.IsValid(*value));
    // The pointers are compared, not the contents: an entry's address must survive a change of
    // time, and the counts of 1 show that no second entry was made.
    EXPECT_EQ(cache.NodeEntry(node), entry);
    EXPECT_EQ(cache.PropertyEntry(node->LclTranslation), value);
    EXPECT_EQ(cache.GetNodeEntryCount(), 1);
    EXPECT_EQ(cache.GetPropertyEntryCount(), 1);

    // Invalidation of one entry; a node without an entry is left alone.
    entry->evaluated = true;
    // Makes the entry valid again first, so that the failed check below is the work of
    // InvalidateNode and not left over from the change of time.
    entry->stamp = cache.GetStamp();
    cache.InvalidateNode(node);
    EXPECT_FALSE(cache.IsValid(*entry));
    cache.InvalidateNode(FbxNode::Create(manager, "other"));
    EXPECT_EQ(cache.GetNodeEntryCount(), 1);

    cache.Reset();
    EXPECT_EQ(cache.GetTime().Get(), INT64_MAX);
    EXPECT_EQ(cache.GetNodeEntryCount(), 0);
    EXPECT_EQ(cache.GetPropertyEntryCount(), 0);
    // FindNodeEntry only looks, whereas NodeEntry would create a new entry and hide that the old
    // one is gone.
    EXPECT_EQ(cache.FindNodeEntry(node), nullptr);
    // A node destroyed after a reset leaves nothing to call back into.
    node->Destroy();
}

// A curve node answers for a property in a layer only when it is connected to both. Two curve
// nodes on the same property, each in a different layer, show that the lookup tells the layers
// apart.
TEST_F(AnimEvalFixture, CacheCurveNodeSearchesUntilFoundInTheLayer)
{
    FbxEvaluationCache cache;
    FbxNode* node = FbxNode::CreateIn(scene, "node");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "layer");
    FbxAnimLayer* otherLayer = FbxAnimLayer::CreateIn(scene, "other layer");
    FbxAnimCurveNode* outside = FbxAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    FbxAnimCurveNode* inside = FbxAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    ASSERT_TRUE(node && layer && otherLayer && outside && inside);
    node->LclTranslation.ConnectSrcObject(outside);
    // `outside` now feeds the property but belongs to the other layer, so a search that ignored
    // the layer would wrongly return it.
    otherLayer->RootProperty().ConnectSrcObject(outside);

    // Every curve node outside the layer: null, and nothing remembered.
    EXPECT_EQ(cache.CurveNode(node->LclTranslation, layer), nullptr);
    // CurveNode searches and remembers, while FindCurveNode reports only what is remembered. Null
    // here shows that a failed search is not stored, which lets the later connection be noticed.
    EXPECT_EQ(cache.FindCurveNode(node->LclTranslation, layer), nullptr);
    EXPECT_FALSE(cache.InvalidateProperty(node->LclTranslation));
    EXPECT_EQ(cache.CurveNode(node->LclTranslation, nullptr), nullptr);
    EXPECT_EQ(cache.CurveNode(FbxObjectProperty(), layer), nullptr);

    // A later call searches again and remembers what it finds, per layer.
    node->LclTranslation.ConnectSrcObject(inside);
    // Both connections are needed: the one above makes `inside` a candidate for the property, this
    // one puts it in the layer.
    layer->RootProperty().ConnectSrcObject(inside);
    EXPECT_EQ(cache.CurveNode(node->LclTranslation, layer), inside);
    EXPECT_EQ(cache.FindCurveNode(node->LclTranslation, layer), inside);
    EXPECT_EQ(cache.CurveNode(node->LclTranslation, otherLayer), outside);

    // Invalidating the property forgets both layers' curve nodes; the entry goes with a destroyed curve node.
    FbxPropertyEvalEntry* value = cache.PropertyEntry(node->LclTranslation);
    value->evaluated = true;
    // The result tells whether there was something to forget, so the repeated call a few lines
    // below answers false.
    EXPECT_TRUE(cache.InvalidateProperty(node->LclTranslation));
    EXPECT_FALSE(value->evaluated);
    EXPECT_EQ(cache.FindCurveNode(node->LclTranslation, otherLayer), nullptr);
    EXPECT_FALSE(cache.InvalidateProperty(node->LclTranslation));
    // The curve node has to be remembered again before it is destroyed; otherwise the null that
    // follows would hold even if the cache ignored the destruction.
    EXPECT_EQ(cache.CurveNode(node->LclTranslation, layer), inside);
    inside->Destroy();
    EXPECT_EQ(cache.FindCurveNode(node->LclTranslation, layer), nullptr);
    // The fresh search also fails, since `outside` still feeds the property but is not in this
    // layer.
    EXPECT_EQ(cache.CurveNode(node->LclTranslation, layer), nullptr);
}

// All four texts of the matcher must agree with the implementation; "*" agrees with anything, and
// any other text must be equal, including its case. The row with only "1.0" given fails because
// the implementation's language version is "4.5", although the other three fields accept
// everything.
TEST_F(AnimEvalFixture, ImplementationMatcherTable)
{
    FbxImplementation* implementation = FbxImplementation::Create(manager, "impl");
    ASSERT_NE(implementation, nullptr);
    implementation->Language.Set(FbxText("GLSL"));
    implementation->LanguageVersion.Set(FbxText("4.5"));
    implementation->RenderAPI.Set(FbxText("OpenGL"));
    implementation->RenderAPIVersion.Set(FbxText("4.5"));
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "phong");

    struct Row {
        const char* api;
        const char* apiVersion;
        const char* language;
        const char* languageVersion;
        bool implementationMatches;
    };
    const Row rows[] = {
            {"*", "*", "*", "*", true},
            {"OpenGL", "4.5", "GLSL", "4.5", true},
            {"OpenGL", "*", "GLSL", "*", true},
            {"DirectX", "*", "*", "*", false},
            {"*", "*", "HLSL", "*", false},
            {"*", "*", "*", "1.0", false},
            {"*", "3.3", "*", "*", false},
            {"", "*", "*", "*", false}, // empty is a value, not "any"
            {"opengl", "*", "*", "*", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.api) + "/" + row.apiVersion + "/" + row.language + "/" + row.languageVersion);
        const FbxImplementationMatcher matcher(row.api, row.apiVersion, row.language, row.languageVersion);
        // The calls go through the base type, so the results are those a user gets who knows only
        // FbxObjectMatcher.
        const FbxObjectMatcher& base = matcher;
        EXPECT_EQ(base.Match(implementation), row.implementationMatches);
        EXPECT_EQ(base.NotMatch(implementation), !row.implementationMatches);
        // An object of another class and null are refused by every row, even by the one made of
        // four "*".
        EXPECT_FALSE(base.Match(phong));
        EXPECT_FALSE(base.Match(nullptr));
        EXPECT_TRUE(base.NotMatch(nullptr));
    }
}

// The direct test and the query built for searches must give the same answers: textures, materials
// and lights count, cameras do not.
TEST_F(AnimEvalFixture, ShadingElementsAndTheirCriteria)
{
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "texture");
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "phong");
    FbxLight* light = FbxLight::Create(manager, "light");
    FbxCamera* camera = FbxCamera::Create(manager, "camera");
    ASSERT_TRUE(texture && phong && light && camera);
    EXPECT_TRUE(FbxLibrary::IsShadingElement(texture));
    EXPECT_TRUE(FbxLibrary::IsShadingElement(phong));
    EXPECT_TRUE(FbxLibrary::IsShadingElement(light));
    EXPECT_FALSE(FbxLibrary::IsShadingElement(camera));
    EXPECT_FALSE(FbxLibrary::IsShadingElement(nullptr));

    FbxObjectQuery criteria;
    // Fills the caller's query, which starts out empty; the check for emptiness comes first, so
    // that the matches below are known to come from real criteria.
    FbxLibrary::ShadingElementCriteria(criteria);
    ASSERT_FALSE(criteria.IsEmpty());
    // A query works on property references, so an object is presented by its root property.
    EXPECT_TRUE(criteria.Matches(texture->RootProperty().ToRef()));
    EXPECT_TRUE(criteria.Matches(phong->RootProperty().ToRef()));
    EXPECT_TRUE(criteria.Matches(light->RootProperty().ToRef()));
    EXPECT_FALSE(criteria.Matches(camera->RootProperty().ToRef()));
}

// The depth is the number of connections followed from the start object. It must lie between 1 and
// 255, and other values collect nothing.
TEST_F(AnimEvalFixture, CollectSourceObjectsByDepthOncePerObject)
{
    // a <- b <- d, a <- c <- d (d reachable along two paths), d <- e; f's property feeds one of c's properties;
    // a camera source of a is filtered out by the criteria.
    FbxObject* a = FbxObject::Create(manager, "a");
    FbxObject* b = FbxObject::Create(manager, "b");
    FbxObject* c = FbxObject::Create(manager, "c");
    FbxObject* d = FbxObject::Create(manager, "d");
    FbxObject* e = FbxObject::Create(manager, "e");
    FbxNode* f = FbxNode::Create(manager, "f");
    FbxCamera* camera = FbxCamera::Create(manager, "camera");
    ASSERT_TRUE(a && b && c && d && e && f && camera);
    a->RootProperty().ConnectSrcObject(b);
    a->RootProperty().ConnectSrcObject(c);
    a->RootProperty().ConnectSrcObject(camera);
    b->RootProperty().ConnectSrcObject(d);
    c->RootProperty().ConnectSrcObject(d);
    d->RootProperty().ConnectSrcObject(e);
    // Connects property to property, so `f` can be reached only if the collector also follows the
    // sources of an object's own properties, not just those of its root.
    FbxObjectProperty target =
            FbxObjectProperty::Create(c, FbxDataTypeHandle(FbxDataTypeIndex::Number), "Target");
    ASSERT_TRUE(target.ConnectSrcProperty(f->LclTranslation));

    const FbxObjectQuery notCamera = FbxObjectQuery::Not(FbxObjectQuery::ObjectType(FbxCamera::StaticClassId()));
    const struct {
        int32_t depth;
        // Depth 1 finds b and c, since the camera is filtered out. Depth 2 adds d and f, which
        // makes 4, with d counted once although two paths lead to it. Depth 3 adds e for 5, and
        // greater depths find nothing more.
        int32_t added;
    } rows[] = {{0, 0}, {256, 0}, {-1, 0}, {1, 2}, {2, 4}, {3, 5}, {255, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        // A new set for each row, so the number reported as added must equal the size of the set.
        FbxObjectSet set;
        EXPECT_EQ(CollectSourceObjects(set, a, notCamera, row.depth), row.added);
        EXPECT_EQ(set.GetCount(), row.added);
        EXPECT_EQ(set.Find(camera), nullptr);
        // The start object is not part of its own result.
        EXPECT_EQ(set.Find(a), nullptr);
    }
    FbxObjectSet set;
    EXPECT_EQ(CollectSourceObjects(set, nullptr, notCamera, 5), 0);
    // Objects already in the set are not counted again.
    set.Insert(b);
    // Of the five objects in reach, b is already there, which leaves c, d, e and f.
    EXPECT_EQ(CollectSourceObjects(set, a, notCamera, 255), 4);
    EXPECT_NE(set.Find(f), nullptr);
}

} // namespace
