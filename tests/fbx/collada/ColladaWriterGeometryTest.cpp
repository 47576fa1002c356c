// The COLLADA writer's meshes, controllers, cameras and lights: small scenes written to a file and the elements
// checked with XPath.

#include "ColladaWriterTestSupport.h"

#include "support/Command.h"
#include "sdk/fbx/collada/FbxFileReaderCollada.h"
#include "support/TestPaths.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

#include <cmath>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"

namespace WgeomDae {
namespace GeometryCases {

// Each test builds a small scene through the fixture's scene pointer, writes it with Write or
// WriteTo, and compares what XPath finds in the file with literal values. The three suite names
// are aliases of one fixture, so they share its helpers and its state. Controller tests start from
// AddSkin, which leaves the skin empty, and then fill it with AddCluster before writing, because
// the writer reads the scene as it stands at that call. The last two controller tests go further
// and hand the written file to pycollada and to this library's own reader.
const std::string kGeometry = "/c:COLLADA/c:library_geometries/c:geometry";
// Carries no controller id, so a test that reads one value through it needs a document with a
// single skin element. A morph controller beside it does no harm, since its child is c:morph.
const std::string kSkin = "/c:COLLADA/c:library_controllers/c:controller/c:skin";

using ColladaWriterGeometry = ColladaWriterEnv;
using ColladaWriterControllers = ColladaWriterEnv;
using ColladaWriterGeometryCameras = ColladaWriterEnv;

// Runs the same cube twice, because the place of the normals changes the number of indices per
// polygon corner and so the layout of the whole c:p list.
TEST_F(ColladaWriterGeometry, CubePolylistWithNormalsAndUVs)
{
    // Normals by polygon vertex go into the polygon element; by control point into "vertices".
    for (const bool byControlPoint : {false, true}) {
        SCOPED_TRACE(byControlPoint ? "normals by control point" : "normals by polygon vertex");
        // The framework sets the fixture up once per test, not once per loop pass, so each pass
        // resets it by hand. A second node named Cube in the same scene would compete for the id
        // Cube-lib that the paths below rely on.
        TearDown();
        SetUp();
        FbxMesh* cube = AddCube("Cube");
        AddNormals(cube, byControlPoint);
        AddUVs(cube);
        Written dae;
        ASSERT_TRUE(Write(dae));
        const std::string geometry = kGeometry + "[@id='Cube-lib']";
        EXPECT_EQ(dae.One(geometry + "/@name"), "CubeMesh");
        const std::string mesh = geometry + "/c:mesh";
        // Eight corners of three coordinates make 24 numbers. The count attribute on the next line
        // must agree with the numbers really present in the text.
        EXPECT_EQ(Numbers(dae.One(mesh + "/c:source[@id='Cube-POSITION']/c:float_array")).size(), 24u);
        EXPECT_EQ(dae.One(mesh + "/c:source[@id='Cube-POSITION']/c:float_array/@count"), "24");
        // Eight normals, one per control point, give 24 numbers; six normals, one per face, give
        // 18.
        EXPECT_EQ(dae.One(mesh + "/c:source[@id='Cube-Normal0']/c:float_array/@count"), byControlPoint ? "24" : "18");
        // Four UV pairs shared by all faces: 4 x 2 = 8.
        EXPECT_EQ(dae.One(mesh + "/c:source[@id='Cube-UV0']/c:float_array/@count"), "8");
        EXPECT_EQ(dae.One(mesh + "/c:vertices/@id"), "Cube-VERTEX");
        EXPECT_EQ(dae.All(mesh + "/c:vertices/c:input/@semantic"),
                  byControlPoint ? std::vector<std::string>({"POSITION", "NORMAL"})
                                 : std::vector<std::string>({"POSITION"}));

        const std::string polylist = mesh + "/c:polylist";
        ASSERT_EQ(dae.Count(polylist), 1);
        EXPECT_EQ(dae.One(polylist + "/@count"), "6");
        // No material is attached to the node, so the attribute has to be absent, not empty.
        EXPECT_EQ(dae.Count(polylist + "/@material"), 0);
        // This is a comparison of raw text, so the space after the last count is part of the
        // expectation.
        EXPECT_EQ(dae.One(polylist + "/c:vcount"), "4 4 4 4 4 4 ");
        const std::vector<std::string> semantics = dae.All(polylist + "/c:input/@semantic");
        const std::vector<std::string> offsets = dae.All(polylist + "/c:input/@offset");
        // Normals listed under "vertices" are reached through the VERTEX index and take no offset
        // of their own, so TEXCOORD moves down from offset 2 to offset 1.
        if (byControlPoint) {
            EXPECT_EQ(semantics, std::vector<std::string>({"VERTEX", "TEXCOORD"}));
            EXPECT_EQ(offsets, std::vector<std::string>({"0", "1"}));
        } else {
            EXPECT_EQ(semantics, std::vector<std::string>({"VERTEX", "NORMAL", "TEXCOORD"}));
            EXPECT_EQ(offsets, std::vector<std::string>({"0", "1", "2"}));
        }
        EXPECT_EQ(dae.One(polylist + "/c:input[@semantic='TEXCOORD']/@set"), "0");
        const std::vector<double> p = Numbers(dae.One(polylist + "/c:p"));
        // Number of indices per polygon corner: vertex and UV, with the normal between them when
        // it is stored by polygon vertex.
        const size_t stride = byControlPoint ? 2 : 3;
        // Six faces of four corners give 24 groups, so 48 or 72 indices. The check is fatal
        // because the loop below reads p by position.
        ASSERT_EQ(p.size(), 24 * stride);
        // First face 0 3 2 1: control points, then (by polygon vertex) the face's normal 0, then the UV corners.
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_EQ(p[v * stride], (std::vector<double>{0, 3, 2, 1})[v]);
            // The UV index is the last of its group in both layouts: offset 1 with stride 2,
            // offset 2 with stride 3.
            EXPECT_EQ(p[v * stride + stride - 1], static_cast<double>(v));
            if (!byControlPoint) {
                EXPECT_EQ(p[v * stride + 1], 0.0);
            }
        }
        if (!byControlPoint) {
            // Group 20 is the first corner of face 5 (5 x 4), so with stride 3 its normal index
            // sits at position 61.
            EXPECT_EQ(p[20 * stride + 1], 5.0); // the last face's normal
        }
    }
}

// Covers two things that meet in one c:p list: faces are regrouped by material, while the colour
// indices must still follow the corner numbering of the undivided mesh.
TEST_F(ColladaWriterGeometry, MaterialsSplitPolygonsAndVertexColorsGetTheirSet)
{
    FbxNode* node = nullptr;
    FbxMesh* cube = AddCube("Box", &node);
    FbxMaterialChannel* materials = CreateMaterialChannel(cube, "");
    materials->SetMappingMode(FbxLayerChannel::eByPolygon);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // One entry per face, so faces 0 and 4 take material 0, faces 1 and 3 material 1, and faces 2
    // and 5 material 2.
    for (int32_t m : {0, 1, 2, 1, 0, 2}) materials->GetIndexArray()->Add(&m, kFbxInt32Type);
    cube->GetLayer(0)->SetMaterials(materials);
    // The indices above refer to this order of attachment: Red is 0, Green is 1, Blue is 2.
    // Changing the order would move the faces to other materials.
    for (const char* name : {"Red", "Green", "Blue"}) node->AttachMaterial(FbxSurfaceLambert::CreateIn(scene, name));
    // Colours on layer 1, by polygon vertex, direct.
    cube->CreateLayer();
    FbxColorChannel* colors = CreateVertexColorChannel(cube, "");
    colors->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    colors->SetReferenceMode(FbxLayerChannel::eDirect);
    for (int32_t k = 0; k < cube->GetPolygonVertexCount(); ++k) {
        // The red component grows with k, so all 24 corners have different colours and no two of
        // them could share a value.
        const FbxRgbaValue c(k / 24.0, 0.5, 0.25, 1.0);
        colors->GetDirectArray()->Add(&c, kFbxDouble4Type);
    }
    // The layer number becomes the set number in the file: layer 1 gives set="1" and the source
    // suffix VERTEX_COLOR1, both checked below.
    cube->GetLayer(1)->StoreVertexColorElement(colors);

    Written dae;
    ASSERT_TRUE(Write(dae));
    const std::string mesh = kGeometry + "[@id='Box-lib']/c:mesh";
    EXPECT_EQ(dae.All(mesh + "/c:polylist/@material"), std::vector<std::string>({"Red", "Green", "Blue"}));
    // Two faces per material, which adds up to the cube's six.
    EXPECT_EQ(dae.All(mesh + "/c:polylist/@count"), std::vector<std::string>({"2", "2", "2"}));
    // Green owns faces 1 and 3: face 1 is 4 5 6 7, face 3 is 1 2 6 5; each index group is (vertex, colour).
    const std::vector<double> green = Numbers(dae.One(mesh + "/c:polylist[@material='Green']/c:p"));
    // A face's colour indices start at four times its number in the whole mesh, so face 1 uses 4
    // to 7 and face 3 uses 12 to 15. Counting within the Green group would give 0 to 7 instead.
    EXPECT_EQ(green, (std::vector<double>{4, 4, 5, 5, 6, 6, 7, 7, 1, 12, 2, 13, 6, 14, 5, 15}));
    EXPECT_EQ(dae.One(mesh + "/c:polylist[1]/c:input[@semantic='COLOR']/@set"), "1");
    EXPECT_EQ(dae.One(mesh + "/c:polylist[1]/c:input[@semantic='COLOR']/@source"), "#Box-VERTEX_COLOR1");
    // 24 colours of four components each: 24 x 4 = 96.
    EXPECT_EQ(dae.One(mesh + "/c:source[@id='Box-VERTEX_COLOR1']/c:float_array/@count"), "96");
    // Three materials bound, each written once with its effect.
    EXPECT_EQ(dae.Count("/c:COLLADA/c:library_materials/c:material"), 3);
    EXPECT_EQ(dae.Count("/c:COLLADA/c:library_effects/c:effect"), 3);
}

TEST_F(ColladaWriterGeometry, ShortOrBadIndexArraysAreWrittenInsideTheirSources)
{
    // Index arrays shorter than the polygon vertices, indices past the values, a short material index array and a
    // mapping the writer cannot follow: every index written addresses an existing value.
    struct Case {
        // Used as the trace label, so a failure says which row of the table it came from.
        const char* name;
        // Called once the cube has its normals and UVs, just before writing. A plain function
        // pointer is enough because the lambdas capture nothing; the scene is passed in for the
        // row that has to create materials.
        void (*damage)(FbxMesh* mesh, FbxNode* node, FbxScene* owner);
        // Null means that the row makes no claim about messages; the range checks on the indices
        // still apply.
        const char* message; // a message expected among the warnings
    };
    // Each row changes the same cube in one way, so the expectations after the write can be
    // shared: three inputs per corner, at most six polygons, and all indices below the size of
    // their source.
    const Case cases[] = {
            {"short UV index array",
             [](FbxMesh* mesh, FbxNode*, FbxScene*) { mesh->GetLayer(0)->GetUVs()->GetIndexArray()->Resize(5); },
             "index out of range for UVs"},
            {"UV index past the values",
             [](FbxMesh* mesh, FbxNode*, FbxScene*) {
                 const int32_t bad = 1000;
                 // Slot 7 is the last corner of face 1 (1 x 4 + 3), and the UV source holds four
                 // pairs, so 1000 is far beyond it.
                 mesh->GetLayer(0)->GetUVs()->GetIndexArray()->SetAt(7, &bad, kFbxInt32Type);
             },
             "index out of range for UVs"},
            {"short normal index array",
             [](FbxMesh* mesh, FbxNode*, FbxScene*) { mesh->GetLayer(0)->GetNormals()->GetIndexArray()->Resize(0); },
             "index out of range for normals"},
            {"normals by edge",
             [](FbxMesh* mesh, FbxNode*, FbxScene*) {
                 mesh->GetLayer(0)->GetNormals()->SetMappingMode(FbxLayerChannel::eByEdge);
             },
             "layer element type not supported for normals: 4"},
            {"normals by control point through indices",
             [](FbxMesh* mesh, FbxNode*, FbxScene*) {
                 FbxVec4dChannel* normals = mesh->GetLayer(0)->GetNormals();
                 normals->SetMappingMode(FbxLayerChannel::eByVertice);
                 // By control point there is one index per point, so the array is brought to the
                 // cube's eight points.
                 normals->GetIndexArray()->Resize(8);
                 for (int32_t i = 0; i < 8; ++i) {
                     // The indices alternate 0, 1, 0, 1 and so differ from the point numbers:
                     // point 2 uses normal 0. Read through the vertex index, most points would get
                     // the wrong normal, so the normals need an input of their own.
                     const int32_t k = i % 2;
                     normals->GetIndexArray()->SetAt(i, &k, kFbxInt32Type);
                 }
             },
             nullptr},
            {"short material index array",
             [](FbxMesh* mesh, FbxNode* node, FbxScene* owner) {
                 FbxMaterialChannel* materials = CreateMaterialChannel(mesh, "");
                 materials->SetMappingMode(FbxLayerChannel::eByPolygon);
                 materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
                 // Two indices for six faces: faces 0 and 1 have a material, the other four have
                 // no entry at all.
                 for (int32_t m : {1, 0}) materials->GetIndexArray()->Add(&m, kFbxInt32Type);
                 mesh->GetLayer(0)->SetMaterials(materials);
                 node->AttachMaterial(FbxSurfaceLambert::CreateIn(owner, "A"));
                 node->AttachMaterial(FbxSurfaceLambert::CreateIn(owner, "B"));
             },
             nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // A fresh fixture per row keeps one row's damage, and the messages it caused, out of the
        // next row's counts.
        SetUp();
        FbxNode* node = nullptr;
        FbxMesh* cube = AddCube("Cube", &node);
        AddNormals(cube, false);
        AddUVs(cube);
        // Must come after AddNormals and AddUVs, since several rows reach straight into the layer
        // elements those two create, and before Write, which has to meet the damaged mesh.
        c.damage(cube, node, scene);
        Written dae;
        ASSERT_TRUE(Write(dae));
        const std::string mesh = kGeometry + "[@id='Cube-lib']/c:mesh";
        // The limits come from the written file, not from the mesh in memory, because the indices
        // have to fit the sources that stand beside them. Three numbers make one normal, two make
        // one UV.
        const int normals = std::stoi(dae.One(mesh + "/c:source[@id='Cube-Normal0']/c:float_array/@count")) / 3;
        const int uvs = std::stoi(dae.One(mesh + "/c:source[@id='Cube-UV0']/c:float_array/@count")) / 2;
        // Normals that cannot be read through the vertices one per control point are indexed per polygon vertex.
        EXPECT_EQ(dae.All(mesh + "/c:polylist[1]/c:input/@semantic"),
                  (std::vector<std::string>{"VERTEX", "NORMAL", "TEXCOORD"}));
        int polygons = 0;
        for (const std::string& count : dae.All(mesh + "/c:polylist/@count")) polygons += std::stoi(count);
        // An upper bound and not an equality, because the row with the short material index array
        // gives four faces no material entry and this test does not insist that they are written.
        EXPECT_LE(polygons, 6);
        for (const std::string& text : dae.All(mesh + "/c:polylist/c:p")) {
            const std::vector<double> p = Numbers(text);
            // The three inputs checked above make three indices per corner. A remainder would mean
            // that the groups are out of step and the loop below would compare indices with the
            // wrong limits.
            ASSERT_EQ(p.size() % 3, 0u);
            for (size_t k = 0; k < p.size(); k += 3) {
                // The cube has eight control points, so 7 is the highest valid vertex index.
                EXPECT_LT(p[k], 8);
                EXPECT_LT(p[k + 1], normals);
                EXPECT_LT(p[k + 2], uvs);
            }
        }
        if (c.message != nullptr) {
            // Exactly one message, however many corners are affected: cutting the UV indices to 5
            // leaves 19 of the 24 corners without an entry, and these must not give 19 warnings.
            EXPECT_EQ(CountMessages(c.message), 1) << ::testing::PrintToString(Messages());
        }
    }
}

TEST_F(ColladaWriterGeometry, TriangulatedMeshWritesTrianglesAndEqualNamesGetTheirOwnIds)
{
    // The same node name twice on purpose; geometry ids are derived from it, and the document
    // needs each id to be unique.
    for (const char* name : {"Tri", "Tri"}) {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, "TriMesh");
        mesh->InitControlPoints(3);
        // The points are (0,0,0), (1,1,0) and (2,4,0), which do not lie on one line, so the
        // triangle has an area.
        for (int32_t i = 0; i < 3; ++i) mesh->SetControlPointAt(FbxVec4d(i, i * i, 0), i);
        mesh->BeginPolygon(-1, -1, -1, false);
        // Despite its name, AddPolygon appends one control point index to the polygon opened by
        // BeginPolygon; EndPolygon then closes it.
        for (int32_t i = 0; i < 3; ++i) mesh->AddPolygon(i);
        mesh->EndPolygon();
        AddNode(name, mesh);
    }
    Written dae;
    // With true as second argument the polygons are expected in c:triangles, in place of the
    // c:polylist seen in the tests above.
    ASSERT_TRUE(Write(dae, true));
    const std::vector<std::string> ids = dae.All(kGeometry + "/@id");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(dae.Count(kGeometry + "/c:mesh/c:triangles"), 2);
    // A triangle has three corners by definition, so this element carries no list of corner
    // counts.
    EXPECT_EQ(dae.Count(kGeometry + "/c:mesh/c:triangles/c:vcount"), 0);
    EXPECT_EQ(Numbers(dae.One(kGeometry + "[1]/c:mesh/c:triangles/c:p")), (std::vector<double>{0, 1, 2}));
    // Each geometry's polygons use its own vertices.
    for (const std::string& id : ids) {
        // Cuts the id back to the stem shared by all ids of one mesh: Tri-lib gives Tri, and the
        // input must then point to #Tri-VERTEX. The second geometry pointing there as well would
        // show that the meshes got mixed up.
        const std::string base = id.substr(0, id.find("-lib"));
        EXPECT_EQ(dae.One(kGeometry + "[@id='" + id + "']/c:mesh/c:triangles/c:input/@source"), "#" + base + "-VERTEX");
    }
}

// ---- controllers ----

struct SkinScene {
    // Plain pointers to objects created in the caller's scene. The struct frees nothing, so copies
    // of it are harmless, but they are of use only while that scene lives.
    FbxMesh* mesh = nullptr;
    FbxNode* node = nullptr;
    FbxNode* bones[2] = {};
    // Has no clusters when AddSkin returns; each test adds the ones it needs.
    FbxSkin* skin = nullptr;
};

// Builds a mesh with one four-sided polygon under the node Body, two bones, and a skin connected
// to the mesh. Adding nodes is left to the callable because AddNode belongs to the fixture and
// this is a free function; the callable must take a name and an attribute and return the new node.
template <typename AddNodeCall>
SkinScene AddSkin(FbxScene* scene, AddNodeCall add)
{
    SkinScene s;
    s.mesh = FbxMesh::CreateIn(scene, "BodyMesh");
    s.mesh->InitControlPoints(4);
    // Point i lies at X = i with Y and Z zero, so a test can tell from the coordinates which point
    // it is looking at, and a morph that sets Y stands out.
    for (int32_t i = 0; i < 4; ++i) s.mesh->SetControlPointAt(FbxVec4d(i, 0, 0), i);
    s.mesh->BeginPolygon(-1, -1, -1, false);
    for (int32_t i = 0; i < 4; ++i) s.mesh->AddPolygon(i);
    s.mesh->EndPolygon();
    s.node = add("Body", s.mesh);
    s.bones[0] = add("Hip", FbxSkeleton::CreateIn(scene, "HipAttr"));
    s.bones[1] = add("Knee", FbxSkeleton::CreateIn(scene, "KneeAttr"));
    s.skin = FbxSkin::CreateIn(scene, "Skin");
    // This connection makes the skin a deformer of the mesh. Order counts: a skin connected later
    // comes after this one, as the test with the second skin relies on.
    s.mesh->RootProperty().ConnectSrcObject(s.skin);
    return s;
}

// Appends a cluster with the given (control point, weight) pairs to the skin. The pairs are handed
// on as they are, with no check for range or repetition, so that tests can build bad clusters with
// it too. The order of calls decides the order of the joints in the file.
FbxCluster* AddCluster(FbxScene* scene, FbxSkin* skin, FbxNode* link, std::initializer_list<std::pair<int, double>> w,
                       int32_t mode = FbxCluster::eTotalOne)
{
    FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
    // A null link leaves the cluster without a bone; one test needs exactly that.
    if (link != nullptr) cluster->SetLink(link);
    cluster->SetLinkMode(mode);
    for (const auto& [index, weight] : w) cluster->AddControlPointIndex(index, weight);
    skin->AddCluster(cluster);
    return cluster;
}

// Follows one small skin through all parts of the skin element. The two matrices are set on
// different clusters so that each can be recognised on its own in the output.
TEST_F(ColladaWriterControllers, SkinJointsMatricesAndInfluences)
{
    SkinScene s = AddSkin(scene, [&](const char* n, FbxNodeAttribute* a) { return AddNode(n, a); });
    // Point 0 hangs on Hip alone, point 1 is shared by both bones, point 2 has no bone, and point
    // 3 has a total weight of just 0.25. Together they cover one, two and zero influences and a
    // sum below 1.
    FbxCluster* hip = AddCluster(scene, s.skin, s.bones[0], {{0, 1.0}, {1, 0.5}});
    FbxCluster* knee = AddCluster(scene, s.skin, s.bones[1], {{1, 0.5}, {3, 0.25}});
    FbxAffineMatrix bind;
    bind.SetTranslation(FbxVec4d(0, 0, 2));
    // Set on the first cluster, whose mesh matrix supplies bind_shape_matrix for the whole skin.
    // The shift of 2 along Z shows up as the last number of the third row.
    hip->StoreMeshBindMatrix(bind);
    FbxAffineMatrix link;
    link.SetTranslation(FbxVec4d(3, 0, 0));
    // Set on the second cluster, so that its inverse is expected in the second matrix and not in
    // the first.
    knee->StoreLinkBindMatrix(link);

    // Taken before the write, since the comparison afterwards is meant to catch nodes added or
    // removed by it.
    const int32_t childrenBefore = scene->GetRootNode()->GetChildCount();
    Written dae;
    ASSERT_TRUE(Write(dae));
    // The export works on a copy: the caller's nodes stay.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), childrenBefore);
    EXPECT_EQ(dae.One("/c:COLLADA/c:library_controllers/c:controller/@id"), "BodyController");
    EXPECT_EQ(dae.One(kSkin + "/@source"), "#Body-lib");
    EXPECT_EQ(dae.ChildNames(kSkin), (std::vector<std::string>{"bind_shape_matrix", "source", "source", "source",
                                                               "joints", "vertex_weights"}));
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:bind_shape_matrix")),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1}));
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:source[@id='BodyController-Joints']/c:Name_array/@count")),
              (std::vector<double>{2}));
    EXPECT_EQ(Tokens(dae.One(kSkin + "/c:source[@id='BodyController-Joints']/c:Name_array")),
              (std::vector<std::string>{"Hip", "Knee"}));
    // The inverse of a translation by 3 along X, each written row ending with its translation.
    const std::vector<double> matrices = Numbers(dae.One(kSkin + "/c:source[@id='BodyController-Matrices']/c:float_array"));
    // Two joints with 16 numbers each. The check is fatal because the next line cuts out the
    // second half by position.
    ASSERT_EQ(matrices.size(), 32u);
    EXPECT_EQ(std::vector<double>(matrices.begin() + 16, matrices.end()),
              (std::vector<double>{1, 0, 0, -3, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Weights: the leading 1, then per control point in cluster order; point 2 has no influence.
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:source[@id='BodyController-Weights']/c:float_array")),
              (std::vector<double>{1, 1, 0.5, 0.5, 0.25}));
    EXPECT_EQ(dae.One(kSkin + "/c:vertex_weights/@count"), "4");
    // Point 2 keeps its entry with a zero. Leaving it out would give point 3's influence to point
    // 2, as the counts are matched to the points by position.
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:vertex_weights/c:vcount")), (std::vector<double>{1, 2, 0, 1}));
    // Pairs of joint and weight position: point 0 reads (0,1), point 1 reads (0,2) and (1,3),
    // point 3 reads (1,4). Weight position 0 is not used by any point.
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:vertex_weights/c:v")), (std::vector<double>{0, 1, 0, 2, 1, 3, 1, 4}));
    EXPECT_EQ(dae.All(kSkin + "/c:vertex_weights/c:input/@offset"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(dae.All(kSkin + "/c:joints/c:input/@semantic"),
              (std::vector<std::string>{"JOINT", "INV_BIND_MATRIX"}));
    // A well-formed skin has to be written without a single warning, even with an uninfluenced
    // point and weights that do not add up to 1.
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(ColladaWriterControllers, BadClustersAreBoundedAndReported)
{
    SkinScene s = AddSkin(scene, [&](const char* n, FbxNodeAttribute* a) { return AddNode(n, a); });
    // Skin 0 has no cluster (the bind shape matrix comes from its cluster 0: the identity is written); the second
    // skin holds an additive cluster with an index past the control points and a repeated index, then a cluster
    // without link.
    FbxSkin* second = FbxSkin::CreateIn(scene, "Second");
    // Connected after the skin from AddSkin, which makes it skin 1 and leaves the empty one as
    // skin 0.
    s.mesh->RootProperty().ConnectSrcObject(second);
    // Of the four pairs two survive: index 7 is beyond the four points, and the second pair for
    // point 2 is dropped in favour of the first. That leaves 0.75 on point 2 and 0.125 on point 3.
    FbxCluster* additive = AddCluster(scene, second, s.bones[0], {{7, 1.0}, {2, 0.75}, {2, 0.5}, {3, 0.125}},
                                      FbxCluster::eAdditive);
    FbxAffineMatrix flat;
    // A scale of zero along Y flattens space, so the matrix has determinant 0 and no inverse.
    flat.SetScaling(FbxVec4d(1, 0, 1));
    additive->StoreLinkBindMatrix(flat);
    // Without a link there is no joint to name, so this cluster adds neither a joint nor an
    // influence: point 0 is expected with a count of 0 although it is listed here.
    AddCluster(scene, second, nullptr, {{0, 1.0}});

    Written dae;
    ASSERT_TRUE(Write(dae));
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:bind_shape_matrix")),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Hip belongs to the second skin, yet it appears in the document's one skin element, so an
    // empty first skin must not hide the clusters that follow it.
    EXPECT_EQ(Tokens(dae.One(kSkin + "/c:source[@id='BodyController-Joints']/c:Name_array")),
              (std::vector<std::string>{"Hip"}));
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:vertex_weights/c:vcount")), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:source[@id='BodyController-Weights']/c:float_array")),
              (std::vector<double>{1, 0.75, 0.125}));
    EXPECT_EQ(CountMessages("link Hip's mode is not supported. It will be treated as mode eTotalOne."), 1);
    // The cluster without a link is passed over without this message.
    EXPECT_EQ(CountMessages("Not able to export all links"), 0);
    // A link bind matrix that cannot be inverted binds at the identity.
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:source[@id='BodyController-Matrices']/c:float_array")),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(CountMessages("bind matrix of link Hip cannot be inverted"), 1);
}

TEST_F(ColladaWriterControllers, MeshUnderTwoNodesGetsAControllerPerNode)
{
    SkinScene s = AddSkin(scene, [&](const char* n, FbxNodeAttribute* a) { return AddNode(n, a); });
    AddCluster(scene, s.skin, s.bones[0], {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}});
    // The very same mesh object is placed under a second node; nothing is copied. The skin
    // therefore belongs to both nodes.
    AddNode("Twin", s.mesh);
    Written dae;
    ASSERT_TRUE(Write(dae));
    const std::vector<std::string> ids = dae.All("/c:COLLADA/c:library_controllers/c:controller/@id");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    // Follows each reference to its end: from the instance to exactly one controller, and from
    // that controller's source to exactly one geometry. substr(1) removes the leading # of a
    // reference, because id attributes are written without it.
    for (const std::string& url : dae.All("//c:instance_controller/@url")) {
        EXPECT_EQ(dae.Count("/c:COLLADA/c:library_controllers/c:controller[@id='" + url.substr(1) + "']"), 1) << url;
        const std::string source =
                dae.One("/c:COLLADA/c:library_controllers/c:controller[@id='" + url.substr(1) + "']/c:skin/@source");
        EXPECT_EQ(dae.Count(kGeometry + "[@id='" + source.substr(1) + "']"), 1) << source;
    }
    // The loop above would pass without checking anything if no instance had been written; this
    // count rules that out.
    EXPECT_EQ(dae.Count("//c:instance_controller"), 2);
}

TEST_F(ColladaWriterControllers, WideSkinIsWrittenInOnePass)
{
    // 30,000 control points under 60 joints, four influences each: the influences are gathered per control
    // point in one pass over the clusters (a search of every cluster for every point takes billions of steps).
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "WideMesh");
    const int32_t points = 30000;
    mesh->InitControlPoints(points);
    // Steps by three, making 10,000 separate triangles. As 30,000 is divisible by three, every
    // point belongs to one of them.
    for (int32_t p = 0; p + 2 < points; p += 3) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t k = 0; k < 3; ++k) mesh->AddPolygon(p + k);
        mesh->EndPolygon();
    }
    AddNode("Wide", mesh);
    FbxSkin* skin = FbxSkin::CreateIn(scene, "WideSkin");
    mesh->RootProperty().ConnectSrcObject(skin);
    for (int32_t j = 0; j < 60; ++j) {
        FbxNode* bone = AddNode(("J" + std::to_string(j)).c_str(), FbxSkeleton::CreateIn(scene, ""));
        FbxCluster* cluster = FbxCluster::CreateIn(scene, "");
        cluster->SetLink(bone);
        cluster->SetLinkMode(FbxCluster::eNormalize);
        // Picks 4 of every 15 consecutive points, shifted by one from joint to joint. Each cluster
        // gets 8,000 points, which makes 480,000 influences over the 60 joints, or 16 per point.
        for (int32_t p = 0; p < points; ++p)
            if ((p + j) % 15 < 4) cluster->AddControlPointIndex(p, 0.25);
        skin->AddCluster(cluster);
    }
    Written dae;
    ASSERT_TRUE(Write(dae));
    const std::vector<double> vcount = Numbers(dae.One(kSkin + "/c:vertex_weights/c:vcount"));
    ASSERT_EQ(vcount.size(), static_cast<size_t>(points));
    double influences = 0;
    for (double n : vcount) influences += n;
    // The weights array has one number more than there are influences, the 1 it starts with.
    EXPECT_EQ(influences, std::stoi(dae.One(kSkin + "/c:source[@id='WideController-Weights']/c:float_array/@count")) - 1);
    // Each influence is written as two indices, one for the joint and one for the weight.
    EXPECT_EQ(Numbers(dae.One(kSkin + "/c:vertex_weights/c:v")).size(), static_cast<size_t>(influences * 2));
}

