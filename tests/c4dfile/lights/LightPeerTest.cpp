// Light class data: the library's lights read by the independent Python
// reader (tests/tools/c4d_lights.py) value by value, older layouts and lower
// levels written there read here, and byte-identical rewrites.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/LightObjectData.h"
#include "sdk/c4dfile/SceneElements.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace C4DElementTest;

namespace
{

const std::string kLtTool = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_lights.py";

void LtSave(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

Bytes LtLoad(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fixture of the Python writer (all written by one run of it).
Bytes LtFixture(const std::string& name)
{
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kLtTool + " write-all " + folder.Disk());
    EXPECT_EQ(status, 0);
    return LtLoad(folder.Disk(name + ".c4d"));
}

std::string LtG(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string LtV(const GeVector& v) { return LtG(v.x) + " " + LtG(v.y) + " " + LtG(v.z); }

// The text the Python dump gives a value of the light.
std::string LtValueText(const GeValue& v)
{
    switch (v.GetType()) {
    case ValueInt32: return std::to_string(v.GetInt32());
    case ValueFloat: return LtG(v.GetFloat());
    case ValueVector: return LtV(v.GetVector());
    default: return "<type " + std::to_string(v.GetType()) + ">";
    }
}

std::string LtEntry(const LensGlowEntry& e)
{
    return LtG(e.first) + " " + LtG(e.second) + " " + LtV(e.colour) + " " + std::to_string(e.code);
}

std::string LtGroup(const LensGlowGroup& g)
{
    std::string s;
    for (int32_t f : g.flags) s += std::to_string(f) + " ";
    for (int32_t v : g.values) s += std::to_string(v) + " ";
    for (double r : g.reals) s += LtG(r) + " ";
    return s + LtV(g.colour) + " " + std::to_string(g.code);
}

LightObjectData* LtData(BaseObject* object)
{
    return object != nullptr ? dynamic_cast<LightObjectData*>(object->GetNodeData()) : nullptr;
}

// The record's parameters in file order, as the Python layout names them.
std::vector<std::pair<std::string, std::string>> LtParameterKinds()
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream lines(TessTest::ShellOutput(kLtTool + " ids"));
    std::string name, kind;
    while (lines >> name >> kind) out.emplace_back(name, kind);
    return out;
}

// Python's dump: per light, its lines keyed by their first word.
std::map<std::string, std::map<std::string, std::string>> LtDump(const Bytes& file, int32_t version = 13000)
{
    TessTest::TempFolder folder;
    LtSave(folder.Disk("lights.c4d"), file);
    std::istringstream lines(
        TessTest::ShellOutput(kLtTool + " dump " + folder.Disk("lights.c4d") + " " + std::to_string(version)));
    std::map<std::string, std::map<std::string, std::string>> out;
    std::string line, current;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "light") {
            current = rest.substr(0, rest.find(' '));
            out[current]["level"] = rest.substr(rest.find('=') + 1);
        } else {
            out[current][key] = rest;
        }
    }
    return out;
}

struct LtLight
{
    const char* name;
    int32_t type;
    int32_t glowPreset;
    int32_t reflexPreset;
};

// Lights of each type, with glow presets of fixed rows, the default branch
// and hand edits (1), and reflex presets of tables, streaks and none.
const LtLight kLtLights[] = {
    {"Omni", 0, 3, 2},     {"Spot", 1, 14, 13}, {"Distant", 2, 23, 14}, {"Parallel", 3, 0, 15},
    {"SpotRound", 4, 2, 16}, {"Area", 5, 24, 9},  {"Tube", 6, -1, 0},     {"Square", 7, 11, 12},
    {"Photo", 8, 1, 1},
};

