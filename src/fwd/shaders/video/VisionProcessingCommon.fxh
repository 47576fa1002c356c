// What the vision effects share: the parameters the operations bind by
// semantic, the images and buffers they read, the samplers and blend
// states, the full-screen triangle's vertex shader and the pass macro.
//
// Pixel shaders address texels by the integer pixel position (Load) unless
// they say that they sample; every index read from data is bounded.

#ifndef VISION_PROCESSING_COMMON_FXH
#define VISION_PROCESSING_COMMON_FXH

// ---- standard values, filled from the render context
float4x4 Projection : PROJECTION;
float4x4 View : VIEW;
float4x4 ViewInverse : VIEWINVERSE;
float2 CameraBackProject : CAMERABACKPROJECT;
float2 InverseProjectionScale : INVERSEPROJECTIONSCALE;
float2 ViewportSize : VIEWPORTSIZE;
float2 InvViewportSize : INVVIEWPORTSIZE;
float3 EyePosition : EYEPOSITION;
float CameraFar : CAMERAFAR;
float CurrentTime : CURRENTTIME;

// ---- operation parameters
float Threshold : THRESHOLD;
float EdgeThreshold : EDGETHRESHOLD;
float ResultScale : RESULTSCALE;
float MinimumDistance : MINIMUMDISTANCE;
float AngleThreshold : ANGLETHRESHOLD;
float KinectDepthScale : KINECTDEPTHSCALE;
float2 InvTextureSize : INVTEXTURESIZE;
float2 ColourSampleOffset : COLOURSAMPLEOFFSET;
int OpticalFlowLevel : OPTICALFLOWLEVEL;
float Alpha : ALPHA;
float BlendAmount : BLENDAMOUNT;
int BaseRandomValue : BASERANDOMVALUE;
// Also the input's last row for the flipped loads.
int KernelWidth : KERNELWIDTH;
// Also the input's last column for the flipped loads.
int KernelWidthX : KERNELWIDTHX;
int NumRays : NUMRAYS;
int RayLength : RAYLENGTH;
int Mode : MODE;
float3 NormalScale : NORMALSCALE;
float3 SurfaceDir : SURFACEDIR;
int SourceOffsetX : SOURCEOFFSETX;
int SourceOffsetY : SOURCEOFFSETY;
float OpticalFlowScaling : OPTICALFLOWSCALING;
float OpticalFlowBlend : OPTICALFLOWBLEND;
int UseAlphaChannel : USEALPHACHANNEL;
uint MaskBlendMode : MASKBLENDMODE;
float4x4 SwizzleMatrix : SWIZZLEMATRIX;
float4x4 VideoTransform : VIDEOTRANSFORM;
float4 SwizzleOffset : SWIZZLEOFFSET;
float4 PointColour : POINTCOLOUR;
float4 Colour0 : COLOUR0;
float4 Colour1 : COLOUR1;
float4 SourceRegion : SOURCEREGION;
float4 ImageCrop : IMAGECROP;
float3 ColourAbsorb : COLOURABSORB;
float3 RayLightPos : RAYLIGHTPOS;

// ---- images
Texture2D InputTexture : INPUTTEXTURE;
Texture2D EdgeTexture : EDGETEXTURE;
Texture2D<uint> SegmentationIndexTexture : SEGMENTATIONINDEXTEXTURE;
Texture2D<uint> PreviousSegmentationIndexTexture : PREVIOUSSEGMENTATIONINDEXTEXTURE;
Texture2D CurrentDeltaTexture : CURRENTDELTATEXTURE;
Texture2D PyramidTexture : PYRAMIDTEXTURE;
Texture2D PrevPyramidTexture : PREVPYRAMIDTEXTURE;
Texture2D BoundsTexture : BOUNDSTEXTURE;
Texture2D PaletteTexture : PALETTETEXTURE;
// Raw depth-camera depth: 16-bit unsigned integers.
Texture2D<uint> DepthImageTexture : DEPTHIMAGETEXTURE;
Texture2D DepthFloatTexture : DEPTHFLOATTEXTURE;
Texture2D HistoryTexture0 : HISTORYTEXTURE0;
Texture2D HistoryTexture1 : HISTORYTEXTURE1;
Texture2D HistoryTexture2 : HISTORYTEXTURE2;
Texture2D HistoryTexture3 : HISTORYTEXTURE3;
Texture2D MotionVectorTexture : MOTIONVECTORTEXTURE;

