/*
 * Writes a linked image into a 2D field's velocity with one full-target draw. Render asks linked
 * video nodes for their output, and Apply2D later picks the image for the current time, feeds the
 * effect and draws over the velocity target. The effect is taken on the first Apply2D that needs
 * it and shared between instances, so every input is set again before each draw.
 */
#include "fwd/fields/FieldImageAffectorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_imageAffectorEffect = nullptr;

[[maybe_unused]] const bool g_fieldImageAffectorParametersListed =
        Scenegraph::ListParameterTable("FieldImageAffectorNode", kFieldImageAffectorParameters);

} // namespace

FieldImageAffectorNode::FieldImageAffectorNode()
{
    Scenegraph::DeclareParameters(*this, kFieldImageAffectorParameters);
}

FieldImageAffectorNode::~FieldImageAffectorNode()
{
    // Only the class effect is given back; m_shaderInUse may point at the same effect or at the
    // document's and holds no reference of its own.
    ReleaseShared(m_classEffect, g_imageAffectorEffect);
}

int32_t FieldImageAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void FieldImageAffectorNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!context) return;
    for (uint32_t i = 0; i < m_imageNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_imageNode.GetNode(i);
        // Every video node in range is asked, not just the last, because the choice of image is
        // made later in GetImageTexture.
        if (node && node->IsInRangeAt(context->m_time) && node->IsKindOf(kVideoProcessingPrime))
            if (auto* video = dynamic_cast<VideoProcessingBaseNode*>(node)) video->m_outputRequested = 1;
    }
}

D3D11::Texture* FieldImageAffectorNode::GetImageTexture(float time) const
{
    // Each link that supplies an image replaces the one before: with two image planes in range,
    // the second is used.
    D3D11::Texture* result = nullptr;
    for (uint32_t i = 0; i < m_imageNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_imageNode.GetNode(i);
        if (!node || !node->IsInRangeAt(time)) continue;
        // The kind, then the class: a node of another class whose id shares
        // a kind's factor gives no image.
        if (auto* video = Core::NodeOfKind<VideoProcessingBaseNode>(node, kVideoProcessingPrime))
            result = video->GetOutputTexture();
        else if (auto* target = Core::NodeOfKind<RenderToTextureNode>(node, kRenderToTexturePrime))
            result = target->GetOutputTexture();
        else if (auto* field = Core::NodeOfKind<FieldNode>(node, kFieldRootPrime)) {
            // A field root without an output target leaves the image of an earlier link in place.
            D3D11::RenderTarget* output = field->m_outputTarget2D;
            if (output) result = output->GetTexture();
        } else if (auto* plane = Core::NodeOfKind<ImagePlaneNode>(node, kImagePlanePrime))
            result = plane->GetTexture();
    }
    return result;
}

void FieldImageAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget**, D3D11::RenderTarget** velocity,
                                     int32_t)
{
    if (!context || !velocity || !*velocity) return;
    BaseShader* effect = FieldGridPasses::TakeEffect(m_shaderInUse, m_classEffect, g_imageAffectorEffect, kEffectName);
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique("Affect2D") : nullptr;
    // Without the technique nothing is fed or drawn, and the velocity stays as it was.
    if (!technique || !effect->SetTechnique(technique)) return;
    FeedParameters(effect, *this, kFieldImageAffectorParameters);
    D3D11::Texture* image = GetImageTexture(context->m_time);
    effect->SetTexture("IMAGETEXTURE", image ? image : m_defaultTexture);
    effect->SetInt("USEASBUMPMAP", m_useAsBumpMap);
    effect->SetInt("IMAGEBLENDMODE", m_blendMode);
    // The inverse is needed because the shader goes from field position to image position. With a
    // local scale of 0.5 the inverse scales by 2, so field position 0.5 lands on the image's edge
    // at 1 and the image covers half the field's width.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGETRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_localMatrix));
    // Modes 0 to 9 select their own entry; -1 and 12 both select entry 10. If the effect has no
    // blend-state parameter or there is no render manager, the draw still runs with the blend
    // state left as it was.
    if (D3D11::ShaderParam* p = effect->GetDrawStateParameters().m_blendState)
        if (RenderManager* manager = RenderManager::GetInstance())
            p->SetBlendState(manager->GetBlendState(BlendStateIndex(m_blendMode)));
    // The velocity target is drawn into directly, so the slot keeps its resource, and the blend
    // state decides how the image mixes with the velocity already there.
    FieldGridPasses::DrawCells2D(context, effect, GetQuad(), *velocity);
    // Cleared so that the shared effect does not hold on to a texture owned by another node.
    effect->SetTexture("IMAGETEXTURE", nullptr);
}

void FieldImageAffectorNode::Apply3D(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**, int32_t) {}

} // namespace Tessarine::Fwd
