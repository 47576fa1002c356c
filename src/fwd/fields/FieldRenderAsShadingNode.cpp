/*
 * Blends a field's colour over surfaces that are already rendered, in two stages. Render forgets
 * the previous field, notes the current layer and queues a job on the G-buffer pass; the job later
 * calls ApplyShading, which resolves the field and the object mask and draws a quad into the
 * layer's composition buffer. Since Render clears the field pointers, a parent's SetField2D or
 * SetField3D has to come between Render and the job to have effect. A linked field is looked up
 * only when the job runs, and so replaces the parent's.
 */
#include "fwd/fields/FieldRenderAsShadingNode.h"

#include "core/math/Colour.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldPassDraws.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

namespace Tessarine::Fwd {

using namespace FluidPass;

namespace {

BaseShader* g_renderAsShadingEffect = nullptr;
BaseGeometry* g_renderAsShadingQuad = nullptr;

// Semantics the effect does not declare are skipped, so a replacement shader may leave out
// textures it has no use for.
void SetShadingTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

[[maybe_unused]] const bool g_fieldRenderAsShadingParametersListed =
        Scenegraph::ListParameterTable("FieldRenderAsShadingNode", kFieldRenderAsShadingParameters);

} // namespace

void FieldRenderAsShadingRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The pointer is null once the node has been destroyed, which turns a job still queued into a
    // no-op.
    if (m_node) m_node->ApplyShading(context, manager);
}

FieldRenderAsShadingNode::FieldRenderAsShadingNode()
    : m_job(new FieldRenderAsShadingRenderJob(this)), m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    m_fieldSource.AddAcceptedType(FieldNode::kPrime);
    m_affectedObjects.AddAcceptedType(Scenegraph::Node::kPrime);
    Scenegraph::DeclareParameters(*this, kFieldRenderAsShadingParameters);
}

FieldRenderAsShadingNode::~FieldRenderAsShadingNode()
{
    // The job is reference counted and a pass may still hold it, so the back pointer is cut before
    // the node goes.
    if (m_job) m_job->m_node = nullptr;
    ReleaseShared(m_classShader, g_renderAsShadingEffect);
    ReleaseShared(m_quad, g_renderAsShadingQuad);
}

int32_t FieldRenderAsShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t base = FieldBaseRenderNode::GetNodeInputs(out);
    out.PushBack(&m_affectedObjects);
    out.PushBack(&m_fieldSource);
    return base + 2;
}

// The quad and class effect are taken even when a replacement shader is set: ApplyShading refuses
// to draw without the quad, and the class effect is ready if the replacement is removed. Without a
// device both stay null and the next call tries again.
BaseShader* FieldRenderAsShadingNode::Effect()
{
    // The shared effect and quad come with the first use on a device.
    if (!m_quad && D3D11::RenderDevice::GetInstance())
        m_quad = TakeShared(g_renderAsShadingQuad, [] { return CreateQuadGeometry(false, false, false); });
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader = TakeShared(g_renderAsShadingEffect,
                                   [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_shaderInUse ? m_shaderInUse : m_classShader;
}

int32_t FieldRenderAsShadingNode::BlendStateIndex(int32_t mode)
{
    // The unsigned cast catches both ends with one comparison: -1 turns into a huge number and
    // gives 10, 11 gives 10, and 3 stays 3.
    return uint32_t(mode) > uint32_t(kMaxBlendMode) ? kMaxBlendMode : mode;
}

// Leaves the volume pointers alone and relies on Render having cleared them. ApplyShading chooses
// its technique by those pointers, while m_is2D decides which outline DrawInViewport shows.
void FieldRenderAsShadingNode::SetField2D(RenderContext*, RenderManager*, D3D11::Texture* colour,
                                          D3D11::Texture* velocity, int32_t)
{
    m_colourTexture = colour;
    m_velocityTexture = velocity;
    m_is2D = true;
}

void FieldRenderAsShadingNode::SetField3D(RenderContext*, RenderManager*, D3D11::VolumeTexture* colour,
                                          D3D11::VolumeTexture* velocity, int32_t)
{
    m_colourVolume = colour;
    m_velocityVolume = velocity;
    m_is2D = false;
}

void FieldRenderAsShadingNode::Render(Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context) return;
    BaseShader* effect = Effect();
    m_colourTexture = nullptr;
    m_velocityTexture = nullptr;
    m_colourVolume = nullptr;
    m_velocityVolume = nullptr;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // Kept because the job runs later, when the context may have moved on to another layer.
    m_renderLayer = context->m_currentRenderLayer;
    // "Visible" works as a switch, not a fade: at 0.01 or below no job is queued, and above that
    // the value is not fed to the shader.
    if (!effect || !manager || !m_job || m_visible.GetValue() <= 0.01f) return;
    if (RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass)) gbuffer->AddPostRenderJob(m_job.Get());
}

void FieldRenderAsShadingNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext || !D3D11::RenderDevice::GetInstance()) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
    // Arguments are read before Draw runs, so a drawer that has no box lines yet gets one call
    // with null first, and the lines are looked up afresh for the real draw.
    if (!m_boundsDrawer->m_boxLines) m_boundsDrawer->Draw(context, nullptr, m_worldMatrix, white);
    m_boundsDrawer->Draw(context, m_is2D ? m_boundsDrawer->m_squareLines : m_boundsDrawer->m_boxLines, m_worldMatrix,
                         white);
}