// Gives every parameter of the record a value of its own (flags alternate
// by position, so swapped neighbours show), then the light's type and
// presets.
void LtFill(LightObjectData& data, const std::vector<std::pair<std::string, std::string>>& kinds, int32_t index,
            const LtLight& light)
{
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string& name = kinds[k].first;
        const std::string& kind = kinds[k].second;
        const int32_t id = std::stoi(name[0] == '!' ? name.substr(1) : name);
        if (id == kLensGlowPreset || id == kLensReflexPreset || id == kLightSizePreset) continue;
        GeValue value;
        if (kind == "real") value = GeValue(0.5 + double(k) * 0.25 + double(index) / 8.0);
        if (kind == "int32") value = GeValue(int32_t(100 + k + 1000 * size_t(index)));
        if (kind == "bool") value = GeValue(int32_t((k + size_t(index)) % 2));
        if (kind == "vector") value = GeValue(GeVector(double(k), double(k) + 0.5, double(index)));
        ASSERT_TRUE(data.SetParameter(ParameterId(id), value)) << name;
    }
    data.SetParameter(ParameterId(kLightType), GeValue(light.type));
    data.SetParameter(ParameterId(kLensGlowPreset), GeValue(light.glowPreset));
    data.SetParameter(ParameterId(kLensReflexPreset), GeValue(light.reflexPreset));
    if (light.glowPreset == 1) {
        // A hand-edited glow block through the glow parameter.
        LensGlowBlock edited = data.lens.glow;
        edited.groups[4].reals[3] = 42.5;
        edited.tail.code = 9;
        data.SetParameter(ParameterId(kLensGlow), GeValue(kLensGlowDataId, &edited));
    }
}

void LtFillList(RootObject& list)
{
    const auto kinds = LtParameterKinds();
    ASSERT_FALSE(kinds.empty());
    int32_t index = 0;
    for (const LtLight& light : kLtLights) {
        BaseObject* object = AllocObject(5102);
        ASSERT_NE(LtData(object), nullptr);
        object->SetName(GeString(light.name, EncodingCodePage));
        list.InsertLast(object);
        LtFill(*LtData(object), kinds, index++, light);
    }
}

} // namespace

TEST(C4DLightPeer, LibraryLightsReadInPython)
{
    RootObject list;
    LtFillList(list);
    const auto kinds = LtParameterKinds();
    const auto dump = LtDump(WriteInChunk(list));
    ASSERT_EQ(dump.size(), std::size(kLtLights)) << "Python could not read every light";

    for (BaseObject* object = list.GetFirstObject(); object != nullptr; object = object->GetNextObject()) {
        std::string name;
        for (int32_t i = 0; i < object->GetName().GetLength(); ++i) name += char(object->GetName().GetChar(i));
        SCOPED_TRACE(name);
        ASSERT_EQ(dump.count(name), 1u);
        const auto& lines = dump.at(name);
        LightObjectData& data = *LtData(object);
        EXPECT_EQ(lines.at("level"), "6");
        // Every parameter as the light answers it (the negated flags as
        // stored).
        for (const auto& entry : kinds) {
            const std::string& parameter = entry.first;
            const bool negated = parameter[0] == '!';
            GeValue value;
            ASSERT_TRUE(data.GetParameter(ParameterId(std::stoi(negated ? parameter.substr(1) : parameter)), value));
            if (negated) value = GeValue(int32_t(value.GetInt32() == 0 ? 1 : 0));
            ASSERT_EQ(lines.count(parameter), 1u) << parameter;
            EXPECT_EQ(lines.at(parameter), LtValueText(value)) << parameter;
        }
        // The reflex table's active entries and the whole glow block.
        ASSERT_EQ(lines.at("reflexCount"), std::to_string(data.lens.reflexCount));
        for (int32_t i = 0; i < data.lens.reflexCount; ++i) {
            const LensReflex& r = data.lens.reflexes[i];
            EXPECT_EQ(lines.at("reflex" + std::to_string(i)),
                      LtG(r.position) + " " + LtG(r.size) + " " + LtV(r.colour) + " " + std::to_string(r.shape));
        }
        EXPECT_EQ(lines.count("reflex" + std::to_string(data.lens.reflexCount)), 0u);
        EXPECT_EQ(lines.at("glowC"), LtEntry(data.lens.glow.tail));
        for (int32_t i = 0; i < LensGlowBlock::kEntries; ++i) {
            EXPECT_EQ(lines.at("glowB" + std::to_string(i)), LtGroup(data.lens.glow.groups[i]));
            EXPECT_EQ(lines.at("glowA" + std::to_string(i)), LtEntry(data.lens.glow.entries[i]));
        }
        EXPECT_EQ(lines.at("profile"), "0");
    }
}

