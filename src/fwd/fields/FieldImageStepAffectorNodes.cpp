/*
 * Runs a shader step repeatedly over a 2D field layer, each pass reading the current targets and
 * drawing into newly borrowed ones that then take their place. BeginPasses does the shared start,
 * and each Apply2D owns its own loop. The reaction-diffusion class swaps the colour and a private
 * state target together, while the derivative feedback class swaps the velocity and only reads the
 * colour. Both count their passes across updates until ReleaseFrameResources sets the counter
 * back.
 */
#include "fwd/fields/FieldImageStepAffectorNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

BaseShader* g_reactionDiffusionEffect = nullptr;
BaseShader* g_derivativeFeedbackEffect = nullptr;

// The comparison is between addresses, not text, so callers must pass a class's own kEffectName
// constant. Anything that is not the reaction-diffusion pointer selects the derivative feedback
// global.
BaseShader** ImageStepGlobalOf(const char* effectName)
{
    return effectName == FieldReactionDiffusionAffectorNode::kEffectName ? &g_reactionDiffusionEffect
                                                                         : &g_derivativeFeedbackEffect;
}

[[maybe_unused]] const bool g_fieldImageStepAffectorParametersListed =
        Scenegraph::ListParameterTable("FieldImageStepAffectorNode", kFieldImageStepAffectorParameters);
// The two affectors feed the shared table into effects of their own.
[[maybe_unused]] const bool g_reactionDiffusionEffectListed =
        Scenegraph::ListParameterEffect<FieldReactionDiffusionAffectorNode>("FieldReactionDiffusionAffectorNode");
[[maybe_unused]] const bool g_derivativeFeedbackEffectListed =
        Scenegraph::ListParameterEffect<FieldDerivativeFeedbackAffectorNode>("FieldDerivativeFeedbackAffectorNode");

} // namespace

FieldImageStepAffectorNode::FieldImageStepAffectorNode(const char* effectName)
    : m_effectName(effectName), m_classGlobal(ImageStepGlobalOf(effectName))
{
    Scenegraph::NameParameters(*this, kFieldImageStepAffectorParameters);
}

FieldImageStepAffectorNode::~FieldImageStepAffectorNode()
{
    // m_shaderInUse may be an alias of the class effect. It is cleared before that reference is
    // given up, while an effect set from outside is left alone.
    if (m_shaderInUse == m_classShader) m_shaderInUse = nullptr;
    ReleaseShared(m_classShader, *m_classGlobal);
}

int32_t FieldImageStepAffectorNode::ClampIterations(int32_t iterations)
{
    // Read as unsigned, a negative count becomes huge: -1 turns into 4294967295 and is cut to 64,
    // while 5 stays 5.
    const uint32_t count = uint32_t(iterations);
    if (count == 0) return 1;
    return count > uint32_t(kMaxIterations) ? kMaxIterations : int32_t(count);
}

BaseShader* FieldImageStepAffectorNode::BeginPasses(D3D11::RenderTarget** colour)
{
    if (!colour || !*colour) return nullptr;
    if (!m_shaderInUse) {
        // The class effect is made at the first pass, because it needs a render device. Without
        // one the pointer stays null and a later call tries again.
        if (!m_classShader && D3D11::RenderDevice::GetInstance()) {
            const char* name = m_effectName;
            m_classShader =
                    TakeShared(*m_classGlobal, [name] { return BaseShader::CreateFromEmbedded(name).Detach(); });
        }
        m_shaderInUse = m_classShader;
    }
    // The clamped count is written back to the member, so the loops in Apply2D can rely on at
    // least one pass.
    m_iterations = ClampIterations(m_iterations);
    BaseShader* effect = m_shaderInUse;
    if (!effect || !Select(effect, "Affect2D")) return nullptr;
    FeedParameters(effect, *this, kFieldImageStepAffectorParameters);
    return effect;
}

// ---- reaction-diffusion

FieldReactionDiffusionAffectorNode::FieldReactionDiffusionAffectorNode() : FieldImageStepAffectorNode(kEffectName) {}

FieldReactionDiffusionAffectorNode::~FieldReactionDiffusionAffectorNode() { ReturnTarget(m_reactionState); }

int32_t FieldReactionDiffusionAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_parameterImage);
    return 1 + FieldImageStepAffectorNode::GetNodeInputs(out);
}

