// Blending a colour over a base by blend mode; alpha weighs the result
// against the base.
#ifndef SHADER_BLENDING_H
#define SHADER_BLENDING_H

// Blend gets the unweighted mix of the two colours from BlendColours, then fades it in by the
// colour's alpha; solid mode skips both steps.
#define BLEND_SOLID 0
#define BLEND_LINEAR 1
#define BLEND_ADDITIVE 2
#define BLEND_SUBTRACTIVE 3
#define BLEND_MULTIPLY 4
#define BLEND_SCREEN 5
#define BLEND_LIGHTEN 6
#define BLEND_DARKEN 7
#define BLEND_DIFFERENCE 8
#define BLEND_OVERLAY 9

float3 BlendColours(float3 base, float3 colour, int mode)
{
    if (mode == BLEND_ADDITIVE) return base + colour;
    if (mode == BLEND_SUBTRACTIVE) return max(base - colour, 0.0);
    if (mode == BLEND_MULTIPLY) return base * colour;
    if (mode == BLEND_SCREEN) return 1.0 - (1.0 - base) * (1.0 - colour);
    if (mode == BLEND_LIGHTEN) return max(base, colour);
    if (mode == BLEND_DARKEN) return min(base, colour);
    if (mode == BLEND_DIFFERENCE) return abs(base - colour);
    // Chosen per channel by the base: with colour 0.8, base 0.25 multiplies to 0.4 and base 0.75
    // screens to 0.9.
    if (mode == BLEND_OVERLAY)
        return lerp(2.0 * base * colour, 1.0 - 2.0 * (1.0 - base) * (1.0 - colour), step(0.5, base));
    // Linear, solid and unknown modes end here.
    return colour;
}

float4 Blend(float4 base, float4 colour, int mode)
{
    // Replaces the base's alpha too, even when the colour's alpha is 0.
    if (mode == BLEND_SOLID) return colour;
    float3 blended = BlendColours(base.rgb, colour.rgb, mode);
    // Additive sums may exceed 1, as nothing clamps them here.
    return float4(lerp(base.rgb, blended, colour.a), max(base.a, colour.a));
}

#endif
