#pragma once
// A minimal 4-channel ProTracker module made byte by byte: one looped
// square-wave sample played on channel 1 at C-3 in the first row of its
// single pattern.

#include <cstdint>
#include <string>

namespace TessTest {

inline std::string MakeTinyModule()
{
    std::string mod(1084, '\0');
    mod.replace(0, 4, "tiny");
    // Sample 1 header at 20: name (22), length in words, finetune, volume,
    // loop start and loop length in words (big-endian).
    const size_t header = 20;
    const uint16_t words = 32;
    mod[header + 22] = char(words >> 8);
    mod[header + 23] = char(words & 0xFF);
    mod[header + 25] = 64;
    mod[header + 28] = char(words >> 8);
    mod[header + 29] = char(words & 0xFF);
    // The other 30 samples: empty, loop length 1 (no loop).
    for (size_t s = 1; s < 31; ++s) mod[header + s * 30 + 29] = 1;
    mod[950] = 1;      // song length
    mod[951] = 127;    // restart
    // Order table at 952: pattern 0 once; "M.K." at 1080.
    mod.replace(1080, 4, "M.K.");
    // Pattern 0: 64 rows of 4 channels of 4 bytes; row 0, channel 0 plays
    // sample 1 at period 428.
    std::string pattern(64 * 4 * 4, '\0');
    const uint16_t period = 428;
    pattern[0] = char(period >> 8);
    pattern[1] = char(period & 0xFF);
    pattern[2] = char(0x10);
    // Sample data: signed 8-bit, a square wave.
    std::string sample(words * 2, '\0');
    for (size_t i = 0; i < sample.size(); ++i) sample[i] = char(i < sample.size() / 2 ? 100 : -100);
    return mod + pattern + sample;
}

} // namespace TessTest
