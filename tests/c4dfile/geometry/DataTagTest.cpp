// Tags and data tags: the tag factory, packed UVW coordinates, each data
// tag's record through a tag list, copies, plug-in bytes and bad counts.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/Tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace C4DElementTest;

namespace
{

// Goes through memcpy because reading a float through a uint32_t pointer would break the
// language's aliasing rules. 0.25f gives 0x3E800000.
uint32_t GtBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Writes the list and reads it into a fresh list.
int32_t GtRoundTrip(RootTag& list, RootTag& out, Bytes* written = nullptr)
{
    // The list is written in full before anything is read, so the two lists share only the bytes.
    // The result is the reader's error code, 0 for success.
    const Bytes bytes = WriteInChunk(list);
    if (written) *written = bytes;
    return ReadFromChunk(out, bytes);
}

// Steps n elements on from the first. A list that is too short and an element of another class
// both give null, so a null result can mean either a lost tag or a wrong kind.
template <typename T> T* GtNth(RootTag& list, int n)
{
    BaseList2D* e = list.GetFirst();
    while (e != nullptr && n-- > 0) e = e->GetNext();
    return dynamic_cast<T*>(e);
}

// Records the largest block asked for.
class GtLargestBlockHost : public Host
{
public:
    void* MemAlloc(int64_t size) override
    {
        // Noted before the request is passed on, so a huge request counts even if the base host
        // then fails to serve it.
        largest = std::max(largest, size);
        return Host::MemAlloc(size);
    }
    void* MemAllocClear(int64_t size) override
    {
        largest = std::max(largest, size);
        return Host::MemAllocClear(size);
    }
    // Only ever grows, so a test that wants the figure for one read needs a host of its own.
    int64_t largest = 0;
};

} // namespace

TEST(C4DTags, FactoryMakesEachKind)
{
    struct Case
    {
        int32_t type;
        // Differs from the type asked for on plug-in kinds: 123456 is stored as 5691 while GetType
        // still answers 123456. Asking for 5691 itself leaves the tag without a plug-in id, and
        // GetType is then -1.
        int32_t storedType;
        int32_t getType;
        bool plugin;
    };
    const Case cases[] = {
        {5600, 5600, 5600, false},  {5604, 5604, 5604, false}, {5671, 5671, 5671, false},
        {5673, 5673, 5673, false},  {5701, 5701, 5701, false}, {5616, 5616, 5616, false},
        {5678, 5691, 5678, true},   {123456, 5691, 123456, true}, {5691, 5691, -1, false},
        {1019365, 5691, 1019365, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BaseTag* tag = AllocTag(c.type);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetStoredType(), c.storedType);
        EXPECT_EQ(tag->GetType(), c.getType);
        EXPECT_TRUE(tag->IsInstanceOf(0));
        // Each tag answers to 0 and to its own GetType value, which for the bare 5691 tag means
        // that even -1 has to match.
        EXPECT_TRUE(tag->IsInstanceOf(c.getType));
        if (c.plugin) {
            EXPECT_TRUE(tag->IsInstanceOf(5691));
            EXPECT_EQ(tag->GetPluginId(), c.type);
        }
        delete tag;
    }
    BaseTag* points = AllocTag(5600);
    EXPECT_NE(dynamic_cast<PointTag*>(points), nullptr);
    delete points;
    BaseTag* target = AllocTag(5676);
    // This kind comes out of the factory with a container value already set, so a default is
    // expected before any file is read.
    EXPECT_EQ(target->GetDataContainer().GetInt32(1003), 1);
    delete target;
}

