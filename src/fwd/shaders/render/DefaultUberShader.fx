// The default uber shader: meshes whose streams live in structured buffers
// (read by vertex index), drawn in every pass of the frame. Features are
// switched by the permutation's defines; techniques are looked up by the
// pass names.
#include "ShaderSharedStructures.h"
#include "ForwardLighting.h"
#define OIT_APPEND_SAMPLES
#include "OrderIndependentTransparency.h"
#include "ProceduralShaderHelpers.h"
#include "CloneInstancing.h"
#include "UberShaderClipBox.fxh"
#include "StereoPanoramaOffset.h"
#ifdef USE_SHADING_NODES
// The material's shading nodes: EvaluateVertexShadingNodes,
// EvaluateTessellationShadingNodes and EvaluatePixelShadingNodes and the
// variables they read.
#include "GeneratedProceduralShaderCode.h"
#endif

float4x4 World : WORLD;
float4x4 WorldInverseTranspose : WORLDINVERSETRANSPOSE;
float4x4 View : VIEW;
float4x4 ViewProjection : VIEWPROJECTION;
float4x4 Projection : PROJECTION;
float3 EyePosition : EYEPOSITION;
float4 MaterialColour : MATERIALCOLOUR;
float4 MaterialSpecularColour : MATERIALSPECULARCOLOUR;
float MaterialLuminosity : MATERIALLUMINOSITY;
int MaterialIndex : MATERIALINDEX;
int ObjectIndex : OBJECTINDEX;
float2 UvOffset : UVOFFSET;
float2 UvScale : UVSCALE;
float NormalMapStrength : NORMALMAPSTRENGTH;
float ColourTextureMipBias : COLOURTEXTUREMIPBIAS;
#ifdef UV_CROP_ENABLED
float4 UvCrop : UVCROP; // left, right, top, bottom
#endif
uint2 PickingAddress : PICKINGADDRESSVALUE;
int HasIndexBuffer : OBJECTHASINDEXBUFFER;
uint HasVertexNormals : OBJECTHASVERTEXNORMALS;
uint HasVertexUVs : OBJECTHASVERTEXUVS;
#ifdef USE_UV_CAMERA
// Seen through a UV camera: flip x, flip y, invert normals; and the UV set
// that places the points (0 colour, 1 light map: meshes carry one set, so
// both read it).
uint3 UVCameraFlip : UVCAMERAFLIP;
int UVCameraChannel : UVCAMERACHANNEL;
// Set while a clone-to-mesh node samples the surface in texture space: the
// G-buffer pass then writes the surface colour, the world normal as
// n x 0.5 + 0.5 and the world position with a coverage of 1 (target 4).
uint UVRenderFlag : UVRENDERFLAG;
// Meshes drawn by point through per-corner indices may give each drawn
// corner its own UV (u, v, 0, 0): a point on a UV seam has one UV, and its
// triangles would otherwise stretch across the whole layout.
StructuredBuffer<float4> CornerUvRecords : OBJECTCORNERUVRECORDBUFFER;
#endif
MaterialProperties CurrentMaterial : CURRENTMATERIALPARAMETERS;
// Light baked for the surface by a light-baking node: 0 none, 1 a light
// texture read at the surface's texture coordinates, 2 one RGBA8 colour
// per triangle corner, 3 a LogLuv light map (8-bit RGBA) read at the
// surface's texture coordinates. A baked surface shows its colour times
// that light instead of live lighting.
uint BakedLightingMode : BAKEDLIGHTINGMODE;
Texture2D BakedLightingTexture : BAKEDLIGHTINGTEXTURE;
StructuredBuffer<uint> BakedCornerColours : OBJECTBAKECOLOURBUFFER;

StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
StructuredBuffer<float4> Normals : OBJECTNORMALBUFFER;
StructuredBuffer<float4> Uvs : OBJECTUVBUFFER;
StructuredBuffer<uint> Indices : OBJECTINDEXBUFFER;
// Surfaces of an object layer draw one vertex per triangle corner: the
// corner list names the corner, the indices its point; normals, UVs and
// tangents are then read by corner.
uint HasCornerList : OBJECTHASCORNERLIST;
StructuredBuffer<uint> CornerList : OBJECTCORNERLISTBUFFER;
StructuredBuffer<float2> CornerUvs : OBJECTCORNERUVBUFFER;
// Corner streams wider than one storage-buffer view are drawn a slice at a
// time: the views then start at these corner and corner-list entries.
uint CornerFirst : OBJECTCORNERFIRST;
uint CornerListFirst : OBJECTCORNERLISTFIRST;
#ifdef NORMAL_MAPPING
StructuredBuffer<float4> CornerTangents : OBJECTTANGENTBUFFER;
#endif
#ifdef DEFORMER_VERTEX_COLOURS
// Per-point colours, multiplying the material's: packed words (objects,
// shapes, the colour deformers) or float4 records (generated geometry); the
// buffer of the other layout is left unbound.
#include "VertexColourWords.fxh"
StructuredBuffer<uint> ColourWords : OBJECTCOLOURBUFFER;
StructuredBuffer<float4> ColourRecords : OBJECTCOLOURFLOAT4BUFFER;
DEFINE_VERTEX_COLOUR_READER(PointColour, ColourWords, ColourRecords)
#endif
#ifdef INSTANCED_TRANSFORM
// A cloner's instances: one per transform-buffer entry.
StructuredBuffer<CloneMatrix> CloneTransforms : CLONETRANSFORMBUFFER;
StructuredBuffer<CloneMatrix> CloneInverseTransposes : CLONETRANSFORMINVERSETRANSPOSEBUFFER;
float4x4 CloneTransform : CLONETRANSFORM;
float4x4 CloneTransformInverseTranspose : CLONETRANSFORMINVERSETRANSPOSE;
#ifdef INSTANCED_COLOUR
StructuredBuffer<float4> CloneColours : CLONECOLOURBUFFER;
#endif
// Per-clone texture coordinates: clone k (column k mod stride, row k div
// stride; both k from a stride of 2^24 on) adds the scale and offset deltas
// times (column, row) and the crop delta times k.
float2 CloneUVScaleDelta : CLONEUVSCALEDELTA;
float2 CloneUVOffsetDelta : CLONEUVOFFSETDELTA;
float4 CloneUVCropDelta : CLONEUVCROPDELTA;
uint CloneUVDeltaStride : CLONEUVDELTASTRIDE;
// Set, the vertices of one instance: the draw runs its instances, and each
// instance's triangles, in reverse order, so that under a strict depth test
// the first fragment of equal depth that stays is the one the last-wins
// test keeps in order (the instance count is the first word of the count
// buffer). 0: drawn in order.
uint CloneDrawReversed : CLONEDRAWREVERSED;
StructuredBuffer<uint> CloneDrawCount : CLONEDRAWCOUNTBUFFER;
#endif
#ifdef MOTION_BLUR
// Where the surface was the frame before: the kept positions of the
// previous frame (the current ones where none are kept), the previous
// matrices and, for clones, the previous clone transforms.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 PreviousWorldViewProjection : PREVIOUSWORLDVIEWPROJECTION;
float4x4 PreviousWorld : PREVIOUSWORLD;
float4x4 PreviousViewProjection : PREVIOUSVIEWPROJECTION;
StructuredBuffer<float4> PreviousPositions : PREVIOUSOBJECTPOSITIONBUFFER;
#ifdef INSTANCED_TRANSFORM
StructuredBuffer<CloneMatrix> ClonePreviousTransforms : CLONEPREVIOUSTRANSFORMBUFFER;
float4x4 ClonePreviousTransform : CLONEPREVIOUSTRANSFORM;
#endif
#endif
#ifdef USE_COLOUR_TEXTURE
Texture2D ColourTexture : COLOURTEXTURE;
#endif
#ifdef USE_ALPHA_TEXTURE
Texture2D AlphaTexture : ALPHATEXTURE;
#endif
#ifdef USE_UV_REMAP_TEXTURE
Texture2D UVRemapTexture : UVREMAPTEXTURE;
#endif
#ifdef NORMAL_MAPPING
Texture2D NormalMapTexture : NORMALMAP;
#endif
#ifdef SELECT_MULTIPLE_MATERIALS
// Two materials on one surface: the select image's first channel against
// the threshold decides, per pixel, the share of the second material.
MaterialProperties SecondMaterial : CURRENTMATERIALPARAMETERS2;
// The second material's record in the frame's material list (-1: none).
int MaterialIndex2 : MATERIALINDEX2;
Texture2D MaterialColourTexture2 : MATERIALCOLOURTEXTURE2;
#ifdef NORMAL_MAPPING
Texture2D NormalMapTexture2 : NORMALMAP2;
#endif
Texture2D MaterialSelectTexture : MATERIALSELECTTEXTURE;
float MaterialSelectThreshold : MATERIALSELECTTHRESHOLD;
float MaterialSelectHardness : MATERIALSELECTHARDNESS;
float4x4 MaterialSelectFalloffTransform : MATERIALSELECTFALLOFFTRANSFORM;
float MaterialSelectFalloffPower : MATERIALSELECTFALLOFFPOWER;
int MaterialSelectFalloffMode : MATERIALSELECTFALLOFFMODE;
SamplerState MaterialSelectSampler { Filter = ANISOTROPIC; AddressU = WRAP; AddressV = WRAP; };
#endif

