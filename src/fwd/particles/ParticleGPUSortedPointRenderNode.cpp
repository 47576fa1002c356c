/*
 * Draws a GPU particle system as sprites or single-pixel points, with particle data and counts
 * staying on the GPU. GenerateRecords writes a compact record list by compute shader; CullRecords
 * reduces it per view to an index list, optionally ordered by depth cells; DrawCulled then issues
 * an indirect draw. The main pass, the shadow map and the drawing into given targets, volumes or
 * depth-of-field sprites all share these three steps. ExecutePostLighting prepares what later
 * draws sample: the lens texture, the frame palette and the volumetric shadow. Working buffers are
 * borrowed from a cache and must be handed back, and the record stage has to run before its count
 * is copied and used.
 */
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/math/Matrix44.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/postfxbase/CubeFaceResolve.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/WhiteTexture.h"
#include "fwd/shaders/particles/ParticlePointRecord.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSortedPointRenderNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSortedPointRenderNode", kParticleGPUSortedPointRenderNodeParameters);

} // namespace

namespace {

// Shared by the nodes of this kind: TakeShared fills these on first demand and ReleaseShared gets
// the same variable back in the destructor. Parameters bound on the effect by one node are
// therefore still there when another draws, so each draw path rebinds what it needs.
BaseShader* g_pointEffect = nullptr;
BaseGeometry* g_pointQuad = nullptr;
constexpr const char* kPointEffect = ParticleGPUSortedPointRenderNode::kEffectName;
// The record buffer's stride is kRecordSize while the shaders read it as ParticlePointRecord; a
// size mismatch would shift the fields of records after the first, so it stops the build here.
static_assert(sizeof(ShaderShared::ParticlePointRecord) == ParticleGPUSortedPointRenderNode::kRecordSize);
// One record a particle: the system's count keeps it within one view.
static_assert(ParticleGPUSortedPointRenderNode::kRecordSize <= ParticleGPUBufferSet::kWidestParticleElement);

// A buffer with a hidden counter, counter reset.
D3D11::StructuredBuffer* PointBorrowCounted(uint32_t count, uint32_t elementSize)
{
    // Without a cache, or with a count of zero, the result is null. A system with no particles
    // thus stops at the null check in GenerateRecords rather than asking for an empty buffer.
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    D3D11::StructuredBuffer* buffer = cache && count ? cache->GetStructuredBuffer(count, elementSize, false, true) : nullptr;
    // Buffers from the cache may have been used before, and the hidden counter keeps its old
    // value. Appending without this reset would start behind stale entries, and CopyCountTo would
    // report too many.
    if (buffer) buffer->ResetCounter();
    return buffer;
}

D3D11::StructuredBuffer* PointBorrowCleared(uint32_t count)
{
    // Elements are four bytes wide. The clear matters because the shaders accumulate into such
    // buffers, and a reused buffer still holds the numbers of its last user.
    D3D11::StructuredBuffer* buffer = ObjectCompute::Borrow(count, 4);
    if (buffer) buffer->ClearUnorderedAccessView(0);
    return buffer;
}

D3D11::RawBuffer* PointBorrowRaw()
{
    // Sixteen bytes are enough for a counter copied by CopyCountTo at offset 0, which is where the
    // indirect argument generators are told to read it.
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    return cache ? cache->GetRawBuffer(16) : nullptr;
}

void PointBindRaw(BaseShader* effect, const char* semantic, D3D11::RawBuffer* buffer)
{
    // An effect need not declare a semantic: the lookup gives null then and the binding is
    // skipped. The other binding helpers here follow the same rule, so one set of calls serves
    // effects with differing parameters.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetRawBuffer(buffer);
}

void PointBindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void PointBindFloats(BaseShader* effect, const char* semantic, const float* values, uint32_t count)
{
    // The count is in floats, not bytes; the array behind the pointer must hold at least that
    // many.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetRawValue(values, count * sizeof(float));
}

// Makes an argument buffer of the kind on first use.
D3D11::DrawIndirectArgumentBuffer* PointArguments(Core::Ref<D3D11::DrawIndirectArgumentBuffer>& held, int32_t kind)
{
    // The new buffer is stored only after Create succeeds. A failure returns null and leaves the
    // holder empty, so the next call tries again instead of handing out a half-made buffer.
    if (!held) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> made(new D3D11::DrawIndirectArgumentBuffer());
        if (!made->Create(kind)) return nullptr;
        held = made;
    }
    return held;
}

// The size curve's eight (age, value) pairs. Keys past the count hold the
// last key's value beyond every age, so the curve keeps its last value.
void PointCurveValues(const Core::GradientCurve& curve, float out[16])
{
    // The count is capped because the arrays hold kMaxKeys keys, whatever m_numKeys says. With
    // three keys, pair 3 gets age 5 (2 + 3) and the value of key 2, pair 4 gets age 6, and so on.
    // With no keys the ages run from 2 to 9 and the values are 1, a curve that leaves the size
    // unchanged.
    const uint32_t count = std::min(curve.m_numKeys, Core::GradientCurve::kMaxKeys);
    for (uint32_t k = 0; k < Core::GradientCurve::kMaxKeys; ++k) {
        const bool used = k < count;
        // The zero case is tested first since count - 1 is unsigned and would wrap to a huge
        // index.
        const uint32_t from = count == 0 ? 0 : std::min(k, count - 1);
        out[2 * k] = used ? curve.m_keys[k].position : 2.0f + float(k);
        out[2 * k + 1] = count == 0 ? 1.0f : curve.m_keys[from].value;
    }
}

} // namespace

ParticleGPUSortedPointRenderNode::ParticleGPUSortedPointRenderNode()
{
    // The parameters get their names before the envelopes are collected and set to their defaults
    // below, so a new node starts with usable values even if nothing is loaded into it.
    Scenegraph::NameParameters(*this, kParticleGPUSortedPointRenderNodeParameters);
    m_lights.AddAcceptedType(29); // light nodes
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_sizeCurve.Reset(1.0f);
    Scenegraph::EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    SetJobs(new ParticleGPUSortedPointPreRender(this), new ParticleGPUSortedPointPostLightingRender(this),
            new ParticleGPUSortedPointPostRender(this));
    // A node can be built without a device. The white texture is then left out, and
    // PrepareRenderDefaults fetches it later, once a device exists.
    if (D3D11::RenderDevice::GetInstance()) m_defaultTexture = TakeWhiteTexture();
}

ParticleGPUSortedPointRenderNode::~ParticleGPUSortedPointRenderNode()
{
    // The cache entries held across frames are unlocked first, then the shared objects are
    // released. A held texture that was not unlocked would stay reserved in the cache after its
    // node is gone.
    ReleaseFramePalette();
    ReleaseDofTexture();
    ReleaseVolumeShadow();
    ReleaseShared(m_ownShader, g_pointEffect);
    ReleaseShared(m_quadGeometry, g_pointQuad);
    ReleaseWhiteTexture(m_defaultTexture);
}

BaseShader* ParticleGPUSortedPointRenderNode::GetOwnShader()
{
    // The effect is made on first demand and kept. With no device, or when creation fails, the
    // result is null, so callers must test it; a later call tries again.
    if (!m_ownShader && D3D11::RenderDevice::GetInstance())
        m_ownShader = TakeShared(g_pointEffect, [] { return BaseShader::CreateFromEmbedded(kPointEffect).Detach(); });
    return m_ownShader;
}

void ParticleGPUSortedPointRenderNode::PrepareRenderDefaults()
{
    // The white texture stands in when no texture is set, so that sprites can be drawn in their
    // plain colour. It is fetched once and kept until destruction.
    if (!m_texture && !m_defaultTexture && D3D11::RenderDevice::GetInstance()) m_defaultTexture = TakeWhiteTexture();
}

void ParticleGPUSortedPointRenderNode::AfterRender(RenderContext* context, RenderManager* manager)
{
    // Queues a quad that lays the volumetric shadow on the scene. It needs both shadow switches on
    // and a device; the volume itself is tested later, when the callback runs.
    if (!m_volumetricShadows || !m_castShadows || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_quadGeometry)
        m_quadGeometry = TakeShared(g_pointQuad, [] { return CreateQuadGeometry(false, false, false); });
    if (!m_quadGeometry) return;
    // The element is added while the context carries this node's world matrix, so the world matrix
    // is swapped in and the derived matrices updated first. Both are put back below, since the
    // same context goes on to other nodes.
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, GetActiveShader())) {
        // The first three entries are the lower corner and the last three the upper one, a box of
        // 100 units a side around the node's origin.
        for (int i = 0; i < 3; ++i) {
            element->m_localBounds[i] = -50.0f;
            element->m_localBounds[3 + i] = 50.0f;
        }
        // The element keeps a bare pointer to this node, so the node must outlive the queued
        // element. The lambda captures nothing and gets the node back through this pointer.
        element->m_callbackUser = this;
        element->m_callback = [](void* user, EffectRenderElement*, RenderContext* c, RenderManager*, int32_t passType,
                                 BaseShader*) {
            // Passes other than the main one draw nothing here. The return value is false in
            // either case, whether or not the shadow was drawn.
            if (passType == kMainPass) static_cast<ParticleGPUSortedPointRenderNode*>(user)->ApplyVolumeShadow(c);
            return false;
        };
    }
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

