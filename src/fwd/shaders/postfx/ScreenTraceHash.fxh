// The integer hash the screen tracers of the glass and final-gathering
// nodes draw their random numbers from (32-bit arithmetic): n ^= n << 13,
// then n (n^2 15731 + 789221) + 1376312589, low 31 bits.
#ifndef SCREEN_TRACE_HASH_FXH
#define SCREEN_TRACE_HASH_FXH

uint ScreenTraceHash(uint n)
{
    n = n ^ (n << 13);
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// A value in [0, 1) of the hash.
float ScreenTraceRandom(uint n) { return float(ScreenTraceHash(n)) / 2147483648.0; }

#endif