// ---- the regions of SetRegionConstants: points (x, y, 0, 0), records
// (first point, point count, -, -) and the record count. The records are
// integers carried in float lanes: read them with VisionRegionRecord.
#define VISION_REGION_POINTS 256
#define VISION_REGION_RECORDS 64
cbuffer RegionConstantBuffer
{
    float4 RegionPoints[VISION_REGION_POINTS];
    float4 RegionRecords[VISION_REGION_RECORDS];
    int NumRegionRecords;
};

// First point and point count of record i (below NumRegionRecords).
int2 VisionRegionRecord(int i) { return asint(RegionRecords[clamp(i, 0, VISION_REGION_RECORDS - 1)].xy); }

// ---- states
SamplerState PointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
BlendState AdditiveBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
// Linear blending: source alpha over the target.
BlendState LinearBlend {
    BlendEnable[0] = TRUE; SrcBlend[0] = SRC_ALPHA; DestBlend[0] = INV_SRC_ALPHA; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = SRC_ALPHA; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
// Set by the operations from the engine's blend states.
BlendState CurBlendMode { BlendEnable[0] = FALSE; };

// ---- the full-screen triangle; uv = position x (0.5, -0.5) + 0.5
struct PassVertex {
    float4 position : SV_Position;
    float2 uv : TEXCOORD0;
};

PassVertex PassThroughVS(uint id : SV_VertexID)
{
    PassVertex o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.position = float4(corner * float2(2, -2) + float2(-1, 1), 0, 1);
    o.uv = o.position.xy * float2(0.5, -0.5) + 0.5;
    return o;
}

// The size of a texture in pixels, and a pixel position clamped into it.
int2 VisionTextureSize(Texture2D t)
{
    uint width, height;
    t.GetDimensions(width, height);
    return int2(width, height);
}

int2 VisionClampPixel(int2 p, int2 size) { return clamp(p, int2(0, 0), max(size - 1, int2(0, 0))); }

// The bilinear blend of four 12-bit block-corner values (top left, top
// right, bottom left, bottom right) at the offset w (0 to 7) inside an
// 8 x 8 block, in whole steps of 1/4095, rounded to the nearest. Integer
// arithmetic, so the UV-animation packer and unpacker agree bit for bit.
int2 VisionUVBlend12(int2 c00, int2 c10, int2 c01, int2 c11, int2 w)
{
    const int2 u = 8 - w;
    return (c00 * u.x * u.y + c10 * w.x * u.y + c01 * u.x * w.y + c11 * w.x * w.y + 32) >> 6;
}

// Hue, saturation and value of a colour, alpha copied: value = max,
// saturation = max - min (not divided by max), hue in [0, 1); a grey
// (max = min) has hue 0.
float4 VisionRGBToHSV(float4 c)
{
    const float high = max(c.r, max(c.g, c.b));
    const float low = min(c.r, min(c.g, c.b));
    const float delta = high - low;
    float4 hsv = float4(0, high > 0 ? delta : 0, high, c.a);
    if (delta <= 0) return hsv;
    float sextant;
    if (c.r > c.g && c.r > c.b) sextant = (c.g - c.b) / delta;
    else if (c.g > c.b) sextant = (c.b - c.r) / delta + 2;
    else sextant = (c.r - c.g) / delta + 4;
    hsv.x = frac(sextant * 60.0 / 360.0 + 1.0);
    return hsv;
}

// One pixel pass: the full-screen triangle, no depth, the given blend.
#define VISION_PASS(ps, blend) pass p0 { \
        SetVertexShader(CompileShader(vs_5_0, PassThroughVS())); \
        SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetBlendState(blend, float4(0, 0, 0, 0), 0xFFFFFFFF); \
        SetDepthStencilState(NoDepth, 0); \
        SetRasterizerState(NoCull); }

// One compute pass.
#define VISION_COMPUTE_PASS(cs) pass p0 { SetComputeShader(CompileShader(cs_5_0, cs())); }

#endif