bool ParticleGPUSortedPointRenderNode::ApplyVolumeShadow(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    // The volume exists only after ComputeVolumetricShadow has succeeded for this frame's light;
    // ExecutePostLighting drops the old one first. Without it there is nothing to apply and the
    // call reports false.
    if (!context || !effect || !m_volumeShadow || !m_castShadows) return false;
    if (!m_quadGeometry && D3D11::RenderDevice::GetInstance())
        m_quadGeometry = TakeShared(g_pointQuad, [] { return CreateQuadGeometry(false, false, false); });
    D3D11::ShaderTechnique* technique = effect->GetTechnique("ApplyShadowMapForward");
    if (!m_quadGeometry || !technique) return false;
    // Comes before the quad and depth state are bound, because it writes the general set of
    // parameters, including the shadow volume, its matrix and its range, which the technique can
    // sample.
    SetShaderParameters(context);
    // Position and extent of the volume's box on the ground plane: translation x and z from row 3,
    // then the x and z scales enlarged by a fifth. A box at (10, 0, 4) with scales 5 and 2 gives
    // (10, 4, 6, 2.4).
    const float quad[4] = {m_volumeShadowBounds.m[3][0], m_volumeShadowBounds.m[3][2],
                           m_volumeShadowBounds.m[0][0] * 1.2f, m_volumeShadowBounds.m[2][2] * 1.2f};
    PointBindFloats(effect, "VOLUMESHADOWQUAD", quad, 4);
    if (RenderManager* manager = context->GetRenderManager())
        if (D3D11::ShaderParam* p = effect->GetVariableByName("CurrentDepthStencilState"))
            p->SetDepthStencilState(manager->GetDepthStencilState(1));
    if (!effect->SetTechnique(technique)) return false;
    return m_quadGeometry->Render(context, effect);
}

int32_t ParticleGPUSortedPointRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    out.PushBack(&m_lights);
    out.PushBack(&m_boundingBox);
    // The return value has to match the number of inputs pushed: three here, followed by those the
    // base class adds. Adding an input means changing both.
    return 3 + ParticleGPURenderNode::GetNodeInputs(out);
}

bool ParticleGPUSortedPointRenderNode::WantsRenderPass(int32_t passType)
{
    // Shadow map passes are asked for only while the node casts shadows; DrawShadowMap tests the
    // same switch again.
    return passType == kMainPass || (passType == kShadowMapPass && m_castShadows);
}

void ParticleGPUSortedPointRenderNode::SetTexture(D3D11::Texture* texture)
{
    // Setting the same texture again keeps the cached results. A different one drops the frame
    // palette, which is computed from the texture, and the lens texture with it;
    // ExecutePostLighting builds them again when needed.
    if (texture == m_texture) return;
    m_texture = texture;
    ReleaseFramePalette();
    ReleaseDofTexture();
}

D3D11::Texture* ParticleGPUSortedPointRenderNode::GetDrawTexture() const
{
    if (D3D11::Texture* linked = m_imageNode.GetTexture()) return linked;
    return m_texture ? m_texture : m_defaultTexture;
}

void ParticleGPUSortedPointRenderNode::ReleaseFramePalette()
{
    // Unlocking tells the cache that the texture may be reused, so the pointer is cleared right
    // after and must not be used again. Clearing it also makes a second call harmless and lets the
    // generator build a new one. If the cache is already gone, the pointer is just dropped.
    if (!m_framePalette) return;
    if (D3D11::RenderTargetCache* cache = ParticleRender::Cache())
        cache->UnlockCacheEntry(cache->GetTextureList(), m_framePalette);
    m_framePalette = nullptr;
}

void ParticleGPUSortedPointRenderNode::ReleaseDofTexture()
{
    if (!m_dofTexture) return;
    // Volume textures live in a list of their own; the entry has to be unlocked in the list it
    // came from.
    if (D3D11::RenderTargetCache* cache = ParticleRender::Cache())
        cache->UnlockCacheEntry(cache->GetVolumeTextureList(), m_dofTexture);
    m_dofTexture = nullptr;
}

void ParticleGPUSortedPointRenderNode::ReleaseVolumeShadow()
{
    if (!m_volumeShadow) return;
    if (D3D11::RenderTargetCache* cache = ParticleRender::Cache())
        cache->UnlockCacheEntry(cache->GetVolumeTextureList(), m_volumeShadow);
    m_volumeShadow = nullptr;
}

void ParticleGPUSortedPointRenderNode::ReleaseFrameResources()
{
    ReleaseFramePalette();
    ReleaseDofTexture();
    ReleaseVolumeShadow();
}

uint32_t ParticleGPUSortedPointRenderNode::GetDofTextureEdge() const
{
    // The edge is limited to 8..256 and rounded down to a multiple of 8, because
    // GenerateDofTexture dispatches edge / 8 groups a side. A setting of 100 gives 96, 5 gives 8
    // and 300 gives 256.
    return uint32_t(std::clamp(m_dofTextureSize, 8, 256)) & ~7u;
}

uint32_t ParticleGPUSortedPointRenderNode::DepthCellsFor(uint32_t estimatedParticles)
{
    // One step of kCellsPer1024 cells for each begun block of 1024 particles, and never zero
    // steps: 0 particles give one step, 5000 give 5000 / 1024 + 1 = 5. The sum is done in 64 bits
    // so that a large estimate cannot wrap before the cap is applied.
    const uint64_t cells = (uint64_t(estimatedParticles) / 1024 + 1) * kCellsPer1024;
    return uint32_t(std::min<uint64_t>(cells, kMaxCells));
}

ParticleGPUSortedPointRenderNode::SheetSettings ParticleGPUSortedPointRenderNode::GetSheetSettings() const
{
    SheetSettings s;
    if (m_useTextureAnimation) {
        // Fewer than one column or row would divide by zero: one.
        s.framesX = uint32_t(std::max(m_framesX, 1));
        s.framesY = uint32_t(std::max(m_framesY, 1));
    }
    // Multiplied in 64 bits, since two large settings would overflow 32 bits, then capped at 2^24,
    // up to which a float represents whole numbers exactly. The clamps below compare frames as
    // floats.
    const uint64_t product = uint64_t(s.framesX) * s.framesY;
    const uint32_t frames = uint32_t(std::min<uint64_t>(product, 1u << 24));
    // Animation needs the switch, a texture and more than one frame. Otherwise the shader is told
    // there is one frame, though the column and row counts keep their values.
    s.frames = m_useTextureAnimation && GetDrawTexture() && frames > 1 ? frames : 1;
    const float end = m_textureAnimationEndFrame.GetValue();
    const float loop = m_textureAnimationLoopFrame.GetValue();
    // Fractions are cut off and the end is held within the sheet: on a 4 x 4 sheet an end of 20.7
    // becomes 16 and one of 9.8 becomes 9. Zero or a negative value gives 0. The comparison is
    // also false for NaN, which thus never reaches the integer conversion.
    s.endFrame = end > 0.0f ? uint32_t(std::min(std::trunc(end), float(frames))) : 0;
    // The loop frame must stay below the end frame. With an end of 16 a loop frame of 30 becomes
    // 15; with an end of 0 or 1 the limit is not positive and the loop frame is 0.
    const float loopLimit = float(s.endFrame) - 1.0f;
    s.loopFrame = loop > 0.0f && loopLimit > 0.0f ? uint32_t(std::min(std::trunc(loop), loopLimit)) : 0;
    return s;
}

bool ParticleGPUSortedPointRenderNode::IsDrawable() const
{
    // Callers rely on this test before they read m_particleBuffers without a check of their own,
    // for example for the system transform. A visibility under 0.001 or a use amount of zero skips
    // the whole chain of dispatches.
    return m_particleBuffers && m_particleBuffers->m_positionLife && m_visible.GetValue() >= 0.001f &&
           m_particleUseAmount.GetValue() > 0.0f;
}

