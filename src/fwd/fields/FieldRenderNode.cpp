/*
 * Queues a blended element in Render and draws the field later, when the element's callback
 * reaches DrawField. Render clears the four resource pointers and the field matrix, so SetField2D
 * or SetField3D has to run between Render and that callback. At draw time a linked field may
 * overwrite the pointers, and ChooseTechnique turns whatever is set, together with the switches,
 * into a technique name that also settles the geometry. Nodes share the effect and the box through
 * the file's globals, but each has its own slice geometry because its vertex count is rewritten at
 * every draw.
 */
#include "fwd/fields/FieldRenderNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldEmitterNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/MultiViewDraw.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_fieldRenderEffect = nullptr;
BaseGeometry* g_fieldRenderBox = nullptr;

// The element draws itself: the generic path has no technique for it.
bool DrawFieldElement(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager,
                      int32_t, BaseShader*)
{
    // DrawField's result is dropped: the callback returns false whether or not the field was
    // drawn.
    static_cast<FieldRenderNode*>(user)->DrawField(element, context, manager);
    return false;
}

[[maybe_unused]] const bool g_fieldRenderParametersListed =
        Scenegraph::ListParameterTable("FieldRenderNode", kFieldRenderParameters);

} // namespace

FieldRenderNode::FieldRenderNode()
{
    m_fieldSource.AddAcceptedType(FieldNode::kPrime);
    Scenegraph::DeclareParameters(*this, kFieldRenderParameters);
    m_fieldMatrix.SetIdentity();
    m_sliceGeometry = new BaseGeometry();
    // Without a device the class effect and the box stay null, and Render stops at its effect test
    // unless a replacement effect has been set.
    if (D3D11::RenderDevice::GetInstance()) {
        m_classShader =
            TakeShared(g_fieldRenderEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
        m_boxGeometry = TakeShared(g_fieldRenderBox, [] { return CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f); });
    }
}

FieldRenderNode::~FieldRenderNode()
{
    // Render copies the class effect into m_shaderInUse without taking a reference, so this alias
    // is cleared before the reference behind it is released.
    if (m_shaderInUse == m_classShader) m_shaderInUse = nullptr;
    ReleaseShared(m_classShader, g_fieldRenderEffect);
    ReleaseShared(m_boxGeometry, g_fieldRenderBox);
    if (m_sliceGeometry) m_sliceGeometry->Release();
}

int32_t FieldRenderNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    const int32_t count = Node::GetNodeInputs(out);
    out.PushBack(&m_fieldSource);
    return count + 1;
}

void FieldRenderNode::SetField2D(RenderContext* context, RenderManager*, D3D11::Texture* colour,
                                 D3D11::Texture* velocity, int32_t levelSet)
{
    // The volume pointers are left as they are. If a volume is set as well, ChooseTechnique and
    // DrawField prefer it to the textures.
    m_colourTexture = colour;
    m_velocityTexture = velocity;
    m_levelSet = levelSet != 0;
    // Copies the world matrix the context holds at this moment, which DrawField later combines
    // with the node's own. With a null context the identity set by Render stays.
    if (context) m_fieldMatrix = context->m_world;
}

void FieldRenderNode::SetField3D(RenderContext* context, RenderManager*, D3D11::VolumeTexture* colour,
                                 D3D11::VolumeTexture* velocity, int32_t levelSet)
{
    m_colourVolume = colour;
    m_velocityVolume = velocity;
    m_levelSet = levelSet != 0;
    if (context) m_fieldMatrix = context->m_world;
}

void FieldRenderNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled || !sceneContext) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_shaderInUse) m_shaderInUse = m_classShader;
    // A field root hands the resources over later in the frame.
    m_colourTexture = m_velocityTexture = nullptr;
    m_colourVolume = m_velocityVolume = nullptr;
    m_fieldMatrix.SetIdentity();
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // The context already has this node's world matrix here, even when nothing gets queued. A
    // visibility of 0.01 or less counts as hidden.
    if (!m_shaderInUse || !manager || m_visible.GetValue() <= 0.01f) return;
    // What an earlier node left in the per-draw material and geometry state
    // would go with the element: the field draws with its own colour alone.
    MaterialShadingState& material = context->m_materialState;
    material.Reset();
    context->m_objectDeformContext.Reset();
    const float brightness = m_brightness.GetValue();
    material.m_colour[0] = material.m_colour[1] = material.m_colour[2] = brightness;
    material.m_colour[3] = m_alpha.GetValue();
    // The slice geometry is only what the element is queued with; DrawField picks the geometry it
    // really renders, which may be the box.
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_sliceGeometry, m_shaderInUse);
    if (!element) return;
    element->m_blended = true;
    element->m_castsShadows = false;
    element->m_node = this;
    element->m_sortPriority = m_sortBias.GetValue();
    element->m_callback = &DrawFieldElement;
    // The callback gets this node as a plain pointer, so the node must stay alive until the
    // element has been drawn.
    element->m_callbackUser = this;
}

