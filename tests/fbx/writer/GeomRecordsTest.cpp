// Geometry, layer element, deformer and shape records as the FBX 7 and FBX 6 writers put them in a container:
// topology and number-list forms, which layer elements are written and listed, bounded reads of short arrays,
// shapes relative to their base, skins, clusters and weighted maps.

#include "GeomTestSupport.h"

#include <cmath>

#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxFileTexture.h"

using namespace GeomTest;

namespace GeomTest {

using Numbers_t = std::vector<double>;

// Builds a fresh mesh per call: five points, a triangle 0,1,2 and a quad 2,1,3,4 that share the
// edge between points 1 and 2. The tests count on its sizes: 5 points give 15 coordinates or
// normal components, and 3 + 4 corners give 7 polygon vertices. Changing the shape means changing
// those expectations.
FbxMesh* TriangleAndQuad(FbxManager* manager)
{
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    mesh->InitControlPoints(5);
    // Coordinates differ from point to point, so a wrong stride or order shows up: point 4 is (4,
    // 8, 0.5).
    for (int32_t i = 0; i < 5; ++i) mesh->SetControlPointAt(FbxVec4d(i, 2.0 * i, 0.5, 1.0), i);
    // The quad runs the shared edge as 2 to 1 while the triangle runs it as 1 to 2, so both
    // polygons have the same winding.
    for (const std::vector<int32_t>& polygon : {std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{2, 1, 3, 4}}) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int32_t point : polygon) mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    return mesh;
}

// Adds layers until the index exists, so asking for layer 2 of a mesh without layers also creates
// 0 and 1. Tests use this side effect to leave an empty layer in between. Existing layers are
// returned unchanged, which lets several elements be stored on one layer.
FbxGeometryLayer* LayerAt(FbxGeometryBase* geometry, int32_t index)
{
    while (geometry->GetLayerCount() <= index) geometry->CreateLayer();
    return geometry->GetLayer(index);
}

// Returns the element it was given, with its concrete type, so creation and setup fit in one
// expression and the result can still be passed to the typed Store calls. It sets the two modes
// only; the arrays are filled separately.
template <typename Channel>
Channel* Configure(Channel* element, FbxLayerChannel::MappingInformationType mapping,
                   FbxLayerChannel::ReferenceInformationType reference)
{
    element->SetMappingMode(mapping);
    element->SetReferenceMode(reference);
    return element;
}

// Appends to the direct array without clearing it. The value goes in by address with a type code,
// so the code must agree with the C++ type: kFbxDouble4Type describes an FbxVec4d.
void AddVec4(FbxLayerChannel* element, std::initializer_list<FbxVec4d> values)
{
    for (const FbxVec4d& v : values) element->GetDirectArray()->Add(&v, kFbxDouble4Type);
}

// Takes the array instead of the element because it serves both index arrays and the integer
// direct array of a smoothing element.
void AddInts(FbxLayerChannelArray* array, std::initializer_list<int32_t> values)
{
    for (int32_t v : values) array->Add(&v, kFbxInt32Type);
}

// The (type, typed index) entries of a "Layer" record.
std::vector<std::pair<std::string, int>> LayerEntries(const FbxFieldRecord* layer)
{
    std::vector<std::pair<std::string, int>> out;
    // An absent "Layer" record gives an empty list, so the caller's comparison fails with a
    // readable message instead of dereferencing null.
    if (layer == nullptr) return out;
    for (const FbxFieldRecord& entry : layer->children) {
        if (entry.name != "LayerElement") continue;
        const auto type = Texts(Written::FindIn(entry.children, "Type"));
        const auto index = Numbers(Written::FindIn(entry.children, "TypedIndex"));
        // An entry lacking its type or index stays in the list as "" or -1. Dropping it would let
        // a malformed record pass for a correct one with fewer entries.
        out.emplace_back(type.empty() ? "" : type[0], index.empty() ? -1 : static_cast<int>(index[0]));
    }
    return out;
}

// Gives the first number of a record, or -999 if it has none. No test here expects -999, so an
// absent field fails its comparison and cannot be taken for a legitimate 0.
int IntField(const FbxFieldRecord* record)
{
    const auto n = Numbers(record);
    return n.empty() ? -999 : static_cast<int>(n[0]);
}

} // namespace GeomTest