void ParticleGPUSortedPointRenderNode::SetShaderParameters(RenderContext* context)
{
    // Binds the parameters that the compute and drawing techniques share. It can run without
    // particle buffers, using neutral values then. Callers that need other values, such as a
    // billboard matrix or a scaled alpha, must set them after this call, or it overwrites them.
    BaseShader* e = GetActiveShader();
    if (!e || !context) return;
    PrepareRenderDefaults();
    using ObjectCompute::BindFloat;
    using ObjectCompute::BindUInt;
    BindEmitterMask(e);
    BindParticleBuffers(e, m_particleBuffers);
    const float master = m_particleBuffers ? m_particleBuffers->m_masterSizeScale : 1.0f;
    BindUInt(e, "NUMPARTICLES", m_particleBuffers ? m_particleBuffers->m_particleCount : 0);
    // Feeds the parameter table first; the explicit bindings that follow then have the last word
    // wherever a value needs scaling, clamping or a combination of settings.
    FeedParameters(e, *this, kParticleGPUSortedPointRenderNodeParameters);
    // The system's master scale multiplies the size here and the size limits further down, so that
    // scaling a system leaves the proportion between a sprite and its limits as it was.
    BindFloat(e, "PARTICLESIZE", m_particleSize.GetValue() * master);
    const float scale[2] = {m_particleXScale.GetValue(), m_particleYScale.GetValue()};
    PointBindFloats(e, "PARTICLESCALE", scale, 2);
    BindFloat(e, "MOTIONBLURAMOUNT", m_motionBlurAmount.GetValue() * 5.0f);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DOFTEXTURE")) p->SetVolumeTexture(m_dofTexture);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("VOLUMESHADOWTEXTURE")) p->SetVolumeTexture(m_volumeShadow);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("VIEWTOVOLUMESHADOWTRANSFORM"))
        p->SetMatrix(m_viewToVolumeShadow);
    BindFloat(e, "VOLUMESHADOWRANGE", m_volumeShadowRange);
    PointBindTexture(e, "PARTICLETEXTURE", GetDrawTexture());
    ParticleRender::BindFocus(context, e);
    BindUInt(e, "USEPIXELMODE", m_pixelAlignOutput ? 1 : 0);
    BindUInt(e, "ROTATIONFOLLOWSDIRECTION", m_rotationFollowsDirection ? 1 : 0);
    // Mode settings are clamped before the cast to unsigned: a stored -1 would otherwise reach the
    // shader as 4294967295 instead of 0.
    BindUInt(e, "POINTALIGNMENT", uint32_t(std::clamp(m_alignment, 0, 2)));
    BindUInt(e, "SCALEALPHAMODE", uint32_t(std::clamp(m_scaleAlphaMode, 0, 2)));
    BindUInt(e, "SCALEWITHTIMEMODE", uint32_t(std::clamp(m_scaleOverTimeMode, 0, 2)));
    BindFloat(e, "MIPMAPBIAS", m_mipmapEnabled ? 0.0f : -1.0f);
    float curve[16];
    PointCurveValues(m_sizeCurve, curve);
    PointBindFloats(e, "SIZECURVE", curve, 16);
    BindUInt(e, "PREMULTIPLYALPHAENABLED", m_blendMode == 7 ? 1 : 0);
    // Holds the frame time between 1/300 and 0.1, so a stopped clock with a delta of 0 still gives
    // a usable divisor and a long stall does not produce a huge step.
    BindFloat(e, "TIMEDELTA", std::clamp(context->m_deltaTime, 0.0033333334f, 0.1f));
    BindFloat(e, "ADDITIVEBLENDCOEFF", m_blendMode == 0 ? 1.0f : 0.0f);
    float limits[2] = {m_screenSizeMin.GetValue(), m_screenSizeMax.GetValue()};
    if (m_sizeLimitsInPixels) {
        const D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        // Width and height are at least 1, so that neither a missing device nor an empty viewport
        // leads to a division by zero below.
        const float width = device ? std::max(device->GetViewport().Width, 1.0f) : 1.0f;
        const float height = device ? std::max(device->GetViewport().Height, 1.0f) : 1.0f;
        limits[0] /= width;
        limits[1] /= height;
    }
    limits[0] *= master;
    limits[1] *= master;
    PointBindFloats(e, "SIZELIMITS", limits, 2);
    const SheetSettings sheet = GetSheetSettings();
    BindUInt(e, "PARTICLETEXTURENUMFRAMES", sheet.frames);
    BindUInt(e, "TEXTURESTARTFRAMEMODE", uint32_t(std::clamp(m_textureStartFrameMode, 0, 3)));
    // Best-fit frame choice is switched on only when the palette exists. If it could not be made,
    // the shader falls back to the start frame mode, and the default texture fills the palette
    // slot bound below.
    BindUInt(e, "CHOOSECOLOURTEXTUREFRAME", m_chooseFrameByBestFit && m_framePalette ? 1 : 0);
    BindUInt(e, "TEXTUREANIMATIONENDFRAME", sheet.endFrame);
    BindUInt(e, "TEXTUREANIMATIONLOOPFRAME", sheet.loopFrame);
    BindUInt(e, "TEXTURENUMFRAMESX", sheet.framesX);
    BindUInt(e, "TEXTURENUMFRAMESY", sheet.framesY);
    // The size of one frame in texture coordinates: a sheet of 4 columns and 2 rows gives (0.25,
    // 0.5).
    const float frameScale[2] = {1.0f / float(sheet.framesX), 1.0f / float(sheet.framesY)};
    PointBindFloats(e, "TEXTUREFRAMESCALE", frameScale, 2);
    // An identity matrix is the ordinary state. BeginDrivenDraw replaces it after this call, and
    // EndDrivenDraw puts it back.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("BILLBOARDTRANSFORM")) p->SetMatrix(Core::Matrix44());
    PointBindTexture(e, "FRAMEPALETTETEXTURE", m_framePalette ? m_framePalette : m_defaultTexture);
    // Sprites aligned "Look At Camera" face the camera's position.
    const float lookAt[3] = {context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z};
    PointBindFloats(e, "PARTICLELOOKATTARGET", lookAt, 3);
    if (D3D11::RenderTarget* lighting = m_particleBuffers ? m_particleBuffers->m_lightingTexture : nullptr) {
        // The lighting texture is made of square tiles, one a particle, and this is the tile edge.
        // A texture 1024 wide with tiles of 4 gives 1024 / 4 = 256 tiles in a row. The floor of 1
        // protects that division.
        const uint32_t samples = std::max(m_particleBuffers->m_lightingTileSize, 1u);
        const float inverse[2] = {1.0f / float(std::max(lighting->GetWidth(), 1u)),
                                  1.0f / float(std::max(lighting->GetHeight(), 1u))};
        PointBindFloats(e, "INVPARTICLELIGHTINGDIMS", inverse, 2);
        BindUInt(e, "PARTICLELIGHTINGDIMX", lighting->GetWidth() / samples);
        BindUInt(e, "PARTICLELIGHTINGNUMSAMPLES", samples);
        PointBindTexture(e, "PARTICLELIGHTINGTEXTURE", lighting->GetTexture());
    }
    const float lat[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    PointBindFloats(e, "PARTICLEBILLBOARDLAT", lat, 3);
    PointBindFloats(e, "PARTICLEBILLBOARDUP", up, 3);
}

void ParticleGPUSortedPointRenderNode::ExecutePostLighting(RenderContext* context, RenderManager*)
{
    // Prepares the textures that later passes sample. The first missing resource is built with the
    // node's own effect if no other shader is active.
    if (!m_particleBuffers || !context) return;
    if (!m_activeShader) m_activeShader = GetOwnShader();
    // Dropped before anything else, so a frame with no matching light, or with volumetric shadows
    // switched off, leaves no volume. ChooseTechnique and ApplyVolumeShadow take a non-null volume
    // to mean a current one.
    ReleaseVolumeShadow();
    // The lens texture is kept from frame to frame and rebuilt only when its edge no longer fits
    // the setting or when it was released. With a depth-of-field amount of zero it is not
    // generated.
    if (m_dofTexture && m_dofTexture->GetDesc().Width != GetDofTextureEdge()) ReleaseDofTexture();
    if (!m_dofTexture && m_dofAmount.GetValue() > 0.0f) GenerateDofTexture(context);
    GenerateFramePaletteLookupTexture(context);
    if (m_volumetricShadows)
        if (const Scenegraph::LightRecord* light = ChooseShadowLight(context)) ComputeVolumetricShadow(context, *light);
}

const Scenegraph::LightRecord* ParticleGPUSortedPointRenderNode::ChooseShadowLight(const RenderContext* context) const
{
    const DynamicArray<Scenegraph::LightRecord>& lights = context->m_lights;
    // With no lights linked the first light of the frame is used, if there is one. Once lights are
    // linked, a scene without any of them gets no shadow; there is no fallback to an unlinked
    // light.
    if (m_lights.GetNumLinks() == 0) return lights.GetCount() > 0 ? &lights[0] : nullptr;
    for (int32_t i = 0; i < lights.GetCount(); ++i)
        for (uint32_t k = 0; k < m_lights.GetNumLinks(); ++k) {
            const Scenegraph::BaseNode* linked = m_lights.GetNode(k);
            // A record matches through either of its two node pointers. The returned address
            // points into the context's light list, so it holds only while that list is not
            // changed.
            if (linked && (linked == lights[i].lightNode || linked == lights[i].sourceLightNode)) return &lights[i];
        }
    return nullptr;
}

void ParticleGPUSortedPointRenderNode::ComputeVolumetricShadow(RenderContext* context,
                                                               const Scenegraph::LightRecord& light)
{
    if (!m_activeShader) m_activeShader = GetOwnShader();
    BaseShader* effect = GetActiveShader();
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    // Leaving here comes before the release below, so a volume already held would stay.
    // ExecutePostLighting has released it by the time it calls this method.
    if (!effect || !cache || !context || !IsDrawable()) return;
    ReleaseVolumeShadow();
    // The frame of the volume: the "Bounding Box" node's, else the unit box.
    Core::Matrix44 bounds;
    Scenegraph::BaseNode* box = m_boundingBox.GetNumLinks() > 0 ? m_boundingBox.GetNode(0) : nullptr;
    // A box node outside its time range is ignored, and the identity matrix remains, which spans
    // -1 to 1 on each axis.
    if (box && box->IsInRangeAt(context->m_absoluteTime)) bounds = box->m_worldMatrix;
    Core::Matrix44 lightView = light.view, lightProjection = light.projection;
    if (light.kind == Scenegraph::kLightDirectional) {
        // No projection of its own: the box seen along the light, fitted.
        Core::Matrix44 orientation = light.transform;
        // A directional light has a direction but no meaningful place, so its translation is
        // removed before the inversion; the fit below supplies the position.
        orientation.m[3][0] = orientation.m[3][1] = orientation.m[3][2] = 0.0f;
        lightView = Core::MatrixInverse(nullptr, orientation);
        const Core::Matrix44 toLight = bounds * lightView;
        // Starts with the bounds reversed so that the first corner replaces both. Bits 0, 1 and 2
        // of the counter pick the sign on x, y and z: corner 5 is (1, -1, 1).
        float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
        for (int c = 0; c < 8; ++c) {
            const float corner[3] = {c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f};
            for (int axis = 0; axis < 3; ++axis) {
                const float v = corner[0] * toLight.m[0][axis] + corner[1] * toLight.m[1][axis] +
                                corner[2] * toLight.m[2][axis] + toLight.m[3][axis];
                lo[axis] = std::min(lo[axis], v);
                hi[axis] = std::max(hi[axis], v);
            }
        }
        Core::Matrix44 fit;
        // Built as the map from clip space to light space and then inverted. With x from -3 to 5
        // the scale is 4 and the centre 1, so -3 maps to -1 and 5 to 1. Depth runs from 0 to 1:
        // with z from 2 to 10 the scale is 8 and the offset 2. The small floor keeps a flat box
        // invertible.
        fit.m[0][0] = std::max((hi[0] - lo[0]) * 0.5f, 1e-6f);
        fit.m[1][1] = std::max((hi[1] - lo[1]) * 0.5f, 1e-6f);
        fit.m[2][2] = std::max(hi[2] - lo[2], 1e-6f);
        fit.m[3][0] = (lo[0] + hi[0]) * 0.5f;
        fit.m[3][1] = (lo[1] + hi[1]) * 0.5f;
        fit.m[3][2] = lo[2];
        lightProjection = Core::MatrixInverse(nullptr, fit);
    }
    // In a perspective matrix this element is 0, in a parallel one it is 1. The fitted matrix
    // above is affine, so a directional light counts as parallel.
    const bool perspective = lightProjection.m[3][3] < 0.001f;
    // A whole-number format, because the density is written through an unordered view by many
    // particles at once; the readable result goes into the second volume. The density is needed
    // only inside this method and is unlocked at its end.
    D3D11::VolumeTexture* density = cache->GetVolumeTexture(kVolumeShadowSize, kVolumeShadowSize,
                                                            kVolumeShadowSlices, Platform::Gpu::FORMAT_R32_UINT,
                                                            Platform::Gpu::FORMAT_R32_UINT, 1, true);
    m_volumeShadow = cache->GetVolumeTexture(kVolumeShadowSize, kVolumeShadowSize, kVolumeShadowSlices,
                                             Platform::Gpu::FORMAT_R8G8B8A8_UNORM,
                                             Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1, true);
    // Each borrow depends on the one before, so a failure leaves null in the later variables. The
    // final test then catches it and the clean-up at the end accepts whatever was obtained.
    D3D11::StructuredBuffer* records = density && m_volumeShadow ? GenerateRecords(context, false) : nullptr;
    D3D11::RawBuffer* recordCount = records ? PointBorrowRaw() : nullptr;
    using DIAB = D3D11::DrawIndirectArgumentBuffer;
    DIAB* dispatch = PointArguments(m_dispatchArguments, DIAB::kDispatch);
    auto bindVolume = [effect](const char* semantic, D3D11::VolumeTexture* volume, bool unordered) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) {
            if (unordered) p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
            else p->SetVolumeTexture(volume);
        }
    };
    if (records && recordCount && dispatch) {
        GpuMarker section("RenderParticlesToVolumeShadow");
        // The number of records is known only to the buffer's hidden counter. Copying it to a raw
        // buffer lets the argument generator and the shaders read it without the CPU waiting for
        // it.
        records->CopyCountTo(recordCount);
        SetShaderParameters(context);
        // Matrices act on row vectors here, so the view stands left of the projection. The same
        // product is used again below to take view-space points into the volume.
        const Core::Matrix44 lightViewProjection = lightView * lightProjection;
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIGHTVIEWPROJECTION"))
            p->SetMatrix(lightViewProjection);
        // Rows 0 and 1 of the light's world matrix are its right and up axes, along which a sprite
        // can be spread so that it faces the light.
        const Core::Matrix44 lightWorld = Core::MatrixInverse(nullptr, lightView);
        const float right[3] = {lightWorld.m[0][0], lightWorld.m[0][1], lightWorld.m[0][2]};
        const float up[3] = {lightWorld.m[1][0], lightWorld.m[1][1], lightWorld.m[1][2]};
        PointBindFloats(effect, "LIGHTRIGHT", right, 3);
        PointBindFloats(effect, "LIGHTUP", up, 3);
        ObjectCompute::BindUInt(effect, "LIGHTPERSPECTIVE", perspective ? 1 : 0);
        ObjectCompute::BindUInt(effect, "NUMVOLUMESLICES", kVolumeShadowSlices);
        // Must follow SetShaderParameters, which binds the m_volumeShadowRange of the previous
        // volume; the member takes the new range only when the work is done.
        ObjectCompute::BindFloat(effect, "VOLUMESHADOWRANGE", light.range);
        ObjectCompute::BindFloat(effect, "VOLUMETRICSHADOWALPHA", m_volumetricShadowAlpha.GetValue());
        PointBindFloats(effect, "VOLUMETRICLIGHTCOLOUR", light.colour, 4);
        const float noReverse[4] = {0, 0, 0, 0};
        PointBindFloats(effect, "VOLUMETRICLIGHTREVERSECOLOUR", noReverse, 4);
        bindVolume("RWVOLUMEDENSITYTEXTURE", density, true);
        // The groups cover 8 x 8 cells, so the volume's size must be a multiple of 8: the integer
        // division would leave a remainder untouched.
        const uint32_t groups = kVolumeShadowSize / 8;
        ParticleRender::Run(context, effect, "ClearVolumeShadowDensity", groups, groups, kVolumeShadowSlices);
        bindVolume("RWVOLUMEDENSITYTEXTURE", density, true);
        ObjectCompute::Bind(effect, "PARTICLEOUTPUTBUFFER", records);
        PointBindRaw(effect, "RECORDCOUNTBUFFER", recordCount);
        dispatch->GetGenerator()->GenerateDispatchRaw(dispatch, recordCount, 0, 64, records->GetElementCount());
        ParticleRender::RunIndirect(context, effect, "RenderParticlesToVolumeShadow", dispatch);
        // The density has been written and is read next. Direct3D does not let a resource be bound
        // for writing and reading at once, so the unordered view is taken off before the texture
        // is bound as input.
        bindVolume("RWVOLUMEDENSITYTEXTURE", nullptr, true);
        ObjectCompute::Bind(effect, "PARTICLEOUTPUTBUFFER", nullptr);
        bindVolume("VOLUMEDENSITYTEXTURE", density, false);
        bindVolume("RWVOLUMESHADOWTEXTURE", m_volumeShadow, true);
        ParticleRender::Run(context, effect, "EvaluateShadowRays", groups, groups, 1);
        bindVolume("RWVOLUMESHADOWTEXTURE", nullptr, true);
        bindVolume("VOLUMEDENSITYTEXTURE", nullptr, false);
        // Takes a point from the camera's view space back to the world and on into the light's
        // clip space, so shaders can look up the volume from view-space positions. It holds for
        // the view that was current at this moment.
        m_viewToVolumeShadow = Core::MatrixInverse(nullptr, context->m_view) * lightViewProjection;
        m_volumeShadowBounds = bounds;
        m_volumeShadowRange = light.range;
    } else {
        // Some part was missing: the volume, if it was obtained, holds undefined contents. Giving
        // it back keeps the later passes on their unshadowed path.
        ReleaseVolumeShadow();
    }
    // Reached on both paths, since the borrowed buffers have to go back to the cache whether or
    // not the shadow was made. The shadow volume itself stays locked for later passes.
    ParticleRender::GiveBack(recordCount);
    ReturnRecords(records);
    if (density) cache->UnlockCacheEntry(cache->GetVolumeTextureList(), density);
}

