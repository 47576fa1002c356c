// Photon paths as growing, fading lines. Four compute stages of 64 threads:
//   EmitPhotonRays       one emission record per photon of the current light
//                        (CurrentDeferredLight), NUMPATHSPERRAY paths
//                        reserved per photon on the path counter
//   TracePhotonRays      one thread per reserved path: follows it through
//                        the triangle octree, scattering at each hit about
//                        the mirror direction by the hit material's
//                        roughness x ROUGHNESSSCALE, and appends one segment
//                        record per hit (and one where it leaves the grid)
//   GeneratePhotonLines  one line per segment: it grows along the path at
//                        GROWRATE world units a second from its photon's
//                        emission time and fades (1 - fade)^2 after
//                        FADESTARTTIME past its arrival, over FADERATE
//   GeneratePhotonLights one small point light per segment end
// Counts never return to the CPU: each stage's dispatch size comes from the
// previous stage's counter. Every slot a thread writes is bounded by its
// buffer's size (counters may run past it).
#include "DeferredLightingStructures.h"
#include "ShaderSharedStructures.h"
#include "TriangleOctreeIntersection.h"
#include "LineRendererCommon.fxh"

cbuffer CurrentLightBuffer
{
    DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;
};

uint MaxNumBounces : MAXNUMBOUNCES;
uint NumEmissions : NUMEMISSIONS;
uint PhotonOutputOffset : PHOTONOUTPUTOFFSET;
uint NumPathsPerRay : NUMPATHSPERRAY;
float GrowRate : GROWRATE;
float FadeStartTime : FADESTARTTIME;
float FadeRate : FADERATE;
float RoughnessScale : ROUGHNESSSCALE;
float CurrentTime : CURRENTTIME;

struct PhotonHitNode {
    float3 m_originPosition;
    float m_emissionTime;
    float3 m_hitPosition;
    float m_lengthStart;
    float3 m_hitNormal;
    uint m_pad;
    float4 m_startColour;
    float4 m_endColour;
};

struct MultiPointLight {
    float4 m_colour;
    float3 m_position;
    float m_attenuation;
    float3 m_direction;
    float m_coneAngle;
};

StructuredBuffer<MaterialProperties> Materials : MATERIALPARAMETERSBUFFER;
RWStructuredBuffer<uint> RWPhotonCounterBuffer : RWPHOTONCOUNTERBUFFER;
StructuredBuffer<uint> PhotonCounterBuffer : PHOTONCOUNTERBUFFER;
RWStructuredBuffer<PhotonHitNode> RWPhotonEmissionBuffer : RWPHOTONEMISSIONBUFFER;
StructuredBuffer<PhotonHitNode> PhotonEmissionBuffer : PHOTONEMISSIONBUFFER;
RWStructuredBuffer<PhotonHitNode> RWPhotonHitBuffer : RWPHOTONHITBUFFER;
RWStructuredBuffer<uint> RWPhotonHitCountBuffer : RWPHOTONHITCOUNTBUFFER;
StructuredBuffer<PhotonHitNode> PhotonHitBuffer : PHOTONHITBUFFER;
RWStructuredBuffer<LineElement> RWPhotonLineBuffer : RWPHOTONLINEBUFFER;
RWStructuredBuffer<MultiPointLight> RWPhotonLightBuffer : RWPHOTONLIGHTBUFFER;
RWStructuredBuffer<float4> RWPhotonLightPointBuffer : RWPHOTONLIGHTPOINTBUFFER;
RWStructuredBuffer<float4> RWPhotonLightNormalBuffer : RWPHOTONLIGHTNORMALBUFFER;
RWStructuredBuffer<uint> RWPhotonLightColourBuffer : RWPHOTONLIGHTCOLOURBUFFER;

// The integer hash: a value in [-1, 1).
float PhotonHash(uint n)
{
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return float(n & 0x7FFFFFFFu) * (1.0 / 1073741824.0) - 1.0;
}

float3 PhotonSafeNormalise(float3 v, float3 fallback)
{
    float l = length(v);
    return l > 1e-20 ? v / l : fallback;
}

float3 GridToWorld(float3 p) { return mul(float4(p, 1.0), GridToWorldTransform).xyz; }
float3 WorldToGrid(float3 p) { return mul(float4(p, 1.0), WorldToGridTransform).xyz; }

PhotonHitNode MakeSegment(float3 start, float time, float3 end, float lengthStart, float3 normal, uint seed,
                          float4 startColour, float4 endColour)
{
    PhotonHitNode s;
    s.m_originPosition = start;
    s.m_emissionTime = time;
    s.m_hitPosition = end;
    s.m_lengthStart = lengthStart;
    s.m_hitNormal = normal;
    s.m_pad = seed;
    s.m_startColour = startColour;
    s.m_endColour = endColour;
    return s;
}

