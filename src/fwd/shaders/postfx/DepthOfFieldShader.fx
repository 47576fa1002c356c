// "Depth of Field": a gather blur with separate far and near fields.
//
// The signed circle of confusion (CoC) of a pixel at view depth z is
// s = saturate(max(|z - F| - I, 0) / R), negative in front of the focus
// plane F; I is the in-focus range, R the focus range. The image is split
// into a far field (colours weighted by max(s, 0)) and a near field
// (weighted by max(-s, 0)); 8 x 8 tiles are classified from a min/max CoC
// pyramid into lists that the gathers run over; the far field gathers
// only samples whose own CoC reaches the pixel (no bleeding of sharp
// pixels into the blur), the near field spreads over sharp pixels behind
// it. Kernel points are offsets within the unit disc (in units of the blur
// radius) with a colour and a weight, appended on the GPU from a grid.

float2 RTSize : RTSIZE;
float2 InvRTSize : INVRTSIZE;
float BlurSize : BLURSIZE;
float2 BlurSizeScaled : BLURSIZESCALED;
float DofBlendAmount : BLENDAMOUNT;
float FocusPlaneDepth : BLURFOCUSPLANEDEPTH;
float FocusRange : BLURFOCUSRANGE;
float InvFocusRange : BLURINVFOCUSRANGE;
float InFocusRange : BLURINFOCUSRANGE;
int NumAASamples : NUMAASAMPLES;
int ExpandKernelSize : EXPANDKERNELSIZE;
int SampleKernelSize : SAMPLEKERNELSIZE;
int SampleShape : SAMPLESHAPE;
float SampleShapeAngle : SAMPLESHAPEANGLE;
int TileCountX : TILECOUNTX;
int TileCountY : TILECOUNTY;
float4 CameraBackProject : CAMERABACKPROJECT;

Texture2D ColourBuffer : COLOURBUFFER;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
Texture2D CocRangeSource : COCRANGESOURCE;
Texture2D InputProcessTarget : INPUTPROCESSTARGET;
Texture2D DownsampledInputProcessTarget : DOWNSAMPLEDINPUTPROCESSTARGET;
Texture2D FarToMidPlaneTarget : FARTOMIDPLANETARGET;
Texture2D MidToNearPlaneTarget : MIDTONEARPLANETARGET;
Texture2D BokehShapeTexture : BOKEHSHAPETEXTURE;

struct KernelPoint {
    float2 position;
    uint redBlue;     // red low 16 bits, blue high 16 bits (half floats)
    uint greenWeight; // green low 16 bits, weight high 16 bits
};

StructuredBuffer<KernelPoint> SampleKernelPoints : SAMPLEKERNELPOINTBUFFER;
StructuredBuffer<uint> SampleKernelPointCount : SAMPLEKERNELPOINTCOUNTBUFFER;
AppendStructuredBuffer<KernelPoint> RWSampleKernelPoints : RWSAMPLEKERNELPOINTBUFFER;
AppendStructuredBuffer<uint2> RWFarTiles : RWFARTILES;
AppendStructuredBuffer<uint2> RWBigFarTiles : RWBIGFARTILES;
AppendStructuredBuffer<uint2> RWNearTiles : RWNEARTILES;
StructuredBuffer<uint2> TileList : TILELIST;
RWTexture2D<float4> RWOutputProcessTarget : RWOUTPUTPROCESSTARGET;

SamplerState DofLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
// Outside the image the far field reads as no colour and a CoC of -1: it
// never reaches in.
SamplerState DofBorder {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = BORDER;
    AddressV = BORDER;
    BorderColor = float4(0, 0, 0, -1);
};

BlendState DofNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DofNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState DofNoCull { CullMode = NONE; };

struct DofVertex {
    float4 position : SV_Position;
};

