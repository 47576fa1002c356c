// Point, polygon and spline objects: geometry through the tags, selection
// sets and id lists in the object's chunks, resizing in step, splines.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

// Gives null when the object's node data is of another class, so callers use it on objects made as
// 5100.
PolygonObjectData* PoData(BaseObject* object)
{
    return dynamic_cast<PolygonObjectData*>(object->GetNodeData());
}

// A polygon object: a quad and a triangle on 4 points, with UVW, normal and
// weight tags, two selections and an id-list table.
BaseObject* PoSampleMesh()
{
    BaseObject* mesh = AllocObject(5100);
    PolygonObjectData* data = PoData(mesh);
    // Named as reading names an unnamed UVW tag.
    mesh->MakeTag(kTagUVW)->SetName(GeString("UVW", EncodingCodePage));
    mesh->MakeTag(kTagNormal);
    mesh->MakeTag(kTagVertexMap);
    // Sizes the point and polygon arrays, the three tags made above and the id-list table in one
    // call. Until then the arrays have no elements, so the writes to corner (1, 2) and weight 3
    // below must come after it.
    data->ResizeObject(4, 2, 2);
    GeVector* points = GetPoints(mesh);
    for (int i = 0; i < 4; ++i) points[i] = GeVector(i, i * i, -i);
    GetPolygons(mesh)[0] = {0, 1, 2, 3};
    // A triangle repeats its last index, so c and d are both 3.
    GetPolygons(mesh)[1] = {0, 2, 3, 3};
    static_cast<UVWTag*>(mesh->FindTag(kTagUVW))->SetCorner(1, 2, GeVector(0.5, 0.25, 0));
    static_cast<VertexMapTag*>(mesh->FindTag(kTagVertexMap))->GetWeights()[3] = 0.75f;
    data->selection110117.Select(2);
    data->selection110132.Select(1);
    IdListTable* table = data->GetIdListTable();
    // Three ids of 4 bytes each. The block is cleared, so ids 0 and 1 stay zero, and idCount has
    // to agree with its size because the table has no other record of it.
    table->entries[0].ids = static_cast<uint32_t*>(HostAllocClear(12));
    table->entries[0].idCount = 3;
    table->entries[0].ids[2] = 0xFFFFFFFFu;
    return mesh;
}

// Feeds every chunk of a file's first chunk to the object's class data.
struct PoDataReader
{
    // Borrowed, so the class data must outlive the reading.
    NodeData* data;
    bool Read(HyperFile* file, int32_t id, int32_t level) { return data->ReadData(file, id, level); }
};

// Gives -1 when the bytes cannot be opened or do not begin with a chunk, and otherwise the error
// the file holds after reading. Only the first chunk is entered; chunks after it are not fed to
// the class data.
int32_t PoReadData(NodeData* data, const Bytes& bytes)
{
    HyperFile file;
    if (!OpenRead(file, bytes)) return -1;
    int32_t tag = 0, id = 0, level = 0;
    // The value tag stands ahead of the chunk header and has to be consumed first; the short
    // circuit skips the header if that fails.
    if (!file.ReadValueTag(tag) || !file.ReadChunkHeader(id, level)) return -1;
    PoDataReader reader{data};
    file.ReadChunks(reader, true);
    return file.GetError();
}

} // namespace

