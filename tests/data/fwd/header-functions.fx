// Includes the renderer's embedded function headers and writes a few of
// their values into Out, for the header test to check.
#include "SignedDistanceFunctions.h"
#include "QuaternionFunctions.h"
#include "GradientFunctionsShader.h"
#include "CameraProjectionHelpers.h"
#include "ShaderBlending.h"
#include "ShaderRandom.h"

RWStructuredBuffer<float4> Out;

[numthreads(1, 1, 1)]
void CS()
{
    Out[0] = float4(SdBox(float3(2, 0, 0), float3(1, 1, 1)), SdSphere(float3(0, 3, 0), 1),
                    SdTorus(float3(2, 0, 0), float2(2, 0.5)), SdPlane(float3(0, 5, 0), float3(0, 1, 0), -1));
    float4 q = QuaternionFromAxisAngle(float3(0, 0, 1), 1.5707963);
    Out[1] = float4(QuaternionRotateDirection(q, float3(1, 0, 0)), QuaternionMultiply(q, QuaternionConjugate(q)).w);
    Out[2] = float4(GradientParameter(float2(1, 0.5), GRADIENT_RADIAL), GradientParameter(float2(0.25, 0.75), 1),
                    CylinderCameraPosition(float2(0.5, 0.5), 3.14159, 2, 4).zy);
    Out[3] = Blend(float4(0.5, 0.5, 0.5, 1), float4(0.5, 1, 0, 1), BLEND_MULTIPLY);
    float r0 = RandomFloat(7), r1 = RandomFloat(7), r2 = RandomFloat(8);
    float n = ValueNoise(float3(1.3, 2.7, 0.4));
    Out[4] = float4(r0 == r1 ? 1 : 0, r0 != r2 ? 1 : 0, abs(n) <= 1.0 ? 1 : 0,
                    abs(LoopedValueNoise(float3(0.3, 0.6, 0.2), int3(4, 4, 4)) -
                        LoopedValueNoise(float3(4.3, 0.6, 0.2), int3(4, 4, 4))));
}

technique11 Run { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
