/*
 * Draws a filled 2D shape, held as triangles by m_tessellator, as a mask into an image or a
 * volume, and draws overlay lines. UploadFill copies the triangles to the GPU, or leaves them
 * pending until PrepareFill retries at the next emit. Emit2D first renders the fill into a
 * borrowed mask target and then blends that mask into the slot with the base's quad; Emit3D draws
 * the fill straight into the slices. For lines, BeginLines has to succeed before DrawLineSegments,
 * which draws with the technique selected there.
 */
#include "fwd/generators/BaseMaskGeneratorNode.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VertexBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// One effect for all mask generators: GetClassEffect takes a reference and the destructor returns
// it.
BaseShader* g_maskEffect = nullptr;

namespace Gpu = Platform::Gpu;

// Two floats per vertex and nothing else. The stride of 8 is the same 8 that the buffer sizes and
// memory copies below multiply by, so a change of format has to reach all of them.
VertexStreamDesc PositionStream()
{
    VertexStreamDesc desc;
    desc.m_element.SemanticName = "POSITION";
    desc.m_element.SemanticIndex = 0;
    desc.m_element.Format = Gpu::FORMAT_R32G32_FLOAT;
    desc.m_element.AlignedByteOffset = 0;
    desc.m_stride = 8;
    return desc;
}

// A dynamic vertex buffer of the size, or null.
D3D11::VertexBuffer* MakeDynamicVertices(uint32_t bytes)
{
    // The Ref frees the buffer when Create fails; on success Detach passes the reference to the
    // caller, who has to release it.
    Core::Ref<D3D11::VertexBuffer> buffer(new D3D11::VertexBuffer());
    if (!buffer->Create(bytes, true, nullptr)) return nullptr;
    return buffer.Detach();
}

// Room for the count with 1024 elements of headroom.
uint32_t WithHeadroom(uint32_t count)
{
    // The result is larger than the count in each case: 1000 gives 1024, 1024 gives 2048 and 2500
    // gives 3072.
    return count / 1024 * 1024 + 1024;
}

void SetFloat2(BaseShader* shader, const char* semantic, float x, float y)
{
    const float value[4] = {x, y, 0.0f, 0.0f};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat2(value);
}

void SetFloat3(BaseShader* shader, const char* semantic, float x, float y, float z)
{
    const float value[4] = {x, y, z, 0.0f};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat3(value);
}

} // namespace

BaseMaskGeneratorNode::BaseMaskGeneratorNode() = default;

BaseMaskGeneratorNode::~BaseMaskGeneratorNode()
{
    ReleaseFill();
    if (m_overlayGeometry) m_overlayGeometry->Release();
    m_overlayGeometry = nullptr;
    // The base destructor runs after this one, so the pointer must not outlive the reference
    // dropped below. A document's shader is not touched.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_maskEffect);
}

