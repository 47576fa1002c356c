// What the particle renderer effects share: the hash randoms, packed half
// floats, the rendered-emitter mask test and the normalised age.
//
// Packed half4: two words; x in the low and z in the high half of the
// first, y in the low and w in the high half of the second (colours: r, b
// in the first word, g, a in the second).

#ifndef PARTICLE_RENDER_COMMON_FXH
#define PARTICLE_RENDER_COMMON_FXH

#define PARTICLE_MATERIAL_MASK 0xffu

// The integer hash: n = (s << 13) ^ s, then
// (n * (n * n * 15731 + 789221) + 1376312589) & 0x7FFFFFFF, in wrapping
// 32-bit arithmetic (unsigned here: the low 31 bits are the same).
uint IRand(uint s)
{
    uint n = (s << 13u) ^ s;
    return (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// 0..1.
float NormalisedRand(uint s)
{
    return float(IRand(s)) * (1.0 / 2147483647.0);
}

uint2 PackRGBA16(float4 v)
{
    return uint2(f32tof16(v.x) | (f32tof16(v.z) << 16u), f32tof16(v.y) | (f32tof16(v.w) << 16u));
}

float4 UnpackRGBA16(uint2 w)
{
    return float4(f16tof32(w.x & 0xFFFFu), f16tof32(w.y & 0xFFFFu), f16tof32(w.x >> 16u), f16tof32(w.y >> 16u));
}

// Bit (index mod 32) of the low word for emitters below 32, of the high
// word otherwise.
bool EmitterRendered(uint materialIndex, uint mask0, uint mask1)
{
    uint e = materialIndex & PARTICLE_MATERIAL_MASK;
    uint word = e < 32u ? mask0 : mask1;
    return ((word >> (e & 31u)) & 1u) != 0u;
}

// The one-word form (line effects): bit (index mod 32) for every emitter.
bool EmitterRenderedLow(uint materialIndex, uint mask)
{
    return ((mask >> ((materialIndex & PARTICLE_MATERIAL_MASK) & 31u)) & 1u) != 0u;
}

// 1 - saturate(remaining life / life span).
float NormalisedAge(float remainingLife, float lifeSpan)
{
    return 1.0 - saturate(lifeSpan > 0.0 ? remainingLife / lifeSpan : 0.0);
}

#endif
