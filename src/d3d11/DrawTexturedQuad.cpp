/*
 * Draws quads and rectangles with one effect whose techniques select the variant. The draw methods
 * share a pattern: return if there is no shader, write the effect parameters by semantic, then
 * call Draw with a technique name. The parameters have to come first, because the passes are
 * applied and drawn inside Draw. Their values live in the effect, so what one method sets stays
 * until another call replaces it.
 */
#include "d3d11/DrawTexturedQuad.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "core/math/Vector2.h"
#include "core/math/Vector4.h"
#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/EffectDraw.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kDrawTexturedQuadSource = "DrawTexturedQuad";

} // namespace

DrawTexturedQuad::DrawTexturedQuad()
{
    AddDeviceListener(this);
}

DrawTexturedQuad::~DrawTexturedQuad()
{
    RemoveDeviceListener(this);
    if (m_shader) m_shader->Release();
}

bool DrawTexturedQuad::Create()
{
    if (m_shader) {
        TESS_LOG(1, kDrawTexturedQuadSource, "") << "DrawTexturedQuad already created.";
        return false;
    }
    // Null when no such file is embedded. The draw methods then return at once, and a further
    // Create tries again.
    m_shader = CompileEffect("DrawTexturedQuadShader", "DrawTexturedQuad.fx");
    return true;
}

void DrawTexturedQuad::SetQuadPlacement(const Core::Vector2& scale, const Core::Vector2& offset,
                                        const Core::Colour& border)
{
    // m_shader is used without a check, so callers test it first. The address of x stands for two
    // floats, which relies on y following x in Core::Vector2. A semantic the effect does not have
    // is skipped.
    if (ShaderParam* p = m_shader->GetParamBySemantic("SCALE")) p->SetFloat2(&scale.x);
    if (ShaderParam* p = m_shader->GetParamBySemantic("OFFSET")) p->SetFloat2(&offset.x);
    if (ShaderParam* p = m_shader->GetParamBySemantic("BORDERCOLOUR")) p->SetColour(border);
}

void DrawTexturedQuad::Draw(const char* technique)
{
    // The stream count is 0 because the six vertices, two triangles, carry no vertex data. The
    // number of passes drawn is dropped.
    DrawTechnique(kDrawTexturedQuadSource, m_shader, technique, nullptr, 0, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, 6);
}

void DrawTexturedQuad::DrawQuad(Texture* texture, const Core::Vector2& scale, const Core::Vector2& offset,
                                bool linear, const Core::Colour& border)
{
    if (!m_shader) return;
    if (ShaderParam* p = m_shader->GetParamBySemantic("TEXTUREMAP")) p->SetTexture(texture);
    SetQuadPlacement(scale, offset, border);
    // Filtering is chosen through the technique; no sampler state is set here.
    Draw(linear ? "RenderQuadLinear" : "RenderQuadPoint");
}

void DrawTexturedQuad::DrawQuadTransformed(Texture* texture, const Core::Matrix44& transform,
                                           const Core::Colour& tint, int, const Core::Colour& border)
{
    if (!m_shader) return;
    if (ShaderParam* p = m_shader->GetParamBySemantic("TEXTUREMAP")) p->SetTexture(texture);
    if (ShaderParam* p = m_shader->GetParamBySemantic("TRANSFORM")) p->SetMatrix(transform);
    if (ShaderParam* p = m_shader->GetParamBySemantic("QUADCOLOUR")) p->SetColour(tint);
    // The matrix takes the place of scale and offset, so SetQuadPlacement is not used and the
    // border is set directly.
    if (ShaderParam* p = m_shader->GetParamBySemantic("BORDERCOLOUR")) p->SetColour(border);
    Draw("RenderQuadTransformPoint");
}

void DrawTexturedQuad::DrawSourceRect(Texture* texture, const Core::Vector4& sourceRect,
                                      const Core::Vector4& destinationRect, int)
{
    if (!m_shader) return;
    if (ShaderParam* p = m_shader->GetParamBySemantic("TEXTUREMAP")) p->SetTexture(texture);
    if (ShaderParam* p = m_shader->GetParamBySemantic("SOURCERECT")) p->SetFloat4(sourceRect);
    if (ShaderParam* p = m_shader->GetParamBySemantic("DESTRECT")) p->SetFloat4(destinationRect);
    Draw("RenderRectPoint");
}

void DrawTexturedQuad::ClearAlpha(const Core::Vector2& scale, const Core::Vector2& offset, const Core::Colour& border)
{
    if (!m_shader) return;
    SetQuadPlacement(scale, offset, border);
    Draw("RenderClearAlphaQuad");
}

void DrawTexturedQuad::DrawUntexturedQuad(const Core::Vector2& scale, const Core::Vector2& offset,
                                          const Core::Colour& colour)
{
    if (!m_shader) return;
    // The fill colour travels in the BORDERCOLOUR parameter, as it does in DrawUntexturedRect, and
    // no texture is set.
    SetQuadPlacement(scale, offset, colour);
    Draw("RenderUntexturedQuadBlend");
}

void DrawTexturedQuad::DrawUntexturedRect(const Core::Vector4& destinationRect, const Core::Colour& colour)
{
    if (!m_shader) return;
    if (ShaderParam* p = m_shader->GetParamBySemantic("DESTRECT")) p->SetFloat4(destinationRect);
    if (ShaderParam* p = m_shader->GetParamBySemantic("BORDERCOLOUR")) p->SetColour(colour);
    Draw("RenderRectUntextured");
}

} // namespace Tessarine::D3D11
