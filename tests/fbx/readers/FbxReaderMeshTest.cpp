// Geometry record readers: meshes and layer elements, deformers and shapes, surfaces, over small record trees
// written by the Python container tool (tests/tools/fbx_container.py) in one run, and the Blender fixture.
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderMesh.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

using namespace Tessarine::fbx;

namespace {

// The record trees of the tests; each becomes NAME.fbx (binary) in one Python run.
const std::map<std::string, std::string>& MeshTrees()
{
    // Each tree names a field with a trailing colon, then gives its values one per line and its
    // sub-block in braces. A lower-case type letter starts an array with its length in front, an
    // upper-case one a single value. Many numbers are wrong on purpose, such as 13 coordinates or
    // a weight list that is too short, and the tests below count on them, so a tree and its test
    // must be changed together.
    static const std::map<std::string, std::string> trees = {
            {"quads", R"(#fbx 7400 binary
Objects:
{
Geometry:
L 10
S "Geometry::Quads"
S "Mesh"
{
Smoothness:
I 2
PreviewDivisionLevels:
I -4
Vertices:
d 13 [0,0,0,1,0,0,1,1,0,0,1,0,9]
PolygonVertexIndex:
i 6 [0,1,-3,2,3,-1]
Edges:
i 3 [0,1,2]
LayerElementNormal:
I 0
{
Version:
I 102
Name:
S "Normals::main"
MappingInformationType:
S "ByPolygonVertex"
ReferenceInformationType:
S "IndexToDirect"
Normals:
d 12 [0,0,1,0,0,1,0,0,1,0,0,1]
NormalsW:
d 3 [1,2,3]
NormalsIndex:
i 6 [0,1,2,3,7,-2]
}
LayerElementUV:
I 0
{
Version:
I 101
Name:
S "UVMap"
MappingInformationType:
S "ByPolygonVertex"
ReferenceInformationType:
S "IndexToDirect"
UV:
d 5 [0,0,1,1,9]
UVIndex:
i 6 [0,1,1,0,1,0]
}
LayerElementColor:
I 0
{
Version:
I 101
MappingInformationType:
S "ByVertice"
ReferenceInformationType:
S "Direct"
Colors:
d 8 [1,0,0,1,0,1,0,0.5]
}
LayerElementSmoothing:
I 0
{
Version:
I 102
MappingInformationType:
S "ByPolygon"
ReferenceInformationType:
S "Direct"
Smoothing:
i 2 [1,0]
}
LayerElementEdgeCrease:
I 0
{
Version:
I 100
Name:
S "Crease"
MappingInformationType:
S "ByEdge"
ReferenceInformationType:
S "Direct"
EdgeCrease:
d 3 [0.5,0,1]
}
Layer:
I 0
{
LayerElement:
{
Type:
S "LayerElementNormal"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementUV"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementMaterial"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementTexture"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementSmoothing"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementColor"
TypedIndex:
I 0
}
}
Layer:
I 2
{
LayerElement:
{
Type:
S "LayerElementColor"
TypedIndex:
I 0
}
}
Layer:
I 1
{
LayerElement:
{
Type:
S "LayerElementColor"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementEdgeCrease"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementNormal"
TypedIndex:
I 5
}
}
}
}
)"},
            // Polygon vertices past the control points and the most negative index.
            {"badpolygons", R"(#fbx 7400 binary
Objects:
{
Geometry:
L 11
S "Geometry::Bad"
S "Mesh"
{
Vertices:
d 9 [0,0,0,1,0,0,0,1,0]
PolygonVertexIndex:
i 7 [0,1,99,-3,5,-2147483648,2]
}
}
)"},
            {"skin", R"(#fbx 7400 binary
Objects:
{
Deformer:
L 20
S "Deformer::Skin"
S "Skin"
{
Version:
I 101
Link_DeformAcuracy:
D 50
SkinningType:
S "blend"
Indexes:
i 4 [0,1,2,3]
BlendWeights:
d 2 [0.25,0.5]
}
Deformer:
L 21
S "SubDeformer::Bone"
S "Cluster"
{
Version:
I 100
Mode:
S "total1"
UserData:
S "id"
S "data"
Indexes:
i 4 [0,-5,2,3]
Weights:
d 3 [0.5,0.75,1]
TransformLink:
d 16 [2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1]
Transform:
d 12 [1,0,0,0,0,1,0,0,0,0,1,0]
}
Geometry:
L 22
S "Geometry::Smile"
S "Shape"
{
Version:
I 100
Indexes:
i 2 [1,3]
Vertices:
d 7 [0.0000005,0.000002,1,0,1,0,5]
Normals:
d 9 [0,0,1,0,1,0,1,0,0]
}
Geometry:
L 23
S "Geometry::TooMany"
S "Shape"
{
Indexes:
i 1 [0]
Vertices:
d 6 [1,1,1,2,2,2]
}
Deformer:
L 24
S "SubDeformer::Channel"
S "BlendShapeChannel"
{
FullWeights:
d 2 [100,50]
}
}
)"},
            {"nurbs", R"(#fbx 7400 binary
Objects:
{
Geometry:
L 30
S "Geometry::Surface"
S "Nurb"
{
NurbVersion:
I 100
NurbOrder:
I 2
I 2
Form:
S "closed"
S "OPEN"
Dimensions:
I 2
I 2
Points:
d 16 [0,0,0,1,1,0,0,1,0,1,0,0.00001,1,1,0,1]
MultiplicityU:
i 2 [1,1]
MultiplicityV:
i 3 [1,1,1]
KnotVectorU:
d 5 [0,1,2,3,4]
KnotVectorV:
d 4 [0,0,1,1]
}
Geometry:
L 31
S "Geometry::Huge"
S "Nurb"
{
NurbVersion:
I 200
NurbOrder:
I 4
I 4
Form:
S "Open"
S "Open"
Dimensions:
I 1048576
I 1048576
Points:
d 4 [0,0,0,1]
}
Geometry:
L 32
S "Geometry::Order"
S "Nurb"
{
NurbVersion:
I 200
NurbOrder:
I 2147483647
I 2
Form:
S "Periodic"
S "Open"
Dimensions:
I 1
I 1
Points:
d 4 [0,0,0,1]
}
Geometry:
L 33
S "Geometry::Patch"
S "Patch"
{
PatchType:
S "bspline"
S "Spiral"
Dimensions:
I 2
I 2
Points:
d 9 [1,2,3,4,5,6,7,8,9]
}
Geometry:
L 34
S "Geometry::HugePatch"
S "Patch"
{
Dimensions:
I 1048576
I 1048576
Points:
d 3 [1,2,3]
}
Geometry:
L 35
S "Geometry::Line"
S "Line"
{
Points:
d 12 [0,0,0,1,0,0,2,0,0,3,0,0]
PointsIndex:
i 6 [0,1,-3,2,-4,7]
}
}
)"},
            // FBX 6: a mesh with an embedded link and shapes (one with an index far outside the points), a texture
            // record, a user-data record.
            {"mesh6", R"(#fbx 6100 binary
Objects:
{
Geometry:
S "Geometry::Body"
S "Mesh"
{
Vertices:
D 0
D 0
D 0
D 1
D 0
D 0
D 0
D 1
D 0
PolygonVertexIndex:
I 0
I 1
I -3
Link:
S "Model::Bone"
{
Mode:
S "Additive"
Indexes:
I 0
I 7
I 2
Weights:
D 0.5
D 0.25
D 1
Transform:
D 1
D 0
D 0
D 0
D 0
D 1
D 0
D 0
D 0
D 0
D 1
D 0
D 5
D 6
D 7
D 1
}
Shape:
S "Head.Smile"
{
Indexes:
I 2
L 2147483648
Vertices:
D 1
D 0
D 0
D 0
D 1
D 0
}
Shape:
S "Body.Frown"
{
Indexes:
I 0
Vertices:
D 0
D 0
D 2
}
LayerElementDiffuseFactorTextures:
I 0
{
Version:
I 101
Name:
S "Tex"
MappingInformationType:
S "AllSame"
ReferenceInformationType:
S "IndexToDirect"
BlendMode:
S "Screen"
TextureAlpha:
D 1.7
TextureId:
I 0
}
LayerElementUserData:
I 0
{
UserDataId:
I 3
UserDataArray:
{
UserDataName:
S "a"
UserDataType:
S "int"
UserData:
I 1
I 2
I 3
I 4
I 5
}
UserDataArray:
{
UserDataName:
S "b"
UserDataType:
S "double"
UserData:
D 1
D 2
D 3
}
MappingInformationType:
S "ByVertice"
ReferenceInformationType:
S "Direct"
}
LayerElementUserData:
I 1
{
UserDataId:
I 4
UserDataArray:
{
UserDataName:
S "text"
UserDataType:
S "KString"
}
}
LayerElementTexture:
I 0
{
Version:
I 101
MappingInformationType:
S "AllSame"
ReferenceInformationType:
S "Direct"
TextureId:
I 0
}
Layer:
I 0
{
LayerElement:
{
Type:
S "LayerElementTexture"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementUserData"
TypedIndex:
I 1
}
LayerElement:
{
Type:
S "LayerElementDiffuseFactorTextures"
TypedIndex:
I 0
}
LayerElement:
{
Type:
S "LayerElementUserData"
TypedIndex:
I 0
}
}
}
Geometry:
S "Geometry::Patch"
S "Patch"
{
Dimensions:
I 1048576
I 1048576
Points:
D 1
D 2
D 3
}
}
)"},
            // FBX 7 embedded links and shapes, constraints, curves.
            {"extras", R"(#fbx 7400 binary
Objects:
{
Geometry:
L 40
S "Geometry::Face"
S "Mesh"
{
Vertices:
d 9 [0,0,0,1,0,0,0,1,0]
PolygonVertexIndex:
i 3 [0,1,-3]
Link:
S "Model::Jaw"
{
Indexes:
i 2 [2,3]
Weights:
d 2 [0.5,0.5]
TransformLink:
d 16 [1,0,0,0,0,1,0,0,0,0,1,0,4,0,0,1]
}
Shape:
S "Shape::Head.Smile"
{
Indexes:
i 1 [1]
Vertices:
d 6 [1,2,3,4,5,6]
}
Shape:
S "Shape::Frown"
{
Indexes:
i 1 [2]
Vertices:
d 3 [0,0,1]
}
}
Constraint:
L 41
S "Constraint::Old"
S "Parent-Child"
{
Version:
I 101
Offset:
D 1
D 2
D 3
D 4
D 5
D 6
}
Constraint:
L 42
S "Constraint::New"
S "Parent-Child"
{
Version:
I 100
Offset:
D 1
D 2
D 3
D 4
D 5
D 6
}
Geometry:
L 43
S "Geometry::Curve"
S "NurbsCurve"
{
Order:
I 2
Dimension:
I 3
Points:
d 8 [0,0,0,1,1,0,0,1]
KnotVector:
d 4 [0,0,1,1]
}
Geometry:
L 44
S "Geometry::BadCurve"
S "NurbsCurve"
{
Order:
I 2
Form:
S "Line"
Points:
d 8 [0,0,0,1,1,0,0,1]
}
Geometry:
L 45
S "Geometry::ShortCurve"
S "NurbsCurve"
{
Order:
I 2
Form:
S "open"
Points:
d 10 [0,0,0,1,1,0,0,1,0,0]
}
}
)"},
            // FBX 6 "Nurb": "Closed" stays closed whatever the version; a longer knot field is accepted.
            {"nurbs6", R"(#fbx 6100 binary
Objects:
{
Geometry:
S "Geometry::Surface"
S "Nurb"
{
NurbVersion:
I 100
NurbOrder:
I 2
I 2
Form:
S "Closed"
S "Open"
Dimensions:
I 1
I 1
Points:
D 1
D 2
D 3
D 1
KnotVectorU:
D 0
D 1
D 2
D 3
D 4
D 5
KnotVectorV:
D 0
D 1
D 2
}
}
)"},
    };
    return trees;
}

// The folder with the written files, made once per run.
class MeshFiles {
public:
    // Writes every tree as NAME.tree, then has one generated Python script turn each into
    // NAME.fbx. A failure at any step leaves mMade false, which the sessions turn into a failed
    // open instead of reading half a set.
    MeshFiles()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tess_mesh_XXXXXX";
        // An early return leaves mFolder empty and mMade false: the tests then fail at their check
        // of `open`, and the destructor has no folder to remove.
        if (::mkdtemp(pattern) == nullptr) return;
        mFolder = pattern;
        std::string pairs;
        for (const auto& [name, tree] : MeshTrees()) {
            // The temporary stream is closed at the end of the statement, so the file is complete
            // on disk before Python opens it. The same holds for make.py below.
            std::ofstream(mFolder + "/" + name + ".tree") << tree;
            // Builds the inside of a Python list, for example 'badpolygons','extras', and so on;
            // Python accepts the comma left after the last name.
            pairs += "'" + name + "',";
        }
        // The first argument of the script is the folder that holds fbx_container, the second the
        // temporary folder. Each name is read as NAME.tree and written as NAME.fbx beside it.
        const std::string script = "import sys; sys.path.insert(0, sys.argv[1]); import fbx_container as f\n"
                                   "for n in ["
                                   + pairs
                                   + "]:\n"
                                     "    d = f.parse_tree(open(sys.argv[2] + '/' + n + '.tree').read(), True)\n"
                                     "    open(sys.argv[2] + '/' + n + '.fbx', 'wb').write(f.write_doc(d, True))\n";
        std::ofstream(mFolder + "/make.py") << script;
        // One exit status stands for all the files: a tree the tool cannot parse ends the script
        // with an error, and then every test that uses a MeshSession fails, not just the one for
        // that tree.
        mMade = TessTest::ShellStatus("python3 " + mFolder + "/make.py " + TessTest::SourceDir() + "/tests/tools "
                                      + mFolder)
                == 0;
    }
    ~MeshFiles()
    {
        // mFolder is set only after mkdtemp has succeeded, so the command runs on nothing but the
        // folder made by this object.
        if (!mFolder.empty()) TessTest::ShellStatus("rm -rf '" + mFolder + "'");
    }
    std::string Path(const std::string& name) const { return mFolder + "/" + name + ".fbx"; }
    bool Made() const { return mMade; }

private:
    std::string mFolder;
    bool mMade = false;
};

