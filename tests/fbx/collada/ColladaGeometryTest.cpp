// COLLADA geometry import: triangles, polylists, polygons, lines and line strips; layer elements from <vertices>
// and from primitive inputs (shared and separate indices, `set` layers); material indices per primitive; the
// geometry's own unit; and the damaged files, each refused with status 1 instead of being read past its data.
#include "ColladaGeometryFixture.h"

#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxLine.h"

#include <cmath>

namespace ColladaGeometryTesting {
namespace {

// The name is the id plus "Name", so the two can never be mistaken for each other: "quad" is asked
// for by id, while the mesh made from it must be called "quadName". The extra text goes ahead of
// <mesh>, as a child of <geometry>; the unit test puts its <asset> there.
std::string Geometry(const std::string& id, const std::string& mesh, const std::string& extra = "")
{
    return "<geometry id=\"" + id + "\" name=\"" + id + "Name\">" + extra + "<mesh>" + mesh + "</mesh></geometry>";
}

std::string Library(const std::string& geometries)
{
    return Dae("<library_geometries>" + geometries + "</library_geometries>");
}

// Positions of the unit square and its <vertices>.
const std::string kSquareVertices = FloatSource("pos", 4, 3, kSquarePositions)
                                    + "<vertices id=\"verts\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";

// The index array of a layer element as a plain vector, so that one comparison covers both its
// length and its values. A null element gives an empty vector, so a missing element shows up as a
// failed comparison rather than a crash.
std::vector<int> Indices(const FbxLayerChannel* element)
{
    std::vector<int> out;
    for (int i = 0; element != nullptr && i < element->GetIndexArray()->GetCount(); ++i) {
        out.push_back(element->GetIndexArray()->GetIntAt(i));
    }
    return out;
}

// Control point indices of every polygon in order, with -1 closing each one. The -1 keeps the
// polygon sizes in the comparison: a quad and a triangle read as 0 1 2 3 -1 1 4 2 -1, and the same
// seven corners split 3 and 4 would not match.
std::vector<int> Corners(const FbxMesh* mesh)
{
    std::vector<int> out;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        for (int k = 0; k < mesh->PolygonSize(p); ++k) out.push_back(mesh->GetPolygonVertex(p, k));
        out.push_back(-1);
    }
    return out;
}

using ColladaGeometry = ColladaReaderTest;

// The highest offset is 2, so each corner takes three numbers from <p>, and the 18 numbers make
// six corners. The fifth corner, "1 4 1", is control point 1 with normal 4 and entry 1 of both UV
// sets and of the colours, since those three inputs share offset 2.
TEST_F(ColladaGeometry, TrianglesWithSeparateAndSharedIndicesAndSets)
{
    // Normals with their own indices; two UV sets on layers 0 and 1 sharing one offset; colours on set 0.
    const std::string mesh =
            kSquareVertices + FloatSource("nrm", 6, 3, "0 0 1 0 0 1 0 0 1 0 0 1 0 0 1 0 0 -1")
            + FloatSource("uv0", 4, 2, "0 0 1 0 0 1 1 1") + FloatSource("uv1", 4, 2, "0.5 0.5 1 0.5 0.5 1 1 1")
            + FloatSource("col", 4, 4, "1 0 0 0.5 0 1 0 0.5 0 0 1 0.5 1 1 1 0.5")
            + "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>"
              "<input semantic=\"NORMAL\" source=\"#nrm\" offset=\"1\"/>"
              "<input semantic=\"TEXCOORD\" source=\"#uv0\" offset=\"2\" set=\"0\"/>"
              "<input semantic=\"TEXCOORD\" source=\"#uv1\" offset=\"2\" set=\"1\"/>"
              "<input semantic=\"COLOR\" source=\"#col\" offset=\"2\" set=\"0\"/>"
              "<p>0 0 0 1 1 1 2 2 2 2 3 2 1 4 1 3 5 3</p></triangles>";
    // Load() must come before BuildGeometry(), which finds a geometry by its id in the indexes
    // that the document pass fills.
    Load(Library(Geometry("quad", mesh)));
    FbxGeometry* geometry = reader->BuildGeometry("quad", Symbols());
    ASSERT_NE(geometry, nullptr) << Messages();
    EXPECT_EQ(status.GetCode(), 0);
    // BuildGeometry() answers the common base type, because line elements give an FbxLine instead.
    // The cast holds here since the geometry has triangles only.
    auto* built = static_cast<FbxMesh*>(geometry);
    EXPECT_STREQ(built->GetName(), "quadName");
    EXPECT_EQ(Corners(built), (std::vector<int>{0, 1, 2, -1, 2, 1, 3, -1}));
    // The fourth point of the square is 1 1 0, so its y is 1.
    EXPECT_EQ(built->GetControlPointAt(3)[1], 1.0);

    FbxGeometryLayer* layer0 = built->GetLayer(0);
    ASSERT_NE(layer0, nullptr);
    FbxVec4dChannel* normals = layer0->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_EQ(normals->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    // The normals run 0 to 5 in corner order although the corners use only four points. Had the
    // vertex index been used for the normals, this would read 0 1 2 2 1 3.
    EXPECT_EQ(Indices(normals), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Normal 5 is the only one pointing down, so a -1 here shows that the last entry of the source
    // arrived in its place.
    EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(5)[2], -1.0);

    ASSERT_NE(layer0->GetUVs(), nullptr);
    // UV indices come from the third number of each corner. They equal the vertex indices in this
    // data, unlike the normals above.
    EXPECT_EQ(Indices(layer0->GetUVs()), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    // Guards the GetLayer(1) below: the input with set 1 needs a second layer.
    ASSERT_GE(built->GetLayerCount(), 2);
    FbxUVChannel* second = built->GetLayer(1)->GetUVs();
    ASSERT_NE(second, nullptr);
    // The first pair is 0.5 0.5 in uv1 but 0 0 in uv0, which tells the two sets apart even though
    // they share their indices.
    EXPECT_EQ(second->GetDirectArray()->GetVec2dAt(0).x, 0.5);
    FbxColorChannel* colors = layer0->VertexColorElement();
    ASSERT_NE(colors, nullptr);
    // Entry 2 of the colour source is 0 0 1 0.5, so blue is 1 there. A wrong stride would land on
    // other numbers.
    EXPECT_EQ(colors->GetDirectArray()->GetColorAt(2).blue, 1.0);

    // Built once: a second request answers the same mesh.
    EXPECT_EQ(reader->BuildGeometry("quad", Symbols({"ignored"})), geometry);
    // An id that no geometry has gives null.
    EXPECT_EQ(reader->BuildGeometry("missing", Symbols()), nullptr);
}

// The same two polygons are written once as a <polylist> and once as <polygons>, and both must
// come out as the same mesh. The primitives name only the VERTEX input, so normals, colours and
// UVs reach the mesh through <vertices> alone.
TEST_F(ColladaGeometry, PolylistPolygonsAndVertexElements)
{
    // Shared indices (every input at offset 0); normals, colours and UVs in <vertices>, mapped by control point.
    const std::string points = "0 0 0 1 0 0 1 1 0 0 1 0 2 0 0";
    // Five entries in each source, one per control point. Colours have stride 3 and therefore
    // carry no alpha of their own.
    const std::string vertices =
            FloatSource("pos", 5, 3, points) + FloatSource("vn", 5, 3, "0 0 1 0 0 1 0 0 1 0 0 1 0 0 1")
            + FloatSource("vc", 5, 3, "1 0 0 0 1 0 0 0 1 1 1 0 0 1 1") + FloatSource("vt", 5, 2, "0 0 1 0 1 1 0 1 2 0")
            + "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/>"
              "<input semantic=\"NORMAL\" source=\"#vn\"/><input semantic=\"COLOR\" source=\"#vc\"/>"
              "<input semantic=\"TEXCOORD\" source=\"#vt\"/></vertices>";
    // <vcount> cuts the seven indices of the single <p> into a quad, 0 1 2 3, and a triangle, 1 4
    // 2.
    const std::string polylist = vertices
                                 + "<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                   "<vcount>4 3</vcount><p>0 1 2 3 1 4 2</p></polylist>";
    // Here each polygon has its own <p>. The <ph> between them, a polygon with a hole, must add no
    // corners and must not stop the <p> after it from being read; the count of 2 covers just the
    // plain polygons.
    const std::string polygons = vertices
                                 + "<polygons count=\"2\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                   "<p>0 1 2 3</p><ph><p>0 1 2</p><h>1 2 3</h></ph><p>1 4 2</p></polygons>";
    Load(Library(Geometry("list", polylist) + Geometry("polys", polygons)));
    for (const char* id : {"list", "polys"}) {
        SCOPED_TRACE(id);
        auto* mesh = static_cast<FbxMesh*>(reader->BuildGeometry(id, Symbols()));
        ASSERT_NE(mesh, nullptr) << Messages();
        // Holds for both spellings. A polygon made from the <ph> would appear as extra corners
        // between the two.
        EXPECT_EQ(Corners(mesh), (std::vector<int>{0, 1, 2, 3, -1, 1, 4, 2, -1}));
        FbxGeometryLayer* layer = mesh->GetLayer(0);
        ASSERT_NE(layer->GetNormals(), nullptr);
        EXPECT_EQ(layer->GetNormals()->GetMappingMode(), FbxLayerChannel::eByVertice);
        // Five values for five control points, not seven for the seven corners: values from
        // <vertices> belong to points.
        EXPECT_EQ(layer->GetNormals()->GetDirectArray()->GetCount(), 5);
        ASSERT_NE(layer->VertexColorElement(), nullptr);
        // Entry 4 is 0 1 1, the last colour of the source, so the check also covers the end of the
        // array.
        const FbxRgbaValue color = layer->VertexColorElement()->GetDirectArray()->GetColorAt(4);
        EXPECT_EQ(color.green, 1.0);
        EXPECT_EQ(color.alpha, 1.0); // stride 3: opaque
        ASSERT_NE(layer->GetUVs(), nullptr);
        EXPECT_EQ(layer->GetUVs()->GetMappingMode(), FbxLayerChannel::eByVertice);
        // Only the fifth UV, 2 0, has an x of 2.
        EXPECT_EQ(layer->GetUVs()->GetDirectArray()->GetVec2dAt(4).x, 2.0);
    }
    EXPECT_EQ(status.GetCode(), 0);
}

// Two adjustments to the positions are checked together: where the accessor starts in its array,
// and the scale from the geometry's unit to the document's.
TEST_F(ColladaGeometry, AccessorOffsetAndGeometryUnit)
{
    // The accessor skips the array's first point; the geometry is in metres in a centimetre document.
    const std::string mesh = FloatSource("pos", 3, 3, "9 9 9 0 0 0 1 0 0 0 1 0", 3, 12)
                             + "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
                               "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                               "<p>0 1 2</p></triangles>";
    // The geometry's unit is 1 metre and the document's is 0.01, so positions grow by 1 / 0.01 =
    // 100.
    Load(Library(Geometry("metres", mesh, "<asset><unit meter=\"1\"/></asset>")));
    FbxGeometry* geometry = reader->BuildGeometry("metres", Symbols());
    ASSERT_NE(geometry, nullptr) << Messages();
    ASSERT_EQ(geometry->GetControlPointsCount(), 3);
    // The array starts with 9 9 9. With an offset of 3 the first point is 0 0 0; if the offset
    // were ignored, the x here would be 900.
    EXPECT_EQ(geometry->GetControlPointAt(0)[0], 0.0);
    EXPECT_EQ(geometry->GetControlPointAt(1)[0], 100.0);
    EXPECT_EQ(geometry->GetControlPointAt(2)[1], 100.0);
    // The fourth component stays 1. The unit scales x, y and z only.
    EXPECT_EQ(geometry->GetControlPointAt(2)[3], 1.0);
}

// A set is a name: the sets of a kind take the layers 0, 1 ... in the order of their numbers.
TEST_F(ColladaGeometry, SetsTakeLayersInTheOrderOfTheirNumbers)
{
    // The larger set number, 100, is written first and set 7 second, so document order and number
    // order give opposite layers. The values of uvB are all 5, which makes it easy to recognise
    // wherever it lands.
    const std::string mesh =
            kSquareVertices + FloatSource("uvA", 4, 2, "0 0 1 0 0 1 1 1") + FloatSource("uvB", 4, 2, "5 5 5 5 5 5 5 5")
            + FloatSource("col", 4, 3, "1 0 0 1 0 0 1 0 0 1 0 0")
            + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>"
              "<input semantic=\"TEXCOORD\" source=\"#uvB\" offset=\"0\" set=\"100\"/>"
              "<input semantic=\"TEXCOORD\" source=\"#uvA\" offset=\"0\" set=\"7\"/>"
              "<input semantic=\"COLOR\" source=\"#col\" offset=\"0\" set=\"3\"/>"
              "<p>0 1 2</p></triangles>";
    Load(Library(Geometry("quad", mesh)));
    auto* built = static_cast<FbxMesh*>(reader->BuildGeometry("quad", Symbols()));
    ASSERT_NE(built, nullptr) << Messages();
    EXPECT_EQ(status.GetCode(), 0);
    // Two UV sets need two layers. Numbers such as 7 and 100 rank the sets but do not become layer
    // positions.
    ASSERT_EQ(built->GetLayerCount(), 2);
    ASSERT_NE(built->GetLayer(0)->GetUVs(), nullptr);
    // Entry 1 of uvA is 1 0. Set 7 is the lower number and so takes layer 0, although its input
    // comes second.
    EXPECT_EQ(built->GetLayer(0)->GetUVs()->GetDirectArray()->GetVec2dAt(1).x, 1.0);
    ASSERT_NE(built->GetLayer(1)->GetUVs(), nullptr);
    EXPECT_EQ(built->GetLayer(1)->GetUVs()->GetDirectArray()->GetVec2dAt(1).x, 5.0);
    ASSERT_NE(built->GetLayer(0)->VertexColorElement(), nullptr);
    // Colours are ranked apart from UVs. Set 3 is the only colour set, so it takes layer 0 and
    // leaves layer 1 without colours.
    EXPECT_EQ(built->GetLayer(1)->VertexColorElement(), nullptr);
}

// What a source's accessor reads: the named params at their places, from the array it names.
TEST_F(ColladaGeometry, AccessorsReadTheirNamedParamsFromTheArrayTheyName)
{
    // Each row supplies its own source "pos"; these elements then turn the three points it gives
    // into one triangle.
    const std::string triangle = "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
                                 "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                 "<p>0 1 2</p></triangles>";
    // The array is named separately from the source that holds the accessor, so a row can point at
    // an array kept in another source or another geometry.
    const auto accessor = [](const std::string& array, int count, int stride, const std::string& params,
                             int offset = 0) {
        return "<technique_common><accessor source=\"#" + array + "\" count=\"" + std::to_string(count)
               + "\" stride=\"" + std::to_string(stride) + "\" offset=\"" + std::to_string(offset) + "\">" + params
               + "</accessor></technique_common>";
    };
    const std::string xyz = "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                            "<param name=\"Z\" type=\"float\"/>";
    // Every row must give three points. The field secondX is the x of the second point and differs
    // where the data comes from somewhere else: 2 for the array shared within the mesh (offset 3
    // skips 7 7 7), 3 for the one in the other geometry. In the first row the stride is 5, and the
    // 9s stand under unnamed params, so reading them would be seen at once.
    struct Row {
        const char* what;
        std::string mesh;
        double secondX;
    } rows[] = {
            {"unnamed params skipped",
             "<source id=\"pos\"><float_array id=\"a\" count=\"15\">9 0 0 0 9 9 1 0 0 9 9 0 1 0 9</float_array>"
                     + accessor("a", 3, 5, "<param type=\"float\"/>" + xyz + "<param type=\"float\"/>")
                     + "</source>" + triangle,
             1.0},
            {"every param unnamed: all read in order",
             "<source id=\"pos\"><float_array id=\"a\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>"
                     + accessor("a", 3, 3, "<param/><param/><param/>") + "</source>" + triangle,
             1.0},
            {"an array held by another source of the mesh",
             "<source id=\"data\"><float_array id=\"shared\" count=\"12\">7 7 7 0 0 0 2 0 0 0 1 0</float_array>"
                     + accessor("shared", 4, 3, xyz) + "</source><source id=\"pos\">" + accessor("shared", 3, 3, xyz, 3)
                     + "</source>" + triangle,
             2.0},
            {"an array held by another geometry",
             "<source id=\"pos\">" + accessor("elsewhere", 3, 3, xyz) + "</source>" + triangle, 3.0},
            {"INF, -INF and NaN read as they are",
             "<source id=\"pos\"><float_array id=\"a\" count=\"9\">NaN 0 0 INF 0 0 -INF 1 0</float_array>"
                     + accessor("a", 3, 3, xyz) + "</source>" + triangle,
             HUGE_VAL},
    };
    // Holds an array but no <vertices> or primitives. It is never built itself and serves only as
    // a place the accessor of another geometry can refer to.
    const std::string other = Geometry(
            "other", "<source id=\"o\"><float_array id=\"elsewhere\" count=\"9\">0 0 0 3 0 0 0 3 0</float_array>"
                             + accessor("elsewhere", 3, 3, xyz) + "</source>");
    // Every row uses the id "g", and a reader answers a second request for an id with what it
    // built first, so each row needs a new reader, scene and manager.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        // The status belongs to the fixture and outlives TearDown(). It is cleared before SetUp()
        // hands it to the next reader, or the result of one row would show in the next. The last
        // SetUp() is matched by the TearDown() that the test framework runs itself.
        status.Clear();
        SetUp();
        Load(Library(other + Geometry("g", row.mesh)));
        FbxGeometry* geometry = reader->BuildGeometry("g", Symbols());
        ASSERT_NE(geometry, nullptr) << Messages();
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
        ASSERT_EQ(geometry->GetControlPointsCount(), 3);
        // HUGE_VAL is infinity, which compares equal to itself. The NaN of the same row sits in
        // point 0, which is not compared, because NaN equals nothing.
        EXPECT_EQ(geometry->GetControlPointAt(1)[0], row.secondX);
        EXPECT_EQ(geometry->GetControlPointAt(1)[1], 0.0);
        // The third point has y 1 in every row except the one reading the other geometry's array,
        // where it is 0 3 0.
        EXPECT_EQ(geometry->GetControlPointAt(2)[1], 1.0 * (row.secondX == 3.0 ? 3.0 : 1.0));
    }
}

// A primitive's material symbol is looked up in the list given to BuildGeometry(), and the
// reference stored with that symbol becomes the index. How the indices are laid out depends on the
// number of primitive elements: one per polygon for several, a single one for the whole mesh when
// there is just one.
TEST_F(ColladaGeometry, MaterialIndicesFromSymbols)
{
    const std::string two = kSquareVertices
                            + "<triangles count=\"1\" material=\"A\"><input semantic=\"VERTEX\" source=\"#verts\"/>"
                              "<p>0 1 2</p></triangles>"
                              "<triangles count=\"1\" material=\"B\"><input semantic=\"VERTEX\" source=\"#verts\"/>"
                              "<p>2 1 3</p></triangles>"
                              "<triangles count=\"1\" material=\"C\"><input semantic=\"VERTEX\" source=\"#verts\"/>"
                              "<p>0 2 3</p></triangles>";
    const std::string one = kSquareVertices
                            + "<triangles count=\"1\" material=\"B\"><input semantic=\"VERTEX\" source=\"#verts\"/>"
                              "<p>0 1 2</p></triangles>";
    // The same mesh text appears under two ids each time, since a geometry is built once per id
    // and a second request with other symbols would get the first mesh back.
    Load(Library(Geometry("two", two) + Geometry("one", one) + Geometry("single", one) + Geometry("shared", two)));

    // Symbols() numbers the names in order, so A is 0 and B is 1.
    FbxGeometry* byPolygon = reader->BuildGeometry("two", Symbols({"A", "B"}));
    ASSERT_NE(byPolygon, nullptr) << Messages();
    FbxMaterialChannel* materials = byPolygon->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerChannel::eByPolygon);
    EXPECT_EQ(materials->GetReferenceMode(), FbxLayerChannel::eIndexToDirect);
    EXPECT_EQ(Indices(materials), (std::vector<int>{0, 1, -1})); // "C" is not bound

    // Two symbols bound to one material share its index, which lies inside the node's materials.
    FbxStringList shared = Symbols({"A", "B"});
    // Added by hand because Symbols() would give C the reference 2, its place in the list. Here C
    // refers to material 0, the same as A.
    shared.Add("C", 0);
    FbxGeometry* sharedMaterial = reader->BuildGeometry("shared", shared);
    ASSERT_NE(sharedMaterial, nullptr);
    // The third polygon gets 0, the reference of C, not 2, its position among the symbols.
    EXPECT_EQ(Indices(sharedMaterial->GetLayer(0)->GetMaterials()), (std::vector<int>{0, 1, 0}));

    // One primitive element: all the same, its material's position among the symbols.
    FbxGeometry* allSame = reader->BuildGeometry("one", Symbols({"A", "B"}));
    ASSERT_NE(allSame, nullptr);
    materials = allSame->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerChannel::eAllSame);
    // B is second in the list, so the single index is 1 even though it is the only material the
    // mesh uses.
    EXPECT_EQ(Indices(materials), (std::vector<int>{1}));