void FieldRenderNode::TakeLinkedField(const RenderContext* context)
{
    // The loop does not stop at the first match, so the last usable link wins. It replaces all
    // four pointers, also with null: a linked field without outputs hides the one handed over by
    // SetField2D or SetField3D, and DrawField then draws nothing.
    for (uint32_t i = 0; i < m_fieldSource.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_fieldSource.GetNode(i);
        // The kind test has to pass before the cast to FieldNode below. A null context tests the
        // range at time 0.
        if (!node || !node->IsKindOf(FieldNode::kPrime) || !node->m_enabled ||
            !node->IsInRangeAt(context ? context->m_time : 0.0f))
            continue;
        const auto* field = static_cast<const FieldNode*>(node);
        m_colourTexture = field->m_outputTarget2D ? field->m_outputTarget2D->GetTexture() : nullptr;
        m_colourVolume = field->m_outputVolume;
        m_velocityTexture = field->m_velocityTarget2D ? field->m_velocityTarget2D->GetTexture() : nullptr;
        m_velocityVolume = field->m_velocityVolume;
    }
}

const char* FieldRenderNode::ChooseTechnique() const
{
    // A volume is looked at first, so a 2D texture set beside it has no influence on the choice.
    if (m_colourVolume) {
        // Ray marching has no velocity or level-set view: those draw as slices.
        if (m_showVelocities) return "RenderFieldVelocities3D";
        if (m_levelSet) return "RenderLevelSet3D";
        // Any format other than four half-float channels counts as density: an R16_FLOAT volume
        // with m_raymarch set gives "RaymarchDensityField3D".
        if (m_colourVolume->GetDesc().Format != Platform::Gpu::FORMAT_R16G16B16A16_FLOAT)
            return m_raymarch ? "RaymarchDensityField3D" : "RenderDensityField3D";
        return m_raymarch ? "RaymarchField3D" : "RenderField3D";
    }
    // The stack is tested before velocities and level set, so with m_volumetric on and 16 slices
    // those two switches have no effect. A single slice falls through to the flat techniques.
    if (m_volumetric && m_numSlices > 1) return "RenderFieldVolumetric";
    if (m_showVelocities) return "RenderFieldVelocities2D";
    if (m_levelSet) return "RenderFieldLevelSet2D";
    return "RenderField2D";
}