void AppendSegment(PhotonHitNode segment)
{
    uint slot;
    InterlockedAdd(RWPhotonHitCountBuffer[0], 1u, slot);
    uint capacity, stride;
    RWPhotonHitBuffer.GetDimensions(capacity, stride);
    if (slot < capacity) RWPhotonHitBuffer[slot] = segment;
}

[numthreads(64, 1, 1)]
void EmitPhotonRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= NumEmissions) return;
    uint s = PhotonOutputOffset + i;
    float r1 = PhotonHash(s + 17), r2 = PhotonHash(s + 191), r3 = PhotonHash(s + 1337);
    DeferredLight light = CurrentDeferredLight;
    float3 origin, direction;
    if (light.m_lightType == 1) {
        float3 d = light.m_direction;
        float3 up = abs(d.y) > 0.9 ? float3(0, 0, 1) : float3(0, 1, 0);
        float3 t1 = PhotonSafeNormalise(cross(up, d), float3(1, 0, 0));
        float3 t2 = PhotonSafeNormalise(cross(t1, d), float3(0, 0, 1));
        origin = light.m_position;
        direction = PhotonSafeNormalise(d + light.m_tanConeAngle * (r1 * t1 + r2 * t2), float3(0, -1, 0));
    } else if (light.m_lightType == 2) {
        origin = mul(float4(r1, r2, 0, 1), light.m_worldTransform).xyz;
        direction = PhotonSafeNormalise(mul(float4(0.3 * r1, 0.3 * r2, 1, 0), light.m_worldTransform).xyz,
                                        float3(0, 0, 1));
    } else {
        origin = light.m_position;
        direction = PhotonSafeNormalise(float3(r1, r2, r3), float3(0, 1, 0));
    }

    uint reserved;
    InterlockedAdd(RWPhotonCounterBuffer[0], NumPathsPerRay, reserved);
    uint slot = reserved / max(NumPathsPerRay, 1u);
    uint capacity, stride;
    RWPhotonEmissionBuffer.GetDimensions(capacity, stride);
    if (slot >= capacity) return;
    float3 gridDirection = PhotonSafeNormalise(mul(float4(direction, 0), WorldToGridTransform).xyz, float3(0, 1, 0));
    RWPhotonEmissionBuffer[slot] = MakeSegment(GridToWorld(WorldToGrid(origin)), CurrentTime, float3(0, 0, 0), 0.0,
                                               gridDirection, s * NumPathsPerRay, float4(1, 1, 1, 1),
                                               float4(1, 1, 1, 1));
}

[numthreads(64, 1, 1)]
void TracePhotonRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    if (t >= PhotonCounterBuffer[0]) return;
    uint paths = max(NumPathsPerRay, 1u);
    uint e = t / paths, j = t - e * paths;
    uint emissions, stride;
    PhotonEmissionBuffer.GetDimensions(emissions, stride);
    if (e >= emissions) return;
    PhotonHitNode E = PhotonEmissionBuffer[e];
    uint s = E.m_pad + j;

    float3 p = WorldToGrid(E.m_originPosition);
    float3 d = PhotonSafeNormalise(E.m_hitNormal, float3(0, 1, 0));
    float3 S = E.m_originPosition;
    float L = E.m_lengthStart;
    float4 c = E.m_startColour;
    float4 cExit = E.m_endColour;
    float3 m = E.m_hitNormal;
    uint skip = OCTREE_NO_TRIANGLE;
    bool bounced = false;
    uint materials, materialStride;
    Materials.GetDimensions(materials, materialStride);

    for (uint bounces = 0; bounces < MaxNumBounces;) {
        float h;
        float2 barycentric;
        uint hit = TraceTriangleOctree(p, d, OCTREE_FAR_DISTANCE, skip, h, barycentric);
        if (hit == OCTREE_NO_TRIANGLE) {
            // Leaves the grid: the exit segment ends on the grid's box.
            float tEnter, tLeave;
            float leave = RayBoxInterval(p, d, float3(0, 0, 0), float3(1, 1, 1), tEnter, tLeave) ? max(tLeave, 0.0) : 0.0;
            if (j == 0 || bounced)
                AppendSegment(MakeSegment(S, E.m_emissionTime, GridToWorld(p + d * leave), L, m, E.m_pad, c, cExit));
            return;
        }
        TriangleData tri = OctreeTriangle(hit);
        p += d * h;
        float3 e1 = tri.m_v1 - tri.m_v0, e2 = tri.m_v2 - tri.m_v0;
        float3 n = PhotonSafeNormalise(cross(PhotonSafeNormalise(e1, e1), PhotonSafeNormalise(e2, e2)), -d);
        float3 facing = dot(d, n) > 0.0 ? -n : n;
        float roughness = (tri.m_materialIndex < materials ? Materials[tri.m_materialIndex].m_roughness : 1.0) *
                          RoughnessScale;
        float3 r = PhotonSafeNormalise(reflect(d, facing), facing);
        float3 up = abs(r.y) < 0.9 ? float3(0, 1, 0) : float3(1, 0, 0);
        float3 b1 = PhotonSafeNormalise(cross(up, r), float3(1, 0, 0));
        float3 b2 = PhotonSafeNormalise(cross(r, b1), float3(0, 0, 1));
        uint q = s * 17 + bounces;
        float u1 = PhotonHash(2 * q), u2 = PhotonHash(2 * q + 1);
        d = PhotonSafeNormalise(r + roughness * roughness * (u1 * b1 + u2 * b2), r);
        float3 W = GridToWorld(p);
        float l = length(W - S);
        if (j == 0 || bounced) AppendSegment(MakeSegment(S, E.m_emissionTime, W, L, n, E.m_pad, c, 0.9 * c));
        bounces += 1;
        float4 next = bounced ? 0.9 * c : float4(0.45 * c.rgb, 0.9 * c.a);
        c = next;
        cExit = next;
        L += l;
        S = W;
        m = n;
        skip = hit;
        bounced = true;
    }
}

