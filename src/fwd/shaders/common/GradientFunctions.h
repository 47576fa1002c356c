// A 2D gradient over a texture strip: the position p (0..1 square) gives a
// parameter t along the gradient's kind, which picks the colour from a
// one-row gradient texture.
#ifndef GRADIENT_FUNCTIONS_H
#define GRADIENT_FUNCTIONS_H

#define GRADIENT_LINEAR_X 0
#define GRADIENT_LINEAR_Y 1
#define GRADIENT_RADIAL 2
#define GRADIENT_CIRCULAR 3
#define GRADIENT_BOX 4

float GradientParameter(float2 p, int kind)
{
    float2 c = p - 0.5;
    if (kind == GRADIENT_LINEAR_Y) return saturate(p.y);
    if (kind == GRADIENT_RADIAL) return saturate(length(c) * 2.0);
    if (kind == GRADIENT_CIRCULAR) return frac(atan2(c.y, c.x) / 6.2831853 + 1.0);
    if (kind == GRADIENT_BOX) return saturate(max(abs(c.x), abs(c.y)) * 2.0);
    return saturate(p.x);
}

float4 EvaluateGradient(Texture2D gradient, SamplerState s, float2 p, int kind)
{
    return gradient.SampleLevel(s, float2(GradientParameter(p, kind), 0.5), 0);
}

#endif
