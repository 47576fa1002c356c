// Type names and the object and material factories, alone and through the
// default host.

#include "ElementFiles.h"

#include "sdk/c4dfile/ElementQueries.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/SceneElements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace C4DElementTest;

namespace
{

// A refusal from Init is all that sets this data apart from NodeData, so a factory that gets it
// has data in hand but must still give up on the object.
class EtRefusingData : public NodeData
{
public:
    bool Init() override { return false; }
};

// A host whose polygon class data refuses to initialise.
class EtRefusingHost : public Host
{
public:
    NodeData* AllocNodeData(int32_t type, int32_t& known) override
    {
        // Other types go to the default host, which sets known and picks the data as usual, so
        // only 5100 is affected.
        if (type != 5100) return Host::AllocNodeData(type, known);
        // Setting known to 1 reports the type as recognised. The missing object then comes from
        // the refused Init and not from an unknown type.
        known = 1;
        return new EtRefusingData;
    }
};

// None stands for a null pointer and Plain for data that matches none of the listed classes, so a
// table row can tell missing class data from ordinary class data.
enum class EtData { None, Plain, Point, Polygon, Light, Camera, Sky, Cloud, CloudGroup, Joint, Skin };

// Casts are tried from top to bottom and the first match wins. The polygon cast stands before the
// point cast, so data that passes both counts as Polygon.
EtData EtDataKind(const NodeData* data)
{
    if (data == nullptr) return EtData::None;
    if (dynamic_cast<const PolygonObjectData*>(data)) return EtData::Polygon;
    if (dynamic_cast<const PointObjectData*>(data)) return EtData::Point;
    if (dynamic_cast<const LightObjectData*>(data)) return EtData::Light;
    if (dynamic_cast<const CameraObjectData*>(data)) return EtData::Camera;
    if (dynamic_cast<const SkyShaderObjectData*>(data)) return EtData::Sky;
    if (dynamic_cast<const CloudData*>(data)) return EtData::Cloud;
    if (dynamic_cast<const CloudGroupData*>(data)) return EtData::CloudGroup;
    if (dynamic_cast<const JointObjectData*>(data)) return EtData::Joint;
    if (dynamic_cast<const SkinObjectData*>(data)) return EtData::Skin;
    return EtData::Plain;
}

} // namespace

TEST(C4DElementTypes, TypeNames)
{
    struct Case
    {
        int32_t type;
        const char* name;
    };
    // Type 0 has a name of its own, while gaps such as 11 and 5107 and both extreme rows share
    // "Unknown Type". The two material names end in a line break, and the comparison is by
    // characters, so trimming it would fail here.
    const Case cases[] = {
        {0, "Unknown Blend Layer"},   {10, "Transform Blend Layer"}, {11, "Unknown Type"},
        {5100, "Polygon Object"},     {5106, "Env Object"},          {5107, "Unknown Type"},
        {5108, "FFD Deformer Object"}, {5703, "Cinema Material\n"},  {5705, "Unknown Type"},
        {1011014, "Sketch & Toon Material\n"}, {465000404, "ArchiCAD Tag"}, {-1, "Unknown Type"},
        {2147483647, "Unknown Type"},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetTypeName(c.type), c.name) << c.type;
}

TEST(C4DElementTypes, ObjectFactoryPicksClassAndData)
{
    // getType is what the object reports about itself and storedType is what GetStoredType
    // answers. The two differ in most rows.
    struct Case
    {
        int32_t type;
        int32_t getType;
        int32_t storedType;
        EtData data;
    };
    // Only 5137 reports another type than the one asked for: it becomes 5101 with point data. Type
    // 4000 still yields an object, stored as 5154 without class data, so an unrecognised type is
    // not a failure.
    const Case cases[] = {
        {5100, 5100, 1001091, EtData::Polygon}, {5101, 5101, 5101, EtData::Point},
        {5137, 5101, 5101, EtData::Point},      {5102, 5102, 5154, EtData::Light},
        {5103, 5103, 5154, EtData::Camera},     {5108, 5108, 5156, EtData::Point},
        {5140, 5140, 5154, EtData::Plain},      {5141, 5141, 5154, EtData::None},
        {5156, 5156, 5154, EtData::None},       {5190, 5190, 5154, EtData::Plain},
        {5191, 5191, 5154, EtData::None},       {4000, 4000, 5154, EtData::None},
        {1001001, 1001001, 5154, EtData::None}, {1001002, 1001002, 5154, EtData::Plain},
        {1001253, 1001253, 5154, EtData::Plain}, {1011146, 1011146, 5154, EtData::Sky},
        {1011194, 1011194, 5154, EtData::CloudGroup}, {1011196, 1011196, 5154, EtData::Cloud},
        {1019362, 1019362, 1001091, EtData::Joint}, {1019363, 1019363, 5154, EtData::Skin},
        {1011147, 1011147, 5154, EtData::None}, {100004007, 100004007, 5154, EtData::Plain},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BaseObject> object(AllocObject(c.type));
        ASSERT_NE(object, nullptr) << c.type;
        EXPECT_EQ(object->GetType(), c.getType) << c.type;
        EXPECT_EQ(object->GetStoredType(), c.storedType) << c.type;
        EXPECT_EQ(EtDataKind(object->GetNodeData()), c.data) << c.type;
        // Rows marked None have no data to ask, so the link from the data back to its object is
        // checked only where data exists.
        if (object->GetNodeData()) {
            EXPECT_EQ(object->GetNodeData()->GetNode(), object.get()) << c.type;
        }
        EXPECT_TRUE(object->IsInstanceOf(c.getType)) << c.type;
    }
    std::unique_ptr<BaseObject> polygon(AllocObject(5100));
    // Neither the type 5100 nor the stored type 1001091 equals 5156, so this answer must come from
    // the class of the object. The same object is not a 5101, although that type also has its own
    // geometry data.
    EXPECT_TRUE(polygon->IsInstanceOf(5156));
    EXPECT_FALSE(polygon->IsInstanceOf(5101));

    EtRefusingHost refusing;
    SetHost(&refusing);
    EXPECT_EQ(AllocObject(5100), nullptr) << "class data that refuses Init: no object";
    // The host is a local object, so it must be uninstalled before it goes out of scope. The check
    // above is an EXPECT, which lets a failing run still reach this line.
    SetHost(nullptr);
}

