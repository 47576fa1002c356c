// The Alembic scene import: sample ranges by schema, transforms (local values, world matrices, baked curves),
// materials from shader networks, the import walk (nodes, deformers, cache object, animation stack) and the ".abc"
// reader, on archives built in memory and on the writer's fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AlembicSceneBuilders.h"
#include "sdk/fbx/alembic/FbxAlembicMaterialBuilder.h"
#include "sdk/fbx/alembic/FbxAlembicObjectSampler.h"
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"
#include "sdk/fbx/alembic/FbxAlembicTransform.h"
#include "sdk/fbx/alembic/FbxFileReaderAlembic.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;
using namespace AlembicSceneBuild;

namespace {

// Ticks in one second. The number divides evenly by 24, so frame times at 24 samples per second
// are whole ticks: 46186158000 / 24 = 1924423250.
constexpr int64_t kSceneTicks = 46186158000;

// Uses the importer's own conversion, so that expected times such as 0.1 s are rounded in the same
// way as the imported ones.
int64_t SceneTicks(double seconds) { return AlembicSecondsToTicks(seconds); }

std::string SceneFixture(const char* name) { return TessTest::SourceDir() + "/tests/data/alembic/" + name; }

// Scene members of a class.
std::vector<FbxObject*> SceneMembersOf(FbxScene* scene, FbxClassHandle classId)
{
    // Walks the scene's members in order and leaves out null entries; the result is empty when
    // nothing matches, which the tests use to prove that no object was made.
    std::vector<FbxObject*> out;
    for (int32_t i = 0; i < scene->GetMemberCount(); ++i) {
        FbxObject* member = scene->GetMember(i);
        if (member && member->Is(classId)) out.push_back(member);
    }
    return out;
}

FbxAnimCurve* SceneCurve(FbxNode* node, FbxDouble3Property& property, FbxAnimLayer* layer, const char* channel)
{
    (void)node;
    // The curve is looked up under the property's own name and one channel letter. The last
    // argument is false so that asking does not create a curve; a missing one gives null.
    FbxObject* curve = property.GetCurve(layer, property.GetNameChars(), channel, false);
    return curve ? static_cast<FbxAnimCurve*>(curve) : nullptr;
}

std::string SceneChannelName(FbxDeformer* deformer)
{
    FbxText name;
    // The cast is unchecked, so the deformer has to be a vertex cache deformer. The name it holds,
    // such as "/sheet[P]", is also the key that FindChannel and GetChannelIndex take.
    static_cast<FbxVertexCacheDeformer*>(deformer)->ChannelName.Get(name);
    return name.GetChars();
}

// Gives each test a new manager, an empty scene and an empty archive. Tests fill the archive
// before they open it through a reader core, or leave it empty and read a fixture file instead.
class AlembicSceneImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mManager = FbxManager::Create();
        mScene = FbxScene::Create(mManager, "Scene");
    }
    // Destroying the manager also destroys the scenes and nodes made through it, which is why the
    // tests do not delete the extra scenes they create.
    void TearDown() override { mManager->Destroy(); }

    FbxManager* mManager = nullptr;
    FbxScene* mScene = nullptr;
    // Reader cores take a pointer to this archive. They are locals of the test body, so they are
    // gone before this member is destroyed.
    AlembicArchive mArchive;
};

TEST_F(AlembicSceneImportTest, SampleRangesBySchema)
{
    // The expected end of a uniform range is start plus count times step, one step past the last
    // sample: 10 samples at 1/24 s from 1 s have their last sample at 1 + 9/24 s and end at 1 +
    // 10/24 s.
    AlembicObject& top = mArchive.GetTop();
    const uint32_t at24From1 = mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0 / 24.0, 1.0));
    const uint32_t at24FromHalf = mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0 / 24.0, 0.5));
    const uint32_t acyclic = mArchive.AddTimeSampling(AlembicTimeSampling::Acyclic({0.0, 0.1, 0.5, 1.7}));

    std::vector<MeshSample> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(Cube(1.0f + float(i)));
    AlembicObject* deforming = AddMesh(top, "deforming", ten, at24From1);

    // 48 different angles, 0 to 352.5 degrees, so this transform really changes and can lend its
    // range to the mesh below it.
    std::vector<std::vector<double>> spin;
    for (int i = 0; i < 48; ++i) spin.push_back({7.5 * i});
    AlembicObject* spinner = AddXform(top, "spin", {kRotateYOp}, spin, at24FromHalf);
    AlembicObject* riding = AddMesh(*spinner, "riding", {Cube()});
    AlembicObject* still = AddMesh(top, "still", {Cube()});
    // Both samples hold the same scale, yet the object counts as animated. It also keeps its own
    // two samples and its own end, and does not take the 48 of the spinning parent.
    AlembicObject* constantBelow =
            AddXform(*spinner, "constant_below", {kScaleOp}, {{1, 1, 1}, {1, 1, 1}}, at24FromHalf);
    AlembicObject* stepped = AddMesh(top, "stepped", {Cube(1), Cube(2), Cube(3), Cube(4)}, acyclic);
    // AddMaterial answers the node compound, so the object is fetched by name afterwards.
    AddMaterial(top, "material");
    AlembicObject* material = top.FindChild("material");

    // Times are written in seconds and compared in ticks, which makes the equality checks exact.
    struct Case {
        const AlembicObject* object;
        int count;
        double start;
        double end;
        bool animated;
    };
    const Case cases[] = {
            {deforming, 10, 1.0, 1.0 + 10.0 / 24.0, true},
            // A static mesh takes its count and times from the animated transform above it.
            {riding, 48, 0.5, 0.5 + 48.0 / 24.0, true},
            // One sample on the default sampling: one step (1 s) past its only sample.
            {still, 1, 0.0, 1.0, false},
            {constantBelow, 2, 0.5, 0.5 + 2.0 / 24.0, true},
            // Acyclic sampling ends at its last stored time.
            {stepped, 4, 0.0, 1.7, true},
            {material, 1, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->GetFullName());
        FbxAlembicObjectSampler sampler;
        ASSERT_TRUE(sampler.Create(*c.object));
        EXPECT_EQ(sampler.GetObject(), c.object);
        EXPECT_EQ(sampler.GetSampleCount(), c.count);
        EXPECT_EQ(sampler.GetStartTime().Get(), SceneTicks(c.start));
        EXPECT_EQ(sampler.GetEndTime().Get(), SceneTicks(c.end));
        EXPECT_EQ(sampler.IsAnimated(), c.animated);
    }

    // Property lists: depth first, a compound's properties in its place.
    AlembicObject* listed = AddMesh(top, "listed", {Cube()});
    AlembicProperty& props = listed->GetProperties();
    // Added to the object's top compound after ".geom". Depth first order therefore lists
    // ".selfBnds", which lies inside ".geom", before "after".
    props.AddScalar("after", {AlembicPod::Int32, 1});
    FbxAlembicObjectSampler sampler;
    ASSERT_TRUE(sampler.Create(*listed));
    ASSERT_EQ(sampler.GetScalarPropertyCount(), 2);
    EXPECT_EQ(sampler.GetScalarProperty(0)->GetName(), ".selfBnds");
    EXPECT_EQ(sampler.GetScalarProperty(1)->GetName(), "after");
    ASSERT_EQ(sampler.GetArrayPropertyCount(), 3);
    EXPECT_EQ(sampler.GetArrayProperty(0)->GetName(), "P");
    EXPECT_EQ(sampler.GetArrayProperty(2)->GetName(), ".faceCounts");
    // An index below zero or equal to the count gives null, so callers can probe without a range
    // check of their own.
    EXPECT_EQ(sampler.GetArrayProperty(-1), nullptr);
    EXPECT_EQ(sampler.GetArrayProperty(3), nullptr);
    EXPECT_EQ(sampler.FindScalarProperty("after"), sampler.GetScalarProperty(1));
    EXPECT_EQ(sampler.FindScalarProperty("none"), nullptr);

    // Other schemas get no sampler, and an empty sampler answers its defaults.
    AlembicObject* camera = top.AddChild("camera", AlembicSchemaObjectMetadata(kAlembicCameraSchema));
    FbxAlembicObjectSampler none;
    EXPECT_FALSE(none.Create(*camera));
    EXPECT_EQ(none.GetObject(), nullptr);
    EXPECT_FALSE(none.IsAnimated());
    EXPECT_EQ(none.GetEndTime().Get(), 0);
    EXPECT_EQ(none.GetScalarPropertyCount(), 0);
    EXPECT_EQ(none.GetScalarProperty(0), nullptr);
}

