// The volumetric generator's render effect: light accumulated through each
// light's density volume along the light's +z axis, folded into one
// coloured shadow volume beside the density volume's mips 0, 2 and 4, and
// the volume drawn by marching through those mips over the render layer.
//
// Shadow volume texels: (light reaching the voxel, the voxel's density).
// Mip 0 is written only inside the sub-blocks the field refined
// (GRIDCELLINDEXTEXTURE 1); elsewhere it holds 0, which the march never
// reads since the coarser mips there are empty or full.
float4x4 VrWorld : WORLD;
float4x4 VrWorldInverse : WORLDINVERSE;
float4x4 VrViewInverse : VIEWINVERSE;
float4x4 VrProjection : PROJECTION;
float2 VrInverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 VrCameraBackProject : CAMERABACKPROJECT;
float3 VrEyePosition : EYEPOSITION;
float2 VrInvRenderTargetSize : INVRENDERTARGETSIZE;

float3 VrGridSize : GRIDSIZE;
float3 VrInvGridSize : INVGRIDSIZE;
uint VrGridWidth : GRIDWIDTH;
uint VrGridHeight : GRIDHEIGHT;
uint VrGridDepth : GRIDDEPTH;
int VrMipLevel : MIPLEVELINDEX;
float VrShadowAbsorb : SHADOWABSORB;
float VrShadowDecay : SHADOWDECAY;
float4 VrLightingBaseColour : LIGHTINGBASECOLOUR;
float4 VrTintColour : TINTCOLOUR;
float4 VrShadowTintColour : SHADOWTINTCOLOUR;
float4x4 VrShadowTransform0 : ACCUMULATEDSHADOWTRANSFORM0;
float4x4 VrShadowTransform1 : ACCUMULATEDSHADOWTRANSFORM1;
float4x4 VrShadowTransform2 : ACCUMULATEDSHADOWTRANSFORM2;
float4x4 VrShadowTransform3 : ACCUMULATEDSHADOWTRANSFORM3;
float4 VrShadowColour0 : ACCUMULATEDSHADOWCOLOUR0;
float4 VrShadowColour1 : ACCUMULATEDSHADOWCOLOUR1;
float4 VrShadowColour2 : ACCUMULATEDSHADOWCOLOUR2;
float4 VrShadowColour3 : ACCUMULATEDSHADOWCOLOUR3;

Texture3D<float> VrVolume : VOLUMETEXTURE;
Texture3D<float> VrAccumulated0 : ACCUMULATEDSHADOWTEXTURE0;
Texture3D<float> VrAccumulated1 : ACCUMULATEDSHADOWTEXTURE1;
Texture3D<float> VrAccumulated2 : ACCUMULATEDSHADOWTEXTURE2;
Texture3D<float> VrAccumulated3 : ACCUMULATEDSHADOWTEXTURE3;
Texture3D<uint> VrCellState : GRIDCELLINDEXTEXTURE;
Texture3D<float4> VrShadowVolume : SHADOWVOLUMETEXTURE;
Texture2D<float> VrDepth : DEPTHBUFFER;
RWTexture3D<float> VrRWAccumulated : RWACCUMULATEDSHADOWTEXTURE;
RWTexture3D<float4> VrRWShadowVolume : RWSHADOWVOLUMETEXTURE;

SamplerState PointClampSampler
{
    Filter = MIN_MAG_MIP_POINT;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};
SamplerState LinearClampSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = CLAMP;
    AddressV = CLAMP;
    AddressW = CLAMP;
};

BlendState ForwardBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
DepthStencilState VrNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState VrNoCull { FillMode = SOLID; CullMode = NONE; };

bool VrInside(uint3 c) { return c.x < VrGridWidth && c.y < VrGridHeight && c.z < VrGridDepth; }

// ---- shadows

[numthreads(8, 8, 1)]
void VrAccumulateShadowsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= VrGridWidth || id.y >= VrGridHeight) return;
    float a = 0.0f;
    for (uint z = 0; z < VrGridDepth; ++z) {
        const uint3 c = uint3(id.xy, z);
        VrRWAccumulated[c] = a;
        a = a * VrShadowDecay + VrVolume.Load(int4(c, 0));
    }
}

