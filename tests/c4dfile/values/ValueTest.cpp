#include "ValueTestSupport.h"

#include "sdk/c4dfile/AliasLink.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

namespace {

GeValue ValByteBlock(std::vector<uint8_t> bytes)
{
    ByteBlock block;
    block.length = static_cast<uint32_t>(bytes.size());
    block.data = bytes.data();
    return GeValue(block);
}

GeValue ValFlagPair(int32_t first, int32_t second, int32_t flag)
{
    CustomFlagPair pair{first, second, flag};
    return GeValue(kCustomFlagPairId, &pair);
}

GeValue ValContainer(std::initializer_list<std::pair<int32_t, int32_t>> entries, int32_t id = -1)
{
    GeContainer c(id);
    for (const auto& [key, value] : entries) c.InsertValue(key, GeValue(value));
    return GeValue(c);
}

} // namespace

TEST(C4DValueTest, TypesAndDefaults)
{
    struct Case {
        int32_t made, stored;
        bool ok;
    };
    ReportRecorder recorder;
    const std::vector<Case> cases = {
            {0, 0, true},
            {14, 14, true},
            {15, 15, true},
            {19, 19, true},
            {22, 22, true},
            {23, 23, true},
            {25, 25, true},
            {26, 26, true},
            {128, 128, true},
            {130, 130, true},
            {131, 131, true},
            {132, 132, true},
            {256, 256, true},
            {3, 23, true},
            {7, 130, true},
            {12, 130, true},
            {400006001, 15, true},
            {kCustomFlagPairId, kCustomFlagPairId, true},
            {kDateTimeDataId, kDateTimeDataId, true},
            {50, 50, true},
            {1234567, 0, false},
    };
    for (const Case& c : cases) {
        GeValue v;
        EXPECT_EQ(v.InitType(c.made), c.ok) << c.made;
        EXPECT_EQ(v.GetType(), c.stored) << c.made;
    }
    // An id below the custom range that the library does not know is kept
    // with a report; an unknown custom id is refused silently.
    recorder.reports.clear();
    GeValue small = GeValue::OfType(50);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].first, 3495);
    recorder.reports.clear();
    GeValue unknown = GeValue::OfType(1234567);
    EXPECT_TRUE(recorder.reports.empty());

    EXPECT_EQ(GeValue::OfType(19).GetFloat(), 0.0);
    EXPECT_EQ(GeValue::OfType(22).GetTime().Denominator(), 1.0);
    EXPECT_TRUE(IsEqual(GeValue::OfType(25).GetMatrix(), GeMatrix()));
    EXPECT_EQ(GeValue::OfType(132).GetContainer()->GetId(), -1);
    const uint8_t zero[16] = {};
    ASSERT_NE(GeValue::OfType(256).GetIdentifier(), nullptr);
    EXPECT_EQ(std::memcmp(GeValue::OfType(256).GetIdentifier(), zero, 16), 0);
    const GeValue dateValue = GeValue::OfType(kDateTimeDataId);
    const auto* date = static_cast<DateTimeValue*>(dateValue.GetCustomData(kDateTimeDataId));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->year, 2000);
}