SamplerState CurrentColourTextureSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
SamplerState CurrentUVRemapTextureSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
BlendState CurrentBlendState { BlendEnable[0] = FALSE; };
RasterizerState CurrentRasterState { CullMode = NONE; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState DepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
DepthStencilState NoDepthTest { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState DepthTestOnly { DepthEnable = TRUE; DepthWriteMask = ZERO; DepthFunc = LESS_EQUAL; };

// A point of a mesh's surface as the stages work with it: made by the vertex
// stage for every vertex, interpolated for every pixel.
struct MeshPoint {
    float4 position;
    float3 worldPosition;
    float3 normal;
    float2 uv;
    float4 colour;
    float viewDepth;
    float3 localPosition; // read by the material's shading nodes only
#ifdef NORMAL_MAPPING
    float4 tangent; // world space, handedness in w; 0 without one
#endif
#ifdef INSTANCED_TRANSFORM
    float4 cloneUv;   // the clone's scale delta (xy) and offset delta (zw)
    float4 cloneCrop; // the clone's crop delta
#endif
#ifdef FERTILIZER
    float growTime; // the point's growth time (0 to 1), from w of its position
#endif
    float3 bakedCorner; // the corner's baked light (mode 2)
#ifdef MOTION_BLUR
    float4 currentClip;  // clip position now and the frame before, for
    float4 previousClip; // the screen velocity
#endif
};

// A mesh point as one stage hands it to the next, four values to a slot:
// every slot a pixel stage reads is set up for every triangle, so the
// world position carries the view depth, the normal and the texture
// coordinate carry the corner's baked light, and the local position goes
// along only where shading nodes read it.
//
// A draw whose pixel stages read no baked light (NO_BAKED_LIGHT), and no
// texture coordinate either (NO_TEXTURE_COORDINATES), leaves their slots
// out: the vertex stage neither reads nor writes them and the rasterizer
// sets up nothing for them.
#if defined(NO_TEXTURE_COORDINATES) && defined(NO_BAKED_LIGHT)
#define MESH_VERTEX_NO_UV_SLOT
#endif
struct MeshVertex {
    float4 position : SV_Position;
    float4 worldPositionDepth : TEXCOORD0;
#ifdef NO_BAKED_LIGHT
    float3 normalBakedRed : TEXCOORD1;
#else
    float4 normalBakedRed : TEXCOORD1;
#endif
#ifndef MESH_VERTEX_NO_UV_SLOT
    float4 uvBakedGreenBlue : TEXCOORD2;
#endif
    float4 colour : COLOR0;
#ifdef USE_SHADING_NODES
    float3 localPosition : TEXCOORD4;
#endif
#ifdef NORMAL_MAPPING
    float4 tangent : TEXCOORD5;
#endif
#ifdef INSTANCED_TRANSFORM
    float4 cloneUv : TEXCOORD6;
#ifdef UV_CROP_ENABLED
    float4 cloneCrop : TEXCOORD7; // read by the crop alone
#endif
#endif
#ifdef FERTILIZER
    float growTime : TEXCOORD8;
#endif
#ifdef MOTION_BLUR
    float4 currentClip : TEXCOORD9;
    float4 previousClip : TEXCOORD10;
#endif
};

MeshVertex PackMeshPoint(MeshPoint p)
{
    MeshVertex v;
    v.position = p.position;
    v.worldPositionDepth = float4(p.worldPosition, p.viewDepth);
#ifdef NO_BAKED_LIGHT
    v.normalBakedRed = p.normal;
#else
    v.normalBakedRed = float4(p.normal, p.bakedCorner.r);
#endif
#ifndef MESH_VERTEX_NO_UV_SLOT
    v.uvBakedGreenBlue = float4(p.uv, p.bakedCorner.gb);
#endif
    v.colour = p.colour;
#ifdef USE_SHADING_NODES
    v.localPosition = p.localPosition;
#endif
#ifdef NORMAL_MAPPING
    v.tangent = p.tangent;
#endif
#ifdef INSTANCED_TRANSFORM
    v.cloneUv = p.cloneUv;
#ifdef UV_CROP_ENABLED
    v.cloneCrop = p.cloneCrop;
#endif
#endif
#ifdef FERTILIZER
    v.growTime = p.growTime;
#endif
#ifdef MOTION_BLUR
    v.currentClip = p.currentClip;
    v.previousClip = p.previousClip;
#endif
    return v;
}

MeshPoint UnpackMeshVertex(MeshVertex v)
{
    MeshPoint p;
    p.position = v.position;
    p.worldPosition = v.worldPositionDepth.xyz;
    p.viewDepth = v.worldPositionDepth.w;
    p.normal = v.normalBakedRed.xyz;
#ifdef MESH_VERTEX_NO_UV_SLOT
    p.uv = float2(0, 0);
#else
    p.uv = v.uvBakedGreenBlue.xy;
#endif
#ifdef NO_BAKED_LIGHT
    p.bakedCorner = float3(0, 0, 0);
#else
    p.bakedCorner = float3(v.normalBakedRed.w, v.uvBakedGreenBlue.zw);
#endif
    p.colour = v.colour;
#ifdef USE_SHADING_NODES
    p.localPosition = v.localPosition;
#else
    p.localPosition = float3(0, 0, 0);
#endif
#ifdef NORMAL_MAPPING
    p.tangent = v.tangent;
#endif
#ifdef INSTANCED_TRANSFORM
    p.cloneUv = v.cloneUv;
#ifdef UV_CROP_ENABLED
    p.cloneCrop = v.cloneCrop;
#else
    p.cloneCrop = float4(0, 0, 0, 0);
#endif
#endif
#ifdef FERTILIZER
    p.growTime = v.growTime;
#endif
#ifdef MOTION_BLUR
    p.currentClip = v.currentClip;
    p.previousClip = v.previousClip;
#endif
    return p;
}

#ifdef FERTILIZER
// The object grows over its points' growth times: only the surface whose
// time lies between the back time and the grow time is shown.
float FertilizerTime : FERTILIZERTIME;
float FertilizerBackTime : FERTILIZERBACKTIME;
void ClipToGrowth(float growTime)
{
    clip(growTime - FertilizerBackTime);
    clip(FertilizerTime - growTime);
}
#endif

// Every index read from object data is bounded by its buffer.
uint BoundedIndex(uint i, uint count) { return count > 0 ? min(i, count - 1) : 0; }

MeshPoint MeshPointAt(uint id, uint instance)
{
    uint count, stride;
    const bool byCorner = HasCornerList != 0;
    // A corner list names slots of the index buffer; without one the
    // vertex's own slot is read. One read of the index buffer serves both
    // (the driver may gather every read of a vertex stage lane by lane).
    uint slot = id;
    if (byCorner) {
        CornerList.GetDimensions(count, stride);
        slot = CornerList[BoundedIndex(id - CornerListFirst, count)] - CornerFirst;
    }
    uint index = id;
    if (byCorner || HasIndexBuffer != 0) {
        Indices.GetDimensions(count, stride);
        slot = BoundedIndex(slot, count);
        index = Indices[slot];
    }
    const uint corner = byCorner ? slot : 0;
    Positions.GetDimensions(count, stride);
    index = BoundedIndex(index, count);
    const uint attribute = byCorner ? corner : index;
    const float4 stored = Positions[index];

    MeshPoint o;
    float4 world = mul(float4(stored.xyz, 1.0), World);
    float3 normal = float3(0, 0, -1);
    if (HasVertexNormals != 0) {
        Normals.GetDimensions(count, stride);
        normal = Normals[BoundedIndex(attribute, count)].xyz;
    }
    normal = mul(float4(normal, 0.0), WorldInverseTranspose).xyz;
#ifdef INSTANCED_TRANSFORM
    uint cloneIndex;
    world = mul(mul(world, CloneTransformOf(CloneTransforms[instance], cloneIndex)), CloneTransform);
    normal = mul(float4(normal, 0.0), CloneMatrixToFloat4x4(CloneInverseTransposes[instance])).xyz;
    normal = mul(float4(normal, 0.0), CloneTransformInverseTranspose).xyz;
    {
        const bool byIndex = CloneUVDeltaStride == 0 || CloneUVDeltaStride >= 16777216u;
        const float2 cell = byIndex ? float2(cloneIndex, cloneIndex)
                                   : float2(cloneIndex % CloneUVDeltaStride, cloneIndex / CloneUVDeltaStride);
        o.cloneUv = float4(CloneUVScaleDelta * cell, CloneUVOffsetDelta * cell);
        o.cloneCrop = CloneUVCropDelta * float(cloneIndex);
    }
#endif
    o.normal = normalize(normal);
    o.uv = float2(0, 0);
#ifndef NO_TEXTURE_COORDINATES
    if (HasVertexUVs != 0) {
        if (byCorner) {
            CornerUvs.GetDimensions(count, stride);
            o.uv = CornerUvs[BoundedIndex(corner, count)];
        } else {
            Uvs.GetDimensions(count, stride);
            o.uv = Uvs[BoundedIndex(index, count)].xy;
        }
    }
#endif
#ifdef NORMAL_MAPPING
    o.tangent = float4(0, 0, 0, 0);
    if (byCorner) {
        CornerTangents.GetDimensions(count, stride);
        if (count > 0) {
            float4 t = CornerTangents[BoundedIndex(corner, count)];
            o.tangent = float4(mul(float4(t.xyz, 0.0), World).xyz, t.w < 0.0 ? -1.0 : 1.0);
        }
    }
#endif
    o.localPosition = stored.xyz;
#ifdef FERTILIZER
    o.growTime = stored.w;
#endif
#ifdef USE_SHADING_NODES
    {
        // The vertex stage's statements may move the point, its texture
        // coordinate and its normal; the colour they see starts at 0 and
        // stays with them.
        float3 worldPosition = world.xyz;
        float3 worldNormal = o.normal;
        float2 uv = o.uv;
        float4 colour = float4(0, 0, 0, 0);
        EvaluateVertexShadingNodes(worldPosition, o.localPosition, mul(world, View).xyz, uv, worldNormal, colour);
        world = float4(worldPosition, 1.0);
        o.normal = worldNormal;
        o.uv = uv;
    }
#endif
    o.position = mul(world, ViewProjection);
#ifdef MOTION_BLUR
    {
        PreviousPositions.GetDimensions(count, stride);
        const float3 before = count > 0 ? PreviousPositions[BoundedIndex(index, count)].xyz : stored.xyz;
#ifdef INSTANCED_TRANSFORM
        // A clone moves with its own previous transform as well.
        uint previousCloneIndex;
        float4 previousWorld = mul(float4(before, 1.0), PreviousWorld);
        previousWorld = mul(mul(previousWorld, CloneTransformOf(ClonePreviousTransforms[instance], previousCloneIndex)),
                            ClonePreviousTransform);
        o.currentClip = o.position;
        o.previousClip = mul(previousWorld, PreviousViewProjection);
#else
        o.currentClip = mul(float4(stored.xyz, 1.0), WorldViewProjection);
        o.previousClip = mul(float4(before, 1.0), PreviousWorldViewProjection);
#endif
    }
#endif
    // The second eye of a stereo panorama sees from beside the first.
#ifndef NO_STEREO_OFFSET
    if (HasStereoOffset())
        o.position = mul(float4(StereoOffset(mul(world, View).xyz), 1.0), Projection);
#endif
    o.worldPosition = world.xyz;
#ifdef USE_UV_CAMERA
    {
        // Texture space instead of a lens: u runs across the target from
        // the left, v down from the top, each mirrored by its flip; every
        // point lies at the same depth.
        if (!byCorner && HasIndexBuffer != 0) {
            CornerUvRecords.GetDimensions(count, stride);
            if (count > 0) o.uv = CornerUvRecords[BoundedIndex(id, count)].xy;
        }
        float2 at = o.uv;
        if (UVCameraFlip.x != 0) at.x = 1.0 - at.x;
        if (UVCameraFlip.y != 0) at.y = 1.0 - at.y;
        o.position = float4(at.x * 2.0 - 1.0, 1.0 - at.y * 2.0, 0.5, 1.0);
        if (UVCameraFlip.z != 0) o.normal = -o.normal;
    }
#endif
    o.viewDepth = mul(world, View).z;
    o.bakedCorner = float3(0, 0, 0);
#ifndef NO_BAKED_LIGHT
    if (BakedLightingMode == 2) {
        BakedCornerColours.GetDimensions(count, stride);
        const uint bakedWord = BakedCornerColours[BoundedIndex(byCorner ? corner : id, count)];
        o.bakedCorner = float3(bakedWord & 255, (bakedWord >> 8) & 255, (bakedWord >> 16) & 255) / 255.0;
    }
#endif
#ifdef DEFORMER_VERTEX_COLOURS
    o.colour = PointColour(index);
#else
    o.colour = float4(1, 1, 1, 1);
#endif
#if defined(INSTANCED_TRANSFORM) && defined(INSTANCED_COLOUR)
    o.colour *= CloneColours[instance];
#endif
    return o;
}

MeshVertex MeshVS(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
#ifdef INSTANCED_TRANSFORM
    if (CloneDrawReversed != 0) {
        uint count, stride;
        CloneDrawCount.GetDimensions(count, stride);
        const uint instances = count > 0 ? max(min(CloneDrawCount[0], 16777216u), 1u) : 1u;
        instance = instances - 1u - min(instance, instances - 1u);
        const uint corner = id % 3u;
        id = CloneDrawReversed - 3u - (id - corner) + corner;
    }
#endif
    return PackMeshPoint(MeshPointAt(id, instance));
}

// Hull and domain stages of the tessellated permutation.
#include "UberShaderTessellation.fxh"

struct SurfaceSample {
    float4 colour;
    float luminosity;
    float secondShare; // of a second material, 0 without one
    // How much of the forward colour is the lit one: 1 for one material
    // (the permutation lights it or not); with a second material each
    // material's lit switch by its share.
    float lit;
    SurfaceInfo surface;
};

#ifdef SELECT_MULTIPLE_MATERIALS
// The second material's share at a surface point. Forward shading shows it
// fully at or below the threshold, fading out over 1 / hardness above it;
// the G-buffer shows it fully 1 / hardness or more below the threshold,
// fading out towards it. With a falloff node, only inside the unit sphere
// of its space, fading towards the sphere's surface.
float SecondMaterialShare(float2 uv, float3 worldPosition, bool gBuffer)
{
    const float s = MaterialSelectTexture.Sample(MaterialSelectSampler, uv).r;
    float b = gBuffer ? saturate((MaterialSelectThreshold - s) * MaterialSelectHardness)
                      : 1.0 - saturate((s - MaterialSelectThreshold) * MaterialSelectHardness);
    if (MaterialSelectFalloffMode != 0) {
        const float3 p = mul(float4(worldPosition, 1.0), MaterialSelectFalloffTransform).xyz;
        b *= pow(saturate(1.0 - length(p)), MaterialSelectFalloffPower);
    }
    return b;
}
#endif

SurfaceSample SampleSurface(MeshPoint i, bool gBuffer)
{
    ClipToClipBox(i.worldPosition);
#ifdef FERTILIZER
    ClipToGrowth(i.growTime);
#endif
    SurfaceSample s;
#ifdef INSTANCED_TRANSFORM
    float2 uv = i.uv * (UvScale + i.cloneUv.xy) + UvOffset + i.cloneUv.zw;
#else
    float2 uv = i.uv * UvScale + UvOffset;
#endif
#ifdef USE_UV_REMAP_TEXTURE
    uv = UVRemapTexture.Sample(CurrentUVRemapTextureSampler, uv).xy;
#endif
    float4 colour = MaterialColour * i.colour;
    // A plain white colour texture (WHITE_COLOUR_TEXTURE) would multiply by
    // one: it is not read.
#if defined(USE_COLOUR_TEXTURE) && !defined(WHITE_COLOUR_TEXTURE)
    colour *= ColourTexture.SampleBias(CurrentColourTextureSampler, uv, ColourTextureMipBias);
#endif
    s.luminosity = MaterialLuminosity;
    s.secondShare = 0.0;
    s.lit = 1.0;
#ifdef SELECT_MULTIPLE_MATERIALS
    const float share = SecondMaterialShare(uv, i.worldPosition, gBuffer);
    s.secondShare = share;
    const float4 second = SecondMaterial.m_colour * i.colour *
                          MaterialColourTexture2.SampleBias(CurrentColourTextureSampler, uv, ColourTextureMipBias);
    colour = lerp(colour, second, share);
    if (!gBuffer) {
        s.luminosity = lerp(MaterialLuminosity, SecondMaterial.m_luminosity, share);
        s.lit = lerp((CurrentMaterial.m_flag & MATERIAL_FLAG_LIT) ? 1.0 : 0.0,
                     (SecondMaterial.m_flag & MATERIAL_FLAG_LIT) ? 1.0 : 0.0, share);
    }
#endif
#ifdef USE_ALPHA_TEXTURE
    colour.a *= AlphaTexture.Sample(CurrentColourTextureSampler, uv).r;
#endif
#ifdef UV_CROP_ENABLED
    // Outside the crop rectangle of the (transformed) coordinate: nothing.
#ifdef INSTANCED_TRANSFORM
    const float4 crop = UvCrop + i.cloneCrop;
#else
    const float4 crop = UvCrop;
#endif
    clip(uv.x < crop.x || uv.x > crop.y || uv.y < crop.z || uv.y > crop.w ? -1.0 : 1.0);
#endif
#ifdef ALPHA_DITHER
    // Alpha to coverage on a single sample: a 4 x 4 ordered dither keeps the
    // share of pixels the alpha asks for (all at 1, none at 0).
    uint2 cell = uint2(i.position.xy) & 3;
    const float bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    clip(colour.a - (bayer[cell.y * 4 + cell.x] + 0.5) / 16.0);
#endif
    float3 n = normalize(i.normal);
    float3 worldPosition = i.worldPosition;
#ifdef USE_SHADING_NODES
    EvaluatePixelShadingNodes(worldPosition, i.localPosition, mul(float4(i.worldPosition, 1.0), View).xyz, uv, n,
                              colour);
#endif
#ifdef NORMAL_MAPPING
    // The corner's tangent frame where the object has one, else one from
    // screen-space derivatives of position and UV.
    float3 t, b;
    if (dot(i.tangent.xyz, i.tangent.xyz) > 1e-8) {
        t = normalize(i.tangent.xyz - n * dot(n, i.tangent.xyz));
        b = cross(n, t) * i.tangent.w;
    } else {
        float3 dp1 = ddx(i.worldPosition), dp2 = ddy(i.worldPosition);
        float2 du1 = ddx(uv), du2 = ddy(uv);
        t = normalize(dp1 * du2.y - dp2 * du1.y);
        b = normalize(cross(n, t));
    }
    float3 m = NormalMapTexture.Sample(CurrentColourTextureSampler, uv).xyz;
#ifdef SELECT_MULTIPLE_MATERIALS
    m = lerp(m, NormalMapTexture2.Sample(CurrentColourTextureSampler, uv).xyz, share);
#endif
    m = m * 2.0 - 1.0;
    m.xy /= max(NormalMapStrength, 1e-3);
    n = normalize(m.x * t + m.y * b + m.z * n);
#endif
    s.colour = colour;
    s.surface.position = worldPosition;
    s.surface.normal = n;
    s.surface.view = normalize(EyePosition - i.worldPosition);
    s.surface.albedo = colour.rgb;
    s.surface.roughness = CurrentMaterial.m_roughness;
    s.surface.metallicness = CurrentMaterial.m_metallicness;
    s.surface.specularity = CurrentMaterial.m_specularity;
#ifdef SELECT_MULTIPLE_MATERIALS
    // Forward shading mixes the two materials' lighting values by the share
    // as it mixes their colours (the G-buffer takes the second's wherever it
    // shows at all).
    if (!gBuffer) {
        s.surface.roughness = lerp(CurrentMaterial.m_roughness, SecondMaterial.m_roughness, share);
        s.surface.metallicness = lerp(CurrentMaterial.m_metallicness, SecondMaterial.m_metallicness, share);
        s.surface.specularity = lerp(CurrentMaterial.m_specularity, SecondMaterial.m_specularity, share);
    }
#endif
    return s;
}

// A LogLuv texel (x/z, y/z, the log of Y in b and a) back to linear RGB.
float3 DecodeBakedLogLuv(float4 texel)
{
    const float le = texel.b * 255.0 + texel.a;
    const float y = exp2((le - 127.0) / 2.0);
    const float z = texel.g > 0.0 ? y / texel.g : 0.0;
    const float x = texel.r * z;
    return max(float3(6.0013 * x - 1.332 * y + 0.3007 * z, -2.700 * x + 3.1029 * y - 1.088 * z,
                      -1.7995 * x - 5.7720 * y + 5.6268 * z),
               0.0);
}

// The baked light at the surface; false when it has none. The element's
// BAKEDLIGHTINGMODE tells where it is: 1 an RGB light texture (the light
// bakers' maps), 2 the colour baked per corner, 3 a LogLuv light texture,
// 4 a one-channel light map (a lightmap handed down a subtree or a lighting
// bake's 8-bit map), read as grey light. The textures are read at the
// surface's texture coordinates.
bool BakedLight(MeshPoint i, out float3 light)
{
    light = i.bakedCorner;
#ifdef NO_BAKED_LIGHT
    return false;
#else
    // One read of the texture serves all of its modes.
    if (BakedLightingMode == 1 || BakedLightingMode == 3 || BakedLightingMode == 4) {
        const float4 texel = BakedLightingTexture.SampleLevel(CurrentUVRemapTextureSampler, i.uv, 0);
        light = BakedLightingMode == 1 ? texel.rgb : (BakedLightingMode == 4 ? texel.rrr : DecodeBakedLogLuv(texel));
    }
    return BakedLightingMode >= 1 && BakedLightingMode <= 4;
#endif
}

float4 ShadeForward(MeshPoint i)
{
    SurfaceSample s = SampleSurface(i, false);
    const float3 unlit = s.colour.rgb * max(s.luminosity, 1.0);
    float3 baked;
    if (BakedLight(i, baked))
        return float4(s.colour.rgb * (baked + s.luminosity), s.colour.a);
#ifdef USE_LIGHTING
    const float3 lit = ForwardLighting(s.surface) + s.colour.rgb * s.luminosity;
    return float4(s.lit >= 1.0 ? lit : lerp(unlit, lit, s.lit), s.colour.a);
#else
    return float4(unlit, s.colour.a);
#endif
}

float4 ColorNormalPS(MeshVertex v) : SV_Target { return ShadeForward(UnpackMeshVertex(v)); }

#ifdef MOTION_BLUR
// The forward pass's second target takes the screen velocity.
struct ForwardVelocityOutput {
    float4 colour : SV_Target0;
    float4 velocity : SV_Target1;
};

ForwardVelocityOutput ColorNormalVelocityPS(MeshVertex v)
{
    const MeshPoint i = UnpackMeshVertex(v);
    ForwardVelocityOutput o;
    o.colour = ShadeForward(i);
    o.velocity = ScreenVelocity(i.currentClip, i.previousClip);
    return o;
}
#define FORWARD_OPAQUE_PS ColorNormalVelocityPS
#else
#define FORWARD_OPAQUE_PS ColorNormalPS
#endif

GBufferOutput GBufferPS(MeshVertex v)
{
    const MeshPoint i = UnpackMeshVertex(v);
    SurfaceSample s = SampleSurface(i, true);
#ifdef USE_UV_CAMERA
    if (UVRenderFlag != 0) {
        GBufferOutput o;
        o.colour = s.colour;
        o.normal = float4(s.surface.normal * 0.5 + 0.5, 1.0);
        o.specular = float4(0, 0, 0, 0);
        o.bakedLighting = float4(0, 0, 0, 0);
        o.uvPosition = float4(s.surface.position, 1.0);
#ifdef GBUFFER_VELOCITY
        o.velocity = float4(0, 0, 0, 0);
#endif
        return o;
    }
#endif
    float3 viewNormal = normalize(mul(float4(s.surface.normal, 0.0), View).xyz);
    int materialIndex = MaterialIndex;
    float luminosity = MaterialLuminosity;
#ifdef SELECT_MULTIPLE_MATERIALS
    // Wherever the second material shows at all, the sample is of the
    // second material: deferred lighting and composition read its record
    // (lit or not, its luminosity) by the index, and its lighting values.
    if (s.secondShare > 0.0) {
        if (MaterialIndex2 >= 0)
            materialIndex = MaterialIndex2;
        luminosity = SecondMaterial.m_luminosity;
        s.surface.roughness = SecondMaterial.m_roughness;
        s.surface.metallicness = SecondMaterial.m_metallicness;
        s.surface.specularity = SecondMaterial.m_specularity;
    }
#endif
    // The colour's alpha carries the object index, by which lights that
    // reach some objects only tell the samples apart.
    GBufferOutput o = OutputGBuffer(s.colour, s.surface.position, viewNormal, PackMaterialId(ObjectIndex),
                                    PackMaterialId(materialIndex), s.colour.rgb * luminosity, s.surface.specularity,
                                    s.surface.roughness, s.surface.metallicness, 1.0);
#ifdef GBUFFER_VELOCITY
    o.velocity = ScreenVelocity(i.currentClip, i.previousClip);
#endif
    // A baked surface: its light goes with what it gives off, and the
    // specular target's alpha tells the composition what live light it
    // takes: a light map of the scene's whole light (1) none; a bake of
    // chosen lights (0.5) the live light of the others (the chosen ones
    // leave the object out) and no ambient light, which is in the bake. A
    // one-channel light map holds the scene's whole light too.
    float3 baked;
    if (BakedLight(i, baked)) {
        o.bakedLighting.rgb += s.colour.rgb * baked;
        o.specular.a = BakedLightingMode == 3 || BakedLightingMode == 4 ? 1.0 : 0.5;
    }
    return o;
}

float4 PickingPS(MeshVertex v) : SV_Target
{
    const MeshPoint i = UnpackMeshVertex(v);
    ClipToClipBox(i.worldPosition);
    return float4((float)PickingAddress.x, i.viewDepth, 0.0, 1.0);
}

// What every geometry stage of this effect appends (the omni cube's faces
// and the lines). One structure for all of them: glslang's HLSL front end
// crashes on an effect whose geometry stages append structures of
// different member counts (it splits the compiled stage's output by
// another stage's structure), so a stage that needs less leaves the rest at
// zero. The texture coordinate, vertex colour and world position are what
// a cut-out's shadow test reads; the slice is 0 where nothing is layered.
struct GeometryStageVertex {
    float4 position : SV_Position;
    float4 colour : COLOR0;
    float3 worldPosition : TEXCOORD0;
    float2 uv : TEXCOORD2;
    uint slice : SV_RenderTargetArrayIndex;
};

// Omni-light shadows: every triangle goes to the six faces of the depth
// cube in one draw, one slice per face, with what the cut-out test of the
// face's pixels needs.
float4x4 PointShadowTransforms[6] : POINTSHADOWTRANSFORMS;

[maxvertexcount(18)]
void PointShadowGS(triangle MeshVertex input[3], inout TriangleStream<GeometryStageVertex> output)
{
    for (uint face = 0; face < 6; ++face) {
        for (int k = 0; k < 3; ++k) {
            const MeshPoint p = UnpackMeshVertex(input[k]);
            GeometryStageVertex o;
            o.position = mul(float4(p.worldPosition, 1.0), PointShadowTransforms[face]);
            o.colour = p.colour;
            o.worldPosition = p.worldPosition;
            o.uv = p.uv;
            o.slice = face;
            output.Append(o);
        }
        output.RestartStrip();
    }
}

// Transparent surfaces of the order-independent pass: one sample per
// pixel into the layer's sample buffer, sorted and blended by the resolve.
void AlphaOITPS(MeshVertex v)
{
    AppendAlphaOITSample(uint2(v.position.xy), ShadeForward(UnpackMeshVertex(v)), v.position.z);
}

// Depth-only passes keep a pixel stage for the clip box alone.
void ClipBoxPS(MeshVertex v)
{
    const MeshPoint i = UnpackMeshVertex(v);
    ClipToClipBox(i.worldPosition);
#ifdef FERTILIZER
    ClipToGrowth(i.growTime);
#endif
}
void PointClipBoxPS(GeometryStageVertex i) { ClipToClipBox(i.worldPosition); }

// The pixel stages of the "Shadow" and "PointShadow" passes: depth only
// (but for the clip box), or alpha-tested.
#include "UberShaderShadowAlphaTest.fxh"

// The field voxelisation passes.
#include "UberShaderFieldVoxels.fxh"

technique11 ColorNormal
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, FORWARD_OPAQUE_PS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 Alpha
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, ColorNormalPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthTestOnly, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 DeferredGBufferPass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, GBufferPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 ForwardZPrePass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, ClipBoxPS()));
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 DeferredZPrePass
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, ClipBoxPS()));
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 Shadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(SHADOW_DEPTH_PIXEL_SHADER);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 PickingMain
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, PickingPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 AlphaOIT
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, AlphaOITPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

