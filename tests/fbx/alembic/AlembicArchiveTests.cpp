// The Alembic archive model and its Ogawa reader: metadata text, the three
// kinds of time sampling, samples stored compactly, archives built in memory
// and read back from Ogawa bytes, the layout's worked example, and damaged
// or hostile containers refused without a crash.
#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include "AlembicOgawaTestBytes.h"
#include "support/TempFolder.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <vector>

using namespace Tessarine::fbx;
using AlembicTest::OgawaBytes;

namespace {

// Reads one sample converted to floats. A sample that cannot be read and one without elements both
// give an empty vector, so the tests compare against non-empty lists, where a failed read shows up
// as a difference.
std::vector<float> ArchiveFloats(const AlembicProperty& property, uint32_t index)
{
    AlembicSample sample;
    std::vector<float> values;
    if (!property.ReadSample(index, sample) || !sample.GetFloats(values)) values.clear();
    return values;
}

// Reads every sample of every property below a compound; false when one
// cannot be read.
bool ArchiveReadAll(const AlembicProperty& compound)
{
    // A compound has no samples of its own, so the walk goes down into it and reads samples only
    // from scalars and arrays. The first failed read ends the walk.
    for (size_t i = 0; i < compound.GetPropertyCount(); ++i) {
        const AlembicProperty& p = *compound.GetProperty(i);
        if (p.IsCompound()) {
            if (!ArchiveReadAll(p)) return false;
            continue;
        }
        for (uint32_t s = 0; s < p.GetSampleCount(); ++s) {
            AlembicSample sample;
            if (!p.ReadSample(s, sample)) return false;
        }
    }
    return true;
}

// Reads the object's own properties first, then each child's subtree. The recursion goes as deep
// as the archive nests, which the reader limits when it opens one.
bool ArchiveReadAllObjects(const AlembicObject& object)
{
    if (!ArchiveReadAll(object.GetProperties())) return false;
    for (size_t i = 0; i < object.GetChildCount(); ++i)
        if (!ArchiveReadAllObjects(*object.GetChild(i))) return false;
    return true;
}

// Overwrites eight bytes in the host's byte order. The copy works at offsets that are not
// multiples of eight, such as 0x5a; the caller makes sure that at + 8 lies within the bytes.
void ArchivePatch64(std::vector<uint8_t>& bytes, size_t at, uint64_t value)
{
    std::memcpy(bytes.data() + at, &value, 8);
}

} // namespace

TEST(AlembicArchive, MetadataKeepsFirstValueAndSerializesSorted)
{
    // Parsing drops a piece without an equals sign, keeps the first of two values for one key, so
    // b stays 2, and keeps c with an empty value.
    AlembicMetadata m = AlembicMetadata::Parse("b=2;a=1;junk;b=3;c=");
    EXPECT_EQ(m.Get("a"), "1");
    EXPECT_EQ(m.Get("b"), "2");
    EXPECT_TRUE(m.Has("c"));
    EXPECT_FALSE(m.Has("junk"));
    // Keys come out sorted, and a key with an empty value is left out, so c is known to the object
    // but not written.
    EXPECT_EQ(m.Serialize(), "a=1;b=2");
    // Set replaces a value that is already there, unlike a repeated key in parsed text. An empty
    // value takes the key out of the serialized text.
    m.Set("a", "");
    m.Set("z", "9");
    EXPECT_EQ(m.Serialize(), "b=2;z=9");
    EXPECT_EQ(AlembicGetGeoScope(AlembicMetadata::Parse("geoScope=fvr")), AlembicGeoScope::FaceVarying);
    // An absent scope means Constant, but a word that is not recognized gives Unknown and does not
    // fall back to that default.
    EXPECT_EQ(AlembicGetGeoScope(AlembicMetadata::Parse("")), AlembicGeoScope::Constant);
    EXPECT_EQ(AlembicGetGeoScope(AlembicMetadata::Parse("geoScope=xyz")), AlembicGeoScope::Unknown);
}

