// The point renderer: particles as camera-facing textured sprites or as
// single-pixel points, culled and drawn back to front.
//
// GenerateRenderParticles            one thread per slot: a render record per
//                                    drawn particle (ParticlePointRecord.h)
// GenerateRenderParticlesOneEmitter  the same over one emitter's slot list
// CullParticles / CullSortParticles  one thread per record: frustum test,
//                                    culled index list (and depth-cell counts)
// AssignSortedParticles              culled records into their cells' ranges
// AssignSortedKeyParticles, SortParticleCells
//                                    the same with a key, then each cell
//                                    sorted by key (its first 1024 entries)
// GenerateFramePaletteLookupTexture  mean colour of each sprite-sheet frame
// RenderPointsVS and its variants    six vertices per culled record
// RenderSinglePixelPointsVS          one point per culled record
// RenderPointsToShadowMap, RenderSinglePixelPointsToShadowMap
// RenderToVolume(Velocities)         six vertices per record and batch slice,
//                                    routed to their slices of a volume
//
// Far particles fall into low depth cells and are drawn first. Every index
// read from a buffer is bounded by that buffer's length.

#include "ShaderSharedStructures.h"
#include "StereoPanoramaOffset.h"
#include "ParticlePointRecord.h"
#include "ParticleRenderCommon.fxh"

#define READ_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; StructuredBuffer<Tag> Name : Semantic;
#define WRITE_BUFFER(Type, Tag, Name, Semantic) struct Tag { Type v; }; RWStructuredBuffer<Tag> Name : Semantic;

float4x4 World : WORLD;
float4x4 View : VIEW;
float4x4 Projection : PROJECTION;
float4x4 WorldView : WORLDVIEW;
float4x4 Projection2 : PROJECTION2;
float4x4 BillboardTransform : BILLBOARDTRANSFORM;
float4x4 ViewToVolumeShadowTransform : VIEWTOVOLUMESHADOWTRANSFORM;
float4 SizeCurve[4] : SIZECURVE; // eight (age, value) pairs
float3 CameraPosition : CAMERAPOSITION;
float2 ViewportSize : VIEWPORTSIZE;

uint RenderedEmitterMask0 : RENDEREDEMITTERMASK0;
uint RenderedEmitterMask1 : RENDEREDEMITTERMASK1;
uint NumParticles : NUMPARTICLES;
uint DispatchGroupCount : DISPATCHGROUPCOUNT;
uint ParticleEmitterIndex : PARTICLEEMITTERINDEX;
float ParticleAlpha : PARTICLEALPHA;
float ParticleSize : PARTICLESIZE;
float2 ParticleScale : PARTICLESCALE;
float SizeRandomisation : SIZERANDOMISATION;
float RotationRandomness : ROTATIONRANDOMNESS;
float DofAmount : DOFAMOUNT;
float LuminanceRandomness : LUMINANCERANDOMNESS;
float MotionBlurAmount : MOTIONBLURAMOUNT;
float BlurFocusPlaneDepth : BLURFOCUSPLANEDEPTH;
float BlurInvFocusRange : BLURINVFOCUSRANGE;
float BlurInFocusRange : BLURINFOCUSRANGE;
float DofBlurPixelSize : DOFBLURPIXELSIZE;
uint UsePixelMode : USEPIXELMODE;
uint RotationFollowsDirection : ROTATIONFOLLOWSDIRECTION;
uint PointAlignment : POINTALIGNMENT;
uint ScaleAlphaMode : SCALEALPHAMODE;
float PointRotation : POINTROTATION;
float ScaleWithFadeAmount : SCALEWITHFADEAMOUNT;
uint ScaleWithTimeMode : SCALEWITHTIMEMODE;
float FractionToUse : FRACTIONTOUSE;
float MipmapBias : MIPMAPBIAS;
uint PremultiplyAlphaEnabled : PREMULTIPLYALPHAENABLED;
float2 SizeLimits : SIZELIMITS;
uint ParticleTextureNumFrames : PARTICLETEXTURENUMFRAMES;
uint TextureStartFrameMode : TEXTURESTARTFRAMEMODE;
uint ChooseColourTextureFrame : CHOOSECOLOURTEXTUREFRAME;
float TextureAnimationRate : TEXTUREANIMATIONRATE;
uint TextureAnimationEndFrame : TEXTUREANIMATIONENDFRAME;
uint TextureAnimationLoopFrame : TEXTUREANIMATIONLOOPFRAME;
uint TextureNumFramesX : TEXTURENUMFRAMESX;
uint TextureNumFramesY : TEXTURENUMFRAMESY;
float2 TextureFrameScale : TEXTUREFRAMESCALE;
float3 ParticleLookAtTarget : PARTICLELOOKATTARGET;
float3 ParticleBillboardLat : PARTICLEBILLBOARDLAT;
float3 ParticleBillboardUp : PARTICLEBILLBOARDUP;
uint SoftZEnabled : SOFTZENABLED;
uint SortingEnabled : SORTINGENABLED;
uint Align360 : ALIGN360;
uint SortNumCells : SORTNUMCELLS;
float2 InvParticleLightingDims : INVPARTICLELIGHTINGDIMS;
uint ParticleLightingDimX : PARTICLELIGHTINGDIMX;
uint ParticleLightingNumSamples : PARTICLELIGHTINGNUMSAMPLES;
float VolumeShadowRange : VOLUMESHADOWRANGE;
float VelocityOutputScale : VELOCITYOUTPUTSCALE;
float4x4 LightViewProjection : LIGHTVIEWPROJECTION;
float3 LightRight : LIGHTRIGHT;
float3 LightUp : LIGHTUP;
uint LightPerspective : LIGHTPERSPECTIVE;
float4 VolumetricLightColour : VOLUMETRICLIGHTCOLOUR;
float4 VolumetricLightReverseColour : VOLUMETRICLIGHTREVERSECOLOUR;
float VolumetricShadowAlpha : VOLUMETRICSHADOWALPHA;
uint NumVolumeSlices : NUMVOLUMESLICES;
float4 VolumeShadowQuad : VOLUMESHADOWQUAD; // centre x, z; half extents x, z
// Splatting into a volume: this batch's first slice offset from a sprite's
// own slice and its slice count, and the spread of all batches (2f + 1).
int RenderVolumeSliceOffset : RENDERVOLUMESLICEOFFSET;
uint RenderVolumeSliceCount : RENDERVOLUMESLICECOUNT;
uint RenderVolumeSliceTotalCount : RENDERVOLUMESLICETOTALCOUNT;

READ_BUFFER(float4, PointPositionLifeElement, PositionLifeBuffer, POSITIONLIFEBUFFER)
READ_BUFFER(float4, PointVelocityTimeElement, VelocityTimeBuffer, VELOCITYTIMEBUFFER)
READ_BUFFER(float4, PointMotionElement, MotionBuffer, MOTIONBUFFER)
READ_BUFFER(uint2, PointNormalElement, ParticleNormalBuffer, PARTICLENORMALBUFFER)
READ_BUFFER(ParticlePropertiesElement, PointPropertyElement, PropertyBuffer, PROPERTYBUFFER)
READ_BUFFER(uint2, PointShadedColourElement, ShadedColourBuffer, SHADEDCOLOURBUFFER)
READ_BUFFER(uint2, PointDisplacementElement, DisplacementBuffer, DISPLACEMENTBUFFER)
READ_BUFFER(uint2, PointEmitterOffsetCountElement, EmitterParticleOffsetCountsBuffer, EMITTERPARTICLEOFFSETCOUNTSBUFFER)
READ_BUFFER(uint, PointEmitterIndexElement, EmitterParticleIndexBuffer, EMITTERPARTICLEINDEXBUFFER)
StructuredBuffer<ParticleMaterial> ParticleMaterialBuffer;