BaseShader* BaseMaskGeneratorNode::GetClassEffect()
{
    // Returns null before a device exists and tries again on a later call, so callers test the
    // result each time.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_maskEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

bool BaseMaskGeneratorNode::PrepareFill(bool)
{
    // A failed upload stays pending and is tried again at the next draw, with the buffer choice
    // UploadFill was given.
    if (m_uploadPending) m_uploadPending = !UploadNow(m_keepBuffers);
    // False for an empty shape as well as for a missing one, and both emits then leave the target
    // untouched.
    return m_fillGeometry && m_fillGeometry->m_primitiveCount > 0;
}

void BaseMaskGeneratorNode::ReleaseFill()
{
    if (m_fillGeometry) m_fillGeometry->Release();
    m_fillGeometry = nullptr;
}

void BaseMaskGeneratorNode::UploadFill(bool keepBuffers)
{
    // A document is read before the device exists: the triangles wait on
    // the CPU until the first draw.
    m_uploadPending = true;
    // Remembered because the upload may happen later, in PrepareFill, which has no such argument
    // from the caller.
    m_keepBuffers = keepBuffers;
    if (D3D11::RenderDevice::GetInstance()) m_uploadPending = !UploadNow(keepBuffers);
}

// Copies the tessellator's vertices and triangles into the fill geometry. With keepBuffers the
// existing buffers are reused while they are large enough, otherwise they are made anew at the
// exact size. False means the buffers could not be made and leaves the upload pending.
bool BaseMaskGeneratorNode::UploadNow(bool keepBuffers)
{
    const uint32_t vertexCount = uint32_t(m_tessellator.m_vertices.GetCount());
    const uint32_t triangleCount = uint32_t(m_tessellator.m_triangles.GetCount());
    const bool empty = vertexCount == 0 || triangleCount == 0;
    if (!keepBuffers) ReleaseFill();
    if (empty) {
        // The kept buffers stay for the next shape, but zero counts make PrepareFill report
        // nothing to draw. The return value is true because no upload is outstanding.
        if (m_fillGeometry) m_fillGeometry->m_primitiveCount = m_fillGeometry->m_vertexCount = 0;
        return true;
    }
    if (m_fillGeometry) {
        // A vertex takes 8 bytes and a triangle 12, three indices of 4 bytes each: 100 vertices
        // and 50 triangles need 800 and 600 bytes. If either buffer is too small, both are
        // replaced.
        const bool fits = m_fillGeometry->m_streams.GetCount() > 0 && m_fillGeometry->m_indexBuffer &&
                          m_fillGeometry->m_streams[0].m_buffer->GetSize() >= vertexCount * 8 &&
                          m_fillGeometry->m_indexBuffer->GetSize() >= triangleCount * 12;
        if (!fits) ReleaseFill();
    }
    if (!m_fillGeometry) {
        // Headroom is added only for buffers that are to be reused, so a shape that grows a little
        // does not force new ones: 1500 vertices get room for 2048, or 16384 bytes.
        const uint32_t vertexRoom = keepBuffers ? WithHeadroom(vertexCount) : vertexCount;
        const uint32_t triangleRoom = keepBuffers ? WithHeadroom(triangleCount) : triangleCount;
        Core::Ref<D3D11::VertexBuffer> vertices(MakeDynamicVertices(vertexRoom * 8));
        Core::Ref<D3D11::IndexBuffer> indices(new D3D11::IndexBuffer());
        if (!vertices || !indices->Create(triangleRoom * 12, true, nullptr, false)) return false;
        Core::Ref<BaseGeometry> geometry(new BaseGeometry());
        geometry->AddVertexStream(vertices.Get(), PositionStream());
        geometry->SetIndexBuffer(indices.Get());
        geometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        m_fillGeometry = geometry.Detach();
    }
    auto* vertexBuffer = m_fillGeometry->m_streams[0].m_buffer;
    if (void* target = vertexBuffer->Lock()) {
        std::memcpy(target, m_tessellator.m_vertices.GetItems(), size_t(vertexCount) * 8);
        vertexBuffer->Unlock();
    }
    if (void* target = m_fillGeometry->m_indexBuffer->Lock()) {
        std::memcpy(target, m_tessellator.m_triangles.GetItems(), size_t(triangleCount) * 12);
        m_fillGeometry->m_indexBuffer->Unlock();
    }
    // The counts are those of the shape and not of the buffers, so the unused headroom is not
    // drawn.
    m_fillGeometry->m_vertexCount = vertexCount;
    m_fillGeometry->m_primitiveCount = triangleCount;
    return true;
}

void BaseMaskGeneratorNode::SetDrawParameters(RenderContext* context)
{
    // Needs a current shader; both emits test for one before they get here.
    SetCommonParameters(context, m_currentShader);
    if (D3D11::ShaderParam* p = m_currentShader->GetVariableBySemantic("DRAWCOLOUR")) p->SetFloat4(m_baseColour);
    // Keeps the envelope within 0 to 1, so a value of 1.5 blends like 1.
    m_currentShader->SetFloat("BLENDAMOUNT", std::clamp(m_blendAmount.GetValue(), 0.0f, 1.0f));
}

// Works in two passes with two techniques of the same effect, so it does the steps of BeginEmit
// itself. RenderMask draws the triangles into a temporary one-channel target, and
// EmitFreehandMask2D then reads that target while the quad is drawn into the slot.
void BaseMaskGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    if (!m_currentShader) m_currentShader = GetClassEffect();
    if (context) m_generationTime += double(context->m_deltaTime);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!context || !device || m_active.GetValue() < kActiveThreshold || !m_currentShader) return;
    if (!PrepareFill(false)) return;
    GpuMarker section("GenerateFreehandMask2D");
    D3D11::ShaderTechnique* renderMask = m_currentShader->GetTechnique("RenderMask");
    D3D11::ShaderTechnique* emit = m_currentShader->GetTechnique("EmitFreehandMask2D");
    if (!renderMask || !emit) return;
    // Replaces the world matrix that Generate has set with the one relative to the parent, and
    // puts the former back at the end of the method.
    WorldScope world(context, GetLocalToParent());
    SetDrawParameters(context);

    D3D11::RenderTarget* target = slot ? *slot : nullptr;
    uint32_t width = 0, height = 0;
    if (target) {
        width = target->GetWidth();
        height = target->GetHeight();
    } else {
        // Sizes below 5 give 4 before ClampSize is reached, so -1 becomes 4 here, where ClampSize
        // alone would make it 8192.
        width = m_width < 5 ? 4u : ClampSize(m_width);
        height = m_height < 5 ? 4u : ClampSize(m_height);
    }
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    // Borrowed until the unlock at the end of the method. A return added in between would have to
    // unlock it first.
    D3D11::RenderTarget* mask =
        cache ? cache->GetRenderTarget(int32_t(width), int32_t(height), Gpu::FORMAT_R16_FLOAT, 1) : nullptr;
    if (!mask) return;
    mask->Clear(0, 0, 0, 0);
    if (m_currentShader->SetTechnique(renderMask) && device->PushRenderTargets(&mask, 1, nullptr, false)) {
        SetFloat3(m_currentShader, "INVGRIDSIZE", 1.0f / float(width), 1.0f / float(height), 0.0f);
        m_currentShader->SetInt("NUMPASSES", kMaskPasses);
        // The instance count and NUMPASSES have to agree, since the effect is told the number of
        // passes that are drawn here.
        m_fillGeometry->DrawInstanced(context, m_currentShader, nullptr, kMaskPasses);
        device->PopRenderTargets();
    }
    if (m_currentShader->SetTechnique(emit)) {
        m_currentShader->SetTexture("RENDEREDMASKTEXTURE", mask->GetTexture());
        // Only the generator's own output starts empty; a target handed in
        // (a video chain's image, a field's slice) keeps what it holds.
        if (target && target == GetOutputTarget()) target->Clear(0, 0, 0, 0);
        // Also runs the child effects, which may replace the target in the slot, so the local
        // target pointer should not be used after this call.
        DrawQuad2D(context, slot);
        // The mask goes back to the cache next and may be drawn into by another user, so the
        // effect must not keep it as an input.
        m_currentShader->SetTexture("RENDEREDMASKTEXTURE", nullptr);
    }
    cache->UnlockRenderTarget(mask);
}

void BaseMaskGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    if (!m_currentShader) m_currentShader = GetClassEffect();
    if (context) m_generationTime += double(context->m_deltaTime);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::VolumeTexture* volume = slot ? *slot : nullptr;
    if (!context || !device || m_active.GetValue() < kActiveThreshold || !m_currentShader) return;
    if (!PrepareFill(true)) return;
    GpuMarker section("GenerateFreehandMask3D");
    D3D11::ShaderTechnique* technique = m_currentShader->GetTechnique("EmitFreehandMask3D");
    if (!technique || !volume || !volume->GetRenderTargetView()) return;
    WorldScope world(context, GetLocalToParent());
    if (!m_currentShader->SetTechnique(technique)) return;
    SetDrawParameters(context);
    const auto& desc = volume->GetDesc();
    // The lower bound of 1 avoids a division by zero. A 256 x 256 x 64 volume gives 0.00390625
    // twice and 0.015625.
    SetFloat3(m_currentShader, "INVGRIDSIZE", 1.0f / float(std::max(desc.Width, 1u)),
              1.0f / float(std::max(desc.Height, 1u)), 1.0f / float(std::max(desc.Depth, 1u)));
    Core::Ref<D3D11::RenderTarget> view(new D3D11::RenderTarget());
    if (!view->Create(volume->GetRenderTargetView(), desc)) return;
    // Cleared in every case, unlike a target handed to Emit2D, so the volume's earlier content is
    // lost.
    view->Clear(0, 0, 0, 0);
    D3D11::RenderTarget* target = view.Get();
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    Gpu::Viewport viewport{};
    viewport.Width = float(desc.Width);
    viewport.Height = float(desc.Height);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    // One instance of the whole fill per slice, with no intermediate mask: 64 slices draw the
    // triangles 64 times.
    m_fillGeometry->DrawInstanced(context, m_currentShader, nullptr, desc.Depth);
    device->PopRenderTargets();
}