TEST(AlembicArchive, TimeSamplingTimesAndIndices)
{
    // The first argument is the spacing and the second the time of sample 0: sample 10 lies at 1 +
    // 10/24.
    AlembicTimeSampling uniform = AlembicTimeSampling::Uniform(1.0 / 24.0, 1.0);
    EXPECT_DOUBLE_EQ(uniform.GetSampleTime(0), 1.0);
    EXPECT_DOUBLE_EQ(uniform.GetSampleTime(10), 1.0 + 10.0 / 24.0);
    // The second argument is the number of samples. A time 2.5 spacings after the start has floor
    // 2 and ceiling 3, and one at 2.6 is nearest to 3.
    EXPECT_EQ(uniform.GetFloorIndex(1.0 + 2.5 / 24.0, 10), 2);
    EXPECT_EQ(uniform.GetNearestIndex(1.0 + 2.6 / 24.0, 10), 3);
    // 1.25 lies exactly between sample 2 at 1.0 and sample 3 at 1.5. A spacing of 0.5 is exact in
    // binary, so this is a true tie, which 1/24 could not promise.
    EXPECT_EQ(AlembicTimeSampling::Uniform(0.5).GetNearestIndex(1.25, 10), 2); // ties go to the earlier sample
    // Times outside the samples are held to the ends: 0.0 is before the first and gives 0, and
    // 100.0 gives 9, the last of ten.
    EXPECT_EQ(uniform.GetNearestIndex(0.0, 10), 0);
    EXPECT_EQ(uniform.GetNearestIndex(100.0, 10), 9);
    EXPECT_EQ(uniform.GetCeilIndex(1.0 + 2.5 / 24.0, 10), 3);
    EXPECT_EQ(uniform.GetFloorIndex(1.0 + 3.0 / 24.0 - 1e-7, 10), 3); // within the rounding margin

    // Two samples in each cycle of length 1: index 3 is the second sample of the second cycle, 1 +
    // 0.25 = 1.25. The time 1.2 is nearer to that than to index 2 at 1.0, and 2.1 falls after
    // index 4 at 2.0.
    AlembicTimeSampling cyclic = AlembicTimeSampling::Cyclic(1.0, {0.0, 0.25});
    EXPECT_EQ(cyclic.GetKind(), AlembicTimeSampling::Kind::Cyclic);
    EXPECT_DOUBLE_EQ(cyclic.GetSampleTime(3), 1.25);
    EXPECT_EQ(cyclic.GetNearestIndex(1.2, 8), 3);
    EXPECT_EQ(cyclic.GetFloorIndex(2.1, 8), 4);

    AlembicTimeSampling acyclic = AlembicTimeSampling::Acyclic({0.0, 0.1, 0.5, 2.0});
    EXPECT_DOUBLE_EQ(acyclic.GetSampleTime(2), 0.5);
    EXPECT_DOUBLE_EQ(acyclic.GetSampleTime(9), 2.0); // ends at its last stored time
    // 1.0 is 0.5 away from index 2 at 0.5 and 1.0 away from index 3 at 2.0, so 2 wins. At 1.5 the
    // distances are the other way round.
    EXPECT_EQ(acyclic.GetNearestIndex(1.0, 4), 2);
    EXPECT_EQ(acyclic.GetNearestIndex(1.5, 4), 3);

    // Stored records that break the rules are refused.
    struct Case {
        // A stored record needs a positive, finite cycle time and at least one time, all finite
        // and strictly increasing. In a cyclic record the times must also fit within a cycle, so
        // 0.0 and 1.5 are refused for a cycle of 1. The acyclic marker lifts that last rule, as
        // 0.0 and 3.0 show, but not the rule about order.
        double timePerCycle;
        std::vector<double> times;
        bool ok;
    } cases[] = {
        {1.0, {0.0}, true},
        {AlembicTimeSampling::AcyclicTimePerCycle(), {0.0, 3.0}, true},
        {1.0, {}, false},
        {0.0, {0.0}, false},
        {-1.0, {0.0}, false},
        {1.0, {0.0, 0.0}, false},
        {1.0, {0.5, 0.2}, false},
        {1.0, {0.0, 1.5}, false},
        {NAN, {0.0}, false},
        {1.0, {INFINITY}, false},
        {AlembicTimeSampling::AcyclicTimePerCycle(), {2.0, 1.0}, false},
    };
    for (const Case& c : cases) {
        AlembicTimeSampling out;
        EXPECT_EQ(AlembicTimeSampling::FromStored(c.timePerCycle, c.times, out), c.ok) << c.timePerCycle;
    }
}

