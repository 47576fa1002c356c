/*
 * Holds the lens effect settings: a glow block, a table of reflexes, and plain floats and flags,
 * reached by parameter id. Presets are data: glow codes select rows of field overwrites laid over
 * common base settings, while reflex codes select a fixed table, an evenly spaced form or a
 * pseudo-random streak generator. SetParameter applies a preset when its code changes, and code 1
 * stands for hand-edited values that presets leave alone. The glow block also travels as a custom
 * data type, whose callbacks create, copy, compare, read and write it.
 */
#include "sdk/c4dfile/LensEffects.h"

#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Rotation.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace Tessarine::c4dfile
{

namespace
{

// ---- Glow presets ----------------------------------------------------------

// The fields a glow preset overwrites. A* name an entry of section A (by
// index), C* section C, B* the groups of section B (by index; flags, values
// and reals by their own sub-index).
enum class GlowField : uint8_t {
    AFirst, ASecond, AColour, ACode,
    CFirst, CSecond, CColour, CCode,
    BFlag, BValue, BReal, BColour, BCode,
};

// One overwrite of one field. Scalars and integers use x alone, colours use x, y and z.
struct GlowOp
{
    int32_t preset; // kGlowDefault for the default branch
    GlowField field;
    uint8_t index; // entry or group
    uint8_t sub;   // flag, value or real of a group
    double x, y, z;
};

// Cannot clash with a real row, since ApplyPreset looks up codes 3 to 23 by their own number and
// sends the rest here.
constexpr int32_t kGlowDefault = -1;

// Integer fields also travel as a double in x and are cast back in ApplyGlowOp; the small whole
// numbers in the table survive that exactly.
constexpr GlowOp Op(int32_t preset, GlowField field, int index, double x)
{
    return GlowOp{preset, field, uint8_t(index), 0, x, 0.0, 0.0};
}
constexpr GlowOp OpSub(int32_t preset, GlowField field, int index, int sub, double x)
{
    return GlowOp{preset, field, uint8_t(index), uint8_t(sub), x, 0.0, 0.0};
}
constexpr GlowOp OpColour(int32_t preset, GlowField field, int index, double x, double y, double z)
{
    return GlowOp{preset, field, uint8_t(index), 0, x, y, z};
}
constexpr GlowOp OpGrey(int32_t preset, GlowField field, int index, double v)
{
    return OpColour(preset, field, index, v, v, v);
}

using F = GlowField;

// One row per preset: the fields it overwrites after the base settings.
constexpr GlowOp kGlowOps[] = {
    // The default branch (preset 2 and every code without a row).
    OpGrey(kGlowDefault, F::AColour, 0, 1.0), Op(kGlowDefault, F::AFirst, 0, 0.15), Op(kGlowDefault, F::ACode, 0, 1),
    Op(kGlowDefault, F::AFirst, 1, 0.18), OpColour(kGlowDefault, F::AColour, 1, 0.3, 0.0, 0.0),
    Op(kGlowDefault, F::ACode, 1, 3), OpColour(kGlowDefault, F::CColour, 0, 0.25, 0.0, 0.0),
    Op(kGlowDefault, F::CCode, 0, 1),

    Op(3, F::AFirst, 0, 0.2), OpGrey(3, F::AColour, 0, 0.15), Op(3, F::ACode, 0, 2), Op(3, F::ACode, 1, 4),
    OpColour(3, F::CColour, 0, 0.4, 0.0, 0.0), Op(3, F::CCode, 0, 1),

    Op(4, F::AFirst, 0, 0.12), OpColour(4, F::AColour, 0, 0.3, 0.25, 0.2), Op(4, F::ACode, 0, 2),
    OpColour(4, F::CColour, 0, 0.3, 0.1, 0.0), Op(4, F::CCode, 0, 1),

    OpColour(5, F::AColour, 0, 0.2, 0.2, 0.3), Op(5, F::ACode, 0, 3), Op(5, F::ACode, 1, 2), Op(5, F::CCode, 0, 2),

    Op(6, F::AFirst, 0, 0.25), Op(6, F::ACode, 0, 1), OpSub(6, F::BReal, 0, 0, 0.5), OpGrey(6, F::CColour, 0, 0.5),

    OpColour(7, F::AColour, 0, 0.5, 0.4, 0.1), Op(7, F::ACode, 0, 2), Op(7, F::AFirst, 1, 0.3), Op(7, F::ACode, 1, 4),

    Op(8, F::ACode, 0, 5), OpSub(8, F::BValue, 0, 1, 8), OpColour(8, F::BColour, 0, 0.1, 0.08, 0.02),

    Op(9, F::AFirst, 0, 0.08), OpGrey(9, F::AColour, 0, 0.4), Op(9, F::ACode, 0, 1), Op(9, F::CCode, 0, 3),

    OpColour(10, F::AColour, 0, 0.1, 0.2, 0.5), Op(10, F::ACode, 0, 2), OpColour(10, F::CColour, 0, 0.1, 0.2, 0.5),
    Op(10, F::CCode, 0, 1),

    Op(11, F::AFirst, 0, 0.3), Op(11, F::ASecond, 0, 1.5), Op(11, F::ACode, 0, 3),

    Op(12, F::ACode, 0, 4), OpGrey(12, F::AColour, 1, 0.2), Op(12, F::ACode, 1, 2), OpSub(12, F::BReal, 0, 2, 0.6),

    OpColour(13, F::AColour, 0, 0.6, 0.3, 0.1), Op(13, F::ACode, 0, 1), OpSub(13, F::BFlag, 0, 2, 1),

    Op(14, F::AFirst, 0, 0.1), OpGrey(14, F::AColour, 0, 0.36), Op(14, F::ACode, 0, 1), OpGrey(14, F::AColour, 1, 0.3),
    Op(14, F::ACode, 1, 3), OpSub(14, F::BFlag, 0, 0, 0), OpSub(14, F::BFlag, 0, 1, 0), OpSub(14, F::BValue, 0, 0, 50),
    OpSub(14, F::BValue, 0, 1, 12), OpSub(14, F::BReal, 0, 2, 0.7), OpGrey(14, F::BColour, 0, 0.09),
    Op(14, F::BCode, 0, 1),

    Op(15, F::AFirst, 0, 0.1), OpColour(15, F::AColour, 0, 0.3, 0.3, 0.36), Op(15, F::ACode, 0, 1),
    OpSub(15, F::BFlag, 0, 0, 0), OpSub(15, F::BValue, 0, 1, 10),

    Op(16, F::AFirst, 0, 0.2), Op(16, F::ACode, 0, 2), OpColour(16, F::CColour, 0, 0.2, 0.3, 0.0),
    Op(16, F::CCode, 0, 1),

    OpGrey(17, F::AColour, 0, 0.25), Op(17, F::ACode, 0, 3), Op(17, F::ACode, 1, 1),

    Op(18, F::ASecond, 0, 1.5), Op(18, F::ACode, 0, 2), OpSub(18, F::BReal, 0, 0, 0.4),

    OpColour(19, F::AColour, 0, 0.45, 0.1, 0.1), Op(19, F::ACode, 0, 1), Op(19, F::CCode, 0, 2),

    Op(20, F::AFirst, 0, 0.18), Op(20, F::ACode, 0, 5), OpColour(20, F::AColour, 1, 0.1, 0.1, 0.3),

    OpColour(21, F::AColour, 0, 0.05, 0.3, 0.05), Op(21, F::ACode, 0, 2), OpColour(21, F::BColour, 0, 0.03, 0.06, 0.03),

    Op(22, F::AFirst, 0, 0.22), Op(22, F::ASecond, 0, 0.8), Op(22, F::ACode, 0, 4),
    OpColour(22, F::CColour, 0, 0.35, 0.35, 0.0),

    Op(23, F::ASecond, 0, 2.0), Op(23, F::ACode, 0, 4),
};

void ApplyGlowOp(LensGlowBlock& block, const GlowOp& op)
{
    // Indexes are clamped to the arrays, so a row with too large an index changes the last element
    // instead of writing outside. The C fields ignore the index, as there is only one tail.
    const int32_t i = std::min<int32_t>(op.index, LensGlowBlock::kEntries - 1);
    LensGlowEntry& a = block.entries[i];
    LensGlowGroup& b = block.groups[i];
    const GeVector colour(op.x, op.y, op.z);
    switch (op.field) {
    case F::AFirst: a.first = op.x; break;
    case F::ASecond: a.second = op.x; break;
    case F::AColour: a.colour = colour; break;
    case F::ACode: a.code = int32_t(op.x); break;
    case F::CFirst: block.tail.first = op.x; break;
    case F::CSecond: block.tail.second = op.x; break;
    case F::CColour: block.tail.colour = colour; break;
    case F::CCode: block.tail.code = int32_t(op.x); break;
    case F::BFlag: b.flags[std::min<int>(op.sub, 2)] = int32_t(op.x); break;
    case F::BValue: b.values[std::min<int>(op.sub, 1)] = int32_t(op.x); break;
    case F::BReal: b.reals[std::min<int>(op.sub, 4)] = op.x; break;
    case F::BColour: b.colour = colour; break;
    case F::BCode: b.code = int32_t(op.x); break;
    }
}

// The base settings every preset but 1 starts from: every entry of A and
// C as (0.1 .. 0.3, 1, white, 0); the first group of B switched on, the
// others alike but off.
void ApplyGlowBase(LensGlowBlock& block)
{
    // Every field of the block is set here, so nothing of an earlier preset shows through the rows
    // applied next.
    block.tail = LensGlowEntry{0.1, 1.0, GeVector(1.0, 1.0, 1.0), 0};
    for (int32_t i = 0; i < LensGlowBlock::kEntries; ++i) {
        // The first value grows with the index: 0.15 for entry 0, 0.2 for entry 1. The tail's 0.1
        // lies one step below.
        block.entries[i] = LensGlowEntry{0.15 + 0.05 * i, 1.0, GeVector(1.0, 1.0, 1.0), 0};
        LensGlowGroup& group = block.groups[i];
        group.flags[0] = i == 0 ? 1 : 0;
        group.flags[1] = i == 0 ? 1 : 0;
        group.flags[2] = 0;
        group.values[0] = 50;
        group.values[1] = 0;
        const double reals[5] = {0.3, 1.0, 0.5, 0.01, 0.0};
        std::copy(std::begin(reals), std::end(reals), group.reals);
        group.colour = GeVector(0.05, 0.05, 0.05);
        group.code = 0;
    }
}

// The order of the four fields is the file format and must match WriteGlowEntry.
void ReadGlowEntry(LensGlowEntry& entry, HyperFile& file)
{
    file.ReadReal(entry.first);
    file.ReadReal(entry.second);
    file.ReadVector(entry.colour);
    file.ReadInt32(entry.code);
}

void WriteGlowEntry(const LensGlowEntry& entry, HyperFile& file)
{
    file.WriteReal(entry.first);
    file.WriteReal(entry.second);
    file.WriteVector(entry.colour);
    file.WriteInt32(entry.code);
}

bool EqualEntries(const LensGlowEntry& a, const LensGlowEntry& b)
{
    // The numbers are compared exactly, without a tolerance, so a tiny change counts as a
    // difference.
    return a.first == b.first && a.second == b.second && IsEqual(a.colour, b.colour) && a.code == b.code;
}

bool EqualGroups(const LensGlowGroup& a, const LensGlowGroup& b)
{
    return std::equal(std::begin(a.flags), std::end(a.flags), std::begin(b.flags)) &&
           std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values)) &&
           std::equal(std::begin(a.reals), std::end(a.reals), std::begin(b.reals)) && IsEqual(a.colour, b.colour) &&
           a.code == b.code;
}