void FieldRenderAsShadingNode::TakeLinkedField(const RenderContext* context)
{
    const float time = context ? context->m_time : 0.0f;
    for (uint32_t i = 0; i < m_fieldSource.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_fieldSource.GetNode(i);
        // The kind test has to precede the static_cast below. A link that is disabled or out of
        // its time range is passed over, leaving the parent's field in place.
        if (!node || !node->IsKindOf(FieldNode::kPrime) || !node->m_enabled || !node->IsInRangeAt(time)) continue;
        auto* field = static_cast<FieldNode*>(node);
        // All four pointers are replaced together, nulls included, so a linked field without
        // output hides the parent's field instead of mixing with it.
        m_colourTexture = field->m_outputTarget2D ? field->m_outputTarget2D->GetTexture() : nullptr;
        m_colourVolume = field->m_outputVolume;
        m_velocityTexture = field->m_velocityTarget2D ? field->m_velocityTarget2D->GetTexture() : nullptr;
        m_velocityVolume = field->m_velocityVolume;
        if (field->m_outputTarget2D) m_is2D = true;
    }
}

ObjectIndexMask FieldRenderAsShadingNode::BuildObjectMask(RenderContext* context, RenderManager* manager) const
{
    if (m_affectedObjects.GetNumLinks() == 0 || !context || !context->m_currentRenderLayer || !manager)
        return ObjectIndexMask::All();
    return BuildObjectIndexMask(m_affectedObjects, *manager, false);
}

bool FieldRenderAsShadingNode::ApplyShading(RenderContext* context, RenderManager* manager)
{
    // Called before the checks because it also creates m_quad, which the next line tests.
    BaseShader* effect = Effect();
    if (!effect || !context || !manager || !m_quad || manager->GetRenderLayerCount() < 1) return false;
    // Layer 0 stands in when Render saw no current layer; the count check above makes sure there
    // is one to ask for.
    RenderLayer* layer = m_renderLayer ? m_renderLayer : manager->GetRenderLayer(0);
    D3D11::RenderTarget* composition = layer ? layer->GetCompositionBuffer() : nullptr;
    if (!composition) return false;

    TakeLinkedField(context);
    const ObjectIndexMask mask = BuildObjectMask(context, manager);
    // An empty mask means that objects are linked but none has an index to shade, unlike having no
    // links, which selects everything.
    if (mask.IsEmpty() || (!m_colourVolume && !m_colourTexture)) return false;
    // The volume wins if a field supplies both kinds of output.
    const bool volume = m_colourVolume != nullptr;
    const char* technique = volume ? "ApplyShading3D" : "ApplyShading2D";
    // Tested before anything is set, so a replacement shader without the technique is left
    // untouched.
    if (!effect->GetTechnique(technique)) return false;

    if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
        blend->SetBlendState(manager->GetBlendState(BlendStateIndex(m_blendMode)));
    SetInt(effect, "VELOCITYTOALPHA", m_velocityToAlpha);
    FeedParameters(effect, *this, kFieldRenderAsShadingParameters);
    // A volume 64 slices deep passes 64, a 2D field 1.
    SetFloat(effect, "NUMSLICES", volume ? float(m_colourVolume->GetDesc().Depth) : 1.0f);
    // All four textures are set each time, null for the kind not in use, so the shared effect
    // cannot sample what another node left behind.
    SetShadingTexture(effect, "COLOUR2DTEXTURE", m_colourTexture);
    SetShadingTexture(effect, "VELOCITY2DTEXTURE", m_velocityTexture);
    SetVolume(effect, "COLOUR3DTEXTURE", m_colourVolume);
    SetVolume(effect, "VELOCITY3DTEXTURE", m_velocityVolume);
    SetInt(effect, "USEFIELDALPHAS", m_useFieldAlphas);
    // The mask goes up in two halves of 16 bytes. The second starts four words in, which continues
    // exactly where the first ends as long as a word has 4 bytes.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("AFFECTINGOBJECTMASK")) p->SetRawValue(mask.m_words, 16);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("AFFECTINGOBJECTMASKHIGH"))
        p->SetRawValue(mask.m_words + 4, 16);
    SetInt(effect, "USEWORLDSPACEPOSITIONBUFFER", layer->m_worldPositionTarget ? 1 : 0);

    // The context is shared with whatever runs next, so its world matrix is restored below. Keep
    // early returns out of the stretch between: a failed Select only makes drawn false and still
    // reaches the cleanup.
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    layer->BindGBufferTextures(context, effect);
    const bool drawn = Select(effect, technique) && DrawInto(effect, m_quad, context, composition);
    // The field's resources are not owned here, so the effect must not keep pointers to them after
    // the draw. Direct3D 11 also does not allow a resource to be read by a shader while it is
    // bound for writing, as a later field pass may need.
    for (const char* semantic : {"COLOUR2DTEXTURE", "VELOCITY2DTEXTURE"}) SetShadingTexture(effect, semantic, nullptr);
    SetVolume(effect, "COLOUR3DTEXTURE", nullptr);
    SetVolume(effect, "VELOCITY3DTEXTURE", nullptr);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
    return drawn;
}

} // namespace Tessarine::Fwd
