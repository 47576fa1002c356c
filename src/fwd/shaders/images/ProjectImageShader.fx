// The projected image: one full-screen pass over the layer's colour. Each
// pixel's view position is rebuilt from the layer's depth (Z from the
// camera's back-projection, X and Y from the pixel's place and the
// inverse projection scale), taken to world and then to the projector's
// local frame; its local X and Y (-1..1) give the picture's texture
// coordinate, which is scaled and offset, clamped or wrapped per axis and
// optionally flipped. Background pixels (depth 1) are never drawn; with
// cropping, neither are those outside the projector's square. The blend
// state is the node's choice from the render manager's table.
// "ProjectImageWorld" reads world positions from a buffer instead (w of 0:
// background). Both run once per sample: a multisampled buffer is read at
// the sample being shaded.

float4 MaterialColour : MATERIALCOLOUR;
float2 UVScale : UVSCALE;
float2 UVOffset : UVOFFSET;
float4 CameraBackProject : CAMERABACKPROJECT;
float4x4 ViewInverse : VIEWINVERSE;
float4x4 WorldInverse : WORLDINVERSE;
float ViewportWidth : VIEWPORTWIDTH;
float ViewportHeight : VIEWPORTHEIGHT;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
int FlipImage : FLIPIMAGE;
int WrapModeU : WRAPMODEU;
int WrapModeV : WRAPMODEV;
int UVCropEnabled : UVCROPENABLED;
int DepthSampleCount : DEPTHSAMPLECOUNT;
int WorldSampleCount : WORLDSPACEPOSITIONSAMPLECOUNT;
Texture2D ColourTexture : COLOURTEXTURE;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2D WorldSpacePositionBuffer : WORLDSPACEPOSITIONBUFFER;
Texture2DMS<float4> WorldSpacePositionBufferMS : WORLDSPACEPOSITIONBUFFERMS;

SamplerState ProjectLinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
BlendState CurrentBlendState { BlendEnable[0] = FALSE; };
DepthStencilState ProjectNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ProjectRasterState { CullMode = NONE; };

struct ProjectVertex {
    float4 position : SV_Position;
};

ProjectVertex ProjectVS(float3 position : POSITION)
{
    ProjectVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

// The picture at a world position, or a discarded pixel.
float4 ProjectWorld(float3 world)
{
    float3 local = mul(float4(world, 1), WorldInverse).xyz;
    float2 uv = (local.xy * 0.5 + 0.5) * UVScale + UVOffset;
    bool inside = uv.x > 0 && uv.x < 1 && uv.y > 0 && uv.y < 1;
    if (!inside && UVCropEnabled != 0) discard;
    if (WrapModeU == 0) uv.x = saturate(uv.x);
    if (WrapModeV == 0) uv.y = saturate(uv.y);
    if (FlipImage != 0) uv.y = 1 - uv.y;
    return ColourTexture.SampleLevel(ProjectLinearWrap, uv, 0) * MaterialColour;
}

float4 ProjectImagePS(ProjectVertex v, uint s : SV_SampleIndex) : SV_Target
{
    int2 pixel = int2(v.position.xy);
    float depth = DepthSampleCount > 1 ? DepthBufferMS.Load(pixel, int(s)) : DepthBuffer.Load(int3(pixel, 0));
    if (!(depth < 1)) discard;
    float2 ndc = float2(pixel) / float2(ViewportWidth, ViewportHeight) * 2 - 1;
    ndc.y = -ndc.y;
    float z = CameraBackProject.y / (depth - CameraBackProject.x);
    float3 view = float3(ndc * InverseProjectionScale * z, z);
    float3 world = mul(float4(view, 1), ViewInverse).xyz;
    return ProjectWorld(world);
}

float4 ProjectImageWorldPS(ProjectVertex v, uint s : SV_SampleIndex) : SV_Target
{
    int2 pixel = int2(v.position.xy);
    float4 world = WorldSampleCount > 1 ? WorldSpacePositionBufferMS.Load(pixel, int(s))
                                        : WorldSpacePositionBuffer.Load(int3(pixel, 0));
    if (!(world.w > 0)) discard;
    return ProjectWorld(world.xyz);
}

#define PROJECT_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, ProjectVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(ProjectNoDepth, 0); \
        SetRasterizerState(ProjectRasterState); }

technique11 ProjectImage { PROJECT_PASS(ProjectImagePS) }
technique11 ProjectImageWorld { PROJECT_PASS(ProjectImageWorldPS) }