TEST_F(AlembicSceneImportTest, TransformValuesAndWorldMatrices)
{
    AlembicObject& top = mArchive.GetTop();
    AlembicObject* a = AddTranslate(top, "a", 1, 0, 0);
    AlembicObject* b = AddTranslate(*a, "b", 0, 2, 0);
    AlembicObject* leaf = AddMesh(*b, "leaf", {Cube()});
    // Points are row vectors here, so the translation stands in the last matrix row. The mesh has
    // no transform of its own and gets the sum of its parents' moves: (1, 0, 0) + (0, 2, 0) = (1,
    // 2, 0).
    const Imath::M44d world = AlembicGetWorldMatrix(*leaf, 0.0);
    EXPECT_DOUBLE_EQ(world[3][0], 1.0);
    EXPECT_DOUBLE_EQ(world[3][1], 2.0);
    EXPECT_DOUBLE_EQ(world[3][2], 0.0);
    EXPECT_DOUBLE_EQ(world[3][3], 1.0);

    // ops [translate (3, 0, 0), rotateY 90, scale 2]: a point is scaled, turned, then moved.
    AlembicObject* chain = AddXform(top, "chain", {kTranslateOp, kRotateYOp, kScaleOp}, {{3, 0, 0, 90, 2, 2, 2}});
    FbxNode* node = FbxNode::CreateIn(mScene, "chain");
    // The matrix made by the operations has to come apart again into translation, rotation in
    // degrees and scale on the node; the three reads below check each part.
    AlembicApplyLocalTransform(node, chain, 0.0);
    double t[3], r[3], s[3];
    node->LclTranslation.Get(t);
    node->LclRotation.Get(r);
    node->LclScaling.Get(s);
    EXPECT_NEAR(t[0], 3.0, 1e-9);
    EXPECT_NEAR(r[0], 0.0, 1e-9);
    EXPECT_NEAR(r[1], 90.0, 1e-9);
    EXPECT_NEAR(r[2], 0.0, 1e-9);
    for (double v : s) EXPECT_NEAR(v, 2.0, 1e-9);
    Imath::M44d local;
    ASSERT_TRUE(AlembicReadXformMatrix(*chain, 0.0, local));
    // Traced by hand: (1, 0, 0) is scaled to (2, 0, 0), a turn of 90 degrees about Y takes it to
    // (0, 0, -2), and the move gives (3, 0, -2). Any other order of the three steps would land
    // elsewhere.
    const Imath::V3d moved = Imath::V3d(1, 0, 0) * local;
    EXPECT_NEAR(moved.x, 3.0, 1e-9);
    EXPECT_NEAR(moved.z, -2.0, 1e-9);

    // Not a transform, or no node: nothing happens.
    AlembicApplyLocalTransform(node, leaf, 0.0);
    AlembicApplyLocalTransform(nullptr, chain, 0.0);
    node->LclTranslation.Get(t);
    EXPECT_NEAR(t[0], 3.0, 1e-9);
}