TEST(AlembicArchive, SamplesStoredCompactlyAndReadByIndexAndTime)
{
    AlembicArchive archive;
    // The returned index is how properties refer to their sampling; it is handed to AddArray
    // below.
    uint32_t ts = archive.AddTimeSampling(AlembicTimeSampling::Uniform(0.5, 0.0));
    AlembicObject* object = archive.GetTop().AddChild("thing");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetFullName(), "/thing");
    // A sibling of the same name and a name with a slash are both refused with null, since the
    // slash separates the names in a full path and either would make a path ambiguous.
    EXPECT_FALSE(archive.GetTop().AddChild("thing"));
    EXPECT_FALSE(archive.GetTop().AddChild("a/b"));
    AlembicProperty* values = object->GetProperties().AddArray("v", {AlembicPod::Float32, 1}, ts);
    ASSERT_TRUE(values);
    // A A B B C C: first change at 2, last at 4, slots A B B C.
    const float a = 1, b = 2, c = 3;
    for (float v : {a, a, b, b, c, c}) ASSERT_TRUE(values->AddSample(&v, 1));
    EXPECT_EQ(values->GetSampleCount(), 6u);
    EXPECT_EQ(values->GetFirstChanged(), 2u);
    EXPECT_EQ(values->GetLastChanged(), 4u);
    // Samples before the first change share slot 0, those from the first to the last change get a
    // slot each, and later ones reuse the last slot: 1 + (4 - 2 + 1) = 4. Index 3 repeats index 2
    // but lies inside the changing range, so it takes a slot of its own.
    EXPECT_EQ(values->GetSlotCount(), 4u);
    EXPECT_FALSE(values->IsConstant());
    const float expected[] = {1, 1, 2, 2, 3, 3};
    // Reading goes by sample index, not by slot, so the six values come back as if nothing had
    // been shared.
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ArchiveFloats(*values, i), std::vector<float>{expected[i]}) << i;
    AlembicSample sample;
    // Index 6 equals the count and is the first one out of range.
    EXPECT_FALSE(values->ReadSample(6, sample));
    // At a spacing of 0.5, the time 1.1 is 2.2 samples in and gives index 2. The time 2.4 is 4.8
    // samples in and gives index 5, whose value is 3.
    EXPECT_EQ(values->GetNearestIndex(1.1), 2u);
    ASSERT_TRUE(values->ReadNearestSample(2.4, sample));
    EXPECT_EQ(sample.GetDouble(0), 3.0);

    // Scalars take one element of their own type only.
    AlembicProperty* flag = object->GetProperties().AddScalar("flag", {AlembicPod::Bool, 1});
    const uint8_t yes = 1;
    const int32_t wrong[2] = {1, 2};
    // First the wrong type, then the right type with no element: both are refused.
    EXPECT_FALSE(flag->AddSample(AlembicSample::FromValues({AlembicPod::Int32, 1}, wrong, 1)));
    EXPECT_FALSE(flag->AddSample(AlembicSample::FromValues({AlembicPod::Bool, 1}, &yes, 0)));
    EXPECT_TRUE(flag->AddSample(&yes, 1));
    EXPECT_TRUE(flag->AddSample(&yes, 1));
    // Two equal samples never change, so they count as constant and share one slot.
    EXPECT_TRUE(flag->IsConstant());
    EXPECT_EQ(flag->GetSlotCount(), 1u);

    // Conversions: half floats through Imath, integers, strings.
    Imath::half halves[2] = {Imath::half(0.5f), Imath::half(-2.0f)};
    // The count is in elements, not values: one element of extent 2 gives two floats.
    AlembicSample h = AlembicSample::FromValues({AlembicPod::Float16, 2}, halves, 1);
    std::vector<float> floats;
    ASSERT_TRUE(h.GetFloats(floats));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, -2.0f}));
    std::vector<std::string> strings;
    // The empty string in the middle has to survive, so strings cannot be split in a way that
    // skips empty pieces.
    ASSERT_TRUE(AlembicSample::FromStrings({"one", "", "three"}).GetStrings(strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"one", "", "three"}));
    // A string sample is not turned into numbers; the conversion reports failure.
    EXPECT_FALSE(AlembicSample::FromStrings({"x"}).GetFloats(floats));
}

