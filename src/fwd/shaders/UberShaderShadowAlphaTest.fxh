// Alpha-tested shadow depth of the default uber shader. Materials whose
// alpha can vary over the surface (a colour or transparency texture, or
// shading nodes) work out their alpha in the "Shadow" pass as the colour
// passes do (material colour times vertex colour times texture, then the
// pixel shading nodes, fed the world position for their positions, a zero
// normal and that colour) and leave no depth where it is effectively zero,
// so a cut-out casts a cut-out shadow. Anything with a visible alpha keeps
// its whole shadow. Every other material keeps the depth-only pass.
//
// The omni lights' cube pass ("PointShadow") stays depth-only: its
// geometry stage would have to carry the texture coordinate and colour,
// and the HLSL front end cannot compile an effect whose stream-output
// structures differ in member count from one geometry stage to another
// (the lines' stages carry two members).
//
// SHADOW_DEPTH_PIXEL_SHADER is the pixel shader of the "Shadow" pass.
// Included after the uber shader's vertex output and material variables.
#ifndef UBER_SHADER_SHADOW_ALPHA_TEST_FXH
#define UBER_SHADER_SHADOW_ALPHA_TEST_FXH

#if defined(USE_COLOUR_TEXTURE) || defined(USE_ALPHA_TEXTURE) || defined(USE_SHADING_NODES)
#define SHADOW_ALPHA_TEST
#endif

#ifdef SHADOW_ALPHA_TEST

// Below one step of an 8-bit alpha: nothing there.
static const float kShadowAlphaCutoff = 1.0 / 255.0;

void ShadowAlphaTestPS(MeshVertex i)
{
    float2 uv = i.uv * UvScale + UvOffset;
#ifdef USE_UV_REMAP_TEXTURE
    uv = UVRemapTexture.Sample(CurrentUVRemapTextureSampler, uv).xy;
#endif
    float4 colour = MaterialColour * i.colour;
#ifdef USE_COLOUR_TEXTURE
    colour *= ColourTexture.SampleBias(CurrentColourTextureSampler, uv, ColourTextureMipBias);
#endif
#ifdef USE_ALPHA_TEXTURE
    colour.a *= AlphaTexture.Sample(CurrentColourTextureSampler, uv).r;
#endif
#ifdef USE_SHADING_NODES
    float3 position = i.worldPosition;
    float3 normal = float3(0, 0, 0);
    EvaluatePixelShadingNodes(position, i.worldPosition, i.worldPosition, uv, normal, colour);
#endif
    clip(colour.a - kShadowAlphaCutoff);
}

#define SHADOW_DEPTH_PIXEL_SHADER CompileShader(ps_5_0, ShadowAlphaTestPS())

#else

#define SHADOW_DEPTH_PIXEL_SHADER NULL

#endif

#endif