// The polygon-vertex list ends every polygon with -(index + 1); FBX 7 writes number lists as one array value,
// FBX 6 as runs of single values.
TEST_F(GeomEnv, MeshTopologyInBothForms)
{
    // The same mesh setup goes through both writers and must hold the same numbers; just the form
    // in which the lists are stored differs.
    for (const bool fbx6 : {false, true}) {
        SCOPED_TRACE(fbx6 ? "FBX 6" : "FBX 7");
        FbxMesh* mesh = TriangleAndQuad(manager);
        auto out = WriteRecords(manager, fbx6, 201600, [&](FbxGeomRecordWriter& w) { w.Mesh(*mesh); });
        const FbxFieldRecord* polygons = out->Find("PolygonVertexIndex");
        // The triangle 0,1,2 becomes 0,1,-3 and the quad 2,1,3,4 becomes 2,1,3,-5. The added 1 is
        // what lets point 0 end a polygon too, as -1, since -0 could not be told from 0.
        EXPECT_EQ(Numbers(polygons), (Numbers_t{0, 1, -3, 2, 1, 3, -5}));
        const FbxFieldRecord* vertices = out->Find("Vertices");
        // Five points with three coordinates each; the fourth component is not part of this list.
        // The size is asserted because the next lines index into the result: entries 12 to 14
        // belong to point 4.
        ASSERT_EQ(Numbers(vertices).size(), 15u);
        EXPECT_EQ(Numbers(vertices)[12], 4.0);
        EXPECT_EQ(Numbers(vertices)[13], 8.0);
        // The conditional binds last, so each branch checks both lists: runs for FBX 6, arrays for
        // FBX 7.
        EXPECT_TRUE(fbx6 ? RunForm(polygons) && RunForm(vertices) : ArrayForm(polygons) && ArrayForm(vertices));
        EXPECT_EQ(IntField(out->Find("GeometryVersion")), 124);
        // A mesh whose smoothness was not set has no such field, and one without layers has no
        // "Layer" record.
        EXPECT_EQ(out->Find("Smoothness"), nullptr);
        EXPECT_EQ(out->Find("Layer"), nullptr);

        // Subdivision settings only from smoothness 2; no polygons, no polygon list; no points, no record at all.
        mesh->SetSmoothness(2);
        // The mesh from above is written again with nothing but its smoothness changed, so the
        // extra fields can be put down to that setting.
        auto smooth = WriteRecords(manager, fbx6, 201600, [&](FbxGeomRecordWriter& w) { w.Mesh(*mesh); });
        EXPECT_EQ(IntField(smooth->Find("Smoothness")), 2);
        EXPECT_NE(smooth->Find("PropagateEdgeHardness"), nullptr);
        FbxMesh* points = FbxMesh::Create(manager, "points");
        points->InitControlPoints(2);
        auto bare = WriteRecords(manager, fbx6, 201600, [&](FbxGeomRecordWriter& w) { w.Mesh(*points); });
        EXPECT_NE(bare->Find("Vertices"), nullptr);
        EXPECT_EQ(bare->Find("PolygonVertexIndex"), nullptr);
        FbxMesh* empty = FbxMesh::Create(manager, "empty");
        auto none = WriteRecords(manager, fbx6, 201600, [&](FbxGeomRecordWriter& w) { w.Mesh(*empty); });
        EXPECT_TRUE(none->records->empty());
    }
    // Checked after both passes, because the fixture's counter adds up over the whole test.
    // Leaving out a polygon list or a whole record is normal output and must not warn.
    EXPECT_EQ(warnings.count, 0);
}

// "Layer" records list only the elements that were written, with the typed index they were written under; a
// skipped element (UVs by Index, materials by Direct) is left out instead of being listed with typed index 0.
TEST_F(GeomEnv, LayerRecordsListOnlyWrittenElements)
{
    // One row per output flavour. In these rows the fourth components of the normals go with
    // element version 102; version 101 has no "NormalsW" field.
    struct Row {
        bool fbx6;
        int32_t version;
        int normalsVersion;
        bool normalsW;
    };
    for (const Row row : {Row{false, 201600, 102, true}, Row{false, 201300, 101, false}, Row{true, 0, 101, false}}) {
        SCOPED_TRACE(row.version);
        FbxMesh* mesh = TriangleAndQuad(manager);
        auto* n0 = Configure(CreateNormalChannel(mesh, "n0"), FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect);
        // One normal per control point. The components x, y and z make the 15 numbers in
        // "Normals"; the fourth ones, including the 0.5, go to the separate "NormalsW" field where
        // the version has it.
        AddVec4(n0, {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0.5}});
        LayerAt(mesh, 0)->StoreNormalElement(n0);
        // This element shares layer 0 with a normal element that is written, so the layer still
        // gets a record and the test can see that the UV entry is absent from it.
        auto* skippedUV = Configure(FbxUVChannel::Create(mesh, "byIndex"), FbxLayerChannel::eByPolygonVertex,
                                    FbxLayerChannel::eIndex);
        LayerAt(mesh, 0)->StoreUVElement(skippedUV);
        // Put on layer 1 next to a usable UV element for the same purpose: the layer's record must
        // exist without naming the material.
        auto* material = Configure(CreateMaterialChannel(mesh, "direct"), FbxLayerChannel::eAllSame,
                                   FbxLayerChannel::eDirect);
        LayerAt(mesh, 1)->SetMaterials(material);
        auto* uv = Configure(FbxUVChannel::Create(mesh, "map"), FbxLayerChannel::eByPolygonVertex,
                             FbxLayerChannel::eIndexToDirect);
        const FbxVec2d corner(0.25, 0.75);
        uv->GetDirectArray()->Add(&corner, kFbxDouble2Type);
        // One index per polygon vertex, 3 + 4 = 7, all pointing at the single UV stored above.
        AddInts(uv->GetIndexArray(), {0, 0, 0, 0, 0, 0, 0});
        LayerAt(mesh, 1)->StoreUVElement(uv);
        // The second normal element sits on layer 2, not on layer 1, so that its typed index (1)
        // and its layer number (2) differ and cannot be mixed up unnoticed.
        auto* n1 = Configure(CreateNormalChannel(mesh, "n1"), FbxLayerChannel::eByPolygonVertex,
                             FbxLayerChannel::eIndexToDirect);
        AddVec4(n1, {{0, 0, 1, 1}});
        AddInts(n1->GetIndexArray(), {0, 0, 0, 0, 0, 0, 0});
        LayerAt(mesh, 2)->StoreNormalElement(n1);

        auto out = WriteRecords(manager, row.fbx6, row.version, [&](FbxGeomRecordWriter& w) { w.Mesh(*mesh); });
        // Asserted because both records are dereferenced below.
        ASSERT_EQ(out->Count("LayerElementNormal"), 2);
        const FbxFieldRecord* first = out->Find("LayerElementNormal", 0);
        const FbxFieldRecord* second = out->Find("LayerElementNormal", 1);
        // The typed index counts elements of one type, not layers: n0 on layer 0 gets 0 and n1 on
        // layer 2 gets 1.
        EXPECT_EQ(IntField(first), 0);
        EXPECT_EQ(IntField(second), 1);
        EXPECT_EQ(IntField(Written::FindIn(first->children, "Version")), row.normalsVersion);
        EXPECT_EQ(Numbers(Written::FindIn(first->children, "Normals")).size(), 15u);
        EXPECT_EQ(Written::FindIn(first->children, "NormalsW") != nullptr, row.normalsW);
        EXPECT_EQ(Numbers(Written::FindIn(second->children, "NormalsIndex")).size(), 7u);
        EXPECT_EQ(Texts(Written::FindIn(second->children, "MappingInformationType")),
                  std::vector<std::string>{"ByPolygonVertex"});
        EXPECT_EQ(Texts(Written::FindIn(second->children, "ReferenceInformationType")),
                  std::vector<std::string>{"IndexToDirect"});
        ASSERT_EQ(out->Count("LayerElementUV"), 1);
        // The skipped UV element used up no number here, so the UV element of layer 1 is number 0.
        // Skipped colours behave differently: ElementDataRecords expects the next colour to be
        // number 1.
        EXPECT_EQ(IntField(out->Find("LayerElementUV")), 0);
        EXPECT_EQ(Numbers(Written::FindIn(out->Find("LayerElementUV")->children, "UV")), (Numbers_t{0.25, 0.75}));
        EXPECT_EQ(out->Count("LayerElementMaterial"), 0);

        ASSERT_EQ(out->Count("Layer"), 3);
        using Entries = std::vector<std::pair<std::string, int>>;
        // The three lists prove that layer and element records agree: each pair of name and number
        // below matches an element record found above, and the skipped UV and material leave no
        // trace.
        EXPECT_EQ(LayerEntries(out->Find("Layer", 0)), (Entries{{"LayerElementNormal", 0}}));
        EXPECT_EQ(LayerEntries(out->Find("Layer", 1)), (Entries{{"LayerElementUV", 0}}));
        EXPECT_EQ(LayerEntries(out->Find("Layer", 2)), (Entries{{"LayerElementNormal", 1}}));
        EXPECT_EQ(IntField(out->Find("Layer", 2)), 2);
    }
}