// The files are made on the first call and removed when the static object is destroyed at program
// exit. Only MeshSession calls this, so running just the assimp and Blender tests does not start
// Python.
const MeshFiles& MeshShared()
{
    static MeshFiles files;
    return files;
}

// One open file with an FBX 7 reader and an FBX 6 context on it, positioned inside "Objects".
struct MeshSession {
    // Member order matters here: the manager and the status come first because the reader, the
    // file and the context are built from them in the lines below.
    FbxManager* manager = FbxManager::Create();
    FbxErrorState status;
    std::unique_ptr<FbxFileReader7> owner = std::make_unique<FbxFileReader7>(*manager, nullptr, 0, &status);
    // A shorthand for the object held by `owner`; it must not be used once the destructor has
    // reset `owner`.
    FbxFileReader7& reader = *owner;
    FbxFieldFile file{0, &status};
    FbxReaderContext6 context{*manager, status};
    bool open = false;

    explicit MeshSession(const std::string& name)
    {
        FbxFileHeaderRecord header;
        // The chain stops at the first step that fails, so `open` is true only when the cursor
        // stands inside the "Objects" block. Tests check it before they call Enter.
        open = MeshShared().Made() && file.OpenFile(MeshShared().Path(name).c_str(), nullptr, &header)
               && file.OpenProject() && file.FieldReadBegin("Objects") && file.FieldReadBlockBegin();
        // The reader does not open the file itself. Both the FBX 7 reader and the FBX 6 context
        // borrow the session's file, so they share one cursor and one error status.
        reader.Private().container = &file;
        context.container = &file;
    }
    ~MeshSession()
    {
        // The file belongs to the session, so the borrowed pointer is taken back before the file
        // is closed and the reader destroyed.
        reader.Private().container = nullptr;
        file.Close();
        owner.reset(); // the reader goes before the manager that made its objects
        manager->Destroy();
    }
    // Enters the next record of the type; its subtype goes to `subtype`.
    bool Enter(const char* type, FbxObjectRecord& record, bool withId = true)
    {
        // A missing record gives false with nothing entered. Records of a type are met in the
        // order of the tree, so the order of Enter calls in a test has to follow the tree.
        if (!file.FieldReadBegin(type)) return false;
        // Values are consumed one after another. The FBX 7 trees put a 64-bit id before the name,
        // the FBX 6 trees do not; with the wrong `withId` the name and the subtype would be read
        // from the wrong places.
        if (withId) file.FieldReadInt64();
        // The texts are kept in the session because the record only holds pointers to them. They
        // stay valid until the next Enter, which overwrites both strings.
        mName = file.FieldReadText();
        mSubtype = file.FieldReadText();
        record.name = mName.c_str();
        record.subtype = mSubtype.c_str();
        return file.FieldReadBlockBegin();
    }
    // Closes in the reverse order of Enter, the block first and then the field, which puts the
    // cursor back among the records of "Objects".
    void Leave()
    {
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }

private:
    std::string mName;
    std::string mSubtype;
};