TEST(AlembicArchive, ReadsTheWorkedExample)
{
    AlembicArchive archive;
    FbxErrorState status;
    const std::vector<uint8_t>& bytes = AlembicTest::WorkedExample();
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), bytes.size(), &status)) << status.GetMessage();
    // The number packs the version as major * 10000 + minor * 100 + patch: 1.8.12 gives 10000 +
    // 800 + 12 = 10812.
    EXPECT_EQ(archive.GetLibraryVersion(), 10812);
    EXPECT_EQ(archive.GetMetadata().Get("_ai_AlembicVersion"), "Alembic 1.8.12");
    ASSERT_EQ(archive.GetTop().GetChildCount(), 1u);
    const AlembicObject* xf = archive.FindObject("/xf");
    ASSERT_TRUE(xf);
    EXPECT_TRUE(xf->MatchesSchema(kAlembicXformSchema));
    EXPECT_FALSE(xf->MatchesSchema(kAlembicPolyMeshSchema));
    // The schema compound is the property compound that holds what the object's schema defines;
    // for a transform it is named .xform.
    const AlembicProperty* xform = xf->GetSchemaCompound();
    ASSERT_TRUE(xform);
    EXPECT_EQ(xform->GetName(), ".xform");
    EXPECT_EQ(xform->GetMetadata().Get("schema"), kAlembicXformSchema);
    ASSERT_EQ(xform->GetPropertyCount(), 4u);
    const AlembicProperty* vals = xform->FindProperty(".vals");
    ASSERT_TRUE(vals && vals->IsScalar());
    // An extent of 3 makes the three doubles one element, so sample 0 alone yields 1, 2, 3 once
    // converted to floats.
    EXPECT_EQ(vals->GetDataType(), (AlembicDataType{AlembicPod::Float64, 3}));
    EXPECT_EQ(ArchiveFloats(*vals, 0), (std::vector<float>{1, 2, 3}));
    AlembicSample ops, inherits;
    ASSERT_TRUE(xform->FindProperty(".ops")->ReadSample(0, ops));
    EXPECT_EQ(ops.GetBytes(), std::vector<uint8_t>{0x10});
    ASSERT_TRUE(xform->FindProperty(".inherits")->ReadSample(0, inherits));
    // The value is asked for as a double whatever its stored type, so a flag that is set reads as
    // 1.0.
    EXPECT_EQ(inherits.GetDouble(0), 1.0);
    EXPECT_TRUE(xform->FindProperty("isNotConstantIdentity"));
}