// Records: written through the hidden counter, read by index.
RWStructuredBuffer<ParticlePointRecord> RWParticleOutputBuffer : RWPARTICLEOUTPUTBUFFER;
StructuredBuffer<ParticlePointRecord> ParticleOutputBuffer : PARTICLEOUTPUTBUFFER;
ByteAddressBuffer RecordCountBuffer : RECORDCOUNTBUFFER;
WRITE_BUFFER(uint, PointViewDistanceElement, RWViewDistanceBuffer, RWVIEWDISTANCEBUFFER)
READ_BUFFER(uint, PointReadViewDistanceElement, ViewDistanceBuffer, VIEWDISTANCEBUFFER)
WRITE_BUFFER(uint, PointCulledWriteElement, RWCulledIndexBuffer, RWCULLEDINDEXBUFFER)
READ_BUFFER(uint, PointCulledElement, CulledIndexBuffer, CULLEDINDEXBUFFER)
ByteAddressBuffer CulledCountBuffer : CULLEDCOUNTBUFFER;
WRITE_BUFFER(uint, PointCellCountElement, RWCellCountBuffer, RWCELLCOUNTBUFFER)
// Per culled entry of the sorting cull: its depth cell and its rank among
// the cell's entries (the count before it was added), so that the entry's
// sorted place is known without a second atomic per entry.
WRITE_BUFFER(uint2, PointCellRankWriteElement, RWCulledCellRankBuffer, RWCULLEDCELLRANKBUFFER)
READ_BUFFER(uint2, PointCellRankElement, CulledCellRankBuffer, CULLEDCELLRANKBUFFER)
// Depth-of-field sprites for the bokeh blur, one per covered pixel: pixel x
// | y << 16, view depth | blur << 16 (halves), colour x 10 as packed halves
// (r | b << 16, g | a << 16).
struct PointDofSprite {
    uint pixel;
    uint depthBlur;
    uint redBlue;
    uint greenAlpha;
};
RWStructuredBuffer<PointDofSprite> RWDofSpriteBuffer : RWDOFSPRITEBUFFER;
float4 CameraBackProjectProperties : CAMERABACKPROJECT;
READ_BUFFER(uint, PointCellAddressElement, CellCountBuffer, CELLCOUNTBUFFER)
WRITE_BUFFER(uint, PointSortedIndexElement, RWSortedIndexBuffer, RWSORTEDINDEXBUFFER)
WRITE_BUFFER(uint2, PointSortedKeyElement, RWSortedKeyBuffer, RWSORTEDKEYBUFFER)

Texture2D ParticleTexture : PARTICLETEXTURE;
Texture3D DofTexture : DOFTEXTURE;
Texture2D FramePaletteTexture : FRAMEPALETTETEXTURE;
Texture3D VolumeShadowTexture : VOLUMESHADOWTEXTURE;
Texture2D ParticleLightingTexture : PARTICLELIGHTINGTEXTURE;
Texture2D<float> DepthBuffer : DEPTHBUFFER;
RWTexture2D<float4> RWFramePaletteTexture : RWFRAMEPALETTETEXTURE;
RWTexture3D<float4> RWDofTexture : RWDOFTEXTURE;
RWTexture3D<uint> RWVolumeDensity : RWVOLUMEDENSITYTEXTURE;
Texture3D<uint> VolumeDensity : VOLUMEDENSITYTEXTURE;
RWTexture3D<float4> RWVolumeShadowTexture : RWVOLUMESHADOWTEXTURE;

SamplerState PointLinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; AddressW = CLAMP; };

BlendState CurrentBlendState {
    BlendEnable[0] = TRUE;
    SrcBlend = SRC_ALPHA;
    DestBlend = INV_SRC_ALPHA;
    BlendOp = ADD;
    SrcBlendAlpha = ONE;
    DestBlendAlpha = INV_SRC_ALPHA;
    BlendOpAlpha = ADD;
};
BlendState PointNoBlend { BlendEnable[0] = FALSE; };
DepthStencilState CurrentDepthStencilState { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };
DepthStencilState PointNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState PointShadowDepth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
RasterizerState PointNoCulling { CullMode = NONE; FillMode = SOLID; };
BlendState PointMultiply { BlendEnable[0] = TRUE; SrcBlend = DEST_COLOR; DestBlend = ZERO; BlendOp = ADD;
                           SrcBlendAlpha = ZERO; DestBlendAlpha = ONE; BlendOpAlpha = ADD; };

// ---------------------------------------------------------------- records

uint PointSlot(uint3 group, uint3 thread)
{
    return (group.y * DispatchGroupCount + group.x) * 64u + thread.x;
}

uint PointParticleCount()
{
    uint n, stride;
    PositionLifeBuffer.GetDimensions(n, stride);
    return min(n, NumParticles);
}

float PointSizeCurve(float age)
{
    float keys[8], values[8];
    [unroll] for (uint k = 0u; k < 4u; ++k) {
        keys[2u * k] = SizeCurve[k].x;
        values[2u * k] = SizeCurve[k].y;
        keys[2u * k + 1u] = SizeCurve[k].z;
        values[2u * k + 1u] = SizeCurve[k].w;
    }
    if (age <= keys[0]) return values[0];
    float result = values[7];
    bool found = false;
    [unroll] for (uint j = 0u; j < 7u; ++j) {
        if (!found && age <= keys[j + 1u]) {
            float span = keys[j + 1u] - keys[j];
            float t = span > 0.0 ? saturate((age - keys[j]) / span) : 1.0;
            result = lerp(values[j], values[j + 1u], smoothstep(0.0, 1.0, t));
            found = true;
        }
    }
    return result;
}

uint PointTextureSize(uint axis)
{
    uint w, h, levels;
    ParticleTexture.GetDimensions(0, w, h, levels);
    return axis == 0u ? w : h;
}

// The sheet frame of a record: start frame, animation and loop.
uint PointTextureFrame(uint i, uint emitter, float4 colour, float age, inout float alpha)
{
    uint frames = max(ParticleTextureNumFrames, 1u);
    uint frame = 0u;
    if (ChooseColourTextureFrame != 0u) {
        float3 c = colour.rgb * (0.3 + 0.7 * colour.a);
        float m = 0.333 * (c.r + c.g + c.b) + 0.0001;
        float3 target = 0.6 * c / m + 0.4 * c;
        uint paletteW, paletteH, paletteLevels;
        FramePaletteTexture.GetDimensions(0, paletteW, paletteH, paletteLevels);
        uint entries = min(max(TextureNumFramesX, 1u), paletteW);
        float best = 3.4e38;
        for (uint f = 0u; f < entries; ++f) {
            float3 d = (FramePaletteTexture.Load(int3(int(f), 0, 0)).rgb - target) * float3(0.28, 0.12, 0.59);
            float distance = length(d) + float(IRand((i << 5u) + f)) * exp2(-33.0);
            if (distance < best) {
                best = distance;
                frame = f;
            }
        }
        alpha = min(alpha * 10.0, 1.0);
    } else if (TextureStartFrameMode == 1u) {
        frame = uint(NormalisedRand(i + 1337u) * float(frames - 1u)) % frames;
    } else if (TextureStartFrameMode == 2u) {
        frame = i % frames;
    } else if (TextureStartFrameMode == 3u) {
        frame = emitter % frames;
    }
    frame += uint(max(0.0, age * TextureAnimationRate));
    uint end = TextureAnimationEndFrame;
    uint loopFrame = TextureAnimationLoopFrame;
    if (frame >= end && end > loopFrame) frame = loopFrame + (frame - loopFrame) % (end - loopFrame);
    return frame;
}

