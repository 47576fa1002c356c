// The colour map deformer: each vertex (or its chunk's centre) is taken
// into world space by WORLD and into the image's space by IMAGETRANSFORM;
// the image is read (linear, wrapping) at (x, -y) x 0.5 + 0.5 there, its
// colour premultiplied and its alpha made 1, and blended into the vertex
// colour by the falloff x BLENDAMOUNT.
#include "ColourDeformerCommon.fxh"

float4x4 ImageTransform : IMAGETRANSFORM;
Texture2D ImageTexture : IMAGETEXTURE;

[numthreads(64, 1, 1)]
void ApplyDisplacementCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    DeformerPoint p;
    if (!DeformerMeshPoint(i, p))
        return;
    float3 world = mul(float4(p.q, 1.0), World).xyz;
    float2 at = mul(float4(world, 1.0), ImageTransform).xy;
    float4 image = ImageTexture.SampleLevel(DeformerLinearWrap, float2(at.x * 0.5 + 0.5, 0.5 - at.y * 0.5), 0);
    ColourDeformerBlend(i, float4(image.rgb * image.a, 1.0), DeformerFalloff(p.q));
}

DEFORMER_COMPUTE_TECHNIQUE(ApplyDisplacement, ApplyDisplacementCS)
DEFORMER_COMPUTE_TECHNIQUE(ApplyParticleDisplacement, ColourDeformerParticlesCS)
