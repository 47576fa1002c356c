// COLLADA controller import: skins with Name_array and IDREF_array joints, their weights, clusters and bind poses;
// morphs with their channels; a skin over a morph; and the damaged controllers (cycles through sources, deep
// chains, counts and indices outside their arrays), each refused with status 1.
#include "ColladaGeometryFixture.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "support/TestPaths.h"

#include <fstream>
#include <iterator>

namespace ColladaGeometryTesting {
namespace {

// A triangle mesh "base" on the unit square, and two morph targets moving its last point up.
std::string Geometries()
{
    // The three meshes share their first three points and differ only in the z of point 3, which
    // is 0, 1 and 2. The morph test reads exactly that coordinate back from its shapes.
    std::string out = "<library_geometries>";
    const char* const ids[] = {"base", "up1", "up2"};
    const char* const last[] = {"1 1 0", "1 1 1", "1 1 2"};
    for (int i = 0; i < 3; ++i) {
        const std::string id = ids[i];
        out += "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>"
               + FloatSource(id + "-pos", 4, 3, std::string("0 0 0 1 0 0 0 1 0 ") + last[i])
               + "<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-pos\"/></vertices>"
               + "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#" + id
               + "-v\" offset=\"0\"/><p>0 1 2 2 1 3</p></triangles></mesh></geometry>";
    }
    return out + "</library_geometries>";
}

std::string NameSource(const std::string& id, const std::string& arrayName, const std::string& names, int count)
{
    // The array name decides how the joints or targets are looked up: Name_array holds sids,
    // IDREF_array holds ids. The count is written to both the array and its accessor, and must
    // match the number of names for the source to be consistent.
    return "<source id=\"" + id + "\"><" + arrayName + " id=\"" + id + "-array\" count=\"" + std::to_string(count)
           + "\">" + names + "</" + arrayName + "><technique_common><accessor source=\"#" + id + "-array\" count=\""
           + std::to_string(count) + "\" stride=\"1\"><param type=\"name\"/></accessor></technique_common></source>";
}

// A skin of `source` with three joints, weights 0.25 / 0.75 / 1, and inverse bind matrices (two translations and
// what the caller gives as the third).
std::string Skin(const std::string& id, const std::string& source, const std::string& jointArray,
                 const std::string& joints, const std::string& weightsBody, const std::string& thirdMatrix,
                 const std::string& bindShape = "")
{
    // Matrices are written row by row with the translation at the end of each row, so the first
    // moves x by -1 and the second y by -2. Their inverses, the joints' bind transforms, sit at x
    // = 1 and y = 2.
    const std::string matrices = "1 0 0 -1 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1  " + thirdMatrix;
    // Every source id is built from the skin's id, so Weights must be given the same id or its
    // inputs point at nothing. The name differs from the id so that tests can see which one the
    // skin takes. The text of weightsBody starts inside the opening tag: it supplies the count
    // attribute and the closing bracket itself.
    return "<controller id=\"" + id + "\" name=\"" + id + "Name\"><skin source=\"#" + source + "\">" + bindShape
           + NameSource(id + "-joints", jointArray, joints, 3) + FloatSource(id + "-ibm", 3, 16, matrices)
           + FloatSource(id + "-w", 3, 1, "0.25 0.75 1")
           + "<joints><input semantic=\"JOINT\" source=\"#" + id
           + "-joints\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#" + id + "-ibm\"/></joints>"
           + "<vertex_weights " + weightsBody + "</vertex_weights></skin></controller>";
}

const std::string kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

std::string Weights(int count, const std::string& vcount, const std::string& v, const std::string& id = "c")
{
    // The offsets 0 and 1 make <v> a list of pairs, a joint index and then a weight index, and
    // <vcount> says how many pairs each point takes. The count is passed separately from <vcount>,
    // which lets the damaged rows make the two disagree. The default id fits a skin called "c".
    return "count=\"" + std::to_string(count) + "\"><input semantic=\"JOINT\" source=\"#" + id
           + "-joints\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#" + id + "-w\" offset=\"1\"/><vcount>"
           + vcount + "</vcount><v>" + v + "</v>";
}

std::string Morph(const std::string& id, const std::string& source, const std::string& targets,
                  const std::string& weights, int targetCount, int weightCount)
{
    // Targets and weights have separate counts, so a morph can have more targets than weights, or
    // claim more weights than its array holds.
    return "<controller id=\"" + id + "\"><morph source=\"#" + source + "\" method=\"NORMALIZED\">"
           + NameSource(id + "-targets", "IDREF_array", targets, targetCount)
           + FloatSource(id + "-weights", weightCount, 1, weights)
           + "<targets><input semantic=\"MORPH_TARGET\" source=\"#" + id
           + "-targets\"/><input semantic=\"MORPH_WEIGHT\" source=\"#" + id + "-weights\"/></targets></morph></controller>";
}

std::string Controllers(const std::string& controllers)
{
    return Dae(Geometries() + "<library_controllers>" + controllers + "</library_controllers>");
}

std::vector<std::pair<int, double>> Influences(const FbxCluster* cluster)
{
    // Points and weights are paired in the cluster's own order, so comparing the result checks the
    // order of the influences as well as their values.
    std::vector<std::pair<int, double>> out;
    for (int i = 0; i < cluster->GetControlPointIndicesCount(); ++i) {
        out.emplace_back(cluster->GetControlPointIndices()[i], cluster->GetControlPointWeights()[i]);
    }
    return out;
}

using ColladaControllers = ColladaReaderTest;

// The order of steps matters: BuildController makes the geometry while no joint node exists yet,
// the nodes are added next, and BuildPendingSkins then links the clusters to them. Run earlier, it
// would find no joints to link.
TEST_F(ColladaControllers, SkinJointsWeightsAndBindPoses)
{
    // Name_array joints name sids; the second names no node. Point 0: joint 0 at weight 0 and the bind shape (-1,
    // ignored); point 1: joint 1; point 2: joints 0 and 2.
    Load(Controllers(Skin("c", "base", "Name_array", "hip knee foot",
                          Weights(3, "2 1 2", "0 0 -1 1 1 1 0 0 2 2"), "1 0 0 0 0 1 0 0 0 0 1 -3 0 0 0 1")));
    FbxGeometry* geometry = reader->BuildController("c", Symbols());
    ASSERT_NE(geometry, nullptr) << Messages();
    // Asking for the same controller again must return the same object, which is what lets several
    // nodes share one skinned geometry.
    EXPECT_EQ(reader->BuildController("c", Symbols()), geometry);

    // The node ids differ from the sids, so a lookup by id would find neither joint.
    FbxNode* hip = AddNode("hipNode", "hip");
    FbxNode* foot = AddNode("footNode", "foot");
    FbxNode* first = AddNode("meshA", nullptr, geometry);
    FbxNode* second = FbxNode::Create(manager, "meshB");
    scene->GetRootNode()->AddChild(second);
    second->SetNodeAttribute(geometry); // one controller instanced by two nodes
    // The new poses are counted from here, so the test does not depend on how many the scene
    // already holds.
    const int posesBefore = scene->GetPoseCount();
    BuildPendingSkins();
    // A joint without a node is reported in the messages but is not an error: the status stays 0
    // and the skin is still built.
    EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
    EXPECT_NE(Messages().find("There is no joint element with SID \"knee\""), std::string::npos) << Messages();

    ASSERT_EQ(geometry->GetDeformerCount(FbxGeometry::eSkin), 1);
    auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(0, FbxGeometry::eSkin));
    EXPECT_STREQ(skin->GetName(), "cName");
    ASSERT_EQ(skin->GetClusterCount(), 3);
    EXPECT_EQ(skin->GetCluster(0)->GetLink(), hip);
    EXPECT_EQ(skin->GetCluster(1)->GetLink(), nullptr); // unfound joints keep their place
    EXPECT_EQ(skin->GetCluster(2)->GetLink(), foot);
    // The cluster's name comes from the joint array, so it is there even when no node was found.
    EXPECT_STREQ(skin->GetCluster(1)->GetName(), "knee");
    using Influence = std::vector<std::pair<int, double>>;
    // Traced from <v> with <vcount> 2 1 2: point 0 takes (0, 0) and (-1, 1), so joint 0 gets
    // weight 0.25 and the second pair is dropped; point 1 takes (1, 1), which is 0.75; point 2
    // takes (0, 0) and (2, 2), which are 0.25 on joint 0 and 1 on joint 2. The dropped 0.75 is not
    // shared out among the other joints.
    EXPECT_EQ(Influences(skin->GetCluster(0)), (Influence{{0, 0.25}, {2, 0.25}}));
    EXPECT_EQ(Influences(skin->GetCluster(1)), (Influence{{1, 0.75}}));
    EXPECT_EQ(Influences(skin->GetCluster(2)), (Influence{{2, 1.0}}));