void ParticleGPUSortedPointRenderNode::GenerateDofTexture(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    // Does nothing while a texture is held; a new size takes effect only after ReleaseDofTexture.
    // The result stays locked in the cache until then.
    if (m_dofTexture || !effect || !cache || !context) return;
    const uint32_t edge = GetDofTextureEdge();
    m_dofTexture = cache->GetVolumeTexture(edge, edge, kDofLevels, Platform::Gpu::FORMAT_R8G8B8A8_UNORM,
                                           Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1, true);
    if (!m_dofTexture) return;
    SetShaderParameters(context);
    D3D11::ShaderParam* target = effect->GetVariableBySemantic("RWDOFTEXTURE");
    if (target) target->SetUnorderedAccessView(m_dofTexture->GetUnorderedAccessView());
    GpuMarker section("GenerateDofTexture");
    // One group covers 8 x 8 texels of one level: an edge of 64 gives 8 x 8 groups for each of the
    // kDofLevels slices.
    ParticleRender::Run(context, effect, "GenerateDofTexture", edge / 8, edge / 8, kDofLevels);
    // The unordered view is removed because sprites sample this texture later, and it cannot be
    // bound for both.
    if (target) target->SetUnorderedAccessView(nullptr);
}

void ParticleGPUSortedPointRenderNode::GenerateFramePaletteLookupTexture(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    PrepareRenderDefaults();
    D3D11::Texture* texture = GetDrawTexture();
    const SheetSettings sheet = GetSheetSettings();
    // Needs an animated sheet of at least two frames, and keeps a palette that is already there.
    // With one frame there is nothing to choose between.
    if (m_framePalette || !effect || !texture || !m_useTextureAnimation || sheet.frames < 2) return;
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    if (!cache) return;
    m_framePalette = cache->GetTexture(sheet.framesX, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM,
                                       Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1, true,
                                       Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!m_framePalette) return;
    // The member is already set at this point, so the parameters bound here belong to the sheet
    // that the dispatch below reads.
    SetShaderParameters(context);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWFRAMEPALETTETEXTURE"))
        p->SetUnorderedAccessView(m_framePalette->GetUnorderedAccessView());
    GpuMarker section("GenerateFramePaletteLookupTexture");
    ParticleRender::Run(context, effect, "GenerateFramePaletteLookupTexture", sheet.framesX, 1);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWFRAMEPALETTETEXTURE"))
        p->SetUnorderedAccessView(nullptr);
}