TEST(MeshReader, PolygonsVerticesLayersAndSettings)
{
    MeshSession session("quads");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxMesh* mesh = FbxMesh::Create(session.manager, "Quads");
    EXPECT_TRUE(ReadMesh7(session.reader.Private(), *mesh, record));
    session.Leave();

    // 13 values: four points, the trailing value ignored; two triangles.
    ASSERT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(mesh->GetControlPoints()[2].y, 1.0);
    // A negative index closes a polygon and stands for -index - 1. So 0, 1, -3 is the triangle 0,
    // 1, 2, and 2, 3, -1 is the triangle 2, 3, 0.
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 0), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 0);
    EXPECT_EQ(mesh->EdgeCount(), 3);
    EXPECT_EQ(mesh->GetSmoothness(), 2);
    // The record holds -4; a negative level count is read as 0.
    EXPECT_EQ(mesh->GetPreviewDivisionLevels(), 0);

    // Layers 0, 1 (made empty by the record numbered 2, then filled by its own) and nothing for 2.
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    FbxVec4dChannel* normals = layer0->GetNormals();
    ASSERT_NE(normals, nullptr);
    // The record says "Normals::main": the part up to the double colon is dropped. The UV name
    // below has no such prefix and stays whole.
    EXPECT_STREQ(normals->GetName(), "main");
    EXPECT_EQ(normals->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    ASSERT_EQ(normals->GetDirectArray()->GetCount(), 4);
    // "NormalsW" has three values for four normals. They are still used in order, so normal 2 gets
    // 3, and normal 3, which has no value, gets 0.
    EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(2).w, 3.0);
    EXPECT_EQ(normals->GetDirectArray()->GetVec4dAt(3).w, 0.0);
    // Index 7 and -2 address no normal: kept as -1, reported with code 3 (after the W-count mismatch).
    ASSERT_EQ(normals->GetIndexArray()->GetCount(), 6);
    // Bad entries are replaced and not removed, because the position in this array is the polygon
    // vertex it belongs to. Removing one would shift the normals of all the vertices after it.
    EXPECT_EQ(normals->GetIndexArray()->GetIntAt(3), 3);
    EXPECT_EQ(normals->GetIndexArray()->GetIntAt(4), -1);
    EXPECT_EQ(normals->GetIndexArray()->GetIntAt(5), -1);
    EXPECT_EQ(session.status.GetCode(), 3);

    FbxUVChannel* uvs = layer0->GetUVs(kFbxLayerTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_STREQ(uvs->GetName(), "UVMap");
    // Five values make two pairs; the single 9 left over is ignored.
    EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 2);
    EXPECT_EQ(uvs->GetDirectArray()->GetVec2dAt(1).y, 1.0);
    // The lookup by type and the diffuse texture slot lead to the same UV element.
    EXPECT_EQ(layer0->ElementOfType(kFbxLayerUV), uvs);

    // Material and texture placeholders for typed index 0 without records.
    ASSERT_NE(layer0->GetMaterials(), nullptr);
    EXPECT_EQ(layer0->GetMaterials()->GetMappingMode(), FbxLayerChannel::eAllSame);
    ASSERT_NE(layer0->GetTextures(kFbxLayerTextureDiffuse), nullptr);
    EXPECT_EQ(layer0->GetTextures(kFbxLayerTextureDiffuse)->GetReferenceMode(), FbxLayerChannel::eDirect);
    ASSERT_NE(layer0->SmoothingElement(), nullptr);
    EXPECT_EQ(layer0->SmoothingElement()->GetDirectArray()->GetIntAt(0), 1);

    FbxGeometryLayer* layer1 = mesh->GetLayer(1);
    ASSERT_NE(layer1->VertexColorElement(), nullptr);
    // Eight values make two colours of four; the second is 0, 1, 0, 0.5.
    EXPECT_EQ(layer1->VertexColorElement()->GetDirectArray()->GetColorAt(1).alpha, 0.5);
    EXPECT_EQ(layer0->VertexColorElement(), layer1->VertexColorElement()); // one element, two holders
    ASSERT_NE(layer1->EdgeCreaseElement(), nullptr);
    EXPECT_STREQ(layer1->EdgeCreaseElement()->GetName(), "Crease");
    // Layer 1 asks for normal element 5, but the only normal record is number 0. Unlike materials
    // and textures, normals get no placeholder, so the slot stays null.
    EXPECT_EQ(layer1->GetNormals(), nullptr);
    // No "Shape" field: the blend shape made for them is gone again.
    EXPECT_EQ(mesh->GetDeformerCount(FbxDeformer::eBlendShape), 0);
    mesh->Destroy();
}