// ---- Glow block as custom data ---------------------------------------------

void* CreateGlow()
{
    auto* block = detail::NewValueObject<LensGlowBlock>();
    // A new block starts from preset 2, as the glow of a new LensEffects does. If allocation
    // fails, the null goes back to the caller.
    if (block != nullptr) LensGlowBlock::ApplyPreset(*block, 2);
    return block;
}

void ReleaseGlow(void* object) { detail::DeleteValueObject(static_cast<LensGlowBlock*>(object)); }

int32_t CopyGlow(const void* source, void* destination, TransArray*)
{
    // Returns 0 and changes nothing when either block is missing. The translation table is not
    // used.
    if (source == nullptr || destination == nullptr) return 0;
    *static_cast<LensGlowBlock*>(destination) = *static_cast<const LensGlowBlock*>(source);
    return 1;
}

// Non-zero when equal; a missing operand counts as equal.
int32_t CompareGlow(const void* first, const void* second)
{
    if (first == nullptr || second == nullptr) return 1;
    return LensGlowBlock::IsEqual(*static_cast<const LensGlowBlock*>(first),
                                  *static_cast<const LensGlowBlock*>(second))
               ? 1
               : 0;
}

int32_t ReadGlow(void* object, HyperFile& file, int32_t level)
{
    if (object == nullptr) return 0;
    // The level is passed on but LensGlowBlock::Read ignores it, so each level is read with the
    // same layout.
    return LensGlowBlock::Read(*static_cast<LensGlowBlock*>(object), file, level) ? 1 : 0;
}