TEST(AlembicArchive, BuiltArchiveReadsBackFromOgawaBytes)
{
    AlembicArchive built;
    AlembicMetadata info;
    info.Set("_ai_Application", "tests");
    built.SetMetadata(info);
    // The three samplings get different kinds, and the indices returned here are used again on the
    // archive read back, so reading has to keep their order.
    uint32_t uniform = built.AddTimeSampling(AlembicTimeSampling::Uniform(1.0 / 24.0, 1.0));
    uint32_t cyclic = built.AddTimeSampling(AlembicTimeSampling::Cyclic(1.0, {0.0, 0.25, 0.5}));
    uint32_t acyclic = built.AddTimeSampling(AlembicTimeSampling::Acyclic({0.0, 0.3, 0.4, 1.0}));
    AlembicObject* parent = built.GetTop().AddChild("root", AlembicSchemaObjectMetadata(kAlembicXformSchema));
    AlembicObject* mesh = parent->AddChild("mesh1", AlembicSchemaObjectMetadata(kAlembicPolyMeshSchema));
    AlembicProperty* geom = mesh->GetProperties().AddCompound(".geom", AlembicSchemaCompoundMetadata(kAlembicPolyMeshSchema));
    AlembicProperty* p = geom->AddArray("P", {AlembicPod::Float32, 3}, uniform, AlembicMetadata::Parse("geoScope=vtx"));
    for (int s = 0; s < 5; ++s) {
        // Three points of three floats, where only the seventh float changes with s, so a sample
        // read from the wrong slot shows at once.
        std::vector<float> points = {0, 0, 0, 1, 0, 0, float(s), 1, 0};
        p->AddSample(points.data(), 3);
    }
    AlembicProperty* empty = geom->AddArray("empty", {AlembicPod::Int32, 1}, cyclic);
    // A sample without elements may come with a null pointer. It still counts as sample 0, so the
    // four integers become sample 1.
    empty->AddSample(nullptr, 0);
    int32_t ints[4] = {1, 2, 3, 4};
    empty->AddSample(ints, 4);
    AlembicProperty* names = geom->AddArray("names", {AlembicPod::String, 1}, acyclic);
    names->AddSample(AlembicSample::FromStrings({"a", "bc"}));
    // The empty list lies between two filled ones, so it must keep its own place and not shift the
    // third sample.
    names->AddSample(AlembicSample::FromStrings({}));
    names->AddSample(AlembicSample::FromStrings({"d"}));
    AlembicProperty* nested = geom->AddCompound("nested");
    AlembicProperty* halfScalar = nested->AddScalar("h", {AlembicPod::Float16, 3});
    Imath::half hv[3] = {Imath::half(1.5f), Imath::half(0.25f), Imath::half(-4.0f)};
    halfScalar->AddSample(hv, 1);
    // Both strings belong to one scalar sample, because the extent is 2.
    AlembicProperty* label = nested->AddScalar("label", {AlembicPod::String, 2});
    ASSERT_TRUE(label->AddSample(AlembicSample::FromStrings({"left", "right"})));
    int16_t shorts[2] = {-3, 7};
    nested->AddScalar("s", {AlembicPod::Int16, 2})->AddSample(shorts, 1);
    built.GetTop().AddChild("plain"); // no properties at all

    // The tests' own writer makes the bytes, so the reader is checked against the layout without a
    // file on disk.
    std::vector<uint8_t> bytes = OgawaBytes().Write(built);
    AlembicArchive read;
    FbxErrorState status;
    ASSERT_TRUE(read.OpenMemory(bytes.data(), bytes.size(), &status)) << status.GetMessage();
    EXPECT_EQ(read.GetMetadata().Get("_ai_Application"), "tests");
    // Three samplings were added and four are expected: a new archive already holds one.
    ASSERT_EQ(read.GetTimeSamplingCount(), 4u);
    EXPECT_EQ(read.GetTimeSampling(cyclic)->GetKind(), AlembicTimeSampling::Kind::Cyclic);
    EXPECT_EQ(read.GetTimeSampling(acyclic)->GetKind(), AlembicTimeSampling::Kind::Acyclic);
    double start = 0, end = 0;
    // The range covers the sample times of the properties, not the stored times of the samplings.
    // It starts at 0.0 with the cyclic and acyclic ones and ends with the fifth sample of P at 1 +
    // 4/24.
    ASSERT_TRUE(read.GetTimeRange(start, end));
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(end, 1.0 + 4.0 / 24.0);

    const AlembicObject* m = read.FindObject("/root/mesh1");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->MatchesSchema(kAlembicPolyMeshSchema));
    EXPECT_EQ(m->GetParent()->GetFullName(), "/root");
    const AlembicProperty* rp = m->GetSchemaCompound()->FindProperty("P");
    ASSERT_TRUE(rp && rp->IsArray());
    EXPECT_EQ(rp->GetSampleCount(), 5u);
    EXPECT_EQ(rp->GetMetadata().Get("geoScope"), "vtx");
    for (uint32_t s = 0; s < 5; ++s)
        EXPECT_EQ(ArchiveFloats(*rp, s), (std::vector<float>{0, 0, 0, 1, 0, 0, float(s), 1, 0})) << s;
    EXPECT_EQ(rp->GetNearestIndex(1.0 + 3.1 / 24.0), 3u);

    const AlembicProperty* re = m->GetSchemaCompound()->FindProperty("empty");
    AlembicSample sample;
    // An empty sample is a successful read with nothing in it, which keeps it apart from one that
    // cannot be read.
    ASSERT_TRUE(re->ReadSample(0, sample));
    EXPECT_TRUE(sample.IsEmpty());
    ASSERT_TRUE(re->ReadSample(1, sample));
    std::vector<int32_t> readInts;
    ASSERT_TRUE(sample.GetInt32s(readInts));
    EXPECT_EQ(readInts, (std::vector<int32_t>{1, 2, 3, 4}));
    // Sample 1 of the cyclic sampling is the second time of the first cycle.
    EXPECT_DOUBLE_EQ(re->GetSampleTime(1), 0.25);

    const AlembicProperty* rn = m->GetSchemaCompound()->FindProperty("names");
    std::vector<std::string> strings;
    // The first pair is spelled out because it settles the type of the whole list. The strings
    // still hold a and bc when index 1 is read, so GetStrings has to replace the old contents even
    // when the sample is empty.
    for (auto [index, want] : {std::pair<uint32_t, std::vector<std::string>>{0, {"a", "bc"}}, {1, {}}, {2, {"d"}}}) {
        ASSERT_TRUE(rn->ReadSample(index, sample));
        ASSERT_TRUE(sample.GetStrings(strings));
        EXPECT_EQ(strings, want) << index;
    }
    const AlembicProperty* rnested = m->GetSchemaCompound()->FindProperty("nested");
    ASSERT_TRUE(rnested && rnested->IsCompound());
    EXPECT_EQ(ArchiveFloats(*rnested->FindProperty("h"), 0), (std::vector<float>{1.5f, 0.25f, -4.0f}));
    ASSERT_TRUE(rnested->FindProperty("label")->ReadSample(0, sample));
    ASSERT_TRUE(sample.GetStrings(strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"left", "right"}));
    // The 16-bit integers go through the same float conversion as the halves, and the sign is
    // kept.
    EXPECT_EQ(ArchiveFloats(*rnested->FindProperty("s"), 0), (std::vector<float>{-3, 7}));
    EXPECT_TRUE(read.FindObject("/plain"));
    // A path that does not exist gives null, even when its parent does.
    EXPECT_FALSE(read.FindObject("/root/none"));
}