TEST_F(AlembicSceneImportTest, BakedCurves)
{
    AlembicObject& top = mArchive.GetTop();
    FbxAnimStack* stack = FbxAnimStack::CreateIn(mScene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(mScene, "BaseLayer");
    // The curves are looked up by layer, so the bake and the lookups below must be given the same
    // one.
    stack->AddMember(layer);

    // 24 samples per second from 1 s, moving along X: 25 keys over [1 s, 2 s], 1/24 s apart.
    const uint32_t at24 = mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0 / 24.0, 1.0));
    // The X value equals the sample index, so a key's value tells which sample it came from.
    std::vector<std::vector<double>> moving;
    for (int i = 0; i < 48; ++i) moving.push_back({double(i), 0.0, 0.0});
    AlembicObject* mover = AddXform(top, "mover", {kTranslateOp}, moving, at24);
    FbxNode* moverNode = FbxNode::CreateIn(mScene, "mover");
    // The archive goes on to sample 47 at almost 3 s, but the bake is limited to [1 s, 2 s]. Both
    // ends count: samples 0 to 24 give 25 keys, the last at exactly 2 s with value 24.
    AlembicBakeTransformCurves(FbxTickTime(kSceneTicks), FbxTickTime(2 * kSceneTicks), mover, moverNode, layer);
    FbxAnimCurve* x = SceneCurve(moverNode, moverNode->LclTranslation, layer, "X");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 25);
    for (int k = 0; k < 25; ++k) {
        // The step is written as a literal tick count and not computed by the conversion under
        // test. Key times must match to the tick, with no error adding up over the keys.
        EXPECT_EQ(x->KeyGetTime(k).Get(), kSceneTicks + k * int64_t(1924423250)) << k;
        EXPECT_FLOAT_EQ(x->KeyGetValue(k), float(k));
    }
    // Rotation and scaling never change: their curves and curve nodes are gone.
    EXPECT_EQ(moverNode->LclRotation.GetCurveNodeInLayer(layer, false), nullptr);
    EXPECT_EQ(moverNode->LclScaling.GetCurveNodeInLayer(layer, false), nullptr);

    // One sample: nothing animated is left, the node keeps its value.
    AlembicObject* still = AddTranslate(top, "still", 4, 5, 6);
    FbxNode* stillNode = FbxNode::CreateIn(mScene, "still");
    // The static value is put on the node before the bake, in the order the final check depends
    // on: the bake must drop its curves without touching the 5 already stored in Y.
    AlembicApplyLocalTransform(stillNode, still, 0.0);
    AlembicBakeTransformCurves(FbxTickTime(0), FbxTickTime(2 * kSceneTicks), still, stillNode, layer);
    EXPECT_EQ(stillNode->LclTranslation.GetCurveNodeInLayer(layer, false), nullptr);
    double t[3];
    stillNode->LclTranslation.Get(t);
    EXPECT_DOUBLE_EQ(t[1], 5.0);

    // Acyclic sampling is keyed at its stored times inside the range.
    const uint32_t acyclic = mArchive.AddTimeSampling(AlembicTimeSampling::Acyclic({0.0, 0.1, 0.5, 1.7}));
    AlembicObject* jumpy =
            AddXform(top, "jumpy", {kTranslateOp}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, acyclic);
    FbxNode* jumpyNode = FbxNode::CreateIn(mScene, "jumpy");
    // The range ends at 1 s, so the stored times 0, 0.1 and 0.5 give keys and 1.7 does not: three
    // keys, unevenly spaced.
    AlembicBakeTransformCurves(FbxTickTime(0), FbxTickTime(kSceneTicks), jumpy, jumpyNode, layer);
    FbxAnimCurve* jx = SceneCurve(jumpyNode, jumpyNode->LclTranslation, layer, "X");
    ASSERT_NE(jx, nullptr);
    ASSERT_EQ(jx->KeyGetCount(), 3);
    EXPECT_EQ(jx->KeyGetTime(1).Get(), SceneTicks(0.1));
    EXPECT_EQ(jx->KeyGetTime(2).Get(), SceneTicks(0.5));
}

TEST(AlembicSceneKeyTimes, StepsAreBoundedBySamples)
{
    // Stands in for a sampling: it maps a sample index to seconds, starting at 1 s. In the calls
    // below the two integers after the step are the first and last sample that matter, followed by
    // the range in ticks.
    auto uniform = [](double step) { return [step](int64_t i) { return 1.0 + step * double(i); }; };
    // A step of 0 (or below) makes no keys instead of looping.
    EXPECT_TRUE(AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, 0.0, 0, 4, 0, kSceneTicks, uniform(0.0)).empty());
    EXPECT_TRUE(AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, -1.0, 0, 4, 0, kSceneTicks, uniform(-1.0)).empty());
    // A tiny step over a long range keys only around the samples.
    const auto tiny = AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, 1e-9, 0, 2, 0, int64_t(1e6) * kSceneTicks,
                                          uniform(1e-9));
    EXPECT_LE(tiny.size(), 5u);
    EXPECT_GE(tiny.size(), 3u);
    // Four billion declared samples of which only 2 to 4 change: a handful of keys around them.
    const auto many = AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, 1.0 / 24.0, 2, 4, 0,
                                          int64_t(4e9 / 24.0) * kSceneTicks, uniform(1.0 / 24.0));
    EXPECT_LE(many.size(), 6u);
    EXPECT_GE(many.size(), 3u);
    // Cyclic sampling at its sample times: 0, 0.25, 1, 1.25 ...
    const auto cyclic = AlembicBakeKeyTimes(AlembicSamplingKind::kCyclic, 1.0, 0, 5, 0, 2 * kSceneTicks,
                                            [](int64_t i) { return (i % 2 ? 0.25 : 0.0) + double(i / 2); });
    ASSERT_EQ(cyclic.size(), 5u);
    EXPECT_EQ(cyclic[3], SceneTicks(1.25));
    // No samples, or a range that ends before it starts: nothing.
    EXPECT_TRUE(AlembicBakeKeyTimes(AlembicSamplingKind::kAcyclic, 0.0, 0, -1, 0, 10, uniform(1.0)).empty());
    EXPECT_TRUE(AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, 1.0, 0, 2, 10, 0, uniform(1.0)).empty());
    // A range from the lowest tick (another object's samples saturated there) to the highest, samples each second
    // from 1 s: the keys near the samples, exact, though k x step passes the int64 range (keys up to 1 s before
    // the first sample and after the last).
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    const int64_t highest = std::numeric_limits<int64_t>::max();
    const auto wide = AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, 1.0, 0, 2, lowest, highest, uniform(1.0));
    // The samples lie at 1, 2 and 3 s, but the key grid starts at the lowest tick and need not
    // meet whole seconds. That is why the count and the limits are given as ranges and the spacing
    // is checked exactly.
    ASSERT_GE(wide.size(), 3u);
    ASSERT_LE(wide.size(), 5u);
    for (size_t i = 0; i < wide.size(); ++i) {
        EXPECT_GE(wide[i], SceneTicks(0.0) - kSceneTicks) << i;
        EXPECT_LE(wide[i], SceneTicks(4.0)) << i;
        // Each key is the range's start plus a whole number of steps.
        EXPECT_EQ((uint64_t(wide[i]) - uint64_t(lowest)) % uint64_t(kSceneTicks), 0u) << i;
        if (i > 0) {
            EXPECT_EQ(wide[i] - wide[i - 1], kSceneTicks) << i;
        }
    }
    // The last step of a range that ends at the highest tick is kept, none past it.
    const auto top = AlembicBakeKeyTimes(AlembicSamplingKind::kUniform, 1.0, 0, 1, highest - 3 * kSceneTicks, highest,
                                         [](int64_t i) { return 1e9 + double(i); });
    ASSERT_FALSE(top.empty());
    EXPECT_LE(top.back(), highest);
    EXPECT_GE(top.back(), highest - kSceneTicks);
}

