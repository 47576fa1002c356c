// "Output GBuffer": one channel of a render layer's G-buffer drawn as the
// layer's image. Every technique reads sample 0 of the G-buffer (the
// multisampled views when the layer is multisampled, else the plain ones)
// and writes without blending. The G-buffer holds the albedo with the
// object index (k / 255) in the colour target's alpha, the view-space
// normal with the material index (k / 255) in the normal target's alpha,
// and roughness, metallicness and specularity in the specular target.
// Normals are shown as n x 0.5 + 0.5. Positions come from the depth buffer
// through the pixel's view (in a multi-view layer the view of its cell,
// the second eye of a stereo panorama's sideways move undone), or from the
// world-space position buffer when the layer keeps one; distances are
// measured from the eye that sees the point.
#include "PostProcessCommon.h"
#include "SurfaceWorldPosition.fxh"

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D NormalBuffer : NORMALBUFFER;
Texture2D SpecularBuffer : SPECULARBUFFER;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2D WorldSpacePositionBuffer : WORLDSPACEPOSITIONBUFFER;
Texture2DMS<float4> ColourBufferMS : COLOURBUFFERMS;
Texture2DMS<float4> NormalBufferMS : NORMALBUFFERMS;
Texture2DMS<float4> SpecularBufferMS : SPECULARBUFFERMS;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2DMS<float4> WorldSpacePositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;

int NumMultisamples : RENDERLAYERNUMMULTISAMPLES = 1;
float2 LayerSize : RENDERLAYERSIZE;
uint UseWorldSpacePositionBuffer : USEWORLDSPACEPOSITIONBUFFER = 0;

float4x4 ViewInverse : VIEWINVERSE;
float CameraFar : CAMERAFAR;

bool GBufferIsMultisampled() { return NumMultisamples > 1; }

float4 GBufferColour(int2 p) { return GBufferIsMultisampled() ? ColourBufferMS.Load(p, 0) : ColourBuffer.Load(int3(p, 0)); }
float4 GBufferNormal(int2 p) { return GBufferIsMultisampled() ? NormalBufferMS.Load(p, 0) : NormalBuffer.Load(int3(p, 0)); }
float4 GBufferSpecular(int2 p)
{
    return GBufferIsMultisampled() ? SpecularBufferMS.Load(p, 0) : SpecularBuffer.Load(int3(p, 0));
}
float GBufferDepth(int2 p) { return GBufferIsMultisampled() ? DepthBufferMS.Load(p, 0) : DepthBuffer.Load(int3(p, 0)); }
float3 GBufferStoredPosition(int2 p)
{
    return GBufferIsMultisampled() ? WorldSpacePositionBufferMS.Load(p, 0).xyz
                                   : WorldSpacePositionBuffer.Load(int3(p, 0)).xyz;
}

// 1 where a surface's object index is above 0.
float GBufferMask(int2 p) { return GBufferColour(p).a > 0.0 ? 1.0 : 0.0; }

float3 GBufferViewNormal(int2 p) { return normalize(GBufferNormal(p).xyz); }

struct GBufferPoint {
    float3 position;
    float3 eye;
};

// The pixel's world position and the eye that sees it.
GBufferPoint GBufferWorldPoint(float2 pixelCentre)
{
    GBufferPoint o;
    const int2 p = int2(pixelCentre);
    o.position = UseWorldSpacePositionBuffer != 0u ? GBufferStoredPosition(p)
                                                   : SurfaceWorldFromDepthIn(pixelCentre, GBufferDepth(p), LayerSize);
    o.eye = SurfaceEyeForIn(pixelCentre, o.position, LayerSize);
    return o;
}

float GBufferDistance(float2 pixelCentre)
{
    const GBufferPoint sample0 = GBufferWorldPoint(pixelCentre);
    return length(sample0.position - sample0.eye);
}