D3D11::StructuredBuffer* ParticleGPUSortedPointRenderNode::GenerateRecords(RenderContext* context, bool mainPass)
{
    BaseShader* effect = GetActiveShader();
    // Runs the compute pass that turns live particles into drawing records, and returns a borrowed
    // buffer whose hidden counter is the number written. It also fills m_recordViewDistance. The
    // caller must hand both back through ReturnRecords before calling this again, as the next call
    // overwrites the member.
    if (!effect || !context || !m_particleBuffers || !m_particleBuffers->m_positionLife) return nullptr;
    // Soft depth: a single view over a layer whose depth can be read.
    D3D11::DepthStencil* depth = mainPass && m_softDepthClipping ? ParticleRender::ReadableLayerDepth(context) : nullptr;
    const bool soft = depth != nullptr;
    // The switch is written for both outcomes, because the effect keeps the value of the last
    // draw. Shadow maps and driven draws pass false for mainPass and so have soft depth off.
    ObjectCompute::BindUInt(effect, "SOFTZENABLED", soft ? 1 : 0);
    PointBindTexture(effect, "DEPTHBUFFER", soft ? depth->GetTexture() : nullptr);
    // One record a particle at most, so a buffer of the system's size cannot overflow.
    const uint32_t capacity = m_particleBuffers->m_particleCount;
    D3D11::StructuredBuffer* records = PointBorrowCounted(capacity, kRecordSize);
    if (!records) return nullptr;
    ObjectCompute::Bind(effect, "RWPARTICLEOUTPUTBUFFER", records);
    // Four zeroed values shared by the whole dispatch. They go along with the records and are read
    // again by the cull and the draw.
    D3D11::StructuredBuffer* viewDistance = PointBorrowCleared(4);
    ObjectCompute::Bind(effect, "RWVIEWDISTANCEBUFFER", viewDistance);
    // Shadow maps visit every slot (the mask still applies).
    ParticleGPUEmitterNode* single = mainPass ? GetSingleRenderedEmitter() : nullptr;
    uint32_t threads = capacity;
    const char* technique = "GenerateRenderParticles";
    if (single) {
        technique = "GenerateRenderParticlesOneEmitter";
        // When a single emitter is drawn, slots above its high water mark need no visit: a
        // capacity of 10000 and a mark of 300 start 300 threads. The minimum guards against a mark
        // beyond the buffer.
        threads = std::min(capacity, single->m_highWaterMark);
        ObjectCompute::BindUInt(effect, "PARTICLEEMITTERINDEX", single->GetMaterialIndex());
    }
    // Direct3D 11 allows at most 65535 groups along one axis, so a large count is spread over two.
    // The shader gets the row length to work out a thread's linear index.
    const ParticleDispatchSize size = FoldParticleDispatch(threads);
    ObjectCompute::BindUInt(effect, "DISPATCHGROUPCOUNT", size.x);
    // The depth is read while no target holds it: a bound depth target may
    // not show its latest contents to a shader.
    D3D11::RenderDevice* device = soft ? D3D11::RenderDevice::GetInstance() : nullptr;
    if (device) device->PushRenderTargets(nullptr, 0, nullptr, false);
    // With no threads the dispatch is skipped and the counter keeps its reset value of 0. The
    // caller then gets a valid but empty list, not null.
    if (threads > 0) ParticleRender::Run(context, effect, technique, size.x, size.y);
    if (device) device->PopRenderTargets();
    // The records are read by the next stages and so must leave their write slot. The depth goes
    // too, so that it can serve as a depth target again; callers that need it must bind it anew.
    ObjectCompute::Bind(effect, "RWPARTICLEOUTPUTBUFFER", nullptr);
    ObjectCompute::Bind(effect, "RWVIEWDISTANCEBUFFER", nullptr);
    PointBindTexture(effect, "DEPTHBUFFER", nullptr);
    m_recordViewDistance = viewDistance;
    return records;
}

void ParticleGPUSortedPointRenderNode::ReturnRecords(D3D11::StructuredBuffer* records)
{
    // Call after the last draw that reads the records, because the cache may lend the buffers out
    // again at once. The view distances are cleared here so that a stale pointer is not used with
    // the next list.
    ObjectCompute::GiveBack(records);
    ObjectCompute::GiveBack(m_recordViewDistance);
    m_recordViewDistance = nullptr;
}

// The buffers of one cull. The first three belong to the caller and are the same for each view;
// the others are borrowed in CullRecords and go back through ReturnCulled.
struct ParticleGPUSortedPointRenderNode::CulledRecords {
    D3D11::StructuredBuffer* records = nullptr;      // not owned
    D3D11::RawBuffer* recordCount = nullptr;         // not owned
    D3D11::StructuredBuffer* viewDistance = nullptr; // not owned
    D3D11::StructuredBuffer* culled = nullptr;       // borrowed
    D3D11::RawBuffer* culledCount = nullptr;         // borrowed
    D3D11::StructuredBuffer* cellCounts = nullptr;   // borrowed
    D3D11::StructuredBuffer* sorted = nullptr;       // borrowed
    // What the draw reads: the sorted list, else the culled one.
    D3D11::StructuredBuffer* DrawList() const { return sorted ? sorted : culled; }
};

const char* ParticleGPUSortedPointRenderNode::ChooseTechnique() const
{
    // The tests run from the most to the least special, and the first that holds wins: a shadow
    // volume beats a lighting texture, which beats pixel mode, which beats depth of field. Effects
    // are not combined. Geometry of another kind gives null, and DrawPass then draws nothing.
    if (m_renderGeometryType == kSinglePixelPoints) return "RenderSinglePixelPointsVS";
    if (m_renderGeometryType != kSprites) return nullptr;
    if (m_volumeShadow) return "RenderPointsShadowedVS";
    if (m_particleBuffers && m_particleBuffers->m_lightingTexture) return "RenderPointsLightingTextureVS";
    if (m_pixelAlignOutput) return "RenderPixelModePointsVS";
    // The amount alone is not enough: if the lens texture could not be made, the sprites are drawn
    // plainly.
    if (m_dofAmount.GetValue() > 0.0f && m_dofTexture) return "RenderPointsDofVS";
    return "RenderPointsVS";
}