// The render record of slot i and its distance from the camera (metres x
// 100); false when the slot draws nothing.
bool PointRecordOf(uint i, out ParticlePointRecord r, out uint distance)
{
    r = (ParticlePointRecord)0;
    distance = 0u;
    if (i >= PointParticleCount()) return false;
    uint properties, stride;
    PropertyBuffer.GetDimensions(properties, stride);
    if (i >= properties) return false;
    uint material = PropertyBuffer[i].v.m_materialIndex;
    if (!EmitterRendered(material, RenderedEmitterMask0, RenderedEmitterMask1)) return false;
    float4 positionLife = PositionLifeBuffer[i].v;
    float4 velocityTime = VelocityTimeBuffer[i].v;
    float remaining = saturate(velocityTime.w > 0.0 ? positionLife.w / velocityTime.w : 0.0);
    if (!(remaining > 0.0) || NormalisedRand(i * 717u + 13u) > FractionToUse) return false;
    uint emitter = material & PARTICLE_MATERIAL_MASK;
    uint materials, materialStride;
    ParticleMaterialBuffer.GetDimensions(materials, materialStride);
    ParticleMaterial record = ParticleMaterialBuffer[min(emitter, max(materials, 1u) - 1u)];

    float3 position = positionLife.xyz + UnpackRGBA16(DisplacementBuffer[i].v).xyz;
    float4 colour = UnpackRGBA16(ShadedColourBuffer[i].v);
    float age = NormalisedAge(positionLife.w, velocityTime.w);
    float ageSeconds = max(velocityTime.w - positionLife.w, 0.0);

    float factor = 1.0;
    if (ScaleAlphaMode == 1u || ScaleAlphaMode == 2u) {
        factor = colour.a;
        if (ScaleAlphaMode == 1u) colour.a = 1.0;
    }
    if (SizeRandomisation > 0.001) factor = 1.0 + SizeRandomisation * (NormalisedRand(i * 3u + 123181u) - 1.0);
    float t = ScaleWithTimeMode == 0u ? ageSeconds
            : ScaleWithTimeMode == 1u ? saturate(record.m_emitterLife > 0.0 ? ageSeconds / record.m_emitterLife : 0.0)
                                      : age;
    factor += ScaleWithFadeAmount * t;
    factor *= PointSizeCurve(age);
    if (LuminanceRandomness > 0.001) colour.rgb *= 1.0 + LuminanceRandomness * (NormalisedRand(i * 2u + 6531u) - 1.0);

    float3 world = mul(float4(position, 1.0), World).xyz;
    float3 viewPosition = mul(float4(world, 1.0), View).xyz;
    if (SoftZEnabled != 0u) {
        // Fade where the particle comes close to the opaque depth at its pixel.
        float4 clip = mul(float4(viewPosition, 1.0), Projection);
        uint depthW, depthH, depthLevels;
        DepthBuffer.GetDimensions(0, depthW, depthH, depthLevels);
        if (clip.w > 0.0) {
            float2 ndc = clip.xy / clip.w;
            int2 pixel = int2(floor(float2((ndc.x * 0.5 + 0.5) * float(depthW), (0.5 - ndc.y * 0.5) * float(depthH))));
            if (all(pixel >= int2(0, 0)) && pixel.x < int(depthW) && pixel.y < int(depthH))
                colour.a *= saturate((DepthBuffer.Load(int3(pixel, 0)) - clip.z / clip.w) * 10000.0);
        }
    }
    float4 normalSize = UnpackRGBA16(ParticleNormalBuffer[i].v);
    float size = factor * normalSize.w * ParticleSize * record.m_particleSize;
    size = UsePixelMode != 0u ? floor(size + 0.5) : max(size * 0.01, 0.0);
    float2 extent = size * ParticleScale;

    float2 uvScale = float2(1.0, 1.0), uvBias = float2(0.0, 0.0);
    if (ParticleTextureNumFrames > 1u && colour.a > 0.0) {
        uint frame = PointTextureFrame(i, emitter, colour, ageSeconds, colour.a);
        uint columns = max(TextureNumFramesX, 1u);
        float2 texels = max(float2(16.0, 16.0), float2(PointTextureSize(0u), PointTextureSize(1u)));
        float2 inset = 1.0 - 2.0 / texels;
        uvScale = TextureFrameScale * inset;
        uvBias = float2(float(frame % columns), float(frame / columns)) * TextureFrameScale * inset + 2.0 / texels;
    }

    float3 motion = mul(float4(MotionBuffer[i].v.xyz, 0.0), mul(World, View)).xyz;
    float depth = abs(viewPosition.z);
    float blur = saturate(max(0.0, abs(depth - BlurFocusPlaneDepth) - BlurInFocusRange) * BlurInvFocusRange) * DofAmount;
    extent += depth * blur * DofBlurPixelSize * DofAmount / 1800.0;
    colour.a *= ParticleAlpha * (1.0 - saturate(length(motion) * saturate(MotionBlurAmount)));

    if (!(colour.a > 0.0) || extent.x == 0.0 || extent.y == 0.0 || uvBias.x >= 1.0 || uvBias.y >= 1.0) return false;
    float rotation = PointRotation + float(IRand(i)) * RotationRandomness * 2.8917566e-9;
    if (RotationFollowsDirection != 0u) rotation += atan2(motion.x, motion.y);
    float3 normal = normalSize.xyz;
    if (length(normal) < 0.1) normal = float3(0.0, 0.0, 1.0);

    distance = uint(clamp(length(world - CameraPosition) * 100.0, 0.0, 4294967040.0));
    r.m_positionX = world.x;
    r.m_positionY = world.y;
    r.m_positionZ = world.z;
    r.m_sizeXY = f32tof16(extent.x) | (f32tof16(extent.y) << 16u);
    uint2 c = PackRGBA16(colour);
    r.m_colour0 = c.x;
    r.m_colour1 = c.y;
    uint2 n = PackRGBA16(float4(normal, rotation));
    r.m_normalRotation0 = n.x;
    r.m_normalRotation1 = n.y;
    uint2 v = PackRGBA16(float4(motion, blur));
    r.m_velocityDof0 = v.x;
    r.m_velocityDof1 = v.y;
    uint2 uv = PackRGBA16(float4(uvScale.x, uvScale.y, uvBias.x, uvBias.y));
    r.m_uvScaleBias0 = uv.x;
    r.m_uvScaleBias1 = uv.y;
    r.m_originalIndex = i;
    return true;
}

// The farthest distance of the records: a record only takes the atomic
// maximum when it lies beyond the value already there, so once the far
// records are in, nearly none do (an atomic maximum is a compare-and-swap
// loop on CPU rasterisers, which contending threads spin in).
void PointGenerate(uint i)
{
    ParticlePointRecord r;
    uint distance;
    if (!PointRecordOf(i, r, distance)) return;
    if (distance > RWViewDistanceBuffer[0].v) {
        uint previous;
        InterlockedMax(RWViewDistanceBuffer[0].v, distance, previous);
    }
    uint capacity, recordStride;
    RWParticleOutputBuffer.GetDimensions(capacity, recordStride);
    uint slot = RWParticleOutputBuffer.IncrementCounter();
    if (slot < capacity) RWParticleOutputBuffer[slot] = r;
}

[numthreads(64, 1, 1)]
void GenerateRenderParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    PointGenerate(PointSlot(group, thread));
}