    // Inverse bind matrices: the joints' bind transforms are their inverses; no bind shape matrix: identity.
    FbxAffineMatrix link;
    skin->GetCluster(0)->GetTransformLinkMatrix(link);
    // The first inverse bind matrix moves x by -1, so the joint stood at x = 1 when bound; the
    // third moves z by -3, which gives 3 below.
    EXPECT_EQ(link.GetTranslation()[0], 1.0);
    skin->GetCluster(2)->GetTransformLinkMatrix(link);
    EXPECT_EQ(link.GetTranslation()[2], 3.0);
    FbxAffineMatrix transform;
    EXPECT_TRUE(skin->GetCluster(1)->GetTransformMatrix(transform).IsIdentity(1e-12));

    // One bind pose per node carrying the geometry, each with that node and the linked joints.
    ASSERT_EQ(scene->GetPoseCount(), posesBefore + 2);
    // The poses follow the order in which the nodes received the geometry. Each holds three
    // entries, the mesh node, hip and foot; knee has no node and so adds nothing.
    for (int i = 0; i < 2; ++i) {
        auto* pose = static_cast<FbxPose*>(scene->GetPose(posesBefore + i));
        EXPECT_TRUE(pose->IsBindPose());
        EXPECT_EQ(pose->GetCount(), 3);
        EXPECT_GE(pose->Find(i == 0 ? first : second), 0);
        EXPECT_GE(pose->Find(hip), 0);
        EXPECT_GE(pose->Find(foot), 0);
    }
}

TEST_F(ColladaControllers, IdrefJointsBindShapeAndSingularMatrix)
{
    // IDREF_array joints name node ids; the third inverse bind matrix is singular: identity and a warning.
    const std::string bindShape = "<bind_shape_matrix>2 0 0 5 0 2 0 0 0 0 2 0 0 0 0 1</bind_shape_matrix>";
    // Only one of the four points is described, and it hangs on the joint that has no node. The
    // third matrix has three zero rows, so its determinant is 0 and it cannot be inverted.
    Load(Controllers(Skin("c", "base", "IDREF_array", "a b missing", Weights(1, "1", "2 2"),
                          "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", bindShape)));
    FbxGeometry* geometry = reader->BuildController("c", Symbols());
    ASSERT_NE(geometry, nullptr);
    AddNode("a");
    AddNode("b");
    AddNode("mesh", nullptr, geometry);
    BuildPendingSkins();
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_NE(Messages().find("There is no joint element with ID \"missing\""), std::string::npos) << Messages();
    // Joint "missing" draws two separate messages, one for its absent node and one for its matrix.
    // Neither raises the status.
    EXPECT_NE(Messages().find("Warning: The inverse bind matrix of joint \"missing\""), std::string::npos)
            << Messages();
    auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(0, FbxGeometry::eSkin));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 3);
    EXPECT_NE(skin->GetCluster(0)->GetLink(), nullptr);
    FbxAffineMatrix matrix;
    EXPECT_TRUE(skin->GetCluster(2)->GetTransformLinkMatrix(matrix).IsIdentity(1e-12));
    skin->GetCluster(0)->GetTransformMatrix(matrix);
    // The 5 ends the first row of the text, while the matrix class keeps its translation in the
    // last row. Copied without transposing, the x translation would read 0.
    EXPECT_EQ(matrix.GetTranslation()[0], 5.0); // the bind shape matrix, read transposed
    EXPECT_EQ(matrix.GetScaling()[1], 2.0);
}