void ParticleGPUSortedPointRenderNode::DrawPass(RenderContext* context, int32_t passType)
{
    if (passType == kShadowMapPass) {
        DrawShadowMap(context);
        return;
    }
    if (passType != kMainPass) return;
    BaseShader* effect = GetActiveShader();
    if (!context || !effect || !IsDrawable()) return;
    const Core::Matrix44 savedWorld = context->m_world;
    // The records are made from system-space particles, so the system's transform, not the node's,
    // is the world matrix during this pass. The old matrix is put back at the end, also when
    // nothing was drawn.
    context->m_world = m_particleBuffers->m_systemTransform;
    context->UpdateWorldMatrices();
    // Bound before SetShaderParameters and the record pass, since both flags hold for the compute
    // work as well as for the drawing.
    ObjectCompute::BindUInt(effect, "SORTINGENABLED", m_sortParticles ? 1 : 0);
    ObjectCompute::BindUInt(effect, "ALIGN360", CubeFaces::Renders360(context) ? 1 : 0);
    SetShaderParameters(context);

    GpuMarker section("ParticleGPUSortedPointRender");
    D3D11::StructuredBuffer* records = nullptr;
    {
        GpuMarker recordsSection("GenerateParticleRecords");
        records = GenerateRecords(context);
    }
    D3D11::RawBuffer* recordCount = PointBorrowRaw();
    const char* technique = ChooseTechnique();
    if (records && recordCount && technique) {
        records->CopyCountTo(recordCount);
        BindBlendState(context, effect, m_blendMode);
        // Depth state 1 is taken from the manager's set; without a manager the effect keeps the
        // state it had.
        if (RenderManager* manager = context->GetRenderManager())
            if (D3D11::ShaderParam* p = effect->GetVariableByName("CurrentDepthStencilState"))
                p->SetDepthStencilState(manager->GetDepthStencilState(1));
        // Has to be set before the cull, which reads the cell count from the sorter for its
        // buffers, its scan and the shader parameter alike.
        m_depthSorter.m_cellCount = DepthCellsFor(EstimateRenderedParticleCount(m_particleBuffers));
        // Records are world-space: the two eyes of a stereo or headset
        // camera share one cull and sort, other views cull their own.
        CulledRecords list{records, recordCount, m_recordViewDistance};
        // The two callbacks share one list. The cull fills it and the draw reads it, and a draw
        // without a cull before it reuses the last result.
        ParticleRender::CullAndDrawViews(
                context, effect,
                [&] {
                    GpuMarker cullSection("CullParticleRecords");
                    CullRecords(context, effect, m_sortParticles != 0, list);
                },
                [&] {
                    GpuMarker drawSection("DrawParticleRecords");
                    DrawCulled(context, effect, technique, list);
                });
        // The list outlives the callbacks because several draws may read it, so its buffers are
        // returned only here, before the records they index.
        ReturnCulled(list);
    }
    ParticleRender::GiveBack(recordCount);
    ReturnRecords(records);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

BaseShader* ParticleGPUSortedPointRenderNode::BeginDrivenDraw(RenderContext* context, float alphaScale,
                                                              float velocityOutputScale,
                                                              const Core::Matrix44& billboard)
{
    // Common start of the draws that another part of the program directs. It returns null when
    // nothing can be drawn. It changes the context's world matrix without restoring it, so callers
    // create a SavedMatrices object first.
    if (!m_activeShader) m_activeShader = GetOwnShader();
    BaseShader* effect = GetActiveShader();
    if (!context || !effect || !D3D11::RenderDevice::GetInstance() || !IsDrawable()) return nullptr;
    context->m_world = m_particleBuffers->m_systemTransform;
    context->UpdateWorldMatrices();
    ObjectCompute::BindUInt(effect, "SORTINGENABLED", m_sortParticles ? 1 : 0);
    ObjectCompute::BindUInt(effect, "ALIGN360", CubeFaces::Renders360(context) ? 1 : 0);
    SetShaderParameters(context);
    // These three follow SetShaderParameters on purpose, as that call writes an identity billboard
    // matrix and would undo the one given here.
    ObjectCompute::BindFloat(effect, "PARTICLEALPHA", m_particleAlpha.GetValue() * alphaScale);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BILLBOARDTRANSFORM")) p->SetMatrix(billboard);
    ObjectCompute::BindFloat(effect, "VELOCITYOUTPUTSCALE", velocityOutputScale);
    return effect;
}

void ParticleGPUSortedPointRenderNode::EndDrivenDraw(BaseShader* effect)
{
    // The effect is shared, so a tilted billboard left behind could reach another node's sprites.
    // The pointer must be the non-null result of BeginDrivenDraw.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BILLBOARDTRANSFORM")) p->SetMatrix(Core::Matrix44());
}

void ParticleGPUSortedPointRenderNode::RenderPointsToTargets(RenderContext* context,
                                                             D3D11::RenderTarget* const* colourTargets,
                                                             uint32_t colourCount,
                                                             D3D11::RenderTarget* const* velocityTargets,
                                                             uint32_t velocityCount, bool withVelocities,
                                                             float alphaScale, float velocityOutputScale,
                                                             const Core::Matrix44& billboard)
{
    if (!context || !colourTargets || colourCount == 0) return;
    // Declared before BeginDrivenDraw so that the context's own matrices are kept; they come back
    // when this object leaves scope, on the early return too.
    const ParticleRender::SavedMatrices saved(*context);
    BaseShader* effect = BeginDrivenDraw(context, alphaScale, velocityOutputScale, billboard);
    if (!effect) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    GpuMarker section("RenderFluidParticleEmitterPoints");
    // Made once and used by both draws below. Colour and velocity thus show the same particles,
    // though DrawView culls and sorts again for each.
    D3D11::StructuredBuffer* records = GenerateRecords(context, false);
    D3D11::RawBuffer* recordCount = PointBorrowRaw();
    RenderManager* manager = context->GetRenderManager();
    if (records && recordCount) {
        records->CopyCountTo(recordCount);
        m_depthSorter.m_cellCount = DepthCellsFor(EstimateRenderedParticleCount(m_particleBuffers));
        BindBlendState(context, effect, m_blendMode);
        // A failed push draws nothing and is not popped: the pop stands inside the test so that
        // the target stack stays balanced.
        if (device->PushRenderTargets(colourTargets, colourCount, nullptr, false)) {
            DrawView(context, effect, "RenderPointsVS", records, recordCount, m_recordViewDistance,
                     m_sortParticles != 0);
            device->PopRenderTargets();
        }
        if (withVelocities && velocityTargets && velocityCount > 0 &&
            device->PushRenderTargets(velocityTargets, velocityCount, nullptr, false)) {
            // Replaces the particles' own blend state set above, which was meant for colours. The
            // velocity draw comes second, so the colour draw is not affected.
            if (D3D11::ShaderParam* p = manager ? effect->GetVariableByName("CurrentBlendState") : nullptr)
                p->SetBlendState(manager->GetBlendState(2));
            DrawView(context, effect, "RenderPointVelocities", records, recordCount, m_recordViewDistance,
                     m_sortParticles != 0);
            device->PopRenderTargets();
        }
    }
    ParticleRender::GiveBack(recordCount);
    ReturnRecords(records);
    EndDrivenDraw(effect);
}

int32_t ParticleGPUSortedPointRenderNode::VolumeSliceSpread(float particleSize)
{
    // Sizes past any volume's depth spread no further (and NaN spreads none).
    if (!(particleSize > 0.0f)) return 0;
    // Rounds up to whole slices on either side: a size of 2.5 gives 2.5 + 0.99 = 3.49, so 3, and a
    // size of 1 gives 1. The cap keeps the float within the integer's range.
    return int32_t(std::min(particleSize + 0.99f, 4096.0f));
}

void ParticleGPUSortedPointRenderNode::RenderPointsToVolume(RenderContext* context, D3D11::VolumeTexture* volume,
                                                            D3D11::VolumeTexture* velocityVolume,
                                                            bool withVelocities, float alphaScale,
                                                            float velocityOutputScale,
                                                            const Core::Matrix44& billboard)
{
    if (!context || !volume || !volume->GetRenderTarget()) return;
    // The flag is lowered when there is no velocity target, so that the technique and the number
    // of bound targets below always agree.
    withVelocities = withVelocities && velocityVolume && velocityVolume->GetRenderTarget();
    const ParticleRender::SavedMatrices saved(*context);
    BaseShader* effect = BeginDrivenDraw(context, alphaScale, velocityOutputScale, billboard);
    if (!effect) return;
    D3D11::ShaderTechnique* technique =
            effect->GetTechnique(withVelocities ? "RenderToVolumeVelocities" : "RenderToVolume");
    using DIAB = D3D11::DrawIndirectArgumentBuffer;
    DIAB* draw = PointArguments(m_drawArguments, DIAB::kDrawInstanced);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!technique || !draw || !gpu) {
        // BeginDrivenDraw has already changed the billboard matrix, so this early return has to
        // undo it as well.
        EndDrivenDraw(effect);
        return;
    }
    const Platform::Gpu::Texture3DDesc& desc = volume->GetDesc();
    ObjectCompute::BindUInt(effect, "NUMVOLUMESLICES", desc.Depth);
    GpuMarker section("RenderFluidParticleEmitterVolume");
    D3D11::StructuredBuffer* records = GenerateRecords(context, false);
    D3D11::RawBuffer* recordCount = PointBorrowRaw();
    D3D11::RenderTarget* targets[2] = {volume->GetRenderTarget(),
                                       withVelocities ? velocityVolume->GetRenderTarget() : nullptr};
    // If records are missing the push is not attempted, as the condition stops at the first false
    // part. The clean-up after the block handles null buffers and full ones alike.
    if (records && recordCount && device->PushRenderTargets(targets, withVelocities ? 2 : 1, nullptr, false)) {
        records->CopyCountTo(recordCount);
        Platform::Gpu::Viewport viewport{};
        viewport.Width = float(desc.Width);
        viewport.Height = float(desc.Height);
        viewport.MaxDepth = 1.0f;
        // The viewport covers one slice in full and is set after the push, which makes the
        // volume's targets current.
        device->GetRenderTargetStack().SetViewport(viewport);
        BindBlendState(context, effect, m_blendMode);
        ObjectCompute::Bind(effect, "PARTICLEOUTPUTBUFFER", records);
        PointBindRaw(effect, "RECORDCOUNTBUFFER", recordCount);
        const int32_t spread = VolumeSliceSpread(m_particleSize.GetValue());
        // A particle touches its own slice and the spread on both sides: a spread of 3 means
        // offsets -3 to 3, seven slices.
        ObjectCompute::BindUInt(effect, "RENDERVOLUMESLICETOTALCOUNT", uint32_t(2 * spread + 1));
        for (int32_t offset = -spread; offset <= spread; offset += kVolumeSliceBatch) {
            // The last batch may be shorter. If a batch were 4 slices, a spread of 3 would give 4
            // slices from -3 and then 3 - 1 + 1 = 3 slices from 1.
            const int32_t count = std::min(spread - offset + 1, kVolumeSliceBatch);
            if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RENDERVOLUMESLICEOFFSET")) p->SetInt(offset);
            ObjectCompute::BindUInt(effect, "RENDERVOLUMESLICECOUNT", uint32_t(count));
            // Six vertices, two triangles, for each slice of the batch: 3 slices make 18 vertices
            // an instance. The instance count comes from the record count on the GPU. Volume draws
            // use the records directly, with no cull and no sort.
            draw->GetGenerator()->GenerateDrawRaw(draw, recordCount, 0, 6 * uint32_t(count));
            if (!effect->SetTechnique(technique)) break;
            BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
            const uint32_t passes = effect->Begin();
            for (uint32_t i = 0; i < passes; ++i) {
                if (!effect->BeginPass(i)) break;
                // No vertex buffers are bound: the vertex shader builds its corners from the
                // vertex and instance numbers and fetches the record itself.
                gpu->IASetInputLayout(nullptr);
                gpu->IASetPrimitiveTopology(Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
                draw->DrawInstances();
                effect->EndPass();
            }
            effect->End();
        }
        ObjectCompute::Bind(effect, "PARTICLEOUTPUTBUFFER", nullptr);
        device->PopRenderTargets();
    }
    ParticleRender::GiveBack(recordCount);
    ReturnRecords(records);
    EndDrivenDraw(effect);
}

D3D11::StructuredBuffer* ParticleGPUSortedPointRenderNode::GenerateParticleDofSprites(RenderContext* context)
{
    if (!m_activeShader) m_activeShader = GetOwnShader();
    BaseShader* effect = GetActiveShader();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = ParticleRender::Cache();
    // The technique is looked up before anything is borrowed, since an effect may lack it. On
    // success the caller receives a borrowed buffer, which it must give back to the cache.
    if (!context || !effect || !device || !cache || !IsDrawable() || !effect->GetTechnique("GenerateDofSprites"))
        return nullptr;
    D3D11::DepthStencil* depth = ParticleRender::ReadableLayerDepth(context);
    if (!depth) return nullptr;
    const uint32_t width = depth->GetWidth(), height = depth->GetHeight();
    // Room for two sprites of 16 bytes per depth pixel: at 1920 x 1080 that is 4,147,200 sprites,
    // about 66 MB.
    D3D11::StructuredBuffer* sprites = cache->GetStructuredBuffer(width * height * 2, 16, false, true);
    // The draw writes its result to the sprite buffer. This target of the depth's size gives the
    // rasteriser an area to work on and is unlocked at the end without being read.
    D3D11::RenderTarget* scratch =
            cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!sprites || !scratch) {
        ParticleRender::GiveBack(sprites);
        if (scratch) cache->UnlockCacheEntry(cache->GetRenderTargetList(), scratch);
        return nullptr;
    }
    const ParticleRender::SavedMatrices saved(*context);
    context->m_world = m_particleBuffers->m_systemTransform;
    context->UpdateWorldMatrices();
    ObjectCompute::BindUInt(effect, "SORTINGENABLED", m_sortParticles ? 1 : 0);
    ObjectCompute::BindUInt(effect, "ALIGN360", CubeFaces::Renders360(context) ? 1 : 0);
    SetShaderParameters(context);
    GpuMarker section("GenerateParticleDofSprites");
    D3D11::StructuredBuffer* records = GenerateRecords(context, false);
    D3D11::RawBuffer* recordCount = records ? PointBorrowRaw() : nullptr;
    // Done outside the test below, so that a frame without records returns an empty list and not
    // the count of an earlier user.
    sprites->ResetCounter();
    if (records && recordCount) {
        records->CopyCountTo(recordCount);
        m_depthSorter.m_cellCount = DepthCellsFor(EstimateRenderedParticleCount(m_particleBuffers));
        ObjectCompute::Bind(effect, "RWDOFSPRITEBUFFER", sprites);
        // Bound after GenerateRecords, which clears this same semantic before it returns.
        PointBindTexture(effect, "DEPTHBUFFER", depth->GetTexture());
        // View depths from depth values: far / (far - near), -near x far / (far - near).
        const float n = context->m_nearPlane, f = context->m_farPlane;
        // With these, a view depth is y / (d - x) for a depth value d. For near 1 and far 101 x is
        // 1.01 and y is -1.01: d = 0 gives -1.01 / -1.01 = 1, and d = 1 gives -1.01 / -0.01 = 101.
        // The planes must differ.
        const float backProject[4] = {f / (f - n), -n * f / (f - n), n, f};
        PointBindFloats(effect, "CAMERABACKPROJECT", backProject, 4);
        BindBlendState(context, effect, m_blendMode);
        if (device->PushRenderTargets(&scratch, 1, nullptr, false)) {
            DrawView(context, effect, "GenerateDofSprites", records, recordCount, m_recordViewDistance,
                     m_sortParticles != 0);
            // The sprites leave the drawing stages' unordered slots, so that
            // the caller can read them.
            if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext())
                gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
            device->PopRenderTargets();
        }
        ObjectCompute::Bind(effect, "RWDOFSPRITEBUFFER", nullptr);
        PointBindTexture(effect, "DEPTHBUFFER", nullptr);
    }
    ParticleRender::GiveBack(recordCount);
    ReturnRecords(records);
    cache->UnlockCacheEntry(cache->GetRenderTargetList(), scratch);
    return sprites;
}

