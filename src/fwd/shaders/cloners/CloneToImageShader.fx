// The image cloner's generation: one thread per cell of an NX x NY grid laid
// over an image (8 x 8 cells a group). A cell whose brightness reaches the
// threshold appends one clone record through the buffer's hidden counter;
// the record's position, scale and colour come from the image, its offset
// from the offset image. Cells are sampled at their lower-left corner, row 0
// at the bottom of the image.

#include "ShaderSharedStructures.h"

RWStructuredBuffer<CloneInstanceRecord> RWCloneInstanceBuffer : RWCLONEINSTANCEBUFFER;

Texture2D ImageTexture : IMAGETEXTURE;
Texture2D OffsetImageTexture : OFFSETIMAGETEXTURE;
SamplerState CloneImageSamplerState { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };

// 0 when no picture is bound: a texture unit without one reads alpha 1 on
// some devices, where every sample must read 0.
uint HasImage : HASIMAGE;
uint HasOffsetImage : HASOFFSETIMAGE;
uint NumClonesX : NUMCLONESX;
uint NumClonesY : NUMCLONESY;
float CloneScale : CLONESCALE;
float CloneScaleByBrightness : CLONESCALEBYBRIGHTNESS;
float CloneOffsetByBrightness : CLONEOFFSETBYBRIGHTNESS;
float FirstCloneX : FIRSTCLONEX;
float FirstCloneY : FIRSTCLONEY;
float LuminanceThreshold : LUMINANCETHRESHOLD;
uint CloneScaleByBrightnessAxisMask : CLONESCALEBYBRIGHTNESSAXISMASK;
uint ScaleAffectsClones : SCALEAFFECTSCLONES;
uint LuminanceMode : LUMINANCEMODE;
uint ImageOutputMapShape : IMAGEOUTPUTMAPSHAPE;
uint ColourClones : COLOURCLONES;
float2 ImageScale : IMAGESCALE;
float4x4 ChildClonerTransform : CHILDCLONERTRANSFORM;

#define CLONE_IMAGE_PI 3.14159265358979

// 0 luminance, 1 alpha, anything else luminance x alpha.
float CloneImageBrightness(float4 c)
{
    float luminance = (c.r + c.g + c.b) * 0.3333;
    if (LuminanceMode == 0)
        return luminance;
    if (LuminanceMode == 1)
        return c.a;
    return luminance * c.a;
}

[numthreads(8, 8, 1)]
void GenerateImageClonesCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumClonesX || id.y >= NumClonesY)
        return;
    float u = float(id.x) / float(NumClonesX);
    float v = float(id.y) / float(NumClonesY);
    float4 sample = HasImage != 0 ? ImageTexture.SampleLevel(CloneImageSamplerState, float2(u, 1.0 - v), 0) : float4(0, 0, 0, 0);
    float b = CloneImageBrightness(sample);
    if (!(b >= LuminanceThreshold))
        return;
    float o = HasOffsetImage != 0
                  ? CloneImageBrightness(OffsetImageTexture.SampleLevel(CloneImageSamplerState, float2(u, 1.0 - v), 0))
                  : 0.0;

    float3 position;
    float3 rotation = float3(0, 0, 0);
    if (ImageOutputMapShape == 1) {
        float longitude = (2.0 * u - 1.0) * CLONE_IMAGE_PI;
        float latitude = (2.0 * v - 1.0) * CLONE_IMAGE_PI * 0.5;
        float3 direction = float3(-sin(longitude) * cos(latitude), sin(latitude), cos(longitude) * cos(latitude));
        position = direction * (1.0 + o * CloneOffsetByBrightness);
        rotation = float3(-latitude, longitude, 0.0);
    } else {
        position = float3((2.0 * u - 1.0) * ImageScale.x, (2.0 * v - 1.0) * ImageScale.y, -o * CloneOffsetByBrightness);
    }

    float3 scale;
    [unroll] for (uint k = 0; k < 3; ++k)
        scale[k] = (CloneScaleByBrightnessAxisMask & (1u << k)) != 0 ? CloneScale + b * CloneScaleByBrightness
                                                                     : CloneScale;
    if (ScaleAffectsClones != 0) {
        float2 cell = float2(1.0 / float(NumClonesX), 1.0 / float(NumClonesY));
        scale *= float3(cell, min(cell.x, cell.y));
    }
    scale *= saturate(float(id.x) + 1.0 - FirstCloneX) * saturate(float(id.y) + 1.0 - FirstCloneY);

    CloneInstance r;
    r.m_parentTransform = ChildClonerTransform;
    r.m_position = position;
    r.m_rotation = rotation;
    r.m_scale = scale;
    r.m_clonedObjectIndexAndFlags = 0;
    r.m_parentIndex = 0;
    r.m_index = id.y * NumClonesX + id.x;
    r.m_colour = ColourClones != 0 ? sample : float4(1, 1, 1, 1);
    r.m_rotQuat = float4(0, 0, 0, 0);
    r.m_origPosition = position;
    r.m_origRotation = rotation;
    r.m_origScale = scale;
    r.m_pad = 0;

    uint capacity, stride;
    RWCloneInstanceBuffer.GetDimensions(capacity, stride);
    uint slot = RWCloneInstanceBuffer.IncrementCounter();
    if (slot < capacity)
        RWCloneInstanceBuffer[slot] = PackCloneInstance(r);
}

technique11 GenerateImageClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateImageClonesCS())); } }