TEST(C4DTags, PackedUVWForms)
{
    // 2D form: exact singles, v's low bit cleared.
    const PackedUVW flat = PackUVW(GeVector(0.25, 0.75, 0.0));
    // The low bit of w1 tells the two forms apart: 0 for 2D, 1 for 3D. A z of 0 selects the 2D
    // form here, and the cases further down all have a z other than 0.
    EXPECT_EQ(flat.w1 & 1u, 0u);
    EXPECT_EQ(flat.w0, GtBits(0.25f));
    const GeVector flatBack = UnpackUVW(flat);
    EXPECT_EQ(flatBack.x, 0.25);
    EXPECT_EQ(flatBack.y, 0.75);
    EXPECT_EQ(flatBack.z, 0.0);
    // The next single after 0.5 is 0x3F000001. Clearing the low bit, which the form flag occupies,
    // gives 0x3F000000, so v comes back as exactly 0.5.
    const float odd = std::nextafter(0.5f, 1.0f); // low mantissa bit set
    EXPECT_EQ(UnpackUVW(PackUVW(GeVector(0.0, odd, 0.0))).y, 0.5);

    // 3D form: 15 mantissa bits per component, exponent fields kept.
    struct Case
    {
        GeVector in;
        GeVector out;
    };
    const float third = 1.0f / 3.0f;
    const float thirdKept = [&] {
        // A single has 23 mantissa bits; dropping the low 8 leaves the 15 that the 3D form keeps.
        // One third is 0x3EAAAAAB and becomes 0x3EAAAA00, cut off and not rounded.
        uint32_t b = GtBits(third) & ~0xFFu;
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }();
    // Zero has no exact 3D form: with z at 1 a zero u or v comes back as 2^-15, about 0.00003. In
    // the clamped row only the z of the expected vector is compared, since the loop checks x and y
    // against 100000 instead.
    const Case cases[] = {
        {{0.25, 0.75, 1.0}, {0.25, 0.75, 1.0}},
        {{-0.5, 2.0, -1.0}, {-0.5, 2.0, -1.0}},
        {{third, 0.5, 1.0}, {thirdKept, 0.5, 1.0}},
        {{250000.0, -250000.0, 1.0}, {0.0, 0.0, 1.0}}, // clamped to 100000
        {{0.0, 0.0, 1.0}, {std::ldexp(1.0, -15), std::ldexp(1.0, -15), 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.x);
        const PackedUVW p = PackUVW(c.in);
        EXPECT_EQ(p.w1 & 1u, 1u);
        const GeVector back = UnpackUVW(p);
        // Between 65536 and 131072, 15 mantissa bits give steps of 2, so a clamped 100000 is well
        // inside the tolerance of about 3.05.
        if (std::fabs(c.in.x) >= 100000.0) {
            // 100000 keeps its top 15 mantissa bits.
            EXPECT_NEAR(back.x, 100000.0, 100000.0 / 32768.0);
            EXPECT_NEAR(back.y, -100000.0, 100000.0 / 32768.0);
            EXPECT_LT(back.y, 0.0);
        } else {
            EXPECT_EQ(back.x, c.out.x);
            EXPECT_EQ(back.y, c.out.y);
        }
        EXPECT_EQ(back.z, c.out.z);
    }
    // 2D form clamps too: 250000 is stored as 100000.
    EXPECT_EQ(UnpackUVW(PackUVW(GeVector(250000.0, -250000.0, 0.0))).x, 100000.0);
    // As a single, 100000 is 0x47C35000, whose low bit is already clear. The 2D form therefore
    // returns it exactly even as v, and no tolerance is needed.
    EXPECT_EQ(UnpackUVW(PackUVW(GeVector(250000.0, -250000.0, 0.0))).y, -100000.0);
}

TEST(C4DTags, PackedRealsOfOlderFiles)
{
    // Bit 15 is the sign, bits 13 and 14 choose a step of 0.0002, 0.002, 0.02 or 0.2, and the low
    // 13 bits count the steps. 0x6003 has step 0.2 and count 3, giving 0.6; 0x8005 is negative
    // with step 0.0002 and count 5, giving -0.001.
    const struct
    {
        uint16_t bits;
        double value;
    } cases[] = {{0x8005, -0.001}, {0x6003, 0.6}, {0x0000, 0.0}, {0x1FFF, 8191 * 0.0002},
                 {0x2001, 0.002}, {0x4001, 0.02}, {0xE001, -0.2}};
    // Patterns from 0x8000 up turn negative in the cast, which keeps their bits. The small
    // tolerance is there because decimal steps such as 0.0002 have no exact binary value.
    for (const auto& c : cases) EXPECT_NEAR(DecodePackedReal16(int16_t(c.bits)), c.value, 1e-12) << c.bits;
}

TEST(C4DTags, DataTagsRoundTripThroughATagList)
{
    RootTag list;
    // The tags are made with new, filled, and handed to the list by InsertLast; the test deletes
    // none of them itself.
    auto* points = new PointTag;
    ASSERT_TRUE(points->Resize(3));
    points->GetPoints()[0] = GeVector(1, 2, 3);
    // 5e10 needs 26 significant bits, more than the 24 of a single, so storing this coordinate in
    // single precision would change it.
    points->GetPoints()[1] = GeVector(-4.5, 5e10, 0.125);
    points->GetPoints()[2] = GeVector(7, 8, -9);
    auto* polygons = new PolygonTag;
    ASSERT_TRUE(polygons->Resize(2));
    polygons->GetPolygons()[0] = {0, 1, 2, 2};
    // The last index lies far beyond the three points. Reading has to keep it as it is, because a
    // polygon tag is read without being checked against the points.
    polygons->GetPolygons()[1] = {2, 1, 0, 0x7FFFFFFF};
    auto* uvw = new UVWTag;
    ASSERT_TRUE(uvw->Resize(2));
    uvw->SetCorner(0, 0, GeVector(0.25, 0.75, 0));
    // Corner 3 is the last of polygon 1, so an array one corner short would lose it. Its z of 1
    // uses the 3D form, while corner 0 of polygon 0 uses the 2D form; the values chosen are exact
    // in both.
    uvw->SetCorner(1, 3, GeVector(0.5, 0.25, 1.0));
    uvw->SetParameter(ParameterId(1000), GeValue(int32_t(1)));
    auto* normals = new NormalTag;
    ASSERT_TRUE(normals->ResizeElements(2));
    // One element of a normal tag holds 12 int16 values, so 2 elements are 24 values or 48 bytes.
    // They run from -12000 to 11000 and cover both signs.
    for (int i = 0; i < 24; ++i) normals->GetNormals()[i] = int16_t(i * 1000 - 12000);
    auto* weights = new VertexMapTag;
    ASSERT_TRUE(weights->ResizeElements(3));
    weights->GetWeights()[1] = 0.5f;
    weights->GetWeights()[2] = -1.25f;
    auto* segments = new SegmentTag;
    ASSERT_TRUE(segments->ResizeElements(2));
    segments->GetSegments()[0] = {3, 1};
    segments->GetSegments()[1] = {4, 0};
    auto* tangents = new TangentTag;
    ASSERT_TRUE(tangents->SetCount(1));
    tangents->GetTangents()[0] = {GeVector(1, 0, -1), GeVector(0.5, 0.25, 2)};
    // The factory returns a BaseTag, and the cast is valid only because 5674 is a selection kind.
    // The elements 4, 5 and 9 form two ranges, but GetCount below counts elements and so gives 3.
    auto* selection = static_cast<SelectionTag*>(AllocTag(5674));
    selection->GetSelection().Select(4);
    selection->GetSelection().Select(5);
    selection->GetSelection().Select(9);
    // This order fixes the positions 0 to 7 used with GtNth below, so a tag added in the middle
    // shifts the later lookups. The casts give the braced list the one element type it needs.
    for (BaseTag* t : {static_cast<BaseTag*>(points), static_cast<BaseTag*>(polygons), static_cast<BaseTag*>(uvw),
                       static_cast<BaseTag*>(normals), static_cast<BaseTag*>(weights),
                       static_cast<BaseTag*>(segments), static_cast<BaseTag*>(tangents),
                       static_cast<BaseTag*>(selection)})
        list.InsertLast(t);

    RootTag back;
    Bytes first;
    ASSERT_EQ(GtRoundTrip(list, back, &first), 0);
    ASSERT_EQ(back.GetCount(), 8);
    auto* p = GtNth<PointTag>(back, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetCount(), 3);
    EXPECT_TRUE(IsEqual(p->GetPoints()[1], GeVector(-4.5, 5e10, 0.125)));
    EXPECT_TRUE(IsEqual(p->GetPoints()[2], GeVector(7, 8, -9)));
    auto* q = GtNth<PolygonTag>(back, 1);
    ASSERT_EQ(q->GetCount(), 2);
    EXPECT_EQ(q->GetPolygons()[1].d, 0x7FFFFFFF);
    EXPECT_EQ(q->GetPolygons()[0].c, 2);
    auto* u = GtNth<UVWTag>(back, 2);
    ASSERT_EQ(u->GetCount(), 2);
    EXPECT_EQ(u->GetCorner(0, 0).y, 0.75);
    EXPECT_EQ(u->GetCorner(1, 3).z, 1.0);
    EXPECT_EQ(u->GetSetting1000(), 1);
    auto* n = GtNth<NormalTag>(back, 3);
    ASSERT_EQ(n->GetCount(), 2);
    // The source tag is still alive in the first list, so its array can be compared directly with
    // the one that was read.
    EXPECT_EQ(std::memcmp(n->GetNormals(), normals->GetNormals(), 48), 0);
    auto* w = GtNth<VertexMapTag>(back, 4);
    ASSERT_EQ(w->GetCount(), 3);
    EXPECT_EQ(w->GetWeights()[2], -1.25f);
    auto* s = GtNth<SegmentTag>(back, 5);
    ASSERT_EQ(s->GetCount(), 2);
    EXPECT_EQ(s->GetSegments()[0].segValue, 3);
    EXPECT_EQ(s->GetSegments()[0].segFlag, 1);
    EXPECT_EQ(s->GetSegments()[1].segValue, 4);
    EXPECT_EQ(s->GetSegments()[1].segFlag, 0);
    auto* t = GtNth<TangentTag>(back, 6);
    ASSERT_EQ(t->GetCount(), 1);
    EXPECT_TRUE(IsEqual(t->GetTangents()[0].right, GeVector(0.5, 0.25, 2)));
    auto* sel = GtNth<SelectionTag>(back, 7);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->GetType(), 5674);
    EXPECT_EQ(sel->GetSelection().GetCount(), 3);
    EXPECT_TRUE(sel->GetSelection().IsSelected(9));
    // A UVW tag read without a name is named "UVW".
    char name[8] = {};
    u->GetName().GetCString(name, sizeof name, EncodingCodePage);
    EXPECT_STREQ(name, "UVW");

    // Written again, the bytes are the same but for that name (the GUIDs
    // come from the file).
    RootTag again;
    Bytes second;
    ASSERT_EQ(GtRoundTrip(back, again, &second), 0);
    EXPECT_EQ(second.size(), first.size() + 6); // the UVW tag's new name
    // u points into the list just read, so its name may be cleared only after the second writing
    // has been measured. With the name gone, the output has to match the first bytes in full.
    u->SetName(GeString());
    EXPECT_EQ(WriteInChunk(back), first);
}