TEST(MeshReader, PolygonIndicesOutsideThePointsAreSkipped)
{
    MeshSession session("badpolygons");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxMesh* mesh = FbxMesh::Create(session.manager, "Bad");
    EXPECT_TRUE(ReadMesh7(session.reader.Private(), *mesh, record));
    session.Leave();
    EXPECT_EQ(session.status.GetCode(), 3);
    // A negative index ends its polygon even when the point it names is skipped, so polygon 1 is
    // kept with no vertices. The 2 after the last end marker still forms a polygon of its own.
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->PolygonSize(0), 3); // 0, 1, 2 (99 skipped)
    EXPECT_EQ(mesh->PolygonSize(1), 0); // 5 and 2147483646 both skipped
    EXPECT_EQ(mesh->PolygonSize(2), 1); // the open last polygon
    EXPECT_FALSE(mesh->HasBadPolygons() && mesh->GetPolygonVertex(0, 2) != 2);
    // Four vertices remain, 3 + 0 + 1. Each must lie below the point count of 3, since later code
    // may use it to index the control points.
    for (int32_t i = 0; i < mesh->GetPolygonVertexCount(); ++i) {
        EXPECT_LT(mesh->GetPolygonVertices()[i], mesh->GetControlPointsCount());
    }
    mesh->Destroy();
}

TEST(MeshReader, SkinClusterShapeAndChannelRecords)
{
    MeshSession session("skin");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    // The records are read in tree order: skin, cluster, two shapes, blend shape channel.
    // ReadDeformer7 takes all three kinds of deformer, ReadShape7 the shapes.
    FbxFileReader7Private& reader = session.reader.Private();

    ASSERT_TRUE(session.Enter("Deformer", record));
    FbxSkin* skin = FbxSkin::Create(session.manager, "Skin");
    EXPECT_TRUE(ReadDeformer7(reader, *skin, record));
    session.Leave();
    EXPECT_EQ(skin->GetDeformAccuracy(), 50.0);
    // The text "blend" of the record becomes the number 3.
    EXPECT_EQ(skin->GetSkinningType(), 3);
    ASSERT_EQ(skin->GetControlPointIndicesCount(), 4);
    // Two weights for four indices are accepted: the array is filled up with zeros to 0.25, 0.5,
    // 0, 0, so it can be read for every index.
    EXPECT_EQ(skin->BlendWeightArray()[1], 0.5);
    EXPECT_EQ(skin->BlendWeightArray()[3], 0.0);

    ASSERT_TRUE(session.Enter("Deformer", record));
    FbxCluster* cluster = FbxCluster::Create(session.manager, "Bone");
    EXPECT_TRUE(ReadDeformer7(reader, *cluster, record));
    session.Leave();
    EXPECT_EQ(cluster->GetLinkMode(), 2);
    // "UserData" holds two texts, an id and the data; this getter returns the second.
    EXPECT_STREQ(cluster->GetUserData().GetChars(), "data");
    // The negative index is skipped with its weight; the missing fourth weight is 0.
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    // Indices and weights are paired before the bad index goes. From 0, -5, 2, 3 and 0.5, 0.75, 1
    // the pairs 0 with 0.5, 2 with 1 and 3 with 0 remain; dropping only the index would have given
    // point 2 the weight 0.75.
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 2);
    EXPECT_EQ(cluster->GetControlPointWeights()[1], 1.0);
    EXPECT_EQ(cluster->GetControlPointWeights()[2], 0.0);
    EXPECT_EQ(session.status.GetCode(), 3);
    // A 12-value "Transform" has a zero fourth row: the mesh bind matrix T x L keeps that.
    FbxAffineMatrix matrix;
    cluster->GetTransformLinkMatrix(matrix);
    // Values are stored row by row, so row 3, column 1 is value 3 * 4 + 1 = 13 of "TransformLink",
    // which is 2.
    EXPECT_EQ(matrix.ElementAt(3, 1), 2.0);

    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxShape* shape = FbxShape::Create(session.manager, "Smile");
    EXPECT_TRUE(ReadShape7(reader, *shape, record));
    session.Leave();
    // Two indices need six coordinates; the seventh value is ignored.
    ASSERT_EQ(shape->GetControlPointsCount(), 2);
    EXPECT_EQ(shape->GetControlPoints()[0].x, 0.0);      // 5e-7 rounds to 0
    EXPECT_EQ(shape->GetControlPoints()[0].y, 0.000002); // 2e-6 stays
    EXPECT_EQ(shape->GetControlPoints()[1].y, 1.0);
    EXPECT_EQ(shape->GetControlPoints()[1].w, 0.0);
    ASSERT_NE(shape->GetLayer(0)->GetNormals(), nullptr);
    EXPECT_EQ(shape->GetLayer(0)->GetNormals()->GetDirectArray()->GetCount(), 2); // the third normal dropped

    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxShape* tooMany = FbxShape::Create(session.manager, "TooMany");
    // Two points for one index make the whole shape record fail. A shape embedded in an FBX 7 mesh
    // is treated more mildly: the extra point is cut off there and the mesh read still succeeds.
    EXPECT_FALSE(ReadShape7(reader, *tooMany, record));
    session.Leave();
    EXPECT_EQ(session.status.GetCode(), 3);
    EXPECT_STREQ(session.status.GetMessage(), "Invalid parameter while reading shape vertices");

    ASSERT_TRUE(session.Enter("Deformer", record));
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(session.manager, "Channel");
    EXPECT_TRUE(ReadDeformer7(reader, *channel, record));
    session.Leave();
    ASSERT_NE(channel->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(channel->GetTargetShapeFullWeights()[1], 50.0);
}