// Every getter against every kind of value: the accepted types convert,
// an empty value answers the fallback silently, any other type answers the
// fallback with a report at the getter's site.
TEST(C4DValueTest, GetterCoercions)
{
    ReportRecorder recorder;
    const GeValue empty;
    const GeValue integer(5);
    const GeValue negative(-2.7);
    const GeValue text(Text(u"x"));
    const GeValue wide(int64_t{0x123456789});

    struct Case {
        const char* name;
        const GeValue& value;
        std::function<double(const GeValue&)> get;
        double want;
        int32_t site; // 0: no report
    };
    auto i32 = [](const GeValue& v) { return double(v.GetInt32()); };
    auto f64 = [](const GeValue& v) { return v.GetFloat(); };
    auto boolean = [](const GeValue& v) { return double(v.GetBool()); };
    auto i64 = [](const GeValue& v) { return double(v.GetInt64()); };
    auto vec = [](const GeValue& v) { return v.GetVector().x; };
    auto str = [](const GeValue& v) { return double(v.GetString().GetLength()); };
    auto mat = [](const GeValue& v) { return v.GetMatrix().axis1.x; };
    auto tim = [](const GeValue& v) { return v.GetTime().Denominator(); };
    auto fil = [](const GeValue& v) { return double(v.GetFilename().GetName().GetLength()); };
    auto blk = [](const GeValue& v) { return double(v.GetByteBlock().length); };
    auto con = [](const GeValue& v) { return double(v.GetContainer() != nullptr); };
    const std::vector<Case> cases = {
            {"int32 of double", negative, i32, -2, 0},
            {"int32 of int", integer, i32, 5, 0},
            {"int32 of string", text, i32, 0, 4768},
            {"int32 of empty", empty, i32, 0, 0},
            {"float of int", integer, f64, 5.0, 0},
            {"float of string", text, f64, 0, 4783},
            {"bool of int", integer, boolean, 1, 0},
            {"bool of double", negative, boolean, 0, 4760},
            {"int64 of int64", wide, i64, double(0x123456789), 0},
            {"int64 of int", integer, i64, 0, 4775},
            {"vector of int", integer, vec, 0, 4800},
            {"string of int", integer, str, 0, 4807},
            {"string of string", text, str, 1, 0},
            {"matrix of int", integer, mat, 1, 4828},
            {"time of int", integer, tim, 1, 4836},
            {"filename of int", integer, fil, 0, 4844},
            {"byte block of int", integer, blk, 0, 4753},
            {"container of int", integer, con, 0, 4821},
            {"container of empty", empty, con, 0, 0},
    };
    for (const Case& c : cases) {
        recorder.reports.clear();
        EXPECT_EQ(c.get(c.value), c.want) << c.name;
        if (c.site == 0) {
            EXPECT_TRUE(recorder.reports.empty()) << c.name;
        } else {
            ASSERT_EQ(recorder.reports.size(), 1u) << c.name;
            EXPECT_EQ(recorder.reports[0].first, c.site) << c.name;
            EXPECT_EQ(recorder.reports[0].second, "source\\b3d_file.cpp") << c.name;
        }
    }
    EXPECT_EQ(GeValue(1e300).GetInt32(), 2147483647);
    EXPECT_EQ(GeValue(double(NAN)).GetInt32(), 0);
}

TEST(C4DValueTest, EqualityTable)
{
    struct Case {
        const char* name;
        GeValue a, b;
        bool equal;
    };
    int here = 0;
    int there = 0;
    GeFilename upper;
    upper.SetName(Text(u"C:\\Scene.C4D"));
    GeFilename lower;
    lower.SetName(Text(u"c:\\scene.c4d"));
    std::vector<Case> cases;
    cases.push_back({"int and double", GeValue(3), GeValue(3.0), true});
    cases.push_back({"double and int", GeValue(3.0), GeValue(3), true});
    cases.push_back({"int and other double", GeValue(3), GeValue(3.5), false});
    cases.push_back({"NaN", GeValue(double(NAN)), GeValue(double(NAN)), false});
    cases.push_back({"zeros", GeValue(0.0), GeValue(-0.0), true});
    cases.push_back({"two empty values", GeValue(), GeValue(), false});
    cases.push_back({"pointers", GeValue(static_cast<void*>(&here)), GeValue(static_cast<void*>(&here)), true});
    cases.push_back({"other pointers", GeValue(static_cast<void*>(&here)), GeValue(static_cast<void*>(&there)), false});
    cases.push_back({"int64", GeValue(int64_t{1} << 40), GeValue(int64_t{1} << 40), true});
    cases.push_back({"int64 and int", GeValue(int64_t{3}), GeValue(3), false});
    cases.push_back({"byte blocks, same bytes", ValByteBlock({1, 2, 3}), ValByteBlock({1, 2, 3}), true});
    cases.push_back({"byte blocks, other bytes", ValByteBlock({1, 2, 3}), ValByteBlock({1, 2, 4}), false});
    cases.push_back({"byte blocks, other lengths", ValByteBlock({1, 2}), ValByteBlock({1, 2, 3}), false});
    cases.push_back({"strings", GeValue(Text(u"ab")), GeValue(Text(u"ab")), true});
    cases.push_back({"strings by case", GeValue(Text(u"ab")), GeValue(Text(u"AB")), false});
    cases.push_back({"file names ignore case", GeValue(upper), GeValue(lower), true});
    cases.push_back({"times", GeValue(BaseTime(1, 2)), GeValue(BaseTime(2, 4)), true});
    cases.push_back({"vectors", GeValue(GeVector(1, 2, 3)), GeValue(GeVector(1, 2, 3)), true});
    cases.push_back({"matrices", GeValue(GeMatrix()), GeValue(GeMatrix::Zero()), false});
    cases.push_back({"containers", ValContainer({{1, 10}, {2, 20}}), ValContainer({{1, 10}, {2, 20}}), true});
    cases.push_back(
            {"containers in other order", ValContainer({{1, 10}, {2, 20}}), ValContainer({{2, 20}, {1, 10}}), false});
    cases.push_back({"identifiers", GeValue::OfType(256), GeValue::OfType(256), false});
    cases.push_back({"flag pairs", ValFlagPair(1, 2, 1), ValFlagPair(1, 2, 1), true});
    cases.push_back({"other flag pairs", ValFlagPair(1, 2, 1), ValFlagPair(1, 2, 0), false});
    cases.push_back({"flag pair and int", ValFlagPair(0, 0, 0), GeValue(0), false});
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.name;
        EXPECT_EQ(c.a.IsNotEqual(c.b), !c.equal) << c.name;
    }
}