technique11 PointShadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetGeometryShader(CompileShader(gs_5_0, PointShadowGS()));
        SetPixelShader(POINT_SHADOW_DEPTH_PIXEL_SHADER);
        SetDepthStencilState(DepthWrite, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

// ---- deep opacity shadows of area lights
// Every caster fragment seen from the light goes, with its alpha, into the
// four nearest layers of its map texel in the counter texture (the layout
// and the packing: DeepOpacityShadow.h). The opacity target, cleared to 1,
// keeps the nearest depth (r), 1 - the farthest depth (g) and the product
// of (1 - alpha) over every layer, kept or not (a).
#include "DeepOpacityShadow.h"

RWTexture2D<uint> DeepShadowCounters : RWDEEPOPAQUESHADOWMAP;

BlendState DeepOpacityBlend
{
    BlendEnable[0] = TRUE;
    BlendOp[0] = MIN;
    SrcBlend[0] = ONE;
    DestBlend[0] = ONE;
    BlendOpAlpha[0] = ADD;
    SrcBlendAlpha[0] = ZERO;
    DestBlendAlpha[0] = SRC_ALPHA;
};

float4 DeepOpaqueShadowPS(MeshVertex i) : SV_Target
{
    float alpha = saturate(SampleSurface(UnpackMeshVertex(i), false).colour.a);
    clip(alpha - 1.0 / 255.0);
    float depth = saturate(i.position.z);
    uint w, h;
    DeepShadowCounters.GetDimensions(w, h);
    uint2 texel = uint2(i.position.xy);
    if (texel.x * 2 + 1 < w && texel.y * 2 + 1 < h) {
        uint carried = PackDeepLayer(depth, alpha);
        [unroll] for (uint k = 0; k < DEEP_SHADOW_LAYERS; ++k) {
            uint previous;
            InterlockedMax(DeepShadowCounters[DeepLayerAddress(texel, k)], carried, previous);
            carried = min(carried, previous);
        }
    }
    return float4(depth, 1.0 - depth, 1.0, 1.0 - alpha);
}

technique11 DeepOpaqueShadow
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        MESH_TESSELLATION_STAGES
        SetPixelShader(CompileShader(ps_5_0, DeepOpaqueShadowPS()));
        SetBlendState(DeepOpacityBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(CurrentRasterState);
    }
}

