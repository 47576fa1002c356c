// "Light Scattering Beam": light of a point source at the node's origin
// scattered towards the eye by a thin medium, integrated in closed form
// along each pixel's view ray (in the node's space), either everywhere
// (sphere) or inside the cone x^2 + y^2 = t^2 z^2, z > 0. The ray ends at
// the far plane or, in the Depth forms, at the scene behind the pixel. The
// result is added to the target; the target's alpha is kept.

float ScatterTanConeAngle : SCATTERTANCONEANGLE;
float4 ScatterColour : SCATTERCOLOUR;
float4 ScatterColour2 : SCATTERCOLOUR2;
float ScatterBrightness : SCATTERBRIGHTNESS;
float ScatterMaxBrightness : SCATTERMAXBRIGHTNESS;
uint LinearSpaceLighting : LINEARSPACELIGHTING;
uint HasDepthBuffer : HASDEPTHBUFFER = 0;
bool DitherEnabled : DITHERENABLED;
float4x4 InvWorldTransform : INVWORLDTRANSFORM;
float4x4 ScatterViewProjInverse : SCATTERVIEWPROJINVERSE;
float4x4 ScatterMeshTransform : SCATTERMESHTRANSFORM;
float4 ScatterEyePosition : SCATTEREYEPOSITION;
float2 RenderLayerInvSize : RENDERLAYERINVSIZE;

Texture2D<float> DepthBuffer : DEPTHBUFFER;
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;

DepthStencilState ScatterNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState ScatterAdd {
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
    BlendOp = ADD;
    SrcBlendAlpha = ZERO;
    DestBlendAlpha = ONE;
    BlendOpAlpha = ADD;
};
RasterizerState ScatterNoCull { CullMode = NONE; };
RasterizerState ScatterCullFront { CullMode = FRONT; };
RasterizerState ScatterCullBack { CullMode = BACK; };

static const float ScatterDither[16] = { 1, 9, 3, 11, 13, 5, 15, 7, 4, 12, 2, 10, 16, 8, 14, 6 };

struct ScatterVertex {
    float4 position : SV_Position;
};

ScatterVertex ScatterScreenVS(float3 position : POSITION)
{
    ScatterVertex o;
    o.position = float4(position.xy, 0.0, 1.0);
    return o;
}

ScatterVertex ScatterMeshVS(float3 position : POSITION)
{
    ScatterVertex o;
    o.position = mul(float4(position, 1.0), ScatterMeshTransform);
    return o;
}

float3 ScatterLocal(float3 world) { return mul(float4(world, 1.0), InvWorldTransform).xyz; }

float3 ScatterUnproject(float2 ndc, float depth)
{
    const float4 p = mul(float4(ndc, depth, 1.0), ScatterViewProjInverse);
    return p.xyz / p.w;
}

// The light scattered along the segment from p of length s in direction d.
float ScatterIntegral(float3 p, float3 d, float s)
{
    const float a = dot(d, p);
    const float h = max(sqrt(max(dot(p, p) - a * a, 0.0)), 0.00001);
    return (atan((s + a) / h) - atan(a / h)) / h;
}

