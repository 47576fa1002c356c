/*
 * Tests a geometry as the holder of deformers, a pivot and shapes with their animation. Deformers
 * are attached in order and looked up by position or by type; the shape calls reach through blend
 * shape and channel to the target shapes. Copying and cloning must duplicate the deformers and
 * their parts but share the bone a cluster links to. The last part follows shape names and curve
 * nodes through writing, where preparing the names has to come before restoring them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animation/FbxAnimNodeTestSupport.h"
#include "core/FbxTestClass.h"
#include "sdk/fbx/animation/FbxCloneManager.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

class GeometryDeformCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes of later parts of the library that a scene makes: plain objects of their class stand in.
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
        // A class that already has an allocator is left alone and not recorded, so TearDown does
        // not remove a registration made elsewhere.
        if (FbxRegisteredClassAllocator(Row) != nullptr) return;
        FbxSetRegisteredClassAllocator(Row, &FbxObject::AllocateObject<FbxTestStandIn<Row>>);
        installed.push_back(Row);
    }
    // A blend shape on the geometry with one channel per entry, holding that many targets (named c<i>t<j>).
    FbxBlendShape* AddBlendShape(FbxGeometry* geometry, std::vector<int> targets)
    {
        // Example: {2, 0} makes channel 0 with c0t0 and c0t1, and channel 1 without targets. The
        // names restart with each call, so two blend shapes on one geometry can hold shapes of the
        // same name.
        FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
        for (size_t c = 0; c < targets.size(); ++c) {
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
            blend->AddBlendShapeChannel(channel);
            for (int t = 0; t < targets[c]; ++t) {
                const std::string name = "c" + std::to_string(c) + "t" + std::to_string(t);
                channel->AddTargetShape(FbxShape::Create(manager, name.c_str()), 100.0);
            }
        }
        geometry->AttachDeformer(blend);
        return blend;
    }

    FbxManager* manager = nullptr;
    std::vector<FbxClassRow> installed;
};

TEST_F(GeometryDeformCase, DeformersByType)
{
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetAttributeType(), 0);
    FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxSkin* skin2 = FbxSkin::Create(manager, "skin2");
    FbxVertexCacheDeformer* cache = FbxVertexCacheDeformer::Create(manager, "cache");
    // The result is the position of the deformer in the geometry's list, or -1 if nothing was
    // attached.
    EXPECT_EQ(geometry->AttachDeformer(nullptr), -1);
    EXPECT_EQ(geometry->AttachDeformer(blend), 0);
    EXPECT_EQ(geometry->AttachDeformer(skin), 1);
    EXPECT_EQ(geometry->AttachDeformer(cache), 2);
    EXPECT_EQ(geometry->AttachDeformer(skin2), 3);

    // What a lookup by one type must give: how many deformers match and which is the first, or
    // null if none is.
    struct Row {
        int32_t type;
        int32_t count;
        FbxDeformer* first;
    };
    // Type 0 matches deformers of any type, hence 4; type 7 matches none.
    const Row rows[] = {{0, 4, blend}, {1, 2, skin}, {2, 1, blend}, {3, 1, cache}, {7, 0, nullptr}};
    for (const Row& row : rows) {
        EXPECT_EQ(geometry->GetDeformerCount(row.type), row.count) << "type " << row.type;
        // The status starts with a code other than 0 or 1, so a successful lookup must reset it
        // and not just leave it alone.
        FbxErrorState status(9);
        EXPECT_EQ(geometry->GetDeformer(0, row.type, &status), row.first) << "type " << row.type;
        EXPECT_EQ(status.GetCode(), row.first ? 0 : 1);
    }
    // The index counts within the type: skin2 is fourth in the list but the second skin, so it is
    // found at 1.
    EXPECT_EQ(geometry->GetDeformer(1, FbxDeformer::eSkin), skin2);
    FbxErrorState status;
    EXPECT_EQ(geometry->GetDeformer(2, FbxDeformer::eSkin, &status), nullptr);
    // The lookup by type reports code 1 with a message, while the lookup by position below reports
    // an index out of range as code 4.
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetMessage(), "Cannot retrieve deformer");
    EXPECT_EQ(geometry->GetDeformer(-1, FbxDeformer::eSkin, &status), nullptr);
    EXPECT_EQ(geometry->GetDeformerAt(4, &status), nullptr);
    EXPECT_EQ(status.GetCode(), 4);

    EXPECT_EQ(geometry->RemoveDeformer(9, &status), nullptr);
    EXPECT_EQ(status.GetCode(), 4);
    // Removing hands the deformer back and the three others close up, which is why it returns at
    // position 3 below.
    EXPECT_EQ(geometry->RemoveDeformer(0, &status), blend);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(geometry->GetDeformerCount(), 3);
    EXPECT_EQ(geometry->GetDeformer(0, FbxDeformer::eBlendShape), nullptr);
    // Removed, not destroyed: it can come back, last in order.
    EXPECT_EQ(geometry->AttachDeformer(blend), 3);
    EXPECT_EQ(geometry->GetDeformer(0, FbxDeformer::eBlendShape), blend);
}

TEST_F(GeometryDeformCase, BlendShapeShortcuts)
{
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    ASSERT_NE(geometry, nullptr);
    // A skin ahead of the blend shapes shows that the shape calls count blend shapes alone: blend
    // shape 0 is deformer 1.
    geometry->AttachDeformer(FbxSkin::Create(manager, "skin"));
    FbxBlendShape* first = AddBlendShape(geometry, {2, 0});
    FbxBlendShape* second = AddBlendShape(geometry, {1});
    // Two, none and one target add up to 3. The global index runs through the channels and on into
    // the next blend shape, so index 2 is the single target of the second one.
    EXPECT_EQ(geometry->GetShapeCount(), 3);
    EXPECT_STREQ(geometry->GetShapeAtGlobalIndex(2)->GetName(), "c0t0");
    // Both blend shapes own a shape named c0t0, so the name does not settle which was found; the
    // channel does.
    EXPECT_EQ(geometry->GetShapeAtGlobalIndex(2)->GetBlendShapeChannel(), second->GetBlendShapeChannel(0));
    EXPECT_EQ(geometry->GetShapeAtGlobalIndex(3), nullptr);

    // One address of a shape with the expected outcome; a null name means that no shape is found
    // there.
    struct Row {
        int32_t blend, channel, shape;
        int32_t count; // shapes of the channel, -1 out of range
        const char* name;
    };
    // Two cases differ between count and shape: {0, 1, 0} names an existing but empty channel, so
    // the count is 0 without an error while the shape is out of range. {0, 0, 2} is one past the
    // last of two targets.
    const Row rows[] = {
            {0, 0, 1, 2, "c0t1"},   {0, 1, 0, 0, nullptr},   {1, 0, 0, 1, "c0t0"},    {2, 0, 0, -1, nullptr},
            {0, 2, 0, -1, nullptr}, {-1, 0, 0, -1, nullptr}, {0, -1, 0, -1, nullptr}, {0, 0, 2, 2, nullptr},
    };
    for (const Row& row : rows) {
        FbxErrorState status;
        EXPECT_EQ(geometry->GetShapeCount(row.blend, row.channel, &status), row.count);
        EXPECT_EQ(status.GetCode(), row.count < 0 ? 4 : 0);
        const FbxShape* shape = geometry->GetShape(row.blend, row.channel, row.shape, &status);
        ASSERT_EQ(shape != nullptr, row.name != nullptr);
        if (shape) {
            EXPECT_STREQ(shape->GetName(), row.name);
        }
        EXPECT_EQ(status.GetCode(), row.name ? 0 : 4);
    }

    FbxErrorState status;
    FbxShape* extra = FbxShape::Create(manager, "extra");
    // The address is valid here, so code 3 stands for the null shape; the next call has a shape
    // but no blend shape 2, which gives code 4.
    EXPECT_FALSE(geometry->AddShape(0, 1, nullptr, 100.0, &status));
    EXPECT_EQ(status.GetCode(), 3);
    EXPECT_FALSE(geometry->AddShape(2, 0, extra, 100.0, &status));
    EXPECT_EQ(status.GetCode(), 4);
    EXPECT_TRUE(geometry->AddShape(0, 1, extra, 80.0, &status));
    EXPECT_EQ(status.GetCode(), 0);
    // The percentage passed in becomes the full weight of the new target, the first in the channel
    // that was empty until now.
    EXPECT_EQ(first->GetBlendShapeChannel(1)->GetTargetShapeFullWeights()[0], 80.0);
    EXPECT_EQ(geometry->GetShapeCount(), 4);

    EXPECT_TRUE(geometry->SetShapeDeformPercent(1, 0, 35.0));
    EXPECT_EQ(geometry->GetShapeDeformPercent(1, 0), 35.0);
    // The second blend shape has one channel, so channel 1 is refused; reading from a blend shape
    // that is not there gives 0.
    EXPECT_FALSE(geometry->SetShapeDeformPercent(1, 1, 35.0));
    EXPECT_EQ(geometry->GetShapeDeformPercent(5, 0), 0.0);

    FbxAnimLayer* layer = FbxAnimLayer::Create(manager, "layer");
    // Asking for the curve to be created does not help without a layer (code 1) or with a blend
    // shape out of range (code 4).
    EXPECT_EQ(geometry->GetShapeChannel(0, 0, nullptr, true, &status), nullptr);
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_EQ(geometry->GetShapeChannel(3, 0, layer, true, &status), nullptr);
    EXPECT_EQ(status.GetCode(), 4);

    geometry->ClearShape();
    // Clearing the shapes takes both blend shapes off the geometry and leaves the skin. They are
    // detached and not destroyed: the first still has its two channels.
    EXPECT_EQ(geometry->GetShapeCount(), 0);
    EXPECT_EQ(geometry->GetDeformerCount(), 1);
    EXPECT_EQ(first->GetBlendShapeChannelCount(), 2);
}

TEST_F(GeometryDeformCase, PivotMovesPointsSameSizedShapesAndNormals)
{
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    ASSERT_NE(geometry, nullptr);
    FbxAffineMatrix pivot;
    pivot.GetData()[0] = 5.0; // not the identity: PivotMatrix must overwrite it
    // Without a pivot the result is exactly the identity, checked with a tolerance of 0.
    EXPECT_TRUE(geometry->PivotMatrix(pivot).IsIdentity(0.0));
    EXPECT_FALSE(geometry->HasPivot());
    geometry->ApplyPivot(); // no pivot: nothing to do

    geometry->InitControlPoints(2);
    geometry->SetControlPointAt(FbxVec4d(1, 0, 0, 1), 0);
    geometry->SetControlPointAt(FbxVec4d(0, 2, 0, 1), 1);
    FbxBlendShape* blend = AddBlendShape(geometry, {2});
    FbxShape* same = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
    FbxShape* sparse = blend->GetBlendShapeChannel(0)->GetTargetShape(1);
    // This shape has as many points as the geometry, so the pivot applies to it; the other has one
    // point against two and must stay as it is.
    same->InitControlPoints(2);
    same->SetControlPointAt(FbxVec4d(1, 1, 0, 1), 1);
    sparse->InitControlPoints(1);
    sparse->SetControlPointAt(FbxVec4d(1, 1, 0, 1), 0);
    // Makes one normal per control point, so the normal set at 0 belongs to the first point.
    ASSERT_TRUE(geometry->ResetNormalElement(0));
    ASSERT_TRUE(geometry->SetControlPointNormalAt(FbxVec4d(1, 0, 0, 0), 0));

    // The identity pivot changes nothing.
    geometry->SetPivot(FbxAffineMatrix());
    // Having a pivot depends on one being set, not on its value: the identity counts too.
    EXPECT_TRUE(geometry->HasPivot());
    geometry->ApplyPivot();
    EXPECT_EQ(geometry->GetControlPointAt(1)[1], 2.0);

    // Rotation of 90 degrees about z, then a translation: x -> y.
    geometry->SetPivot(FbxAffineMatrix(FbxVec4d(10, 0, 0), FbxVec4d(0, 0, 90), FbxVec4d(1, 1, 1)));
    geometry->ApplyPivot();
    // The point (1, 0, 0) turns to (0, 1, 0), and adding 10 in x gives (10, 1, 0).
    const FbxVec4d p0 = geometry->GetControlPointAt(0);
    EXPECT_NEAR(p0[0], 10.0, 1e-12);
    EXPECT_NEAR(p0[1], 1.0, 1e-12);
    EXPECT_EQ(p0[3], 1.0);
    const FbxVec4d s1 = same->GetControlPointAt(1);
    // In the shape, (1, 1, 0) turns to (-1, 1, 0) and moves to (9, 1, 0).
    EXPECT_NEAR(s1[0], 9.0, 1e-12);
    EXPECT_NEAR(s1[1], 1.0, 1e-12);
    // The shape with a different point count kept its x of 1.
    EXPECT_EQ(sparse->GetControlPointAt(0)[0], 1.0);
    const FbxVec4d* normals = nullptr;
    FbxLayerChannelArray* direct = nullptr;
    ASSERT_TRUE(geometry->NormalDirectArray(&direct));
    // The array is locked for reading to look at the values directly; the lock is released below
    // with the same pointer and type.
    normals = static_cast<const FbxVec4d*>(direct->LockData(kFbxLockRead, kFbxDouble4Type));
    ASSERT_NE(normals, nullptr);
    EXPECT_NEAR(normals[0][0], 0.0, 1e-12); // rotated, not translated
    EXPECT_NEAR(normals[0][1], 1.0, 1e-12);
    // Unlocking takes the address of a plain pointer, so the const is cast away for that call;
    // nothing is written through it.
    void* pointer = const_cast<FbxVec4d*>(normals);
    direct->UnlockData(&pointer, kFbxDouble4Type);
    // Applying the pivot does not clear it from the geometry.
    EXPECT_TRUE(geometry->HasPivot());
}

TEST_F(GeometryDeformCase, CopiesAndClonesShareClusterLinks)
{
    FbxNode* bone = FbxNode::Create(manager, "bone");
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_TRUE(bone && geometry && skin && cluster);
    // The bone stands for something outside the geometry that its parts refer to. Copies must
    // point to the same bone, not to a clone of it.
    cluster->SetLink(bone);
    skin->AddCluster(cluster);
    geometry->AttachDeformer(skin);
    AddBlendShape(geometry, {1});
    geometry->InitControlPoints(3);
    geometry->SetControlPointAt(FbxVec4d(0, 0, 7), 2);

    FbxGeometry* clone = FbxDeformCast<FbxGeometry>(geometry->Clone(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "geometry");
    EXPECT_EQ(clone->GetControlPointsCount(), 3);
    EXPECT_EQ(clone->GetControlPointAt(2)[2], 7.0);
    // The skin and the blend shape, each brought over once.
    ASSERT_EQ(clone->GetDeformerCount(), 2);
    FbxSkin* clonedSkin = FbxDeformCast<FbxSkin>(clone->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(clonedSkin, nullptr);
    EXPECT_NE(clonedSkin, skin);
    ASSERT_EQ(clonedSkin->GetClusterCount(), 1); // cloned once, not twice
    EXPECT_NE(clonedSkin->GetCluster(0), cluster);
    EXPECT_EQ(clonedSkin->GetCluster(0)->GetLink(), bone);
    EXPECT_EQ(clone->GetShapeCount(), 1);
    // The shape is two levels below the deformer, under a channel, and has to be a new object as
    // well.
    EXPECT_NE(clone->GetShapeAtGlobalIndex(0), geometry->GetShapeAtGlobalIndex(0));
    // The source has no pivot, so the clone gets none, not even an identity.
    EXPECT_FALSE(clone->HasPivot());
    // The source keeps its own deformers.
    EXPECT_EQ(geometry->GetDeformer(0, FbxDeformer::eSkin), skin);
    EXPECT_EQ(skin->GetClusterCount(), 1);

    // Copy replaces this geometry's deformers (destroying them) by clones of the other's.
    FbxGeometry* target = FbxGeometry::Create(manager, "target");
    ASSERT_NE(target, nullptr);
    // A deformer of a type the source lacks, so that its absence after the copy shows that the old
    // list was replaced and not added to.
    target->AttachDeformer(FbxVertexCacheDeformer::Create(manager, "old"));
    target->Copy(*geometry);
    EXPECT_EQ(target->GetDeformerCount(FbxDeformer::eVertexCache), 0);
    ASSERT_EQ(target->GetDeformerCount(), 2);
    // Copies keep the order of the source: the skin was attached first and is at 0 again.
    FbxSkin* copiedSkin = FbxDeformCast<FbxSkin>(target->GetDeformerAt(0));
    ASSERT_NE(copiedSkin, nullptr);
    ASSERT_EQ(copiedSkin->GetClusterCount(), 1);
    EXPECT_EQ(copiedSkin->GetCluster(0)->GetLink(), bone);
    // The bone is now used by three clusters: the source's, the clone's and the target's. A higher
    // number would mean a cluster was cloned twice.
    EXPECT_EQ(bone->RootProperty().GetDstObjectCount(), 3);

    // A deformer both geometries use survives the copy: the copy lets go of it and gets a clone.
    FbxGeometry* sharing = FbxGeometry::Create(manager, "sharing");
    ASSERT_NE(sharing, nullptr);
    sharing->AttachDeformer(skin);
    sharing->Copy(*geometry);
    EXPECT_EQ(geometry->GetDeformer(0, FbxDeformer::eSkin), skin);
    ASSERT_EQ(sharing->GetDeformerCount(FbxDeformer::eSkin), 1);
    EXPECT_NE(sharing->GetDeformer(0, FbxDeformer::eSkin), skin);
    // The shared skin still has its cluster, so making a clone from it took nothing away.
    EXPECT_EQ(skin->GetClusterCount(), 1);

    // Pivots: an identity pivot is not brought over to a geometry without one; any other pivot is.
    FbxGeometry* plain = FbxGeometry::Create(manager, "plain");
    // The geometry has a pivot from here on, but an identity says nothing that a geometry without
    // a pivot does not already mean.
    geometry->SetPivot(FbxAffineMatrix());
    plain->CopyPivot(*geometry);
    EXPECT_FALSE(plain->HasPivot());
    const FbxAffineMatrix moved(FbxVec4d(1, 2, 3), FbxVec4d(), FbxVec4d(1, 1, 1));
    geometry->SetPivot(moved);
    plain->CopyPivot(*geometry);
    ASSERT_TRUE(plain->HasPivot());
    FbxAffineMatrix out;
    // Row 3 of the matrix holds the translation, so element (3, 2) is its z, 3.
    EXPECT_EQ(plain->PivotMatrix(out).ElementAt(3, 2), 3.0);
    plain->CopyPivot(*target); // target has no pivot: the existing one becomes the identity
    EXPECT_TRUE(plain->HasPivot());
    EXPECT_TRUE(plain->PivotMatrix(out).IsIdentity(0.0));
}

TEST_F(GeometryDeformCase, ShapeNamingAndShapeProperties)
{
    struct NameRow {
        int32_t index;
        const char* expected;
    };
    // The name shows the index plus one, with at least two digits: 0 gives 01, 11 gives 12 and 99
    // gives 100. A negative index gives an empty name.
    for (const NameRow& row : {NameRow{0, "Shape 01 (Shape)"}, NameRow{11, "Shape 12 (Shape)"},
                               NameRow{99, "Shape 100 (Shape)"}, NameRow{-1, ""}}) {
        EXPECT_STREQ(FbxGeometry::MakeShapePropertyName(row.index).GetChars(), row.expected);
    }
    // The suffix includes its leading space. "(Shape)" alone therefore does not count as having it
    // and gets a second one, and null is treated as an empty name.
    EXPECT_STREQ(FbxGeometry::EnsureShapeSuffix("Smile").GetChars(), "Smile (Shape)");
    EXPECT_STREQ(FbxGeometry::EnsureShapeSuffix("Smile (Shape)").GetChars(), "Smile (Shape)");
    EXPECT_STREQ(FbxGeometry::EnsureShapeSuffix("(Shape)").GetChars(), "(Shape) (Shape)");
    EXPECT_STREQ(FbxGeometry::EnsureShapeSuffix(nullptr).GetChars(), " (Shape)");

    FbxScene* scene = FbxScene::Create(manager, "scene");
    ASSERT_NE(scene, nullptr);
    // The naming calls take the name of an animation stack, so the scene needs one called like
    // that.
    ASSERT_TRUE(scene->CreateAnimStack("Take 001"));
    FbxNode* node = FbxNode::CreateIn(scene, "node");
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    ASSERT_TRUE(node && geometry);
    // Two channels with one target each: the shapes are c0t0 and c1t0.
    AddBlendShape(geometry, {1, 1});
    FbxShape* first = geometry->GetShapeAtGlobalIndex(0);
    FbxShape* second = geometry->GetShapeAtGlobalIndex(1);

    // Without a node, nothing happens.
    geometry->PrepareShapeNamesForWriting("Take 001");
    EXPECT_STREQ(first->GetName(), "c0t0");

    node->SetNodeAttribute(geometry);
    ASSERT_EQ(geometry->GetNode(0), node);
    // An empty stack name leaves the shape names alone even though the geometry now has a node.
    geometry->PrepareShapeNamesForWriting("");
    EXPECT_STREQ(first->GetName(), "c0t0");
    // Geometry other than meshes writes numbered shape names.
    geometry->PrepareShapeNamesForWriting("Take 001");
    EXPECT_STREQ(first->GetName(), "Shape 01");
    EXPECT_STREQ(second->GetName(), "Shape 02");
    // After writing, the shapes get their own names back, with or without animation.
    geometry->RestoreShapeNamesAfterWriting("");
    // An empty stack name does not restore either, so the name used for writing is still in place.
    EXPECT_STREQ(first->GetName(), "Shape 01");
    geometry->RestoreShapeNamesAfterWriting("Take 001");
    EXPECT_STREQ(first->GetName(), "c0t0");
    EXPECT_STREQ(second->GetName(), "c1t0");
    // The second call finds no records left and must cope with that.
    geometry->ClearShapeNameRecords();
    geometry->ClearShapeNameRecords();
    // Without records there is nothing to give back.
    first->SetName("renamed");
    geometry->RestoreShapeNamesAfterWriting("Take 001");
    // Had the records survived, the shape would be called c0t0 again.
    EXPECT_STREQ(first->GetName(), "renamed");

    // Adding makes an animatable number property under exactly the given name, starting at 0.
    geometry->AddShapeProperty("Smile (Shape)");
    FbxObjectProperty smile = geometry->FindProperty("Smile (Shape)");
    ASSERT_TRUE(smile.IsValid());
    EXPECT_TRUE(smile.GetFlag(kFbxPropertyAnimatableFlag));
    EXPECT_EQ(smile.GetDouble(), 0.0);
    // A value other than the default shows whether adding the same name again keeps the property
    // or replaces it.
    smile.SetDouble(4.0);
    geometry->AddShapeProperty("Smile (Shape)");
    EXPECT_EQ(geometry->FindProperty("Smile (Shape)").GetDouble(), 4.0);
    // Property names are compared with case.
    EXPECT_FALSE(geometry->FindProperty("smile (shape)").IsValid());
    // A null name is accepted without effect on the test.
    geometry->AddShapeProperty(nullptr);
}

// A geometry without a document accepts one; after that, another document is ignored and the first
// stays. Null takes it out of its document.
TEST_F(GeometryDeformCase, DocumentMovesOnlyOnFirstPlacementOrDetach)
{
    FbxScene* first = FbxScene::Create(manager, "first");
    FbxScene* second = FbxScene::Create(manager, "second");
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    ASSERT_TRUE(first && second && geometry);
    EXPECT_EQ(geometry->GetDocument(), nullptr);
    geometry->SetDocument(first);
    EXPECT_EQ(geometry->GetDocument(), first);
    geometry->SetDocument(second);
    EXPECT_EQ(geometry->GetDocument(), first);
    geometry->SetDocument(nullptr);
    EXPECT_EQ(geometry->GetDocument(), nullptr);
}

// Clones made through a clone set record each owned part with its clone, so the set's own pass clones none of them
// a second time.
TEST_F(GeometryDeformCase, ClonesRecordTheirPartsInTheCloneSet)
{
    // Builds both kinds of parts the clone must record: a skin with a linked cluster, and a blend
    // shape with a target shape below its channel.
    FbxNode* bone = FbxNode::Create(manager, "bone");
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    cluster->SetLink(bone);
    skin->AddCluster(cluster);
    geometry->AttachDeformer(skin);
    FbxBlendShape* blend = AddBlendShape(geometry, {1});
    FbxShape* shape = geometry->GetShapeAtGlobalIndex(0);

    FbxCloneManager::CloneSet set;
    // With a set passed in, cloning the geometry also enters its parts there, keyed by the
    // original object.
    FbxGeometry* clone = FbxDeformCast<FbxGeometry>(geometry->Clone(0, nullptr, &set));
    ASSERT_NE(clone, nullptr);
    FbxSkin* clonedSkin = FbxDeformCast<FbxSkin>(clone->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(clonedSkin, nullptr);
    // Pairs a part of the source with the object that must be recorded as its clone.
    struct RecordRow {
        FbxObject* original;
        FbxObject* clone;
    };
    // Covers two depths: the deformers themselves and what hangs below them, the cluster and the
    // shape.
    for (const RecordRow& row : {RecordRow{skin, clonedSkin},
                                 {cluster, clonedSkin->GetCluster(0)},
                                 {blend, clone->GetDeformer(0, FbxDeformer::eBlendShape)},
                                 {shape, clone->GetShapeAtGlobalIndex(0)}}) {
        SCOPED_TRACE(row.original->GetName());
        const auto found = set.find(row.original);
        // Looked up with find, since indexing the map would insert the missing entry that this
        // line is to detect.
        ASSERT_NE(found, set.end());
        EXPECT_EQ(found->second.clone, row.clone);
        EXPECT_EQ(found->second.sourcePolicy, FbxCloneManager::kConnectToOriginal);
        EXPECT_EQ(found->second.destinationPolicy, FbxCloneManager::kConnectToExternalDestinations);
        EXPECT_EQ(found->second.cloneType, 0);
    }
    // The geometry cloned directly does not enter itself; its clone is known from the return
    // value.
    EXPECT_EQ(set.count(geometry), 0u);

    // An entry already in the set keeps its policies; one without a clone takes the clone made with the geometry.
    FbxCloneManager::CloneSet held;
    // The entry has policies but no clone yet. Cloning must fill in the clone and leave
    // kConnectToClone and 0 as they are, not replace them by the policies used for new entries.
    held.emplace(skin, FbxCloneSetEntry(FbxCloneManager::kConnectToClone, 0, 0));
    FbxGeometry* second = FbxDeformCast<FbxGeometry>(geometry->Clone(0, nullptr, &held));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(held[skin].clone, second->GetDeformer(0, FbxDeformer::eSkin));
    EXPECT_EQ(held[skin].sourcePolicy, FbxCloneManager::kConnectToClone);
    EXPECT_EQ(held[skin].destinationPolicy, 0);

    // Through the clone manager the set reaches the objects' own clones: the geometry's parts are recorded.
    FbxCloneManager::CloneSet managed;
    // Just the geometry is entered; its skin must turn up in the set through the cloning itself.
    managed.emplace(geometry, FbxCloneSetEntry(FbxCloneManager::kConnectToClone, 0, 0));
    ASSERT_TRUE(FbxCloneManager::Clone(managed, nullptr));
    auto* managedGeometry = FbxDeformCast<FbxGeometry>(managed[geometry].clone);
    ASSERT_NE(managedGeometry, nullptr);
    // The count is taken before the set is indexed with the skin, because indexing would create
    // the entry.
    ASSERT_EQ(managed.count(skin), 1u);
    EXPECT_EQ(managed[skin].clone, managedGeometry->GetDeformer(0, FbxDeformer::eSkin));
    // One skin and one blend shape: the parts recorded during the pass were not cloned and
    // attached once more.
    EXPECT_EQ(managedGeometry->GetDeformerCount(), 2);
}

// ---- shape animation with curve nodes ----

class GeometryShapeAnimCase : public AnimNodeSupport::AnimNodeEnv {
protected:
    // A non-mesh geometry under a node of the scene, with one blend-shape channel per name, each with one target
    // shape of that name.
    FbxGeometry* MakeShapedGeometry(std::initializer_list<const char*> shapes)
    {
        // The node lies in the scene, and the geometry becomes its attribute at the end; the
        // naming and animation calls find the scene's stacks by way of that node.
        FbxNode* node = FbxNode::CreateIn(scene, "node");
        FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
        FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
        for (const char* name : shapes) {
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
            blend->AddBlendShapeChannel(channel);
            channel->AddTargetShape(FbxShape::Create(manager, name), 100.0);
        }
        geometry->AttachDeformer(blend);
        node->SetNodeAttribute(geometry);
        return geometry;
    }
    // The property's curve node in the layer, made with the curve (or none) on its channel 0.
    FbxAnimCurveNode* AnimateShapeProperty(FbxAnimLayer* layer, FbxObjectProperty property, FbxAnimCurve* curve)
    {
        FbxAnimCurveNode* node = layer->CreateCurveNode(property);
        // A null curve leaves the node without a curve, which makes it an empty target for a move.
        // If no node could be made, null is returned and left to the caller to check.
        if (node != nullptr && curve != nullptr) node->ConnectToChannel(curve, 0);
        return node;
    }
};

TEST_F(GeometryShapeAnimCase, LegacyShapeAnimationMovesIntoTheShapeProperty)
{
    FbxAnimLayer* layer = MakeStack("Take 001", 1)->GetLayer(0);
    FbxGeometry* geometry = MakeShapedGeometry({"Smile", "Frown", "Blink"});
    // Each of the three shapes gets two properties: one with its plain name as the target, and one
    // with a suffixed name as the source of the animation.
    for (const char* name : {"Smile", "Smile (Shape)", "Frown", "Shape 02 (Shape)", "Blink", "Blink (Shape)"}) {
        geometry->AddShapeProperty(name);
    }
    // "Smile (Shape)" and the numbered "Shape 02 (Shape)" hold the animation read from the file; "Blink (Shape)"
    // holds a curve node of another channel count.
    FbxAnimCurve* smile = MakeCurve({{0, 0.0f}, {100, 50.0f}});
    FbxAnimCurve* frown = MakeCurve({{0, 10.0f}});
    // The targets have a curve node but no curve, so a curve found there later must have been
    // moved.
    FbxAnimCurveNode* smileTarget = AnimateShapeProperty(layer, geometry->FindProperty("Smile"), nullptr);
    AnimateShapeProperty(layer, geometry->FindProperty("Smile (Shape)"), smile);
    FbxAnimCurveNode* frownTarget = AnimateShapeProperty(layer, geometry->FindProperty("Frown"), nullptr);
    // Frown is the second shape, index 1, so its numbered property is "Shape 02 (Shape)".
    AnimateShapeProperty(layer, geometry->FindProperty("Shape 02 (Shape)"), frown);
    FbxAnimCurveNode* blinkTarget = AnimateShapeProperty(layer, geometry->FindProperty("Blink"), nullptr);
    FbxAnimCurveNode* blinkSource = AnimateShapeProperty(layer, geometry->FindProperty("Blink (Shape)"), nullptr);
    ASSERT_TRUE(smileTarget && frownTarget && blinkTarget && blinkSource);
    // The source now has one channel more than its target, so the two nodes do not match although
    // a curve is connected.
    blinkSource->AddChannel("Extra", 1.0);
    FbxAnimCurve* blink = MakeCurve({{0, 1.0f}});
    blinkSource->ConnectToChannel(blink, 0);

    geometry->ConvertLegacyShapeAnimation(layer);

    // The very same curve object is expected, not a copy of its keys.
    EXPECT_EQ(smileTarget->GetCurve(0), smile);
    EXPECT_EQ(smileTarget->CountCurves(0), 1);
    EXPECT_EQ(frownTarget->GetCurve(0), frown);
    // With unequal channel counts nothing is moved, so the target stays without a curve.
    EXPECT_EQ(blinkTarget->GetCurve(0), nullptr);
    // The source nodes leave the layer in all three cases, including the one whose curve was not
    // moved.
    for (const char* name : {"Smile (Shape)", "Shape 02 (Shape)", "Blink (Shape)"}) {
        EXPECT_EQ(geometry->FindProperty(name).GetCurveNodeInLayer(layer), nullptr) << name;
    }
    // Both keys survived the move. At time 50, half way between 0 and 100, the curve gives half of
    // 50.
    EXPECT_EQ(smile->KeyGetCount(), 2);
    EXPECT_NEAR(smileTarget->GetCurve(0)->Evaluate(FbxTickTime(50)), 25.0, 1e-5);
}

TEST_F(GeometryShapeAnimCase, ShapeCurveNodesAreRenamedForWritingAndBack)
{
    FbxAnimLayer* layer = MakeStack("Take 001", 1)->GetLayer(0);
    FbxGeometry* geometry = MakeShapedGeometry({"Smile"});
    FbxErrorState status;
    // Creation is asked for, so the curve node and its curve are made on first use; the second
    // call, without creation, must find the same curve.
    FbxAnimCurve* curve = geometry->GetShapeChannel(0, 0, layer, true, &status);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(geometry->GetShapeChannel(0, 0, layer, false), curve);
    FbxShape* shape = geometry->GetShapeAtGlobalIndex(0);
    // The shape's animation belongs to the percentage of its channel, so the node to be renamed is
    // found there and not on the shape.
    FbxObject* curveNode = shape->GetBlendShapeChannel()->DeformPercent.GetCurveNodeInLayer(layer);
    ASSERT_NE(curveNode, nullptr);

    // While the file is written the shape carries its file name and the curve node the shape's name; afterwards
    // the shape has its name back and the curve node the name of the shape's property.
    geometry->PrepareShapeNamesForWriting("Take 001");
    EXPECT_STREQ(shape->GetName(), "Shape 01");
    EXPECT_STREQ(curveNode->GetName(), "Smile");
    geometry->RestoreShapeNamesAfterWriting("Take 001");
    EXPECT_STREQ(shape->GetName(), "Smile");
    EXPECT_STREQ(curveNode->GetName(), "Shape 01 (Shape)");
    // Another stack's name finds no curve node to rename.
    geometry->PrepareShapeNamesForWriting("Take 002");
    // The scene has no stack "Take 002", so the node keeps the name from the previous restore.
    EXPECT_STREQ(curveNode->GetName(), "Shape 01 (Shape)");
    geometry->RestoreShapeNamesAfterWriting("Take 002");
    // The shape ends with its own name, whether or not the stack was found.
    EXPECT_STREQ(shape->GetName(), "Smile");
    geometry->ClearShapeNameRecords();
}

} // namespace