// The dispatch covers whole groups: threads past the counted segments (or
// past the buffer) write nothing.
bool PhotonSegmentInRange(uint k)
{
    uint capacity, stride;
    PhotonHitBuffer.GetDimensions(capacity, stride);
    return k < capacity && k < RWPhotonHitCountBuffer[0];
}

[numthreads(64, 1, 1)]
void GeneratePhotonLinesCS(uint3 id : SV_DispatchThreadID)
{
    uint k = id.x;
    uint lines, stride;
    RWPhotonLineBuffer.GetDimensions(lines, stride);
    if (!PhotonSegmentInRange(k) || k >= lines) return;
    PhotonHitNode h = PhotonHitBuffer[k];
    float age = max(CurrentTime - h.m_emissionTime, 0.0);
    float3 seg = h.m_hitPosition - h.m_originPosition;
    float len = length(seg);
    float grow = len > 0.0 ? saturate((age * GrowRate - h.m_lengthStart) / len) : 0.0;
    float arrival = GrowRate > 0.0 ? (h.m_lengthStart + len) / GrowRate : 3.0e38;
    float fade = FadeRate > 0.0 ? saturate((age - arrival - FadeStartTime) / FadeRate)
                                : (age - arrival - FadeStartTime >= 0.0 ? 1.0 : 0.0);
    float a = (1.0 - fade) * (1.0 - fade);
    float3 end = h.m_originPosition + seg * grow;
    float startAlpha = a * h.m_startColour.a, endAlpha = a * h.m_endColour.a;
    if (startAlpha < 0.0001 && endAlpha < 0.00001) end = h.m_originPosition;
    RWPhotonLineBuffer[k] = MakeLineElement(h.m_originPosition, end, float4(h.m_startColour.rgb, startAlpha),
                                            float4(h.m_endColour.rgb, endAlpha));
}

[numthreads(64, 1, 1)]
void GeneratePhotonLightsCS(uint3 id : SV_DispatchThreadID)
{
    uint k = id.x;
    uint lights, stride;
    RWPhotonLightBuffer.GetDimensions(lights, stride);
    if (!PhotonSegmentInRange(k) || k >= lights) return;
    RWPhotonLightPointBuffer.IncrementCounter();
    PhotonHitNode h = PhotonHitBuffer[k];
    float x = (max(CurrentTime - h.m_emissionTime, 0.0) + 0.4) * GrowRate -
              (length(h.m_hitPosition - h.m_originPosition) + h.m_lengthStart);
    float i = 0.1 * saturate(3.0 * x) + 0.7 * saturate(0.05 * x);
    MultiPointLight light;
    light.m_colour = i * h.m_endColour;
    light.m_position = h.m_hitPosition;
    light.m_attenuation = 1.0;
    light.m_direction = float3(0, 1, 0);
    light.m_coneAngle = 3.0;
    RWPhotonLightBuffer[k] = light;
    RWPhotonLightPointBuffer[k] = float4(h.m_hitPosition, i);
    RWPhotonLightNormalBuffer[k] = float4(h.m_hitNormal, 0);
    uint4 bytes = uint4(saturate(float4(h.m_endColour.rgb, i)) * 255.0);
    RWPhotonLightColourBuffer[k] = bytes.x | (bytes.y << 8) | (bytes.z << 16) | (bytes.w << 24);
}

technique11 EmitPhotonRays { pass p0 { SetComputeShader(CompileShader(cs_5_0, EmitPhotonRaysCS())); } }
technique11 TracePhotonRays { pass p0 { SetComputeShader(CompileShader(cs_5_0, TracePhotonRaysCS())); } }
technique11 GeneratePhotonLines { pass p0 { SetComputeShader(CompileShader(cs_5_0, GeneratePhotonLinesCS())); } }
technique11 GeneratePhotonLights { pass p0 { SetComputeShader(CompileShader(cs_5_0, GeneratePhotonLightsCS())); } }