TEST(C4DValueTest, CopiesAreDeep)
{
    // Every kind of value copies into an empty value and onto a value of its
    // own kind, and the copy outlives the source.
    std::vector<std::function<GeValue()>> makers = {
            [] { return GeValue(7); },
            [] { return GeValue(2.5); },
            [] { return GeValue(int64_t{-9}); },
            [] { return GeValue(BaseTime(3, 4)); },
            [] { return GeValue(GeVector(1, 2, 3)); },
            [] {
                return GeValue(GeMatrix({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}));
            },
            [] {
                return ValByteBlock({9, 8, 7, 6});
            },
            [] { return GeValue(Text(u"deep")); },
            [] {
                return ValContainer({{4, 40}}, 77);
            },
            [] { return ValFlagPair(3, 4, 1); },
    };
    for (size_t i = 0; i < makers.size(); ++i) {
        GeValue copy;
        GeValue onto = GeValue::OfType(makers[i]().GetType());
        {
            GeValue source = makers[i]();
            ASSERT_TRUE(source.CopyTo(copy, nullptr)) << i;
            ASSERT_TRUE(source.CopyTo(onto, nullptr)) << i;
        }
        EXPECT_TRUE(copy.IsEqual(makers[i]())) << i;
        EXPECT_TRUE(onto.IsEqual(makers[i]())) << i;
    }

    // A container copied onto a container value replaces it by a clone.
    GeValue dest = ValContainer({{1, 1}});
    GeContainer* before = dest.GetContainer();
    GeValue source = ValContainer({{2, 2}}, 5);
    dest = source;
    ASSERT_NE(dest.GetContainer(), nullptr);
    EXPECT_NE(dest.GetContainer(), source.GetContainer());
    EXPECT_EQ(dest.GetContainer()->GetId(), 5);
    EXPECT_EQ(dest.GetContainer()->GetInt32(2), 2);
    EXPECT_EQ(dest.GetContainer()->GetIndex(1), -1);
    (void)before;

    // A string value onto a string value keeps the destination's buffer.
    GeValue longText(Text(u"a string long enough for a buffer of 48 chars"));
    GeValue shortText(Text(u"short"));
    const char16_t* buffer = longText.GetString().GetChars();
    longText = shortText;
    EXPECT_EQ(longText.GetString().GetChars(), buffer);
    EXPECT_TRUE(Chars(longText.GetString()) == u"short");

    // Moving leaves the source empty.
    GeValue moved(std::move(shortText));
    EXPECT_EQ(shortText.GetType(), 0);
    EXPECT_TRUE(Chars(moved.GetString()) == u"short");
}

