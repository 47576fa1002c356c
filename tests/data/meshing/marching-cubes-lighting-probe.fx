// A lighting effect that only looks: what the marching-cubes root's
// lighting job bound, read at a few places into Out.
//   Out[0]: depth at the centre pixel and at a corner, the field at the
//           grid's centre and at its first point
//   Out[1]: the colour G-buffer at the centre
//   Out[2]: the normal G-buffer at the centre
//   Out[3]: the colour of the material record the centre pixel names
//   Out[4]: GRIDWIDTH, GRIDHEIGHT, GRIDDEPTH and INVGRIDSIZE.x
#include "ShaderSharedStructures.h"

Texture2D<float> ProbeDepth : DEPTHBUFFER;
Texture2D<float4> ProbeColour : COLOURBUFFER;
Texture2D<float4> ProbeNormal : NORMALBUFFER;
Texture3D<float> ProbeField : SDFTEXTURE;
StructuredBuffer<MaterialProperties> ProbeMaterials : MATERIALPARAMETERSBUFFER;
uint ProbeGridWidth : GRIDWIDTH;
uint ProbeGridHeight : GRIDHEIGHT;
uint ProbeGridDepth : GRIDDEPTH;
float3 ProbeInvGridSize : INVGRIDSIZE;
uint2 ProbeCentre;
RWStructuredBuffer<float4> Out;

[numthreads(1, 1, 1)]
void ProbeCS()
{
    const int3 centre = int3(ProbeCentre, 0);
    const uint half = ProbeGridWidth / 2;
    Out[0] = float4(ProbeDepth.Load(centre), ProbeDepth.Load(int3(1, 1, 0)),
                    ProbeField.Load(int4(half, half, half, 0)), ProbeField.Load(int4(0, 0, 0, 0)));
    Out[1] = ProbeColour.Load(centre);
    const float4 normal = ProbeNormal.Load(centre);
    Out[2] = normal;
    Out[3] = ProbeMaterials[(uint)clamp(normal.a * 255.0 + 0.5, 0.0, 255.0)].m_colour;
    Out[4] = float4(ProbeGridWidth, ProbeGridHeight, ProbeGridDepth, ProbeInvGridSize.x);
}

technique11 Probe { pass P0 { SetComputeShader(CompileShader(cs_5_0, ProbeCS())); } }