    FbxGeometry* single = reader->BuildGeometry("single", Symbols({"B"}));
    ASSERT_NE(single, nullptr);
    // The same mesh text with B alone in the list: the index follows the list, not the mesh.
    EXPECT_EQ(Indices(single->GetLayer(0)->GetMaterials()), (std::vector<int>{0}));
}

TEST_F(ColladaGeometry, PrimitivesWithTheirOwnSources)
{
    // Two primitive elements whose normals come from different sources: both sets of values are kept, each
    // element's indices pointing at its own; a third element sharing the first source reuses its values.
    const std::string triangle = "<input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>";
    // n1 holds two normals and n2 one. Values are expected in the order the sources are first
    // used, so n2 starts at position 2.
    const std::string mesh = kSquareVertices + FloatSource("n1", 2, 3, "0 0 1 0 1 0")
                             + FloatSource("n2", 1, 3, "1 0 0")
                             + "<triangles count=\"1\">" + triangle
                             + "<input semantic=\"NORMAL\" source=\"#n1\" offset=\"1\"/><p>0 0 1 1 2 0</p></triangles>"
                             + "<triangles count=\"1\">" + triangle
                             + "<input semantic=\"NORMAL\" source=\"#n2\" offset=\"1\"/><p>2 0 1 0 3 0</p></triangles>"
                             + "<triangles count=\"1\">" + triangle
                             + "<input semantic=\"NORMAL\" source=\"#n1\" offset=\"1\"/><p>0 1 2 1 3 1</p></triangles>";
    Load(Library(Geometry("g", mesh)));
    FbxGeometry* geometry = reader->BuildGeometry("g", Symbols());
    ASSERT_NE(geometry, nullptr) << Messages();
    FbxVec4dChannel* normals = geometry->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    // 2 from n1 and 1 from n2. If the third element added n1 again, there would be 5.
    ASSERT_EQ(normals->GetDirectArray()->GetCount(), 3);
    // The first triangle has normals 0 1 0 from n1, unchanged. The second has 0 0 0 from n2, which
    // become 2 2 2 after the two values of n1. The third uses n1 again, so its 1 1 1 stays as it
    // is.
    EXPECT_EQ(Indices(normals), (std::vector<int>{0, 1, 0, 2, 2, 2, 1, 1, 1}));
    // Position 2 is the one normal of n2, 1 0 0.
    EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(2)[0], 1.0);
    EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(1)[1], 1.0);
}