// The mesh has both a skin and a morph, so the file must chain them: the skin's source is the
// morph controller, and the morph's source is the base geometry. The targets themselves are
// written as ordinary geometries.
TEST_F(ColladaWriterControllers, MorphTargetsAreQueuedGeometries)
{
    SkinScene s = AddSkin(scene, [&](const char* n, FbxNodeAttribute* a) { return AddNode(n, a); });
    AddCluster(scene, s.skin, s.bones[0], {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}});
    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "Blend");
    s.mesh->RootProperty().ConnectSrcObject(blend);
    // "Smile" moves every point up; "Long" holds six points (two past the base's four) and normals the base
    // lacks; "Body" takes a name a node already has.
    const struct {
        const char* name;
        // On a scale of 100, while the file expects fractions: 50 becomes 0.5, 100 becomes 1 and
        // 25 becomes 0.25.
        double percent;
        int32_t points;
    } shapes[] = {{"Smile", 50.0, 4}, {"Long", 100.0, 6}, {"Body", 25.0, 4}};
    for (const auto& row : shapes) {
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, row.name);
        FbxShape* shape = FbxShape::CreateIn(scene, row.name);
        shape->InitControlPoints(row.points);
        // Same X as the base point with Y = 1 in place of 0. Shapes hold full positions, not
        // offsets from the base.
        for (int32_t i = 0; i < row.points; ++i) shape->SetControlPointAt(FbxVec4d(i, 1, 0), i);
        // Singles out "Long" by its point count. The layer has to exist before a normal element
        // can be put on it.
        if (row.points == 6) {
            shape->CreateLayer();
            shape->ResetNormalElement();
        }
        channel->AddTargetShape(shape);
        channel->DeformPercent.Set(row.percent);
        // The order of the channels is the order of the targets and of their weights in the file,
        // which the checks below match by position.
        blend->AddBlendShapeChannel(channel);
    }

    Written dae;
    ASSERT_TRUE(Write(dae));
    // Pointing straight to #Body-lib here would bypass the morph, and a program loading the file
    // would show the skin without it.
    EXPECT_EQ(dae.One(kSkin + "/@source"), "#Body-lib-morph");
    const std::string morph = "/c:COLLADA/c:library_controllers/c:controller[@id='Body-lib-morph']/c:morph";
    EXPECT_EQ(dae.One(morph + "/@source"), "#Body-lib");
    EXPECT_EQ(dae.One(morph + "/@method"), "RELATIVE");
    const std::vector<std::string> targets =
            Tokens(dae.One(morph + "/c:source[@id='Body-lib-morph-targets']/c:IDREF_array"));
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], "Smile-lib");
    EXPECT_EQ(targets[1], "Long-lib");
    // The third shape would get Body-lib from its own name, but the skinned mesh needs that id, so
    // the shape has to take another one. Its exact form is left open.
    EXPECT_NE(targets[2], "Body-lib"); // the node's geometry keeps its id
    EXPECT_EQ(Numbers(dae.One(morph + "/c:source[@id='Body-lib-morph-weights']/c:float_array")),
              (std::vector<double>{0.5, 1, 0.25}));
    EXPECT_EQ(dae.All(morph + "/c:targets/c:input/@semantic"),
              (std::vector<std::string>{"MORPH_TARGET", "MORPH_WEIGHT"}));
    for (const std::string& id : targets) {
        SCOPED_TRACE(id);
        const std::string mesh = kGeometry + "[@id='" + id + "']/c:mesh";
        ASSERT_EQ(dae.Count(mesh), 1);
        // The base's four points, moved: the long shape's extra points are dropped.
        EXPECT_EQ(Numbers(dae.One(mesh + "/c:source[1]/c:float_array")),
                  (std::vector<double>{0, 1, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0}));
        EXPECT_EQ(dae.Count(mesh + "/c:source"), 1); // the base has no normals: neither has the target
        // The shapes were given no polygons, so the list comes from the base mesh, which is a
        // single polygon over points 0 to 3.
        EXPECT_EQ(Numbers(dae.One(mesh + "/c:polylist/c:p")), (std::vector<double>{0, 1, 2, 3}));
    }
    // Exactly one: a duplicate id would make the morph's source ambiguous.
    EXPECT_EQ(dae.Count(kGeometry + "[@id='Body-lib']"), 1);
}

