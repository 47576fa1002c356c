// "Fog Scattering": exponential height fog with sun in-scattering. Every
// pixel's world position comes back from the depth buffer; the fog amount
// grows with the distance from the eye (up to MaxDistance) and falls with
// the height of the ray, the fog colour turns towards the sun colour along
// rays that look at the sun, and the colour moves towards the fog colour by
// that amount. Alpha is kept.

float4 FogScatterColour : FOGSCATTERCOLOUR;
float4 SunLightColour : SUNLIGHTCOLOUR;
float3 SunDirection : SUNDIRECTION;
float FogDensity : FOGDENSITY;
float SunIntensity : SUNINTENSITY;
float SunFalloff : SUNFALLOFF;
float CameraFogHeight : CAMERAFOGHEIGHT;
float FogBlendAmount : BLENDAMOUNT;
float MaxDistance : MAXDISTANCE;
float MaxFogIntensity : MAXFOGINTENSITY;
float ColourSpacePower : COLOURSPACEPOWER;
float4x4 FogViewProjectionInverse : VIEWPROJINVERSE;
float3 FogEyePosition : EYEPOSITION;

Texture2D InputBuffer : INPUTBUFFER;
Texture2D<float> InputDepthBuffer : INPUTDEPTHBUFFER;

DepthStencilState FogNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState FogNoBlend { BlendEnable[0] = FALSE; };
RasterizerState FogNoCull { CullMode = NONE; };

struct FogVertex {
    float4 position : SV_Position;
};

FogVertex FogVS(float3 position : POSITION)
{
    FogVertex o;
    o.position = float4(position.xy, 0, 1);
    return o;
}

float4 FogScatteringPS(FogVertex v) : SV_Target
{
    uint w, h;
    InputBuffer.GetDimensions(w, h);
    const int2 pixel = int2(v.position.xy);
    const float4 input = InputBuffer.Load(int3(pixel, 0));
    const float depth = InputDepthBuffer.Load(int3(pixel, 0));
    const float2 ndc = float2(v.position.x / float(w) * 2.0 - 1.0, 1.0 - v.position.y / float(h) * 2.0);
    const float4 world = mul(float4(ndc, depth, 1.0), FogViewProjectionInverse);
    const float3 toPoint = world.xyz / world.w - FogEyePosition;

    const float d = min(length(toPoint), MaxDistance);
    const float3 dir = normalize(toPoint);
    float y = dir.y;
    if (y > -0.0001 && y < 0.0001) y = 0.0001;

    const float sun = SunIntensity * pow(max(dot(dir, SunDirection), 0.0), SunFalloff);
    float f = max((1.0 - exp(-d * y * FogDensity)) / y, 0.0) * exp(-FogDensity * CameraFogHeight) * FogBlendAmount;
    f = saturate(min(max(f, 0.0), MaxFogIntensity));
    f = pow(f, ColourSpacePower);
    const float3 fog = pow(max(FogScatterColour.rgb + sun * (SunLightColour.rgb - FogScatterColour.rgb), 0.0),
                           ColourSpacePower);
    return float4(input.rgb + f * (fog - input.rgb), input.a);
}

technique11 FogScattering
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, FogVS()));
        SetPixelShader(CompileShader(ps_5_0, FogScatteringPS()));
        SetBlendState(FogNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(FogNoDepth, 0);
        SetRasterizerState(FogNoCull);
    }
}
