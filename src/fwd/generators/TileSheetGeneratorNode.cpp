/*
 * Draws a sheet of the linked images, one per cell of a square grid. Emit2D does its own checks
 * rather than calling BeginEmit, then binds the target, clears it and draws the same quad once per
 * image, moving the viewport from cell to cell. The effect and the quad are shared between the
 * nodes, taken at the first need and released in the destructor. Child effects run last, once the
 * finished sheet is off the output stage.
 */
#include "fwd/generators/TileSheetGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_tileSheetParametersListed =
        Scenegraph::ListParameterTable("TileSheetGeneratorNode", kTileSheetParameters);

BaseShader* g_tileEffect = nullptr;
BaseGeometry* g_tileQuad = nullptr;

} // namespace

TileSheetGeneratorNode::TileSheetGeneratorNode() = default;

TileSheetGeneratorNode::~TileSheetGeneratorNode()
{
    // Cleared first, so that the base destructor does not meet a pointer to an effect whose last
    // reference may just have gone.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_tileEffect);
    ReleaseShared(m_quad, g_tileQuad);
}

BaseShader* TileSheetGeneratorNode::GetClassEffect()
{
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_tileEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

int32_t TileSheetGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The tile input comes ahead of the base's inputs, and the returned count includes it: list
    // and count must change together.
    out.PushBack(&m_tileImages);
    return 1 + BaseGeneratorNode::GetNodeInputs(out);
}

uint32_t TileSheetGeneratorNode::ColumnsFor(uint32_t images)
{
    // 4 images give 2 columns and 5 give ceil(2.236) = 3. No images give 0 columns, which the
    // caller must test before it divides.
    uint32_t columns = uint32_t(std::ceil(std::sqrt(double(images))));
    // Exact for every count the input holds; guards the rounding of sqrt.
    while (columns > 0 && (columns - 1) * (columns - 1) >= images) --columns;
    while (columns * columns < images) ++columns;
    return columns;
}

void TileSheetGeneratorNode::SetParameters(RenderContext* context)
{
    SetCommonParameters(context, m_currentShader);
    FeedParameters(m_currentShader, *this, kTileSheetParameters);
}

void TileSheetGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    // A shader that is already current is kept; the class effect is only the default.
    if (!m_currentShader) m_currentShader = GetClassEffect();
    // Time runs on even when the checks below end the emit, for instance while the node is
    // inactive.
    if (context) m_generationTime += double(context->m_deltaTime);
    // The linked generators and video nodes draw their images from now on
    // (links made after the node was set up included).
    m_tileImages.Resolve();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* target = slot ? *slot : nullptr;
    if (!context || !device || m_active.GetValue() < kActiveThreshold || !target || !m_currentShader) return;
    D3D11::ShaderTechnique* technique = m_currentShader->GetTechnique("EmitTileSheet2D");
    if (!technique) return;
    GpuMarker section("GenerateTileSheet2D");
    WorldScope world(context, GetLocalToParent());
    if (!m_currentShader->SetTechnique(technique)) return;
    SetParameters(context);
    // The returns up to here leave the render target stack as it was. Once the push has succeeded,
    // the code must reach PopRenderTargets, so no early return belongs in between.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return;
    // Cells without an image, the unused end of the grid and the pixels left over by the division
    // are not drawn, so they show this clear.
    target->Clear(0, 0, 0, 0);

    // Taken by the first emit that gets this far and kept for the node's life.
    if (!m_quad) m_quad = TakeShared(g_tileQuad, [] { return CreateQuadGeometry(false, false, false); });
    const uint32_t n = uint32_t(m_tileImages.GetNumLinks());
    const uint32_t columns = ColumnsFor(n);
    // 1000 pixels over 3 columns give cells of 333 and leave one pixel column at the right empty.
    const uint32_t tileWidth = columns > 0 ? target->GetWidth() / columns : 0;
    const uint32_t tileHeight = columns > 0 ? target->GetHeight() / columns : 0;
    // More columns than pixels leave cells of no size: nothing to draw.
    if (tileWidth > 0 && tileHeight > 0 && m_quad) {
        for (uint32_t i = 0; i < n; ++i) {
            D3D11::Texture* texture = m_tileImages.GetLinkTexture(i, context, nullptr);
            if (!texture) continue;
            // A render target's texture keeps its one level: replacing it
            // would cut it off from the target that draws it.
            if (texture->GetDesc().MipLevels == 1 && !(texture->GetDesc().BindFlags & Platform::Gpu::BIND_RENDER_TARGET))
                texture->GenerateMips(0);
            Platform::Gpu::Viewport viewport{};
            // The cell follows from the link's index, not from the number of images drawn. With 3
            // columns of 333 pixels, link 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so its left
            // edge is at 333.
            viewport.TopLeftX = float((i % columns) * tileWidth);
            viewport.TopLeftY = float((i / columns) * tileHeight);
            viewport.Width = float(tileWidth);
            viewport.Height = float(tileHeight);
            viewport.MaxDepth = 1.0f;
            device->GetRenderTargetStack().SetViewport(viewport);
            m_currentShader->SetTexture("TILEIMAGE", texture);
            m_quad->Render(context, m_currentShader);
        }
        // Otherwise the last image would still be bound as an input when its own node next draws
        // into it.
        m_currentShader->SetTexture("TILEIMAGE", nullptr);
    }
    device->PopRenderTargets();
    device->GetRenderTargetStack().Apply();
    ApplyChildEffects(slot, context);
}

} // namespace Tessarine::Fwd
