/*
 * Draws the image into a new target from three inputs: the image itself, a blurred quarter-size
 * copy and a brightness and contrast matrix. ProcessColourBuffer builds the copy with m_vision,
 * binds everything and draws. The half-size and quarter-size targets are borrowed, so each path
 * that obtains one must give it back.
 */
#include "fwd/postfx/LocalContrastPostProcessNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_localContrastPostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("LocalContrastPostProcessNode", kLocalContrastPostProcessNodeParameters);

BaseShader* g_localContrastEffect = nullptr;
constexpr int32_t kLocalContrastPyramidMode = 0;
constexpr int32_t kLocalContrastSmoothings = 3;

} // namespace

LocalContrastPostProcessNode::LocalContrastPostProcessNode()
    : m_ownEffect(g_localContrastEffect, kEffectName), m_vision(std::make_unique<VisionProcessingUtils>())
{
    Scenegraph::DeclareParameters(*this, kLocalContrastPostProcessNodeParameters);
    m_ownEffect.Acquire();
}

LocalContrastPostProcessNode::~LocalContrastPostProcessNode()
{
    // The base destructor runs after m_ownEffect has gone and must not find its effect here.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void LocalContrastPostProcessNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // An inactive effect skips the base class's work altogether. ProcessColourBuffer tests again,
    // so a direct call also leaves the image alone.
    if (IsEffectActive()) BasePostProcessNode::Render(context, manager);
}

void LocalContrastPostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    // An effect that is already set is kept; the class's own one just fills the gap.
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    if (!m_shader) return;
    ApplyToLayer(context, manager);
}

void LocalContrastPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache) return;
    // (b x colour - 0.5) x k + 0.5 for row vectors.
    const float b = m_brightness.GetValue(), k = m_contrast.GetValue();
    Core::Matrix44 matrix;
    matrix.SetIdentity();
    // Brightness 1.2 and contrast 1.5 give a scale of 1.8 and an offset of -0.25, so 0.5 becomes
    // 0.65. With both at 1 the matrix is the identity.
    matrix.m[0][0] = matrix.m[1][1] = matrix.m[2][2] = b * k;
    // With row vectors the offset belongs in the last row; in the last column it would not be
    // added to the colour.
    matrix.m[3][0] = matrix.m[3][1] = matrix.m[3][2] = 0.5f - 0.5f * k;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("HSVMATRIX")) p->SetMatrix(matrix);
    effect->SetTexture("COLOURBUFFER", colourBuffer->GetTexture());
    FeedParameters(effect, *this, kLocalContrastPostProcessNodeParameters);
    D3D11::RenderTarget* half = m_vision->PyrDownsample(colourBuffer->GetTexture(), context, kLocalContrastPyramidMode);
    if (!half) return;
    // Halves the half-size result again: 1920 x 1080 becomes 960 x 540, then 480 x 270.
    D3D11::RenderTarget* quarter = m_vision->PyrDownsample(half->GetTexture(), context, kLocalContrastPyramidMode);
    if (!quarter) {
        // The first target is already borrowed at this point and would otherwise not be returned.
        PostEffectPasses::GiveBack(half);
        return;
    }
    // Smoothing at quarter size reaches about four times as far in image pixels as the same filter
    // at full size, and working in place needs no further target here.
    for (int32_t i = 0; i < kLocalContrastSmoothings; ++i) m_vision->SmoothInPlace(quarter, context);
    effect->SetTexture("BLURREDCOLOURBUFFER", quarter->GetTexture());
    BindBlendParameters(effect);
    DrawIntoNewTarget(effect, kTechnique, colourBuffer, context);
    // Both inputs are unbound before the borrowed targets go back, so the effect keeps no hold on
    // textures the cache may hand out again.
    effect->SetTexture("COLOURBUFFER", nullptr);
    effect->SetTexture("BLURREDCOLOURBUFFER", nullptr);
    PostEffectPasses::GiveBack(half);
    PostEffectPasses::GiveBack(quarter);
}

} // namespace Tessarine::Fwd