// Element data records: materials mapped AllSame write their first index, colours by Index are skipped (the next
// keeps its typed index), smoothing by polygon vertex is skipped, unknown mapping and reference codes give the
// first tokens; an empty layer between used ones gets no "Layer" record and the numbering has no gap.
TEST_F(GeomEnv, ElementDataRecords)
{
    FbxMesh* mesh = TriangleAndQuad(manager);
    auto* material = Configure(CreateMaterialChannel(mesh, "m"), FbxLayerChannel::eAllSame,
                               FbxLayerChannel::eIndexToDirect);
    // Three indices are stored, but AllSame needs one value for the whole mesh, so "Materials" is
    // expected to hold just the leading 1. The differing zeros after it would show if more were
    // written.
    AddInts(material->GetIndexArray(), {1, 0, 0});
    LayerAt(mesh, 0)->SetMaterials(material);
    auto* byIndex = Configure(CreateVertexColorChannel(mesh, "c0"), FbxLayerChannel::eByVertice,
                              FbxLayerChannel::eIndex);
    LayerAt(mesh, 0)->StoreVertexColorElement(byIndex);
    auto* smoothing = Configure(CreateSmoothingChannel(mesh, "s"), FbxLayerChannel::eByPolygonVertex,
                                FbxLayerChannel::eDirect);
    LayerAt(mesh, 0)->StoreSmoothingElement(smoothing);
    // Called for its side effect of creating the layer; the result is not needed.
    LayerAt(mesh, 1); // empty
    // The casts produce codes that the writer has to map to some token. Code 9 must come out as
    // "NoMappingInformation" and code 7 as "Direct", and the element must still be written with
    // its data.
    auto* colors = Configure(CreateVertexColorChannel(mesh, "c1"),
                             static_cast<FbxLayerChannel::MappingInformationType>(9),
                             static_cast<FbxLayerChannel::ReferenceInformationType>(7));
    AddVec4(colors, {{0.1, 0.2, 0.3, 1.0}});
    LayerAt(mesh, 2)->StoreVertexColorElement(colors);

    auto out = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.Mesh(*mesh); });
    const FbxFieldRecord* materials = out->Find("LayerElementMaterial");
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(Numbers(Written::FindIn(materials->children, "Materials")), (Numbers_t{1}));
    ASSERT_EQ(out->Count("LayerElementColor"), 1);
    const FbxFieldRecord* color = out->Find("LayerElementColor");
    // Element c0 was skipped yet took number 0, so c1 stays at 1. The "Layer" record below has to
    // repeat that same number for the two to match.
    EXPECT_EQ(IntField(color), 1);
    EXPECT_EQ(Texts(Written::FindIn(color->children, "MappingInformationType")),
              std::vector<std::string>{"NoMappingInformation"});
    EXPECT_EQ(Texts(Written::FindIn(color->children, "ReferenceInformationType")), std::vector<std::string>{"Direct"});
    EXPECT_EQ(Numbers(Written::FindIn(color->children, "Colors")), (Numbers_t{0.1, 0.2, 0.3, 1.0}));
    EXPECT_EQ(out->Find("LayerElementSmoothing"), nullptr);
    ASSERT_EQ(out->Count("Layer"), 2);
    using Entries = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(LayerEntries(out->Find("Layer", 0)), (Entries{{"LayerElementMaterial", 0}}));
    // The mesh's layer 2 is written as number 1 because layer 1 is empty. This number is therefore
    // the position among written layers, not the index in the mesh.
    EXPECT_EQ(IntField(out->Find("Layer", 1)), 1);
    EXPECT_EQ(LayerEntries(out->Find("Layer", 1)), (Entries{{"LayerElementColor", 1}}));
}