TEST(C4DPointObjects, PolygonObjectRoundTrip)
{
    RootObject list;
    BaseObject* mesh = PoSampleMesh();
    list.InsertLast(mesh);
    ASSERT_EQ(GetPointCount(mesh), 4);
    ASSERT_EQ(GetPolygonCount(mesh), 2);
    // Every per-point and per-polygon tag follows the counts.
    EXPECT_EQ(static_cast<UVWTag*>(mesh->FindTag(kTagUVW))->GetCount(), 2);
    EXPECT_EQ(static_cast<VertexMapTag*>(mesh->FindTag(kTagVertexMap))->GetCount(), 4);
    // The normal tag is sized by the 4 points, while the UVW tag is sized by the 2 polygons.
    EXPECT_EQ(static_cast<NormalTag*>(mesh->FindTag(kTagNormal))->GetCount(), 4);

    const Bytes bytes = WriteInChunk(list);
    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    auto* object = dynamic_cast<BaseObject*>(back.GetFirst());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), 5100);
    ASSERT_EQ(GetPointCount(object), 4);
    EXPECT_TRUE(IsEqual(GetPoints(object)[3], GeVector(3, 9, -3)));
    ASSERT_EQ(GetPolygonCount(object), 2);
    EXPECT_EQ(GetPolygons(object)[1].c, 3);
    auto* uvw = dynamic_cast<UVWTag*>(object->FindTag(kTagUVW));
    ASSERT_NE(uvw, nullptr);
    EXPECT_EQ(uvw->GetCorner(1, 2).x, 0.5);
    // The tag's link to its object is set up again on reading and has to point at the new object,
    // not at the one written.
    EXPECT_EQ(uvw->GetObject(), object);
    auto* weights = dynamic_cast<VertexMapTag*>(object->FindTag(kTagVertexMap));
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->GetWeights()[3], 0.75f);
    PolygonObjectData* data = PoData(object);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->selection110117.IsSelected(2));
    EXPECT_TRUE(data->selection110132.IsSelected(1));
    // This selection was left empty when the mesh was built, so it shows that the selections are
    // not mixed up with one another.
    EXPECT_EQ(data->selection110118.GetSegmentCount(), 0);
    IdListTable* table = data->FindIdListTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->count, 2);
    ASSERT_EQ(table->entries[0].idCount, 3);
    EXPECT_EQ(table->entries[0].ids[2], 0xFFFFFFFFu);
    // The second list was left unfilled but still counts as an entry, so the table keeps its
    // length of 2.
    EXPECT_EQ(table->entries[1].idCount, 0);
    // Matches in full because the sample's UVW tag already carries the name that reading would
    // otherwise add.
    EXPECT_EQ(WriteInChunk(back), bytes);

    // Without the tags every accessor answers nothing.
    std::unique_ptr<BaseObject> plain(AllocObject(5140));
    EXPECT_EQ(GetPointCount(plain.get()), 0);
    EXPECT_EQ(GetPoints(plain.get()), nullptr);
    EXPECT_EQ(GetPolygons(plain.get()), nullptr);
    EXPECT_EQ(GetTangents(plain.get()), nullptr);
    EXPECT_EQ(GetSegmentCount(plain.get()), 0);
}

TEST(C4DPointObjects, SelectionChunks)
{
    PolygonObjectData data;
    // Only selections with ranges are written.
    data.selection110120.Select(7);
    const Bytes written = WriteFile([&](HyperFile& f) {
        f.WriteChunkStart(1000, 0);
        data.Write(&f);
        f.WriteChunkEnd();
    });
    PolygonObjectData back;
    ASSERT_EQ(PoReadData(&back, written), 0);
    EXPECT_TRUE(back.selection110120.IsSelected(7));
    const Bytes empty = WriteFile([&](HyperFile& f) {
        f.WriteChunkStart(1000, 0);
        PolygonObjectData().Write(&f);
        f.WriteChunkEnd();
    });
    // Object data without any selection or table adds nothing, so the file is as long as one with
    // a bare outer chunk.
    EXPECT_EQ(empty.size(), WriteFile([](HyperFile& f) {
                                f.WriteChunkStart(1000, 0);
                                f.WriteChunkEnd();
                            }).size());

    // A selection chunk that ends at once leaves the chunks after it.
    const Bytes hollow = WriteFile([](HyperFile& f) {
        f.WriteChunkStart(1000, 0);
        // Closed without any content. A reader that went looking for the selection's inner chunk
        // past this end would swallow 110118, and the check on element 5 below would fail.
        f.WriteChunkStart(110117, 0);
        f.WriteChunkEnd();
        f.WriteChunkStart(110118, 0);
        BaseSelect selection;
        selection.Select(5);
        selection.Write(&f);
        f.WriteChunkEnd();
        f.WriteChunkEnd();
        f.WriteChunkStart(1001, 0);
        f.WriteChunkEnd();
    });
    PolygonObjectData afterHollow;
    ASSERT_EQ(PoReadData(&afterHollow, hollow), 0);
    EXPECT_EQ(afterHollow.selection110117.GetSegmentCount(), 0);
    EXPECT_TRUE(afterHollow.selection110118.IsSelected(5));

    // Anything but a chunk inside fails with bad data.
    const Bytes wrong = WriteFile([](HyperFile& f) {
        f.WriteChunkStart(1000, 0);
        f.WriteChunkStart(110117, 0);
        // A loose integer stands where the selection's inner chunk should begin.
        f.WriteInt32(3);
        f.WriteChunkEnd();
        f.WriteChunkEnd();
    });
    PolygonObjectData failed;
    EXPECT_NE(PoReadData(&failed, wrong), 0);
}

