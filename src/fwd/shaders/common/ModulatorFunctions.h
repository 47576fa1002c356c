// Particle modulators: an image that scales one parameter of a particle
// affector per particle. The modulator node writes an 80-byte record and
// binds the image; an affector's kernel maps a particle quantity through the
// record's transform to a texture coordinate and scales its parameter by
// the image's red channel.
#ifndef MODULATOR_FUNCTIONS_H
#define MODULATOR_FUNCTIONS_H

#define MODULATOR_SOURCE_POSITION 0
#define MODULATOR_SOURCE_VELOCITY 1
#define MODULATOR_SOURCE_LIFE 2
#define MODULATOR_SOURCE_TIME 3

#define MODULATOR_MAPPING_PLANAR_XY 0
#define MODULATOR_MAPPING_PLANAR_XZ 1
#define MODULATOR_MAPPING_SPHERICAL 2

struct ModulatorRecord {
    // The inverse of the modulator's world matrix, written raw as the engine
    // stores it; read with the default packing, its rows here are the
    // engine's columns, so a row-vector point maps as the engine maps it.
    float4x4 m_transform;
    uint m_sourceType;
    uint m_mappingType;
    float m_blendAmount;
    uint m_pad0;
};

SamplerState ModulatorSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
    AddressV = Wrap;
};

// The particle quantity a modulator maps: position, velocity, the fraction
// of life elapsed, or the seconds since birth (any other source).
float4 ModulatorSource(ModulatorRecord m, float3 position, float3 velocity, float remainingLife, float lifespan)
{
    if (m.m_sourceType == MODULATOR_SOURCE_POSITION) return float4(position, 1.0);
    if (m.m_sourceType == MODULATOR_SOURCE_VELOCITY) return float4(velocity, 1.0);
    if (m.m_sourceType == MODULATOR_SOURCE_LIFE)
        return float4(1.0 - saturate(lifespan > 0.0 ? remainingLife / lifespan : 0.0), 0.0, 0.0, 1.0);
    return float4(lifespan - remainingLife, 0.0, 0.0, 1.0);
}

// The texture coordinate of a source: the first three rows of the
// transform, then planar XY, planar XZ (also any unknown mapping) or
// spherical. The spherical divisors are 6.28 and 3.14, as stored images
// were made with.
float2 ModulatorCoordinate(ModulatorRecord m, float4 source)
{
    float a = dot(source, m.m_transform[0]);
    float b = dot(source, m.m_transform[1]);
    float c = dot(source, m.m_transform[2]);
    if (m.m_mappingType == MODULATOR_MAPPING_PLANAR_XY) return float2(a, b) * 0.5 + 0.5;
    if (m.m_mappingType == MODULATOR_MAPPING_SPHERICAL)
        return float2(-atan2(a, c) * 0.159235671, atan2(b, sqrt(a * a + c * c)) * 0.318471342);
    return float2(a, c) * 0.5 + 0.5;
}

// The factor a parameter is multiplied by for an image value.
float ModulatorFactor(ModulatorRecord m, float imageValue) { return 1.0 + m.m_blendAmount * (imageValue - 1.0); }

// The whole evaluation for one particle.
float EvaluateModulator(ModulatorRecord m, Texture2D<float4> image, float3 position, float3 velocity,
                        float remainingLife, float lifespan)
{
    float2 uv = ModulatorCoordinate(m, ModulatorSource(m, position, velocity, remainingLife, lifespan));
    return ModulatorFactor(m, image.SampleLevel(ModulatorSampler, uv, 0).r);
}

#endif