// Both elements end as an FbxLine: one index array for all the lines, plus the list of places
// where a line ends.
TEST_F(ColladaGeometry, LinesAndLineStrips)
{
    const std::string points = FloatSource("pos", 7, 3, "0 0 0 1 0 0 2 0 0 3 0 0 4 0 0 5 0 0 6 0 0")
                               + "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";
    const std::string lines = points
                              + "<lines count=\"3\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                "<p>0 1 1 2 5 6</p></lines>";
    // Each <p> is a strip of its own, with three points and then two.
    const std::string strips = points
                               + "<linestrips count=\"2\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                 "<p>0 1 2</p><p>4 5</p></linestrips>";
    Load(Library(Geometry("lines", lines) + Geometry("strips", strips)));
    // Counted after Load() and before the first build, so that any difference afterwards comes
    // from building "lines".
    const int meshesBefore = scene->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxMesh::StaticClassId()));

    FbxGeometry* geometry = reader->BuildGeometry("lines", Symbols());
    ASSERT_NE(geometry, nullptr) << Messages();
    ASSERT_TRUE(geometry->Is(FbxLine::StaticClassId()));
    auto* line = static_cast<FbxLine*>(geometry);
    std::vector<int> indices;
    for (int i = 0; i < line->GetIndexArraySize(); ++i) indices.push_back(line->GetPointIndexAt(i));
    // Point 1 appears once although two segments use it, which leaves five indices instead of six.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 5, 6}));
    ASSERT_EQ(line->GetEndPointCount(), 2);
    // End points are positions in the index array, not point numbers: position 2 holds point 2,
    // and position 4 holds point 6.
    EXPECT_EQ(line->GetEndPointAt(0), 2);
    EXPECT_EQ(line->GetEndPointAt(1), 4);
    // The mesh that came out empty stays in the scene without being handed out.
    EXPECT_EQ(scene->RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxMesh::StaticClassId())), meshesBefore + 1);

    auto* strip = static_cast<FbxLine*>(reader->BuildGeometry("strips", Symbols()));
    ASSERT_NE(strip, nullptr);
    // 3 + 2 indices, with the ends at positions 2 and 4 as before. Here position 4 holds point 5.
    EXPECT_EQ(strip->GetIndexArraySize(), 5);
    ASSERT_EQ(strip->GetEndPointCount(), 2);
    EXPECT_EQ(strip->GetEndPointAt(0), 2);
    EXPECT_EQ(strip->GetEndPointAt(1), 4);
    EXPECT_EQ(status.GetCode(), 0);
}