// The mesh's bind matrix with the skin's node at y = 3, turned a quarter about Z, and the bind shape matrix scale 2,
// then x + 5: the bind shape matrix alone (COLLADA's skinning, and every writer but Blender's), or, in a file of
// Blender's exporter, the bind shape matrix and then the node's world transform; the bind pose holds the node with
// the same matrix in Blender's files. The point (0, 0, 0) and the x axis's end (1, 0, 0) at bind time.
TEST_F(ColladaControllers, TheBindShapeMatrixPlacesTheMeshAsItsWriterMeantIt)
{
    // The bind shape matrix takes the origin to x = 5 and (1, 0, 0) to 2 + 5 = 7. For Blender's
    // own exporter the node's transform follows: the quarter turn carries (5, 0, 0) to (0, 5, 0)
    // and the move adds 3, giving y = 8; likewise 7 becomes 10. The third tool also begins with
    // "Blender" but belongs to the first group, so the first word does not decide it. The fourth
    // shows that leading blanks must not matter.
    const struct {
        const char* tool;
        FbxVec4d origin, x;
    } cases[] = {{nullptr, {5, 0, 0, 1}, {7, 0, 0, 1}},
                 {"FBX COLLADA exporter", {5, 0, 0, 1}, {7, 0, 0, 1}},
                 {"Blender (stable FBX IO) - 3.4.1 - 4.37.1", {5, 0, 0, 1}, {7, 0, 0, 1}},
                 {"  Blender 2.78.0 commit date:2016-10-24, commit time:12:20, hash:e8299c8", {0, 8, 0, 1}, {0, 10, 0, 1}},
                 {"Blender 3.4.1 commit date:2022-12-19, commit time:17:00, hash:55485cb379f7", {0, 8, 0, 1}, {0, 10, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool ? c.tool : "no authoring tool");
        // Each case loads a document of its own, so the fixture is torn down and set up by hand
        // inside the loop.
        TearDown();
        status.Clear();
        SetUp();
        std::string text = Controllers(Skin("c", "base", "IDREF_array", "a b d", Weights(1, "1", "0 2"), kIdentity,
                                            "<bind_shape_matrix>2 0 0 5 0 2 0 0 0 0 2 0 0 0 0 1</bind_shape_matrix>"));
        // The tool is inserted right after the opening tag, whose seven characters are replaced by
        // themselves plus the contributor. This needs the wrapper to write the tag exactly so; if
        // it were not found, replace would throw.
        if (c.tool)
            text.replace(text.find("<asset>"), 7,
                         std::string("<asset><contributor><authoring_tool>") + c.tool + "</authoring_tool></contributor>");
        Load(text);
        FbxGeometry* geometry = reader->BuildController("c", Symbols());
        ASSERT_NE(geometry, nullptr);
        for (const char* joint : {"a", "b", "d"}) AddNode(joint);
        FbxNode* mesh = AddNode("mesh", nullptr, geometry);
        const double place[3] = {0, 3, 0};
        const double turn[3] = {0, 0, 90};
        // The node must be placed and turned before BuildPendingSkins, because the expected
        // Blender result includes its world transform at that moment.
        mesh->LclTranslation.Set(place);
        mesh->LclRotation.Set(turn);
        BuildPendingSkins();
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
        auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(0, FbxGeometry::eSkin));
        ASSERT_NE(skin, nullptr);
        FbxAffineMatrix matrix;
        skin->GetCluster(0)->GetTransformMatrix(matrix);
        // Two points show the whole effect along the x axis: the origin gives the position, and
        // the step to the second point gives the direction and the scale of 2.
        const FbxVec4d origin = matrix.TransformPoint(FbxVec4d(0, 0, 0, 1));
        const FbxVec4d x = matrix.TransformPoint(FbxVec4d(1, 0, 0, 1));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(origin[k], c.origin[k], 1e-12) << k;
            EXPECT_NEAR(x[k], c.x[k], 1e-12) << k;
        }
        // An expected y of 8 marks the rows from Blender's exporter; the pose check below applies
        // to those alone.
        if (c.origin[1] != 8.0) continue;
        // The skin's pose is taken as the last one in the scene, so nothing that adds a pose may
        // come between BuildPendingSkins and this line.
        auto* pose = static_cast<FbxPose*>(scene->GetPose(scene->GetPoseCount() - 1));
        ASSERT_GE(pose->Find(mesh), 0);
        EXPECT_EQ(pose->GetMatrix(pose->Find(mesh)).CompareAffine(matrix, 1e-12), 0);
    }
}