int32_t WriteGlow(const void* object, HyperFile& file)
{
    if (object == nullptr) return 0;
    return LensGlowBlock::Write(*static_cast<const LensGlowBlock*>(object), file) ? 1 : 0;
}

// ---- Reflex presets ----------------------------------------------------------

// The default table (preset 2, and the entries of codes without a table).
const LensReflex kDefaultReflexes[] = {
    {-0.2, 0.03, {0.18, 0.18, 0.18}, 1},  {-0.15, 0.4, {0.04, 0.04, 0.04}, 3},
    {0.13, 0.018, {0, 0.0256, 0.0768}, 3}, {0.15, 0.05, {0, 0.0252, 0.0693}, 2},
    {0.18, 0.027, {0, 0.0252, 0.0693}, 3}, {0.25, 0.015, {0.18, 0.06, 0}, 3},
    {0.32, 0.005, {0.6, 0.6, 0.6}, 4},     {0.44, 0.007, {0.6, 0.6, 0.6}, 4},
    {0.46, 0.052, {0.12, 0.06, 0}, 2},     {0.54, 0.025, {0.18, 0.12, 0}, 2},
    {0.6, 0.033, {0, 0.27, 0.48}, 4},      {0.8, 0.1, {0.132, 0, 0}, 0},
    {0.8, 0.1, {0, 0.09, 0}, 1},           {1.0, 0.206, {0.2, 0.2, 0.2}, 11},
};

