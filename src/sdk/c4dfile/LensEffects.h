#pragma once

// The lens effects of a light: a few settings, a table of up to 40 reflexes
// along the line through the light and the image centre, and the glow
// block. The glow block is also a custom data type of its own (1000997),
// the value the light answers for its glow parameter. The library stores,
// copies, reads and writes these settings and computes the presets; it
// draws nothing.

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

class GeValue;
class HyperFile;

inline constexpr int32_t kLensGlowDataId = 1000997;

// Lens parameter ids of a light.
enum : int32_t {
    kLensFirstFloat = 80000, // 80000..80006: floats
    kLensFirstFlag = 80007,  // 80007..80012: int32 flags
    kLensLastFlag = 80012,
    kLensGlowPreset = 80014,
    kLensReflexPreset = 80015,
    kLensGlow = 80016,
};

// Section A and section C entries of the glow block.
struct LensGlowEntry
{
    double first = 0.0;
    double second = 0.0;
    GeVector colour;
    int32_t code = 0;
};

// Section B entries.
struct LensGlowGroup
{
    int32_t flags[3] = {0, 0, 0}; // booleans in a file
    int32_t values[2] = {0, 0};
    double reals[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    GeVector colour;
    int32_t code = 0;
};

// The glow block (the light effect record): a plain record, copied whole.
struct LensGlowBlock
{
    static constexpr int32_t kEntries = 5;

    LensGlowEntry entries[kEntries]; // section A
    LensGlowGroup groups[kEntries];  // section B
    LensGlowEntry tail;              // section C

    // Code 1 leaves the block as it is; any other code first writes the
    // base settings, then code 0 keeps them, codes 3 to 23 set values of
    // their own and every other code (2 among them) those of the default.
    static void ApplyPreset(LensGlowBlock& block, int32_t code);
    // The record: section C, the five groups of B, the five entries of A.
    // The level is not used; true unless the file reports an error.
    static bool Read(LensGlowBlock& block, HyperFile& file, int32_t level);
    static bool Write(const LensGlowBlock& block, HyperFile& file);
    // The parts of the record as files before version 7500 keep them
    // around the reflex table: section C first, then B and A.
    static void ReadHead(LensGlowBlock& block, HyperFile& file);
    static void ReadParts(LensGlowBlock& block, HyperFile& file);

    // Every field of the three sections equal.
    static bool IsEqual(const LensGlowBlock& a, const LensGlowBlock& b);
};

// The same record under the name of its custom data type.
using LightEffectData = LensGlowBlock;

// The six operations of custom data 1000997 (registered with the library's
// custom data types). A new record has zero vectors and preset 2 applied.
CustomDataType LensGlowDataType();

struct LensReflex
{
    double position = 0.0;
    double size = 0.2;
    GeVector colour{1.0, 1.0, 1.0};
    int32_t shape = 0;
};

// Fills first[0 .. min(requested, 150) - 1] with seeded random streaks of
// variant 0, 1 or 2 (shapes 3, 7, 4) and stores that count in *count. The
// same entries on every call.
void MakeReflexStreaks(LensReflex* first, int32_t variant, int32_t* count, int32_t requested);

class LensEffects
{
public:
    static constexpr int32_t kReflexSlots = 40;

    // Glow preset 2 and reflex preset 2 applied, both preset numbers 0.
    LensEffects();

    // Code 1 changes nothing; any other code resets all 40 slots, then 2
    // and 3..13 fill fixed tables, 14..16 seeded streaks (40 entries), and
    // every other code the default table with a reflex count of 0.
    void ApplyReflexPreset(int32_t code);

    // The lens parameters 80000..80012 and 80014..80016; false for other
    // ids (80013 among them).
    bool GetParameter(int32_t id, GeValue& out) const;
    bool SetParameter(int32_t id, const GeValue& value);

    double floats[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1000.0}; // 80000..80006
    int32_t flags[6] = {1, 1, 0, 0, 0, 0};                      // 80007..80012
    int32_t reflexCount = 0;
    int32_t glowPreset = 0;   // 80014
    int32_t reflexPreset = 0; // 80015
    LensReflex reflexes[kReflexSlots];
    LensGlowBlock glow; // 80016
};

} // namespace Tessarine::c4dfile
