// The FBX core's hot paths, each beside a plain equivalent in the same program
// so that one run gives the ratio:
// - 100 MB of UTF-8 turned into UTF-16 by the library and by glibc's iconv
//   (mostly ASCII names, and text of mostly two- and three-byte characters);
// - 10 M double reads through property handles over 10,000 objects of one
//   class, of a value the class template holds and of a value each object
//   wrote itself, beside 10 M reads of the same values from an unordered_map;
// - property look-up by name beside an unordered_map<std::string> look-up;
// - the sources of one class among 100,000 sources of one property, read one
//   by one with a class query (through the filtered view the property keeps,
//   and with that view built again for every pass), beside a walk over a
//   vector of the same objects asking each the same class question;
// - 10 M time-code splits and compositions at 30 fps with fields and at
//   29.97 fps drop frame, each beside the bare divisions and products of the
//   same rate.

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTimeCode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <iconv.h>

using namespace Tessarine::fbx;

namespace {

constexpr size_t kTextBytes = 100 * 1000 * 1000;

const std::string& Utf8Text(int kind)
{
    static const std::string texts[2] = {
            [] {
                const std::string piece = "Model::Body_042|Lcl Translation caf\xc3\xa9 Skeleton::Hips ";
                std::string text;
                text.reserve(kTextBytes + piece.size());
                while (text.size() < kTextBytes) text += piece;
                return text;
            }(),
            [] {
                const std::string piece = "\xd0\xa1\xd0\xba\xd0\xb5\xd0\xbb\xd0\xb5\xd1\x82 \xe9\xaa\xa8\xe6\x9e\xb6_"
                                          "\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x89 \xf0\x9f\x98\x80 ";
                std::string text;
                text.reserve(kTextBytes + piece.size());
                while (text.size() < kTextBytes) text += piece;
                return text;
            }(),
    };
    return texts[kind];
}

void BM_Utf8ToWide(benchmark::State& state)
{
    const std::string& text = Utf8Text(int(state.range(0)));
    for (auto _ : state) {
        char16_t* wide = nullptr;
        const size_t units = ConvertUtf8ToWide(text.c_str(), &wide);
        benchmark::DoNotOptimize(units);
        MemRelease(wide);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8ToWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IconvUtf8ToWide(benchmark::State& state)
{
    const std::string& text = Utf8Text(int(state.range(0)));
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no iconv converter");
        return;
    }
    for (auto _ : state) {
        const size_t capacity = (text.size() + 1) * 2;
        auto* wide = static_cast<char*>(std::calloc(text.size() + 1, 2));
        char* in = const_cast<char*>(text.c_str());
        size_t inLeft = text.size() + 1;
        char* out = wide;
        size_t outLeft = capacity;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) state.SkipWithError("iconv failed");
        benchmark::DoNotOptimize(wide);
        std::free(wide);
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IconvUtf8ToWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Objects and property handles ---------------------------------------------------------------

constexpr int kObjectCount = 10000;
constexpr int kReadPasses = 1000; // 10 M reads over the objects
constexpr int kSourceCount = 100000;

// The properties of the bench class: names of a transform-like node, so that a look-up by name searches a
// table of a realistic size. Every property holds a double.
constexpr const char* kBenchPropertyNames[] = {
        "Lcl Translation",
        "Lcl Rotation",
        "Lcl Scaling",
        "Visibility",
        "QuaternionInterpolate",
        "RotationOffset",
        "RotationPivot",
        "ScalingOffset",
        "ScalingPivot",
        "TranslationActive",
        "TranslationMin",
        "TranslationMax",
        "RotationOrder",
        "RotationSpaceForLimitOnly",
        "RotationStiffnessX",
        "AxisLen",
        "PreRotation",
        "PostRotation",
        "RotationActive",
        "InheritType",
        "ScalingActive",
        "GeometricTranslation",
        "Show",
        "NegativePercentShapeSupport",
        "DefaultAttributeIndex",
        "Freeze",
        "LODBox",
        "Weight",
        "Speed",
        "Visibility Inheritance",
};
constexpr const char* kInheritedName = "Speed"; // never written on an object: read from the class template
constexpr const char* kLocalName = "Weight";    // written on every object

class BenchWidget : public FbxObject {
public:
    static FbxClassHandle sClassId;
    BenchWidget(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }

    void InitPropertyValues(bool force) override
    {
        FbxObject::InitPropertyValues(force);
        const FbxValueType* number = FbxManager::GetDataTypeFromName("Number");
        double value = 0.25;
        for (const char* name : kBenchPropertyNames) {
            bool found = false;
            FbxObjectProperty property = FbxObjectProperty::Create(this, *number, name, nullptr, true, &found);
            if (force || !found) property.SetDouble(value);
            value += 1.0;
        }
    }
};
FbxClassHandle BenchWidget::sClassId;

// A second class beside the first among the sources of one property.
class BenchGadget : public FbxObject {
public:
    static FbxClassHandle sClassId;
    BenchGadget(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
    FbxClassHandle GetClassId() const override { return sClassId; }
};
FbxClassHandle BenchGadget::sClassId;

// Everything the object cases read, built once by the first case that needs it and destroyed after the run.
struct BenchWorld {
    FbxManager* manager = nullptr;
    std::vector<FbxObject*> objects;
    std::vector<FbxObjectProperty> inherited, local;
    std::vector<const FbxObject*> keys;
    std::unordered_map<const FbxObject*, double> inheritedMap, localMap;
    std::unordered_map<std::string, FbxObjectProperty> nameMap;
    std::vector<std::string> names;
    // 100,000 sources of the parent's root property, the two classes taking turns.
    FbxObject* parent = nullptr;
    std::vector<FbxObject*> sources;
    std::string error;
};

BenchWorld* gWorld = nullptr;

BenchWorld* BuildWorld()
{
    auto* world = new BenchWorld;
    world->manager = FbxManager::Create();
    if (world->manager == nullptr) {
        world->error = "no manager";
        return world;
    }
    FbxManager* manager = world->manager;
    BenchWidget::sClassId =
            manager->RegisterClass("BenchWidget", FbxObject::StaticClassId(), &FbxObject::AllocateObject<BenchWidget>);
    BenchGadget::sClassId =
            manager->RegisterClass("BenchGadget", FbxObject::StaticClassId(), &FbxObject::AllocateObject<BenchGadget>);
    world->objects.reserve(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i) {
        FbxObject* object = manager->CreateObject(BenchWidget::sClassId, "widget");
        if (object == nullptr) {
            world->error = "object not created";
            return world;
        }
        FbxObjectProperty inherited = object->FindProperty(kInheritedName);
        FbxObjectProperty local = object->FindProperty(kLocalName);
        const double value = 1000.0 + i;
        if (!local.SetDouble(value) || !inherited.IsValueInherited() || local.IsValueInherited()) {
            world->error = "values not where they should be";
            return world;
        }
        world->objects.push_back(object);
        world->inherited.push_back(inherited);
        world->local.push_back(local);
        world->keys.push_back(object);
        world->inheritedMap.emplace(object, inherited.GetDouble());
        world->localMap.emplace(object, value);
    }
    for (const char* name : kBenchPropertyNames) {
        world->names.emplace_back(name);
        world->nameMap.emplace(name, world->objects[0]->FindProperty(name));
    }

    world->parent = manager->CreateObject(BenchGadget::sClassId, "parent");
    world->sources.reserve(kSourceCount);
    for (int i = 0; i < kSourceCount; ++i) {
        FbxObject* source = manager->CreateObject(i % 2 == 0 ? BenchWidget::sClassId : BenchGadget::sClassId, "src");
        if (source == nullptr || !world->parent->RootProperty().ConnectSrcObject(source)) {
            world->error = "source not connected";
            return world;
        }
        world->sources.push_back(source);
    }
    return world;
}

const BenchWorld& World(benchmark::State& state)
{
    if (gWorld == nullptr) gWorld = BuildWorld();
    if (!gWorld->error.empty()) state.SkipWithError(gWorld->error.c_str());
    return *gWorld;
}

void DestroyWorld()
{
    if (gWorld == nullptr) return;
    if (gWorld->manager != nullptr) {
        gWorld->manager->UnregisterClass(BenchWidget::sClassId);
        gWorld->manager->UnregisterClass(BenchGadget::sClassId);
        gWorld->manager->Destroy();
    }
    delete gWorld;
    gWorld = nullptr;
}

// Arg 0: the value the class template holds; arg 1: the value each object wrote.
void BM_HandleReadDouble(benchmark::State& state)
{
    const BenchWorld& world = World(state);
    const std::vector<FbxObjectProperty>& handles = state.range(0) == 0 ? world.inherited : world.local;
    for (auto _ : state) {
        double sum = 0.0;
        for (int pass = 0; pass < kReadPasses; ++pass) {
            for (const FbxObjectProperty& handle : handles) sum += handle.GetDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReadPasses * int64_t(handles.size()));
}
BENCHMARK(BM_HandleReadDouble)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapReadDouble(benchmark::State& state)
{
    const BenchWorld& world = World(state);
    const std::unordered_map<const FbxObject*, double>& map = state.range(0) == 0 ? world.inheritedMap : world.localMap;
    for (auto _ : state) {
        double sum = 0.0;
        for (int pass = 0; pass < kReadPasses; ++pass) {
            for (const FbxObject* key : world.keys) sum += map.find(key)->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReadPasses * int64_t(world.keys.size()));
}
BENCHMARK(BM_UnorderedMapReadDouble)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every property of an object found by name, in turn.
void BM_FindPropertyByName(benchmark::State& state)
{
    const BenchWorld& world = World(state);
    const FbxObject* object = world.objects[kObjectCount / 2];
    for (auto _ : state) {
        for (const std::string& name : world.names) {
            FbxObjectProperty property = object->FindProperty(name.c_str());
            benchmark::DoNotOptimize(property);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.names.size()));
}
BENCHMARK(BM_FindPropertyByName);

void BM_UnorderedMapFindByName(benchmark::State& state)
{
    const BenchWorld& world = World(state);
    for (auto _ : state) {
        for (const std::string& name : world.names) {
            auto found = world.nameMap.find(name);
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.names.size()));
}
BENCHMARK(BM_UnorderedMapFindByName);

// The sources of one class read one by one, each read naming the class as a typed read does. Arg 0: the view of
// that class is kept between passes (as it is while the connections do not change); arg 1: it is dropped
// before every pass, so each pass filters the 100,000 sources again.
void BM_GetSrcObjectByClass(benchmark::State& state)
{
    const BenchWorld& world = World(state);
    const FbxObjectProperty& root = world.parent->RootProperty();
    const FbxClassHandle classId = BenchWidget::sClassId;
    const bool cold = state.range(0) != 0;
    int64_t found = 0;
    for (auto _ : state) {
        if (cold) root.ClearConnectionCache();
        const int32_t count = root.GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(classId));
        uintptr_t sum = 0;
        for (int32_t i = 0; i < count; ++i) {
            sum += reinterpret_cast<uintptr_t>(root.GetSrcObjectMatching(FbxObjectQuery::ObjectType(classId), i));
        }
        benchmark::DoNotOptimize(sum);
        found = count;
    }
    if (found != kSourceCount / 2) state.SkipWithError("wrong source count");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSourceCount);
}
BENCHMARK(BM_GetSrcObjectByClass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VectorWalkByClass(benchmark::State& state)
{
    const BenchWorld& world = World(state);
    const FbxClassHandle classId = BenchWidget::sClassId;
    int64_t found = 0;
    for (auto _ : state) {
        uintptr_t sum = 0;
        int64_t count = 0;
        for (FbxObject* source : world.sources) {
            if (source->Is(classId)) {
                sum += reinterpret_cast<uintptr_t>(source);
                ++count;
            }
        }
        benchmark::DoNotOptimize(sum);
        found = count;
    }
    if (found != kSourceCount / 2) state.SkipWithError("wrong source count");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSourceCount);
}
BENCHMARK(BM_VectorWalkByClass)->Unit(benchmark::kMicrosecond);

// ---- Time codes ---------------------------------------------------------------------------------
//
// Two rates: 30 fps with two fields a frame (whole tick lengths) and 29.97 fps drop frame (ten-minute blocks,
// labels skipped). The bare peers compute the same units the way a plain routine would: truncating divisions
// and products, no flooring of negative hours, no range check or saturation, and for drop frame the textbook
// frame-number formulas.

constexpr int64_t kTimeCodeCount = 10000000;
constexpr size_t kTickTableSize = 4096; // fits the first-level cache with its time codes

struct TimeCodeRow {
    int hours, minutes, seconds;
    int64_t frames;
    int fields;
};

// Times from 0 to about 10 hours, at whole and broken frames.
const std::vector<int64_t>& BenchTicks()
{
    static const std::vector<int64_t> ticks = [] {
        std::vector<int64_t> out(kTickTableSize);
        uint64_t x = 88172645463325252ull;
        for (int64_t& t : out) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            t = int64_t(x % uint64_t(10 * kFbxTicksHour));
        }
        return out;
    }();
    return ticks;
}

// The same times as time codes of the rate (arg 0: 30 fps with fields; arg 1: drop frame).
const std::vector<TimeCodeRow>& BenchTimeCodes(bool drop)
{
    static const std::vector<TimeCodeRow> rows[2] = {
            [] {
                std::vector<TimeCodeRow> out;
                for (int64_t t : BenchTicks()) {
                    TimeCodeRow r{};
                    DecomposeTicks30Fields(t, r.hours, r.minutes, r.seconds, r.frames, r.fields);
                    out.push_back(r);
                }
                return out;
            }(),
            [] {
                std::vector<TimeCodeRow> out;
                for (int64_t t : BenchTicks()) {
                    TimeCodeRow r{};
                    DecomposeTicksDropFrame(t, r.hours, r.minutes, r.seconds, r.frames, r.fields);
                    out.push_back(r);
                }
                return out;
            }(),
    };
    return rows[drop ? 1 : 0];
}

template <bool Drop>
int64_t SplitAll(const std::vector<int64_t>& ticks)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < kTimeCodeCount; ++i) {
        int hours, minutes, seconds, fields;
        int64_t frames;
        const int64_t t = ticks[size_t(i) & (kTickTableSize - 1)];
        const int64_t rest = Drop ? DecomposeTicksDropFrame(t, hours, minutes, seconds, frames, fields)
                                  : DecomposeTicks30Fields(t, hours, minutes, seconds, frames, fields);
        sum += hours + minutes + seconds + frames + fields + rest;
    }
    return sum;
}

template <bool Drop>
int64_t BareSplitAll(const std::vector<int64_t>& ticks)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < kTimeCodeCount; ++i) {
        int64_t t = ticks[size_t(i) & (kTickTableSize - 1)];
        if (Drop) {
            int64_t frame = t / kFbxTicksNtscFrame;
            t %= kFbxTicksNtscFrame;
            const int64_t fields = t / kFbxTicksNtscField;
            t %= kFbxTicksNtscField;
            const int64_t blocks = frame / 17982, inBlock = frame % 17982;
            frame += 18 * blocks + (inBlock > 1 ? 2 * ((inBlock - 2) / 1798) : 0);
            const int64_t hours = frame / 108000;
            const int64_t minutes = frame / 1800 % 60;
            const int64_t seconds = frame / 30 % 60;
            sum += hours + minutes + seconds + frame % 30 + fields + t;
        } else {
            const int64_t hours = t / kFbxTicksHour;
            t %= kFbxTicksHour;
            const int64_t minutes = t / kFbxTicksMinute;
            t %= kFbxTicksMinute;
            const int64_t seconds = t / kFbxTicksSecond;
            t %= kFbxTicksSecond;
            const int64_t frames = t / kFbxTicks30Frame;
            t %= kFbxTicks30Frame;
            const int64_t fields = t / kFbxTicks30Field;
            t %= kFbxTicks30Field;
            sum += hours + minutes + seconds + frames + fields + t;
        }
    }
    return sum;
}