// A fixed preset: its entries lie evenly from `from` to `to`, their sizes
// cycle through multiples of `size`, their colours through shades of
// `colour` (the same colour on every entry when `uniform`), and their shapes
// through `shapes`.
struct ReflexPresetForm
{
    int32_t code;
    int32_t count;
    double from;
    double to;
    double size;
    GeVector colour;
    bool uniform;
    // Only a pointer is kept, so the shape array must outlive the form; the arrays below have
    // static storage.
    const int32_t* shapes;
    int32_t shapeCount;
};

constexpr int32_t kShapes3[] = {1, 3, 2, 3, 4};
constexpr int32_t kShapes4[] = {3, 2, 4, 0};
constexpr int32_t kShapes5[] = {2, 3, 3, 4, 1, 0};
constexpr int32_t kShapes6[] = {5, 4};
constexpr int32_t kShapes7[] = {6, 4, 3};
constexpr int32_t kShapes8[] = {3, 4, 2, 8};
constexpr int32_t kShapes9[] = {12, 12, 9, 9, 1, 1};
constexpr int32_t kShapes10[] = {7, 7, 7, 7, 3, 4, 4, 7, 7, 4, 7, 7};
constexpr int32_t kShapes11[] = {10, 3, 4};
constexpr int32_t kShapes12[] = {4};
constexpr int32_t kShapes13[] = {4};

