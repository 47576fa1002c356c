/*
 * Turns the triangles of one mesh instance into a distance volume, with UV and colour volumes on
 * request. Triangles are first rasterised into a volume of candidates, which a pyramid of smaller
 * volumes then spreads into the empty space around the surface. A last pass computes the distances
 * from the candidates, and signed fields get a repair afterwards. The stages hand volumes on
 * through variables of the shared effect, so each output is unbound before the next stage reads
 * it. Volumes are borrowed from the render-target cache and are either given back here or handed
 * to the caller.
 */
#include "fwd/fields/SDFMeshGenerator.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

constexpr const char* kSDFMeshEffectName = "SDFMeshShader.fx";
// The candidate volume is filled with this value before rasterising, so a voxel that still holds
// it has no candidate.
constexpr uint32_t kEmptyCandidate = 0xFFFFFFFFu;
// The rasterisation target's samples: as many as the device offers here.
constexpr uint32_t kRasterSamples = 4;
// Large enough for any int32_t size: even 2147483647 falls to 4 or below after 29 halvings.
constexpr int32_t kMaxLevels = 32;

BaseShader* g_effect = nullptr;

D3D11::ShaderParam* Variable(BaseShader* effect, const char* semantic)
{
    return effect->GetVariableBySemantic(semantic);
}

// A null volume unbinds the variable. Semantics that the effect lacks are skipped.
void SetUnordered(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (auto* p = Variable(effect, semantic)) p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
}

void SetVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (auto* p = Variable(effect, semantic)) p->SetVolumeTexture(volume);
}

// Set before each stage to the size of the volume that stage writes. Sizes must not be 0 because
// of the inverses; the full size is checked to be at least 1, and pyramid levels are at least 2.
void SetSizes(BaseShader* effect, int32_t w, int32_t h, int32_t d)
{
    const float size[3] = {float(w), float(h), float(d)};
    const float inverse[3] = {1.0f / float(w), 1.0f / float(h), 1.0f / float(d)};
    if (auto* p = Variable(effect, "SDFSIZE")) p->SetFloat3(size);
    if (auto* p = Variable(effect, "INVSDFSIZE")) p->SetFloat3(inverse);
    effect->SetInt("SDFWIDTH", w);
    effect->SetInt("SDFHEIGHT", h);
    effect->SetInt("SDFDEPTH", d);
}

// Rounds up so that a partly filled group still runs: a size of 10 in groups of 4 gives 3 groups,
// covering 12 voxels. D3D11 discards the writes that fall outside the volume.
uint32_t Groups(int32_t size, uint32_t group) { return (uint32_t(size) + group - 1) / group; }

// Runs a compute technique over a w x h x d volume in groups of 4^3.
bool SDFMeshDispatch(BaseShader* effect, RenderContext* context, const char* technique, int32_t w, int32_t h, int32_t d)
{
    D3D11::ShaderTechnique* selected = effect->GetTechnique(technique);
    if (!selected || !effect->SetTechnique(selected)) return false;
    effect->DispatchAllPasses(*context, Groups(w, 4), Groups(h, 4), Groups(d, 4));
    return true;
}

// Returns null without a cache or when the cache has no volume to give. The borrower has to give
// the volume back.
D3D11::VolumeTexture* BorrowVolume(int32_t w, int32_t h, int32_t d, Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = Cache();
    return cache ? cache->GetVolumeTexture(uint32_t(w), uint32_t(h), uint32_t(d), format, format, 1, true) : nullptr;
}

// One level of the pyramid. It owns its volume until that is given back or moved out, which leaves
// null. The size is kept because halving loses it: 9 and 8 both become 4.
struct Level {
    D3D11::VolumeTexture* volume;
    int32_t size[3];
};

} // namespace

// Gives the three volumes back to the cache; the placement matrix is left as it is.
void SDFMeshVolumes::Release()
{
    GiveBack(m_distanceVolume);
    GiveBack(m_colourVolume);
    GiveBack(m_uvVolume);
}

