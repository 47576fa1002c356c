// Screen projection: the part of the rendered frame that a node's 2 x 2 quad
// covers, seen through the current camera, drawn rectified into the node's
// output rectangle. The quad's corner (x, y) lands on the output at
// (x, y, 0, 1) x OUTPUTTRANSFORM and carries the quad coordinate (-x, y);
// each output pixel takes its quad point to world space (WORLD) and then to
// the frame (VIEWPROJECTION). Frame coordinates beyond the frame by more
// than BORDERSIZE show the outside-area image (transparent black without
// one); those between the frame's edge and the border are transparent black.
// "RenderGeometry" draws the quad as a half-transparent white wireframe.

Texture2D InputBuffer : INPUTBUFFER;
Texture2D OutsideAreaTexture : OUTSIDEAREATEXTURE;
int UseOutsideAreaTexture : USEOUTSIDEAREATEXTURE;
float BorderSize : BORDERSIZE;
float4x4 OutputTransform : OUTPUTTRANSFORM;
float4x4 ProjectionWorld : WORLD;
float4x4 ProjectionViewProjection : VIEWPROJECTION;

SamplerState ProjectionLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState ProjectionNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState ProjectionNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState ProjectionNoCull { CullMode = NONE; };
RasterizerState ProjectionWireframe { FillMode = WIREFRAME; CullMode = NONE; };

struct MappingVertex {
    float4 position : SV_Position;
    float2 quad : TEXCOORD0;
};

MappingVertex MappingVS(float3 position : POSITION)
{
    MappingVertex o;
    o.position = mul(float4(position.xy, 0, 1), OutputTransform);
    o.quad = float2(-position.x, position.y);
    return o;
}

float4 MappingPS(MappingVertex v) : SV_Target
{
    float4 world = mul(float4(v.quad, 0, 1), ProjectionWorld);
    float4 clip = mul(world, ProjectionViewProjection);
    // Behind the camera nothing of the frame is seen.
    bool behind = !(clip.w > 1e-6);
    float2 st = behind ? float2(-1e6, -1e6)
                       : float2((clip.x / clip.w + 1) * 0.5, (1 - clip.y / clip.w) * 0.5);
    if (any(st >= 1 + BorderSize) || any(st <= -BorderSize)) {
        if (UseOutsideAreaTexture == 0)
            return float4(0, 0, 0, 0);
        return OutsideAreaTexture.SampleLevel(ProjectionLinearClamp, (v.quad + 1) * 0.5, 0);
    }
    if (any(st < 0) || any(st > 1))
        return float4(0, 0, 0, 0);
    return InputBuffer.SampleLevel(ProjectionLinearClamp, st, 0);
}

float4 GeometryVS(float3 position : POSITION) : SV_Position
{
    return mul(mul(float4(position.xy, 0, 1), ProjectionWorld), ProjectionViewProjection);
}

float4 GeometryPS() : SV_Target
{
    return float4(1, 1, 1, 0.5);
}

technique11 ApplyMapping
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MappingVS()));
        SetPixelShader(CompileShader(ps_5_0, MappingPS()));
        SetBlendState(ProjectionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ProjectionNoDepth, 0);
        SetRasterizerState(ProjectionNoCull);
    }
}

technique11 RenderGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, GeometryVS()));
        SetPixelShader(CompileShader(ps_5_0, GeometryPS()));
        SetBlendState(ProjectionNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(ProjectionNoDepth, 0);
        SetRasterizerState(ProjectionWireframe);
    }
}