TEST(MeshReader, SurfacesCheckSizesAgainstTheirValues)
{
    MeshSession session("nurbs");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    FbxFileReader7Private& reader = session.reader.Private();

    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxNurbs* nurbs = FbxNurbs::Create(session.manager, "Surface");
    // The surface reader returns true although this record has two faults. Such errors show up
    // only in the status, so a caller that looks at the result alone would miss them.
    EXPECT_TRUE(ReadGeometrySurface7(reader, *nurbs, record));
    session.Leave();
    // "Closed" at version 100 is periodic; "OPEN" in capitals is open.
    EXPECT_EQ(nurbs->GetNurbsUType(), FbxNurbs::ePeriodic);
    EXPECT_EQ(nurbs->GetNurbsVType(), FbxNurbs::eOpen);
    ASSERT_EQ(nurbs->GetControlPointsCount(), 4);
    EXPECT_EQ(nurbs->GetControlPoints()[3].x, 1.0);
    // With order 2 and two points per direction, the periodic U direction takes five knots and the
    // open V direction 2 + 2 = 4, which is what the two knot fields hold.
    EXPECT_EQ(nurbs->UKnotArray()[4], 4.0);
    EXPECT_EQ(nurbs->VKnotArray()[2], 1.0);
    // The weight 1e-5 and the three V multiplicities are errors (the later one's message stays).
    EXPECT_EQ(session.status.GetCode(), 1);
    EXPECT_STREQ(session.status.GetMessage(), "Multiplicity V definition error (wrong number of data)");

    // 2^20 x 2^20 points with four values, an order of 2^31 - 1: refused, nothing sized.
    for (const char* name : {"Huge", "Order"}) {
        SCOPED_TRACE(name);
        // Clearing first makes sure that the code checked below comes from this record and not
        // from the one before.
        session.status.Clear();
        ASSERT_TRUE(session.Enter("Geometry", record));
        FbxNurbs* huge = FbxNurbs::Create(session.manager, name);
        // The product 2^20 * 2^20 is 2^40, which would wrap to 0 in 32 bits, and 2^31 - 1 plus one
        // point no longer fits a signed 32-bit number. Sizes must therefore be checked in wider
        // arithmetic against the values present, before memory is taken. The refusal itself still
        // returns true.
        EXPECT_TRUE(ReadGeometrySurface7(reader, *huge, record));
        session.Leave();
        EXPECT_EQ(session.status.GetCode(), 3);
        EXPECT_EQ(huge->GetControlPointsCount(), 0);
        // A null knot array shows that the refusal came before the surface was given any size.
        EXPECT_EQ(huge->UKnotArray(), nullptr);
    }

    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxPatch* patch = FbxPatch::Create(session.manager, "Patch");
    EXPECT_TRUE(ReadGeometrySurface7(reader, *patch, record));
    session.Leave();
    // Patch type names match whatever their case, so "bspline" is found. The unknown "Spiral" does
    // not fail the record but falls back to linear.
    EXPECT_EQ(patch->GetPatchUType(), FbxPatch::eBSpline);
    EXPECT_EQ(patch->GetPatchVType(), FbxPatch::eLinear);
    // A patch point has three values, so nine values fill three of the 2 x 2 points. The fourth
    // keeps the default 0, 0, 0 with w 1.
    ASSERT_EQ(patch->GetControlPointsCount(), 4);
    EXPECT_EQ(patch->GetControlPoints()[2].z, 9.0);
    EXPECT_EQ(patch->GetControlPoints()[3].x, 0.0);
    EXPECT_EQ(patch->GetControlPoints()[3].w, 1.0);

    session.status.Clear();
    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxPatch* hugePatch = FbxPatch::Create(session.manager, "HugePatch");
    EXPECT_TRUE(ReadGeometrySurface7(reader, *hugePatch, record));
    session.Leave();
    // Falling one point short, as in the patch above, is filled up; three values for 2^40 points
    // are refused and nothing is sized.
    EXPECT_EQ(session.status.GetCode(), 3);
    EXPECT_EQ(hugePatch->GetControlPointsCount(), 0);

    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxLine* line = FbxLine::Create(session.manager, "Line");
    EXPECT_TRUE(ReadGeometrySurface7(reader, *line, record));
    session.Leave();
    // All six entries are kept, unlike in a mesh, where a bad index is skipped. The 7 lies past
    // the four points and is replaced by 0.
    ASSERT_EQ(line->GetIndexArraySize(), 6);
    const int32_t expected[] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(line->GetPointIndexAt(i), expected[i]) << i;
    // End points are positions in the index array, not point numbers: -3 at position 2 and -4 at
    // position 4 each close a line, with the points 2 and 3.
    EXPECT_EQ(line->GetEndPointAt(0), 2);
    EXPECT_EQ(line->GetEndPointAt(1), 4);
}