// Takes the array by reference so that its length N is deduced and shapeCount cannot drift from
// the table. The shape list may be shorter or longer than count, as FillReflexForm wraps around
// it.
template <std::size_t N>
ReflexPresetForm Form(int32_t code, int32_t count, double from, double to, double size, GeVector colour,
                                bool uniform, const int32_t (&shapes)[N])
{
    return ReflexPresetForm{code, count, from, to, size, colour, uniform, shapes, int32_t(N)};
}

const ReflexPresetForm kReflexForms[] = {
    Form(3, 12, -0.2, 1.0, 0.02, GeVector(0.16, 0.12, 0.08), false, kShapes3),
    Form(4, 14, -0.5, 1.06, 0.025, GeVector(0.1, 0.14, 0.2), false, kShapes4),
    Form(5, 16, -0.6, 1.22, 0.018, GeVector(0.2, 0.1, 0.06), false, kShapes5),
    Form(6, 9, 0.0, 0.9, 0.04, GeVector(0.12, 0.12, 0.12), false, kShapes6),
    Form(7, 9, 0.0, 0.93, 0.035, GeVector(0.08, 0.16, 0.1), false, kShapes7),
    Form(8, 19, -0.1, 0.92, 0.015, GeVector(0.14, 0.1, 0.18), false, kShapes8),
    Form(9, 6, 0.0, 1.0, 0.05, GeVector(0.2, 0.16, 0.1), false, kShapes9),
    Form(10, 12, -0.2, 1.3, 0.03, GeVector(0.1, 0.12, 0.16), false, kShapes10),
    Form(11, 13, -0.2, 1.0, 0.022, GeVector(0.129, 0.071, 0.06), true, kShapes11),
    Form(12, 12, -0.2, 1.3, 0.03, GeVector(0.1, 0.12, 0.16), false, kShapes12),
    Form(13, 5, 0.2, 1.0, 0.06, GeVector(0.5, 0.0, 0.5), true, kShapes13),
};

// Writes form.count slots from the start of the array, which must be that large. The count must be
// at least 2, because the spacing divides by count - 1. Preset 3 at i = 1: the position is -0.2 +
// 1.2 / 11, rounded to -0.090909, the size 0.02 * 3 * 0.5 = 0.03, the shade 0.9 and the shape 3.
void FillReflexForm(const ReflexPresetForm& form, LensReflex* slots)
{
    for (int32_t i = 0; i < form.count; ++i) {
        LensReflex& r = slots[i];
        // Tenths are kept exact where the steps are tenths (preset 13's
        // 0.2, 0.4, ...): whole steps of (to - from) / (count - 1).
        const double t = double(i) / double(form.count - 1);
        // The last entry takes form.to itself, so neither the division nor the rounding to six
        // decimals can move the end point. Preset 13 at i = 1 gives 0.2 + 0.8 * 0.25 = 0.4.
        r.position = i == form.count - 1 ? form.to : std::round((form.from + (form.to - form.from) * t) * 1e6) / 1e6;
        // The factor runs through 0.5, 1.5, 2.5, 1, 2 and then repeats. Preset 13 keeps one size
        // for all its entries.
        r.size = form.code == 13 ? form.size : form.size * double(1 + (i * 2) % 5) * 0.5;
        // The shade runs through 0.6, 0.9, 0.7, 1.0, 0.8. It also repeats after five entries but
        // in another order than the sizes, so brightness does not simply follow size.
        const double shade = form.uniform ? 1.0 : 0.6 + 0.1 * double((i * 3) % 5);
        r.colour = GeVector(form.colour.x * shade, form.colour.y * shade, form.colour.z * shade);
        r.shape = form.shapes[i % form.shapeCount];
    }
}