// Counts that promise more values than an array holds: the missing values are written as 0 with one warning,
// never read past the array; a singular TransformLink gives the identity for its inverse.
TEST_F(GeomEnv, BoundedReadsWriteZerosWithAWarning)
{
    // Each row pairs one write call with the field it fills. The expected numbers include the
    // filler, so they also check that the list keeps its promised length.
    struct Row {
        const char* name;
        bool fbx6;
        std::function<void(FbxGeomRecordWriter&)> write;
        const char* field;
        Numbers_t expected;
    };

    // A curve whose order grew after its knots were made: 4 points of order 4 need 8 knots, 6 are held.
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(manager, "curve");
    // Knots are made for points plus order: 4 + 2 = 6. Setting order 4 after InitControlPoints
    // raises the demand to 8 while the array stays as it is; setting it before would remove the
    // shortage this row needs.
    curve->SetOrder(2);
    curve->InitControlPoints(4, FbxNurbsCurve::eOpen);
    // Knots are numbered from 1 so that none is 0 and the filler at the end can be recognised: 1
    // to 6, then 0, 0.
    for (int32_t k = 0; k < curve->KnotsReadable(); ++k) curve->GetKnotVector()[k] = k + 1;
    curve->SetOrder(4);

    // A surface likewise: 3 x 3 points of order 3 need 6 knots each way, 5 are held.
    FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager, "surface");
    // The same order of calls matters here. The held knots are set to 1.0 for the same reason,
    // which makes the expected U vector five ones and a 0.
    surface->SetOrder(2, 2);
    surface->InitControlPoints(3, FbxNurbsSurface::eOpen, 3, FbxNurbsSurface::eOpen);
    for (int32_t k = 0; k < surface->UKnotsReadable(); ++k) surface->UKnotArray()[k] = 1.0;
    surface->SetOrder(3, 3);

    // A channel of two target shapes with one full weight.
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
    channel->AddTargetShape(FbxShape::Create(manager, "a"), 40.0);
    channel->AddTargetShape(FbxShape::Create(manager, "b"), 60.0);
    // Cutting the count to one drops the 60 but keeps both shapes. The list is written per target
    // shape, hence 40 followed by a filler 0.
    channel->SetFullWeightsCount(1);

    // A base mesh whose polygon-vertex normals have a one-entry index array; the shape moves point 2, whose
    // polygon vertex is past that array.
    FbxMesh* base = FbxMesh::Create(manager, "base");
    base->InitControlPoints(3);
    base->BeginPolygon(-1, -1, -1, false);
    for (int32_t p : {0, 1, 2}) base->AddPolygon(p);
    base->EndPolygon();
    auto* baseNormals = Configure(CreateNormalChannel(base, "n"), FbxLayerChannel::eByPolygonVertex,
                                  FbxLayerChannel::eIndexToDirect);
    AddVec4(baseNormals, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
    // Corner 0 is the only one with an index. Corner 2, which belongs to the moved point, would
    // need entry 2 of an array that holds one.
    AddInts(baseNormals->GetIndexArray(), {0});
    LayerAt(base, 0)->StoreNormalElement(baseNormals);
    FbxBlendShape* blend = FbxBlendShape::Create(manager, "blend");
    // Links the mesh to the shape through a blend deformer and its channel; the shape joins the
    // chain further down.
    base->AttachDeformer(blend);
    FbxBlendShapeChannel* baseChannel = FbxBlendShapeChannel::Create(manager, "bc");
    blend->AddBlendShapeChannel(baseChannel);
    FbxShape* shape = FbxShape::Create(manager, "shape");
    shape->InitControlPoints(3);
    // Points 0 and 1 keep the position they have in the base, so point 2 is the single one the
    // shape has to list.
    shape->SetControlPointAt(FbxVec4d(0, 0, 1), 2);
    auto* shapeNormals = Configure(CreateNormalChannel(shape, "n"), FbxLayerChannel::eByPolygonVertex,
                                   FbxLayerChannel::eIndexToDirect);
    AddVec4(shapeNormals, {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}});
    // The shape's index array is as short as the base's, so neither side can supply a normal for
    // point 2. The result is one zero normal and still one warning, not one for each side.
    AddInts(shapeNormals->GetIndexArray(), {0});
    LayerAt(shape, 0)->StoreNormalElement(shapeNormals);
    baseChannel->AddTargetShape(shape);

    // A cluster whose link matrix is all zeros.
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    FbxAffineMatrix transform;
    transform.SetTranslation(FbxVec4d(1, 2, 3));
    FbxAffineMatrix zero;
    // All 16 entries are cleared, which makes the matrix impossible to invert. With the identity
    // used as its inverse, "Transform" is the mesh matrix unchanged, with the translation 1, 2, 3
    // in entries 12 to 14.
    for (int i = 0; i < 16; ++i) zero.GetData()[i] = 0.0;
    cluster->StoreMeshBindMatrix(transform);
    cluster->StoreLinkBindMatrix(zero);

    // An FBX 6 texture element whose index 3 is past its one texture.
    FbxMesh* textured = TriangleAndQuad(manager);
    FbxNode* node = FbxNode::Create(manager, "node");
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "texture");
    // Connects the texture to the node that the row below hands to the writer, where it is the one
    // texture and so has id 0.
    node->RootProperty().ConnectSrcObject(texture);
    auto* textures = Configure(CreateTextureChannel(textured, "t"), FbxLayerChannel::eByPolygon,
                               FbxLayerChannel::eIndexToDirect);
    // Add is given the address of the pointer, so a variable of type FbxObject* is needed; the
    // address of texture would point to a pointer of the derived type.
    FbxObject* reference = texture;
    textures->GetDirectArray()->Add(&reference, kFbxReferenceType);
    // One index per polygon. The triangle gets id 0; the quad's index 3 has no texture and is
    // written as -1, since 0 would name a real texture.
    AddInts(textures->GetIndexArray(), {0, 3});
    LayerAt(textured, 0)->SetTextures(kFbxLayerTextureDiffuse, textures);

    // The lambdas capture by reference, so they must run while the objects above are in scope, as
    // the loop below does.
    const Row rows[] = {
            {"curve knots", false, [&](FbxGeomRecordWriter& w) { w.NurbsCurve(*curve); }, "KnotVector",
             {1, 2, 3, 4, 5, 6, 0, 0}},
            {"surface knots", false, [&](FbxGeomRecordWriter& w) { w.NurbsSurface(*surface); }, "KnotVectorU",
             {1, 1, 1, 1, 1, 0}},
            {"full weights", false, [&](FbxGeomRecordWriter& w) { w.BlendShapeChannelBody(*channel); },
             "FullWeights", {40, 0}},
            {"shape normals", false, [&](FbxGeomRecordWriter& w) { w.ShapeBody(*shape, "shape", base, false); },
             "Normals", {0, 0, 0}},
            {"singular link", false, [&](FbxGeomRecordWriter& w) { w.ClusterBody(*cluster); }, "Transform",
             {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
            {"texture ids", true,
             [&](FbxGeomRecordWriter& w) {
                 // The writer gets its node before the element is written. The table is needed for
                 // the call but not examined.
                 w.SetModel(node);
                 FbxLayerElementTable table;
                 w.TextureElements(*textured, table);
             },
             "TextureId", {0, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture's counter keeps growing from row to row, so each row is measured against its
        // own starting value.
        const int before = warnings.count;
        auto out = WriteRecords(manager, row.fbx6, 201600, row.write);
        const FbxFieldRecord* field = out->Find(row.field);
        // Most fields lie at the top level; "TextureId" lies one level down. The search goes
        // through the children of each record and keeps the first match.
        if (field == nullptr) {
            // Nested in the element record.
            for (const FbxFieldRecord& r : *out->records)
                if (field == nullptr) field = Written::FindIn(r.children, row.field);
        }
        EXPECT_EQ(Numbers(field), row.expected);
        // Two counters have to agree on one warning per write, however many values were filled in:
        // the curve row lacks two knots and still warns once.
        EXPECT_EQ(out->warnings, 1);
        EXPECT_EQ(warnings.count - before, 1);
    }
}

// A shape is written relative to its base: the points that moved (by more than 1e-6 in FBX 7, at all in FBX 6),
// through the base's pivot, or [0] with zeros; normals relative to the base's; nested in a "Shape" field in FBX 7.1
// geometry records and FBX 6 files, after "Version" otherwise.
TEST_F(GeomEnv, ShapeRecordsRelativeToTheirBase)
{
    // All three base points stay where InitControlPoints put them, with normals along z, so the
    // offsets expected below equal the shape's own values.
    FbxMesh* base = FbxMesh::Create(manager, "base");
    base->InitControlPoints(3);
    base->BeginPolygon(-1, -1, -1, false);
    for (int32_t p : {0, 1, 2}) base->AddPolygon(p);
    base->EndPolygon();
    auto* normals = Configure(CreateNormalChannel(base, "n"), FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect);
    AddVec4(normals, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
    LayerAt(base, 0)->StoreNormalElement(normals);

    // Makes a shape that can differ from the base in point 1 alone, by position and normal. Points
    // 0 and 2 match the base and must not appear in the output.
    auto makeShape = [&](FbxVec4d moved, FbxVec4d normal1) {
        FbxShape* shape = FbxShape::Create(manager, "target");
        shape->InitControlPoints(3);
        shape->SetControlPointAt(moved, 1);
        auto* n = Configure(CreateNormalChannel(shape, "n"), FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect);
        AddVec4(n, {{0, 0, 1, 1}, normal1, {0, 0, 1, 1}});
        LayerAt(shape, 0)->StoreNormalElement(n);
        return shape;
    };
    struct Row {
        const char* name;
        bool fbx6;
        FbxVec4d moved;
        FbxVec4d normal1;
        bool nested;
        Numbers_t indexes;
        Numbers_t vertices;
        Numbers_t normals;
    };
    // In "moved", the offset is (1,0,0) and the normal (0,1,1) - (0,0,1) = (0,1,0), a plain
    // difference without normalising. A move of exactly 1e-6 still counts as unmoved in FBX 7, but
    // FBX 6 lists it. If no point moved, the lists hold index 0 with zero values instead of being
    // empty.
    const Row rows[] = {
            {"identical", false, {0, 0, 0, 1}, {0, 0, 1, 1}, false, {0}, {0, 0, 0}, {0, 0, 0}},
            {"moved", false, {1, 0, 0, 1}, {0, 1, 1, 1}, false, {1}, {1, 0, 0}, {0, 1, 0}},
            {"within 1e-6", false, {1e-6, 0, 0, 1}, {0, 0, 1, 1}, false, {0}, {0, 0, 0}, {0, 0, 0}},
            {"FBX 6 exact", true, {1e-6, 0, 0, 1}, {0, 0, 1, 1}, true, {1}, {1e-6, 0, 0}, {0, 0, 0}},
            {"FBX 7.1 nested", false, {0, 2, 0, 1}, {0, 0, 1, 1}, true, {1}, {0, 2, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FbxShape* shape = makeShape(row.moved, row.normal1);
        // The nested FBX 7 row needs file version 201100; the other rows, FBX 6 included, use
        // 201600.
        auto out = WriteRecords(manager, row.fbx6, row.nested && !row.fbx6 ? 201100 : 201600,
                                [&](FbxGeomRecordWriter& w) { w.ShapeBody(*shape, "target", base, row.nested); });
        const std::vector<FbxFieldRecord>* body = out->records;
        if (row.nested) {
            const FbxFieldRecord* nested = out->Find("Shape");
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(Texts(nested), std::vector<std::string>{"target"});
            EXPECT_EQ(out->Find("Version"), nullptr);
            // From here on the same checks apply to either layout, since body points at the nested
            // children or at the top-level records.
            body = &nested->children;
            EXPECT_EQ(body->front().name, "Indexes");
        } else {
            EXPECT_EQ(out->records->front().name, "Version");
        }
        EXPECT_EQ(Numbers(Written::FindIn(*body, "Indexes")), row.indexes);
        EXPECT_EQ(Numbers(Written::FindIn(*body, "Vertices")), row.vertices);
        EXPECT_EQ(Numbers(Written::FindIn(*body, "Normals")), row.normals);
    }

    // The base's pivot applies to the offsets; a shape without base writes nothing.
    FbxAffineMatrix pivot;
    // Set after the table has run, because those rows expect unscaled offsets. A scale of 2 turns
    // the offset 1 into 2.
    pivot.SetScaling(FbxVec4d(2, 2, 2));
    base->SetPivot(pivot);
    FbxShape* moved = makeShape({1, 0, 0, 1}, {0, 0, 1, 1});
    auto scaled = WriteRecords(manager, false, 201600,
                               [&](FbxGeomRecordWriter& w) { w.ShapeBody(*moved, "target", base, false); });
    EXPECT_EQ(Numbers(scaled->Find("Vertices")), (Numbers_t{2, 0, 0}));
    // The return value tells the caller that nothing was written. This case is silent: the warning
    // count below must stay 0.
    auto orphan = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) {
        EXPECT_FALSE(w.ShapeBody(*moved, "target", nullptr, false));
    });
    EXPECT_TRUE(orphan->records->empty());
    EXPECT_EQ(warnings.count, 0);
}

// Skins by file version, clusters (mode, user data, bind matrices, FBX 6 empty lists) and weighted maps.
TEST_F(GeomEnv, DeformerRecords)
{
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    // Type 1 is written as "Linear", but file version 201100 has no field for it, so there the
    // type is left out.
    skin->SetSkinningType(1);
    auto v71 = WriteRecords(manager, false, 201100, [&](FbxGeomRecordWriter& w) { w.SkinBody(*skin); });
    EXPECT_EQ(v71->Find("SkinningType"), nullptr);
    EXPECT_EQ(Numbers(v71->Find("Link_DeformAcuracy")), (Numbers_t{50.0}));
    auto linear = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.SkinBody(*skin); });
    EXPECT_EQ(Texts(linear->Find("SkinningType")), std::vector<std::string>{"Linear"});
    EXPECT_EQ(linear->Find("Indexes"), nullptr);
    // Type 3 brings in the blend weights: point 4 with weight 0.25 fills two parallel lists. The
    // linear write above happened before any point was added.
    skin->SetSkinningType(3);
    skin->AddControlPointIndex(4, 0.25);
    auto blendSkin = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.SkinBody(*skin); });
    EXPECT_EQ(Numbers(blendSkin->Find("Indexes")), (Numbers_t{4}));
    EXPECT_EQ(Numbers(blendSkin->Find("BlendWeights")), (Numbers_t{0.25}));

    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    // This mode writes no "Mode" field; the value 2 set further down gives "Total1".
    cluster->SetLinkMode(FbxCluster::eNormalize);
    FbxAffineMatrix link;
    link.SetTranslation(FbxVec4d(1, 0, 0));
    // "Transform" combines the mesh matrix with the inverse of the link matrix. The mesh matrix
    // was not set, so a link moved by +1 in x shows up as -1 in entry 12, while "TransformLink"
    // keeps the +1.
    cluster->StoreLinkBindMatrix(link);
    for (const bool fbx6 : {false, true}) {
        SCOPED_TRACE(fbx6 ? "FBX 6" : "FBX 7");
        auto out = WriteRecords(manager, fbx6, 201600, [&](FbxGeomRecordWriter& w) { w.ClusterBody(*cluster); });
        EXPECT_EQ(out->Find("Mode"), nullptr);
        EXPECT_EQ(Texts(out->Find("UserData")), (std::vector<std::string>{"", ""}));
        // With no control points, FBX 6 still writes the field and FBX 7 leaves it out. The next
        // line then reads an absent record in FBX 7, which Numbers treats as empty.
        EXPECT_EQ(out->Find("Indexes") != nullptr, fbx6);
        EXPECT_TRUE(Numbers(out->Find("Indexes")).empty());
        EXPECT_EQ(Numbers(out->Find("Transform")), (Numbers_t{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1}));
        EXPECT_EQ(Numbers(out->Find("TransformLink"))[12], 1.0);
        EXPECT_EQ(out->Find("TransformParent"), nullptr);
    }
    cluster->SetLinkMode(2);
    cluster->AddControlPointIndex(3, 0.5);
    auto total = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.ClusterBody(*cluster); });
    EXPECT_EQ(Texts(total->Find("Mode")), std::vector<std::string>{"Total1"});
    EXPECT_EQ(Numbers(total->Find("Weights")), (Numbers_t{0.5}));

    FbxWeightedMapping mapping(3, 2);
    // Relates source 1 of 3 to destination 0 of 2 with weight 0.5. Sources 0 and 2 have no
    // relations and get no record, so one "IndexMapping" is expected.
    mapping.Add(1, 0, 0.5);
    FbxGeometryWeightedMap* map = FbxGeometryWeightedMap::Create(manager, "map");
    map->SetValues(&mapping);
    auto maps = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.GeometryWeightedMapBody(*map); });
    EXPECT_EQ(IntField(maps->Find("SourceCount")), 3);
    EXPECT_EQ(IntField(maps->Find("DestinationCount")), 2);
    ASSERT_EQ(maps->Count("IndexMapping"), 1);
    EXPECT_EQ(Numbers(maps->Find("IndexMapping")), (Numbers_t{1, 1, 0, 0.5}));
    EXPECT_EQ(warnings.count, 0);
}