float VrAccumulatedAt(Texture3D<float> accumulated, float4x4 transform, float3 world)
{
    const float3 q = mul(float4(world, 1.0f), transform).xyz;
    return accumulated.SampleLevel(LinearClampSampler, float3(0.5f * q.xy + 0.5f, 0.5f * q.z + 0.5f - 1.0f / 128.0f), 0);
}

// The light reaching a world position: the base plus each slot's colour
// through its absorption.
float3 VrLight(float3 world, float3 absorption)
{
    const float s[4] = {VrAccumulatedAt(VrAccumulated0, VrShadowTransform0, world),
                        VrAccumulatedAt(VrAccumulated1, VrShadowTransform1, world),
                        VrAccumulatedAt(VrAccumulated2, VrShadowTransform2, world),
                        VrAccumulatedAt(VrAccumulated3, VrShadowTransform3, world)};
    const float3 colours[4] = {VrShadowColour0.rgb, VrShadowColour1.rgb, VrShadowColour2.rgb, VrShadowColour3.rgb};
    float3 light = VrLightingBaseColour.rgb;
    for (int k = 0; k < 4; ++k) light += colours[k] * exp2(-absorption * s[k]);
    return light;
}

float3 VrVoxelWorld(uint3 v) { return mul(float4((float3(v) + 0.5f) * VrInvGridSize * 2.0f - 1.0f, 1.0f), VrWorld).xyz; }

[numthreads(4, 4, 4)]
void VrGenerateShadowsCS(uint3 v : SV_DispatchThreadID)
{
    if (!VrInside(v)) return;
    if (VrCellState.Load(int4(v / 4, 0)) == 0) {
        VrRWShadowVolume[v] = float4(0, 0, 0, 0);
        return;
    }
    const float3 absorption = (1.0f - VrShadowTintColour.rgb) * VrShadowAbsorb;
    VrRWShadowVolume[v] = float4(saturate(VrLight(VrVoxelWorld(v), absorption)), VrVolume.Load(int4(v, 0)));
}

[numthreads(4, 4, 4)]
void VrGenerateShadowsLevelCS(uint3 v : SV_DispatchThreadID)
{
    if (!VrInside(v)) return;
    const float3 world = VrVoxelWorld(v);
    const float s[4] = {VrAccumulatedAt(VrAccumulated0, VrShadowTransform0, world),
                        VrAccumulatedAt(VrAccumulated1, VrShadowTransform1, world),
                        VrAccumulatedAt(VrAccumulated2, VrShadowTransform2, world),
                        VrAccumulatedAt(VrAccumulated3, VrShadowTransform3, world)};
    const float3 colours[4] = {VrShadowColour0.rgb, VrShadowColour1.rgb, VrShadowColour2.rgb, VrShadowColour3.rgb};
    float3 light = VrLightingBaseColour.rgb;
    for (int k = 0; k < 4; ++k) light += colours[k] * min(exp2(-s[k] * VrShadowAbsorb), 1.0f);
    VrRWShadowVolume[v] = float4(saturate(light), VrVolume.Load(int4(v, VrMipLevel)));
}

// ---- drawing

struct VrScreenVertex {
    float4 position : SV_Position;
};

VrScreenVertex VrFullScreenVS(uint v : SV_VertexID)
{
    VrScreenVertex o;
    const float2 corner = float2((v << 1) & 2, v & 2);
    o.position = float4(corner * float2(2.0f, -2.0f) + float2(-1.0f, 1.0f), 0.0f, 1.0f);
    return o;
}