DofVertex DofVS(float3 position : POSITION)
{
    DofVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

// ---- focus

float ViewDepth(float d) { return CameraBackProject.y / (d - CameraBackProject.x); }

float SignedCoc(float z)
{
    float s = saturate(max(abs(z - FocusPlaneDepth) - InFocusRange, 0.0) * InvFocusRange);
    return z < FocusPlaneDepth ? -s : s;
}

float DepthSample(int2 p, int s)
{
    if (NumAASamples > 1) return DepthBufferMS.Load(p, s);
    return DepthBuffer.Load(int3(p, 0));
}

struct FocusTargets {
    float4 far : SV_Target0;
    float4 near : SV_Target1;
    float4 range : SV_Target2;
};

// One depth sample's share of the far and near fields and of the range.
void AddFocusSample(float coc, float3 colour, inout float4 far, inout float4 near, inout float2 range)
{
    float fw = max(coc, 0.0001), nw = max(-coc, 0.001);
    far += float4(colour * fw, fw);
    near += float4(colour * nw, nw);
    range = float2(min(range.x, coc), max(range.y, coc));
}

FocusTargets GetFocusDistancesPS(DofVertex v)
{
    int2 p = int2(v.position.xy);
    float3 colour = ColourBuffer.Load(int3(p, 0)).rgb;
    int samples = clamp(NumAASamples, 1, 16);
    float4 far = 0, near = 0;
    float2 range = float2(10000.0, -10000.0);
    // The two paths keep the loop free of branches.
    if (samples == 1) {
        AddFocusSample(SignedCoc(ViewDepth(DepthBuffer.Load(int3(p, 0)))), colour, far, near, range);
    } else {
        for (int s = 0; s < samples; ++s)
            AddFocusSample(SignedCoc(ViewDepth(DepthBufferMS.Load(p, s))), colour, far, near, range);
    }
    FocusTargets o;
    o.far = float4(far.rgb / far.a, far.a / samples);
    o.near = float4(near.rgb / near.a, near.a / samples);
    o.range = float4(range, 0, 0);
    return o;
}

// ---- CoC pyramid and tiles

float2 MinMaxCocPS(DofVertex v) : SV_Target
{
    int2 p = int2(v.position.xy);
    uint width, height;
    CocRangeSource.GetDimensions(width, height);
    float2 r = float2(1000000.0, -1000000.0);
    for (int k = 0; k < 4; ++k) {
        int2 q = p * 2 + int2(k & 1, k >> 1);
        float2 t = (q.x < int(width) && q.y < int(height)) ? CocRangeSource.Load(int3(q, 0)).xy
                                                           : float2(1000000.0, -1000000.0);
        r = float2(min(r.x, t.x), max(r.y, t.y));
    }
    return r;
}

float2 ExpandMinMaxCoc(int2 p, int2 axis)
{
    uint width, height;
    CocRangeSource.GetDimensions(width, height);
    int reach = 2 * clamp(ExpandKernelSize, 0, 64);
    float2 r = float2(1000000.0, -1000000.0);
    for (int o = -reach; o <= reach; ++o) {
        int2 q = p + axis * o;
        bool inside = q.x >= 0 && q.y >= 0 && q.x < int(width) && q.y < int(height);
        float2 t = inside ? CocRangeSource.Load(int3(q, 0)).xy : float2(0, 0);
        r = float2(min(r.x, t.x), max(r.y, t.y));
    }
    return r;
}

float2 ExpandMinMaxCocXPS(DofVertex v) : SV_Target { return ExpandMinMaxCoc(int2(v.position.xy), int2(1, 0)); }
float2 ExpandMinMaxCocYPS(DofVertex v) : SV_Target { return ExpandMinMaxCoc(int2(v.position.xy), int2(0, 1)); }

[numthreads(8, 8, 1)]
void GenerateCocTilesCS(uint3 id : SV_DispatchThreadID)
{
    if (int(id.x) >= TileCountX || int(id.y) >= TileCountY) return;
    float2 r = CocRangeSource.Load(int3(id.xy, 0)).xy;
    if (r.y > 0) {
        if (r.x > 0.98 && r.x * BlurSize > 0.01) RWBigFarTiles.Append(id.xy);
        else RWFarTiles.Append(id.xy);
    }
    if (r.x < 0) RWNearTiles.Append(id.xy);
}

// ---- sample kernel

uint2 PackKernelColour(float3 colour, float weight)
{
    return uint2(f32tof16(colour.r) | (f32tof16(colour.b) << 16), f32tof16(colour.g) | (f32tof16(weight) << 16));
}

void AppendKernelPoint(float2 position, float3 colour, float weight)
{
    KernelPoint k;
    k.position = position;
    uint2 packed = PackKernelColour(colour, weight);
    k.redBlue = packed.x;
    k.greenWeight = packed.y;
    RWSampleKernelPoints.Append(k);
}

float2 RotateKernel(float2 g)
{
    float s = sin(SampleShapeAngle), c = cos(SampleShapeAngle);
    return float2(g.x * c - g.y * s, g.y * c + g.x * s);
}

// The grid point of a thread; false outside the (2K + 1)^2 grid.
bool KernelGridPoint(uint2 id, out float2 g)
{
    int k = max(SampleKernelSize, 2);
    g = (float2(int2(id)) - k) / k;
    return int(id.x) <= 2 * k && int(id.y) <= 2 * k;
}

[numthreads(8, 8, 1)]
void GenerateSamplePointsHexagonCS(uint3 id : SV_DispatchThreadID)
{
    float2 g;
    if (!KernelGridPoint(id.xy, g)) return;
    float rho = length(g);
    float2 a = abs(g);
    bool inside = SampleShape == 1 ? (a.x <= 0.8 && a.y <= 0.92 && 0.46 * a.x + 0.8 * a.y <= 0.736) : rho < 1.0;
    if (!inside) return;
    float w = saturate((1.0 - rho) * 10.0);
    AppendKernelPoint(SampleShape == 0 ? g : RotateKernel(g), float3(1, 1, 1), w * w);
}

[numthreads(8, 8, 1)]
void GenerateSamplePointsTextureCS(uint3 id : SV_DispatchThreadID)
{
    float2 g;
    if (!KernelGridPoint(id.xy, g)) return;
    float4 t = BokehShapeTexture.SampleLevel(DofLinearClamp, 0.5 + 0.5 * RotateKernel(g), 0);
    float weight = t.a * (t.r + t.g + t.b) / 3.0;
    if (length(g) < 1.0 && weight > 0) AppendKernelPoint(g, t.rgb / weight, weight);
}

uint KernelPointCount()
{
    uint count, stride;
    SampleKernelPoints.GetDimensions(count, stride);
    return min(SampleKernelPointCount[0], count);
}

void ReadKernelPoint(uint i, out float2 o, out float3 colour, out float weight)
{
    KernelPoint k = SampleKernelPoints[i];
    o = k.position;
    colour = float3(f16tof32(k.redBlue & 0xFFFF), f16tof32(k.greenWeight & 0xFFFF), f16tof32(k.redBlue >> 16));
    weight = f16tof32(k.greenWeight >> 16);
}

// ---- gathers over the listed tiles

// The pixel of a thread of a listed tile; false past the list or the image.
bool TilePixel(uint group, uint2 thread, out int2 p)
{
    uint count, stride;
    TileList.GetDimensions(count, stride);
    p = int2(0, 0);
    if (group >= count) return false;
    p = int2(TileList[group] * 8 + thread);
    return p.x < int(RTSize.x) && p.y < int(RTSize.y);
}

[numthreads(8, 8, 1)]
void BlurCocVariableUnderCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    int2 p;
    if (!TilePixel(group.x, thread.xy, p)) return;
    float2 uv = float2(p) * InvRTSize;
    float4 c = InputProcessTarget.Load(int3(p, 0));
    float4 sum = float4(c.rgb * c.a, c.a);
    float weightSum = c.a, alphaWeight = 1.0;
    uint count = KernelPointCount();
    for (uint i = 0; i < count; ++i) {
        float2 o;
        float3 colour;
        float weight;
        ReadKernelPoint(i, o, colour, weight);
        float4 s = InputProcessTarget.SampleLevel(DofBorder, uv + o * c.a * BlurSizeScaled, 0);
        float4 t = max(s, 0);
        float w = saturate((t.a - length(o * c.a)) * 50.0);
        float v = weight * w;
        sum += float4(colour * t.rgb * v * s.a, s.a * v);
        weightSum += v * s.a;
        alphaWeight += w * weight;
    }
    RWOutputProcessTarget[p] = weightSum > 0 ? float4(sum.rgb / weightSum, sum.a / alphaWeight) : sum;
}