TEST_F(ColladaControllers, MorphChannelsAndSkinOverMorph)
{
    // Three targets, two weights: two channels. The skin deforms the morph's base geometry.
    Load(Controllers(Morph("m", "base", "up1 up2 base", "0.5 0.25", 3, 2)
                     + Skin("s", "m", "Name_array", "j0 j1 j2", Weights(1, "1", "0 1", "s"), kIdentity)));
    // Building "s" follows its source to "m" and from there to the mesh "base". One geometry comes
    // back for the whole chain and carries both deformers, which is why asking for "m" next
    // returns the same pointer.
    FbxGeometry* geometry = reader->BuildController("s", Symbols());
    ASSERT_NE(geometry, nullptr) << Messages();
    EXPECT_STREQ(geometry->GetName(), "base");
    EXPECT_EQ(reader->BuildController("m", Symbols()), geometry);
    ASSERT_EQ(geometry->GetDeformerCount(FbxGeometry::eBlendShape), 1);
    auto* blendShape = static_cast<FbxBlendShape*>(geometry->GetDeformer(0, FbxGeometry::eBlendShape));
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 2);
    // Weights in the file run from 0 to 1 and channels count in percent: 0.5 becomes 50 and 0.25
    // becomes 25.
    const double percents[] = {50.0, 25.0};
    for (int i = 0; i < 2; ++i) {
        FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(i);
        double percent = 0.0;
        EXPECT_TRUE(channel->DeformPercent.Get(percent));
        EXPECT_EQ(percent, percents[i]);
        ASSERT_EQ(channel->TargetShapeCount(), 1);
        const FbxShape* shape = channel->GetTargetShape(0);
        EXPECT_STREQ(shape->GetName(), i == 0 ? "up1" : "up2");
        ASSERT_EQ(shape->GetControlPointsCount(), 4);
        // Point 3 is the one the targets move: its z is 1 in up1 and 2 in up2, which is i + 1.
        EXPECT_EQ(shape->GetControlPointAt(3)[2], i + 1.0);
        EXPECT_EQ(channel->GetTargetShapeFullWeights()[0], 100.0);
    }
    AddNode("mesh", nullptr, geometry);
    // Only the first of the three joints gets a node. The skin is still added and the status stays
    // 0.
    AddNode("j0", "j0");
    BuildPendingSkins();
    EXPECT_EQ(geometry->GetDeformerCount(FbxGeometry::eSkin), 1);
    EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
}

