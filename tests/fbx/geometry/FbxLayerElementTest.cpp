/*
 * Exercises layer elements from creation to release: their starting types and modes, copying,
 * clearing, binary content, user data fields and the remap of polygon indices to polygon vertices.
 * An element holds its values in a direct array and its indices in an index array, and the two
 * modes say how these are to be read. Elements made with a container are registered there and go
 * with it, while those made with a null owner are released by the test itself. The content tests
 * write to a memory stream, rewind it and read into a second element, then feed in cut or false
 * data. The remap also needs a mesh as owner, since the polygon sizes come from there.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "FbxLayerTestSupport.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

using namespace Tessarine::fbx;
using namespace LayerTest;

namespace {

// One expected result per element kind. The creation routines return different channel types, so
// the table reaches them through a function pointer that returns the common base.
struct LayerElemKindRow {
    FbxLayerChannel* (*create)(FbxLayerContainer*, const char*);
    FbxLayerChannelClass channelClass;
    // Type code of the direct array. The index array has no column because it is expected to hold
    // int32 values for every row.
    int32_t valueType;
    const char* dataType;
};

// A pointer to a function returning FbxUVChannel* does not convert to one returning
// FbxLayerChannel*, even though the object pointers do. This wrapper does the conversion on the
// returned object.
FbxLayerChannel* LayerElemUV(FbxLayerContainer* owner, const char* name) { return FbxUVChannel::Create(owner, name); }

// Turns a typed creation routine into one with the table's signature. Make is a template argument,
// so each instance is a plain function whose address fits the create column without any captured
// state.
template <typename T, T* (*Make)(FbxLayerContainer*, const char*)>
FbxLayerChannel* LayerElemMake(FbxLayerContainer* owner, const char* name)
{
    return Make(owner, name);
}

TEST(LayerElementTest, KindsStartWithTheirTypesAndModes)
{
    LayerManager manager;
    FbxLayerContainer* owner = FbxLayerContainer::Create(manager.Get(), "owner");
    ASSERT_NE(owner, nullptr);
    // Several kinds share both class and value type: normal, binormal and tangent are all Vec4d
    // with code 15, and hole and visibility are both Bool with code 9. For those the data type
    // name is what tells a wrong creation routine from the right one.
    const LayerElemKindRow rows[] = {
            {LayerElemMake<FbxVec4dChannel, CreateNormalChannel>, FbxLayerChannelClass::Vec4d, 15,
             "LayerElementNormal"},
            {LayerElemMake<FbxVec4dChannel, CreateBinormalChannel>, FbxLayerChannelClass::Vec4d, 15,
             "LayerElementBinormal"},
            {LayerElemMake<FbxVec4dChannel, CreateTangentChannel>, FbxLayerChannelClass::Vec4d, 15,
             "LayerElementTangent"},
            {LayerElemMake<FbxMaterialChannel, CreateMaterialChannel>, FbxLayerChannelClass::Material, 20,
             "LayerElementMaterial"},
            {LayerElemMake<FbxIntChannel, CreatePolygonGroupChannel>, FbxLayerChannelClass::Int, 10,
             "LayerElementPolygonGroup"},
            {LayerElemUV, FbxLayerChannelClass::UV, 13, "LayerElementUV"},
            {LayerElemMake<FbxColorChannel, CreateVertexColorChannel>, FbxLayerChannelClass::Color, 15,
             "LayerElementVertexColor"},
            {LayerElemMake<FbxIntChannel, CreateSmoothingChannel>, FbxLayerChannelClass::Int, 10,
             "LayerElementSmoothing"},
            {LayerElemMake<FbxDoubleChannel, CreateCreaseChannel>, FbxLayerChannelClass::Double, 12,
             "LayerElementCrease"},
            {LayerElemMake<FbxBoolChannel, CreateHoleChannel>, FbxLayerChannelClass::Bool, 9, "LayerElementHole"},
            {LayerElemMake<FbxBoolChannel, CreateVisibilityChannel>, FbxLayerChannelClass::Bool, 9,
             "LayerElementVisibility"},
            {LayerElemMake<FbxTextureChannel, CreateTextureChannel>, FbxLayerChannelClass::Texture, 20,
             "LayerElementTexture"},
    };
    for (const LayerElemKindRow& row : rows) {
        // Puts the data type name into failure messages, as the checks below are the same lines
        // for every row.
        SCOPED_TRACE(row.dataType);
        FbxLayerChannel* element = row.create(owner, "e");
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetChannelClass(), row.channelClass);
        EXPECT_STREQ(element->GetDataType().GetName(), row.dataType);
        ASSERT_NE(element->GetDirectArray(), nullptr);
        EXPECT_EQ(element->GetDirectArray()->GetElementType(), row.valueType);
        EXPECT_EQ(element->GetIndexArray()->GetElementType(), kFbxInt32Type);
        EXPECT_STREQ(element->GetName(), "e");
        EXPECT_EQ(element->GetOwner(), owner);
        // Registration with the owner does not count as a reference, so a new element starts at 0.
        EXPECT_EQ(element->GetRefCount(), 0);
        EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eNoMappingInformation);
        const bool texture = row.channelClass == FbxLayerChannelClass::Texture;
        // Textures are the one kind that starts out indexed; the other rows start with direct
        // values.
        EXPECT_EQ(element->GetReferenceMode(), texture ? FbxLayerChannel::eIndexToDirect : FbxLayerChannel::eDirect);
        if (texture) {
            EXPECT_EQ(static_cast<FbxTextureChannel*>(element)->GetBlendMode(), 0);
            EXPECT_EQ(static_cast<FbxTextureChannel*>(element)->GetAlpha(), 1.0);
        }
    }
    // One registration for each of the 12 rows. A new row in the table must raise this number too.
    EXPECT_EQ(owner->GetRegisteredElementCount(), 12);
    // File names: colours are "LayerElementColor"; channels have their own texture and UV names.
    EXPECT_STREQ(FbxLayerElementFileName(kFbxLayerVertexColor), "LayerElementColor");
    EXPECT_STREQ(FbxLayerElementFileName(kFbxLayerEdgeCrease), "LayerElementEdgeCrease");
    // The second argument selects the texture name of a channel. Without it the same family of
    // channels answers with its UV name, as the bump line shows.
    EXPECT_STREQ(FbxLayerElementFileName(kFbxLayerTextureDiffuse, true), "LayerElementTexture");
    EXPECT_STREQ(FbxLayerElementFileName(kFbxLayerTextureEmissive, true), "LayerElementEmissive_Textures");
    EXPECT_STREQ(FbxLayerElementFileName(kFbxLayerTextureBump), "LayerElementBumpUV");
    EXPECT_EQ(FbxLayerElementFileName(31), nullptr);
    EXPECT_STREQ(FbxLayerChannelTypeName(kFbxLayerTextureVectorDisplacement), "VectorDisplacement");
    owner->Destroy();
}

TEST(LayerElementTest, CopyFollowsTheSourceReferenceMode)
{
    // Without an owner there is no container to end these elements, so the test must release them
    // at its end.
    FbxVec4dChannel* source = CreateNormalChannel(nullptr, "src");
    FbxVec4dChannel* target = CreateNormalChannel(nullptr, "dst");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const FbxVec4d a(1, 2, 3, 0);
    const FbxVec4d b(4, 5, 6, 0);
    // Type code 0 names no type: the value is taken as the array's own element type, so the
    // pointer must point to exactly that, here an FbxVec4d.
    source->GetDirectArray()->Add(&a, 0);
    target->GetDirectArray()->Add(&b, 0);
    target->GetDirectArray()->Add(&b, 0);
    // Three indices that all refer to the source's single direct value.
    const int32_t idx[] = {0, 0, 0};
    for (int32_t i : idx) source->GetIndexArray()->Add(&i, 0);
    source->SetMappingMode(FbxLayerChannel::eByPolygonVertex);

    // "Index": only the indices move, the target's direct values stay.
    source->SetReferenceMode(FbxLayerChannel::eIndex);
    ASSERT_TRUE(target->CopyFrom(*source));
    EXPECT_EQ(target->GetIndexArray()->GetCount(), 3);
    EXPECT_EQ(target->GetDirectArray()->GetCount(), 2);
    // 4.0 is from the target's own b; a copied direct array would give 1.0 from a.
    EXPECT_EQ(target->GetDirectArray()->GetVec4dAt(0).x, 4.0);
    EXPECT_EQ(target->GetReferenceMode(), FbxLayerChannel::eIndex);
    EXPECT_EQ(target->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    EXPECT_STREQ(target->GetName(), "dst");

    // "IndexToDirect": both.
    source->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    ASSERT_TRUE(target->CopyFrom(*source));
    // The count drops from 2 to 1, so the copy replaces the old values instead of appending to
    // them.
    EXPECT_EQ(target->GetDirectArray()->GetCount(), 1);
    EXPECT_EQ(target->GetDirectArray()->GetVec4dAt(0).z, 3.0);

    // Another class is refused.
    FbxUVChannel* uvs = FbxUVChannel::Create(nullptr, "uv");
    EXPECT_FALSE(target->CopyFrom(*uvs));
    uvs->Release();
    source->Release();
    target->Release();
}

TEST(LayerElementTest, ReleaseUnregistersAndEndsAtZero)
{
    LayerManager manager;
    FbxLayerContainer* owner = FbxLayerContainer::Create(manager.Get(), "owner");
    FbxTextureChannel* element = CreateTextureChannel(owner, "t");
    ASSERT_NE(element, nullptr);
    // Two references are needed to look at the element between the releases. With one, the first
    // Release would bring the count to zero and the checks after it would read an ended element.
    element->IncRefCount();
    element->IncRefCount();
    EXPECT_EQ(owner->GetRegisteredElementCount(), 1);
    element->Release();
    // The first Release already takes the element out of its owner, although a reference is left.
    // The owner therefore no longer reaches it, and the second Release has to end it.
    EXPECT_EQ(owner->GetRegisteredElementCount(), 0);
    EXPECT_EQ(element->GetRefCount(), 1);
    EXPECT_EQ(element->GetOwner(), nullptr);
    element->Release(); // ends it (the sanitizer build checks the memory)
    owner->Destroy();
}

TEST(LayerElementTest, ClearArraysAnswersTrueWhenOneArrayRefuses)
{
    FbxIntChannel* element = CreateSmoothingChannel(nullptr, "");
    const int32_t one = 1;
    element->GetDirectArray()->Add(&one, 0);
    element->GetIndexArray()->Add(&one, 0);
    // The held read lock makes the index array refuse modifications, so its clear fails while the
    // direct array's succeeds.
    ASSERT_GT(element->GetIndexArray()->ReadLock(), 0);
    // A true result does not mean that both arrays are empty: the direct array ends with 0
    // elements and the index array keeps its 1.
    EXPECT_TRUE(element->ClearArrays());
    EXPECT_EQ(element->GetDirectArray()->GetCount(), 0);
    EXPECT_EQ(element->GetIndexArray()->GetCount(), 1);
    element->GetIndexArray()->ReadUnlock();
    element->Release();
}

TEST(LayerElementTest, ContentRoundTripAndShortStreams)
{
    FbxVec4dChannel* element = CreateNormalChannel(nullptr, "normals");
    const FbxVec4d normals[] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0.5}};
    for (const FbxVec4d& n : normals) element->GetDirectArray()->Add(&n, 0);
    element->SetMappingMode(FbxLayerChannel::eByPolygon);
    // Three vectors of four 8-byte doubles make 96 bytes, and the empty index array adds none. The
    // counts, modes and name that WriteContent also stores are not part of this size.
    EXPECT_EQ(element->ContentSize(), 3 * 32);

    LayerStream stream;
    ASSERT_TRUE(element->WriteContent(&stream));
    // 4 + 96 + 4 + 0 + mapping, reference, name length, name.
    EXPECT_EQ(stream.Bytes().size(), 4u + 96u + 4u + 12u + 7u);

    FbxVec4dChannel* copy = CreateNormalChannel(nullptr, "");
    stream.Rewind();
    ASSERT_TRUE(copy->ReadContent(&stream));
    EXPECT_STREQ(copy->GetName(), "normals");
    EXPECT_EQ(copy->GetMappingMode(), FbxLayerChannel::eByPolygon);
    EXPECT_EQ(copy->GetReferenceMode(), FbxLayerChannel::eDirect);
    ASSERT_EQ(copy->GetDirectArray()->GetCount(), 3);
    EXPECT_EQ(copy->GetDirectArray()->GetVec4dAt(2).w, 0.5);
    EXPECT_EQ(copy->GetIndexArray()->GetCount(), 0);

    // Every truncation of the content fails without a crash.
    for (size_t cut = 0; cut < stream.Bytes().size(); ++cut) {
        LayerStream shortStream(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + cut));
        EXPECT_FALSE(copy->ReadContent(&shortStream)) << cut;
    }
    // A stream that takes fewer bytes than offered fails the write.
    LayerStream narrow;
    // 50 bytes end inside the direct array, which takes bytes 4 to 99, so the write fails partway
    // through the values.
    narrow.SetWriteLimit(50);
    EXPECT_FALSE(element->WriteContent(&narrow));
    copy->Release();
    element->Release();
}

TEST(LayerElementTest, ContentCountsBeyondTheStreamAllocateNothing)
{
    FbxVec4dChannel* element = CreateNormalChannel(nullptr, "");
    const FbxVec4d n(0, 0, 1, 0);
    element->GetDirectArray()->Add(&n, 0);
    struct Case {
        int32_t direct;
        int32_t index;
        bool seekable;
    };
    // The order matters because all cases read into the same element. Those with a direct count of
    // 0 empty its direct array, so they come last; a nonzero case after them would no longer find
    // the one normal.
    const Case cases[] = {
            {INT32_MAX, 0, true},
            {INT32_MAX, 0, false},
            {-1, 0, true},
            {INT32_MIN, 0, true},
            // A direct count of 0 is applied before the index count fails.
            {0, INT32_MAX, true},
            {0, INT32_MAX, false},
            {0, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direct << " " << c.index << " " << c.seekable);
        LayerStream stream;
        stream.Put(c.direct);
        // The index count follows the direct values. With a nonzero direct count the reader should
        // fail before it gets there, so none is written.
        if (c.direct == 0) stream.Put(c.index);
        // 64 bytes of filler, enough for two vectors. A reader that trusted INT32_MAX would ask
        // for about 64 GiB instead.
        for (int i = 0; i < 16; ++i) stream.Put(int32_t{0});
        stream.SetSeekable(c.seekable);
        EXPECT_FALSE(element->ReadContent(&stream));
        // Nothing was sized from the count: the element keeps its one normal.
        if (c.direct != 0) {
            EXPECT_EQ(element->GetDirectArray()->GetCount(), 1);
        }
        EXPECT_LE(stream.BytesRead(), 4u + 4u + 64u);
    }
    // Modes outside their words are refused.
    LayerStream badMode;
    // The five numbers are direct count, index count, mapping mode, reference mode and name
    // length. Only the mapping mode of 9 is out of range, so it alone causes the refusal.
    badMode.Put(int32_t{0});
    badMode.Put(int32_t{0});
    badMode.Put(int32_t{9});
    badMode.Put(int32_t{0});
    badMode.Put(int32_t{0});
    EXPECT_FALSE(element->ReadContent(&badMode));
    element->Release();
}

TEST(LayerElementTest, ReadPointersKeepOnlyLiveObjects)
{
    LayerManager manager;
    FbxLayerContainer* owner = FbxLayerContainer::Create(manager.Get(), "owner");
    FbxObject* texture = FbxObject::Create(manager.Get(), "tex");
    FbxTextureChannel* element = CreateTextureChannel(owner, "");
    // A live object, an address that belongs to no object, and null. The second must never be
    // followed, only looked up.
    void* values[] = {texture, reinterpret_cast<void*>(uintptr_t{0x1234560}), nullptr};
    for (void* value : values) element->GetDirectArray()->Add(&value, kFbxReferenceType);
    LayerStream stream;
    ASSERT_TRUE(element->WriteContent(&stream));
    FbxTextureChannel* copy = CreateTextureChannel(owner, "");
    stream.Rewind();
    ASSERT_TRUE(copy->ReadContent(&stream));
    // Unknown pointers become null in place instead of being dropped, so the positions that
    // indices refer to stay the same.
    ASSERT_EQ(copy->GetDirectArray()->GetCount(), 3);
    EXPECT_EQ(copy->GetDirectArray()->GetReferenceAt(0), texture);
    EXPECT_EQ(copy->GetDirectArray()->GetReferenceAt(1), nullptr);
    EXPECT_EQ(copy->GetDirectArray()->GetReferenceAt(2), nullptr);
    owner->Destroy();
}

TEST(LayerElementTest, UserDataFieldsCloneAndSize)
{
    LayerManager manager;
    // Types and names run in parallel, and the 3 passed below must match the length of both.
    const FbxValueType types[] = {FbxDataTypeHandle(FbxDataTypeIndex::Float),
                                  FbxDataTypeHandle(FbxDataTypeIndex::Integer),
                                  FbxDataTypeHandle(FbxDataTypeIndex::KString)};
    const char* names[] = {"weight", "id", "label"};
    FbxUserDataChannel* element = CreateUserDataChannel(nullptr, "ud", 7, types, names, 3);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetId(), 7);
    EXPECT_EQ(element->GetFieldCount(), 3);
    EXPECT_STREQ(element->GetFieldName(1), "id");
    ASSERT_NE(element->GetFieldArray(0), nullptr);
    ASSERT_NE(element->GetFieldArray(1), nullptr);
    EXPECT_EQ(element->GetFieldArray(2), nullptr); // text fields get no array
    EXPECT_EQ(element->GetFieldArray(3), nullptr);
    // Must come before the writes, since SetAt does not append and would fail on empty field
    // arrays.
    element->ResizeAllFields(2);
    const float w = 0.25f;
    const int32_t id = 42;
    element->GetFieldArray(0)->SetAt(1, &w, kFbxFloatType);
    element->GetFieldArray(1)->SetAt(0, &id, kFbxInt32Type);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    const int32_t zero = 0;
    element->GetIndexArray()->Add(&zero, 0);
    // Three field pointers, one index, id, three types, three names.
    EXPECT_EQ(element->ContentSize(), 3 * int64_t(sizeof(void*)) + 4 + 4 + 8 * 3 + 4 * 3);

    FbxLayerContainer* owner = FbxLayerContainer::Create(manager.Get(), "owner");
    FbxUserDataChannel* clone = CloneUserDataChannel(owner, *element);
    ASSERT_NE(clone, nullptr);
    // The clone takes the id, fields and indices but not the name "ud".
    EXPECT_STREQ(clone->GetName(), "");
    EXPECT_EQ(clone->GetId(), 7);
    EXPECT_EQ(clone->GetOwner(), owner);
    EXPECT_EQ(clone->GetFieldArray(0)->GetFloatAt(1), 0.25f);
    EXPECT_EQ(clone->GetFieldArray(1)->GetIntAt(0), 42);
    // The clone has arrays of its own, so changing or releasing one element leaves the other's
    // fields alone.
    EXPECT_NE(clone->GetFieldArray(0), element->GetFieldArray(0));
    EXPECT_EQ(clone->GetIndexArray()->GetCount(), 1);

    // Content keeps the element's own fields, whatever pointers the stream carries.
    LayerStream stream;
    ASSERT_TRUE(element->WriteContent(&stream));
    stream.Rewind();
    // Kept from before the read for comparison. The stream carries the field pointers of the other
    // element; taking them over would leave both elements with the same arrays.
    FbxLayerChannelArray* field = clone->GetFieldArray(0);
    ASSERT_TRUE(clone->ReadContent(&stream));
    EXPECT_EQ(clone->GetFieldArray(0), field);
    EXPECT_STREQ(clone->GetName(), "ud");
    element->Release();
    owner->Destroy();
}

// The results seen here are 1 when the element is in the wanted mode, 0 when an element, index
// array or mesh owner is absent, and -1 when the element's modes do not allow the remap.
TEST(LayerElementTest, RemapRefusesWithoutAMeshOwner)
{
    FbxMaterialChannel* element = CreateMaterialChannel(nullptr, "");
    element->SetMappingMode(FbxLayerChannel::eByPolygon);
    FbxLayerChannelArray* index = element->GetIndexArray();
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(nullptr, FbxLayerChannel::eByPolygonVertex, index), 0);
    // A new material element is in direct mode, and without indices in use there is nothing to
    // repeat, hence -1.
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByPolygonVertex, index), -1);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // Already mapped as asked, so this succeeds before the absent mesh matters.
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByPolygon, index), 1);
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByPolygonVertex, nullptr), 0);
    // Modes and array are now in order; what stops this call is the null owner, which has no
    // polygon sizes to give.
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByPolygonVertex, index), 0);
    element->SetMappingMode(FbxLayerChannel::eByVertice);
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByPolygonVertex, index), -1);
    EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eByVertice);
    element->Release();
}

TEST(LayerElementTest, RemapRepeatsEachPolygonIndexPerVertex)
{
    // The mesh's creation routine may not be in the library's class list yet.
    FbxSetRegisteredClassAllocator(FbxClassRow::Mesh, &FbxObject::AllocateObject<FbxMesh>);
    LayerManager manager;
    FbxMesh* mesh = FbxMesh::Create(manager.Get(), "mesh");
    ASSERT_NE(mesh, nullptr);
    // The quad below uses control points 0 to 3, so four are needed.
    mesh->InitControlPoints(4);
    // Three polygons with 3 + 4 + 3 = 10 polygon vertices. The different sizes show that the remap
    // uses each polygon's own size.
    for (int32_t size : {3, 4, 3}) {
        mesh->BeginPolygon();
        for (int32_t v = 0; v < size; ++v) mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    FbxMaterialChannel* element = CreateMaterialChannel(mesh, "");
    element->SetMappingMode(FbxLayerChannel::eByPolygon);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    FbxLayerChannelArray* index = element->GetIndexArray();
    for (int32_t i : {0, 1, 2}) index->Add(&i, 0);
    // An edge target is refused. This call must leave the indices and modes as they were, because
    // the next one remaps the same element.
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByEdge, index), -1);
    EXPECT_EQ(FbxLayerChannel::RemapByPolygonToByPolygonVertex(element, FbxLayerChannel::eByPolygonVertex, index), 1);
    EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eByPolygonVertex);
    // Polygon 0 gives its index three times, polygon 1 four times and polygon 2 three times.
    const int32_t expected[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
    // Stops the test on a wrong count, so that the loop below does not read past the end.
    ASSERT_EQ(index->GetCount(), 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(index->GetIntAt(i), expected[i]) << i;
    mesh->Destroy();
}

} // namespace