TEST(C4DLightPeer, WriteReadWriteIsByteIdentical)
{
    RootObject list;
    LtFillList(list);
    // 50004 is written but never read back: the lights carry the value a
    // reader keeps.
    for (BaseObject* o = list.GetFirstObject(); o != nullptr; o = o->GetNextObject()) LtData(o)->p50004 = 100.0;
    const Bytes written = WriteInChunk(list);
    ASSERT_FALSE(written.empty());

    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, written), 0);
    EXPECT_EQ(WriteInChunk(back), written);

    BaseObject* a = list.GetFirstObject();
    BaseObject* b = back.GetFirstObject();
    for (; a != nullptr && b != nullptr; a = a->GetNextObject(), b = b->GetNextObject()) {
        const LightObjectData& x = *LtData(a);
        const LightObjectData& y = *LtData(b);
        EXPECT_TRUE(IsEqual(x.color, y.color));
        EXPECT_EQ(x.lightType, y.lightType);
        EXPECT_EQ(x.lens.glowPreset, y.lens.glowPreset);
        EXPECT_EQ(x.lens.reflexPreset, y.lens.reflexPreset);
        EXPECT_EQ(x.lens.reflexCount, y.lens.reflexCount);
        EXPECT_TRUE(LensGlowBlock::IsEqual(x.lens.glow, y.lens.glow));
        EXPECT_EQ(y.GetIesProfile(), nullptr);
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);

    // A flag given as 5 comes back as 1; 50004 keeps the reader's value.
    LightObjectData& first = *LtData(list.GetFirstObject());
    first.SetParameter(ParameterId(90006), GeValue(int32_t(5)));
    first.SetParameter(ParameterId(50004), GeValue(7.0));
    RootObject again;
    ASSERT_EQ(ReadFromChunk(again, WriteInChunk(list)), 0);
    const LightObjectData& firstBack = *LtData(again.GetFirstObject());
    EXPECT_EQ(firstBack.p90006, 1);
    EXPECT_EQ(firstBack.p50004, 100.0);
}