void FillDefaultReflexes(LensReflex* slots)
{
    // Copies all 14 entries without a bound of its own; the target must have room for them.
    std::copy(std::begin(kDefaultReflexes), std::end(kDefaultReflexes), slots);
}

} // namespace

// ---- LensGlowBlock -------------------------------------------------------------

void LensGlowBlock::ApplyPreset(LensGlowBlock& block, int32_t code)
{
    // Code 1 keeps the block as it is, while code 0 stops after the base settings. Codes 3 to 23
    // add their own row, and 2 or an unknown code such as 24 or -5 adds the default row.
    if (code == 1) return;
    ApplyGlowBase(block);
    if (code == 0) return;
    const bool ownRow = code >= 3 && code <= 23;
    const int32_t row = ownRow ? code : kGlowDefault;
    // Scans the whole table and applies matches in table order, so a later entry for the same
    // field would win. Preset 23 matches two: entry 0 gets second = 2.0 and code = 4, and
    // everything else keeps its base value.
    for (const GlowOp& op : kGlowOps) {
        if (op.preset == row) ApplyGlowOp(block, op);
    }
}

// The tail comes first in the file. Reading it is a step of its own, which must run before
// ReadParts.
void LensGlowBlock::ReadHead(LensGlowBlock& block, HyperFile& file) { ReadGlowEntry(block.tail, file); }

// Groups come before entries, and within a group flags, values, reals, colour and code. The stream
// carries no counts, so the array sizes are part of the format, and a change here needs the same
// change in Write.
void LensGlowBlock::ReadParts(LensGlowBlock& block, HyperFile& file)
{
    for (LensGlowGroup& group : block.groups) {
        for (int32_t& flag : group.flags) file.ReadBool(flag);
        for (int32_t& value : group.values) file.ReadInt32(value);
        for (double& real : group.reals) file.ReadReal(real);
        file.ReadVector(group.colour);
        file.ReadInt32(group.code);
    }
    for (LensGlowEntry& entry : block.entries) ReadGlowEntry(entry, file);
}

bool LensGlowBlock::Read(LensGlowBlock& block, HyperFile& file, int32_t)
{
    // Value errors stay with the file, which fails the surrounding read.
    ReadHead(block, file);
    ReadParts(block, file);
    return true;
}

bool LensGlowBlock::Write(const LensGlowBlock& block, HyperFile& file)
{
    // The same sequence as ReadHead followed by ReadParts: tail, groups, entries.
    WriteGlowEntry(block.tail, file);
    for (const LensGlowGroup& group : block.groups) {
        for (int32_t flag : group.flags) file.WriteBool(flag);
        for (int32_t value : group.values) file.WriteInt32(value);
        for (double real : group.reals) file.WriteReal(real);
        file.WriteVector(group.colour);
        file.WriteInt32(group.code);
    }
    for (const LensGlowEntry& entry : block.entries) WriteGlowEntry(entry, file);
    return true;
}

bool LensGlowBlock::IsEqual(const LensGlowBlock& a, const LensGlowBlock& b)
{
    // Tail, entries and groups must all match; the first difference ends the comparison.
    if (!EqualEntries(a.tail, b.tail)) return false;
    for (int32_t i = 0; i < kEntries; ++i) {
        if (!EqualEntries(a.entries[i], b.entries[i]) || !EqualGroups(a.groups[i], b.groups[i])) return false;
    }
    return true;
}