// Selects the line technique and sets its scale and offset. Active is not consulted, so lines can
// be drawn for a mask that is faded out. On false the caller should not go on to draw segments.
bool BaseMaskGeneratorNode::BeginLines(RenderContext* context, float scaleX, float scaleY, float x, float y)
{
    if (!m_currentShader) m_currentShader = GetClassEffect();
    if (!context || !m_currentShader) return false;
    D3D11::ShaderTechnique* technique = m_currentShader->GetTechnique("DrawLines");
    if (!technique || !m_currentShader->SetTechnique(technique)) return false;
    SetFloat2(m_currentShader, "LINESCALE", scaleX, scaleY);
    SetFloat2(m_currentShader, "LINEPOSITION", x, y);
    return true;
}

void BaseMaskGeneratorNode::DrawLineSegments(RenderContext* context, const Core::Vector2* vertices,
                                             uint32_t vertexCount)
{
    // Made at the first use and kept until the destructor, with room for one part of
    // kOverlayVertices points.
    if (!m_overlayGeometry) {
        Core::Ref<D3D11::VertexBuffer> buffer(MakeDynamicVertices(kOverlayVertices * 8));
        if (!buffer) return;
        m_overlayGeometry = new BaseGeometry();
        m_overlayGeometry->AddVertexStream(buffer.Get(), PositionStream());
        m_overlayGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_LINELIST;
    }
    auto* buffer = m_overlayGeometry->m_streams[0].m_buffer;
    // Whole segments only: every part starts on a segment's first point.
    for (uint32_t first = 0; first + 1 < vertexCount; first += kOverlayVertices) {
        // Clearing the lowest bit drops a point without a partner: 7 remaining points give 6,
        // which are 3 segments. The parts start on a first point only as long as kOverlayVertices
        // is even.
        const uint32_t count = std::min(kOverlayVertices, vertexCount - first) & ~1u;
        // The same buffer is refilled for each part and drawn before the next one is written. If
        // it cannot be locked, the remaining parts are not drawn.
        void* target = buffer->Lock();
        if (!target) return;
        std::memcpy(target, vertices + first, size_t(count) * 8);
        buffer->Unlock();
        m_overlayGeometry->m_vertexCount = count;
        m_overlayGeometry->m_primitiveCount = count / 2;
        // Counts the parts whose draw succeeded, not the segments.
        if (m_overlayGeometry->Render(context, m_currentShader)) ++m_overlayDraws;
    }
}

} // namespace Tessarine::Fwd