[numthreads(64, 1, 1)]
void GenerateRenderParticlesOneEmitterCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint k = PointSlot(group, thread);
    uint emitters, stride, listed, listStride;
    EmitterParticleOffsetCountsBuffer.GetDimensions(emitters, stride);
    EmitterParticleIndexBuffer.GetDimensions(listed, listStride);
    uint slot = 0xFFFFFFFFu;
    if (ParticleEmitterIndex < emitters) {
        uint2 offsetCount = EmitterParticleOffsetCountsBuffer[ParticleEmitterIndex].v;
        if (k < offsetCount.y && offsetCount.x + k < listed) slot = EmitterParticleIndexBuffer[offsetCount.x + k].v;
    }
    PointGenerate(slot);
}

// ---------------------------------------------------------------- records read back

struct PointRecord {
    float3 position;
    float2 size;
    float4 colour;
    float3 normal;
    float rotation;
    float3 motion;
    float blur;
    float2 uvScale;
    float2 uvBias;
    uint index;
};

uint PointRecordCount()
{
    uint n, stride;
    ParticleOutputBuffer.GetDimensions(n, stride);
    return min(RecordCountBuffer.Load(0), n);
}

PointRecord PointLoadRecord(uint k)
{
    ParticlePointRecord r = ParticleOutputBuffer[k];
    PointRecord p;
    p.position = float3(r.m_positionX, r.m_positionY, r.m_positionZ);
    p.size = float2(f16tof32(r.m_sizeXY & 0xFFFFu), f16tof32(r.m_sizeXY >> 16u));
    p.colour = UnpackRGBA16(uint2(r.m_colour0, r.m_colour1));
    float4 nr = UnpackRGBA16(uint2(r.m_normalRotation0, r.m_normalRotation1));
    p.normal = nr.xyz;
    p.rotation = nr.w;
    float4 vd = UnpackRGBA16(uint2(r.m_velocityDof0, r.m_velocityDof1));
    p.motion = vd.xyz;
    p.blur = vd.w;
    float4 uv = UnpackRGBA16(uint2(r.m_uvScaleBias0, r.m_uvScaleBias1));
    p.uvScale = uv.xy;
    p.uvBias = uv.zw;
    p.index = r.m_originalIndex;
    return p;
}

// A record's view-space position as the current view draws it: the
// second eye of a stereo panorama sees it moved sideways.
float3 PointViewPosition(PointRecord p)
{
    return StereoOffset(mul(float4(p.position, 1.0), View).xyz);
}

// The view distance the size limits go by: the record's own, before any
// stereo move, so both eyes of a panorama draw a sprite the same size.
float PointViewDistance(PointRecord p)
{
    return length(mul(float4(p.position, 1.0), View).xyz);
}

// The frame around a direction; (1, 0, 0) is the auxiliary axis near y.
void PointFrame(float3 direction, float limit, out float3 side, out float3 up)
{
    float3 d = normalize(direction);
    float3 auxiliary = abs(d.y) > limit ? float3(1.0, 0.0, 0.0) : float3(0.0, 0.0, 1.0);
    side = normalize(cross(auxiliary, d));
    up = cross(d, side);
}

// The view-space axes of a sprite.
void PointAxes(PointRecord p, float3 viewPosition, out float3 side, out float3 up)
{
    if (PointAlignment == 1u) {
        float3 s, u;
        PointFrame(p.normal, 0.995, s, u);
        side = mul(float4(s, 0.0), WorldView).xyz;
        up = mul(float4(u, 0.0), WorldView).xyz;
    } else if (PointAlignment == 2u) {
        float3 s, u;
        PointFrame(ParticleLookAtTarget - p.position, 0.995, s, u);
        side = mul(float4(s, 0.0), View).xyz;
        up = mul(float4(u, 0.0), View).xyz;
    } else if (Align360 != 0u) {
        // Facing the eye along the ray to the point, upright in the view:
        // the view's up is the auxiliary axis ((1, 0, 0) near it), so a
        // point straight ahead gets the billboard's own axes.
        float3 d = normalize(viewPosition);
        float3 auxiliary = abs(d.y) > 0.995 ? float3(1.0, 0.0, 0.0) : float3(0.0, 1.0, 0.0);
        side = normalize(cross(auxiliary, d));
        up = cross(d, side);
    } else {
        side = ParticleBillboardLat;
        up = ParticleBillboardUp;
    }
}

// The view-space offset of corner (x, y) of a record's sprite.
float3 PointCornerOffset(PointRecord p, float3 viewPosition, float2 corner)
{
    float3 side, up;
    PointAxes(p, viewPosition, side, up);
    float d = PointViewDistance(p);
    float2 extent = clamp(p.size, d * SizeLimits.x, d * SizeLimits.y);
    float2 c = corner * extent;
    float s = sin(p.rotation), k = cos(p.rotation);
    float2 r = float2(c.x * k - c.y * s, c.x * s + c.y * k);
    float3 offset = side * r.x + up * r.y;
    float motionLength = length(p.motion.xy);
    if (motionLength > 0.0) offset += dot(corner, p.motion.xy / motionLength) * p.motion * MotionBlurAmount / 30.0;
    return mul(float4(offset, 0.0), BillboardTransform).xyz;
}

// Bit k for plane k (x < -w, x > w, y < -w, y > w, z < 0, z > w).
uint PointOutside(float4 q)
{
    return (q.x < -q.w ? 1u : 0u) | (q.x > q.w ? 2u : 0u) | (q.y < -q.w ? 4u : 0u) | (q.y > q.w ? 8u : 0u) |
           (q.z < 0.0 ? 16u : 0u) | (q.z > q.w ? 32u : 0u);
}

// The depth cell of a record position among `cells` (> 0): far records
// land in low cells.
uint PointDepthCell(float3 position, uint cells)
{
    float furthest = (float(ViewDistanceBuffer[0].v) + 1.0) * 0.01 + 0.2;
    float d = length(position - CameraPosition);
    return min(uint(floor(float(cells) * max(0.0, 1.0 - d / furthest))), cells - 1u);
}

void PointCull(uint3 group, uint3 thread, bool sorting)
{
    uint k = group.x * 64u + thread.x;
    if (k >= PointRecordCount()) return;
    PointRecord p = PointLoadRecord(k);
    float3 viewPosition = PointViewPosition(p);
    uint all1 = 63u, all2 = 63u;
    const float2 corners[4] = { float2(-1.0, -1.0), float2(1.0, -1.0), float2(-1.0, 1.0), float2(1.0, 1.0) };
    [unroll] for (uint c = 0u; c < 4u; ++c) {
        float4 v = float4(viewPosition + PointCornerOffset(p, viewPosition, corners[c]), 1.0);
        all1 &= PointOutside(mul(v, Projection));
        all2 &= PointOutside(mul(v, Projection2));
    }
    if ((all1 & all2) != 0u) return;
    uint capacity, stride;
    RWCulledIndexBuffer.GetDimensions(capacity, stride);
    uint slot = RWCulledIndexBuffer.IncrementCounter();
    if (slot >= capacity) return;
    RWCulledIndexBuffer[slot].v = k;
    if (sorting) {
        uint cells, cellStride;
        RWCellCountBuffer.GetDimensions(cells, cellStride);
        cells = min(cells, SortNumCells);
        if (cells == 0u) return;
        uint cell = PointDepthCell(p.position, cells);
        uint rank;
        InterlockedAdd(RWCellCountBuffer[cell].v, 1u, rank);
        uint ranks, rankStride;
        RWCulledCellRankBuffer.GetDimensions(ranks, rankStride);
        if (slot < ranks) RWCulledCellRankBuffer[slot].v = uint2(cell, rank);
    }
}

[numthreads(64, 1, 1)]
void CullParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    PointCull(group, thread, false);
}

[numthreads(64, 1, 1)]
void CullSortParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    PointCull(group, thread, true);
}