// Damaged controllers. Cycles and over-deep chains give no geometry; damaged weights still complete the skin.
TEST_F(ColladaControllers, DamagedDataIsRefused)
{
    // Each of the hundred morphs takes the next as its source, and the last takes the mesh, so the
    // chain has an end and only its depth is wrong. m0 to m31 fill the 32 permitted levels, which
    // makes m32 the controller named in the message.
    std::string chain;
    for (int i = 0; i < 100; ++i) {
        chain += Morph("m" + std::to_string(i), i == 99 ? "base" : "m" + std::to_string(i + 1), "up1", "1", 1, 1);
    }
    // The geometry flag says whether BuildController must still return something. It is false
    // where the source chain never reaches a mesh within the limit, and true where only the
    // joints, matrices or weights are damaged.
    struct Row {
        const char* name;
        std::string controllers;
        const char* instanced;
        bool geometry;
        const char* message;
    };
    // Each row breaks one rule and keeps the rest valid, so the exact message shows which check
    // refused it. In the short <v> row, point 0 uses one pair and leaves a single pair for a point
    // that claims 2000000000. In the row with five points, count and <vcount> agree, so only the
    // mesh's four points can refuse it. The index rows use joint 7 and weight 9 where there are
    // three of each. The huge counts must be refused before anything is sized or looped by them.
    const Row rows[] = {
            {"skin of itself", Skin("c", "c", "Name_array", "a b d", Weights(1, "1", "0 0"), kIdentity), "c", false,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\" at line 4: the controller's "
             "source leads back to itself"},
            {"two controllers through each other",
             Skin("c", "d", "Name_array", "a b d", Weights(1, "1", "0 0"), kIdentity)
                     + Morph("d", "c", "up1", "1", 1, 1),
             "c", false,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\" at line 4: the controller's "
             "source leads back to itself"},
            {"chain deeper than allowed", chain, "m0", false,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"m32\" at line 4: controllers nested "
             "deeper than 32 levels"},
            {"count beyond <vcount>",
             Skin("c", "base", "Name_array", "a b d", Weights(2000000000, "1", "0 0"), kIdentity), "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/skin/vertex_weights at line 4: a "
             "count of 2000000000 for 1 <vcount> entries and 4 points"},
            {"<v> shorter than <vcount>",
             Skin("c", "base", "Name_array", "a b d", Weights(2, "1 2000000000", "0 0 1 1"), kIdentity), "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/skin/vertex_weights at line 4: "
             "point 1 has 2000000000 influences, more than <v> holds"},
            {"joint index past the joints", Skin("c", "base", "Name_array", "a b d", Weights(1, "1", "7 0"), kIdentity),
             "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/skin/vertex_weights at line 4: a "
             "joint index outside the skin's joints"},
            {"weight index past the weights",
             Skin("c", "base", "Name_array", "a b d", Weights(1, "1", "0 9"), kIdentity), "c", true,
             "Bad weight index detected: /COLLADA/library_controllers/controller \"c\"/skin/vertex_weights at line 4: "
             "a "
             "weight index outside the skin's weights"},
            {"more described points than the geometry has",
             Skin("c", "base", "Name_array", "a b d", Weights(5, "0 0 0 0 1", "0 0"), kIdentity), "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/skin/vertex_weights at line 4: a "
             "count of 5 for 5 <vcount> entries and 4 points"},
            {"joint count beyond its array",
             "<controller id=\"c\"><skin source=\"#base\"><source id=\"j\"><Name_array id=\"ja\" count=\"1\">a"
             "</Name_array><technique_common><accessor source=\"#ja\" count=\"2000000000\"/></technique_common>"
             "</source><joints><input semantic=\"JOINT\" source=\"#j\"/></joints></skin></controller>",
             "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/skin/source \"j\" at line 4: the "
             "joint names cannot be read"},
            {"inverse bind matrices of stride 0",
             "<controller id=\"c\"><skin source=\"#base\">" + NameSource("j", "Name_array", "a", 1)
                     + "<source id=\"m\"><float_array id=\"ma\" count=\"16\">" + kIdentity
                     + "</float_array><technique_common><accessor source=\"#ma\" count=\"1\" stride=\"0\"/>"
                       "</technique_common></source><joints><input semantic=\"JOINT\" source=\"#j\"/>"
                       "<input semantic=\"INV_BIND_MATRIX\" source=\"#m\"/></joints></skin></controller>",
             "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/skin/source \"m\" at line 4: the "
             "inverse bind matrices do not hold 16 numbers each"},
            {"morph weights beyond their array", Morph("c", "base", "up1 up2", "0.5", 2, 2), "c", true,
             "Corrupted data structure: /COLLADA/library_controllers/controller \"c\"/morph/targets at line 4: the "
             "morph targets or weights cannot be read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        // A refusal left over from the row before would let the check for status 1 pass without a
        // new error, so the status is cleared between rows.
        status.Clear();
        SetUp();
        Load(Controllers(row.controllers));
        FbxGeometry* geometry = reader->BuildController(row.instanced, Symbols());
        EXPECT_EQ(geometry != nullptr, row.geometry);
        // Where there is geometry, the skin is completed before the status is checked, so damage
        // counts whether it is met while building the controller or while finishing the skin.
        if (geometry != nullptr) {
            AddNode("mesh", nullptr, geometry);
            AddNode("a", "a");
            BuildPendingSkins();
        }
        EXPECT_EQ(status.GetCode(), 1);
        // The whole message is compared, path and element ids included, so rewording a message or
        // changing how a path is written means changing the rows too.
        EXPECT_STREQ(status.GetMessage(), row.message);
    }
}

// Whole files written by other tools, read through the visual scene: pycollada's polylist, polygons and lines with
// two UV sets, its Name_array skin, and Blender's skin (with its bind shape matrix).
TEST_F(ColladaControllers, PeerFilesThroughTheVisualScene)
{
    // The lambda returns nothing because ASSERT_FALSE leaves its function with a plain return. The
    // file is opened as binary so that its bytes reach the reader unchanged. Unlike the tests
    // above, nobody calls BuildController or BuildPendingSkins here: after Load alone the skins
    // must be complete.
    auto read = [&](const char* name) {
        TearDown();
        status.Clear();
        SetUp();
        std::ifstream in(TessTest::TestDataDir() + "/collada/" + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << name;
        Load(text);
    };
    {
        SCOPED_TRACE("pycollada_prims.dae");
        read("pycollada_prims.dae");
        FbxNode* shape = scene->GetRootNode()->FindChildByName("Shape");
        ASSERT_NE(shape, nullptr);
        // One node carries both objects: the surface elements merge into a single mesh, and the
        // lines become a second attribute.
        ASSERT_EQ(shape->AttributeCount(), 2); // the mesh, then the line object
        auto* mesh = static_cast<FbxMesh*>(shape->GetNodeAttributeByIndex(0));
        ASSERT_TRUE(mesh->Is(FbxMesh::StaticClassId()));
        // Polylist (a quad and a triangle) and polygons (two quads); the UVs are not on every primitive element.
        ASSERT_EQ(mesh->GetPolygonCount(), 4);
        // Polygons keep the order of the file, the polylist first: polygon 0 is its quad, polygon
        // 1 its triangle, and 2 and 3 are the quads of the polygons element.
        EXPECT_EQ(mesh->PolygonSize(1), 3);
        EXPECT_EQ(mesh->GetPolygonVertex(3, 1), 4);
        ASSERT_NE(mesh->GetLayer(0)->GetNormals(), nullptr);
        // Normals are indexed once for each polygon corner: 4 + 3 + 4 + 4 = 15.
        EXPECT_EQ(mesh->GetLayer(0)->GetNormals()->GetIndexArray()->GetCount(), 15);
        EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr);
        auto* line = static_cast<FbxLine*>(shape->GetNodeAttributeByIndex(1));
        ASSERT_TRUE(line->Is(FbxLine::StaticClassId()));
        // Four indices with two end points make two separate lines; a single line through all four
        // would have one end point.
        EXPECT_EQ(line->GetIndexArraySize(), 4);
        EXPECT_EQ(line->GetEndPointCount(), 2);
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
    }
    for (const char* name : {"pycollada_skin_anim.dae", "blender_keys.dae"}) {
        SCOPED_TRACE(name);
        read(name);
        // Both files have a two-joint skin with joints named Root and Tip, so one body checks
        // both, and this flag picks the values that differ.
        const bool blender = std::string(name) == "blender_keys.dae";
        FbxNode* node = scene->GetRootNode()->FindChildByName(blender ? "Box" : "FlagNode");
        ASSERT_NE(node, nullptr);
        auto* geometry = static_cast<FbxGeometry*>(node->GetNodeAttribute());
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GetDeformerCount(FbxGeometry::eSkin), 1);
        auto* skin = static_cast<FbxSkin*>(geometry->GetDeformer(0, FbxGeometry::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 2);
        EXPECT_EQ(skin->GetCluster(0)->GetLink(), scene->GetRootNode()->FindChildByName("Root"));
        EXPECT_EQ(skin->GetCluster(1)->GetLink(), scene->GetRootNode()->FindChildByName("Tip"));
        // The influence counts come from the files: eight points on each joint in Blender's, three
        // and two in the other.
        EXPECT_EQ(skin->GetCluster(0)->GetControlPointIndicesCount(), blender ? 8 : 3);
        EXPECT_EQ(skin->GetCluster(1)->GetControlPointIndicesCount(), blender ? 8 : 2);
        FbxAffineMatrix matrix;
        skin->GetCluster(1)->GetTransformLinkMatrix(matrix);
        EXPECT_NEAR(matrix.GetTranslation()[2], 1.0, 1e-9); // the Tip joint sits one unit up
        skin->GetCluster(1)->GetTransformMatrix(matrix);
        // The mesh's own bind matrix differs between the files: it lies one unit up in Blender's
        // and at height 0 in the other, although the Tip joint stands at 1 in both.
        EXPECT_NEAR(matrix.GetTranslation()[2], blender ? 1.0 : 0.0, 1e-9);
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
    }
}

} // namespace
} // namespace ColladaGeometryTesting