TEST(C4DElementTypes, MaterialFactoryAndClones)
{
    std::unique_ptr<BaseMaterial> standard(AllocMaterial(5703));
    ASSERT_NE(dynamic_cast<Material*>(standard.get()), nullptr);
    EXPECT_EQ(standard->GetType(), 5703);
    EXPECT_EQ(standard->GetStoredType(), 5703);

    // A plug-in material keeps two identities: its own type 1011014 and the stored type 5705.
    // IsInstanceOf must accept both.
    std::unique_ptr<BaseMaterial> plugin(AllocMaterial(1011014));
    EXPECT_EQ(plugin->GetType(), 1011014);
    EXPECT_EQ(plugin->GetStoredType(), 5705);
    EXPECT_TRUE(plugin->IsInstanceOf(1011014));
    EXPECT_TRUE(plugin->IsInstanceOf(5705));

    // Asking for 5705 itself names no particular plug-in, so the material exists but reports type
    // -1.
    std::unique_ptr<BaseMaterial> bare(AllocMaterial(5705));
    EXPECT_EQ(bare->GetType(), -1);

    plugin->SetName(GeString("Toon", EncodingCodePage));
    // Clone answers a BaseList2D, so the tests below check that both type numbers survive and, for
    // the standard material, that the concrete class does too.
    std::unique_ptr<BaseList2D> clone(plugin->Clone(0, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), 1011014);
    EXPECT_EQ(clone->GetStoredType(), 5705);
    std::unique_ptr<BaseList2D> standardClone(standard->Clone(0, nullptr));
    EXPECT_NE(dynamic_cast<Material*>(standardClone.get()), nullptr);
}

// Objects and materials are written and read back through the lists that the default host makes.
// Insertion order matters, because the checks walk from GetFirst with GetNext.
TEST(C4DElementTypes, DefaultHostListsReadObjectsAndMaterials)
{
    std::unique_ptr<RootObject> objects(GetHost().NewRootObject());
    ASSERT_NE(objects, nullptr);
    objects->InsertLast(AllocObject(5100));
    objects->InsertLast(AllocObject(5137));
    objects->InsertLast(AllocObject(5141));
    objects->GetFirst()->SetName(GeString("mesh", EncodingCodePage));
    const Bytes bytes = WriteInChunk(*objects);
    std::unique_ptr<RootObject> back(GetHost().NewRootObject());
    ASSERT_EQ(ReadFromChunk(*back, bytes), 0);
    ASSERT_EQ(back->GetCount(), 3);
    auto* mesh = dynamic_cast<PolygonObject*>(back->GetFirst());
    ASSERT_NE(mesh, nullptr) << "1001091 is read back as a polygon object";
    EXPECT_EQ(EtDataKind(mesh->GetNodeData()), EtData::Polygon);
    EXPECT_NE(dynamic_cast<SplineObject*>(mesh->GetNext()), nullptr);
    // 5141 has no class data, so it is written as a plug-in object (5154)
    // whose class-data chunk brings its own type back.
    EXPECT_EQ(mesh->GetNext()->GetNext()->GetStoredType(), 5154);
    EXPECT_EQ(mesh->GetNext()->GetNext()->GetType(), 5141);

    std::unique_ptr<RootMaterial> materials(GetHost().NewRootMaterial());
    ASSERT_NE(materials, nullptr);
    materials->InsertLast(AllocMaterial(5703));
    materials->InsertLast(AllocMaterial(1011014));
    std::unique_ptr<RootMaterial> materialsBack(GetHost().NewRootMaterial());
    ASSERT_EQ(ReadFromChunk(*materialsBack, WriteInChunk(*materials)), 0);
    ASSERT_EQ(materialsBack->GetCount(), 2);
    EXPECT_NE(dynamic_cast<Material*>(materialsBack->GetFirst()), nullptr);
    EXPECT_EQ(materialsBack->GetFirst()->GetNext()->GetStoredType(), 5705);

    // Starting at 5 proves that the host writes known even when it has no data to give: 4000 must
    // turn it into 0.
    int32_t known = 5;
    EXPECT_EQ(GetHost().AllocNodeData(4000, known), nullptr);
    EXPECT_EQ(known, 0);
    std::unique_ptr<NodeData> light(GetHost().AllocNodeData(5102, known));
    EXPECT_EQ(known, 1);
    EXPECT_EQ(EtDataKind(light.get()), EtData::Light);
    EXPECT_NE(std::unique_ptr<RootViewPanel>(GetHost().NewRootViewPanel()), nullptr);
}