// Layouts the library never writes: files before 7500 with the glow values
// around the reflex entries, files before 9420 with the old colours and
// factors, records of lower levels, and more reflexes than slots.
TEST(C4DLightPeer, PythonOlderLayoutsReadHere)
{
    struct Case
    {
        const char* fixture;
        int32_t version;
        double brightness; // after the old factor M
        double p70019;
        double p70027;
        GeVector p70028;
        GeVector p60009;   // level 2
        int32_t p91002;    // level 3
        int32_t p90033;    // level 4
        int32_t sizePreset; // level 5, from 7500
        int32_t samples;   // container 100006, -1 when absent
        int32_t reflexes;
    };
    const GeVector wide(100.0, 100.0, 100.0);
    const GeVector given(4.0, 5.0, 6.0);
    const GeVector white(0.5, 2.0, 1.0);
    const Case cases[] = {
        // Converted (M = 2, V = 0.3, 90019 set); before 7500 the colour 70028
        // carries its scale, the record ends after level 3.
        {"legacy7000", 7000, 1.5, 0.5, 2.0, GeVector(0.25, 1.0, 0.5), given, 77, 0, 0, 30, 2},
        {"old9000", 9000, 1.5, 0.5, 250.0, white, given, 77, 1, 4, 30, 2},
        // M = 0: brightness 0, 70019 kept; from 9420 never converted.
        {"factor0", 9000, 0.0, 3.0, 250.0, white, given, 77, 1, 4, 30, 2},
        {"factor9420", 9420, 0.75, 3.0, 250.0, white, given, 77, 1, 4, -1, 2},
        {"level0", 13000, 0.75, 3.0, 250.0, white, wide, 10000, 0, 0, -1, 2},
        {"level2", 13000, 0.75, 3.0, 250.0, white, given, 10000, 0, 0, -1, 2},
        {"level5", 13000, 0.75, 3.0, 250.0, white, given, 77, 1, 4, -1, 2},
        // 45 stored entries: 40 kept, the rest read and dropped.
        {"excess", 13000, 0.75, 3.0, 250.0, white, given, 77, 1, 4, -1, 40},
    };
    // Every light read is written again in today's layout, which the Python
    // reader takes (all in one list, read there at once).
    RootObject rewritten;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, LtFixture(c.fixture), c.version), 0);
        BaseObject* object = list.GetFirstObject();
        ASSERT_NE(LtData(object), nullptr);
        const LightObjectData& d = *LtData(object);
        EXPECT_EQ(d.brightness, c.brightness);
        EXPECT_EQ(d.p70019, c.p70019);
        EXPECT_EQ(d.p70027, c.p70027);
        EXPECT_TRUE(IsEqual(d.p70028, c.p70028)) << LtV(d.p70028);
        EXPECT_TRUE(IsEqual(d.p60009, c.p60009)) << LtV(d.p60009);
        EXPECT_EQ(d.p91002, c.p91002);
        EXPECT_EQ(d.p90033, c.p90033);
        EXPECT_EQ(d.sizePreset, c.sizePreset);
        const GeContainer& data = object->GetDataContainer();
        EXPECT_EQ(data.GetIndex(100006) >= 0 ? data.GetInt32(100006) : -1, c.samples);
        // Everything before and after the glow values and reflexes landed.
        EXPECT_TRUE(IsEqual(d.color, GeVector(0.2, 0.4, 0.6)));
        EXPECT_EQ(d.lightType, 3);
        EXPECT_EQ(d.lens.reflexCount, c.reflexes);
        EXPECT_EQ(d.lens.reflexes[1].shape, c.reflexes == 2 ? 9 : 1);
        EXPECT_EQ(d.lens.reflexes[c.reflexes - 1].position, c.reflexes == 2 ? 0.75 : 39.0 / 50.0);
        EXPECT_EQ(d.lens.glow.tail.first, 3.5);
        EXPECT_EQ(d.lens.glow.groups[3].values[0], 63);
        EXPECT_EQ(d.lens.glow.entries[4].code, 34);
        if (c.version >= 7500) {
            EXPECT_EQ(d.p50000, 0.125);
        }
        EXPECT_EQ(d.GetIesProfile(), nullptr);
        if (c.version < 9420) {
            EXPECT_EQ(d.p70000, 1);
        }
        rewritten.InsertLast(object);
    }
    const auto again = LtDump(WriteInChunk(rewritten));
    ASSERT_EQ(again.size(), std::size(cases));
    for (BaseObject* o = rewritten.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        std::string name;
        for (int32_t i = 0; i < o->GetName().GetLength(); ++i) name += char(o->GetName().GetChar(i));
        SCOPED_TRACE(name);
        ASSERT_EQ(again.count(name), 1u);
        EXPECT_EQ(again.at(name).at("90001"), LtG(LtData(o)->brightness));
        EXPECT_EQ(again.at(name).at("reflexCount"), std::to_string(LtData(o)->lens.reflexCount));
        EXPECT_EQ(again.at(name).at("level"), "6");
    }
}