TEST(C4DTags, CopiesTakeExactlyTheSourceArray)
{
    // An empty point or polygon tag copied over a full one leaves it empty.
    PointTag emptyPoints, fullPoints;
    ASSERT_TRUE(fullPoints.Resize(4));
    ASSERT_TRUE(emptyPoints.CopyTo(&fullPoints, 0, nullptr));
    EXPECT_EQ(fullPoints.GetCount(), 0);
    // The array is released along with the count, so code that tests the pointer sees the same
    // empty state as code that tests GetCount.
    EXPECT_EQ(fullPoints.GetPoints(), nullptr);
    PolygonTag emptyPolygons, fullPolygons;
    ASSERT_TRUE(fullPolygons.Resize(4));
    ASSERT_TRUE(emptyPolygons.CopyTo(&fullPolygons, 0, nullptr));
    EXPECT_EQ(fullPolygons.GetCount(), 0);
    // ... while resizing a polygon tag to 0 keeps it.
    ASSERT_TRUE(fullPolygons.Resize(4));
    // The call reports success although the four polygons stay, so a caller cannot tell from the
    // result that nothing was removed. Emptying a polygon tag needs another way, such as the copy
    // above.
    EXPECT_TRUE(fullPolygons.Resize(0));
    EXPECT_EQ(fullPolygons.GetCount(), 4);
    UVWTag emptyUvw, fullUvw;
    ASSERT_TRUE(fullUvw.Resize(3));
    EXPECT_TRUE(emptyUvw.CopyTo(&fullUvw, 0, nullptr));
    EXPECT_EQ(fullUvw.GetCount(), 0);

    // A normal tag of 5 polygons onto one of 2: count 5, the same 120 bytes.
    NormalTag five, two;
    ASSERT_TRUE(five.ResizeElements(5));
    ASSERT_TRUE(two.ResizeElements(2));
    for (int i = 0; i < 60; ++i) five.GetNormals()[i] = int16_t(i * 3 - 7);
    // The target held 2 elements, 48 bytes, and needs 120. Setting the count without growing the
    // array would make the comparison below read past its end.
    ASSERT_TRUE(five.CopyTo(&two, 0, nullptr));
    ASSERT_EQ(two.GetCount(), 5);
    EXPECT_EQ(std::memcmp(two.GetNormals(), five.GetNormals(), 120), 0);

    // Clones keep the kind and the elements.
    PointTag points;
    ASSERT_TRUE(points.Resize(2));
    points.GetPoints()[1] = GeVector(1, 2, 3);
    // The clone belongs to the caller, hence the delete at the end. The cast to PointTag shows
    // that the copy has the same class and not just the same base.
    BaseList2D* clone = points.Clone(0, nullptr);
    auto* pointClone = dynamic_cast<PointTag*>(clone);
    ASSERT_NE(pointClone, nullptr);
    EXPECT_TRUE(IsEqual(pointClone->GetPoints()[1], GeVector(1, 2, 3)));
    delete clone;
}