uint PointCulledCount()
{
    uint n, stride;
    CulledIndexBuffer.GetDimensions(n, stride);
    return min(CulledCountBuffer.Load(0), n);
}

// The record of a culled entry and its place in the sorted list: the start
// of its cell plus its rank in the cell, both kept by the sorting cull.
bool PointSortedPlace(uint j, out uint record, out uint place)
{
    record = 0u;
    place = 0u;
    uint ranks, rankStride, cells, stride;
    CulledCellRankBuffer.GetDimensions(ranks, rankStride);
    CellCountBuffer.GetDimensions(cells, stride);
    cells = min(cells, SortNumCells);
    if (j >= PointCulledCount() || j >= ranks) return false;
    record = CulledIndexBuffer[j].v;
    uint2 cellRank = CulledCellRankBuffer[j].v;
    if (cellRank.x >= cells) return false;
    place = (cellRank.x > 0u ? CellCountBuffer[cellRank.x - 1u].v : 0u) + cellRank.y;
    uint sorted, sortedStride;
    RWSortedIndexBuffer.GetDimensions(sorted, sortedStride);
    return place < sorted;
}

[numthreads(64, 1, 1)]
void AssignSortedParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint record, place;
    if (PointSortedPlace(group.x * 64u + thread.x, record, place)) RWSortedIndexBuffer[place].v = record;
}

[numthreads(64, 1, 1)]
void AssignSortedKeyParticlesCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint record, place;
    if (!PointSortedPlace(group.x * 64u + thread.x, record, place)) return;
    uint keys, stride;
    RWSortedKeyBuffer.GetDimensions(keys, stride);
    RWSortedIndexBuffer[place].v = record;
    PointRecord p = PointLoadRecord(min(record, PointRecordCount() - 1u));
    float d = length(p.position - CameraPosition);
    if (place < keys) RWSortedKeyBuffer[place].v = uint2(record, uint(clamp(d * 65536.0, 0.0, 4294967040.0)));
}

// One thread per cell: insertion sort of its first 1024 entries by
// descending key (farther first).
[numthreads(64, 1, 1)]
void SortParticleCellsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint cell = group.x * 64u + thread.x;
    uint cells, stride, keys, keyStride, sorted, sortedStride;
    CellCountBuffer.GetDimensions(cells, stride);
    RWSortedKeyBuffer.GetDimensions(keys, keyStride);
    RWSortedIndexBuffer.GetDimensions(sorted, sortedStride);
    cells = min(cells, SortNumCells);
    if (cell >= cells) return;
    uint start = cell > 0u ? CellCountBuffer[cell - 1u].v : 0u;
    uint end = min(min(CellCountBuffer[cell].v, start + 1024u), min(keys, sorted));
    for (uint a = start + 1u; a < end; ++a) {
        uint2 entry = RWSortedKeyBuffer[a].v;
        uint b = a;
        while (b > start && RWSortedKeyBuffer[b - 1u].v.y < entry.y) {
            RWSortedKeyBuffer[b].v = RWSortedKeyBuffer[b - 1u].v;
            --b;
        }
        RWSortedKeyBuffer[b].v = entry;
    }
    for (uint e = start; e < end; ++e) RWSortedIndexBuffer[e].v = RWSortedKeyBuffer[e].v.x;
}

// ---------------------------------------------------------------- frame palette

groupshared uint PaletteSums[4];

[numthreads(8, 8, 1)]
void GenerateFramePaletteLookupTextureCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint t = thread.y * 8u + thread.x;
    if (t < 4u) PaletteSums[t] = 0u;
    GroupMemoryBarrierWithGroupSync();
    uint width = PointTextureSize(0u), height = PointTextureSize(1u);
    uint tileW = width / max(TextureNumFramesX, 1u), tileH = height / max(TextureNumFramesY, 1u);
    uint x0 = group.x * tileW;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (uint y = thread.y; y < tileH; y += 8u)
        for (uint x = thread.x; x < tileW; x += 8u) {
            float4 c = ParticleTexture.Load(int3(int(x0 + x), int(y), 0));
            sum += float4(c.rgb * c.a, c.a);
        }
    uint previous;
    InterlockedAdd(PaletteSums[0], uint(sum.r * 256.0), previous);
    InterlockedAdd(PaletteSums[1], uint(sum.g * 256.0), previous);
    InterlockedAdd(PaletteSums[2], uint(sum.b * 256.0), previous);
    InterlockedAdd(PaletteSums[3], uint(sum.a * 256.0), previous);
    GroupMemoryBarrierWithGroupSync();
    if (t != 0u) return;
    float alpha = float(PaletteSums[3]);
    float3 colour = alpha > 0.0 ? float3(PaletteSums[0], PaletteSums[1], PaletteSums[2]) / alpha : float3(0, 0, 0);
    colour /= dot(colour, float3(0.28, 0.12, 0.59)) + 0.00001;
    uint paletteW, paletteH;
    RWFramePaletteTexture.GetDimensions(paletteW, paletteH);
    if (group.x < paletteW) RWFramePaletteTexture[uint2(group.x, 0u)] = float4(colour, 1.0);
}

// ---------------------------------------------------------------- volumetric shadows

#define VOLUME_DENSITY_ONE 4096.0

[numthreads(8, 8, 1)]
void ClearVolumeShadowDensityCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    RWVolumeDensity.GetDimensions(w, h, d);
    if (id.x < w && id.y < h && id.z < d) RWVolumeDensity[id] = 0u;
}

// One thread per record: its sprite, seen from the light, adds its alpha
// (times the texture's) to the density of its slice.
[numthreads(64, 1, 1)]
void RenderParticlesToVolumeShadowCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint k = group.x * 64u + thread.x;
    if (k >= PointRecordCount()) return;
    PointRecord p = PointLoadRecord(k);
    uint w, h, slices;
    RWVolumeDensity.GetDimensions(w, h, slices);
    slices = min(slices, NumVolumeSlices);
    float4 clip = mul(float4(p.position, 1.0), LightViewProjection);
    if (!(clip.w > 0.0) || slices == 0u) return;
    float depth = LightPerspective != 0u ? clip.w / max(VolumeShadowRange, 0.0001) : clip.z;
    if (depth < 0.0 || depth >= 1.0) return;
    uint slice = min(uint(depth * float(slices)), slices - 1u);
    float2 ndc = clip.xy / clip.w;
    float2 centre = float2((ndc.x * 0.5 + 0.5) * float(w), (0.5 - ndc.y * 0.5) * float(h));
    float4 side = mul(float4(p.position + LightRight * p.size.x, 1.0), LightViewProjection);
    float4 up = mul(float4(p.position + LightUp * p.size.y, 1.0), LightViewProjection);
    float2 radius = float2(abs(side.x / side.w - ndc.x) * 0.5 * float(w), abs(up.y / up.w - ndc.y) * 0.5 * float(h));
    radius = clamp(radius, float2(0.5, 0.5), float2(8.0, 8.0));
    float alpha = p.colour.a * VolumetricShadowAlpha;
    int2 lo = int2(floor(centre - radius)), hi = int2(ceil(centre + radius));
    for (int y = max(lo.y, 0); y < min(hi.y, int(h)); ++y)
        for (int x = max(lo.x, 0); x < min(hi.x, int(w)); ++x) {
            float2 uv = (float2(x, y) + 0.5 - (centre - radius)) / (2.0 * radius);
            float a = alpha * ParticleTexture.SampleLevel(PointLinearClamp, uv * p.uvScale + p.uvBias, 0.0).a;
            uint previous;
            InterlockedAdd(RWVolumeDensity[uint3(x, y, slice)], uint(saturate(a) * VOLUME_DENSITY_ONE), previous);
        }
}