TEST_F(AlembicSceneImportTest, MaterialsFromShaderNetworks)
{
    AlembicObject& top = mArchive.GetTop();
    FbxAlembicMaterialBuilder builder;

    // Eccentricity to Phong exponent.
    const std::pair<float, float> eccentricities[] = {
            {0.3f, 6.3118f}, {0.01f, 300.0f}, {0.05f, 274.75f}, {0.9f, 2.1525f}};
    for (const auto& [eccentricity, exponent] : eccentricities) {
        SCOPED_TRACE(eccentricity);
        EXPECT_NEAR(AlembicEccentricityToShininess(eccentricity), exponent, 2e-3);
        // Each case needs a name of its own, because the builder remembers materials by path and
        // would otherwise answer the one built first.
        const std::string name = "blinn" + std::to_string(int(eccentricity * 100));
        AlembicProperty* nodes = AddMaterial(top, name.c_str());
        AddShaderNode(*nodes, "shader", "blinn", {{"eccentricity", {eccentricity}}});
        FbxObject* material = builder.BuildMaterial(*top.FindChild(name), mScene, 0.0);
        ASSERT_NE(material, nullptr);
        ASSERT_TRUE(material->Is(FbxSurfacePhong::StaticClassId()));
        // The same number is checked twice, once from the function alone and once on the finished
        // material, so a failure shows whether the formula or its use is at fault.
        EXPECT_NEAR(material->FindProperty("ShininessExponent").GetDouble(), exponent, 2e-3);
    }

    // A file node before a lambert feeds its colour: texture on "DiffuseColor", which turns white.
    AlembicProperty* nodes = AddMaterial(top, "lambert1");
    AddShaderNode(*nodes, "tex", "file", {}, {}, "textures/checker.png");
    // Both inputs name the same texture output, but a lambert takes just "color". The 0.8 of
    // "diffuse" goes to the separate factor, so it survives when the texture replaces the colour
    // (0.2, 0.4, 0.6) by white.
    AddShaderNode(*nodes, "shader", "lambert",
                  {{"color", {0.2f, 0.4f, 0.6f}}, {"diffuse", {0.8f}}, {"specularColor", {0.5f, 0.5f, 0.5f}}},
                  {{"color", "tex.outColor"}, {"specularColor", "tex.outColor"}});
    const AlembicObject* lambertObject = top.FindChild("lambert1");
    FbxObject* lambert = builder.BuildMaterial(*lambertObject, mScene, 0.0);
    ASSERT_NE(lambert, nullptr);
    EXPECT_TRUE(lambert->Is(FbxSurfaceLambert::StaticClassId()));
    EXPECT_FALSE(lambert->Is(FbxSurfacePhong::StaticClassId()));
    EXPECT_STREQ(lambert->GetName(), "lambert1");
    double diffuse[3];
    lambert->FindProperty("DiffuseColor").GetDouble3(diffuse);
    for (double v : diffuse) EXPECT_DOUBLE_EQ(v, 1.0);
    EXPECT_NEAR(lambert->FindProperty("DiffuseFactor").GetDouble(), 0.8, 1e-6);
    FbxObjectProperty diffuseColor = lambert->FindProperty("DiffuseColor");
    // Exactly one source: the texture is attached to the property itself and not to the material
    // as a whole.
    ASSERT_EQ(diffuseColor.GetSrcObjectCount(), 1);
    FbxObject* texture = diffuseColor.GetSrcObject(0);
    ASSERT_TRUE(texture && texture->Is(FbxFileTexture::StaticClassId()));
    EXPECT_STREQ(static_cast<FbxFileTexture*>(texture)->GetFileName(), "textures/checker.png");
    // "specularColor" means nothing on a lambert: one texture only.
    EXPECT_EQ(SceneMembersOf(mScene, FbxFileTexture::StaticClassId()).size(), 1u);

    // A second build answers the first material and makes nothing.
    const size_t before = SceneMembersOf(mScene, FbxSurfaceLambert::StaticClassId()).size();
    EXPECT_EQ(builder.BuildMaterial(*lambertObject, mScene, 0.0), lambert);
    EXPECT_EQ(SceneMembersOf(mScene, FbxSurfaceLambert::StaticClassId()).size(), before);
    EXPECT_EQ(builder.FindMaterial("/lambert1"), lambert);

    // File nodes alone make nothing; not a material: nothing.
    AlembicProperty* lonely = AddMaterial(top, "lonely");
    // A texture needs a shader to feed. With none in the network the builder answers null, the
    // same answer as for the mesh below.
    AddShaderNode(*lonely, "tex", "file", {}, {}, "a.png");
    EXPECT_EQ(builder.BuildMaterial(*top.FindChild("lonely"), mScene, 0.0), nullptr);
    AlembicObject* mesh = AddMesh(top, "mesh", {Cube()});
    EXPECT_EQ(builder.BuildMaterial(*mesh, mScene, 0.0), nullptr);
}