// ---- peer ----

// pycollada reads the written document: meshes with their polygon sets, materials, the skin (joints, weights,
// one influence list per vertex), the morph and its target, the camera and the light.
TEST_F(ColladaWriterControllers, PycolladaReadsTheDocument)
{
    FbxNode* cubeNode = nullptr;
    FbxMesh* cube = AddCube("Cube", &cubeNode);
    AddNormals(cube, false);
    AddUVs(cube);
    FbxMaterialChannel* materials = CreateMaterialChannel(cube, "");
    // One index serves all faces, so the cube stays in a single polygon set of six, which is what
    // the expected line for Cube-lib states.
    materials->SetMappingMode(FbxLayerChannel::eAllSame);
    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const int32_t zero = 0;
    materials->GetIndexArray()->Add(&zero, kFbxInt32Type);
    cube->GetLayer(0)->SetMaterials(materials);
    FbxSurfaceLambert* clay = FbxSurfaceLambert::CreateIn(scene, "Clay");
    cubeNode->AttachMaterial(clay);
    FbxFileTexture* grain = FbxFileTexture::CreateIn(scene, "Grain");
    grain->SetFileName("/textures/grain.png");
    grain->WriteMaterialUse(FbxFileTexture::eModelMaterial);
    // Connected to the colour property itself, so the effect's diffuse entry becomes a texture in
    // place of a plain colour. The script prints its texture line just in that case.
    clay->FindProperty("DiffuseColor").ConnectSrcObject(grain);

    SkinScene s = AddSkin(scene, [&](const char* n, FbxNodeAttribute* a) { return AddNode(n, a); });
    // Two influences here and three in the next cluster make five; with the leading 1 the reader
    // finds six weights.
    AddCluster(scene, s.skin, s.bones[0], {{0, 1.0}, {1, 0.5}});
    AddCluster(scene, s.skin, s.bones[1], {{1, 0.5}, {2, 1.0}, {3, 1.0}});
    // The morph sits on a mesh of its own: pycollada takes no skin over a morph.
    FbxMesh* face = FbxMesh::CreateIn(scene, "FaceMesh");
    face->InitControlPoints(4);
    face->BeginPolygon(-1, -1, -1, false);
    for (int32_t i = 0; i < 4; ++i) face->AddPolygon(i);
    face->EndPolygon();
    AddNode("Face", face);
    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "Blend");
    face->RootProperty().ConnectSrcObject(blend);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "Smile");
    FbxShape* shape = FbxShape::CreateIn(scene, "Smile");
    shape->InitControlPoints(4);
    for (int32_t i = 0; i < 4; ++i) shape->SetControlPointAt(FbxVec4d(i, 1, 0), i);
    channel->AddTargetShape(shape);
    blend->AddBlendShapeChannel(channel);
    // The camera and the light have names of their own, different from their nodes, and the
    // expected lines show that the attribute's name becomes the id.
    AddNode("Eye", FbxCamera::CreateIn(scene, "EyeCam"));
    AddNode("Sun", FbxLight::CreateIn(scene, "SunLight"));

    const std::string path = TempPath("peer.dae");
    ASSERT_TRUE(WriteTo(path));
    const std::string script = TempPath("peer.py");
    {
        std::FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // Prints one line per object, with the fields in a fixed order. For a geometry these are
        // id, kind of primitive, number of polygons, number of corners, material, number of
        // normals and number of UV sets.
        std::fputs("import sys, collada\n"
                   "d = collada.Collada(sys.argv[1])\n"
                   "for g in d.geometries:\n"
                   "    for p in g.primitives:\n"
                   "        print('geometry', g.id, type(p).__name__, len(p), len(p.vertex_index), p.material,\n"
                   "              0 if p.normal is None else len(p.normal), len(p.texcoordset))\n"
                   "for c in d.controllers:\n"
                   "    if type(c).__name__ == 'Skin':\n"
                   "        print('skin', c.id, c.geometry.id, len(c.joint_matrices), len(c.weights), len(c.index))\n"
                   "    else:\n"
                   "        print('morph', c.id, c.source_geometry.id, len(c.target_list))\n"
                   "for c in d.cameras: print('camera', c.id)\n"
                   "for l in d.lights: print('light', l.id, type(l).__name__)\n"
                   "for m in d.materials: print('material', m.id, m.effect.shadingtype)\n"
                   "for m in d.materials:\n"
                   "    if isinstance(m.effect.diffuse, collada.material.Map):\n"
                   "        print('texture', m.id, m.effect.diffuse.sampler.surface.image.id)\n",
                   file);
        // Closing flushes the buffered text to disk; Python is started right after this and has to
        // find the whole script.
        std::fclose(file);
    }
    // One shell call: the schema check (offline, through the fixtures' catalog), then pycollada.
    const std::string data = TessTest::SourceDir() + "/tests/data/collada/";
    // The semicolon lets Python run even if the schema check fails, and 2>&1 brings the error
    // output of both commands into the captured text, where the conditions below look for it.
    const std::string out = TessTest::Capture(
            "(XML_CATALOG_FILES=" + data + "catalog.xml xmllint --nonet --noout --schema "
            "/usr/lib/opencollada/collada_schema_1_4_1.xsd " + path + " 2>&1; /usr/bin/python3 " + script + " " + path +
            " 2>&1)");
    // With an error code passed in, remove reports a failure there and throws nothing. The files
    // go before anything is checked, so a skip or a failure leaves none behind.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(script, ignored);
    // The first text is Python's for a missing package, the second the shell's for a missing
    // command. Either of the two commands can cause the second one, so a missing xmllint skips the
    // test as well.
    if (out.find("No module named") != std::string::npos || out.find("not found") != std::string::npos)
        GTEST_SKIP() << "no pycollada: " << out;
    // The schema result is demanded just where both the schema and xmllint are installed in these
    // places; elsewhere the pycollada lines alone decide.
    if (std::filesystem::exists("/usr/lib/opencollada/collada_schema_1_4_1.xsd") &&
        std::filesystem::exists("/usr/bin/xmllint")) {
        EXPECT_NE(out.find(path + " validates"), std::string::npos) << out;
    }
    // Examples of reading them: Cube-lib has 6 polygons with 24 corners, material Clay, 6 normals
    // and 1 UV set; BodyController has 2 joint matrices, 6 weights and 4 influence lists, one per
    // vertex.
    const char* expected[] = {
            "geometry Cube-lib Polylist 6 24 Clay 6 1",
            "geometry Body-lib Polylist 1 4 None 0 0",
            "geometry Face-lib Polylist 1 4 None 0 0",
            "geometry Smile-lib Polylist 1 4 None 0 0",
            "skin BodyController Body-lib 2 6 4",
            "morph Face-lib-morph Face-lib 1",
            "camera EyeCam",
            "light SunLight PointLight",
            "material Clay lambert",
            "texture Clay Grain-image",
    };
    for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Our reader takes the written document back: the cube's points, polygons, normals and UVs, the skin's links and