TEST(C4DPointObjects, IdListTableChunks)
{
    struct Case
    {
        const char* what;
        int32_t level;
        int32_t count;
        std::vector<int32_t> lengths; // ids 7, 8, 9, ... follow lengths up to 3
        // Entries in the table after reading, also when the reading fails. A count that cannot fit
        // is refused before the table is made and leaves 0; a bad list length is found only once
        // its table exists and leaves 1.
        int32_t entries;
        bool fails;
    };
    // At level 0 the count of 2 is ignored. The length 0x40000000 times 4 bytes is 2^32, which
    // would wrap to 0 in 32-bit arithmetic and look like an empty list.
    const Case cases[] = {
        {"level 0 holds nothing", 0, 2, {1, 0}, 0, false},
        {"two lists of 3 and 0", 1, 2, {3, 0}, 2, false},
        {"a negative count empties", 1, -4, {}, 0, false},
        {"a count beyond the chunk", 1, 0x7FFFFFFF, {}, 0, true},
        {"a list beyond the chunk", 1, 1, {0x40000000}, 1, true},
        {"a negative list", 1, 1, {-2}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = WriteFile([&](HyperFile& f) {
            f.WriteChunkStart(1000, 0);
            f.WriteChunkStart(110133, c.level);
            f.WriteInt32(c.count);
            for (int32_t length : c.lengths) {
                f.WriteInt32(length);
                // At most three ids are written whatever the length claims, so the list of
                // 0x40000000 ends early, and a negative length writes none.
                for (int32_t i = 0; i < length && i < 3; ++i) f.WriteUInt32(uint32_t(7 + i));
            }
            f.WriteChunkEnd();
            f.WriteChunkEnd();
        });
        BaseObject* owner = AllocObject(5100);
        PolygonObjectData* data = PoData(owner);
        // A table from before is replaced.
        data->ResizeObject(-1, -1, 5);
        const int32_t error = PoReadData(data, bytes);
        EXPECT_EQ(error != 0, c.fails);
        // A table with no entries is still a table here, unlike after ResizeObject with 0, which
        // removes it.
        ASSERT_NE(data->FindIdListTable(), nullptr);
        EXPECT_EQ(data->FindIdListTable()->count, c.entries);
        // Only the case with lists of 3 and 0 ends with two entries. Its ids start at 7, so ids[1]
        // is 8, and the empty list has no block at all.
        if (c.entries == 2) {
            EXPECT_EQ(data->FindIdListTable()->entries[0].idCount, 3);
            EXPECT_EQ(data->FindIdListTable()->entries[0].ids[1], 8u);
            EXPECT_EQ(data->FindIdListTable()->entries[1].ids, nullptr);
        }
        delete owner;
    }

    // Flag 0x800 leaves the destination's table.
    std::unique_ptr<BaseObject> a(AllocObject(5100)), b(AllocObject(5100));
    // The counts 3 and 1 differ so that the number found in b tells whose table it holds. The
    // copies run from a to b.
    PoData(a.get())->ResizeObject(-1, -1, 3);
    PoData(b.get())->ResizeObject(-1, -1, 1);
    ASSERT_TRUE(PoData(a.get())->CopyTo(PoData(b.get()), 0x800, nullptr));
    EXPECT_EQ(PoData(b.get())->FindIdListTable()->count, 1);
    ASSERT_TRUE(PoData(a.get())->CopyTo(PoData(b.get()), 0, nullptr));
    EXPECT_EQ(PoData(b.get())->FindIdListTable()->count, 3);
}

TEST(C4DPointObjects, ResizeObjectKeepsTagsInStep)
{
    // Nothing asked, nothing done.
    std::unique_ptr<BaseObject> bare(AllocObject(5100));
    // A negative count leaves that part alone, and zeros have nothing to remove on a bare object.
    // Neither call may create a tag, which the null first tag confirms.
    EXPECT_TRUE(PoData(bare.get())->ResizeObject(-1, -1, -1));
    EXPECT_TRUE(PoData(bare.get())->ResizeObject(0, 0, 0));
    EXPECT_EQ(bare->GetFirstTag(), nullptr);

    // Growing 3 to 5 points keeps the three and grows both weight maps and
    // the normal tag.
    std::unique_ptr<BaseObject> mesh(AllocObject(5100));
    PolygonObjectData* data = PoData(mesh.get());
    auto* weightsA = static_cast<VertexMapTag*>(mesh->MakeTag(kTagVertexMap));
    auto* weightsB = static_cast<VertexMapTag*>(mesh->MakeTag(kTagVertexMap));
    auto* normals = static_cast<NormalTag*>(mesh->MakeTag(kTagNormal));
    auto* uvw = static_cast<UVWTag*>(mesh->MakeTag(kTagUVW));
    ASSERT_TRUE(data->ResizeObject(3, 2, -1));
    for (int i = 0; i < 3; ++i) GetPoints(mesh.get())[i] = GeVector(i + 1, 0, 0);
    EXPECT_EQ(uvw->GetCount(), 2);
    // The -1 for polygons keeps the 2 from the call before, so a change of points alone leaves
    // polygons and UVW corners as they were.
    ASSERT_TRUE(data->ResizeObject(5, -1, -1));
    ASSERT_EQ(GetPointCount(mesh.get()), 5);
    EXPECT_EQ(GetPoints(mesh.get())[2].x, 3.0);
    // Points gained by growing start at zero and do not hold stray memory.
    EXPECT_TRUE(IsEqual(GetPoints(mesh.get())[4], GeVector()));
    EXPECT_EQ(weightsA->GetCount(), 5);
    EXPECT_EQ(weightsB->GetCount(), 5);
    EXPECT_EQ(normals->GetCount(), 5);
    EXPECT_EQ(GetPolygonCount(mesh.get()), 2);
    // The point and polygon tags were linked in first.
    EXPECT_EQ(mesh->GetFirstTag()->GetType(), kTagPolygon);

    // 10 points and no polygons empties the polygon and UVW tags.
    ASSERT_TRUE(data->ResizeObject(10, 0, 0));
    EXPECT_EQ(GetPointCount(mesh.get()), 10);
    // A polygon tag's own Resize(0) keeps its polygons, so the object cannot rely on that call to
    // reach 0 here.
    EXPECT_EQ(GetPolygonCount(mesh.get()), 0);
    EXPECT_EQ(uvw->GetCount(), 0);

    // The id-list table: made by a positive count, kept by a negative one,
    // dropped by 0.
    ASSERT_TRUE(data->ResizeObject(-1, -1, 2));
    ASSERT_NE(data->FindIdListTable(), nullptr);
    EXPECT_TRUE(data->ResizeObject(-1, -1, -1));
    EXPECT_NE(data->FindIdListTable(), nullptr);
    // The counts act independently: this sets one polygon, leaves the points alone and drops the
    // table.
    EXPECT_TRUE(data->ResizeObject(-1, 1, 0));
    EXPECT_EQ(data->FindIdListTable(), nullptr);
}

TEST(C4DPointObjects, SplinesAndKinds)
{
    std::unique_ptr<BaseObject> polygon(AllocObject(5100));
    EXPECT_EQ(polygon->GetType(), 5100);
    // The stored type is not the type GetType answers, so code that compares types has to know
    // which of the two it holds.
    EXPECT_EQ(polygon->GetStoredType(), 1001091);
    // 5156 is shared by polygon and spline objects, so a test for it accepts both.
    EXPECT_TRUE(polygon->IsInstanceOf(5156));
    SplineObject spline;
    EXPECT_TRUE(spline.IsInstanceOf(5101));
    EXPECT_TRUE(spline.IsInstanceOf(5156));
    // These values are set when the object is made, before any file is read.
    EXPECT_EQ(spline.GetDataContainer().GetInt32(1001), 3);
    EXPECT_EQ(spline.GetDataContainer().GetInt32(1003), 8);
    EXPECT_DOUBLE_EQ(spline.GetDataContainer().GetFloat(1004), 0.08726646259971647);

    // A spline read without a name is "Spline"; a named one keeps its name.
    for (const char* name : {"", "Path"}) {
        RootObject list;
        BaseObject* made = DefaultObjectAllocation(5101);
        made->SetName(GeString(name, EncodingCodePage));
        auto* segments = static_cast<SegmentTag*>(made->MakeTag(kTagSegment));
        segments->ResizeElements(1);
        segments->GetSegments()[0] = {4, 1};
        list.InsertLast(made);
        RootObject back;
        ASSERT_EQ(ReadFromChunk(back, WriteInChunk(list)), 0);
        auto* read = dynamic_cast<SplineObject*>(back.GetFirst());
        ASSERT_NE(read, nullptr);
        char text[16] = {};
        read->GetName().GetCString(text, sizeof text, EncodingCodePage);
        // An empty name selects the expected default, "Spline"; "Path" has to come back unchanged.
        EXPECT_STREQ(text, *name ? name : "Spline");
        EXPECT_EQ(GetSegmentCount(read), 1);
    }
}
