// The integer hash of the glitch effects: wrapping 32-bit arithmetic, the
// result in [0, 2^31).
#ifndef GLITCH_HASH_FXH
#define GLITCH_HASH_FXH

uint GlitchHash(uint n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

#endif
