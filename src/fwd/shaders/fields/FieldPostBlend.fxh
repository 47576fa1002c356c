// How the field's lighting post affectors mix an attenuation (or a light)
// s into the field colour c: 0 replace, 1 linear blend, 2 additive,
// 3 subtractive, 4 multiply, any other mode replaces. The result is kept at
// or above 0; BLENDAMOUNT weighs every mode but the replacement.
#ifndef FIELD_POST_BLEND_FXH
#define FIELD_POST_BLEND_FXH

float FieldPostBlendAmount : BLENDAMOUNT = 1.0;
int FieldPostBlendMode : BLENDMODE = 0;

float3 FieldPostBlend(float3 c, float3 s)
{
    const float ba = FieldPostBlendAmount;
    float3 r = s;
    if (FieldPostBlendMode == 1) r = c + ba * (s - c);
    else if (FieldPostBlendMode == 2) r = c + ba * s;
    else if (FieldPostBlendMode == 3) r = c - ba * (1.0 - s);
    else if (FieldPostBlendMode == 4) r = c + ba * (c * s - c);
    return max(r, 0.0);
}

#endif