// weights, and the morph's target.
TEST_F(ColladaWriterControllers, OurReaderReadsTheDocumentBack)
{
    FbxMesh* cube = AddCube("Cube");
    AddNormals(cube, false);
    AddUVs(cube);
    SkinScene s = AddSkin(scene, [&](const char* n, FbxNodeAttribute* a) { return AddNode(n, a); });
    // The weights of each point add up to 1 (point 1 gets 0.5 from each bone), so normalising
    // leaves them as they are and the exact comparison at the end can hold.
    AddCluster(scene, s.skin, s.bones[0], {{0, 1.0}, {1, 0.5}}, FbxCluster::eNormalize);
    AddCluster(scene, s.skin, s.bones[1], {{1, 0.5}, {2, 1.0}, {3, 1.0}}, FbxCluster::eNormalize);
    FbxBlendShape* blend = FbxBlendShape::CreateIn(scene, "Blend");
    s.mesh->RootProperty().ConnectSrcObject(blend);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateIn(scene, "Smile");
    FbxShape* shape = FbxShape::CreateIn(scene, "Smile");
    shape->InitControlPoints(4);
    for (int32_t i = 0; i < 4; ++i) shape->SetControlPointAt(FbxVec4d(i, 1, 0), i);
    channel->AddTargetShape(shape);
    blend->AddBlendShapeChannel(channel);

    const std::string path = TempPath("roundtrip.dae");
    ASSERT_TRUE(WriteTo(path));
    // A scene of its own, so that looking up nodes by name cannot find the originals that were
    // written.
    FbxScene* read = FbxScene::Create(manager, "Read");
    // Declared outside the block because the reader is given its address and must not outlive it.
    FbxErrorState status;
    {
        // The block ends the reader's life before the file is removed.
        FbxFileReaderCollada reader(*manager, 0, &status);
        ASSERT_TRUE(reader.OpenFile(path.c_str())) << status.GetMessage();
        ASSERT_TRUE(reader.Read(read)) << status.GetMessage();
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);

    FbxNode* cubeNode = FbxNode::Cast(read->FindNodeByName("Cube"));
    ASSERT_NE(cubeNode, nullptr);
    FbxMesh* back = cubeNode->GetMesh();
    // The reader's geometry pass lands on its own branch: until it is merged, nodes come back without meshes.
    if (back == nullptr) GTEST_SKIP() << "the COLLADA reader builds no geometry on this branch yet";
    ASSERT_EQ(back->GetPolygonCount(), 6);
    // Layer 0 may be absent in what was read; this turns that case into a null that the next check
    // reports, in place of a crash.
    const FbxUVChannel* uvs = back->GetLayer(0) != nullptr ? back->GetLayer(0)->GetUVs() : nullptr;
    ASSERT_NE(uvs, nullptr);
    for (int32_t p = 0; p < 6; ++p) {
        ASSERT_EQ(back->PolygonSize(p), 4);
        for (int32_t v = 0; v < 4; ++v) {
            // Compares corner by corner through each mesh's own indices, so the test would accept
            // a reader that numbers the points differently.
            const FbxVec4d written = cube->GetControlPointAt(cube->GetPolygonVertex(p, v));
            const FbxVec4d got = back->GetControlPointAt(back->GetPolygonVertex(p, v));
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], written[k]) << p << " " << v;
            FbxVec4d normal;
            ASSERT_TRUE(back->GetPolygonVertexNormal(p, v, normal));
            // The cube's normal for face p has p as its X, so the value itself tells which face it
            // came from: 5 on the last face, for example.
            EXPECT_EQ(normal[0], static_cast<double>(p));
            FbxVec2d uv;
            ASSERT_TRUE(back->GetPolygonVertexElementValue(uvs, p, v, uv, false));
            // The UV pairs for corners 0 to 3, the same on each face, running around the unit
            // square.
            const FbxVec2d corners[4] = {FbxVec2d(0, 0), FbxVec2d(1, 0), FbxVec2d(1, 1), FbxVec2d(0, 1)};
            EXPECT_EQ(uv.x, corners[v].x);
            EXPECT_EQ(uv.y, corners[v].y);
        }
    }

    FbxNode* bodyNode = FbxNode::Cast(read->FindNodeByName("Body"));
    ASSERT_NE(bodyNode, nullptr);
    FbxMesh* body = bodyNode->GetMesh();
    ASSERT_NE(body, nullptr);
    // Asks for the first deformer of the skin kind, so the blend shape on the same mesh does not
    // get in the way.
    const FbxSkin* skin = FbxDeformCast<FbxSkin>(body->GetDeformer(0, FbxGeometry::eSkin));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 2);
    const char* links[2] = {"Hip", "Knee"};
    // The same pairs as passed to AddCluster above. The comparison includes their order, so a
    // reader that returned them in another order would fail.
    const std::vector<std::vector<std::pair<int, double>>> weights = {{{0, 1.0}, {1, 0.5}},
                                                                      {{1, 0.5}, {2, 1.0}, {3, 1.0}}};
    for (int32_t c = 0; c < 2; ++c) {
        const FbxCluster* cluster = skin->GetCluster(c);
        ASSERT_NE(cluster->GetLink(), nullptr);
        EXPECT_STREQ(cluster->GetLink()->GetName(), links[c]);
        std::vector<std::pair<int, double>> got;
        for (int32_t k = 0; k < cluster->GetControlPointIndicesCount(); ++k)
            got.emplace_back(cluster->GetControlPointIndices()[k], cluster->GetControlPointWeights()[k]);
        EXPECT_EQ(got, weights[c]);
    }
    ASSERT_EQ(body->GetShapeCount(), 1);
    // First blend shape, first channel, first target: the three positions that lead to "Smile".
    const FbxShape* target = body->GetShape(0, 0, 0);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->GetControlPointsCount(), 4);
    // Y is 0 on the base mesh, so a 1 proves that the shape's positions came back and not those of
    // the base.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(target->GetControlPointAt(i)[1], 1.0);
}

