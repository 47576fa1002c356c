// Alpha-tested shadow depth of the default uber shader. Materials whose
// alpha can vary over the surface (a colour or transparency texture, or
// shading nodes) work out their alpha in the shadow passes as the colour
// passes do (material colour times vertex colour times texture, then the
// pixel shading nodes, fed the world position for their positions, a zero
// normal and that colour) and leave no depth where it is effectively zero,
// so a cut-out casts a cut-out shadow. Anything with a visible alpha keeps
// its whole shadow. Every other material keeps the depth-only passes.
//
// Both the spot and area lights' "Shadow" pass and the omni lights' cube
// pass ("PointShadow", whose geometry stage hands each face the texture
// coordinate, vertex colour and world position) run the same test.
//
// SHADOW_DEPTH_PIXEL_SHADER and POINT_SHADOW_DEPTH_PIXEL_SHADER are the
// pixel shaders of the two passes. Included after the uber shader's vertex
// output, geometry-stage output and material variables.
#ifndef UBER_SHADER_SHADOW_ALPHA_TEST_FXH
#define UBER_SHADER_SHADOW_ALPHA_TEST_FXH

#if defined(USE_COLOUR_TEXTURE) || defined(USE_ALPHA_TEXTURE) || defined(USE_SHADING_NODES)
#define SHADOW_ALPHA_TEST
#endif

#ifdef SHADOW_ALPHA_TEST

// Below one step of an 8-bit alpha: nothing there.
static const float kShadowAlphaCutoff = 1.0 / 255.0;

// Discards the caster's fragment where its alpha is effectively zero.
void ClipShadowAlpha(float2 texcoord, float4 vertexColour, float3 worldPosition)
{
    float2 uv = texcoord * UvScale + UvOffset;
#ifdef USE_UV_REMAP_TEXTURE
    uv = UVRemapTexture.Sample(CurrentUVRemapTextureSampler, uv).xy;
#endif
    ClipToClipBox(worldPosition);
    float4 colour = MaterialColour * vertexColour;
#ifdef USE_COLOUR_TEXTURE
    colour *= ColourTexture.SampleBias(CurrentColourTextureSampler, uv, ColourTextureMipBias);
#endif
#ifdef USE_ALPHA_TEXTURE
    colour.a *= AlphaTexture.Sample(CurrentColourTextureSampler, uv).r;
#endif
#ifdef USE_SHADING_NODES
    float3 position = worldPosition;
    float3 normal = float3(0, 0, 0);
    EvaluatePixelShadingNodes(position, worldPosition, worldPosition, uv, normal, colour);
#endif
    clip(colour.a - kShadowAlphaCutoff);
}

void ShadowAlphaTestPS(MeshVertex v)
{
    const MeshPoint i = UnpackMeshVertex(v);
    ClipShadowAlpha(i.uv, i.colour, i.worldPosition);
}

void PointShadowAlphaTestPS(GeometryStageVertex i) { ClipShadowAlpha(i.uv, i.colour, i.worldPosition); }

#define SHADOW_DEPTH_PIXEL_SHADER CompileShader(ps_5_0, ShadowAlphaTestPS())
#define POINT_SHADOW_DEPTH_PIXEL_SHADER CompileShader(ps_5_0, PointShadowAlphaTestPS())

#else

#define SHADOW_DEPTH_PIXEL_SHADER CompileShader(ps_5_0, ClipBoxPS())
#define POINT_SHADOW_DEPTH_PIXEL_SHADER CompileShader(ps_5_0, PointClipBoxPS())

#endif

#endif