// The false colour of an index stored as k / 255.
float3 GBufferFalseColour(float value)
{
    const float3 colours[7] = {float3(1, 0, 0), float3(1, 0.5, 0), float3(1, 0.25, 0), float3(1, 0.75, 0),
                               float3(1, 0.75, 0.5), float3(1, 0.5, 0.25), float3(1, 0.25, 0.75)};
    const int id = int(saturate(value) * 255.0 + 0.5);
    const int j = id % 6, c = (id / 6) % 7, k = id / 42;
    const float3 b = colours[c];
    float3 ordered = b;
    if (j == 1) ordered = b.yzx;
    else if (j == 2 || j == 4) ordered = b.zxy;
    else if (j == 3) ordered = b.zyx;
    else if (j == 5) ordered = b.xzy;
    return (1.0 - 0.12 * k) * ordered;
}

float4 CopyWorldNormalPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float3 world = normalize(mul(float4(GBufferViewNormal(p), 0.0), ViewInverse).xyz);
    return float4(world * 0.5 + 0.5, GBufferMask(p));
}
float4 CopyViewNormalPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    return float4(GBufferViewNormal(p) * 0.5 + 0.5, GBufferMask(p));
}
float4 CopyColourPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    return float4(GBufferColour(p).rgb, GBufferMask(p));
}
float4 CopySpecularColourPS(PostProcessVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    return float4(GBufferSpecular(p).rgb, GBufferMask(p));
}
float4 CopyDepthPS(PostProcessVertex v) : SV_Target
{
    return float4(GBufferDistance(v.position.xy).xxx, GBufferMask(int2(v.position.xy)));
}
float4 CopyWorldPositionPS(PostProcessVertex v) : SV_Target
{
    return float4(GBufferWorldPoint(v.position.xy).position, GBufferMask(int2(v.position.xy)));
}
float4 CopyObjectMaskPS(PostProcessVertex v) : SV_Target { return float4(GBufferMask(int2(v.position.xy)).xxx, 1.0); }
float4 CopyObjectIDPS(PostProcessVertex v) : SV_Target { return float4(GBufferColour(int2(v.position.xy)).aaa, 1.0); }
float4 CopyMaterialIDPS(PostProcessVertex v) : SV_Target { return float4(GBufferNormal(int2(v.position.xy)).aaa, 1.0); }
float4 CopyObjectIDFalseColourPS(PostProcessVertex v) : SV_Target
{
    return float4(GBufferFalseColour(GBufferColour(int2(v.position.xy)).a), 1.0);
}
float4 CopyMaterialIDFalseColourPS(PostProcessVertex v) : SV_Target
{
    return float4(GBufferFalseColour(GBufferNormal(int2(v.position.xy)).a), 1.0);
}
float4 CopyNormalisedDepthPS(PostProcessVertex v) : SV_Target
{
    const float farPlane = abs(CameraFar) > 1e-20 ? CameraFar : 1.0;
    return float4((GBufferDistance(v.position.xy) / farPlane).xxx, GBufferMask(int2(v.position.xy)));
}

technique11 CopyWorldNormal { POST_PROCESS_PASS(CopyWorldNormalPS) }
technique11 CopyViewNormal { POST_PROCESS_PASS(CopyViewNormalPS) }
technique11 CopyColour { POST_PROCESS_PASS(CopyColourPS) }
technique11 CopySpecularColour { POST_PROCESS_PASS(CopySpecularColourPS) }
technique11 CopyDepth { POST_PROCESS_PASS(CopyDepthPS) }
technique11 CopyWorldPosition { POST_PROCESS_PASS(CopyWorldPositionPS) }
technique11 CopyObjectMask { POST_PROCESS_PASS(CopyObjectMaskPS) }
technique11 CopyObjectID { POST_PROCESS_PASS(CopyObjectIDPS) }
technique11 CopyMaterialID { POST_PROCESS_PASS(CopyMaterialIDPS) }
technique11 CopyObjectIDFalseColour { POST_PROCESS_PASS(CopyObjectIDFalseColourPS) }
technique11 CopyMaterialIDFalseColour { POST_PROCESS_PASS(CopyMaterialIDFalseColourPS) }
technique11 CopyNormalisedDepth { POST_PROCESS_PASS(CopyNormalisedDepthPS) }