groupshared float4 g_dofBlockSums[64];

[numthreads(8, 8, 1)]
void BlurCocVariableUnderBigCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    int2 p;
    bool inside = TilePixel(group.x, thread.xy, p);
    uint slot = thread.y * 8 + thread.x;
    float4 sum = 0;
    if (inside) {
        float2 uv = float2(p) * InvRTSize;
        float4 c = InputProcessTarget.Load(int3(p, 0));
        sum = float4(c.rgb * c.a, c.a);
        uint count = KernelPointCount();
        // The four pixels of a 2 x 2 block share the kernel's points.
        for (uint i = (thread.x & 1) + 2 * (thread.y & 1); i < count; i += 4) {
            float2 o;
            float3 colour;
            float weight;
            ReadKernelPoint(i, o, colour, weight);
            float3 s = DownsampledInputProcessTarget.SampleLevel(DofLinearClamp, uv + o * c.a * BlurSizeScaled, 0).rgb;
            sum += float4(colour * s * weight, weight);
        }
    }
    g_dofBlockSums[slot] = sum;
    GroupMemoryBarrierWithGroupSync();
    uint2 corner = thread.xy & ~1u;
    float4 block = g_dofBlockSums[corner.y * 8 + corner.x] + g_dofBlockSums[corner.y * 8 + corner.x + 1] +
                   g_dofBlockSums[(corner.y + 1) * 8 + corner.x] + g_dofBlockSums[(corner.y + 1) * 8 + corner.x + 1];
    if (inside) RWOutputProcessTarget[p] = float4(block.rgb / block.a, 1.0);
}