// Each column walks its slices away from the light: slice z keeps the light
// that reaches it, e^(-D (1 - reverse colour)) x light colour, and the
// density D met before it.
[numthreads(8, 8, 1)]
void EvaluateShadowRaysCS(uint3 id : SV_DispatchThreadID)
{
    uint w, h, d;
    RWVolumeShadowTexture.GetDimensions(w, h, d);
    if (id.x >= w || id.y >= h) return;
    float density = 0.0;
    for (uint z = 0u; z < d; ++z) {
        float3 light = exp(-density * (1.0 - VolumetricLightReverseColour.rgb)) * VolumetricLightColour.rgb;
        RWVolumeShadowTexture[uint3(id.xy, z)] = float4(saturate(light), saturate(density));
        density += saturate(float(VolumeDensity.Load(int4(id.xy, int(z), 0))) / VOLUME_DENSITY_ONE);
    }
}

// ---------------------------------------------------------------- depth of field

// Level z of the volume: the particle texture zoomed out by 1 + z / 16
// around its centre and blurred over a spread of (z / 16) / N.
[numthreads(8, 8, 1)]
void GenerateDofTextureCS(uint3 id : SV_DispatchThreadID)
{
    uint n, height, levels;
    RWDofTexture.GetDimensions(n, height, levels);
    if (id.x >= n || id.y >= height || id.z >= levels) return;
    float z = float(id.z) / 16.0;
    float size = float(n);
    float2 p = ((float2(id.xy) / size) * 2.0 - 1.0) * (1.0 + z) * 0.5 + 0.5;
    float s = z / size;
    int half = int(n / 2u);
    int2 lo = int2(max(-half, -int(id.x)), max(-half, -int(id.y)));
    int2 hi = int2(min(int(n) - int(id.x), half), min(int(n) - int(id.y), half));
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float total = 0.0;
    for (int j = lo.y; j <= hi.y; ++j)
        for (int i = lo.x; i <= hi.x; ++i) {
            float2 offset = float2(float(i), float(j)) * s;
            float w = 1.0 / (1.0 + 0.5 * dot(offset, offset));
            sum += ParticleTexture.SampleLevel(PointLinearClamp, p + offset, 0.0) * w;
            total += w;
        }
    if (total > 0.00001) sum /= total;
    sum.a *= 1.0 / (1.0 + 8.0 * z);
    RWDofTexture[id] = saturate(sum);
}

// ---------------------------------------------------------------- drawing

struct PointVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float3 uvBlur : TEXCOORD0;
    float4 motion : TEXCOORD1;
};

struct PointOutput {
    float4 colour : SV_Target0;
    float4 motion : SV_Target1;
};

bool PointVertexRecord(uint vertexId, uint perRecord, out PointRecord p)
{
    uint j = vertexId / perRecord;
    uint culled, stride;
    CulledIndexBuffer.GetDimensions(culled, stride);
    uint records, recordStride;
    ParticleOutputBuffer.GetDimensions(records, recordStride);
    uint k = j < culled ? CulledIndexBuffer[j].v : 0u;
    p = PointLoadRecord(min(k, max(records, 1u) - 1u));
    return j < culled && k < records;
}

float2 PointCorner(uint c)
{
    float x = (c < 2u || c == 4u) ? -1.0 : 1.0;
    float y = (c >= 4u || c == 1u) ? -1.0 : 1.0;
    return float2(x, y);
}

PointVertex PointNothing()
{
    PointVertex o;
    o.position = float4(0.0, 0.0, -1.0, 1.0);
    o.colour = float4(0.0, 0.0, 0.0, 0.0);
    o.uvBlur = float3(0.0, 0.0, 0.0);
    o.motion = float4(0.0, 0.0, 0.0, 0.0);
    return o;
}

PointVertex RenderPointsVS(uint vertexId : SV_VertexID)
{
    PointRecord p;
    if (!PointVertexRecord(vertexId, 6u, p)) return PointNothing();
    float2 corner = PointCorner(vertexId % 6u);
    float3 viewPosition = PointViewPosition(p);
    float3 cornerPosition = viewPosition + PointCornerOffset(p, viewPosition, corner);
    PointVertex o;
    o.position = mul(float4(cornerPosition, 1.0), Projection);
    o.colour = p.colour;
    float2 uv = float2(corner.x, -corner.y) * 0.5 + 0.5;
    o.uvBlur = float3(uv * p.uvScale + p.uvBias, p.blur);
    float4 before = mul(float4(cornerPosition - p.motion, 1.0), Projection);
    o.motion = float4(o.position.xy / o.position.w - before.xy / max(before.w, 1e-6), 0.0, 0.0);
    return o;
}

// As RenderPointsVS; the second output is the sprite's place in the
// particle lighting target: a tile of N x N texels per particle, row-major.
PointVertex RenderPointsLightingTextureVS(uint vertexId : SV_VertexID)
{
    PointVertex o = RenderPointsVS(vertexId);
    PointRecord p;
    if (!PointVertexRecord(vertexId, 6u, p)) return o;
    float2 corner = PointCorner(vertexId % 6u);
    float2 uv = float2(corner.x, -corner.y) * 0.5 + 0.5;
    float n = float(ParticleLightingNumSamples);
    uint columns = max(ParticleLightingDimX, 1u);
    float2 tile = float2(float(p.index % columns), float(p.index / columns));
    o.motion = float4((tile * n + 0.5 + uv * (n - 1.0)) * InvParticleLightingDims, 0.0, 0.0);
    return o;
}

// As RenderPointsVS; the second output is the corner's place in the
// volume shadow.
PointVertex RenderPointsShadowedVS(uint vertexId : SV_VertexID)
{
    PointVertex o = RenderPointsVS(vertexId);
    PointRecord p;
    if (!PointVertexRecord(vertexId, 6u, p)) return o;
    float2 corner = PointCorner(vertexId % 6u);
    float3 viewPosition = PointViewPosition(p);
    float4 q = mul(float4(viewPosition + PointCornerOffset(p, viewPosition, corner), 1.0), ViewToVolumeShadowTransform);
    float w = abs(q.w) > 1e-6 ? q.w : 1e-6;
    float d = ViewToVolumeShadowTransform[3][3] < 0.001 ? q.w / max(VolumeShadowRange, 0.0001) : q.z;
    o.motion = float4(q.x / w * 0.5 + 0.5, 1.0 - (q.y / w * 0.5 + 0.5), d, 0.0);
    return o;
}

PointVertex RenderPixelModePointsVS(uint vertexId : SV_VertexID)
{
    PointRecord p;
    if (!PointVertexRecord(vertexId, 6u, p)) return PointNothing();
    float2 corner = PointCorner(vertexId % 6u);
    float3 viewPosition = PointViewPosition(p);
    float4 centre = mul(float4(viewPosition, 1.0), Projection);
    float2 pixel = floor(float2((centre.x / centre.w * 0.5 + 0.5) * ViewportSize.x,
                                (1.0 - (centre.y / centre.w * 0.5 + 0.5)) * ViewportSize.y));
    float d = PointViewDistance(p);
    float2 extent = max(clamp(p.size, d * SizeLimits.x, d * SizeLimits.y), float2(1.0, 1.0));
    float2 at = pixel + corner * extent * 0.5;
    if (frac(extent.x * 0.5) != 0.0) at.x += 0.5;
    if (frac(extent.y * 0.5) != 0.0) at.y += 0.5;
    PointVertex o;
    o.position = float4((at.x / ViewportSize.x * 2.0 - 1.0) * centre.w, (1.0 - at.y / ViewportSize.y * 2.0) * centre.w,
                        centre.z, centre.w);
    o.colour = p.colour;
    float2 uv = float2(corner.x, -corner.y) * 0.5 + 0.5;
    o.uvBlur = float3(uv * p.uvScale + p.uvBias, p.blur);
    o.motion = float4(0.0, 0.0, 0.0, 0.0);
    return o;
}

