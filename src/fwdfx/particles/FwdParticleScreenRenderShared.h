#pragma once
// What the particle renderer node types share beyond their base: drop-down
// lists and the report of sprite-sheet frame counts out of range.

#include "fwdfx/base/PropertyAnswers.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarine::FwdFX {

// The blend modes of the point, 2D shape and 2D gradient renderers: "Linear"
// to "Light" (entries 1 to 8 of the shared blend-state table).
inline constexpr PropertyChoice kParticleRendererBlendModes[] = {
        {0, "Linear"}, {1, "Additive"}, {2, "Subtractive"}, {3, "Multiply"},
        {4, "Max"},    {5, "Min"},      {6, "Screen"},      {7, "Light"},
};

// The first N entries of a list, as a list of their own.
template <size_t N>
struct LeadingChoices {
    PropertyChoice m_entries[N];
};
template <size_t N, size_t M>
constexpr LeadingChoices<N> FirstChoices(const PropertyChoice (&choices)[M])
{
    static_assert(N <= M);
    LeadingChoices<N> leading{};
    for (size_t i = 0; i < N; ++i) leading.m_entries[i] = choices[i];
    return leading;
}

// The blend modes of the line, line connection and trail renderers: "Linear"
// to "Screen" (the list above without "Light"), in m_entries.
inline constexpr LeadingChoices<7> kParticleLineBlendModes = FirstChoices<7>(kParticleRendererBlendModes);

// "Scale Over Time Mode" and "Scale / Alpha Mode" of the point and 2D
// shape renderers.
inline constexpr PropertyChoice kScaleOverTimeModes[] = {
        {0, "Particle Time"}, {1, "Normalised Emitter Time"}, {2, "Normalised Particle Time"}};
inline constexpr PropertyChoice kScaleAlphaModes[] = {
        {0, "<None>"}, {1, "Use Alpha As Scale"}, {2, "Use Alpha As Alpha & Scale"}};

// "Num Frames X" / "Num Frames Y" below 1 draw as one frame: reported once
// per pair of values (the last reported pair is kept in `reported`).
void ReportFrameCounts(const char* source, const std::string& nodeName, int32_t framesX, int32_t framesY,
                       int32_t reported[2]);

} // namespace Tessarine::FwdFX
