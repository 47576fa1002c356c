// Displace to shape: a particle's x and y positions, scaled, are read as
// longitude and latitude on a unit sphere that the node's transform places;
// the offset moves the particle towards that point by the blend amount.

#include "ParticleDisplacementCommon.fxh"

float4x4 World : WORLD;
float2 MappingScale : MAPPINGSCALE;
int MappingShape : MAPPINGSHAPE; // the sphere serves every shape
float BlendAmount : MAPPINGBLENDAMOUNT;

[numthreads(64, 1, 1)]
void GenerateAffectorColoursCS(uint3 id : SV_DispatchThreadID)
{
    uint index = DisplacementParticleIndex(id);
    if (!DisplacementSlotInRange(index) || !DisplacementSelectsParticle(index))
        return;
    float3 position = PositionLifeBuffer[index].xyz;
    float theta = position.x * MappingScale.x;
    float phi = position.y * MappingScale.y;
    float3 s = float3(cos(phi) * sin(theta), sin(phi), cos(phi) * cos(theta));
    float3 p = mul(float4(s, 1.0), World).xyz;
    float3 e = UnpackDisplacement(RWDisplacementBuffer[index].v).xyz;
    StoreDisplacement(index, e + (p - position - e) * BlendAmount);
}

technique11 GenerateAffectorColours
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorColoursCS())); }
}