SDFMeshGenerator::SDFMeshGenerator()
{
    // The geometry gets a topology and no vertex data. The shader fetches positions and indices
    // from structured buffers, so a draw needs just the counts that are set for each mesh.
    auto* geometry = new BaseGeometry();
    geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    m_geometry.Reset(geometry);
    m_effect = TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kSDFMeshEffectName).Detach(); });
}

SDFMeshGenerator::~SDFMeshGenerator() { ReleaseShared(m_effect, g_effect); }

// Places a cube around the object-space bounds, so voxels are equally sized when the three
// resolutions are equal. Bounds from (0,0,0) to (2,4,2) give the centre (1,2,1), a largest half
// extent of 2 and s = 2.2, so volume coordinates of -1 and 1 lie 2.2 from the centre. The added
// 0.1 keeps the scale above 0 for a mesh without extent, as the matrix is inverted later.
Core::Matrix44 SDFMeshGenerator::FitVolumeToBounds(const float bounds[6], const Core::Matrix44& world)
{
    float centre[3], half = 0.0f;
    for (int i = 0; i < 3; ++i) {
        centre[i] = 0.5f * (bounds[i] + bounds[3 + i]);
        half = std::max(half, 0.5f * (bounds[3 + i] - bounds[i]));
    }
    const float s = 1.05f * half + 0.1f;
    Core::Matrix44 scaleThenMove;
    scaleThenMove.SetRows(s, 0, 0, 0,
                          0, s, 0, 0,
                          0, 0, s, 0,
                          centre[0], centre[1], centre[2], 1);
    // Row vectors: the scale and move in object space apply first, then the instance's world
    // matrix.
    return scaleThenMove * world;
}

// Lists the levels below the full size and returns their number. All three axes have to be above
// 4, so the shortest one ends the pyramid: 64 x 64 x 32 gives 32 x 32 x 16, 16 x 16 x 8 and 8 x 8
// x 4, three levels. A volume with an axis of 4 or less has none.
int32_t SDFMeshGenerator::PyramidLevelSizes(int32_t width, int32_t height, int32_t depth, int32_t sizes[][3],
                                            int32_t capacity)
{
    int32_t count = 0;
    int32_t w = width, h = height, d = depth;
    while (w > 4 && h > 4 && d > 4 && count < capacity) {
        w /= 2;
        h /= 2;
        d /= 2;
        sizes[count][0] = w;
        sizes[count][1] = h;
        sizes[count][2] = d;
        ++count;
    }
    return count;
}