// Ties the glow callbacks to the data id, the same id under which GetParameter and SetParameter
// pass the block in a GeValue.
CustomDataType LensGlowDataType()
{
    CustomDataType type;
    type.id = kLensGlowDataId;
    type.create = CreateGlow;
    type.release = ReleaseGlow;
    type.copy = CopyGlow;
    type.compare = CompareGlow;
    type.read = ReadGlow;
    type.write = WriteGlow;
    return type;
}

// ---- Reflexes ------------------------------------------------------------------

void MakeReflexStreaks(LensReflex* first, int32_t variant, int32_t* count, int32_t requested)
{
    GeRandom random;
    // The fixed seed makes the result repeatable: the same variant and count give the same streaks
    // on each call. It also means that adding, removing or reordering a draw below changes the
    // streaks that follow.
    random.Seed(104640);
    // Negative requests become 0 and large ones 150, so first needs room for the clamped number,
    // not more.
    const int32_t n = std::max(0, std::min(requested, 150));
    // Stored before the null test, so a caller can pass no array and learn just the count.
    if (count != nullptr) *count = n;
    if (first == nullptr) return;
    const int32_t shape = variant == 0 ? 3 : variant == 1 ? 7 : 4;
    for (int32_t k = 0; k < n; ++k) {
        LensReflex& r = first[k];
        const int32_t i = k - 50;
        // Grows with the distance from streak 50, whose position starts near 0: 0.4 at k = 50, 0.9
        // at k = 0 and 1.39 at k = 149. Streaks farther out can therefore become larger.
        const double d = double(std::abs(i)) * 1.5 / 150.0 + 0.4;
        r.shape = shape;
        // The base position runs from -1 at k = 0 in steps of 0.02, and the draw shifts it by up
        // to 0.12 for a draw of 1. The divisor is the fixed 150, so a smaller count gives the
        // start of the range and not a coarser spread.
        r.position = random.Get01() * 0.12 + (double(k) / 150.0 * 3.0 - 1.0);
        const double s = random.Get01();
        if (variant == 0) {
            // The same product as for variant 1 but grouped differently, which can change the last
            // bits of the result. Variant 2 doubles both the factor and the minimum size.
            r.size = s * 0.03 * (d * 0.7) + 0.006;
        } else if (variant == 1) {
            r.size = s * 0.03 * d * 0.7 + 0.006;
        } else {
            r.size = s * 0.06 * (d * 0.7) + 0.012;
        }
        // Streaks close to the centre stay in the list with size 0, so the count and the order of
        // draws do not change. At k = 50 a draw of 0.5 gives position 0.06, which falls under this
        // rule.
        if (std::fabs(r.position) < 0.1) r.size = 0.0;
        const double f = random.Get01();
        // Below 0.8 the streak turns bluish and takes two more draws, otherwise greenish with one,
        // so a streak uses five or four draws in all. The choice therefore also shifts the numbers
        // the next streak gets.
        if (f < 0.8) {
            const double g = random.Get01();
            const double h = random.Get01();
            // h scales all three channels and g only the blue one: g = 0.5 and h = 1 give (0.03,
            // 0.045, 0.12).
            r.colour = GeVector(h * 0.03, h * 0.045, (g + 0.5) * 0.08 * 1.5 * h);
        } else {
            const double g = random.Get01();
            r.colour = GeVector(g * 0.08, g * 0.12, g * 0.03);
        }
    }
}

LensEffects::LensEffects()
{
    // Both presets are applied directly and not through SetParameter, which would skip them if the
    // stored code were already 2.
    LensGlowBlock::ApplyPreset(glow, 2);
    ApplyReflexPreset(2);
}