TEST(C4DElementQueries, PackedNormalsAndUvws)
{
    // Each polygon takes twelve values, three for each of four corners, scaled by 1/32000. So
    // 16000 gives 0.5 and 1 gives 3.125e-5. Polygon 1 starts at value 12, which makes its last
    // component 12 times that step.
    const int16_t normals[24] = {32000, 0, -32000, 16000, 1, 0, 0, 0, 0, 0, 0, 32767,
                                 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    GeVector out[4];
    GetNormals(normals, 0, out);
    EXPECT_EQ(out[0].x, 1.0);
    EXPECT_EQ(out[0].z, -1.0);
    EXPECT_EQ(out[1].x, 0.5);
    EXPECT_EQ(out[1].y, 3.125e-5);
    GetNormals(normals, 1, out);
    EXPECT_EQ(out[3].z, 12 * 3.125e-5);

    struct Case
    {
        const char* what;
        uint32_t w0, w1;
        double u, v, w;
    };
    // Bit 0 of the second word marks a packed corner. Its exponent fields are five bits wide, at
    // bits 11, 6 and 1 for u, v and w, and are biased by 15. In the third row each 16-bit part is
    // 0xC000: the sign bit plus the top mantissa bit, so -1.5 times 2^-15.
    const Case cases[] = {
        // Plain: the two words are floats (0.25 and 0.5; bit 0 of 0.5 is 0).
        {"plain", 0x3E800000u, 0x3F000000u, 0.25, 0.5, 0.0},
        // Packed, every exponent field 0: 2^-15 times (1 + mantissa).
        {"exponent 0", 0x00000000u, 0x00000001u, 0x1p-15, 0x1p-15, 0x1p-15},
        {"exponent 0, sign and mantissa", 0xC000C000u, 0xC0000001u, -0x1.8p-15, -0x1.8p-15, -0x1.8p-15},
        // Exponent 15 (biased 127): 1.0 in u; v exponent 14 (0.5); w 16 (2).
        {"ones", 0x00000000u, (15u << 11) | (14u << 6) | (16u << 1) | 1u, 1.0, 0.5, 2.0},
    };
    for (const Case& c : cases) {
        const GeVector v = DecodeUVWCorner(c.w0, c.w1);
        EXPECT_EQ(v.x, c.u) << c.what;
        EXPECT_EQ(v.y, c.v) << c.what;
        EXPECT_EQ(v.z, c.w) << c.what;
    }
    uint8_t packed[64] = {};
    const uint32_t w1 = (15u << 11) | 1u;
    // A corner takes 8 bytes and a polygon 32, so offset 60 is the second word of the last corner
    // of polygon 1.
    std::memcpy(packed + 32 + 24 + 4, &w1, 4); // polygon 1, corner 3 (little-endian host)
    GeVector uvw[4];
    GetUVW(packed, 1, uvw);
    EXPECT_EQ(uvw[3].x, 1.0);
    EXPECT_EQ(uvw[0].x, 0.0) << "a plain corner of zero words";

    Thing spline;
    // A container without the entry answers 0, and a stored value is then passed through.
    EXPECT_EQ(GetSplineSetting1002(spline), 0);
    spline.GetDataContainer().SetInt32(1002, 3);
    EXPECT_EQ(GetSplineSetting1002(spline), 3);
    EXPECT_TRUE(VectorDiffers(GeVector(0, 0, 1), GeVector(0, 0, 2)));
    EXPECT_TRUE(MatrixEqual(GeMatrix(), GeMatrix()));
}