// Curves, lines and patches: rational flag, form words of both numberings, line end points, patch type names.
TEST_F(GeomEnv, CurveLineAndPatchRecords)
{
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(manager, "curve");
    curve->SetOrder(2);
    curve->InitControlPoints(3, FbxNurbsCurve::eOpen);
    // All weights are 1, which makes the curve non-rational. Changing a single weight to 1.5 below
    // is enough to turn the flag on.
    for (int32_t i = 0; i < 3; ++i) curve->SetControlPointAt(FbxVec4d(i, 0, 0, 1.0), i);
    auto plain = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.NurbsCurve(*curve); });
    EXPECT_EQ(IntField(plain->Find("Rational")), 0);
    EXPECT_EQ(Texts(plain->Find("Form")), std::vector<std::string>{"Open"});
    EXPECT_EQ(plain->records->front().name, "GeometryVersion");
    curve->SetControlPointAt(FbxVec4d(1, 0, 0, 1.5), 1);
    auto rational = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.NurbsCurve(*curve); });
    EXPECT_EQ(IntField(rational->Find("Rational")), 1);
    // Three points with four numbers each, so the weights are stored along with the coordinates.
    EXPECT_EQ(Numbers(rational->Find("Points")).size(), 12u);

    FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager, "surface");
    surface->SetOrder(2, 2);
    surface->InitControlPoints(3, FbxNurbsSurface::ePeriodic, 2, FbxNurbsSurface::eOpen);
    auto periodic = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.NurbsSurface(*surface); });
    EXPECT_EQ(Texts(periodic->Find("Form")), (std::vector<std::string>{"Periodic", "Open"}));
    // The periodic U direction has 6 knots for 3 points of order 2, one more than the 3 + 2 = 5 of
    // an open one. The open V direction has 2 + 2 = 4.
    EXPECT_EQ(Numbers(periodic->Find("KnotVectorU")).size(), 6u);
    EXPECT_EQ(Numbers(periodic->Find("KnotVectorV")).size(), 4u);
    // Exchanging U and V writes the exchanged grid and leaves the surface as it was.
    surface->SetApplyFlipUV(true);
    auto exchanged = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.NurbsSurface(*surface); });
    // U and V swap together in sizes, form words and knots: the 4 knots now under "KnotVectorU"
    // are the former V knots. The surface itself must still report 3 points in U afterwards.
    EXPECT_EQ(Numbers(exchanged->Find("Dimensions")), (Numbers_t{2, 3}));
    EXPECT_EQ(Texts(exchanged->Find("Form")), (std::vector<std::string>{"Open", "Periodic"}));
    EXPECT_EQ(Numbers(exchanged->Find("KnotVectorU")).size(), 4u);
    EXPECT_EQ(surface->GetUCount(), 3);

    FbxLine* line = FbxLine::Create(manager, "line");
    line->InitControlPoints(4);
    line->AddPointIndex(0);
    // The flag marks the end of a line segment, giving two segments, 0 to 1 and 2 to 3. End points
    // use the same encoding as polygon ends: 1 becomes -2 and 3 becomes -4.
    line->AddPointIndex(1, true);
    line->AddPointIndex(2);
    line->AddPointIndex(3, true);
    auto lines = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.Line(*line); });
    EXPECT_EQ(Numbers(lines->Find("PointsIndex")), (Numbers_t{0, -2, 2, -4}));

    FbxPatch* patch = FbxPatch::Create(manager, "patch");
    // The two directions get different type codes, 7 and eBezier, yet the record is expected to
    // hold a single type word.
    patch->InitControlPoints(4, static_cast<FbxPatch::EType>(7), 4, FbxPatch::eBezier);
    auto patches = WriteRecords(manager, false, 201600, [&](FbxGeomRecordWriter& w) { w.Patch(*patch); });
    EXPECT_EQ(Texts(patches->Find("PatchType")), std::vector<std::string>{"Bezier"});
    EXPECT_EQ(Numbers(patches->Find("Closed")), (Numbers_t{0, 0}));
    EXPECT_EQ(warnings.count, 0);
}