// The part of the ray from e along d inside the forward nappe of the cone:
// false when it never is.
bool ScatterConeSegment(float3 e, float3 d, out float t0, out float t1)
{
    const float k = ScatterTanConeAngle * ScatterTanConeAngle;
    const float a = d.x * d.x + d.y * d.y - k * d.z * d.z;
    const float b = 2.0 * (e.x * d.x + e.y * d.y - k * e.z * d.z);
    const float c = e.x * e.x + e.y * e.y - k * e.z * e.z;
    const bool startsInside = c <= 0.0 && e.z > 0.0;
    const float disc = b * b - 4.0 * a * c;
    float r0 = -1.0e30, r1 = 1.0e30;
    bool any = false;
    if (disc >= 0.0 && (abs(a) > 1.0e-12 || abs(b) > 1.0e-12)) {
        const float q = -0.5 * (b + (b >= 0.0 ? 1.0 : -1.0) * sqrt(disc));
        float x0 = abs(a) > 1.0e-12 ? q / a : -c / b;
        float x1 = abs(q) > 1.0e-12 ? c / q : x0;
        r0 = min(x0, x1);
        r1 = max(x0, x1);
        any = true;
    }
    // Entry and exit on the forward nappe (z > 0) after the eye.
    t0 = 0.0;
    t1 = 10000.0;
    if (startsInside) {
        // Leaves at the first root ahead on the forward nappe, if any.
        if (any && r0 > 0.0 && e.z + d.z * r0 > 0.0) t1 = r0;
        else if (any && r1 > 0.0 && e.z + d.z * r1 > 0.0) t1 = r1;
        return true;
    }
    if (!any) return false;
    bool entered = false;
    const float roots[2] = { r0, r1 };
    for (int i = 0; i < 2; ++i) {
        const float r = roots[i];
        if (r <= 0.0 || e.z + d.z * r <= 0.0) continue;
        // A root is an entry when the ray is inside just after it.
        const float3 after = e + d * (r + 1.0e-3 * max(1.0, r));
        const bool inside = after.x * after.x + after.y * after.y <= k * after.z * after.z && after.z > 0.0;
        if (!entered && inside) { t0 = r; entered = true; }
        else if (entered && !inside) { t1 = r; break; }
    }
    return entered;
}

float4 ScatterShade(float4 position, bool cone, bool depthTest)
{
    const int2 pixel = int2(position.xy);
    const float2 ndc = float2(position.x * RenderLayerInvSize.x * 2.0 - 1.0,
                              1.0 - position.y * RenderLayerInvSize.y * 2.0);
    const float3 eye = ScatterLocal(ScatterEyePosition.xyz);
    const float3 farPoint = ScatterLocal(ScatterUnproject(ndc, 1.0));
    const float3 d = normalize(farPoint - eye);
    float len = length(farPoint - eye);
    if (depthTest && HasDepthBuffer != 0) {
        const float stored = HasDepthBuffer == 2 ? DepthBufferMS.Load(pixel, 0) : DepthBuffer.Load(int3(pixel, 0));
        len = min(len, length(ScatterLocal(ScatterUnproject(ndc, stored)) - eye));
    }
    float t0 = 0.0, t1 = len;
    if (cone) {
        if (!ScatterConeSegment(eye, d, t0, t1)) discard;
        t1 = min(t1, len);
        if (t1 <= t0) discard;
    }
    const float i = ScatterIntegral(eye + d * t0, d, t1 - t0);
    const float v = clamp(i * ScatterBrightness, 0.0, ScatterMaxBrightness);
    float3 colour = LinearSpaceLighting != 0 ? ScatterColour.rgb * v
                                             : pow(max(ScatterColour.rgb, 0.0), 1.0 / 2.2) * pow(v, 1.0 / 2.2);
    if (DitherEnabled) {
        const float m = ScatterDither[(pixel.y & 3) * 4 + (pixel.x & 3)];
        colour = round(colour * 256.0 + (m / 17.0 - 0.5)) / 256.0;
    }
    return float4(colour, 1.0);
}

float4 ScatterSpherePS(ScatterVertex v) : SV_Target { return ScatterShade(v.position, false, false); }
float4 ScatterConePS(ScatterVertex v) : SV_Target { return ScatterShade(v.position, true, false); }
float4 ScatterSphereDepthPS(ScatterVertex v) : SV_Target { return ScatterShade(v.position, false, true); }
float4 ScatterConeDepthPS(ScatterVertex v) : SV_Target { return ScatterShade(v.position, true, true); }

technique11 ScatterSphere { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSpherePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterCone { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterConePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterSphereDepth { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSphereDepthPS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterConeDepth { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterScreenVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterConeDepthPS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterNoCull); } }

technique11 ScatterSphereGeometry { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterMeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSpherePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterCullFront); } }

technique11 ScatterSphereGeometryDepth { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterMeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterSphereDepthPS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterCullFront); } }

technique11 ScatterConeGeometry { pass p0 {
        SetVertexShader(CompileShader(vs_5_0, ScatterMeshVS()));
        SetPixelShader(CompileShader(ps_5_0, ScatterConePS()));
        SetBlendState(ScatterAdd, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ScatterNoDepth, 0);
        SetRasterizerState(ScatterCullBack); } }