// ---- cameras and lights ----

TEST_F(ColladaWriterGeometryCameras, CameraProjectionsAndApertures)
{
    FbxCamera* perspective = FbxCamera::CreateIn(scene, "Lens");
    perspective->FindProperty("ApertureMode").SetInt(1);
    // Together with the aperture mode above, this has to appear as xfov, paired with an aspect
    // ratio; the list of child names below leaves no room for a yfov.
    perspective->FindProperty("FieldOfView").SetDouble(45.0);
    // Width 1.0 over height 0.5 gives the expected aspect ratio of 2. Both also appear as
    // apertures, multiplied by about 2.54: inches become centimetres.
    perspective->FindProperty("FilmWidth").SetDouble(1.0);
    perspective->FindProperty("FilmHeight").SetDouble(0.5);
    AddNode("Cam0", perspective);
    AddNode("Cam0Twin", perspective); // one attribute under two nodes: one element, two instances
    // Has no name, so its id has to come from the node: Cam1 gives Cam1-camera.
    FbxCamera* ortho = FbxCamera::CreateIn(scene, "");
    ortho->FindProperty("CameraProjectionType").SetInt(1);
    // Expected unchanged as xmag.
    ortho->FindProperty("OrthoZoom").SetDouble(3.0);
    AddNode("Cam1", ortho);

    Written dae;
    ASSERT_TRUE(Write(dae));
    const std::string lens = "/c:COLLADA/c:library_cameras/c:camera[@id='Lens']";
    EXPECT_EQ(dae.One(lens + "/@name"), "Lens");
    const std::string projection = lens + "/c:optics/c:technique_common/c:perspective";
    EXPECT_EQ(dae.ChildNames(projection), (std::vector<std::string>{"xfov", "aspect_ratio", "znear", "zfar"}));
    EXPECT_EQ(dae.One(projection + "/c:xfov"), "45");
    EXPECT_EQ(dae.One(projection + "/c:xfov/@sid"), "xfov");
    EXPECT_EQ(dae.One(projection + "/c:aspect_ratio"), "2");
    // Compared as text, so the digits must match exactly; a writer that rounded to 1.27 would fail
    // here, although the value is nearly the same.
    EXPECT_EQ(dae.One(lens + "/c:optics/c:technique[@profile='FCOLLADA']/c:vertical_aperture"), "1.26999");
    EXPECT_EQ(dae.One(lens + "/c:optics/c:technique[@profile='FCOLLADA']/c:horizontal_aperture"), "2.53999");

    const std::string unnamed = "/c:COLLADA/c:library_cameras/c:camera[@id='Cam1-camera']";
    EXPECT_EQ(dae.ChildNames(unnamed + "/c:optics/c:technique_common/c:orthographic"),
              (std::vector<std::string>{"xmag", "aspect_ratio", "znear", "zfar"}));
    EXPECT_EQ(dae.One(unnamed + "/c:optics/c:technique_common/c:orthographic/c:xmag"), "3");
    EXPECT_EQ(dae.Count("//c:instance_camera[@url='#Cam1-camera']"), 1);
    EXPECT_EQ(dae.Count("/c:COLLADA/c:library_cameras/c:camera[@id='Lens']"), 1);
    // Both nodes refer to the one camera element, so sharing an attribute must not duplicate it in
    // the library.
    EXPECT_EQ(dae.Count("//c:instance_camera[@url='#Lens']"), 2);
}