TEST_F(AlembicSceneImportTest, MaterialFixtureWithWideTextureName)
{
    FbxFileReaderAlembic reader(*mManager, 0);
    ASSERT_TRUE(reader.OpenFileName(SceneFixture("materials.abc").c_str())) << reader.GetStatus().GetMessage();
    ASSERT_TRUE(reader.Read(mScene));
    bool wide = false;
    for (FbxObject* texture : SceneMembersOf(mScene, FbxFileTexture::StaticClassId()))
        wide = wide || std::string(static_cast<FbxFileTexture*>(texture)->GetFileName()) == "textures/w\xC3\xA4nd.png";
    EXPECT_TRUE(wide);
    // "/assigned" names "/materials/lambert1": the node has it, the mesh one all-same material index 0.
    FbxNode* assigned = mScene->GetRootNode()->FindChildByName("assigned");
    ASSERT_NE(assigned, nullptr);
    ASSERT_EQ(assigned->GetMaterialCount(), 1);
    EXPECT_STREQ(assigned->GetMaterial(0)->GetName(), "lambert1");
    FbxMesh* mesh = assigned->GetMesh();
    ASSERT_NE(mesh, nullptr);
    const FbxMaterialChannel* element = mesh->NthMaterialElement(0);
    // One index for the whole mesh, pointing at the node's first material. Index 0 is valid
    // because the node was just shown to have exactly one.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eAllSame);
    EXPECT_EQ(element->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    ASSERT_EQ(element->GetIndexArray()->GetCount(), 1);
    EXPECT_EQ(element->GetIndexArray()->GetIntAt(0), 0);
    FbxNode* missing = mScene->GetRootNode()->FindChildByName("assigned_missing");
    ASSERT_NE(missing, nullptr);
    // The node is still made; it merely ends up with no material.
    EXPECT_EQ(missing->GetMaterialCount(), 0);
}

TEST_F(AlembicSceneImportTest, WalkMakesNodesDeformersAndStack)
{
    AlembicObject& top = mArchive.GetTop();
    const uint32_t at24 = mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0 / 24.0, 0.0));
    // A sheet whose points and per-corner normals change at each of 48 samples (0 s to 2 s).
    std::vector<MeshSample> samples;
    std::vector<std::vector<float>> normals;
    for (int i = 0; i < 48; ++i) {
        samples.push_back(Cube(1.0f + 0.1f * float(i)));
        std::vector<float> n;
        // X carries the corner number and Z the sample number, so a value read back tells which
        // corner of which sample it came from. The cube has 6 x 4 = 24 corners.
        for (int c = 0; c < 24; ++c) n.insert(n.end(), {float(c), 1.0f, float(i)});
        normals.push_back(n);
    }
    AlembicObject* parent = AddTranslate(top, "parent", 0, 5, 0);
    AlembicObject* sheet = AddMesh(*parent, "sheet", samples, at24);
    AddGeomParam(*sheet, "N", 3, "fvr", normals, {}, at24);
    AddMesh(top, "still", {Cube()});

    // With 1, transforms become nodes of their own; with 0, as in
    // WalkWithoutAnimationMakesNoCache, they are baked into the points.
    FbxAlembicReaderCore core(1);
    // The archive is passed in directly. The last part of the path supplies the names checked
    // further down: "walk.abc" for the stack and "walk.abcCache" for the cache.
    ASSERT_TRUE(core.OpenArchive(&mArchive, "/some/folder/walk.abc"));
    ASSERT_TRUE(core.ReadScene(mScene));
    EXPECT_FALSE(core.ReadScene(nullptr));

    FbxNode* root = mScene->GetRootNode();
    // The second argument false limits the search to direct children, so these lookups also check
    // the place in the hierarchy.
    FbxNode* parentNode = root->FindChildByName("parent", false);
    ASSERT_NE(parentNode, nullptr);
    double t[3];
    parentNode->LclTranslation.Get(t);
    EXPECT_DOUBLE_EQ(t[1], 5.0);
    FbxNode* sheetNode = parentNode->FindChildByName("sheet", false);
    ASSERT_NE(sheetNode, nullptr);
    FbxMesh* mesh = sheetNode->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Transforms are nodes: the mesh stays in its local space.
    EXPECT_DOUBLE_EQ(mesh->GetControlPointAt(0).y, -1.0);
    ASSERT_NE(root->FindChildByName("still", false), nullptr);

    // Animated "P" and "N" get deformers; ".selfBnds" (animated too) does not.
    ASSERT_EQ(mesh->GetDeformerCount(), 2);
    const char* names[2] = {"/parent/sheet[P]", "/parent/sheet[N]"};
    for (int i = 0; i < 2; ++i) {
        auto* deformer = static_cast<FbxVertexCacheDeformer*>(mesh->GetDeformerAt(i));
        ASSERT_TRUE(deformer->Is(FbxVertexCacheDeformer::StaticClassId()));
        EXPECT_EQ(SceneChannelName(deformer), names[i]);
        // For these two channels the type number equals the position: 0 for points, 1 for normals.
        EXPECT_EQ(deformer->ChannelType.GetInt(), i);
        EXPECT_TRUE(deformer->Active.GetBool());
        EXPECT_STREQ(deformer->GetName(), "sheet");
        ASSERT_NE(deformer->GetCache(), nullptr);
    }
    const auto caches = SceneMembersOf(mScene, FbxCache::StaticClassId());
    // Both deformers share one cache object for the archive; they differ in the channel name they
    // hold.
    ASSERT_EQ(caches.size(), 1u);
    auto* cache = static_cast<FbxCache*>(caches[0]);
    EXPECT_STREQ(cache->GetName(), "walk.abcCache");
    EXPECT_EQ(cache->GetCacheFileFormat(), 3);
    EXPECT_EQ(static_cast<FbxVertexCacheDeformer*>(mesh->GetDeformerAt(0))->GetCache(), cache);
    // Per-corner normals through the cache channel follow the reversed faces, as the mesh's own element does.
    int channel = -1;
    ASSERT_TRUE(core.FindChannel("/parent/sheet[N]", channel));
    ASSERT_EQ(core.GetChannelPointCount(channel), 24);
    std::vector<float> channelNormals(24 * 3);
    ASSERT_TRUE(core.ReadChannelSample(channel, channelNormals.data(), 24, FbxTickTime(0)));
    const FbxVec4dChannel* element = mesh->NthNormalElement(0);
    for (int i = 0; i < 24; ++i) {
        EXPECT_FLOAT_EQ(channelNormals[size_t(i) * 3], float(element->GetDirectArray()->GetVec4dAt(i).x)) << i;
        // Within each face the corners run backwards: i = 0 reads corner 3, i = 1 reads corner 2,
        // and i = 5 reads 4 + 3 - 1 = 6. Without the reversal X would simply equal i.
        EXPECT_FLOAT_EQ(channelNormals[size_t(i) * 3], float((i / 4) * 4 + 3 - i % 4)) << i;
    }

    // The stack spans the archive: 0 to 2 s.
    ASSERT_EQ(mScene->GetAnimStackCount(), 1);
    auto* stack = static_cast<FbxAnimStack*>(mScene->GetAnimStack(0));
    EXPECT_STREQ(stack->GetName(), "walk.abc");
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStart().Get(), 0);
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop().Get(), 92372316000);
    EXPECT_EQ(stack->GetReferenceTimeSpan().GetStop().Get(), 92372316000);
    ASSERT_EQ(stack->GetLayerCount(), 1);
    EXPECT_STREQ(stack->GetLayer(0)->GetName(), "BaseLayer");
}

