// Lens effects of lights: reflex presets (fixed tables, the seeded streaks
// against the Python sequence), glow presets and their telling rows, the
// glow block as custom data, the light's parameters and set rules, copies,
// and damaged reflex counts.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/LensEffects.h"
#include "sdk/c4dfile/LightObjectData.h"
#include "sdk/c4dfile/SceneElements.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace C4DElementTest;

namespace
{

// Seventeen significant digits identify a double uniquely, so two finite values with equal text
// are equal to the last bit: 0.1 becomes 0.10000000000000001. The longest such text, sign and
// exponent included, fits well within 40 characters.
std::string LpG(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Compares with == and no tolerance, so a table value has to be the very double that the literal
// in the test gives.
bool LpSameVector(const GeVector& v, double x, double y, double z) { return v.x == x && v.y == y && v.z == z; }

// Uses EXPECT throughout, so one call reports every field that differs. The colour is printed by
// hand because the check on IsEqual would only show "false". Failures point into this helper, so
// loops need a trace to tell which entry failed.
void LpExpectReflex(const LensReflex& r, double position, double size, GeVector colour, int32_t shape)
{
    EXPECT_EQ(r.position, position);
    EXPECT_EQ(r.size, size);
    EXPECT_TRUE(IsEqual(r.colour, colour)) << LpG(r.colour.x) << " " << LpG(r.colour.y) << " " << LpG(r.colour.z);
    EXPECT_EQ(r.shape, shape);
}

void LpExpectEntry(const LensGlowEntry& e, double first, double second, GeVector colour, int32_t code)
{
    EXPECT_EQ(e.first, first);
    EXPECT_EQ(e.second, second);
    EXPECT_TRUE(IsEqual(e.colour, colour));
    EXPECT_EQ(e.code, code);
}

// The caller owns the object and has to keep it alive while using the reference that LpData takes
// from it.
std::unique_ptr<BaseObject> LpLight()
{
    return std::unique_ptr<BaseObject>(AllocObject(5102));
}

// Precondition: the object carries LightObjectData. The result of the cast is dereferenced
// directly, so tests check the object for null first where that matters.
LightObjectData& LpData(BaseObject& object) { return *dynamic_cast<LightObjectData*>(object.GetNodeData()); }

// A sub of 0 means a path of one level; any other value is appended as a second level, such as
// 1000 for the first component of a vector. ASSERT cannot be used in a function that returns a
// value, so a refused id is reported and the default GeValue comes back.
GeValue LpGet(PrivateChunk& element, int32_t id, int32_t sub = 0)
{
    ParameterId path(id);
    if (sub != 0) path.Append(ParameterLevel{sub, 0, 0});
    GeValue out;
    EXPECT_TRUE(element.GetParameter(path, out)) << id;
    return out;
}

// Leaves the verdict to the caller, unlike LpGet, so a test can stop with ASSERT_TRUE where later
// checks depend on the set.
bool LpSet(PrivateChunk& element, int32_t id, const GeValue& value, int32_t sub = 0)
{
    ParameterId path(id);
    if (sub != 0) path.Append(ParameterLevel{sub, 0, 0});
    return element.SetParameter(path, value);
}

} // namespace

TEST(C4DLensPresets, ReflexPresetTables)
{
    struct Case
    {
        int32_t code;
        int32_t count;
        // The lowest and highest position found in the table, not those of its first and last
        // entry; the order within a table is not covered by them.
        double from;
        double to;
    };
    const Case cases[] = {{2, 14, -0.2, 1.0},  {3, 12, -0.2, 1.0},  {4, 14, -0.5, 1.06}, {5, 16, -0.6, 1.22},
                          {6, 9, 0.0, 0.9},    {7, 9, 0.0, 0.93},   {8, 19, -0.1, 0.92}, {9, 6, 0.0, 1.0},
                          {10, 12, -0.2, 1.3}, {11, 13, -0.2, 1.0}, {12, 12, -0.2, 1.3}, {13, 5, 0.2, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LensEffects lens;
        lens.ApplyReflexPreset(c.code);
        ASSERT_EQ(lens.reflexCount, c.count);
        // Both start beyond every position in the cases (-0.6 to 1.3), so the first entry replaces
        // them both.
        double low = 10.0, high = -10.0;
        for (int32_t i = 0; i < c.count; ++i) {
            low = std::min(low, lens.reflexes[i].position);
            high = std::max(high, lens.reflexes[i].position);
            EXPECT_GE(lens.reflexes[i].shape, 0);
            EXPECT_LE(lens.reflexes[i].shape, 12);
        }
        // Exact comparison works here because min and max pick a stored value and calculate
        // nothing.
        EXPECT_EQ(low, c.from);
        EXPECT_EQ(high, c.to);
        // The slots after the table are reset.
        for (int32_t i = c.count; i < LensEffects::kReflexSlots; ++i)
            LpExpectReflex(lens.reflexes[i], 0.0, 0.2, GeVector(1, 1, 1), 0);
    }

    // No preset is applied to this one yet, so the next checks see what the constructor leaves.
    LensEffects lens;
    // The default table (also the content after construction).
    LpExpectReflex(lens.reflexes[0], -0.2, 0.03, GeVector(0.18, 0.18, 0.18), 1);
    LpExpectReflex(lens.reflexes[2], 0.13, 0.018, GeVector(0, 0.0256, 0.0768), 3);
    LpExpectReflex(lens.reflexes[10], 0.6, 0.033, GeVector(0, 0.27, 0.48), 4);
    LpExpectReflex(lens.reflexes[13], 1.0, 0.206, GeVector(0.2, 0.2, 0.2), 11);

    // From here one object takes several presets in turn, so each table also has to overwrite what
    // the previous one left in the slots checked.
    lens.ApplyReflexPreset(13);
    // The positions have to be these literals. Calculating the third as 3 * 0.2 would give
    // 0.6000000000000001 and fail the exact comparison.
    const double positions13[] = {0.2, 0.4, 0.6, 0.8, 1.0};
    for (int32_t i = 0; i < 5; ++i) LpExpectReflex(lens.reflexes[i], positions13[i], 0.06, GeVector(0.5, 0, 0.5), 4);

    lens.ApplyReflexPreset(9);
    const int32_t shapes9[] = {12, 12, 9, 9, 1, 1};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(lens.reflexes[i].shape, shapes9[i]);

    lens.ApplyReflexPreset(11);
    for (int32_t i = 0; i < 13; ++i) EXPECT_TRUE(LpSameVector(lens.reflexes[i].colour, 0.129, 0.071, 0.06));

    // Presets 10 and 12 share positions, sizes and colours and differ only in shape, so both are
    // held at once and compared entry by entry. Twelve uses shape 4 throughout; ten has 3 at index
    // 4, 4 at indices 5, 6 and 9, and 7 elsewhere.
    LensEffects twelve;
    twelve.ApplyReflexPreset(12);
    lens.ApplyReflexPreset(10);
    for (int32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(twelve.reflexes[i].shape, 4);
        EXPECT_EQ(lens.reflexes[i].position, twelve.reflexes[i].position);
        EXPECT_EQ(lens.reflexes[i].size, twelve.reflexes[i].size);
        EXPECT_TRUE(IsEqual(lens.reflexes[i].colour, twelve.reflexes[i].colour));
        EXPECT_EQ(lens.reflexes[i].shape, i == 4 ? 3 : (i == 5 || i == 6 || i == 9) ? 4 : 7);
    }
}

// Presets 14 to 16 against the Python implementation of the same seeded
// sequence, to the last bit.
TEST(C4DLensPresets, StreaksFollowTheSeededSequence)
{
    double firstPositions[3] = {};
    // The script runs once and its output is read straight through: 40 lines for variant 0, then
    // 40 for 1 and 40 for 2. The loops below have to keep that order.
    std::istringstream lines(
            TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_lights.py streaks"));
    for (int32_t variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        LensEffects lens;
        lens.ApplyReflexPreset(14 + variant);
        ASSERT_EQ(lens.reflexCount, 40);
        for (int32_t i = 0; i < 40; ++i) {
            std::string line;
            // Stops at the first missing line, so a script that printed nothing shows as a missing
            // entry 0 and not as a run of text mismatches.
            ASSERT_TRUE(std::getline(lines, line)) << "entry " << i;
            const LensReflex& r = lens.reflexes[i];
            // One line holds variant, position, size, three colour components and shape, separated
            // by single blanks. The Python side has to print its numbers with the same 17 digits,
            // since the texts are compared and not the values.
            EXPECT_EQ(line, std::to_string(variant) + " " + LpG(r.position) + " " + LpG(r.size) + " " +
                                LpG(r.colour.x) + " " + LpG(r.colour.y) + " " + LpG(r.colour.z) + " " +
                                std::to_string(r.shape))
                << "entry " << i;
        }
        firstPositions[variant] = lens.reflexes[0].position;
        // Twice the same entries.
        LensEffects again;
        // Applying the preset a second time has to start the sequence afresh. If it went on from
        // where the first call stopped, the last entry would be the one furthest from the expected
        // draws, so that one is compared, byte by byte.
        again.ApplyReflexPreset(14 + variant);
        EXPECT_EQ(std::memcmp(&again.reflexes[39].colour, &lens.reflexes[39].colour, sizeof(GeVector)), 0);
    }
    EXPECT_EQ(firstPositions[0], firstPositions[1]);
    EXPECT_EQ(firstPositions[1], firstPositions[2]);

    // The streak maker on its own: more than 150 asked gives 150.
    std::unique_ptr<LensReflex[]> slots(new LensReflex[150]);
    // Receives the number of entries made, which can be lower than the number asked for.
    int32_t count = 0;
    // The array has exactly 150 slots, so the limit is also what keeps a request for 400 from
    // writing past its end.
    MakeReflexStreaks(slots.get(), 2, &count, 400);
    EXPECT_EQ(count, 150);
    EXPECT_EQ(slots[149].shape, 4);
}

// Preset number 1 marks hand edits: never applied. A preset is applied only
// when the number changes.
TEST(C4DLensPresets, PresetNumberRules)
{
    auto object = LpLight();
    ASSERT_NE(object, nullptr);
    LightObjectData& light = LpData(*object);
    // A new light has 14 active reflexes although its preset number is 0. Setting 0 after another
    // number gives 0 active reflexes, so the number alone does not tell the count.
    EXPECT_EQ(light.lens.reflexCount, 14);
    EXPECT_EQ(LpGet(light, kLensReflexPreset).GetInt32(), 0);
    EXPECT_EQ(LpGet(light, kLensGlowPreset).GetInt32(), 0);

    // The steps run in order on one light, so each row builds on the state the row before it left;
    // moving a row changes what the next ones should expect.
    struct Step
    {
        int32_t id;
        int32_t value;
        bool editBefore;   // change the first reflex / glow entry before the set
        // Looked at only when editBefore is set.
        bool editSurvives; // the edit is still there after it
        // Checked after the glow steps too: they have to leave the reflexes alone, so the 14 from
        // reflex preset 2 stays to the end.
        int32_t reflexCount;
    };
    const Step steps[] = {
        {kLensReflexPreset, 1, true, true, 14},    // 1: never applied
        {kLensReflexPreset, 13, true, false, 5},   // a new number: applied
        {kLensReflexPreset, 13, true, true, 5},    // the same number again: not applied
        {kLensReflexPreset, 0, false, false, 0},   // 0: the default entries, none active
        {kLensReflexPreset, 17, false, false, 0},  // no such preset: as 0
        {kLensReflexPreset, -3, false, false, 0},
        {kLensReflexPreset, 2, true, false, 14},
        {kLensGlowPreset, 1, true, true, 14},
        {kLensGlowPreset, 14, true, false, 14},
        {kLensGlowPreset, 14, true, true, 14},
        {kLensGlowPreset, 2, true, false, 14},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " := " + std::to_string(s.value));
        if (s.editBefore) {
            // Both edits go straight into the members, so the stored preset number stays as the
            // previous step left it, which the rows repeating a number rely on. The presets
            // applied after an edit do not produce 9.0 themselves, so finding it means that the
            // edit survived.
            light.lens.reflexes[0].size = 9.0;
            light.lens.glow.entries[0].second = 9.0;
        }
        ASSERT_TRUE(LpSet(light, s.id, GeValue(s.value)));
        // The number is stored as given even when no table belongs to it: 17 and -3 read back
        // unchanged.
        EXPECT_EQ(LpGet(light, s.id).GetInt32(), s.value);
        EXPECT_EQ(light.lens.reflexCount, s.reflexCount);
        const double edited = s.id == kLensReflexPreset ? light.lens.reflexes[0].size : light.lens.glow.entries[0].second;
        if (s.editBefore) {
            EXPECT_EQ(edited == 9.0, s.editSurvives);
        }
    }
    // Code 0 and the codes without a table keep the 14 default entries.
    light.lens.ApplyReflexPreset(0);
    // The slots hold the default table while none of them is active: slot 13 has shape 11 again,
    // as after construction.
    EXPECT_EQ(light.lens.reflexes[13].shape, 11);
    EXPECT_EQ(light.lens.reflexCount, 0);
    // Id 80013 is not a lens parameter.
    GeValue out;
    EXPECT_FALSE(light.GetParameter(ParameterId(80013), out));
    EXPECT_FALSE(light.SetParameter(ParameterId(80013), GeValue(int32_t(1))));
}

// The telling rows of the glow presets; every other value is ours.
TEST(C4DLensPresets, GlowPresetRows)
{
    const GeVector white(1, 1, 1);
    const CustomDataType* type = FindCustomDataType(kLensGlowDataId);
    ASSERT_NE(type, nullptr);

    // A new record: zero vectors, then preset 2.
    auto* fresh = static_cast<LensGlowBlock*>(type->create());
    ASSERT_NE(fresh, nullptr);
    LensGlowBlock byHand;
    // Kept as the reference for the default branch at the end of this test, where -1 and 24 have
    // to give the same record.
    LensGlowBlock::ApplyPreset(byHand, 2);
    EXPECT_TRUE(LensGlowBlock::IsEqual(*fresh, byHand));
    // The record came from the type's create, so it goes back through the type's release and not
    // through delete.
    type->release(fresh);

    // Base settings (preset 0).
    LensGlowBlock block;
    LensGlowBlock::ApplyPreset(block, 0);
    LpExpectEntry(block.tail, 0.1, 1.0, white, 0);
    LpExpectEntry(block.entries[0], 0.15, 1.0, white, 0);
    // A reference into the block, not a copy: its checks have to come before the next preset is
    // applied.
    const LensGlowGroup& b0 = block.groups[0];
    EXPECT_EQ(b0.flags[0], 1);
    EXPECT_EQ(b0.flags[1], 1);
    EXPECT_EQ(b0.flags[2], 0);
    EXPECT_EQ(b0.values[0], 50);
    EXPECT_EQ(b0.values[1], 0);
    const double reals[5] = {0.3, 1.0, 0.5, 0.01, 0.0};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(b0.reals[i], reals[i]);
    EXPECT_TRUE(LpSameVector(b0.colour, 0.05, 0.05, 0.05));
    EXPECT_EQ(b0.code, 0);

    // Preset 1 changes nothing, whatever the record holds.
    LensGlowBlock odd = block;
    // The base settings hold 0.0 here, so a preset that quietly reset the record would be noticed.
    odd.groups[2].reals[4] = -7.0;
    LensGlowBlock unchanged = odd;
    LensGlowBlock::ApplyPreset(unchanged, 1);
    EXPECT_TRUE(LensGlowBlock::IsEqual(unchanged, odd));

    // Presets 3, 14 and 23 are applied over the same record, so a value that a preset fails to set
    // shows up as a leftover from the one before.
    LensGlowBlock::ApplyPreset(block, 3);
    EXPECT_EQ(block.entries[0].first, 0.2);
    EXPECT_TRUE(LpSameVector(block.entries[0].colour, 0.15, 0.15, 0.15));
    EXPECT_EQ(block.entries[0].code, 2);
    EXPECT_EQ(block.entries[1].code, 4);
    EXPECT_TRUE(LpSameVector(block.tail.colour, 0.4, 0, 0));
    EXPECT_EQ(block.tail.code, 1);

    LensGlowBlock::ApplyPreset(block, 14);
    LpExpectEntry(block.entries[0], 0.1, 1.0, GeVector(0.36, 0.36, 0.36), 1);
    EXPECT_TRUE(LpSameVector(block.entries[1].colour, 0.3, 0.3, 0.3));
    EXPECT_EQ(block.entries[1].code, 3);
    // Both flags were 1 in the base settings, so this preset has to write the zeros.
    EXPECT_EQ(block.groups[0].flags[0], 0);
    EXPECT_EQ(block.groups[0].flags[1], 0);
    EXPECT_EQ(block.groups[0].values[0], 50);
    EXPECT_EQ(block.groups[0].values[1], 12);
    EXPECT_EQ(block.groups[0].reals[2], 0.7);
    EXPECT_TRUE(LpSameVector(block.groups[0].colour, 0.09, 0.09, 0.09));
    EXPECT_EQ(block.groups[0].code, 1);

    LensGlowBlock::ApplyPreset(block, 23);
    EXPECT_EQ(block.entries[0].second, 2.0);
    EXPECT_EQ(block.entries[0].code, 4);

    // The default branch: 24 and -1 alike (and 2).
    LensGlowBlock minus, above;
    // These two and byHand all start from a default-constructed block, so the comparisons are not
    // disturbed by values left from another preset.
    LensGlowBlock::ApplyPreset(minus, -1);
    LensGlowBlock::ApplyPreset(above, 24);
    EXPECT_TRUE(LensGlowBlock::IsEqual(minus, above));
    EXPECT_TRUE(LensGlowBlock::IsEqual(minus, byHand));
    LpExpectEntry(above.entries[0], 0.15, 1.0, white, 1);
    EXPECT_EQ(above.entries[1].first, 0.18);
    EXPECT_TRUE(LpSameVector(above.entries[1].colour, 0.3, 0, 0));
    EXPECT_EQ(above.entries[1].code, 3);
    EXPECT_TRUE(LpSameVector(above.tail.colour, 0.25, 0, 0));
    EXPECT_EQ(above.tail.code, 1);
}

// The glow parameter (80016) travels as custom data 1000997, which also
// writes and reads as a container value.
TEST(C4DLensPresets, GlowBlockAsCustomData)
{
    auto object = LpLight();
    LightObjectData& light = LpData(*object);
    // Changes the block only; the light's preset number is a separate member and is not touched by
    // this call.
    LensGlowBlock::ApplyPreset(light.lens.glow, 14);
    const GeValue got = LpGet(light, kLensGlow);
    ASSERT_EQ(got.GetType(), kLensGlowDataId);
    const auto* block = static_cast<const LensGlowBlock*>(got.GetCustomData(kLensGlowDataId));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(LensGlowBlock::IsEqual(*block, light.lens.glow));

    // Another type: the block stays, the preset number becomes 1.
    LensGlowBlock before = light.lens.glow;
    // Set by hand so that the change to 1 can be seen.
    light.lens.glowPreset = 14;
    // The set reports success although an integer is no glow block, so the return value does not
    // tell whether the block was taken.
    EXPECT_TRUE(LpSet(light, kLensGlow, GeValue(int32_t(3))));
    EXPECT_TRUE(LensGlowBlock::IsEqual(light.lens.glow, before));
    EXPECT_EQ(light.lens.glowPreset, 1);
    // A block: copied in.
    LensGlowBlock edited = before;
    edited.groups[3].colour = GeVector(0.5, 0.25, 0.125);
    EXPECT_TRUE(LpSet(light, kLensGlow, GeValue(kLensGlowDataId, &edited)));
    EXPECT_TRUE(LensGlowBlock::IsEqual(light.lens.glow, edited));

    // In a container through a file, and compared by the type's compare.
    GeContainer container;
    container.SetValue(7, GeValue(kLensGlowDataId, &edited));
    // Sits behind the glow record as a marker: a reader that took too few or too many bytes for
    // the record would not find 99 here.
    container.SetInt32(8, 99);
    const Bytes bytes = WriteFile([&](HyperFile& file) { file.WriteContainer(container); });
    ASSERT_FALSE(bytes.empty());
    HyperFile file;
    ASSERT_TRUE(OpenRead(file, bytes));
    GeContainer back;
    ASSERT_TRUE(file.ReadContainer(back, true));
    EXPECT_TRUE(back.GetValue(7).IsEqual(container.GetValue(7)));
    EXPECT_EQ(back.GetInt32(8), 99) << "the value after the record is found";
    const auto* read = static_cast<const LensGlowBlock*>(back.GetCustomData(7, kLensGlowDataId));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(LensGlowBlock::IsEqual(*read, edited));
    // The two blocks differ only in the colour of group 3, so this fails if the comparison stops
    // at the type or at the first values.
    EXPECT_FALSE(back.GetValue(7).IsEqual(GeValue(kLensGlowDataId, &before)));

    const CustomDataType* type = FindCustomDataType(kLensGlowDataId);
    ASSERT_NE(type, nullptr);
    // The copy callback answers 0 when there is no destination.
    EXPECT_EQ(type->copy(nullptr, &edited, nullptr), 0);
    EXPECT_EQ(CustomDataLevel(kLensGlowDataId), 0);
}

TEST(C4DLightParameters, AnswersAndSetRules)
{
    auto object = LpLight();
    ASSERT_NE(object, nullptr);
    LightObjectData& light = LpData(*object);
    // The container belongs to the object, not to the light data. Several sets below write into
    // it, so results are checked in both places.
    GeContainer& data = object->GetDataContainer();

    // A new light.
    EXPECT_EQ(LpGet(light, kLightOuterAngle).GetFloat(), 0.5235987755982988);
    EXPECT_EQ(LpGet(light, kLightWidth).GetFloat(), 200.0);
    EXPECT_EQ(LpGet(light, kLightNegated18).GetInt32(), 1);
    EXPECT_EQ(LpGet(light, kLightNegated19).GetInt32(), 1);
    EXPECT_TRUE(IsEqual(LpGet(light, kLightColor).GetVector(), GeVector(1, 1, 1)));

    // Size presets.
    ASSERT_TRUE(LpSet(light, kLightSizePreset, GeValue(int32_t(3))));
    EXPECT_EQ(light.sizeX, 1000);
    EXPECT_EQ(light.sizeY, 1000);
    // Preset 8 stands for sizes set by hand: it keeps the current 1000 by 1000.
    ASSERT_TRUE(LpSet(light, kLightSizePreset, GeValue(int32_t(8))));
    EXPECT_EQ(light.sizeX, 1000);
    EXPECT_EQ(light.sizePreset, 8);
    // Moves the number away from 8 first, so that the return to 8 caused by setting a single size
    // can be seen.
    ASSERT_TRUE(LpSet(light, kLightSizePreset, GeValue(int32_t(0))));
    ASSERT_TRUE(LpSet(light, kLightSizeY, GeValue(int32_t(321))));
    EXPECT_EQ(light.sizePreset, 8);
    EXPECT_EQ(LpGet(light, kLightSizeY).GetInt32(), 321);

    // The width sets half of itself, never 0.00001 or less.
    struct Width
    {
        double set;
        double half;
    };
    // A half that is not above 0.00001 becomes 0.00001: a width of -4.0 would give -2.0 and is
    // raised, while 3.0 gives 1.5. The first case lands exactly on the limit.
    for (const Width& w : {Width{0.00002, 0.00001}, Width{0.0, 0.00001}, Width{-4.0, 0.00001}, Width{3.0, 1.5}}) {
        ASSERT_TRUE(LpSet(light, kLightWidth, GeValue(w.set)));
        EXPECT_EQ(light.halfWidth, w.half) << w.set;
    }

    // 90013 rescales the other two sizes in the container.
    light.halfWidth = 100.0;
    // The factor is new half over old half, 50 / 100 = 0.5, so 40 becomes 20 and 60 becomes 30.
    data.SetFloat(kLightSizeY2, 40.0);
    data.SetFloat(kLightSizeZ2, 60.0);
    ASSERT_TRUE(LpSet(light, kLightHalfWidth, GeValue(50.0)));
    EXPECT_EQ(data.GetFloat(kLightSizeY2), 20.0);
    EXPECT_EQ(data.GetFloat(kLightSizeZ2), 30.0);
    // With an old half of 0 there is no factor to scale by; both sizes then become twice the new
    // half, 2 * 7 = 14.
    light.halfWidth = 0.0;
    ASSERT_TRUE(LpSet(light, kLightHalfWidth, GeValue(7.0)));
    EXPECT_EQ(data.GetFloat(kLightSizeY2), 14.0);
    EXPECT_EQ(data.GetFloat(kLightSizeZ2), 14.0);

    // Vector components by the second level.
    ASSERT_TRUE(LpSet(light, kLightColor, GeValue(0.5), 1000));
    EXPECT_TRUE(IsEqual(light.color, GeVector(0.5, 1, 1)));
    ASSERT_TRUE(LpSet(light, 60007, GeValue(0.25), 1002));
    EXPECT_TRUE(IsEqual(light.p60007, GeVector(1, 0, 0.25)));
    EXPECT_EQ(LpGet(light, 60007, 1002).GetFloat(), 0.25);
    // 1005 names no component: the set still reports success but the colour stays as it was.
    ASSERT_TRUE(LpSet(light, kLightColor, GeValue(9.0), 1005));
    EXPECT_TRUE(IsEqual(light.color, GeVector(0.5, 1, 1)));
    // 77 marks an output that was not written. The first call replaces it with a whole vector, as
    // the path has one level only.
    GeValue untouched(int32_t(77));
    ASSERT_TRUE(light.GetParameter(ParameterId(ParameterLevel{kLightColor, 0, 0}), untouched));
    EXPECT_EQ(untouched.GetType(), ValueVector);
    untouched = GeValue(int32_t(77));
    // These ids answer true but leave the output as it was, so a caller who needs a value has to
    // initialise it. Setting 1006 is refused.
    for (int32_t id : {1006, 1007, 90045}) {
        ASSERT_TRUE(light.GetParameter(ParameterId(id), untouched));
        EXPECT_EQ(untouched.GetInt32(), 77) << id;
    }
    EXPECT_FALSE(light.SetParameter(ParameterId(1006), GeValue(int32_t(1))));

    // Aliases, negations and container entries.
    ASSERT_TRUE(LpSet(light, 100027, GeValue(int32_t(4))));
    EXPECT_EQ(light.p90003, 4);
    ASSERT_TRUE(LpSet(light, kLightNegated18, GeValue(int32_t(0))));
    // The parameter is the opposite of the stored flag: setting 0 stores 1.
    EXPECT_EQ(light.flag100018, 1);
    ASSERT_TRUE(LpSet(light, 90037, GeValue(int32_t(5))));
    ASSERT_TRUE(LpSet(light, 90042, GeValue(int32_t(5))));
    ASSERT_TRUE(LpSet(light, 90044, GeValue(int32_t(0))));
    // 90037 is stored as given, while 90042 is reduced to a flag, so 5 becomes 1.
    EXPECT_EQ(data.GetInt32(90037), 5);
    EXPECT_EQ(data.GetInt32(90042), 1);
    // The stored 0 has to exist as an entry. The fallback of 7 tells it apart from a missing one,
    // which would read as 7.
    EXPECT_EQ(data.GetIndex(90044) >= 0 && data.GetInt32(90044, 7) == 0, true);
    GeValue notHere;
    EXPECT_FALSE(light.GetParameter(ParameterId(90037), notHere)) << "the container answers it";
    EXPECT_FALSE(light.GetParameter(ParameterId(12345), notHere));

    // A file that is no profile changes nothing.
    TessTest::TempFolder folder;
    folder.Write("plain.ies", "no profile here\n");
    const int32_t entries = data.GetCount();
    GeFilename name;
    name.SetName(GeString(folder.Engine("plain.ies").c_str(), EncodingCodePage));
    // Reports success even though the content is rejected, so only the unchanged type, entry count
    // and missing profile show that nothing was taken.
    ASSERT_TRUE(LpSet(light, kLightProfileFile, GeValue(name)));
    EXPECT_EQ(light.lightType, 0);
    EXPECT_EQ(data.GetCount(), entries);
    EXPECT_EQ(light.GetIesProfile(), nullptr);
}

// A copy carries every member, the whole lens block included: both write
// the same bytes.
TEST(C4DLightParameters, CopyCarriesEveryMember)
{
    auto source = LpLight();
    auto destination = LpLight();
    LightObjectData& a = LpData(*source);
    LpSet(a, kLightColor, GeValue(GeVector(0.1, 0.2, 0.3)));
    LpSet(a, 91006, GeValue(int32_t(12)));
    // Preset 15 makes 40 reflexes, so the written records compared below carry an entry for each
    // slot.
    LpSet(a, kLensReflexPreset, GeValue(int32_t(15)));
    LpSet(a, kLensGlowPreset, GeValue(int32_t(7)));
    a.lens.reflexes[39].shape = 5; // an inactive slot is copied too
    a.p50004 = 3.0;
    ASSERT_TRUE(a.CopyTo(&LpData(*destination), 0, nullptr));
    const LightObjectData& b = LpData(*destination);
    EXPECT_EQ(b.lens.reflexes[39].shape, 5);
    EXPECT_EQ(b.p50004, 3.0);
    // Writes only the class data of a light into a file of its own, so the two results can be
    // compared as bytes. This covers members that get written without naming them one by one.
    const auto body = [](LightObjectData& d) { return WriteFile([&](HyperFile& file) { d.Write(&file); }); };
    EXPECT_EQ(body(LpData(*destination)), body(a));

    // A destination of another class is refused with false.
    NodeData plain;
    EXPECT_FALSE(a.CopyTo(&plain, 0, nullptr));
}

// Stored reflex counts the slots cannot hold: a negative count reads no
// entries, a huge one in a short record stops at the file's end with the
// 40 slots filled and nothing written past them.
TEST(C4DLightParameters, DamagedReflexCounts)
{
    struct Case
    {
        int32_t stored;
        int32_t written; // entries present in the record
        int32_t count;   // reflex count after reading
        bool fails;      // the file reports an error
    };
    // With -5 the loop has nothing to read. With 2147483647 the reader keeps 40 entries, drops the
    // 41st and meets the file's end at the next. With 41 it drops one and reads on normally.
    const Case cases[] = {{-5, 0, 0, false}, {2147483647, 41, 40, true}, {41, 41, 40, false}};
    // The head of a record (lens reals, count, presets, flags) and a record
    // of today without reflexes, whose rest follows the entries.
    const auto writeHead = [](HyperFile& file, int32_t stored) {
        // The order and types here have to match the start of the record that LightObjectData
        // writes, because the rest of a real record is joined on behind it.
        for (int32_t i = 0; i < 4; ++i) file.WriteReal(2.0);
        file.WriteInt32(stored);
        file.WriteInt32(0);
        file.WriteInt32(0);
        for (int32_t i = 0; i < 4; ++i) file.WriteBool(1);
    };
    // Measured from real output and not counted by hand, so the cut below falls exactly where the
    // entries would begin.
    const size_t headLength = Body(WriteFile([&](HyperFile& file) { writeHead(file, 0); })).size();
    LightObjectData plain;
    // Without reflexes the values that follow the entries come directly after the head.
    plain.lens.reflexCount = 0;
    plain.brightness = 2.5;
    const Bytes rest = Body(WriteFile([&](HyperFile& file) { plain.Write(&file); }));
    // Also guards the subtraction of the two unsigned sizes below, which would wrap round if the
    // record were shorter than the head.
    ASSERT_GT(rest.size(), headLength);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Bytes bytes = WriteFile([&](HyperFile& file) {
            writeHead(file, c.stored);
            for (int32_t i = 0; i < c.written; ++i) {
                // Position and shape both carry the index, so slot 39 with shape 39 shows that
                // entries were neither shifted nor overwritten by the 41st.
                file.WriteReal(i);
                file.WriteReal(0.5);
                file.WriteVector(GeVector(1, 2, 3));
                file.WriteInt32(i);
            }
            // Left out in the failing case, so that the record ends right after the last entry.
            if (!c.fails) file.WriteChunkData(rest.data() + headLength, int32_t(rest.size() - headLength));
        });
        ASSERT_FALSE(bytes.empty());
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, bytes));
        LightObjectData light;
        // Called directly, with no object around the data. The outcome is taken from the file's
        // error state.
        light.ReadData(&file, kChunkObjectData, kLightRecordLevel);
        EXPECT_EQ(file.GetError() != 0, c.fails);
        EXPECT_EQ(light.lens.reflexCount, c.count);
        if (c.count == 40) {
            EXPECT_EQ(light.lens.reflexes[39].shape, 39);
        }
        if (!c.fails) {
            // Holds only if the reader consumed every stored entry, the dropped one included;
            // otherwise the brightness would be read from the wrong bytes.
            EXPECT_EQ(light.brightness, 2.5) << "the values after the entries land";
        }
    }
}