[numthreads(8, 8, 1)]
void BlurCocVariableOverCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    int2 p;
    if (!TilePixel(group.x, thread.xy, p)) return;
    float2 uv = float2(p) * InvRTSize;
    float m = 0;
    for (int n = 0; n < 9; ++n) {
        int2 q = clamp(p + int2(n % 3 - 1, n / 3 - 1), int2(0, 0), int2(RTSize) - 1);
        m = max(m, InputProcessTarget.Load(int3(q, 0)).a);
    }
    float3 rgb = InputProcessTarget.Load(int3(p, 0)).rgb;
    float coverage = 1, weightSum = 1, total = 1;
    uint count = KernelPointCount();
    for (uint k = 0; k < count; ++k) {
        float2 o;
        float3 colour;
        float weight;
        ReadKernelPoint(k, o, colour, weight);
        float4 s = InputProcessTarget.SampleLevel(DofLinearClamp, uv + o * BlurSizeScaled * 0.5, 0);
        float rho = length(o);
        float w = max(saturate((s.a - rho) * 30.0), saturate((m - rho) * 30.0));
        rgb += colour * s.rgb * weight * w;
        coverage += weight * w;
        weightSum += weight * w;
        total += weight;
    }
    RWOutputProcessTarget[p] = float4(weightSum > 0 ? rgb / weightSum : float3(0, 0, 0), coverage / total);
}

// ---- far field: half-size copy, post-blur

float4 DownsampleFarCocPS(DofVertex v) : SV_Target
{
    int2 p = int2(v.position.xy) * 2;
    return 0.25 * (InputProcessTarget.Load(int3(p, 0)) + InputProcessTarget.Load(int3(p + int2(1, 0), 0)) +
                   InputProcessTarget.Load(int3(p + int2(0, 1), 0)) + InputProcessTarget.Load(int3(p + int2(1, 1), 0)));
}