TEST(MeshReader, Fbx6MeshWithLinksShapesTexturesAndUserData)
{
    MeshSession session("mesh6");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    // Enter fills in only the name and the subtype, so the version set here lasts for both records
    // of this test.
    record.version = 6;
    ASSERT_TRUE(session.Enter("Geometry", record, false));
    FbxMesh* mesh = FbxMesh::Create(session.manager, "Body");
    EXPECT_TRUE(ReadMesh6(session.context, *mesh, record));
    session.Leave();

    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);

    // The link's index 7 lies outside the three points: skipped with its weight.
    ASSERT_EQ(mesh->GetDeformerCount(FbxDeformer::eSkin), 1);
    auto* skin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    FbxCluster* cluster = skin->GetCluster(0);
    // The link name keeps its "Model::" prefix, while layer element names lose theirs.
    EXPECT_STREQ(cluster->GetLinkName().GetChars(), "Model::Bone");
    // "Additive" becomes 1; the "total1" of the skin test becomes 2.
    EXPECT_EQ(cluster->GetLinkMode(), 1);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 2);
    EXPECT_EQ(cluster->GetControlPointWeights()[1], 1.0);
    FbxAffineMatrix bind;
    cluster->GetTransformMatrix(bind);
    // The fourth row of "Transform" is 5, 6, 7, 1, so the translation along x is 5. This record
    // has no "TransformLink".
    EXPECT_EQ(bind.ElementAt(3, 0), 5.0);

    // Two channels Smile and Frown in the blend shape "Head"; the dense shape moves point 2 and skips the index
    // 2^31.
    ASSERT_EQ(mesh->GetDeformerCount(FbxDeformer::eBlendShape), 1);
    auto* blend = static_cast<FbxBlendShape*>(mesh->GetDeformer(0, FbxDeformer::eBlendShape));
    // The part of the first shape name before the dot names the blend shape. The "Body" of the
    // second name, "Body.Frown", neither renames it nor starts another one.
    EXPECT_STREQ(blend->GetName(), "Head");
    ASSERT_EQ(blend->GetBlendShapeChannelCount(), 2);
    EXPECT_STREQ(blend->GetBlendShapeChannel(1)->GetName(), "Frown");
    FbxShape* smile = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
    // An FBX 6 shape is made dense: it gets all three mesh points and the offsets are added to
    // them. Point 2 moves from 0, 1, 0 by 1, 0, 0 to 1, 1, 0, while point 1 keeps its mesh
    // position 1, 0, 0. The index 2^31 would turn negative if it were cut to 32 bits before the
    // range check.
    ASSERT_EQ(smile->GetControlPointsCount(), 3);
    EXPECT_EQ(smile->GetControlPoints()[2].x, 1.0);
    EXPECT_EQ(smile->GetControlPoints()[2].y, 1.0);
    EXPECT_EQ(smile->GetControlPoints()[1].x, 1.0);
    EXPECT_EQ(session.status.GetCode(), 3);

    FbxGeometryLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    FbxTextureChannel* texture = layer->GetTextures(kFbxLayerTextureDiffuseFactor);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetBlendMode(), 5); // "Screen" without its tab
    EXPECT_EQ(texture->GetAlpha(), 1.0);   // 1.7 clamped
    FbxUserDataChannel* userData = layer->UserDataElement();
    ASSERT_NE(userData, nullptr);
    // The layer lists user data 1 before 0. The first finds no element and must not stop the
    // second from filling the slot.
    EXPECT_EQ(userData->GetId(), 3);
    ASSERT_EQ(userData->GetFieldCount(), 2);
    // Column "a" has five integers, but by-vertex data has one value per control point, so only
    // three are kept.
    EXPECT_EQ(userData->GetFieldArray(0)->GetCount(), 3);
    EXPECT_EQ(userData->GetFieldArray(1)->GetDoubleAt(2), 3.0);
    // The text column's record made no element (typed index 1 finds nothing); the "Direct" texture record was
    // dropped, so the diffuse slot holds the all-same placeholder.
    ASSERT_NE(layer->GetTextures(kFbxLayerTextureDiffuse), nullptr);
    EXPECT_EQ(layer->GetTextures(kFbxLayerTextureDiffuse)->GetMappingMode(), FbxLayerChannel::eAllSame);
    // The dropped record had one texture id. An empty index array shows that this element is the
    // placeholder and not that record.
    EXPECT_EQ(layer->GetTextures(kFbxLayerTextureDiffuse)->GetIndexArray()->GetCount(), 0);

    // An FBX 6 patch of 2^20 x 2^20 with three values: refused before anything is sized.
    session.status.Clear();
    ASSERT_TRUE(session.Enter("Geometry", record, false));
    FbxPatch* patch = FbxPatch::Create(session.manager, "Patch");
    EXPECT_TRUE(ReadGeometrySurface6(session.context, *patch, record));
    session.Leave();
    EXPECT_EQ(session.status.GetCode(), 3);
    EXPECT_EQ(patch->GetControlPointsCount(), 0);
    mesh->Destroy();
}

TEST(MeshReader, Fbx7EmbeddedLinksShapesConstraintsAndCurves)
{
    MeshSession session("extras");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    FbxFileReader7Private& reader = session.reader.Private();

    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxMesh* mesh = FbxMesh::Create(session.manager, "Face");
    EXPECT_TRUE(ReadMesh7(reader, *mesh, record));
    session.Leave();
    // The link's index 3 lies past the three points; the affine bind product keeps the link's translation.
    auto* skin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 1);
    // Of the indices 2 and 3 only point 2 exists, so one pair is left.
    EXPECT_EQ(skin->GetCluster(0)->GetControlPointIndicesCount(), 1);
    FbxAffineMatrix bind;
    skin->GetCluster(0)->GetTransformMatrix(bind);
    // The record has "TransformLink" with 4 in its fourth row and no "Transform". The mesh bind
    // matrix is still filled, with the link's translation in it.
    EXPECT_EQ(bind.ElementAt(3, 0), 4.0);
    // The first name gives the blend shape's name; a later name without '.' is the channel's whole name.
    auto* blend = static_cast<FbxBlendShape*>(mesh->GetDeformer(0, FbxDeformer::eBlendShape));
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(blend->GetName(), "Head");
    ASSERT_EQ(blend->GetBlendShapeChannelCount(), 2);
    EXPECT_STREQ(blend->GetBlendShapeChannel(0)->GetName(), "Smile");
    EXPECT_STREQ(blend->GetBlendShapeChannel(1)->GetName(), "Frown");
    FbxShape* smile = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
    // The shape keeps the full name without its "Shape::" prefix, while its channel takes only the
    // part after the dot.
    EXPECT_STREQ(smile->GetName(), "Head.Smile");
    // One index made one point: the second point of "Vertices" is cut off (code 3), never written outside.
    ASSERT_EQ(smile->GetControlPointsCount(), 1);
    EXPECT_EQ(smile->GetControlPoints()[0].z, 3.0);
    EXPECT_EQ(session.status.GetCode(), 3);

    // A version 101 parent constraint moves "Offset" into its source's offsets; version 100 leaves them.
    for (const double expected : {3.0, 0.0}) {
        ASSERT_TRUE(session.Enter("Constraint", record));
        FbxConstraintParent* constraint = FbxConstraintParent::Create(session.manager, "Parent");
        FbxNode* source = FbxNode::Create(session.manager, "Src");
        // The source is added before the read because the offsets are stored per source; the
        // reader needs one to move them into.
        constraint->AddConstraintSource(source);
        EXPECT_TRUE(ReadConstraint7(reader, *constraint, record));
        session.Leave();
        // The six "Offset" values are three rotations followed by three translations, so rotation
        // z is the third value, 3, and translation x the fourth, 4.
        EXPECT_EQ(constraint->GetRotationOffset(source).z, expected);
        EXPECT_EQ(constraint->GetTranslationOffset(source).x, expected == 0.0 ? 0.0 : 4.0);
    }

    // Removes the code 3 left by the mesh, as the curve is expected to read without an error.
    session.status.Clear();
    ASSERT_TRUE(session.Enter("Geometry", record));
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(session.manager, "Curve");
    EXPECT_TRUE(ReadGeometrySurface7(reader, *curve, record));
    session.Leave();
    EXPECT_EQ(session.status.GetCode(), 0) << session.status.GetMessage();
    EXPECT_EQ(curve->GetControlPointsCount(), 2);
    // No "Form": type -1 with the points + order knots of an open curve.
    EXPECT_EQ(static_cast<int>(curve->GetType()), -1);
    ASSERT_NE(curve->GetKnotVector(), nullptr);
    EXPECT_EQ(curve->GetKnotVector()[3], 1.0);

    // The messages are in the order of the two records. "Line" is no known form, and ten values do
    // not divide into points of four. A curve is refused for this, while a mesh ignores left-over
    // coordinates. Both reads return true and leave the curve empty.
    for (const char* message :
         {"Type of nurbs curve unknown (invalid data)", "Control point definition error (wrong number of data)"}) {
        session.status.Clear();
        ASSERT_TRUE(session.Enter("Geometry", record));
        FbxNurbsCurve* bad = FbxNurbsCurve::Create(session.manager, "Bad");
        EXPECT_TRUE(ReadGeometrySurface7(reader, *bad, record));
        session.Leave();
        EXPECT_STREQ(session.status.GetMessage(), message);
        EXPECT_EQ(bad->GetControlPointsCount(), 0);
    }
    mesh->Destroy();
}