// Writers name the UV parameter "uv": an animated one is a UV channel of the UV count, read through the cache's
// channel, and its deformer holds UVs.
TEST_F(AlembicSceneImportTest, AnimatedUvParameterIsAUvChannel)
{
    AlembicObject& top = mArchive.GetTop();
    const uint32_t at24 = mArchive.AddTimeSampling(AlembicTimeSampling::Uniform(1.0 / 24.0, 0.0));
    std::vector<MeshSample> samples;
    std::vector<std::vector<float>> uvs;
    for (int i = 0; i < 4; ++i) {
        samples.push_back(Cube(1.0f + 0.1f * float(i)));
        std::vector<float> uv;
        // U depends on the corner and V on the sample alone, so the V check below holds whatever
        // order the corners come in.
        for (int c = 0; c < 24; ++c) uv.insert(uv.end(), {float(c) / 24.0f, float(i) * 0.25f});
        uvs.push_back(uv);
    }
    AlembicObject* sheet = AddMesh(top, "sheet", samples, at24);
    AddGeomParam(*sheet, "uv", 2, "fvr", uvs, {}, at24);

    FbxAlembicReaderCore core(1);
    ASSERT_TRUE(core.OpenArchive(&mArchive, "/some/folder/uv.abc"));
    ASSERT_TRUE(core.ReadScene(mScene));
    FbxMesh* mesh = mScene->GetRootNode()->FindChildByName("sheet", false)->GetMesh();
    ASSERT_NE(mesh, nullptr);
    FbxVertexCacheDeformer* uvDeformer = nullptr;
    // The deformer is found by its channel name, because the mesh has another one for its moving
    // points.
    for (int i = 0; i < mesh->GetDeformerCount(); ++i)
        if (SceneChannelName(mesh->GetDeformerAt(i)) == "/sheet[uv]")
            uvDeformer = static_cast<FbxVertexCacheDeformer*>(mesh->GetDeformerAt(i));
    ASSERT_NE(uvDeformer, nullptr);
    EXPECT_EQ(uvDeformer->ChannelType.GetInt(), int(FbxVertexCacheDeformer::eUVs));

    int channel = -1;
    ASSERT_TRUE(core.FindChannel("/sheet[uv]", channel));
    ASSERT_EQ(core.GetChannelPointCount(channel), 24);
    // Filled with -1 so that a value the read leaves untouched cannot pass for a UV.
    std::vector<float> values(24 * 2, -1.0f);
    // 2/24 s is the time of sample 2, where V is 2 x 0.25 = 0.5. The odd positions of the buffer
    // hold V.
    ASSERT_TRUE(core.ReadChannelSample(channel, values.data(), 24, FbxTickTime(SceneTicks(2.0 / 24.0))));
    for (int i = 0; i < 24; ++i) EXPECT_FLOAT_EQ(values[size_t(i) * 2 + 1], 0.5f) << i;
}

TEST_F(AlembicSceneImportTest, WalkWithoutAnimationMakesNoCache)
{
    AlembicObject& top = mArchive.GetTop();
    AlembicObject* parent = AddTranslate(top, "parent", 0, 5, 0);
    AddMesh(*parent, "cube", {Cube()});
    FbxAlembicReaderCore core(1);
    ASSERT_TRUE(core.OpenArchive(&mArchive, "still.abc"));
    ASSERT_TRUE(core.ReadScene(mScene));
    EXPECT_TRUE(SceneMembersOf(mScene, FbxCache::StaticClassId()).empty());
    // Two views of the same fact: the scene has no cache object and the core has none to offer.
    EXPECT_EQ(core.GetCacheObject(), nullptr);
    FbxNode* cube = mScene->GetRootNode()->FindChildByName("cube", true);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->GetMesh(), nullptr);
    EXPECT_EQ(cube->GetMesh()->GetDeformerCount(), 0);

    // Without transform nodes the mesh hangs under the root, baked into archive space.
    FbxAlembicReaderCore baking(0);
    FbxScene* baked = FbxScene::Create(mManager, "baked");
    // The same archive is opened by a second core, this time without transform nodes. The "parent"
    // node must be missing and its move must be in the points: -1 + 5 = 4.
    ASSERT_TRUE(baking.OpenArchive(&mArchive, "still.abc"));
    ASSERT_TRUE(baking.ReadScene(baked));
    EXPECT_EQ(baked->GetRootNode()->FindChildByName("parent", true), nullptr);
    FbxNode* bakedCube = baked->GetRootNode()->FindChildByName("cube", false);
    ASSERT_NE(bakedCube, nullptr);
    ASSERT_NE(bakedCube->GetMesh(), nullptr);
    EXPECT_DOUBLE_EQ(bakedCube->GetMesh()->GetControlPointAt(0).y, 4.0);

    // An archive without objects spans 0 to 0.
    AlembicArchive empty;
    FbxAlembicReaderCore emptyCore(1);
    FbxScene* second = FbxScene::Create(mManager, "second");
    ASSERT_TRUE(emptyCore.OpenArchive(&empty, "empty.abc"));
    ASSERT_TRUE(emptyCore.ReadScene(second));
    // The stack is made even when there is nothing to span, so callers find one in either case.
    ASSERT_EQ(second->GetAnimStackCount(), 1);
    auto* stack = static_cast<FbxAnimStack*>(second->GetAnimStack(0));
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStart().Get(), 0);
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop().Get(), 0);
}