// The value record through a memory file and back, for every kind the
// library writes.
TEST(C4DValueTest, RecordsRoundTrip)
{
    DateTimeValue when;
    when.year = 2024;
    when.month = 2;
    when.day = 29;
    when.hour = 23;
    when.minute = 59;
    when.second = 58;
    GeFilename name;
    name.SetName(Text(u"textures\\wood.jpg"));
    std::vector<GeValue> values;
    values.emplace_back(GeValue(0x01020304));
    values.emplace_back(GeValue(1.5));
    values.emplace_back(GeValue(int64_t{-1} << 40));
    values.emplace_back(GeValue(BaseTime(1001, 30000)));
    values.emplace_back(GeValue(GeVector(1, -2, 3.25)));
    values.emplace_back(GeValue(GeMatrix({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12})));
    values.emplace_back(ValByteBlock({0, 1, 2, 255}));
    values.emplace_back(ValByteBlock({}));
    values.emplace_back(GeValue(Text(u"abc \u00E9\u20AC")));
    values.emplace_back(GeValue(name));
    values.emplace_back(ValContainer({{1, 10}, {1, 11}, {-7, 12}}, 42));
    values.emplace_back(ValFlagPair(-5, 6, 1));
    values.emplace_back(GeValue(kDateTimeDataId, &when));
    values.emplace_back(GeValue());

    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& file) {
        for (const GeValue& v : values) EXPECT_TRUE(v.Write(file)) << v.GetType();
    });
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, bytes));
    for (const GeValue& want : values) {
        GeValue got(99);
        ASSERT_TRUE(got.Read(file)) << want.GetType();
        EXPECT_EQ(got.GetType(), want.GetType());
        if (want.GetType() != 0) {
            EXPECT_TRUE(got.IsEqual(want)) << want.GetType();
        }
    }
    EXPECT_EQ(file.GetError(), 0);

    // Written again, the values give the same bytes.
    HyperFile again;
    ASSERT_TRUE(OpenForReading(again, bytes));
    std::vector<GeValue> read(values.size());
    for (GeValue& v : read) ASSERT_TRUE(v.Read(again));
    const std::vector<uint8_t> rewritten = WriteToMemory([&](HyperFile& out) {
        for (const GeValue& v : read) v.Write(out);
    });
    EXPECT_EQ(rewritten, bytes);

    // The flag pair's record: second, first, then the flag, in a chunk of level 0.
    const std::vector<uint8_t> pair = WriteToMemory([&](HyperFile& out) { ValFlagPair(1, 2, 1).Write(out); });
    const std::vector<uint8_t> header = WriteToMemory([](HyperFile&) {});
    const std::vector<uint8_t> body(pair.begin() + static_cast<long>(header.size()), pair.end());
    const std::vector<uint8_t> want = {15, 0, 0x0F, 0x66, 0xD9,             // type 1009369
                                       1,  0, 0,    0,    0,    0, 0, 0, 0, // chunk 0, level 0
                                       15, 0, 0,    0,    2,                // second
                                       15, 0, 0,    0,    1,                // first
                                       21, 1,                               // flag
                                       2};
    EXPECT_EQ(body, want);
}

// Custom data of an id without a type here keeps its chunk's bytes and
// writes them back unchanged (from version 11600, or for the listed ids);
// older files drop them and write an empty chunk.
TEST(C4DValueTest, UnknownCustomDataIsKept)
{
    auto writeUnknown = [](int32_t id) {
        return WriteToMemory([id](HyperFile& file) {
            file.WriteInt32(id);
            file.WriteChunkStart(0, 3);
            file.WriteInt32(5);
            file.WriteString(Text(u"kept"));
            file.WriteChunkEnd();
            file.WriteInt32(0x0BADF00D); // what follows the record
        });
    };
    struct Case {
        int32_t id, version;
        bool kept;
    };
    const std::vector<Case> cases = {
            {1234567, 11600, true},
            {1234567, 11599, false},
            {1000486, 11599, true},
            {465001527, 7000, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = writeUnknown(c.id);
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes, c.version));
        GeValue value;
        ASSERT_TRUE(value.Read(file)) << c.id;
        EXPECT_EQ(value.GetType(), 0);
        EXPECT_EQ(value.GetStoredType(), ValueKeptCustom);
        const KeptCustomData* kept = value.GetKeptCustomData();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->typeId, c.id);
        EXPECT_EQ(kept->level, c.kept ? 3 : -1);
        int32_t after = 0;
        EXPECT_TRUE(file.ReadInt32(after));
        EXPECT_EQ(after, 0x0BADF00D);

        GeValue copy(value);
        const std::vector<uint8_t> written = WriteToMemory([&](HyperFile& out) {
            copy.Write(out);
            out.WriteInt32(0x0BADF00D);
        });
        if (c.kept) {
            EXPECT_EQ(written, bytes) << c.id;
        } else {
            const std::vector<uint8_t> empty = WriteToMemory([&](HyperFile& out) {
                out.WriteInt32(c.id);
                out.WriteChunkStart(0, -1);
                out.WriteChunkEnd();
                out.WriteInt32(0x0BADF00D);
            });
            EXPECT_EQ(written, empty) << c.id;
        }
    }
}