TEST(AlembicArchive, DamagedContainersAreRefused)
{
    const std::vector<uint8_t>& good = AlembicTest::WorkedExample();
    // Every truncation fails.
    for (size_t size = 0; size < good.size(); ++size) {
        // The sizes run from 0 to one byte short of the whole. The status is left out here, so a
        // refusal must also work without one.
        AlembicArchive archive;
        EXPECT_FALSE(archive.OpenMemory(good.data(), size)) << size;
        EXPECT_FALSE(archive.IsValid());
    }
    // Single damages of the worked example (offsets from its block map).
    struct Case {
        const char* what;
        // The offsets are written as a block's start plus the place inside it. A block begins with
        // an 8-byte count or size, so 0x224 + 8 + 4 is the fifth byte of the payload at 0x224, and
        // 0x2a3 + 8 + 16 is the third child entry of the root group.
        size_t at;
        // Only the lowest width bytes of the value are written. In a block reference the top bit
        // marks data instead of a group, so 0x80000000000002a3 names the root's own position but
        // as data.
        uint64_t value;
        int width;
    } cases[] = {
        {"magic", 0, 'X', 1},
        {"not closed by its writer", 5, 0, 1},
        {"container version", 7, 2, 1},
        {"root past the end", 8, 0x10000, 8},
        {"root inside the header", 8, 8, 8},
        {"root is data", 8, 0x80000000000002a3ull, 8},
        {"root group count huge", 0x2a3, 0x7FFFFFFFFFFFFFFFull, 8},
        {"format version", 0x18, 1, 1},
        {"library version too old", 0x24, 0, 4},
        {"data size past the end", 0x224, 0x1000, 8},
        {"writer sentinel", 0x2a3 + 8 + 16, 0x7FFFFFFFFFFFFFFFull, 8},
        {"top object loops to itself", 0x1db + 16, 0x1db, 8},
        {"object loops to its parent", 0x194 + 8, 0x1db, 8},
        {"compound loops to its object", 0x111 + 8, 0x194, 8},
        {"property group shared with a compound", 0x111 + 16, 0x111, 8},
        {"object record name length huge", 0x1ac + 8, 0xFFFFFFFF, 4},
        {"object record name empty", 0x1ac + 8, 0, 4},
        {"metadata index past the table", 0x1ac + 8 + 6, 9, 1},
        {"size hint 3", 0xca + 8, 0x1c0d, 2},
        {"type code 14", 0xca + 8, 0x1ce1, 2},
        {"extent 0", 0xca + 8 + 1, 0x0c, 1},
        {"changed indices past the count", 0xca + 8 + 1, 0x16, 1},
        {"time sampling past the table", 0xca + 8, 0x1d01, 2},
        {"time-sampling record cut", 0x224, 0x10, 8},
        {"time per cycle zero", 0x224 + 8 + 4, 0, 8},
        {"no stored times", 0x224 + 8 + 12, 0, 4},
        {"indexed metadata overruns", 0x244 + 8, 0x60, 1},
        {"compound without its headers", 0x154, 1, 8},
    };
    for (const Case& c : cases) {
        // Each case starts again from a clean copy, so a refusal comes from that one damage and
        // not from an earlier one.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, size_t(c.width));
        AlembicArchive archive;
        FbxErrorState status;
        EXPECT_FALSE(archive.OpenMemory(bytes.data(), bytes.size(), &status)) << c.what;
        // A refusal has to say why: an empty message counts as a failure too.
        EXPECT_STRNE(status.GetMessage(), "") << c.what;
    }
    // Sample data damaged after the open: the read fails, nothing else does.
    {
        std::vector<uint8_t> bytes = good;
        ArchivePatch64(bytes, 0x5a, 0x1000); // .vals payload past the end of the file
        AlembicArchive archive;
        // The open succeeds because it does not check the sample's payload; the damage comes to
        // light only when .vals is read.
        ASSERT_TRUE(archive.OpenMemory(bytes.data(), bytes.size()));
        AlembicSample sample;
        EXPECT_FALSE(archive.FindObject("/xf")->GetSchemaCompound()->FindProperty(".vals")->ReadSample(0, sample));
        // Three doubles take 24 bytes, and Ogawa stores a 16-byte key in front of them, 40 in all,
        // so a size of 39 is one byte short although it lies within the file.
        ArchivePatch64(bytes, 0x5a, 39); // a scalar of the wrong size
        ASSERT_TRUE(archive.OpenMemory(bytes.data(), bytes.size()));
        EXPECT_FALSE(archive.FindObject("/xf")->GetSchemaCompound()->FindProperty(".vals")->ReadSample(0, sample));
    }
    // Random damage: whatever opens reads every sample without a crash.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // A small xorshift generator. The fixed start value repeats the same damage on each run, so a
    // failing round can be reproduced; the start must not be zero, or each result would be zero.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        // Changes one to three bytes. Two hits may fall on the same place, or a byte may get its
        // old value, so some rounds damage less than planned.
        for (int k = 0, n = 1 + int(next() % 3); k < n; ++k) bytes[size_t(next() % bytes.size())] = uint8_t(next());
        AlembicArchive archive;
        if (!archive.OpenMemory(bytes.data(), bytes.size())) continue;
        ++opened;
        // The result is ignored on purpose: a sample may fail to read, and what matters is that
        // the walk comes back.
        ArchiveReadAllObjects(archive.GetTop());
    }
    // Were each round refused at the open, the walk above would never run and the test would prove
    // nothing.
    EXPECT_GT(opened, 0);
}

