// The flat-coloured gizmo pass of the rigid-body affector and collider
// effects ("RenderArrow"): positions through WorldViewProjection in
// DebugRenderColour.
#ifndef RIGID_BODY_ARROW_FXH
#define RIGID_BODY_ARROW_FXH

float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4 DebugRenderColour : DEBUGRENDERCOLOUR;

BlendState NoBlend { BlendEnable[0] = FALSE; AlphaToCoverageEnable = FALSE; };
DepthStencilState DepthState { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; StencilEnable = FALSE; };
RasterizerState DefaultRasterState { CullMode = NONE; FillMode = SOLID; };

float4 RigidBodyArrowVS(float3 position : POSITION) : SV_Position
{
    return mul(float4(position, 1.0), WorldViewProjection);
}

float4 RigidBodyArrowPS() : SV_Target0 { return DebugRenderColour; }

technique11 RenderArrow
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, RigidBodyArrowVS()));
        SetPixelShader(CompileShader(ps_5_0, RigidBodyArrowPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

#endif