TEST(C4DTags, PluginTagBytesAreKeptAndWrittenBack)
{
    // A plug-in tag of a kind nobody knows, with a record of its own.
    const Bytes file = WriteFile([](HyperFile& f) {
        f.WriteChunkStart(1000, 0);
        f.WriteChunkStart(kChunkRootList, 0);
        f.WriteChunkStart(5691, 0);
        // The plug-in record holds the plug-in id, an integer and the name, which the tag reads
        // itself. What follows, from 17 to the nested chunk 55, is the plug-in's own data and is
        // kept as bytes together with the level, 4.
        f.WriteChunkStart(kChunkPluginData, 4);
        f.WriteInt32(987654);
        f.WriteInt32(0);
        f.WriteString(GeString("Custom", EncodingCodePage));
        f.WriteInt32(17);
        f.WriteReal(2.5);
        f.WriteChunkStart(55, 1);
        f.WriteString(GeString("nested", EncodingCodePage));
        // Chunks close from the inside out: this ends 55, and the next four end the plug-in
        // record, the tag, the list and chunk 1000.
        f.WriteChunkEnd();
        f.WriteChunkEnd();
        f.WriteChunkEnd();
        f.WriteChunkEnd();
        f.WriteChunkEnd();
    });
    RootTag list;
    ASSERT_EQ(ReadFromChunk(list, file), 0);
    auto* tag = GtNth<BaseTag>(list, 0);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), 987654);
    EXPECT_EQ(tag->GetUnknownDataLevel(), 4);
    EXPECT_GT(tag->GetUnknownDataSize(), 0);
    char name[16] = {};
    tag->GetName().GetCString(name, sizeof name, EncodingCodePage);
    EXPECT_STREQ(name, "Custom");

    // The bytes come back in the same chunk, and survive a copy.
    auto* copy = static_cast<BaseTag*>(tag->Clone(0, nullptr));
    ASSERT_NE(copy, nullptr);
    RootTag copies;
    copies.InsertLast(copy);
    // The tag as read and its clone go through the same checks, so a copy that shared or dropped
    // the bytes would show up in the second pass.
    for (RootTag* source : {&list, &copies}) {
        const Bytes again = WriteInChunk(*source);
        // Takes the 56 bytes that start 60 before the end of the file and looks for them as one
        // unbroken run. They may sit at another offset in the new output, so a search is used and
        // not a comparison at a fixed place.
        const Bytes record(file.end() - 60, file.end() - 4);
        EXPECT_NE(std::search(again.begin(), again.end(), record.begin(), record.end()), again.end());
        RootTag reread;
        ASSERT_EQ(ReadFromChunk(reread, again), 0);
        auto* back = GtNth<BaseTag>(reread, 0);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetUnknownDataSize(), tag->GetUnknownDataSize());
        EXPECT_EQ(std::memcmp(back->GetUnknownData(), tag->GetUnknownData(), size_t(tag->GetUnknownDataSize())), 0);
        EXPECT_EQ(back->GetType(), 987654);
    }

    // Files before version 11600 drop the bytes.
    RootTag old;
    // The same bytes are read as another version, passed in as an argument. The plug-in id is
    // still understood, so the tag keeps its type and loses only its data.
    ASSERT_EQ(ReadFromChunk(old, file, 11500), 0);
    ASSERT_NE(GtNth<BaseTag>(old, 0), nullptr);
    EXPECT_EQ(GtNth<BaseTag>(old, 0)->GetUnknownDataSize(), 0);
    EXPECT_EQ(GtNth<BaseTag>(old, 0)->GetType(), 987654);
}

