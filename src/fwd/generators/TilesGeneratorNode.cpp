/*
 * Works out a grid of whole-pixel tiles and hands it to a shader that paints it. Both emits take
 * the same path: BeginEmit selects the technique and may refuse, the output's size is read from
 * the slot, SetParameters turns it into a layout through ComputeLayout and feeds the shader, and a
 * quad is drawn under the node's transform. ComputeLayout depends on nothing but its arguments. A
 * volume gets the same two-dimensional layout, its depth taking no part in it.
 */
#include "fwd/generators/TilesGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_tilesParametersListed =
        Scenegraph::ListParameterTable("TilesGeneratorNode", kTilesParameters);

BaseShader* g_tilesEffect = nullptr;

// v rounded half up, as a whole number of pixels: 0 for negative values
// (and NaN), at most the largest tile side.
uint32_t Nearest(float v)
{
    // 2.5 gives 3 and 2.4 gives 2.
    const float rounded = std::floor(v + 0.5f);
    // Written as a negated test because every comparison with NaN is false, which sends NaN to 0
    // as well.
    if (!(rounded > 0.0f)) return 0;
    // The limit is tested before the cast, since converting a float beyond the range of uint32_t
    // is undefined.
    return rounded >= float(TilesGeneratorNode::kMaxTileSide) ? TilesGeneratorNode::kMaxTileSide : uint32_t(rounded);
}

void SetFloat4(BaseShader* shader, const char* semantic, const float value[4])
{
    // A semantic that the effect does not have is passed over.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(value);
}

} // namespace

TilesGeneratorNode::Layout TilesGeneratorNode::ComputeLayout(uint32_t width, uint32_t height, float sizeX,
                                                             float sizeY, float countX, float countY, bool useCount)
{
    // An empty side counts as one pixel, so the layout never comes out with zeros.
    const uint32_t side[2] = {std::max(width, 1u), std::max(height, 1u)};
    const float sizes[2] = {sizeX, sizeY};
    const float counts[2] = {countX, countY};
    Layout layout{};
    for (int a = 0; a < 2; ++a) {
        if (useCount) {
            const uint32_t n = std::max(Nearest(counts[a]), 1u);
            // The division rounds down, so more whole tiles may fit than were asked for: 30 tiles
            // on 100 pixels are 3 pixels each, and wholeTiles becomes 33 while tileCount stays 30.
            layout.tileSize[a] = side[a] / n;
            layout.tileCount[a] = n;
        } else {
            const uint32_t s = std::max(Nearest(sizes[a]), 1u);
            layout.tileSize[a] = s;
            // Rounds up so that a cut-off tile at the end counts too: 100 pixels with tiles of 16
            // give 115 / 16 = 7 tiles, of which wholeTiles counts 6.
            layout.tileCount[a] = (side[a] + s - 1) / s;
        }
        // Matters in count mode with more tiles than pixels: 16 tiles on 10 pixels give 10 / 16 =
        // 0, raised to 1. It also keeps the wholeTiles division below from dividing by zero.
        layout.tileSize[a] = std::max(layout.tileSize[a], 1u);
        layout.tileCount[a] = std::max(layout.tileCount[a], 1u);
        layout.wholeTiles[a] = side[a] / layout.tileSize[a];
    }
    return layout;
}

TilesGeneratorNode::TilesGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kTilesParameters);
}

TilesGeneratorNode::~TilesGeneratorNode()
{
    // The base must not be left with a pointer to an effect that this release may destroy.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_tilesEffect);
}

BaseShader* TilesGeneratorNode::GetClassEffect()
{
    // Without a device nothing is made and null is returned; the next emit tries again.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_tilesEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

void TilesGeneratorNode::SetParameters(uint32_t width, uint32_t height, uint32_t depth)
{
    BaseShader* shader = m_currentShader;
    // The size and count envelopes have no Feeds entry in the parameter table, so the shader gets
    // them only as this computed layout. Gap width, animation speed and blend amount go through
    // FeedParameters below.
    const Layout layout = ComputeLayout(width, height, m_tileSizeX.GetValue(), m_tileSizeY.GetValue(),
                                        m_numTilesX.GetValue(), m_numTilesY.GetValue(), m_useTileCount != 0);
    const float size[3] = {float(width), float(height), float(depth)};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("OUTPUTSIZE")) p->SetFloat3(size);
    shader->SetInt("TILESIZEX", int32_t(layout.tileSize[0]));
    shader->SetInt("TILESIZEY", int32_t(layout.tileSize[1]));
    shader->SetInt("NUMTILESX", int32_t(layout.tileCount[0]));
    shader->SetInt("NUMTILESY", int32_t(layout.tileCount[1]));
    shader->SetInt("NUMTILESX2", int32_t(layout.wholeTiles[0]));
    shader->SetInt("NUMTILESY2", int32_t(layout.wholeTiles[1]));
    FeedParameters(shader, *this, kTilesParameters);
    SetFloat4(shader, "TILESCOLOUR", m_baseColour);
    shader->SetInt("TILESHADINGMODE", m_tileShadingMode);
    SetFloat4(shader, "SECONDCOLOUR", m_secondColour);
}

void TilesGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateTiles2D");
    if (!BeginEmit(context, GetClassEffect(), "EmitTiles2D")) return;
    // The tiles are measured in the target's pixels: without one there is
    // nothing to measure.
    D3D11::RenderTarget* target = slot ? *slot : nullptr;
    if (!target) return;
    // A flat target counts as one pixel deep.
    SetParameters(target->GetWidth(), target->GetHeight(), 1);
    SetPatternAspect2D(m_currentShader, target);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void TilesGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateTiles3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitTiles3D")) return;
    D3D11::VolumeTexture* volume = slot ? *slot : nullptr;
    if (!volume) return;
    // The size comes from the volume itself, so the tiles are measured in its voxels.
    SetParameters(volume->GetDesc().Width, volume->GetDesc().Height, volume->GetDesc().Depth);
    SetPatternVolumeSize(m_currentShader, volume);
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
