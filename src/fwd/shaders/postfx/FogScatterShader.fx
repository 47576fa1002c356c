// "Fog Scattering": exponential height fog with sun in-scattering, run
// for every sample of the layer. Each sample's world position comes from
// the layer's world-position buffer or back from its depth through the
// view of the sample's pixel (DeferredSurfaceSample.fxh); the fog amount
// grows with the distance from the eye that sees it (up to MaxDistance)
// and falls with the height of the ray, the fog colour turns towards the
// sun colour along rays that look at the sun, and the sample's colour
// moves towards the fog colour by that amount. Alpha is kept.
#include "DeferredSurfaceSample.fxh"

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

float4 FogScatteringPS(float4 position : SV_Position, uint sampleIndex : SV_SampleIndex) : SV_Target
{
    const SurfaceSample s = LoadSurfaceSample(position.xy, sampleIndex);
    const float4 input = s.colour;
    const float3 toPoint = s.world - SurfaceEyeFor(position.xy, s.world);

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

technique11 FogScattering { SURFACE_SAMPLE_PASS(FogScatteringPS) }