TEST(C4DTags, AbsurdCountsFailBeforeAllocating)
{
    // Each data chunk with a count far beyond the bytes that follow.
    struct Case
    {
        int32_t type;
        int32_t level;
    };
    const Case cases[] = {{5600, 0}, {5604, 0}, {5672, 0}, {5617, 0}, {5711, 0}, {5682, 0}, {5671, 3}};
    for (const Case& c : cases) {
        // The data chunk ends right after the count, so even 1000 elements are too many.
        // 0x7FFFFFFF also overflows a 32-bit byte size as soon as an element is larger than one
        // byte.
        for (int32_t count : {0x7FFFFFFF, 100000000, 1000}) {
            SCOPED_TRACE(c.type);
            SCOPED_TRACE(count);
            const Bytes file = WriteFile([&](HyperFile& f) {
                f.WriteChunkStart(1000, 0);
                f.WriteChunkStart(kChunkRootList, 0);
                f.WriteChunkStart(c.type, 0);
                f.WriteChunkStart(c.type, c.level);
                f.WriteInt32(count);
                f.WriteChunkEnd();
                f.WriteChunkEnd();
                f.WriteChunkEnd();
                f.WriteChunkEnd();
            });
            GtLargestBlockHost host;
            // The counting host is installed after the file is built, so that it sees the reading
            // only. It has to be taken out again before it goes out of scope at the end of this
            // pass.
            SetHost(&host);
            RootTag list;
            // A plain expectation, because an assertion would leave the test here with the host
            // still installed and about to be destroyed.
            EXPECT_NE(ReadFromChunk(list, file), 0);
            SetHost(nullptr);
            // The 4096 bytes are an allowance for blocks that do not depend on the count, such as
            // the tag itself.
            EXPECT_LT(host.largest, int64_t(file.size()) + 4096);
        }
    }
    // A truncated point array fails the read too.
    PointTag points;
    ASSERT_TRUE(points.Resize(50));
    RootTag list;
    list.InsertLast(AllocTag(5600));
    static_cast<PointTag*>(list.GetFirst())->Resize(50);
    Bytes file = WriteInChunk(list);
    // Fifty points of three reals take at least 600 bytes even in single precision, so the cut
    // falls inside the array and the count asks for more than is left.
    file.resize(file.size() - 300);
    RootTag back;
    EXPECT_NE(ReadFromChunk(back, file), 0);
}