template <bool Drop>
int64_t ComposeAll(const std::vector<TimeCodeRow>& rows)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < kTimeCodeCount; ++i) {
        const TimeCodeRow& r = rows[size_t(i) & (kTickTableSize - 1)];
        sum += Drop ? ComposeTicksDropFrame(r.hours, r.minutes, r.seconds, r.frames, r.fields)
                    : ComposeTicks30Fields(r.hours, r.minutes, r.seconds, r.frames, r.fields);
    }
    return sum;
}

template <bool Drop>
int64_t BareComposeAll(const std::vector<TimeCodeRow>& rows)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < kTimeCodeCount; ++i) {
        const TimeCodeRow& r = rows[size_t(i) & (kTickTableSize - 1)];
        if (Drop) {
            const int64_t totalMinutes = int64_t(r.hours) * 60 + r.minutes;
            const int64_t frame =
                    (totalMinutes * 60 + r.seconds) * 30 + r.frames - 2 * (totalMinutes - totalMinutes / 10);
            sum += frame * kFbxTicksNtscFrame + frame * 6 / 10 + r.fields * kFbxTicksNtscField;
        } else {
            sum += ((int64_t(r.hours) * 3600 + r.minutes * 60 + r.seconds) * 60 + r.frames * 2 + r.fields)
                   * kFbxTicks30Field;
        }
    }
    return sum;
}