// Older FBX 6 versions take smoothing by edge: polygon smoothing groups become edge flags (the AND of the groups of
// an edge's polygons), computed without changing the caller's mesh.
TEST_F(GeomEnv, Fbx6OldSmoothingIsByEdgeAndLeavesTheMesh)
{
    // Three quads in a row, with points 0 to 3 along one side and 4 to 7 along the other.
    // Neighbours share the edges 1-5 and 2-6; the rest are border edges. A lambda is used because
    // the test needs two identical meshes.
    auto strip = [&] {
        FbxMesh* mesh = FbxMesh::Create(manager, "strip");
        mesh->InitControlPoints(8);
        for (const std::vector<int32_t>& quad : {std::vector<int32_t>{0, 1, 5, 4}, std::vector<int32_t>{1, 2, 6, 5},
                                                 std::vector<int32_t>{2, 3, 7, 6}}) {
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int32_t point : quad) mesh->AddPolygon(point);
            mesh->EndPolygon();
        }
        return mesh;
    };
    FbxMesh* mesh = strip();
    auto* smoothing = Configure(CreateSmoothingChannel(mesh, "s"), FbxLayerChannel::eByPolygon,
                                FbxLayerChannel::eDirect);
    // Groups 1, 3 and 4 give both outcomes: edge 1-5 has 1 & 3 = 1 and is smooth, edge 2-6 has 3 &
    // 4 = 0 and is hard.
    AddInts(smoothing->GetDirectArray(), {1, 3, 4});
    LayerAt(mesh, 0)->StoreSmoothingElement(smoothing);

    auto old = WriteRecords(manager, true, 0, [&](FbxGeomRecordWriter& w) { w.Mesh(*mesh); }, "FBX200611");
    const FbxFieldRecord* element = old->Find("LayerElementSmoothing");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(IntField(Written::FindIn(element->children, "Version")), 101);
    EXPECT_EQ(Texts(Written::FindIn(element->children, "MappingInformationType")), std::vector<std::string>{"ByEdge"});
    const Numbers_t flags = Numbers(Written::FindIn(element->children, "Smoothing"));
    // Edge numbers are looked up on a second, identical strip. Building edges on the written mesh
    // would spoil the check below that it has none. This relies on equal topology giving equal
    // edge numbers.
    FbxMesh* edges = strip();
    edges->BuildEdgeArray();
    ASSERT_EQ(flags.size(), static_cast<size_t>(edges->EdgeCount()));
    bool reversed = false;
    EXPECT_EQ(flags[static_cast<size_t>(edges->FindEdgeIndex(1, 5, reversed))], 1.0);
    EXPECT_EQ(flags[static_cast<size_t>(edges->FindEdgeIndex(2, 6, reversed))], 0.0);
    // A border edge has one polygon, so its flag comes from that polygon's group alone: 1 gives 1.
    EXPECT_EQ(flags[static_cast<size_t>(edges->FindEdgeIndex(0, 1, reversed))], 1.0);
    // The caller's mesh keeps its element and has no edges built for it.
    EXPECT_EQ(smoothing->GetMappingMode(), FbxLayerChannel::eByPolygon);
    EXPECT_EQ(smoothing->GetDirectArray()->GetCount(), 3);
    EXPECT_EQ(mesh->EdgeCount(), 0);

    // Writes the same mesh again under a newer version name. The groups come out per polygon and
    // unconverted, which also shows that the earlier write left the element's values alone.
    auto current = WriteRecords(manager, true, 0, [&](FbxGeomRecordWriter& w) { w.Mesh(*mesh); }, "FBX201000");
    const FbxFieldRecord* plain = current->Find("LayerElementSmoothing");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(IntField(Written::FindIn(plain->children, "Version")), 102);
    EXPECT_EQ(Numbers(Written::FindIn(plain->children, "Smoothing")), (Numbers_t{1, 3, 4}));
}