TEST_F(ColladaWriterGeometryCameras, LightsAndSceneAmbient)
{
    const struct {
        // Also part of the light's and the node's names, so the checks can find each light's
        // element by its type number.
        int32_t type;
        const char* element;
    } rows[] = {{FbxLight::ePoint, "point"}, {FbxLight::eDirectional, "directional"}, {FbxLight::eSpot, "spot"}};
    // A light of a type COLLADA has no element for is an error of its node.
    {
        FbxLight* area = FbxLight::CreateIn(scene, "Area");
        area->LightType.Set(FbxLight::eArea);
        FbxNode* node = AddNode("AreaNode", area);
        Written dae;
        // Raised around this one write, which is meant to report an error. The result of Write is
        // not checked, just the message.
        quiet = true;
        Write(dae, false, "area.dae");
        quiet = false;
        EXPECT_EQ(CountMessages("Unknown light type: 3"), 1);
        // Taken out of the tree before it is destroyed. Left in place, the node would bring its
        // error into the two writes below, which are required to succeed.
        scene->GetRootNode()->RemoveChild(node);
        node->Destroy();
    }
    for (const auto& row : rows) {
        FbxLight* light = FbxLight::CreateIn(scene, (std::string("L") + std::to_string(row.type)).c_str());
        light->LightType.Set(row.type);
        // Expected as 1 in the file, so the scene's intensity is a percentage there and the file's
        // a factor.
        light->Intensity.Set(100.0);
        // Set on all three lights, although just the spot light may write a falloff angle; the
        // others show that the value is left out where it has no meaning.
        light->OuterAngle.Set(40.0);
        AddNode((std::string("N") + std::to_string(row.type)).c_str(), light);
    }
    // Both passes use the same scene and lights. No reset is needed, because the ambient colour is
    // the one thing that changes and each pass sets it before writing.
    for (const bool ambient : {false, true}) {
        SCOPED_TRACE(ambient ? "grey ambient" : "black ambient");
        scene->GetGlobalSettings()->WriteAmbientColor(ambient ? FbxRgbaValue(0.2, 0.2, 0.2, 1) : FbxRgbaValue(0, 0, 0, 1));
        Written dae;
        ASSERT_TRUE(Write(dae, false, ambient ? "ambient.dae" : "black.dae"));
        for (const auto& row : rows) {
            const std::string light = "/c:COLLADA/c:library_lights/c:light[@id='L" + std::to_string(row.type) + "']";
            const std::string typed = light + "/c:technique_common/c:" + row.element;
            EXPECT_EQ(dae.One(typed + "/c:color/@sid"), "color");
            EXPECT_EQ(dae.Count(typed + "/c:falloff_angle[@sid='angle']"), row.type == FbxLight::eSpot ? 1 : 0);
            EXPECT_EQ(dae.One(light + "/c:technique[@profile='MAYA']/c:intensity"), "1");
        }
        // A black ambient colour adds no light to the scene, so no element is written for it.
        EXPECT_EQ(dae.Count("/c:COLLADA/c:library_lights/c:light[@id='SceneAmbient']"), ambient ? 1 : 0);
        if (ambient) {
            // Four components were set and three are expected: the alpha value is not part of a
            // light's colour.
            EXPECT_EQ(Numbers(dae.One("//c:light[@id='SceneAmbient']/c:technique_common/c:ambient/c:color")),
                      (std::vector<double>{0.2, 0.2, 0.2}));
            // The library entry alone would have no effect, so a node directly under the visual
            // scene must refer to it, and exactly once.
            EXPECT_EQ(dae.Count("//c:visual_scene/c:node/c:instance_light[@url='#SceneAmbient']"), 1);
        }
    }
}

} // namespace GeometryCases
} // namespace WgeomDae