// Returns false and leaves out untouched on failure. On success the caller owns the volumes in
// out. Their previous pointers are overwritten without being given back, so a set that still holds
// volumes has to be released before it is reused.
bool SDFMeshGenerator::GenerateObjectDistanceField(SDFMeshVolumes& out, const ObjectInstanceData& instance,
                                                   RenderContext* context, int32_t width, int32_t height,
                                                   int32_t depth, bool signedDistances,
                                                   const Core::Matrix44* volumeToWorld, bool wantColour,
                                                   bool wantUVs)
{
    // The document's effect wins over the built-in one.
    BaseShader* effect = m_documentEffect ? m_documentEffect : m_effect;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    D3D11::RenderTargetCache* cache = Cache();
    if (!effect || !context || !device || !gpu || !cache) return false;
    if (!instance.m_vertexBuffer || !instance.m_triangleIndexBuffer) return false;
    // Limits the count to what the index buffer holds: 300 indices allow 100 triangles even if the
    // instance states 120.
    const uint32_t triangles =
        std::min(instance.m_triangleCount, instance.m_triangleIndexBuffer->GetElementCount() / 3);
    // A minimum above the maximum marks bounds that contain nothing; no volume could be fitted to
    // them.
    if (triangles == 0 || instance.m_bounds[0] > instance.m_bounds[3]) return false;
    if (width < 1 || height < 1 || depth < 1) return false;

    // Placement: the volume's space onto the world, and the instance's
    // object space into the volume's space.
    const Core::Matrix44 sdfToWorld =
        volumeToWorld ? *volumeToWorld : FitVolumeToBounds(instance.m_bounds, instance.m_world);
    // The instance's world matrix applies first, then the inverse placement, so vertices go from
    // object space straight into the volume's space.
    const Core::Matrix44 worldToSdf = instance.m_world * Core::MatrixInverse(nullptr, sdfToWorld);

    // The draw is not indexed by the input stage: three vertices are issued per triangle and the
    // shader looks up the index for each.
    m_geometry->m_vertexCount = 3 * triangles;
    m_geometry->m_primitiveCount = triangles;
    GpuMarker marker("GenerateObjectDistanceField");

    D3D11::VolumeTexture* candidates = BorrowVolume(width, height, depth, Gpu::FORMAT_R32_UINT);
    if (!candidates) return false;
    // A borrowed volume may hold old contents, which later stages would take for candidates.
    candidates->ClearUnorderedAccessView(kEmptyCandidate);

    // The instance.
    if (auto* p = Variable(effect, "WORLDTOSDFTRANSFORM")) p->SetMatrix(worldToSdf);
    effect->SetStructuredBuffer("VERTEXPOSITIONBUFFER", instance.m_vertexBuffer);
    effect->SetStructuredBuffer("INDEXBUFFER", instance.m_triangleIndexBuffer);
    D3D11::StructuredBuffer* normals = instance.m_vertexNormalBuffer;
    const uint32_t normalSize = normals ? normals->GetElementSize() : 0;
    const bool packedNormals = normalSize == 4;
    // Normals of 16 bytes go to one slot and packed ones of 4 bytes to the other. Both slots are
    // set each time, so normals of an earlier mesh cannot remain. Any other element size counts as
    // a mesh without normals.
    effect->SetStructuredBuffer("VERTEXNORMALBUFFER", normalSize == 16 ? normals : nullptr);
    effect->SetStructuredBuffer("PACKEDVERTEXNORMALBUFFER", packedNormals ? normals : nullptr);
    effect->SetInt("SDFHASNORMALS", normalSize == 16 || packedNormals ? 1 : 0);
    // Per-index UVs (three per triangle) win over per-vertex ones.
    D3D11::StructuredBuffer* uvs = instance.m_uvBuffer ? instance.m_uvBuffer : instance.m_vertexUVBuffer;
    // The shader reads two floats per UV, so buffers of another element size are not used.
    if (uvs && uvs->GetElementSize() != 8) uvs = nullptr;
    effect->SetStructuredBuffer("UVBUFFER", uvs);
    effect->SetInt("SDFHASUVS", uvs ? 1 : 0);
    // Tells the shader how to index the buffer. The test for null comes first because the size
    // check may have dropped the buffer.
    if (auto* p = Variable(effect, "PERINDEXUVS")) p->SetUInt(uvs && uvs == instance.m_uvBuffer ? 1u : 0u);
    effect->SetTexture("MESHCOLOURTEXTURE", instance.m_colourTexture);
    effect->SetInt("SDFHASCOLOURTEXTURE", instance.m_colourTexture ? 1 : 0);
    effect->SetInt("USESIGNEDDISTANCES", signedDistances ? 1 : 0);
    SetSizes(effect, width, height, depth);

    // 1. Rasterise along each triangle's dominant axis.
    if (D3D11::ShaderTechnique* render = effect->GetTechnique("RenderTriangles")) {
        // One square target has to hold the views along all three axes. For 64 x 32 x 16 the side
        // is 64 and the viewports are 16 x 32, 64 x 16 and 64 x 32.
        const int32_t side = std::max({width, height, depth});
        // The colour target serves just to have triangles rasterised; nothing reads it afterwards.
        // The result is what the pixel stage writes into the candidate volume.
        D3D11::RenderTarget* raster = cache->GetRenderTarget(side, side, Gpu::FORMAT_R8G8B8A8_UNORM, kRasterSamples);
        if (raster) {
            raster->Clear(0.0f, 0.0f, 0.0f, 0.0f);
            if (device->PushRenderTargets(&raster, 1, nullptr, false)) {
                const Gpu::Viewport viewports[3] = {
                    {0, 0, float(depth), float(height), 0, 0},
                    {0, 0, float(width), float(depth), 0, 0},
                    {0, 0, float(width), float(height), 0, 0},
                };
                SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", candidates);
                effect->SetTechnique(render);
                gpu->RSSetViewports(3, viewports);
                m_geometry->Render(context, effect);
                SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", nullptr);
                // The pixel stage's writes stay bound until unbound, and a
                // volume bound for writing reads nothing in the passes after.
                gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
                device->PopRenderTargets();
            }
            // Outside the inner test, so the target is returned even when it could not be pushed.
            cache->UnlockRenderTarget(raster);
        }
    }

    // 2. Down the pyramid: each level halves the one above and grows by one
    // voxel.
    Level levels[kMaxLevels + 1];
    // The candidate volume becomes the finest level and from here on is given back with the
    // levels. The array has one place more than kMaxLevels for it.
    levels[0] = {candidates, {width, height, depth}};
    int32_t sizes[kMaxLevels][3];
    const int32_t below = PyramidLevelSizes(width, height, depth, sizes, kMaxLevels);
    int32_t count = 1;
    for (int32_t i = 0; i < below; ++i) {
        const int32_t* s = sizes[i];
        D3D11::VolumeTexture* down = BorrowVolume(s[0], s[1], s[2], Gpu::FORMAT_R32_UINT);
        D3D11::VolumeTexture* grown = BorrowVolume(s[0], s[1], s[2], Gpu::FORMAT_R32_UINT);
        // Without memory for a level the pyramid ends early, and the way up starts from the
        // coarsest level that was finished.
        if (!down || !grown) {
            GiveBack(down);
            GiveBack(grown);
            break;
        }
        SetSizes(effect, s[0], s[1], s[2]);
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", levels[count - 1].volume);
        SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", down);
        SDFMeshDispatch(effect, context, "DownsampleDistanceField", s[0], s[1], s[2]);
        // The downsampled volume is the input of the growing pass, so its write binding is removed
        // first.
        SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", nullptr);
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", down);
        SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", grown);
        SDFMeshDispatch(effect, context, "GrowDistanceField", s[0], s[1], s[2]);
        SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", nullptr);
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", nullptr);
        // The ungrown volume was needed just as input of the growing pass; the pyramid keeps the
        // grown one.
        GiveBack(down);
        levels[count++] = {grown, {s[0], s[1], s[2]}};
    }

    // 3. Back up to full size. Each step takes exactly the size of the finer
    // level it replaces (so odd sizes lose no layer) and reads its parent at
    // v / 2, clamped into the coarser volume.
    D3D11::VolumeTexture* result = levels[count - 1].volume;
    // Ownership moves to result. Without the null the loop after the upsampling would give the
    // same volume back a second time. With a single level, result is the candidate volume itself
    // and the loop below does not run.
    levels[count - 1].volume = nullptr;
    // Goes from the second coarsest level to the finest. With sizes 64, 32 and 16 the first step
    // writes 32 from the 16 below it, and the second writes 64.
    for (int32_t i = count - 2; i >= 0; --i) {
        const int32_t* s = levels[i].size;
        D3D11::VolumeTexture* finer = BorrowVolume(s[0], s[1], s[2], Gpu::FORMAT_R32_UINT);
        if (!finer) break;
        SetSizes(effect, s[0], s[1], s[2]);
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", levels[i].volume);
        SetVolume(effect, "PREVDISTANCEVOLUMETEXTURE", result);
        SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", finer);
        SDFMeshDispatch(effect, context, "UpsampleDistanceField", s[0], s[1], s[2]);
        SetUnordered(effect, "RWDISTANCEVOLUMETEXTURE", nullptr);
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", nullptr);
        SetVolume(effect, "PREVDISTANCEVOLUMETEXTURE", nullptr);
        // The coarser result has been read and is replaced by the finer one, so one result volume
        // is held at a time.
        GiveBack(result);
        result = finer;
    }
    for (int32_t i = 0; i < count; ++i) GiveBack(levels[i].volume);

    // 4. Exact distances, signs, UVs and colours.
    D3D11::VolumeTexture* distance = BorrowVolume(width, height, depth, Gpu::FORMAT_R32_FLOAT);
    // The UV and colour volumes are optional even when asked for: if one cannot be borrowed, its
    // flag below stays 0, its pointer in out is null, and the distances are still made.
    D3D11::VolumeTexture* uvVolume = wantUVs ? BorrowVolume(width, height, depth, Gpu::FORMAT_R16G16_FLOAT) : nullptr;
    D3D11::VolumeTexture* colour =
        wantColour ? BorrowVolume(width, height, depth, Gpu::FORMAT_R8G8B8A8_UNORM) : nullptr;
    // The pyramid stages left the size of their last level in the effect, so the full size is set
    // again.
    SetSizes(effect, width, height, depth);
    bool generated = false;
    if (distance && result) {
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", result);
        SetUnordered(effect, "RWSDFTEXTURE", distance);
        SetUnordered(effect, "RWSDFUVTEXTURE", uvVolume);
        SetUnordered(effect, "RWSDFCOLOURTEXTURE", colour);
        effect->SetInt("SDFOUTPUTUVS", uvVolume ? 1 : 0);
        effect->SetInt("SDFOUTPUTCOLOURS", colour ? 1 : 0);
        // The two techniques differ in the normal slot they read, so the choice has to match the
        // slot filled above.
        generated = SDFMeshDispatch(effect, context,
                             packedNormals ? "GenerateDistanceFieldPackedNormals" : "GenerateDistanceFieldFloatNormals",
                             width, height, depth);
        // The distance volume is read by the sign repair next and must no longer be bound for
        // writing.
        for (const char* semantic : {"RWSDFTEXTURE", "RWSDFUVTEXTURE", "RWSDFCOLOURTEXTURE"})
            SetUnordered(effect, semantic, nullptr);
        SetVolume(effect, "DISTANCEVOLUMETEXTURE", nullptr);
    }
    GiveBack(result);
    if (!generated) {
        // No volume was written (no memory, or an effect without the
        // distance pass): nothing is handed out as if it had been.
        GiveBack(distance);
        GiveBack(uvVolume);
        GiveBack(colour);
        distance = uvVolume = colour = nullptr;
    }

    // 5. Sign repair along depth, both ways.
    for (const char* name : {"ValidateDistanceField", "ValidateDistanceFieldReverse"}) {
        // Unsigned fields have no sign to repair, and a failed generation leaves no distance
        // volume; both end the loop at once.
        D3D11::ShaderTechnique* validate = signedDistances && distance ? effect->GetTechnique(name) : nullptr;
        if (!validate) break;
        D3D11::VolumeTexture* next = BorrowVolume(width, height, depth, Gpu::FORMAT_R32_FLOAT);
        // A missing technique or volume ends the repair but not the generation: the distances from
        // the last finished pass are kept and returned.
        if (!next) break;
        SetVolume(effect, "SDFTEXTURE", distance);
        SetUnordered(effect, "RWSDFTEXTURE", next);
        effect->SetTechnique(validate);
        // Groups cover the width and height in tiles of 8 with a single layer in depth, as the
        // pass itself walks along the depth. A width of 20 takes 3 groups.
        effect->DispatchAllPasses(*context, Groups(width, 8), Groups(height, 8), 1);
        SetUnordered(effect, "RWSDFTEXTURE", nullptr);
        SetVolume(effect, "SDFTEXTURE", nullptr);
        // The repaired copy takes the place of its input, so the reverse pass works on the output
        // of the forward one.
        GiveBack(distance);
        distance = next;
    }

    // Done before the failure return as well, since the effect is shared and would otherwise keep
    // this instance's buffers bound for its next user.
    for (const char* semantic :
         {"VERTEXPOSITIONBUFFER", "INDEXBUFFER", "VERTEXNORMALBUFFER", "PACKEDVERTEXNORMALBUFFER", "UVBUFFER"})
        effect->SetStructuredBuffer(semantic, nullptr);
    effect->SetTexture("MESHCOLOURTEXTURE", nullptr);
    if (!generated) return false;
    // Written last, once nothing can fail any more, so the caller never gets a partly filled set.
    out.m_sdfToWorld = sdfToWorld;
    out.m_distanceVolume = distance;
    out.m_uvVolume = uvVolume;
    out.m_colourVolume = colour;
    return true;
}

} // namespace Tessarine::Fwd