TEST_F(AlembicSceneImportTest, ReaderOpensReadsClosesAndReopens)
{
    // The registry's "abc" entry creates the reader.
    FbxFormatRegistry registry;
    const int index = registry.FindReaderByExtension("abc");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(registry.ReaderDescription(index), "Alembic ABC (*.abc)");
    FbxFileReader* created = registry.CreateReader(mManager, nullptr, index);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<FbxFileReaderAlembic*>(created), nullptr);
    // The caller owns a reader made by the registry and has to delete it.
    delete created;

    FbxFileReaderAlembic reader(*mManager, index);
    // Minor and revision start at 9 so that a call which leaves them alone is noticed. Version
    // 1.0.0 gives 1 x 100 + 0 x 10 + 0 = 100.
    int major = 0, minor = 9, revision = 9;
    reader.QueryFileVersion(major, minor, revision);
    EXPECT_EQ(major * 100 + minor * 10 + revision, 100);
    EXPECT_FALSE(reader.OpenFileName(""));
    EXPECT_FALSE(reader.OpenFileName(nullptr));
    EXPECT_FALSE(reader.HasOpenFile());

    const std::string path = SceneFixture("cube_moving.abc");
    ASSERT_TRUE(reader.OpenFileName(path.c_str())) << reader.GetStatus().GetMessage();
    EXPECT_TRUE(reader.HasOpenFile());
    EXPECT_TRUE(reader.GetReadOptions(true));
    // Null document: reported; a document that is no scene: false, nothing reported.
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_EQ(reader.GetStatus().GetCode(), 1);
    EXPECT_STREQ(reader.GetStatus().GetMessage(), "Invalid document handle");
    // The status keeps its error until it is cleared. Without this the check for code 0 below
    // would see the error of the null document.
    reader.GetStatus().Clear();
    FbxObject* notScene = FbxNode::Create(mManager, "node");
    EXPECT_FALSE(reader.Read(notScene));
    EXPECT_EQ(reader.GetStatus().GetCode(), 0);

    // The two refused reads before this must not have closed or used up the open file.
    ASSERT_TRUE(reader.Read(mScene));
    FbxNode* xform = mScene->GetRootNode()->FindChildByName("cube_xform", false);
    ASSERT_NE(xform, nullptr);
    FbxNode* cube = xform->FindChildByName("cube", false);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->GetMesh(), nullptr);
    EXPECT_EQ(cube->GetMesh()->GetPolygonCount(), 6);
    // It moves 2 units along X over one second.
    auto* stack = static_cast<FbxAnimStack*>(mScene->GetAnimStack(0));
    FbxAnimLayer* layer = stack->GetLayer(0);
    FbxAnimCurve* x = SceneCurve(xform, xform->LclTranslation, layer, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_NEAR(x->Evaluate(FbxTickTime(0)), 0.0f, 1e-5);
    EXPECT_NEAR(x->Evaluate(FbxTickTime(kSceneTicks)), 2.0f, 1e-5);
    // The value halfway, at 0.5 s, lies at 1 of the 2 units: the movement runs evenly between the
    // ends.
    EXPECT_NEAR(x->Evaluate(FbxTickTime(kSceneTicks / 2)), 1.0f, 1e-5);

    // A closed reader opens again (with a new archive).
    EXPECT_TRUE(reader.CloseFile());
    EXPECT_FALSE(reader.HasOpenFile());
    // Closing drops the archive, so reading must fail instead of using old data. The next open
    // takes another file, whose "sheet" shows that nothing of the first was kept.
    EXPECT_FALSE(reader.Read(mScene));
    ASSERT_TRUE(reader.OpenFileName(SceneFixture("animated_mesh.abc").c_str()));
    FbxScene* second = FbxScene::Create(mManager, "second");
    ASSERT_TRUE(reader.Read(second));
    EXPECT_NE(second->GetRootNode()->FindChildByName("sheet", false), nullptr);

    // Through the importer.
    FbxImporter* importer = FbxImporter::Create(mManager, "");
    // The importer gets nothing but the path and has to pick the reader for it by itself.
    ASSERT_TRUE(importer->OpenFile(path.c_str())) << importer->GetStatus().GetMessage();
    FbxScene* third = FbxScene::Create(mManager, "third");
    ASSERT_TRUE(importer->ImportInto(third)) << importer->GetStatus().GetMessage();
    EXPECT_NE(third->GetRootNode()->FindChildByName("cube", true), nullptr);
    importer->Destroy();
}

// The cache object of an animated archive reads the deformer's channel from the archive it names.
TEST_F(AlembicSceneImportTest, CacheObjectReadsTheDeformerChannel)
{
    FbxFileReaderAlembic animated(*mManager, 0);
    ASSERT_TRUE(animated.OpenFileName(SceneFixture("animated_mesh.abc").c_str()));
    FbxScene* sheetScene = FbxScene::Create(mManager, "sheet");
    ASSERT_TRUE(animated.Read(sheetScene));
    FbxMesh* sheet = sheetScene->GetRootNode()->FindChildByName("sheet", false)->GetMesh();
    ASSERT_NE(sheet, nullptr);
    auto* deformer = static_cast<FbxVertexCacheDeformer*>(sheet->GetDeformerAt(0));
    ASSERT_NE(deformer, nullptr);
    auto* cache = static_cast<FbxCache*>(deformer->GetCache());
    ASSERT_NE(cache, nullptr);
    const int points = sheet->GetControlPointsCount();
    // Compares the X of each point, at every third float of the buffer. The mesh was built from
    // the archive's first sample, at 1 s, so the channel must be read at that time to match.
    auto expectSheetPoints = [&](const std::vector<float>& values) {
        for (int i = 0; i < points; ++i) EXPECT_FLOAT_EQ(values[size_t(i) * 3], float(sheet->GetControlPointAt(i).x));
    };

    // What the cache object names leads a reader core of its own to the deformer's channel.
    FbxText relative, absolute;
    cache->GetCacheFileName(relative, absolute);
    EXPECT_STREQ(relative.GetChars(), "animated_mesh.abc");
    // A separate core opens the file again from the absolute path alone, which shows that the
    // cache object carries enough to find the data without the reader that made it.
    FbxAlembicReaderCore core(1);
    ASSERT_TRUE(core.Open(absolute.GetChars()));
    int channel = -1;
    ASSERT_TRUE(core.FindChannel(SceneChannelName(deformer).c_str(), channel));
    ASSERT_EQ(core.GetChannelPointCount(channel), points);
    std::vector<float> values(size_t(points) * 3);
    ASSERT_TRUE(core.ReadChannelSample(channel, values.data(), points, FbxTickTime(SceneTicks(1.0))));
    expectSheetPoints(values);

    // The cache object itself.
    FbxErrorState status;
    // The cache is opened before the channel is looked up by name, and closed at the end.
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetMessage();
    const int32_t index = cache->GetChannelIndex(SceneChannelName(deformer).c_str());
    ASSERT_GE(index, 0);
    // The buffer still holds the right values from the first read. Clearing it makes sure that the
    // second check judges what the cache object itself delivers.
    std::fill(values.begin(), values.end(), 0.0f);
    ASSERT_TRUE(cache->ReadFloats(index, FbxTickTime(SceneTicks(1.0)), values.data(), uint32_t(points), &status))
            << status.GetMessage();
    expectSheetPoints(values);
    cache->CloseFile();
}