TEST_F(ColladaGeometry, OneReaderReadsTwoDocuments)
{
    // What one read built or refused is not carried into the next.
    const std::string text =
            Dae("<library_geometries>" + Geometry("quad", kSquareVertices
                                                          + "<triangles count=\"1\"><input semantic=\"VERTEX\" "
                                                            "source=\"#verts\"/><p>0 1 2</p></triangles>")
                + "</library_geometries><library_visual_scenes><visual_scene id=\"s\"><node id=\"n\">"
                  "<instance_geometry url=\"#quad\"/></node></visual_scene></library_visual_scenes>"
                  "<scene><instance_visual_scene url=\"#s\"/></scene>");
    // Both passes use the same ids and the same text. A mesh kept from the first pass under "quad"
    // would belong to the first scene, so the second pass must build its own.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        FbxScene* target = FbxScene::Create(manager, "target");
        ASSERT_TRUE(reader->OpenMemory(text.data(), text.size()));
        // Goes through the complete Read() instead of Load(), so the geometry is reached by way of
        // the visual scene and its <instance_geometry>.
        ASSERT_TRUE(reader->Read(target)) << status.GetMessage();
        // The node has no name attribute and is found under its id.
        FbxNode* node = target->GetRootNode()->FindChildByName("n");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetNodeAttribute(), nullptr);
        EXPECT_EQ(static_cast<FbxMesh*>(node->GetNodeAttribute())->GetPolygonCount(), 1);
    }
}