void LensEffects::ApplyReflexPreset(int32_t code)
{
    // Must come before the clearing loop, or choosing code 1 would wipe the hand-edited entries it
    // is meant to keep.
    if (code == 1) return;
    // Resets every slot first, since most presets fill only the front of the array and would leave
    // entries of a longer one behind them.
    for (LensReflex& slot : reflexes) slot = LensReflex();
    if (code == 2) {
        FillDefaultReflexes(reflexes);
        reflexCount = int32_t(std::size(kDefaultReflexes));
        return;
    }
    // Codes 14, 15 and 16 become variants 0, 1 and 2. The generator gets the slot count as its
    // request and sets reflexCount itself.
    if (code >= 14 && code <= 16) {
        MakeReflexStreaks(reflexes, code - 14, &reflexCount, kReflexSlots);
        return;
    }
    for (const ReflexPresetForm& form : kReflexForms) {
        if (form.code == code) {
            FillReflexForm(form, reflexes);
            reflexCount = form.count;
            return;
        }
    }
    // No preset of that number: the default entries, none of them active.
    FillDefaultReflexes(reflexes);
    // Codes such as 0 and 17 end here. The slots hold usable values, but a reader that goes by
    // reflexCount sees none.
    reflexCount = 0;
}

bool LensEffects::GetParameter(int32_t id, GeValue& out) const
{
    // Float ids run without a gap up to the first flag id, so the offset from kLensFirstFloat is
    // the array index. The flag range below works alike but includes its last id.
    if (id >= kLensFirstFloat && id < kLensFirstFlag) {
        out = GeValue(floats[id - kLensFirstFloat]);
        return true;
    }
    if (id >= kLensFirstFlag && id <= kLensLastFlag) {
        out = GeValue(flags[id - kLensFirstFlag]);
        return true;
    }
    switch (id) {
    case kLensGlowPreset: out = GeValue(glowPreset); return true;
    case kLensReflexPreset: out = GeValue(reflexPreset); return true;
    // Hands the block out as custom data under the id that SetParameter asks for, so a value read
    // here can be set again.
    case kLensGlow: out = GeValue(kLensGlowDataId, &glow); return true;
    // An unknown id returns false and leaves out untouched.
    default: return false;
    }
}

bool LensEffects::SetParameter(int32_t id, const GeValue& value)
{
    if (id >= kLensFirstFloat && id < kLensFirstFlag) {
        // Stored as given, without a range check on the value.
        floats[id - kLensFirstFloat] = value.GetFloat();
        return true;
    }
    if (id >= kLensFirstFlag && id <= kLensLastFlag) {
        flags[id - kLensFirstFlag] = value.GetInt32();
        return true;
    }
    switch (id) {
    case kLensGlowPreset: {
        const int32_t code = value.GetInt32();
        const int32_t old = glowPreset;
        glowPreset = code;
        // Setting the current code again keeps the block. Going from 5 to 1 keeps preset 5's
        // values as a start for editing, and going back to 5 counts as a change and overwrites the
        // edits.
        if (code != 1 && code != old) LensGlowBlock::ApplyPreset(glow, code);
        return true;
    }
    case kLensReflexPreset: {
        const int32_t code = value.GetInt32();
        const int32_t old = reflexPreset;
        reflexPreset = code;
        // The same rule as for the glow, but with its own code, so the two presets change
        // independently.
        if (code != 1 && code != old) ApplyReflexPreset(code);
        return true;
    }
    case kLensGlow: {
        // A hand-edited block: preset 1, whatever the value holds.
        if (const auto* block = static_cast<const LensGlowBlock*>(value.GetCustomData(kLensGlowDataId))) glow = *block;
        // Set even when the value holds no glow block, in which case the old block stays. Because
        // the code is now 1, a later preset other than 1 replaces the block, so a caller restoring
        // both must set the preset first and the block after it.
        glowPreset = 1;
        return true;
    }
    default: return false;
    }
}

} // namespace Tessarine::c4dfile