float4 PostBlurCoc(int2 p, int2 axis)
{
    float4 c = InputProcessTarget.Load(int3(p, 0));
    float centreWeight = max(c.a * saturate(BlurSize * 100.0) - 0.0001, 0);
    float4 sum = max(c, 0);
    float weightSum = 1;
    for (int o = -5; o <= 5; ++o) {
        int2 q = p + axis * o;
        bool inside = q.x >= 0 && q.y >= 0 && q.x < int(RTSize.x) && q.y < int(RTSize.y);
        float4 n = InputProcessTarget.Load(int3(clamp(q, int2(0, 0), int2(RTSize) - 1), 0));
        float w = inside ? max(n.a - 0.001, 0) * centreWeight : 0.0;
        sum += max(n, 0) * w;
        weightSum += w;
    }
    return sum / weightSum;
}

float4 PostBlurCocTargetXPS(DofVertex v) : SV_Target { return PostBlurCoc(int2(v.position.xy), int2(1, 0)); }
float4 PostBlurCocTargetYPS(DofVertex v) : SV_Target { return PostBlurCoc(int2(v.position.xy), int2(0, 1)); }
float4 PostBlurCocTargetPS(DofVertex v) : SV_Target { return InputProcessTarget.Load(int3(int2(v.position.xy), 0)); }

// ---- composite

float4 CopyToScreenPS(DofVertex v) : SV_Target
{
    int2 p = int2(v.position.xy);
    float s = SignedCoc(ViewDepth(DepthSample(p, 0)));
    float4 colour = ColourBuffer.Load(int3(p, 0));
    float3 far = FarToMidPlaneTarget.Load(int3(p, 0)).rgb;
    float4 near = MidToNearPlaneTarget.Load(int3(p, 0));
    float f = 1.0 - saturate(100.0 * s);
    float3 mid = far + f * (colour.rgb - far);
    float3 result = mid + saturate(near.a) * (near.rgb - mid);
    return colour + DofBlendAmount * (float4(result, 1.0) - colour);
}

#define DOF_PASS(ps) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, DofVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(DofNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(DofNoDepth, 0); \
        SetRasterizerState(DofNoCull); }

#define DOF_COMPUTE(cs) pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); }

technique11 CopyToScreen { DOF_PASS(CopyToScreenPS) }
technique11 GetFocusDistances { DOF_PASS(GetFocusDistancesPS) }
technique11 BlurCocVariableUnder { DOF_COMPUTE(BlurCocVariableUnderCS) }
technique11 BlurCocVariableUnderBig { DOF_COMPUTE(BlurCocVariableUnderBigCS) }
technique11 BlurCocVariableOver { DOF_COMPUTE(BlurCocVariableOverCS) }
technique11 PostBlurCocTarget { DOF_PASS(PostBlurCocTargetPS) }
technique11 PostBlurCocTargetX { DOF_PASS(PostBlurCocTargetXPS) }
technique11 PostBlurCocTargetY { DOF_PASS(PostBlurCocTargetYPS) }
technique11 DownsampleFarCoc { DOF_PASS(DownsampleFarCocPS) }
technique11 GenerateSamplePointsTexture { DOF_COMPUTE(GenerateSamplePointsTextureCS) }
technique11 GenerateSamplePointsHexagon { DOF_COMPUTE(GenerateSamplePointsHexagonCS) }
technique11 DownsampleMinMaxCoc { DOF_PASS(MinMaxCocPS) }
technique11 ExpandMinMaxCocX { DOF_PASS(ExpandMinMaxCocXPS) }
technique11 ExpandMinMaxCocY { DOF_PASS(ExpandMinMaxCocYPS) }
technique11 GenerateCocTiles { DOF_COMPUTE(GenerateCocTilesCS) }