// Each case: arg 0 for 30 fps with fields, arg 1 for drop frame.
void BM_TimeCodeSplit(benchmark::State& state)
{
    const std::vector<int64_t>& ticks = BenchTicks();
    for (auto _ : state) benchmark::DoNotOptimize(state.range(0) != 0 ? SplitAll<true>(ticks) : SplitAll<false>(ticks));
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimeCodeCount);
}
BENCHMARK(BM_TimeCodeSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareDivisions(benchmark::State& state)
{
    const std::vector<int64_t>& ticks = BenchTicks();
    for (auto _ : state) {
        benchmark::DoNotOptimize(state.range(0) != 0 ? BareSplitAll<true>(ticks) : BareSplitAll<false>(ticks));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimeCodeCount);
}
BENCHMARK(BM_BareDivisions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TimeCodeCompose(benchmark::State& state)
{
    const bool drop = state.range(0) != 0;
    const std::vector<TimeCodeRow>& rows = BenchTimeCodes(drop);
    for (auto _ : state) benchmark::DoNotOptimize(drop ? ComposeAll<true>(rows) : ComposeAll<false>(rows));
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimeCodeCount);
}
BENCHMARK(BM_TimeCodeCompose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareProducts(benchmark::State& state)
{
    const bool drop = state.range(0) != 0;
    const std::vector<TimeCodeRow>& rows = BenchTimeCodes(drop);
    for (auto _ : state) benchmark::DoNotOptimize(drop ? BareComposeAll<true>(rows) : BareComposeAll<false>(rows));
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimeCodeCount);
}
BENCHMARK(BM_BareProducts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

static int RunSuite(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWorld();
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