void FieldReactionDiffusionAffectorNode::ReleaseFrameResources()
{
    FieldImageStepAffectorNode::ReleaseFrameResources();
    // The state must go when the time range is left, since the next pass would otherwise continue
    // from the old reaction.
    ReturnTarget(m_reactionState);
    // Reset together with the state, so COUNTER tells the shader how many passes the current state
    // has seen.
    m_iterationCounter = 0;
}

void FieldReactionDiffusionAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour,
                                                 D3D11::RenderTarget**, int32_t)
{
    BaseShader* effect = BeginPasses(colour);
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    if (!quad || !context) return;
    for (int32_t pass = 0; pass < m_iterations; ++pass) {
        D3D11::Texture* parameters = m_parameterImage.GetTexture();
        effect->SetTexture("COLOURTARGET", (*colour)->GetTexture());
        SetTarget(effect, "BLURREDCOLOURTARGET", m_reactionState);
        SetInt(effect, "COUNTER", m_iterationCounter);
        effect->SetTexture("PARAMETERBUFFER", parameters);
        SetInt(effect, "HASPARAMETERBUFFER", parameters ? 1 : 0);
        // Both outputs are separate targets because Direct3D 11 cannot read and draw to the same
        // texture in one pass. The old colour and state stay readable until the draw is done.
        D3D11::RenderTarget* nextColour = BorrowTargetLike(*colour);
        D3D11::RenderTarget* nextState =
                BorrowTarget((*colour)->GetWidth(), (*colour)->GetHeight(), Gpu::FORMAT_R32G32_FLOAT);
        D3D11::RenderTarget* targets[2] = {nextColour, nextState};
        // If a borrow or the push fails, both new targets go back and the loop ends. The colour
        // and state of the last finished pass remain valid.
        if (!nextColour || !nextState || !PushTargets(targets, 2)) {
            ReturnTarget(nextColour);
            ReturnTarget(nextState);
            break;
        }
        quad->Render(context, effect);
        Pop();
        // The inputs are unbound before their targets are returned, as a returned target may be
        // borrowed again as an output.
        SetTarget(effect, "BLURREDCOLOURTARGET", nullptr);
        effect->SetTexture("COLOURTARGET", nullptr);
        ReturnTarget(*colour);
        *colour = nextColour;
        ReturnTarget(m_reactionState);
        // The state has to move on with the colour in the same pass, since the next pass, perhaps
        // in the next frame, reads both.
        m_reactionState = nextState;
        ++m_iterationCounter;
    }
    effect->SetTexture("PARAMETERBUFFER", nullptr);
}

// ---- derivative feedback

FieldDerivativeFeedbackAffectorNode::FieldDerivativeFeedbackAffectorNode() : FieldImageStepAffectorNode(kEffectName) {}

void FieldDerivativeFeedbackAffectorNode::ReleaseFrameResources()
{
    FieldImageStepAffectorNode::ReleaseFrameResources();
    m_iterationCounter = 0;
}

void FieldDerivativeFeedbackAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour,
                                                  D3D11::RenderTarget** velocity, int32_t)
{
    BaseShader* effect = BeginPasses(colour);
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    // The velocity is the output here, so unlike the reaction-diffusion step this one needs both
    // targets.
    if (!quad || !context || !velocity || !*velocity) return;
    for (int32_t pass = 0; pass < m_iterations; ++pass) {
        effect->SetTexture("COLOURTARGET", (*colour)->GetTexture());
        SetTarget(effect, "VELOCITYTARGET", *velocity);
        D3D11::RenderTarget* next = BorrowTargetLike(*velocity);
        if (!next || !PushTargets(&next, 1)) {
            ReturnTarget(next);
            break;
        }
        quad->Render(context, effect);
        Pop();
        // The old velocity is unbound before it is returned, because the next pass may borrow the
        // same target to draw into.
        SetTarget(effect, "VELOCITYTARGET", nullptr);
        ReturnTarget(*velocity);
        *velocity = next;
        ++m_iterationCounter;
    }
    // The colour is not swapped in this loop, so one unbinding after the last pass is enough.
    effect->SetTexture("COLOURTARGET", nullptr);
}

} // namespace Tessarine::Fwd