// A single pixel carries its colour alone: the fewer outputs, the less the
// rasteriser sets up per point.
struct PointPixelVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
};

PointPixelVertex RenderSinglePixelPointsVS(uint vertexId : SV_VertexID)
{
    PointRecord p;
    PointPixelVertex o;
    o.position = float4(0.0, 0.0, -1.0, 1.0);
    o.colour = float4(0.0, 0.0, 0.0, 0.0);
    if (!PointVertexRecord(vertexId, 1u, p)) return o;
    o.position = mul(float4(PointViewPosition(p), 1.0), Projection);
    o.colour = p.colour;
    return o;
}

PointOutput RenderPointsPS(PointVertex i)
{
    float4 c = ParticleTexture.SampleBias(PointLinearClamp, i.uvBlur.xy, MipmapBias) * i.colour;
    if (PremultiplyAlphaEnabled != 0u) c.rgb *= c.a;
    PointOutput o;
    o.colour = c;
    o.motion = float4(i.motion.xy, 0.0, c.a);
    return o;
}

float4 RenderPointsDofPS(PointVertex i) : SV_Target0
{
    float4 c = DofTexture.SampleLevel(PointLinearClamp, i.uvBlur, 0.0) * i.colour;
    if (PremultiplyAlphaEnabled != 0u) c.rgb *= c.a;
    return c;
}

float4 RenderPointsLightingTexturePS(PointVertex i) : SV_Target0
{
    float4 c = ParticleTexture.SampleBias(PointLinearClamp, i.uvBlur.xy, MipmapBias) * i.colour;
    c *= ParticleLightingTexture.SampleLevel(PointLinearClamp, i.motion.xy, 0.0);
    if (PremultiplyAlphaEnabled != 0u) c.rgb *= c.a;
    return c;
}

// The screen-space motion of the sprite, scaled, with the sprite's alpha.
float4 RenderPointVelocitiesPS(PointVertex i) : SV_Target0
{
    float alpha = ParticleTexture.SampleBias(PointLinearClamp, i.uvBlur.xy, MipmapBias).a * i.colour.a;
    return float4(i.motion.xy * VelocityOutputScale, 0.0, alpha);
}

// The view depth of a depth-buffer value.
float PointViewDepth(float depth)
{
    return CameraBackProjectProperties.y / (depth - CameraBackProjectProperties.x);
}

// Each covered pixel of a sprite in front of the scene appends a bokeh
// sprite: the particle's colour faded where it nears the scene's depth,
// in linear light, weighted down by its blur.
float4 GenerateDofSpritesPS(PointVertex i) : SV_Target0
{
    uint width, height;
    DepthBuffer.GetDimensions(width, height);
    int2 pixel = int2(i.position.xy);
    int2 texel = clamp(pixel, int2(0, 0), int2(int(width) - 1, int(height) - 1));
    float scene = PointViewDepth(DepthBuffer.Load(int3(texel, 0)));
    float particle = PointViewDepth(i.position.z);
    float4 c = ParticleTexture.SampleBias(PointLinearClamp, i.uvBlur.xy, MipmapBias) * i.colour;
    c.a *= saturate((scene - particle) * 20.0);
    c.rgb *= c.a;
    c = max(c, float4(0.0, 0.0, 0.0, 0.0));
    c.rgb = pow(c.rgb, 2.2);
    float blur = min(max(0.0, abs(particle - BlurFocusPlaneDepth) - BlurInFocusRange) * BlurInvFocusRange, 1.0);
    c *= (1.0 - blur) * 0.95 + 0.05;
    float4 t = c * 10.0;
    if (c.a > 0.0005) {
        uint count, stride;
        RWDofSpriteBuffer.GetDimensions(count, stride);
        uint slot = RWDofSpriteBuffer.IncrementCounter();
        if (slot < count) {
            PointDofSprite sprite;
            sprite.pixel = uint(pixel.x) | (uint(pixel.y) << 16);
            sprite.depthBlur = f32tof16(particle) | (f32tof16(blur) << 16);
            sprite.redBlue = f32tof16(t.r) | (f32tof16(t.b) << 16);
            sprite.greenAlpha = f32tof16(t.g) | (f32tof16(t.a) << 16);
            RWDofSpriteBuffer[slot] = sprite;
        }
    }
    return t;
}

float4 RenderPointsShadowedPS(PointVertex i) : SV_Target0
{
    float4 t = ParticleTexture.SampleBias(PointLinearClamp, i.uvBlur.xy, MipmapBias);
    float3 light = VolumeShadowTexture.SampleLevel(PointLinearClamp, i.motion.xyz, 0.0).rgb;
    float4 c = float4(t.rgb * light, t.a) * i.colour;
    c.rgb *= c.a;
    return c;
}

float4 RenderSinglePixelPointsPS(PointPixelVertex i) : SV_Target0
{
    return i.colour;
}

float4 RenderPointsToShadowMapPS(PointVertex i) : SV_Target0
{
    return ParticleTexture.SampleBias(PointLinearClamp, i.uvBlur.xy, MipmapBias) * i.colour;
}

// ---------------------------------------------------------------- the shadow on the ground

struct GroundShadowVertex {
    float4 position : SV_Position;
    float4 shadow : TEXCOORD0;
};

// The unit quad laid on the plane y = -0.1 over 1.2 times the bounds frame.
GroundShadowVertex ApplyShadowMapForwardVS(float3 corner : POSITION)
{
    float3 world = float3(corner.x * VolumeShadowQuad.z + VolumeShadowQuad.x, -0.1,
                          corner.y * VolumeShadowQuad.w + VolumeShadowQuad.y);
    float4 viewPosition = mul(float4(world, 1.0), View);
    GroundShadowVertex o;
    o.position = mul(viewPosition, Projection);
    o.shadow = mul(viewPosition, ViewToVolumeShadowTransform);
    o.shadow.y = -o.shadow.y;
    return o;
}

// A multiplying colour: 1 outside the shadow, the light that gets through
// where the particles above are dense.
float4 ApplyShadowMapForwardPS(GroundShadowVertex i) : SV_Target0
{
    float w = abs(i.shadow.w) > 1e-6 ? i.shadow.w : 1e-6;
    float3 c = float3(i.shadow.xy / w * 0.5 + 0.5, i.shadow.z);
    if (any(c.xy < 0.0) || any(c.xy > 1.0)) discard;
    float4 s = VolumeShadowTexture.SampleLevel(PointLinearClamp, c, 0.0);
    return float4(1.0 + saturate(s.a * 10.0) * (s.rgb - 1.0), 1.0);
}

technique11 ApplyShadowMapForward
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, ApplyShadowMapForwardVS()));
        SetPixelShader(CompileShader(ps_5_0, ApplyShadowMapForwardPS()));
        SetBlendState(PointMultiply, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(CurrentDepthStencilState, 0);
        SetRasterizerState(PointNoCulling);
    }
}

// ---- splatting into the slices of a volume
//
// Every record is drawn as its sprite (the drawing sprite, with the
// billboard matrix) once per slice of the batch: the vertex id holds the
// record, the batch slice and the corner. The sprite's own slice c comes
// from the clip depth of its centre, z in -1..1 across the volume; slices
// outside the volume collapse to nothing. The geometry stage only routes
// each triangle to its slice.
struct VolumeSplatVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float4 uvDepth : TEXCOORD0; // sprite uv, depth position w in the spread
    float4 velocity : TEXCOORD1;
    uint slice : TEXCOORD2;
};