void ParticleGPUSortedPointRenderNode::DrawShadowMap(RenderContext* context)
{
    BaseShader* effect = GetActiveShader();
    if (!context || !effect || !m_castShadows || !IsDrawable()) return;
    // Shadow maps have just two techniques, chosen by geometry alone; lighting, depth of field and
    // pixel mode play no part. Other geometry casts nothing.
    const char* technique = m_renderGeometryType == kSinglePixelPoints ? "RenderSinglePixelPointsToShadowMap"
                            : m_renderGeometryType == kSprites       ? "RenderPointsToShadowMap"
                                                                     : nullptr;
    if (!technique) return;
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_particleBuffers->m_systemTransform;
    context->UpdateWorldMatrices();
    // Written as zero explicitly, because the main pass leaves its own values on the effect. The
    // draw below passes false for sorting to match.
    ObjectCompute::BindUInt(effect, "SORTINGENABLED", 0);
    ObjectCompute::BindUInt(effect, "ALIGN360", 0);
    SetShaderParameters(context);
    GpuMarker section("GenerateShadowRenderParticles");
    D3D11::StructuredBuffer* records = GenerateRecords(context, false);
    D3D11::RawBuffer* recordCount = PointBorrowRaw();
    if (records && recordCount) {
        records->CopyCountTo(recordCount);
        if (RenderManager* manager = context->GetRenderManager()) {
            if (D3D11::ShaderParam* p = effect->GetVariableByName("CurrentBlendState"))
                p->SetBlendState(manager->GetBlendState(2));
        }
        DrawView(context, effect, technique, records, recordCount, m_recordViewDistance, false);
    }
    ParticleRender::GiveBack(recordCount);
    ReturnRecords(records);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

void ParticleGPUSortedPointRenderNode::ReturnCulled(CulledRecords& list)
{
    // Gives back the borrowed members and leaves the records, their count and the view distances
    // alone, as these belong to the caller.
    ObjectCompute::GiveBack(list.sorted);
    ObjectCompute::GiveBack(list.cellCounts);
    ObjectCompute::GiveBack(list.culled);
    ParticleRender::GiveBack(list.culledCount);
}

void ParticleGPUSortedPointRenderNode::DrawView(RenderContext* context, BaseShader* effect, const char* technique,
                                                D3D11::StructuredBuffer* records, D3D11::RawBuffer* recordCount,
                                                D3D11::StructuredBuffer* viewDistance, bool sorting)
{
    // Culls and draws for one view with the context's current projection. The list is local, so
    // its buffers return to the cache before the call ends, and a failed cull skips the draw.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PROJECTION2")) p->SetMatrix(context->m_projection);
    CulledRecords list{records, recordCount, viewDistance};
    if (CullRecords(context, effect, sorting, list)) DrawCulled(context, effect, technique, list);
    ReturnCulled(list);
}

bool ParticleGPUSortedPointRenderNode::CullRecords(RenderContext* context, BaseShader* effect, bool sorting,
                                                   CulledRecords& list)
{
    using DIAB = D3D11::DrawIndirectArgumentBuffer;
    // The same list is filled again for another view when several views are culled, so the buffers
    // of the previous cull go back before new ones are borrowed.
    ReturnCulled(list);
    const uint32_t capacity = list.records->GetElementCount();
    DIAB* dispatch = PointArguments(m_dispatchArguments, DIAB::kDispatch);
    // Holds one four-byte index a record and has room for all of them, so the cull cannot overflow
    // it even when nothing is rejected.
    list.culled = PointBorrowCounted(capacity, 4);
    list.culledCount = PointBorrowRaw();
    if (!dispatch || !list.culled || !list.culledCount || !D3D11::RenderDevice::GetGpuContext()) {
        ReturnCulled(list);
        return false;
    }
    // The records' count stays on the GPU, so the number of groups is worked out there too, with
    // the buffer's capacity passed as the limit.
    dispatch->GetGenerator()->GenerateDispatchRaw(dispatch, list.recordCount, 0, 64, capacity);
    ObjectCompute::Bind(effect, "PARTICLEOUTPUTBUFFER", list.records);
    PointBindRaw(effect, "RECORDCOUNTBUFFER", list.recordCount);
    ObjectCompute::Bind(effect, "VIEWDISTANCEBUFFER", list.viewDistance);
    ObjectCompute::Bind(effect, "RWCULLEDINDEXBUFFER", list.culled);

    const uint32_t cells = m_depthSorter.m_cellCount;
    list.cellCounts = sorting ? PointBorrowCleared(cells) : nullptr;
    // The sorting cull keeps each entry's cell and rank in its cell; the
    // entries' sorted places follow from them once the counts are scanned.
    D3D11::StructuredBuffer* cellRanks = sorting ? ObjectCompute::Borrow(capacity, 8) : nullptr;
    // Without either buffer the cull carries on unsorted. The particles still appear, only in the
    // order in which the cull left them.
    if (sorting && (!list.cellCounts || !cellRanks)) sorting = false;
    ObjectCompute::BindUInt(effect, "SORTNUMCELLS", cells);
    ObjectCompute::Bind(effect, "RWCELLCOUNTBUFFER", list.cellCounts);
    ObjectCompute::Bind(effect, "RWCULLEDCELLRANKBUFFER", sorting ? cellRanks : nullptr);
    ParticleRender::RunIndirect(context, effect, sorting ? "CullSortParticles" : "CullParticles", dispatch);
    // The written buffers become inputs of the next steps and so must leave their write slots
    // first.
    for (const char* s : {"RWCULLEDINDEXBUFFER", "RWCELLCOUNTBUFFER", "RWCULLEDCELLRANKBUFFER"})
        ObjectCompute::Bind(effect, s, nullptr);
    // Taken after the cull has appended its entries. This count, not that of the records, sizes
    // the sorted dispatch and the draw.
    list.culled->CopyCountTo(list.culledCount);
    PointBindRaw(effect, "CULLEDCOUNTBUFFER", list.culledCount);

    if (sorting) {
        // Turns the counts per cell into places in place, so the buffer must not be read as plain
        // counts afterwards. It has to run after the cull and before entries are assigned.
        m_depthSorter.ScanCellCounts(context, list.cellCounts, cells);
        // Every place below the culled count is written once: no clear.
        D3D11::StructuredBuffer* sorted = ObjectCompute::Borrow(capacity, 4);
        // An effect that still places entries by a second count per cell.
        D3D11::StructuredBuffer* fill =
                effect->GetVariableBySemantic("RWCELLFILLBUFFER") ? PointBorrowCleared(cells) : nullptr;
        // With keys, the assignment also stores eight bytes an entry, and a further pass sorts
        // within the cells. Without them the order inside a cell is not by depth. If the borrow
        // fails, the plain path is taken.
        D3D11::StructuredBuffer* keys = m_improvedSortAccuracy ? ObjectCompute::Borrow(capacity, 8) : nullptr;
        DIAB* sortedDispatch = PointArguments(m_sortedDispatchArguments, DIAB::kDispatch);
        if (sorted && sortedDispatch) {
            sortedDispatch->GetGenerator()->GenerateDispatchRaw(sortedDispatch, list.culledCount, 0, 64, capacity);
            ObjectCompute::Bind(effect, "CULLEDINDEXBUFFER", list.culled);
            ObjectCompute::Bind(effect, "CULLEDCELLRANKBUFFER", cellRanks);
            ObjectCompute::Bind(effect, "CELLCOUNTBUFFER", list.cellCounts);
            ObjectCompute::Bind(effect, "RWCELLFILLBUFFER", fill);
            ObjectCompute::Bind(effect, "RWSORTEDINDEXBUFFER", sorted);
            ObjectCompute::Bind(effect, "RWSORTEDKEYBUFFER", keys);
            if (keys) {
                ParticleRender::RunIndirect(context, effect, "AssignSortedKeyParticles", sortedDispatch);
                // Groups of 64 cells, rounded up so that the last cells are not missed: 100 cells
                // give (100 + 63) / 64 = 2 groups.
                ParticleRender::Run(context, effect, "SortParticleCells", (cells + 63) / 64, 1);
            } else {
                ParticleRender::RunIndirect(context, effect, "AssignSortedParticles", sortedDispatch);
            }
            for (const char* s : {"RWCELLFILLBUFFER", "RWSORTEDINDEXBUFFER", "RWSORTEDKEYBUFFER", "CELLCOUNTBUFFER",
                                  "CULLEDINDEXBUFFER", "CULLEDCELLRANKBUFFER"})
                ObjectCompute::Bind(effect, s, nullptr);
            // The list now owns the sorted buffer. Clearing the local pointer stops the line after
            // the block from giving it back while the draw still needs it; if the dispatch was not
            // possible, the buffer is returned there and the draw uses the culled order.
            list.sorted = sorted;
            sorted = nullptr;
        }
        ObjectCompute::GiveBack(sorted);
        ObjectCompute::GiveBack(fill);
        ObjectCompute::GiveBack(keys);
    }
    ObjectCompute::GiveBack(cellRanks);
    for (const char* s : {"PARTICLEOUTPUTBUFFER", "VIEWDISTANCEBUFFER"}) ObjectCompute::Bind(effect, s, nullptr);
    return true;
}

void ParticleGPUSortedPointRenderNode::DrawCulled(RenderContext* context, BaseShader* effect, const char* technique,
                                                  const CulledRecords& list)
{
    using DIAB = D3D11::DrawIndirectArgumentBuffer;
    DIAB* draw = PointArguments(m_drawArguments, DIAB::kDrawInstanced);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // DrawList is null when the cull failed, and the draw is then skipped.
    if (!draw || !gpu || !list.DrawList()) return;
    const bool singlePixels = m_renderGeometryType == kSinglePixelPoints;
    // A sprite is six vertices, a single-pixel point is one; the topology chosen below has to
    // agree with this. The surviving particles' count on the GPU sets the number of instances.
    draw->GetGenerator()->GenerateDrawRaw(draw, list.culledCount, 0, singlePixels ? 1 : 6);
    ObjectCompute::Bind(effect, "PARTICLEOUTPUTBUFFER", list.records);
    PointBindRaw(effect, "RECORDCOUNTBUFFER", list.recordCount);
    PointBindRaw(effect, "CULLEDCOUNTBUFFER", list.culledCount);
    ObjectCompute::Bind(effect, "VIEWDISTANCEBUFFER", list.viewDistance);
    // The shader sees one index buffer whether or not sorting took place; it reads an index here
    // and the record behind it in the list bound above.
    ObjectCompute::Bind(effect, "CULLEDINDEXBUFFER", list.DrawList());
    if (D3D11::ShaderTechnique* t = effect->GetTechnique(technique); t && effect->SetTechnique(t)) {
        BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
        const uint32_t passes = effect->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            // A pass that fails to begin ends the loop, but End still runs, so that Begin is
            // matched.
            if (!effect->BeginPass(i)) break;
            gpu->IASetInputLayout(nullptr);
            gpu->IASetPrimitiveTopology(singlePixels ? Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST
                                                     : Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            draw->DrawInstances();
            effect->EndPass();
        }
        effect->End();
    }
    // Taken off so that the next cull or record pass can write to these buffers, or to others
    // borrowed in their place, without them still being bound for reading.
    for (const char* s : {"CULLEDINDEXBUFFER", "PARTICLEOUTPUTBUFFER", "VIEWDISTANCEBUFFER"})
        ObjectCompute::Bind(effect, s, nullptr);
}

} // namespace Tessarine::Fwd
