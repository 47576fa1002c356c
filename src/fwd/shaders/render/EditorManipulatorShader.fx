// The manipulator handles of the editor's views. "ColorNormal" draws a part
// twice: first pulled towards the viewer (clip z x 0.05) as a faint, blended
// ghost that shows through the scene, then solid in place. The shade is
// colour x (0.5 + 0.5 d^2), d being how squarely the face (its normal from
// screen-space derivatives of the world position, flipped on back faces)
// looks at the eye. With USE_DEPTH the solid pass does not depth-test
// against the bound target but against the scene's multisampled depth
// (sample 0 at the pixel, scaled by MVScale and offset by MVOffset for the
// view); pixels behind the scene are discarded. "Alpha" draws once,
// blended, both sides.

float4x4 World : WORLD;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float3 EyePosition : EYEPOSITION;
float4 MaterialColour : MATERIALCOLOUR;
float2 MVOffset : MVOFFSET;
float2 MVScale : MVSCALE;
#ifdef USE_DEPTH
Texture2DMS<float> DepthBufferMS : DEPTHBUFFERMS;
#endif

BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState LinearBlend
{
    BlendEnable[0] = TRUE;
    SrcBlend[0] = SRC_ALPHA;
    DestBlend[0] = INV_SRC_ALPHA;
    BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE;
    DestBlendAlpha[0] = INV_SRC_ALPHA;
    BlendOpAlpha[0] = ADD;
};
DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState DepthTestOnly { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState BackFaceCull { CullMode = BACK; };
RasterizerState NoCull { CullMode = NONE; };

struct GizmoVertex {
    float4 position : SV_Position;
    float3 worldPosition : TEXCOORD0;
};

GizmoVertex Transform(float3 position, float zScale)
{
    GizmoVertex o;
    float4 world = mul(float4(position, 1), World);
    o.position = mul(mul(world, View), Projection);
    o.position.z *= zScale;
    o.worldPosition = world.xyz;
    return o;
}

GizmoVertex GhostVS(float3 position : POSITION) { return Transform(position, 0.05); }
GizmoVertex SolidVS(float3 position : POSITION) { return Transform(position, 1.0); }

float4 Shade(GizmoVertex v, float alpha)
{
    float3 normal = normalize(cross(ddx(v.worldPosition), ddy(v.worldPosition)));
    float3 toEye = normalize(EyePosition - v.worldPosition);
    // Back faces (and either orientation of the derivatives) face the eye.
    if (dot(normal, toEye) < 0.0) normal = -normal;
    float d = saturate(dot(normal, toEye));
    return float4(MaterialColour.rgb * (0.5 + 0.5 * d * d), alpha);
}

float4 GhostPS(GizmoVertex v) : SV_Target { return Shade(v, 0.15); }
float4 AlphaPS(GizmoVertex v) : SV_Target { return Shade(v, 1.0); }

float4 SolidPS(GizmoVertex v) : SV_Target
{
#ifdef USE_DEPTH
    uint width, height, samples;
    DepthBufferMS.GetDimensions(width, height, samples);
    int2 pixel = int2(v.position.xy * MVScale);
    pixel.x += int(MVOffset.x);
    pixel = clamp(pixel, int2(0, 0), int2(int(width) - 1, int(height) - 1));
    if (DepthBufferMS.Load(pixel, 0) < v.position.z) discard;
#endif
    return Shade(v, 1.0);
}

#ifdef USE_DEPTH
#define SOLID_DEPTH NoDepth
#else
#define SOLID_DEPTH DepthWrite
#endif

technique11 ColorNormal
{
    pass p1
    {
        SetVertexShader(CompileShader(vs_5_0, GhostVS()));
        SetPixelShader(CompileShader(ps_5_0, GhostPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(BackFaceCull);
    }
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, SolidVS()));
        SetPixelShader(CompileShader(ps_5_0, SolidPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(SOLID_DEPTH, 0);
        SetRasterizerState(BackFaceCull);
    }
}

technique11 Alpha
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, SolidVS()));
        SetPixelShader(CompileShader(ps_5_0, AlphaPS()));
        SetBlendState(LinearBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(NoCull);
    }
}