TEST_F(AlembicSceneImportTest, MalformedArchivesAreRefusedPerReader)
{
    const char* const malformed[] = {
            "truncated_header.abc",   "truncated_half.abc",     "truncated_last_byte.abc", "not_frozen.abc",
            "bad_version.abc",        "hdf5_signature.abc",     "root_past_end.abc",       "root_in_header.abc",
            "group_count_huge.abc",   "sentinel_reference.abc", "object_loop.abc",         "object_self_loop.abc",
            "root_five_children.abc",
    };
    // Opened before the failing readers and read after them, so that any state shared between
    // readers would show up here.
    FbxFileReaderAlembic good(*mManager, 0);
    ASSERT_TRUE(good.OpenFileName(SceneFixture("base_for_malformed.abc").c_str()));
    for (const char* name : malformed) {
        SCOPED_TRACE(name);
        FbxFileReaderAlembic reader(*mManager, 0);
        EXPECT_FALSE(reader.OpenFileName(SceneFixture(name).c_str()));
        EXPECT_NE(reader.GetStatus().GetCode(), 0);
        // A reader whose open failed has nothing to read, and a later read must say so rather than
        // touch the scene.
        EXPECT_FALSE(reader.Read(mScene));
    }
    // Each reader keeps its own status: the failures above left this one clean.
    EXPECT_EQ(good.GetStatus().GetCode(), 0);
    ASSERT_TRUE(good.Read(mScene));

    // Damage inside the object tree: whatever opens still reads without a crash.
    const char* const damaged[] = {"sample_past_end.abc",
                                   "sample_size_huge.abc",
                                   "compound_loop.abc",
                                   "wrong_node_kind.abc",
                                   "bad_size_hint.abc",
                                   "bad_pod_type.abc",
                                   "zero_extent.abc",
                                   "metadata_index_past_table.abc",
                                   "time_sampling_index_past_table.abc"};
    for (const char* name : damaged) {
        SCOPED_TRACE(name);
        FbxFileReaderAlembic reader(*mManager, 0);
        // Both outcomes of opening are accepted for these files. What is required is that a file
        // which does open also reads to the end and reports success.
        if (!reader.OpenFileName(SceneFixture(name).c_str())) continue;
        // Each file gets a scene of its own, so leftovers of one cannot affect the next.
        FbxScene* scene = FbxScene::Create(mManager, name);
        EXPECT_TRUE(reader.Read(scene));
    }
}

// Ranges, transforms and the walk on archives from the independent writer.
TEST_F(AlembicSceneImportTest, WriterFixturesRangesTransformsAndWalk)
{
    FbxAlembicReaderCore core(1);
    ASSERT_TRUE(core.Open(SceneFixture("animated_mesh.abc").c_str()));
    const AlembicObject* sheet = core.GetArchive()->FindObject("/sheet");
    ASSERT_NE(sheet, nullptr);
    // One sampler serves several objects in turn, also from other archives; each Create replaces
    // the range of the one before. The cores stay alive to the end of the test, as the objects
    // belong to their archives.
    FbxAlembicObjectSampler sampler;
    ASSERT_TRUE(sampler.Create(*sheet));
    EXPECT_EQ(sampler.GetSampleCount(), 10);
    EXPECT_EQ(sampler.GetStartTime().Get(), SceneTicks(1.0));
    EXPECT_EQ(sampler.GetEndTime().Get(), SceneTicks(1.0 + 10.0 / 24.0));
    EXPECT_TRUE(sampler.IsAnimated());
    ASSERT_TRUE(core.ReadScene(mScene));
    FbxNode* sheetNode = mScene->GetRootNode()->FindChildByName("sheet", false);
    ASSERT_NE(sheetNode, nullptr);
    ASSERT_NE(sheetNode->GetMesh(), nullptr);
    FbxMesh* mesh = sheetNode->GetMesh();
    ASSERT_EQ(mesh->GetDeformerCount(), 2);
    EXPECT_EQ(SceneChannelName(mesh->GetDeformerAt(0)), "/sheet[P]");
    EXPECT_EQ(SceneChannelName(mesh->GetDeformerAt(1)), "/sheet[N]");
    EXPECT_EQ(SceneMembersOf(mScene, FbxCache::StaticClassId()).size(), 1u);
    // The cache's normals come in the mesh's corner order, like its normal element.
    int channel = -1;
    ASSERT_TRUE(core.FindChannel("/sheet[N]", channel));
    const int count = core.GetChannelPointCount(channel);
    // As many normals as polygon corners, not as many as points, so the order of corners matters
    // in the comparison below.
    ASSERT_EQ(count, mesh->GetPolygonVertexCount());
    std::vector<float> normals(size_t(count) * 3);
    // Read at 1 s, the time of the first sample, which is also the one the mesh's own normals are
    // compared against.
    ASSERT_TRUE(core.ReadChannelSample(channel, normals.data(), count, FbxTickTime(SceneTicks(1.0))));
    const FbxVec4dChannel* element = mesh->NthNormalElement(0);
    ASSERT_EQ(element->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    for (int i = 0; i < count; ++i) {
        const FbxVec4d n = element->GetDirectArray()->GetVec4dAt(i);
        EXPECT_FLOAT_EQ(normals[size_t(i) * 3], float(n.x)) << i;
        EXPECT_FLOAT_EQ(normals[size_t(i) * 3 + 1], float(n.y)) << i;
        EXPECT_FLOAT_EQ(normals[size_t(i) * 3 + 2], float(n.z)) << i;
    }

    FbxAlembicReaderCore riding(1);
    ASSERT_TRUE(riding.Open(SceneFixture("static_mesh_under_animated_xform.abc").c_str()));
    const AlembicObject* still = riding.GetArchive()->FindObject("/root_xform/spin/static_mesh");
    ASSERT_NE(still, nullptr);
    ASSERT_TRUE(sampler.Create(*still));
    // The mesh takes its 48 samples from the animated transform above it, the same rule as for
    // "riding" in SampleRangesBySchema.
    EXPECT_EQ(sampler.GetSampleCount(), 48);
    EXPECT_TRUE(sampler.IsAnimated());

    FbxAlembicReaderCore transforms(1);
    ASSERT_TRUE(transforms.Open(SceneFixture("transforms.abc").c_str()));
    const AlembicObject* leaf = transforms.GetArchive()->FindObject("/a/b/leaf_mesh");
    ASSERT_NE(leaf, nullptr);
    const Imath::M44d world = AlembicGetWorldMatrix(*leaf, 0.0);
    EXPECT_DOUBLE_EQ(world[3][0], 1.0);
    EXPECT_DOUBLE_EQ(world[3][1], 2.0);
    const AlembicObject* below = transforms.GetArchive()->FindObject("/animated/constant_below");
    ASSERT_NE(below, nullptr);
    ASSERT_TRUE(sampler.Create(*below));
    EXPECT_TRUE(sampler.IsAnimated());
    FbxScene* scene = FbxScene::Create(mManager, "transforms");
    ASSERT_TRUE(transforms.ReadScene(scene));
    FbxNode* chain = scene->GetRootNode()->FindChildByName("ops_chain", false);
    ASSERT_NE(chain, nullptr);
    double r[3];
    chain->LclRotation.Get(r);
    // The rotation has to come back as degrees about Y, as in the test on the archive built in
    // memory.
    EXPECT_NEAR(r[1], 90.0, 1e-9);
    FbxNode* child = scene->GetRootNode()->FindChildByName("parent", false);
    ASSERT_NE(child, nullptr);
    // The lookup is limited to direct children, so the mesh must hang below the node of its own
    // parent transform.
    ASSERT_NE(child->FindChildByName("child_mesh", false), nullptr);
}

} // namespace