TEST(MeshReader, Fbx6NurbsClosedAndLongerKnots)
{
    MeshSession session("nurbs6");
    ASSERT_TRUE(session.open);
    FbxObjectRecord record;
    ASSERT_TRUE(session.Enter("Geometry", record, false));
    FbxNurbs* nurbs = FbxNurbs::Create(session.manager, "Surface");
    EXPECT_TRUE(ReadGeometrySurface6(session.context, *nurbs, record));
    session.Leave();
    EXPECT_EQ(nurbs->GetNurbsUType(), FbxNurbs::eClosed);
    // The field has six knots where one point of order 2 in a closed direction needs four. The
    // first four are taken, the rest is ignored and no error is set.
    ASSERT_EQ(nurbs->UKnotCount(), 4);
    EXPECT_EQ(nurbs->UKnotArray()[3], 3.0);
    EXPECT_EQ(nurbs->VKnotArray()[2], 2.0);
    EXPECT_EQ(nurbs->GetControlPoints()[0].y, 2.0);
    EXPECT_EQ(session.status.GetCode(), 0) << session.status.GetMessage();

    // The same fields under the FBX 5 rules: "Closed" at version 100 is periodic, and the knot field must hold
    // exactly the (now four) knots.
    MeshSession five("nurbs6");
    ASSERT_TRUE(five.open);
    five.context.version = 5;
    ASSERT_TRUE(five.Enter("Geometry", record, false));
    FbxNurbs* legacy = FbxNurbs::Create(five.manager, "Legacy");
    // Here the result is false, because six values are not the four required. The FBX 6 and 7
    // surface readers report such faults through the status instead.
    EXPECT_FALSE(ReadNurbs5(five.context, *legacy));
    five.Leave();
    // The type is set before the knots are checked, so it is already in place on the object whose
    // read failed.
    EXPECT_EQ(legacy->GetNurbsUType(), FbxNurbs::ePeriodic);
    EXPECT_STREQ(five.status.GetMessage(), "U knot vector definition error (wrong number of data)");
}

TEST(MeshReader, TextTables)
{
    EXPECT_EQ(MappingModeFromText("ByPolygonVertex"), 2);
    // Upper and lower case do not matter: this finds the mode the trees write as "ByVertice", just
    // as the capitals of "BEZIERQUADRIC" are accepted below.
    EXPECT_EQ(MappingModeFromText("byvertice"), 0);
    EXPECT_EQ(ReferenceModeFromText("IndexToDirect"), 2);
    EXPECT_EQ(ReferenceModeFromText("Direct"), 0);
    // The tab is part of the table entry. "Screen" without it is not found and gives 5 in the FBX
    // 6 mesh test, the same number as "Hardlight".
    EXPECT_EQ(BlendModeFromText("Screen\t"), 12);
    EXPECT_EQ(BlendModeFromText("Hardlight"), 5);
    EXPECT_EQ(BlendModeFromText("MaxBlend"), 31);
    EXPECT_EQ(PatchTypeFromText("BEZIERQUADRIC"), 1);
}

// The whole FBX 7 read of the assimp quad, binary and ASCII: the dispatch reaches the mesh reader and the mesh
// holds its triangles, normals, UVs and material element.
TEST(MeshReader, AssimpQuadThroughTheReader)
{
    // Both encodings must pass the same checks, so a difference between the binary and the ASCII
    // path shows up under the file name in the trace.
    for (const char* name : {"assimp_quad_75.fbx", "assimp_quad_75_ascii.fbx"}) {
        SCOPED_TRACE(name);
        FbxManager* manager = FbxManager::Create();
        FbxErrorState status;
        {
            // The reader lives in an inner block so that it is destroyed before manager->Destroy()
            // below, the order MeshSession keeps in its destructor.
            FbxFileReader7 reader(*manager, nullptr, 0, &status);
            const std::string path = TessTest::SourceDir() + "/tests/data/fbx/" + name;
            ASSERT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
            ASSERT_TRUE(reader.GetReadOptions(true));
            FbxScene* scene = FbxScene::Create(manager, "scene");
            ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();
            FbxMesh* mesh = nullptr;
            // Walks the objects connected to the scene's root property. The cast gives null for
            // anything that is not a mesh, so the loop ends at the first mesh or when the list
            // runs out.
            for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount() && mesh == nullptr; ++i) {
                mesh = FbxDeformCast<FbxMesh>(scene->RootProperty().GetSrcObject(i));
            }
            ASSERT_NE(mesh, nullptr);
            // The two triangles share no points, which makes six; the last vertex of the second
            // one is therefore point 5.
            EXPECT_EQ(mesh->GetControlPointsCount(), 6);
            ASSERT_EQ(mesh->GetPolygonCount(), 2);
            EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 5);
            FbxGeometryLayer* layer = mesh->GetLayer(0);
            ASSERT_NE(layer, nullptr);
            ASSERT_NE(layer->GetNormals(), nullptr);
            EXPECT_EQ(layer->GetNormals()->GetDirectArray()->GetVec4dAt(5).z, 1.0);
            ASSERT_NE(layer->GetUVs(), nullptr);
            // The UVs are indexed on their own: polygon vertex 5 uses point 5 but UV 3.
            EXPECT_EQ(layer->GetUVs()->GetIndexArray()->GetIntAt(5), 3);
            EXPECT_EQ(layer->GetUVs()->GetDirectArray()->GetVec2dAt(2).x, 1.0);
            ASSERT_NE(layer->GetMaterials(), nullptr);
            EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), FbxLayerChannel::eAllSame);
            reader.CloseFile();
        }
        manager->Destroy();
    }
}