TEST(C4DTags, AspectTables)
{
    // A ratio is matched with a small tolerance and 0 means no match: 1.3334 finds entry 2, while
    // 1.34 is already too far away.
    EXPECT_EQ(FilmAspectIndex(1.3334), 2);
    EXPECT_EQ(FilmAspectIndex(1.34), 0);
    EXPECT_EQ(FilmAspectIndex(2.3888), 7);
    EXPECT_EQ(PixelAspectIndex(1.0666666), 3);
    EXPECT_EQ(PixelAspectIndex(0.95), 0);
    EXPECT_EQ(FilmAspectRatio(0), 0.0);
    EXPECT_EQ(FilmAspectRatio(8), 0.0);
    EXPECT_EQ(FilmAspectRatio(6), 1.85185);
    EXPECT_EQ(PixelAspectRatio(7), 2.0);
    // Entries run from 1 to 7 in both tables; 0 and 8 lie outside and give a ratio of 0. Going to
    // the ratio and back works only while no two entries are close enough to be taken for each
    // other.
    for (int32_t i = 1; i <= 7; ++i) {
        EXPECT_EQ(FilmAspectIndex(FilmAspectRatio(i)), i);
        EXPECT_EQ(PixelAspectIndex(PixelAspectRatio(i)), i);
    }
}