float4 VrRenderVoxelsPS(VrScreenVertex i) : SV_Target
{
    const float2 uv = floor(i.position.xy) * VrInvRenderTargetSize;
    const float2 ndc = float2(2.0f * uv.x - 1.0f, 1.0f - 2.0f * uv.y);
    const float3 view = float3(ndc * VrInverseProjectionScale, 1.0f);
    float3 worldOrigin, worldDirection;
    if (VrProjection._44 > 0.9f) {
        worldOrigin = mul(float4(view.xy, 0.0f, 1.0f), VrViewInverse).xyz;
        worldDirection = mul(float4(0.0f, 0.0f, 1.0f, 0.0f), VrViewInverse).xyz;
    } else {
        worldOrigin = VrEyePosition;
        worldDirection = mul(float4(normalize(view), 0.0f), VrViewInverse).xyz;
    }
    float3 origin = mul(float4(worldOrigin, 1.0f), VrWorldInverse).xyz;
    float3 direction = normalize(mul(float4(worldDirection, 0.0f), VrWorldInverse).xyz);
    origin = origin * 0.5f + 0.5f;
    direction = direction * 0.5f; // texture space is half the grid's -1..1
    const float3 safe = float3(abs(direction.x) < 0.00001f ? (direction.x < 0 ? -0.00001f : 0.00001f) : direction.x,
                               abs(direction.y) < 0.00001f ? (direction.y < 0 ? -0.00001f : 0.00001f) : direction.y,
                               abs(direction.z) < 0.00001f ? (direction.z < 0 ? -0.00001f : 0.00001f) : direction.z);
    const float3 inverse = 1.0f / safe;
    const float3 t0 = -origin * inverse, t1 = (1.0f - origin) * inverse;
    const float entry = max(max(min(t0.x, t1.x), min(t0.y, t1.y)), min(t0.z, t1.z));
    const float exit = min(min(max(t0.x, t1.x), max(t0.y, t1.y)), max(t0.z, t1.z));
    if (exit < entry || exit < 0.0f) return float4(0, 0, 0, 0);

    // The scene's depth limits both ends.
    uint width = 0, height = 0;
    VrDepth.GetDimensions(width, height);
    float limit = 1e20f;
    if (width > 0 && height > 0) {
        const int2 pixel = clamp(int2(i.position.xy), int2(0, 0), int2(width - 1, height - 1));
        const float z = VrCameraBackProject.y / (VrDepth.Load(int3(pixel, 0)) - VrCameraBackProject.x);
        const float3 scene = mul(float4(worldOrigin + worldDirection * z, 1.0f), VrWorldInverse).xyz * 0.5f + 0.5f;
        limit = length(scene - origin) / length(direction);
    }
    const float start = min(limit, max(entry, 0.0f)), end = min(limit, max(exit, 0.0f));

    float3 colour = float3(0, 0, 0);
    float alpha = 0.0f;
    float t = start;
    for (int s = 0; s < 1000; ++s) {
        const float3 p = origin + direction * t;
        float4 sample = VrShadowVolume.SampleLevel(PointClampSampler, p, 4);
        float cell = 16.0f;
        if (sample.a > 0.001f && sample.a < 0.999f) {
            sample = VrShadowVolume.SampleLevel(PointClampSampler, p, 2);
            cell = 4.0f;
            if (sample.a > 0.001f && sample.a < 0.999f) {
                sample = VrShadowVolume.SampleLevel(LinearClampSampler, p, 0);
                cell = 1.0f;
            }
        }
        sample *= VrTintColour;
        const float3 f = frac(p * VrGridSize / cell);
        float3 left = float3(direction.x > 0 ? 1.0f - f.x : f.x, direction.y > 0 ? 1.0f - f.y : f.y,
                             direction.z > 0 ? 1.0f - f.z : f.z);
        // On a boundary (a ray running along a cell face) the next boundary
        // is a whole cell on, so the march never crawls along the face.
        left += left < 0.001f ? 1.0f : 0.0f;
        const float3 toBoundary = left * cell * VrInvGridSize * abs(inverse);
        const float step = min(min(toBoundary.x, toBoundary.y), toBoundary.z);
        const float w = saturate(256.0f * step) * sample.a;
        colour += sample.rgb * w * (1.0f - alpha);
        alpha += w * (1.0f - alpha);
        t += step + 0.001f;
        if (t > end || alpha >= 1.0f) break;
    }
    return float4(colour, alpha);
}

technique11 AccumulateShadows { pass P0 { SetComputeShader(CompileShader(cs_5_0, VrAccumulateShadowsCS())); } }
technique11 GenerateShadows { pass P0 { SetComputeShader(CompileShader(cs_5_0, VrGenerateShadowsCS())); } }
technique11 GenerateShadowsLevel { pass P0 { SetComputeShader(CompileShader(cs_5_0, VrGenerateShadowsLevelCS())); } }

technique11 RenderVoxels
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, VrFullScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, VrRenderVoxelsPS()));
        SetBlendState(ForwardBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(VrNoDepth, 0);
        SetRasterizerState(VrNoCull);
    }
}
