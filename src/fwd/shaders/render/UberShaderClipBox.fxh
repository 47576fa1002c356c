// The clip box of the uber shader: while a clip-box node's subtree draws,
// CLIPBOXTRANSFORM takes world positions into the box's own space, where
// the box spans -1..1 on every axis, and every pixel stage of every pass
// drops the fragments outside it. Outside a clip box the matrix is zero:
// its w of 0 clips nothing.
#ifndef UBER_SHADER_CLIP_BOX_FXH
#define UBER_SHADER_CLIP_BOX_FXH

float4x4 ClipBoxTransform : CLIPBOXTRANSFORM;

// A draw outside every clip box compiles with NO_CLIP_BOX: a CPU rasterizer
// would still transform every pixel's position and keep the discard.
void ClipToClipBox(float3 worldPosition)
{
#ifndef NO_CLIP_BOX
    float4 p = mul(float4(worldPosition, 1.0), ClipBoxTransform);
    if (p.w > 0.0 && any(abs(p.xyz) > p.w))
        discard;
#endif
}

#endif