TEST_F(ColladaGeometry, OtherGeometryKindsAreReported)
{
    // Written out rather than made by Geometry(), which would place the <spline> inside a <mesh>.
    Load(Library("<geometry id=\"curve\"><spline><source id=\"s\"/></spline></geometry>"));
    EXPECT_EQ(reader->BuildGeometry("curve", Symbols()), nullptr);
    // A kind that is not read is a message, not an error: the result is null, yet the status stays
    // 0 and the rest of the file can still be read.
    EXPECT_NE(Messages().find("Unrecognized <geometry> element: spline"), std::string::npos) << Messages();
    EXPECT_EQ(status.GetCode(), 0);
}

// Damaged geometry: counts that claim more than the file holds, indices outside their arrays. Each is refused
// with status 1 "Corrupted data structure" (a vertices input without source: code 3) and gives no mesh.
TEST_F(ColladaGeometry, DamagedDataIsRefused)
{
    // Sound pieces that the rows combine with one damaged part each, so that a refusal can be
    // traced to that part.
    const std::string triangle = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                 "<p>0 1 2</p></triangles>";
    const std::string vertices = "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>";
    const std::string goodPositions = FloatSource("pos", 4, 3, kSquarePositions);
    struct Row {
        const char* name;
        std::string mesh;
        int code;
    };
    // Some numbers are picked to get past a simpler check. 1073741824 * 4 is 2^32, which becomes 0
    // in 32 bits and would seem to fit any array. With <vcount> 5 -1 the sum is 4, exactly the
    // number of indices in <p>, so only a look at each count finds the fault. An offset of 3 with
    // 4 points of 3 needs 15 values where 12 exist. An index of 4 is the first one past four
    // points.
    const Row rows[] = {
            {"count beyond the array", FloatSource("pos", 2000000000, 3, kSquarePositions, 0, 12) + vertices + triangle,
             1},
            {"stride times count overflows",
             "<source id=\"pos\"><float_array id=\"a\" count=\"12\">" + kSquarePositions
                     + "</float_array><technique_common><accessor source=\"#a\" count=\"1073741824\" stride=\"4\"/>"
                       "</technique_common></source>"
                     + vertices + triangle,
             1},
            {"stride 0",
             "<source id=\"pos\"><float_array id=\"a\" count=\"12\">" + kSquarePositions
                     + "</float_array><technique_common><accessor source=\"#a\" count=\"4\" stride=\"0\"/>"
                       "</technique_common></source>"
                     + vertices + triangle,
             1},
            {"offset beyond the array", FloatSource("pos", 4, 3, kSquarePositions, 3, 12) + vertices + triangle, 1},
            {"text that is no number", FloatSource("pos", 4, 3, "0 0 0 1 0 0 x 1 0 1 1 0") + vertices + triangle, 1},
            {"vertex index past the points",
             goodPositions + vertices
                     + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\"/><p>0 1 4</p></triangles>",
             1},
            {"negative vertex index",
             goodPositions + vertices
                     + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\"/><p>0 -1 2</p></triangles>",
             1},
            {"normal index past its source",
             goodPositions + FloatSource("n", 1, 3, "0 0 1") + vertices
                     + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                       "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/><p>0 0 1 0 2 1</p></triangles>",
             1},
            {"<p> not whole corners",
             goodPositions + FloatSource("n", 1, 3, "0 0 1") + vertices
                     + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                       "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/><p>0 0 1 0 2</p></triangles>",
             1},
            {"triangles not whole",
             goodPositions + vertices
                     + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\"/><p>0 1 2 3</p></triangles>",
             1},
            {"<vcount> beyond the <p>",
             goodPositions + vertices
                     + "<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#v\"/><vcount>3 2000000000</vcount>"
                       "<p>0 1 2 3</p></polylist>",
             1},
            {"negative <vcount>",
             goodPositions + vertices
                     + "<polylist count=\"2\"><input semantic=\"VERTEX\" source=\"#v\"/><vcount>5 -1</vcount>"
                       "<p>0 1 2 3</p></polylist>",
             1},
            {"negative input offset",
             goodPositions + vertices
                     + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"-2\"/>"
                       "<p>0 1 2</p></triangles>",
             1},
            {"colour stride 2",
             goodPositions + FloatSource("c", 4, 2, "1 1 1 1 1 1 1 1")
                     + "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/>"
                       "<input semantic=\"COLOR\" source=\"#c\"/></vertices>"
                     + triangle,
             1},
            {"<p> holding a word", goodPositions + vertices
                                           + "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\"/>"
                                             "<p>0 1 two</p></triangles>",
             1},
            {"line index past the points",
             goodPositions + vertices
                     + "<lines count=\"1\"><input semantic=\"VERTEX\" source=\"#v\"/><p>0 9</p></lines>",
             1},
            {"vertices input without source",
             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#nowhere\"/></vertices>" + triangle, 3},
    };
    // As a refusal is remembered for its id just like a mesh, every row starts over with a new
    // reader and a cleared status.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        status.Clear();
        SetUp();
        Load(Library(Geometry("g", row.mesh)));
        FbxGeometry* geometry = reader->BuildGeometry("g", Symbols());
        EXPECT_EQ(geometry, nullptr);
        EXPECT_EQ(status.GetCode(), row.code);
        // The row with code 3 is left out here; its message is not compared.
        if (row.code == 1) {
            // The message names the refused element below the mesh and its line.
            const std::string message = status.GetMessage();
            // rfind() with position 0 can match only at the start, so this tests the beginning of
            // the message. What follows "mesh/" differs from row to row.
            EXPECT_EQ(message.rfind("Corrupted data structure: /COLLADA/library_geometries/geometry \"g\"/mesh/", 0),
                      0u)
                    << message;
            EXPECT_NE(message.find(" at line 4: "), std::string::npos) << message;
        }
        // Asking again neither rebuilds nor reads anything.
        EXPECT_EQ(reader->BuildGeometry("g", Symbols()), nullptr);
    }
}

} // namespace
} // namespace ColladaGeometryTesting