TEST(C4DValueTest, RecordsThatDoNotRead)
{
    struct Case {
        const char* name;
        std::function<void(HyperFile&)> write;
    };
    const std::vector<Case> cases = {
            {"type 256", [](HyperFile& f) { f.WriteInt32(256); }},
            {"type 257", [](HyperFile& f) { f.WriteInt32(257); }},
            {"negative type", [](HyperFile& f) { f.WriteInt32(-4); }},
            {"int with a string",
             [](HyperFile& f) {
                 f.WriteInt32(15);
                 f.WriteString(Text(u"x"));
             }},
            {"custom without chunk",
             [](HyperFile& f) {
                 f.WriteInt32(kCustomFlagPairId);
                 f.WriteInt32(1);
             }},
            {"truncated", [](HyperFile& f) { f.WriteInt32(19); }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = WriteToMemory(c.write);
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, bytes));
        GeValue value(Text(u"old"));
        EXPECT_FALSE(value.Read(file)) << c.name;
        EXPECT_EQ(value.GetStoredType(), 0) << c.name;
    }
    const std::vector<uint8_t> zero = WriteToMemory([](HyperFile& f) { f.WriteInt32(0); });
    HyperFile file;
    ASSERT_TRUE(OpenForReading(file, zero));
    GeValue value(3);
    EXPECT_TRUE(value.Read(file));
    EXPECT_EQ(value.GetStoredType(), 0);
}

// The registry knows the eighteen custom ids with their record levels and
// takes operations only for those.
TEST(C4DValueTest, CustomDataRegistry)
{
    const std::vector<std::pair<int32_t, int32_t>> levels = {
            {1000481, 1}, {1000997, 0},   {1009060, 9},   {1009290, 2},   {1009369, 0},   {1009398, 0},
            {1011131, 2}, {1011153, 7},   {1018397, 0},   {1019655, 1},   {1019660, 3},   {1024869, 0},
            {1029123, 0}, {100004811, 0}, {180000104, 1}, {200000266, 2}, {200000275, 0}, {450000019, 1}};
    for (const auto& [id, level] : levels) {
        EXPECT_TRUE(IsKnownCustomDataId(id)) << id;
        EXPECT_EQ(CustomDataLevel(id), level) << id;
    }
    EXPECT_FALSE(IsKnownCustomDataId(1234567));
    EXPECT_EQ(CustomDataLevel(1234567), -1);
    CustomDataType stranger;
    stranger.id = 1234567;
    EXPECT_FALSE(RegisterCustomDataType(stranger));

    // A type whose copy fails leaves the destination empty. The library's
    // own operations for the id come back afterwards.
    ASSERT_NE(FindCustomDataType(1029123), nullptr);
    const CustomDataType library = *FindCustomDataType(1029123);
    struct Blob {
        int32_t value = 0;
    };
    CustomDataType failing;
    failing.id = 1029123;
    failing.create = []() -> void* { return new Blob; };
    failing.release = [](void* o) { delete static_cast<Blob*>(o); };
    failing.copy = [](const void* s, void* d, TransArray*) -> int32_t {
        if (static_cast<const Blob*>(s)->value < 0) return 0;
        *static_cast<Blob*>(d) = *static_cast<const Blob*>(s);
        return 1;
    };
    failing.compare = [](const void* a, const void* b) -> int32_t {
        return static_cast<const Blob*>(a)->value == static_cast<const Blob*>(b)->value;
    };
    ASSERT_TRUE(RegisterCustomDataType(failing));
    {
        Blob good{4};
        Blob bad{-1};
        GeValue a(1029123, &good);
        EXPECT_EQ(a.GetType(), 1029123);
        GeValue b(1029123, &bad);
        EXPECT_EQ(b.GetType(), 0);
        GeValue c = GeValue::OfType(1029123);
        static_cast<Blob*>(c.GetCustomData(1029123))->value = -3;
        GeValue d;
        EXPECT_FALSE(c.CopyTo(d, nullptr));
        EXPECT_EQ(d.GetType(), 0);
        GeValue e(1029123, &good);
        EXPECT_FALSE(c.CopyTo(e, nullptr));
        EXPECT_EQ(e.GetType(), 0);
        // Without a record, the value does not write.
        const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& f) { EXPECT_FALSE(a.Write(f)); });
    }
    // Values of the type are gone before its operations are taken away.
    CustomDataType none;
    none.id = 1029123;
    ASSERT_TRUE(RegisterCustomDataType(none));
    EXPECT_FALSE(GeValue::OfType(1029123).GetType() != 0);
    ASSERT_TRUE(RegisterCustomDataType(library));
}