#include "UberShaderLines.fxh"

// Whole-mesh draws and the triangle capture of instances drawn one by one.
#include "UberShaderWholeMesh.fxh"

// The voxel cone tracer's voxelisation: the field voxel pass in the form
// that writes colour and normal words with coverage (the voxel cone
// tracer binds both targets).
technique11 RenderVoxelConeGeometry
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetGeometryShader(CompileShader(gs_5_0, FieldVoxelGS()));
        SetPixelShader(CompileShader(ps_5_0, FieldVoxelPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(FieldVoxelNoCull);
    }
}


// ---- surface points of a point cache ("RenderGeneratePoints", see
// GeneratedPoints.h): the lit surface colour and the world normal of each
// covered pixel.

// Five members, as every geometry-stage output of this effect: the texture
// coordinate rides in the w of the world position and of the normal.
struct PointGenerationVertex {
    float4 position : SV_Position;
    float4 worldPositionU : TEXCOORD0;
    float4 normalV : TEXCOORD1;
    float4 colour : COLOR0;
    uint viewport : SV_ViewportArrayIndex;
};

[maxvertexcount(3)]
void PointGenerationGS(triangle MeshVertex vertices[3], inout TriangleStream<PointGenerationVertex> output)
{
    const MeshPoint input[3] = {UnpackMeshVertex(vertices[0]), UnpackMeshVertex(vertices[1]),
                                UnpackMeshVertex(vertices[2])};
    float3 p[3] = {FieldPointOf(input[0].position), FieldPointOf(input[1].position), FieldPointOf(input[2].position)};
    const uint axis = FieldDominantAxis(p[0], p[1], p[2]);
    const float3 w0 = input[0].worldPosition;
    float3 e1 = input[1].worldPosition - w0, e2 = input[2].worldPosition - w0;
    e1 = dot(e1, e1) > 1e-20 ? normalize(e1) : e1;
    e2 = dot(e2, e2) > 1e-20 ? normalize(e2) : e2;
    float3 face = cross(e1, e2);
    face = dot(face, face) > 1e-20 ? normalize(face) : float3(0, 0, 0);
    // The face normal on the side the vertex normals face.
    if (dot(face, input[0].normal + input[1].normal + input[2].normal) < 0.0)
        face = -face;
    [unroll] for (int k = 0; k < 3; ++k) {
        PointGenerationVertex o;
        o.position = FieldAxisPosition(p[k], axis);
        float3 n = lerp(face, input[k].normal, saturate(NormalSmoothing));
        n = dot(n, n) > 1e-20 ? normalize(n) : input[k].normal;
        o.worldPositionU = float4(input[k].worldPosition, input[k].uv.x);
        o.normalV = float4(n, input[k].uv.y);
        o.colour = input[k].colour;
        o.viewport = axis;
        output.Append(o);
    }
}

float4 PointGenerationPS(PointGenerationVertex i) : SV_Target
{
    MeshPoint m = (MeshPoint)0;
    m.position = i.position;
    m.worldPosition = i.worldPositionU.xyz;
    m.normal = i.normalV.xyz;
    m.uv = float2(i.worldPositionU.w, i.normalV.w);
    m.colour = i.colour;
    m.localPosition = i.worldPositionU.xyz;
#ifdef FERTILIZER
    m.growTime = FertilizerTime;
#endif
    const float3 colour = saturate(ShadeForward(m).rgb);
    const float3 n = dot(i.normalV.xyz, i.normalV.xyz) > 1e-20 ? normalize(i.normalV.xyz) : float3(0, 0, 1);
    AppendGeneratedPoint(mul(float4(i.worldPositionU.xyz, 1.0), View).xyz, colour, n, MaterialIndex, ObjectIndex);
    return float4(0, 0, 0, 0);
}

technique11 RenderGeneratePoints
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, MeshVS()));
        SetGeometryShader(CompileShader(gs_5_0, PointGenerationGS()));
        SetPixelShader(CompileShader(ps_5_0, PointGenerationPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthTest, 0);
        SetRasterizerState(FieldVoxelNoCull);
    }
}