TEST(AlembicArchive, Hdf5ArchivesAndNonFilesAreRefused)
{
    TessTest::TempFolder folder;
    std::string path = folder.Disk("old.abc");
    {
        std::ofstream out(path, std::ios::binary);
        // The first eight bytes are the HDF5 signature and the rest is zero, so the signature
        // alone has to decide the refusal.
        const unsigned char head[] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0, 0, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
    }
    AlembicArchive archive;
    FbxErrorState status;
    EXPECT_FALSE(archive.OpenFile(path.c_str(), &status));
    // The message names the path, the byte position and the cause, and the test holds it to the
    // letter.
    EXPECT_EQ(std::string(status.GetMessage()),
              "Alembic archives in the HDF5 layout are not supported: " + path + ": byte 0: the HDF5 signature");
    EXPECT_FALSE(archive.OpenFile(folder.Disk("missing.abc").c_str(), &status));
    // On POSIX systems a folder can be opened for reading, so a successful open call alone does
    // not prove that there is a regular file.
    EXPECT_FALSE(archive.OpenFile(folder.Disk().c_str(), &status)); // a folder is not an archive
    // Nor is a pipe: refused at once, not waited on.
    std::string fifo = folder.Disk("pipe.abc");
    // Opening a pipe for reading normally waits until a writer appears. None ever does here, so a
    // reader that did not check the file type first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(archive.OpenFile(fifo.c_str(), &status));
}