// Link values hold their own link: equal when they reach the same element
// (two links without a target too), copied through a fresh clone, and
// empty once the element is gone.
TEST(C4DValueTest, LinkValues)
{
    auto element = std::make_unique<BaseList2D>(5100);
    BaseList2D other(5100);

    GeContainer c;
    ASSERT_NE(c.SetLink(1, element.get()), nullptr);
    ASSERT_NE(c.SetLink(2, &other), nullptr);
    EXPECT_EQ(c.GetLinkedElement(1), element.get());
    EXPECT_EQ(c.GetLinkedElement(2), &other);
    const GeValue& first = c.GetValue(1);
    ASSERT_EQ(first.GetType(), ValueLink);
    EXPECT_FALSE(first.IsEqual(c.GetValue(2)));

    GeValue copy(first);
    EXPECT_NE(copy.GetLink(), first.GetLink());
    EXPECT_EQ(copy.GetLinkedElement(), element.get());
    EXPECT_TRUE(copy.IsEqual(first));
    GeValue onto(c.GetValue(2));
    onto = first;
    EXPECT_EQ(onto.GetLinkedElement(), element.get());
    EXPECT_NE(onto.GetLink(), first.GetLink());

    GeValue emptyA = GeValue::OfType(ValueLink);
    GeValue emptyB = GeValue::OfType(ValueLink);
    ASSERT_EQ(emptyA.GetType(), ValueLink);
    EXPECT_TRUE(emptyA.IsEqual(emptyB));
    EXPECT_EQ(emptyA.GetLinkedElement(), nullptr);

    // SetLink onto a link value copies into the held link.
    GeAliasLink* held = copy.GetLink();
    copy.SetLink(*c.GetValue(2).GetLink());
    EXPECT_EQ(copy.GetLink(), held);
    EXPECT_EQ(copy.GetLinkedElement(), &other);

    element.reset();
    EXPECT_EQ(c.GetLinkedElement(1), nullptr);
    EXPECT_EQ(onto.GetLinkedElement(), nullptr);
    EXPECT_EQ(c.GetLinkedElement(2), &other);
    EXPECT_EQ(GeValue(3).GetLinkedElement(), nullptr);
}

// The records of every kind cut at every byte: each read before the cut
// succeeds, the one across it fails with the file's error set and leaves
// an empty value.
TEST(C4DValueTest, TruncatedRecordsFail)
{
    DateTimeValue when;
    std::vector<GeValue> values;
    values.emplace_back(GeValue(7));
    values.emplace_back(GeValue(BaseTime(1, 3)));
    values.emplace_back(ValByteBlock({1, 2, 3, 4, 5}));
    values.emplace_back(GeValue(Text(u"truncate me")));
    values.emplace_back(ValContainer({{1, 2}, {3, 4}}, 5));
    values.emplace_back(ValFlagPair(1, 2, 1));
    values.emplace_back(GeValue(kDateTimeDataId, &when));
    const std::vector<uint8_t> bytes = WriteToMemory([&](HyperFile& file) {
        for (const GeValue& v : values) v.Write(file);
    });
    const size_t header = WriteToMemory([](HyperFile&) {}).size();
    for (size_t cut = header; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        HyperFile file;
        ASSERT_TRUE(OpenForReading(file, part));
        size_t read = 0;
        GeValue v;
        while (read < values.size() && v.Read(file)) ++read;
        EXPECT_LT(read, values.size()) << "cut at " << cut;
        EXPECT_EQ(v.GetStoredType(), 0) << "cut at " << cut;
        EXPECT_NE(file.GetError(), 0) << "cut at " << cut;
    }
}