// The Blender cylinder through the whole FBX 7 read: its skin with two clusters (indices, weights, bind matrix),
// its vertex colours and its blend shape with the "Bulge" channel.
TEST(MeshReader, BlenderSkinnedCylinderWithShapeKey)
{
    FbxManager* manager = FbxManager::Create();
    FbxErrorState status;
    {
        FbxFileReader7 reader(*manager, nullptr, 0, &status);
        const std::string path = TessTest::SourceDir() + "/tests/data/fbx/blender_skin_shapes_74.fbx";
        ASSERT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        ASSERT_TRUE(reader.GetReadOptions(true));
        FbxScene* scene = FbxScene::Create(manager, "scene");
        ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();
        FbxMesh* mesh = nullptr;
        for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount() && mesh == nullptr; ++i) {
            mesh = FbxDeformCast<FbxMesh>(scene->RootProperty().GetSrcObject(i));
        }
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetControlPointsCount(), 48);
        EXPECT_EQ(mesh->GetPolygonVertexCount(), 128);
        EXPECT_FALSE(mesh->HasBadPolygons());
        FbxColorChannel* colors = mesh->GetLayer(0)->VertexColorElement();
        ASSERT_NE(colors, nullptr);
        EXPECT_EQ(colors->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
        // One colour index per polygon vertex, which matches the 128 counted above.
        EXPECT_EQ(colors->GetIndexArray()->GetCount(), 128);

        ASSERT_EQ(mesh->GetDeformerCount(FbxDeformer::eSkin), 1);
        auto* skin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 2);
        double total = 0.0;
        for (int32_t c = 0; c < 2; ++c) {
            const FbxCluster* cluster = skin->GetCluster(c);
            // The two clusters hold 64 pairs for 48 points, so some points are moved by both
            // bones.
            ASSERT_EQ(cluster->GetControlPointIndicesCount(), 32);
            for (int32_t k = 0; k < 32; ++k) {
                EXPECT_LT(cluster->GetControlPointIndices()[k], 48);
                total += cluster->GetControlPointWeights()[k];
            }
        }
        // The comparison is exact, so it relies on the weights of this fixture adding up in double
        // without a rounding error.
        EXPECT_EQ(total, 48.0); // every point's weights sum to 1

        ASSERT_EQ(mesh->GetDeformerCount(FbxDeformer::eBlendShape), 1);
        auto* blend = static_cast<FbxBlendShape*>(mesh->GetDeformer(0, FbxDeformer::eBlendShape));
        ASSERT_EQ(blend->GetBlendShapeChannelCount(), 1);
        FbxBlendShapeChannel* channel = blend->GetBlendShapeChannel(0);
        EXPECT_STREQ(channel->GetName(), "Bulge");
        ASSERT_EQ(channel->TargetShapeCount(), 1);
        EXPECT_GT(channel->GetTargetShape(0)->GetControlPointsCount(), 0);
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
        reader.CloseFile();
    }
    manager->Destroy();
}

// The Blender cube: eight points, six quadrilaterals, normals, UVs and the material element on layer 0.
TEST(MeshReader, BlenderCube)
{
    FbxManager* manager = FbxManager::Create();
    FbxErrorState status;
    // Held by pointer so that the reader can be destroyed by hand before the manager at the end.
    // The test does with a fixture from disk what MeshSession does with the generated files.
    auto owner = std::make_unique<FbxFileReader7>(*manager, nullptr, 0, &status);
    FbxFileReader7& reader = *owner;
    FbxFieldFile file(0, &status);
    FbxFileHeaderRecord header;
    const std::string path = TessTest::SourceDir() + "/tests/data/fbx/blender_cube_74.fbx";
    ASSERT_TRUE(file.OpenFile(path.c_str(), nullptr, &header));
    ASSERT_TRUE(file.OpenProject());
    ASSERT_TRUE(file.FieldReadBegin("Objects"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    reader.Private().container = &file;
    FbxMesh* mesh = FbxMesh::Create(manager, "Cube");
    bool found = false;
    // Goes through the geometry records until the first mesh has been read. Id, name and subtype
    // have to be consumed in this order; the first two are not needed here.
    while (!found && file.FieldReadBegin("Geometry")) {
        file.FieldReadInt64();
        file.FieldReadText();
        FbxObjectRecord record;
        record.subtype = file.FieldReadText();
        // The block is entered only for a mesh. A record of another subtype is left through
        // FieldReadEnd below, without a block to close.
        if (std::string(record.subtype) == "Mesh" && file.FieldReadBlockBegin()) {
            found = ReadMesh7(reader.Private(), *mesh, record);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // Must come before the next assertion, which returns from the test when it fails. `file` is
    // declared after `owner` and so is destroyed first; the reader would otherwise be left with a
    // pointer to a dead file.
    reader.Private().container = nullptr;
    ASSERT_TRUE(found);
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(mesh->GetPolygonCount(), 6);
    // Six polygons of four vertices make 24. The normals and the UV indices below have the same
    // count, one for each polygon vertex, although the cube has only eight points.
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 24);
    EXPECT_FALSE(mesh->HasBadPolygons());
    ASSERT_GE(mesh->GetLayerCount(), 1);
    ASSERT_NE(mesh->GetLayer(0)->GetNormals(), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals()->GetDirectArray()->GetCount(), 24);
    ASSERT_NE(mesh->GetLayer(0)->GetUVs(), nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs()->GetIndexArray()->GetCount(), 24);
    EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();
    // The file is closed first, then the reader goes, then the manager.
    file.Close();
    owner.reset();
    manager->Destroy();
}

} // namespace