bool FieldRenderNode::DrawField(EffectRenderElement*, RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = m_shaderInUse;
    if (!effect || !context) return false;
    TakeLinkedField(context);
    if (!m_colourVolume && !m_colourTexture) return false;

    // With the identity matrix left by Render this is just the node's world matrix.
    context->m_world = m_worldMatrix * m_fieldMatrix;
    context->UpdateWorldMatrices();
    effect->SetInt("VELOCITYTOALPHA", m_velocityToAlpha);
    FeedParameters(effect, *this, kFieldRenderParameters);
    effect->SetTexture("COLOUR2DTEXTURE", m_colourTexture);
    effect->SetTexture("VELOCITY2DTEXTURE", m_velocityTexture);
    // The same volume is bound under both names, whichever technique follows. For a 2D field this
    // binds null and so clears a volume from an earlier draw.
    for (const char* semantic : {"COLOUR3DTEXTURE", "DENSITY3DTEXTURE"})
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetVolumeTexture(m_colourVolume);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("VELOCITY3DTEXTURE")) p->SetVolumeTexture(m_velocityVolume);

    const char* techniqueName = ChooseTechnique();
    int32_t slices = 1;
    BaseGeometry* geometry = m_sliceGeometry;
    if (m_colourVolume) {
        const auto& desc = m_colourVolume->GetDesc();
        // A volume gets as many slices as its longest side has cells and ignores m_numSlices: 64 x
        // 128 x 32 gives 128. The 1u keeps the count above zero.
        slices = int32_t(std::max({desc.Width, desc.Height, desc.Depth, 1u}));
        // Names starting with "Raymarch" have 'a' as second letter and those starting with
        // "Render" have 'e'. A new technique name must keep to this, or it is drawn with the wrong
        // geometry.
        if (techniqueName[1] == 'a') geometry = m_boxGeometry; // "Raymarch..."
    } else if (m_volumetric && m_numSlices > 1) {
        // A setting of 5000 is drawn with 1024 slices.
        slices = std::clamp(m_numSlices, 1, kMaxSlices);
    }
    effect->SetInt("NUMSLICES", slices);
    m_slicesDrawn = slices;
    // Each slice is a quad of two triangles, so 16 slices make 96 vertices and 32 primitives.
    m_sliceGeometry->m_vertexCount = uint32_t(6 * slices);
    m_sliceGeometry->m_primitiveCount = uint32_t(2 * slices);

    D3D11::ShaderTechnique* technique = effect->GetTechnique(techniqueName);
    // Tested before the depth copy, so this exit has no borrowed target to give back. It also
    // rules out a null box matching a null geometry in the comparison below.
    if (!geometry || !technique) return false;
    const bool raymarching = geometry == m_boxGeometry;
    // The copy draws with this same effect and a technique of its own, so it has to come before
    // the field's technique is set.
    D3D11::RenderTarget* sceneDepth = raymarching ? CopySceneDepth(context, effect) : nullptr;
    effect->SetTexture("SCENEDEPTHCOPY", sceneDepth ? sceneDepth->GetTexture() : nullptr);
    // A missing depth copy does not stop the draw; the shader is only told that there is none.
    effect->SetInt("HASSCENEDEPTH", sceneDepth ? 1 : 0);
    if (!effect->SetTechnique(technique)) {
        ReturnFieldTarget(sceneDepth);
        return false;
    }
    if (manager) {
        // The standard draw states first: they would set the blend from the material.
        manager->BindDrawStates(effect, *context);
        // Without a manager the field is still drawn, with whatever blend state the effect already
        // has.
        if (D3D11::ShaderParam* blend = effect->GetVariableByName("CurrentBlendState"))
            blend->SetBlendState(manager->GetBlendState(FieldEmitterNode::BlendStateIndex(m_blendMode)));
    }
    // Each view of a multi-view layer draws the field through its own
    // projection into its own cell.
    ForEachView(context, [&] { geometry->Render(context, effect); });
    effect->SetTexture("SCENEDEPTHCOPY", nullptr);
    ReturnFieldTarget(sceneDepth);
    return true;
}

D3D11::RenderTarget* FieldRenderNode::CopySceneDepth(RenderContext* context, BaseShader* effect)
{
    RenderLayer* layer = context ? context->m_currentRenderLayer : nullptr;
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    D3D11::Texture* source = depth ? depth->GetTexture() : nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!source || !device || !effect) return nullptr;
    // The sample count decides both the copy technique and the semantic the depth is bound to,
    // since a multisampled texture needs its own shader resource type.
    const bool multisampled = depth->GetSampleCount() > 1;
    const char* techniqueName = multisampled ? "CopySceneDepthMS" : "CopySceneDepth";
    // An effect without the copy technique yields null, and the ray march then runs without scene
    // depth.
    if (!effect->GetTechnique(techniqueName)) return nullptr;
    D3D11::RenderTarget* copy =
        BorrowFieldTarget(int32_t(depth->GetWidth()), int32_t(depth->GetHeight()), Platform::Gpu::FORMAT_R32_FLOAT);
    if (!copy) return nullptr;
    if (multisampled) effect->SetMultisampleTexture("LAYERDEPTHTEXTUREMS", source);
    else effect->SetTexture("LAYERDEPTHTEXTURE", source);
    bool copied = false;
    if (device->PushRenderTargets(&copy, 1, nullptr, false)) {
        copied = effect->DrawFullScreen(techniqueName);
        device->PopRenderTargets();
    }
    // The layer's depth goes back to being only a depth target.
    effect->SetTexture("LAYERDEPTHTEXTURE", nullptr);
    effect->SetMultisampleTexture("LAYERDEPTHTEXTUREMS", nullptr);
    // ReturnFieldTarget also nulls copy, so a failed push or draw makes the function return null.
    if (!copied) ReturnFieldTarget(copy);
    return copy;
}

} // namespace Tessarine::Fwd
