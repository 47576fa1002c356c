// Declares the standard semantics (in any case, with aliases) and writes
// what it received into Out, for the semantic-binding test to read back.
float4x4 W : World;
float4x4 Wvp : worldviewprojection;
float4x4 ViewInv : VIEWINVERSE;
float3 Eye : EyePos;
float T : time;
float Tp : PreviousTime;
float InvFog : invfogrange;
float Strength : normalmapstrength;
float4 Back : CAMERABACKPROJECT;
uint2 Offset : CURRENTMULTIVIEWOFFSET;
uint2 Picking : PICKINGADDRESSVALUE;
float4 Colour : MaterialColor;
float4 Colour2 : materialcolour;
int ObjectIndex : objectindex;
float4 Ipv : INVERSEPROJECTIONVALUES;
float4 IpvLeft : INVERSEPROJECTIONVALUESLEFT;
float Luminosity : luminosity;
uint Views : NUMMULTIVIEWPORTS;
float Unbound : NOTASTANDARDSEMANTIC;
float4x4 ShadowWvp : ShadowWorldViewProjection;
float4 IpvRight : INVERSEPROJECTIONVALUESRIGHT;
float DispBias : displacementbias;
float SelectHardness : MATERIALSELECTHARDNESS;
int CloneStride : CLONEUVDELTASTRIDE;
float LineFade : OBJECTLINESILHOUETTEFADE;
float4 Interocular : INTEROCCULAR360PARAMS;
float4x4 CloneT : CloneTransform;
StructuredBuffer<float4> ClonePrevious : CLONEPREVIOUSTRANSFORMBUFFER;
float Randomness : VERTEXANIMMDDANIMATIONFRAMERATERANDOMNESS;
uint ShadingMode : VIEWPORTSHADINGMODE;
float4 PointShadow : POINTSHADOWPOSITIONATTENUATION;
float ProceduralWeight : PROCEDURALTEXTUREWEIGHT;
RWStructuredBuffer<float4> Out;

[numthreads(1, 1, 1)]
void CS()
{
    Out[0] = W[3];
    Out[1] = Wvp[3];
    Out[2] = float4(Eye, T);
    Out[3] = float4(Tp, InvFog, Strength, (float)ObjectIndex);
    Out[4] = Back;
    Out[5] = float4((float)Offset.x, (float)Offset.y, (float)Picking.x, (float)Picking.y);
    Out[6] = Colour2;
    Out[7] = Ipv;
    Out[8] = IpvLeft;
    Out[9] = float4(Luminosity, (float)Views, Unbound, Colour.x);
    Out[10] = ViewInv[3];
    Out[11] = ShadowWvp[3];
    Out[12] = IpvRight;
    Out[13] = float4(DispBias, SelectHardness, (float)CloneStride, LineFade);
    Out[14] = Interocular;
    Out[15] = CloneT[3];
    Out[16] = ClonePrevious[0];
    Out[17] = float4(Randomness, (float)ShadingMode, PointShadow.x, ProceduralWeight);
}

technique11 Dump { pass P0 { SetComputeShader(CompileShader(cs_5_0, CS())); } }