struct VolumeSplatTarget {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float4 uvDepth : TEXCOORD0;
    float4 velocity : TEXCOORD1;
    uint slice : SV_RenderTargetArrayIndex;
};

struct VolumeSplatOutput {
    float4 colour : SV_Target0;
    float4 velocity : SV_Target1;
};

VolumeSplatVertex VolumeSplatNothing()
{
    VolumeSplatVertex o;
    o.position = float4(0.0, 0.0, -1.0, 1.0);
    o.colour = float4(0.0, 0.0, 0.0, 0.0);
    o.uvDepth = float4(0.0, 0.0, 0.0, 0.0);
    o.velocity = float4(0.0, 0.0, 0.0, 0.0);
    o.slice = 0u;
    return o;
}

VolumeSplatVertex RenderToVolumeVS(uint vertexId : SV_VertexID)
{
    uint batch = clamp(RenderVolumeSliceCount, 1u, 5u);
    uint j = vertexId / (6u * batch);
    uint within = vertexId % (6u * batch);
    if (j >= PointRecordCount() || NumVolumeSlices == 0u) return VolumeSplatNothing();
    PointRecord p = PointLoadRecord(j);
    float2 corner = PointCorner(within % 6u);
    float3 viewPosition = mul(float4(p.position, 1.0), View).xyz;
    float4 centre = mul(float4(viewPosition, 1.0), Projection);
    float depth = centre.z / (abs(centre.w) > 1e-6 ? centre.w : 1e-6);
    int own = int(floor((depth * 0.5 + 0.5) * float(NumVolumeSlices)));
    int k = RenderVolumeSliceOffset + int(within / 6u);
    int slice = own + k;
    if (slice < 0 || slice >= int(NumVolumeSlices)) return VolumeSplatNothing();
    float3 cornerPosition = viewPosition + PointCornerOffset(p, viewPosition, corner);
    float4 q = mul(float4(cornerPosition, 1.0), Projection);
    float4 before = mul(float4(cornerPosition - p.motion, 1.0), Projection);
    float total = float(max(RenderVolumeSliceTotalCount, 1u));
    VolumeSplatVertex o;
    o.position = float4(q.xy, 0.5 * q.w, q.w);
    o.colour = p.colour;
    float2 uv = float2(corner.x, -corner.y) * 0.5 + 0.5;
    o.uvDepth = float4(uv * p.uvScale + p.uvBias, (float(k) + floor(total * 0.5)) / total, p.blur);
    o.velocity = float4(q.xyz / q.w - before.xyz / max(before.w, 1e-6), 0.0);
    o.slice = uint(slice);
    return o;
}

[maxvertexcount(3)]
void RenderToVolumeGS(triangle VolumeSplatVertex input[3], inout TriangleStream<VolumeSplatTarget> output)
{
    [unroll] for (int k = 0; k < 3; ++k) {
        VolumeSplatTarget o;
        o.position = input[k].position;
        o.colour = input[k].colour;
        o.uvDepth = input[k].uvDepth;
        o.velocity = input[k].velocity;
        o.slice = input[k].slice;
        output.Append(o);
    }
}

// Alpha falls off across the spread: 1.2 - 0.7 (2w - 1)^2.
float VolumeSplatFalloff(float w)
{
    float d = 2.0 * w - 1.0;
    return saturate(1.2 - 0.7 * d * d);
}

float4 RenderToVolumePS(VolumeSplatTarget i) : SV_Target0
{
    float4 c = ParticleTexture.SampleBias(PointLinearClamp, i.uvDepth.xy, MipmapBias) * i.colour;
    c.a *= VolumeSplatFalloff(i.uvDepth.z);
    return c;
}

VolumeSplatOutput RenderToVolumeVelocitiesPS(VolumeSplatTarget i)
{
    VolumeSplatOutput o;
    o.colour = RenderToVolumePS(i);
    o.velocity = float4(i.velocity.xyz * VelocityOutputScale, o.colour.a);
    return o;
}

#define POINT_VOLUME_DRAW(name, ps)                                                            \
    technique11 name                                                                           \
    {                                                                                          \
        pass P0                                                                                \
        {                                                                                      \
            SetVertexShader(CompileShader(vs_5_0, RenderToVolumeVS()));                        \
            SetGeometryShader(CompileShader(gs_5_0, RenderToVolumeGS()));                      \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                       \
            SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);                  \
            SetDepthStencilState(PointNoDepth, 0);                                             \
            SetRasterizerState(PointNoCulling);                                                \
        }                                                                                      \
    }
POINT_VOLUME_DRAW(RenderToVolume, RenderToVolumePS)
POINT_VOLUME_DRAW(RenderToVolumeVelocities, RenderToVolumeVelocitiesPS)

#define POINT_COMPUTE(name) technique11 name { pass P0 { SetComputeShader(CompileShader(cs_5_0, name##CS())); } }
POINT_COMPUTE(GenerateRenderParticles)
POINT_COMPUTE(GenerateRenderParticlesOneEmitter)
POINT_COMPUTE(CullParticles)
POINT_COMPUTE(CullSortParticles)
POINT_COMPUTE(AssignSortedParticles)
POINT_COMPUTE(AssignSortedKeyParticles)
POINT_COMPUTE(SortParticleCells)
POINT_COMPUTE(GenerateFramePaletteLookupTexture)
POINT_COMPUTE(GenerateDofTexture)
POINT_COMPUTE(ClearVolumeShadowDensity)
POINT_COMPUTE(RenderParticlesToVolumeShadow)
POINT_COMPUTE(EvaluateShadowRays)

#define POINT_DRAW(name, vs, ps, depth)                                                         \
    technique11 name                                                                           \
    {                                                                                          \
        pass P0                                                                                \
        {                                                                                      \
            SetVertexShader(CompileShader(vs_5_0, vs()));                                      \
            SetPixelShader(CompileShader(ps_5_0, ps()));                                       \
            SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);                  \
            SetDepthStencilState(depth, 0);                                                    \
            SetRasterizerState(PointNoCulling);                                                \
        }                                                                                      \
    }
POINT_DRAW(RenderPointsVS, RenderPointsVS, RenderPointsPS, CurrentDepthStencilState)
POINT_DRAW(RenderPointsDofVS, RenderPointsVS, RenderPointsDofPS, CurrentDepthStencilState)
POINT_DRAW(RenderPointsLightingTextureVS, RenderPointsLightingTextureVS, RenderPointsLightingTexturePS,
           CurrentDepthStencilState)
POINT_DRAW(RenderPixelModePointsVS, RenderPixelModePointsVS, RenderPointsPS, CurrentDepthStencilState)
POINT_DRAW(RenderSinglePixelPointsVS, RenderSinglePixelPointsVS, RenderSinglePixelPointsPS, CurrentDepthStencilState)
POINT_DRAW(RenderPointsShadowedVS, RenderPointsShadowedVS, RenderPointsShadowedPS, CurrentDepthStencilState)
POINT_DRAW(RenderPointVelocities, RenderPointsVS, RenderPointVelocitiesPS, CurrentDepthStencilState)
POINT_DRAW(GenerateDofSprites, RenderPointsVS, GenerateDofSpritesPS, PointNoDepth)
POINT_DRAW(RenderPointsToShadowMap, RenderPointsVS, RenderPointsToShadowMapPS, PointShadowDepth)
POINT_DRAW(RenderSinglePixelPointsToShadowMap, RenderSinglePixelPointsVS, RenderSinglePixelPointsPS, PointShadowDepth)