TEST(AlembicArchive, FileSamplesAreReadWhenAsked)
{
    AlembicArchive built;
    uint32_t ts = built.AddTimeSampling(AlembicTimeSampling::Uniform(1.0, 0.0));
    AlembicProperty* v = built.GetTop().AddChild("o")->GetProperties().AddArray("v", {AlembicPod::Float32, 1}, ts);
    for (float f : {10.0f, 20.0f, 30.0f}) v->AddSample(&f, 1);
    OgawaBytes writer;
    std::vector<uint8_t> bytes = writer.Write(built);
    TessTest::TempFolder folder;
    std::string path = folder.Disk("stream.abc");
    // The lambda captures the bytes by reference, so the second call writes the changed contents.
    // It rewrites the same file at the same length, which keeps the block positions the archive
    // read at open valid.
    auto save = [&] {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    save();
    AlembicArchive archive;
    ASSERT_TRUE(archive.OpenFile(path.c_str()));
    EXPECT_EQ(archive.GetPath(), path);
    // Change the third sample's value in the file after the open: the read
    // sees the new bytes, so nothing was loaded at open.
    float old = 30.0f, now = 33.0f;
    // Finds the sample by the bit pattern of 30.0 instead of a fixed offset, so the test does not
    // depend on where the writer puts it.
    auto it = std::search(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&old),
                          reinterpret_cast<uint8_t*>(&old) + 4);
    ASSERT_NE(it, bytes.end());
    std::memcpy(&*it, &now, 4);
    save();
    const AlembicProperty* rv = archive.FindObject("/o")->GetProperties().FindProperty("v");
    EXPECT_EQ(ArchiveFloats(*rv, 2), std::vector<float>{33.0f});
    // The first sample reads as before, so the change touched only the bytes of the third.
    EXPECT_EQ(ArchiveFloats(*rv, 0), std::vector<float>{10.0f});
}

TEST(AlembicArchive, NestingIsBounded)
{
    // A depth of 100 must open and 300 must be refused, so the limit may move between the two
    // without breaking the test.
    for (auto [depth, opens] : {std::pair<int, bool>{100, true}, {300, false}}) {
        // Objects and compounds nest separately, so each gets an archive of its own and a limit on
        // only one of them would be noticed.
        AlembicArchive objects, compounds;
        AlembicObject* object = &objects.GetTop();
        AlembicProperty* compound = &compounds.GetTop().AddChild("o")->GetProperties();
        for (int i = 0; i < depth; ++i) {
            // Each call returns the new child, which becomes the parent of the next round.
            // Building has no trouble with 300 levels; the limit is checked when reading.
            object = object->AddChild("n");
            compound = compound->AddCompound("c");
        }
        float value = 1;
        // A scalar at the very bottom gives the innermost compound something to hold, so the chain
        // of compounds does not end in an empty one.
        compound->AddScalar("v", {AlembicPod::Float32, 1})->AddSample(&value, 1);
        for (AlembicArchive* built : {&objects, &compounds}) {
            std::vector<uint8_t> bytes = OgawaBytes().Write(*built);
            AlembicArchive read;
            EXPECT_EQ(read.OpenMemory(bytes.data(), bytes.size()), opens) << depth;
        }
    }
}
