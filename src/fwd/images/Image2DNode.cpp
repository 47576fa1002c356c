/*
 * Puts a picture on the screen by queuing a shared quad with a material state built from the
 * node's envelopes and inputs. Render resolves the inputs, picks each texture, works out UVs and
 * colour, and adds an element that DrawImage2D later draws. The order matters: the aspect matrix
 * needs the final picture, and the alpha steps follow the colour correction. The shared effect and
 * quad are taken in the constructor or retried at each render until both exist. Another node can
 * also take the picture through InputImage, with its placement in view space.
 */
#include "fwd/images/Image2DNode.h"

#include "core/renderer/Video.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/images/ImageRules.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Found by all nodes of this type through TakeShared; each node keeps its own reference in
// m_defaultEffect and m_quadGeometry and gives it back in its destructor.
BaseShader* g_image2DEffect = nullptr;
BaseGeometry* g_image2DQuad = nullptr;

// Blend codes whose colour is premultiplied by "Alpha": screen and
// premultiplied blending.
bool PremultipliesByAlpha(int32_t blendCode)
{
    return blendCode == 7 || blendCode == 9;
}

// The quad has vertex streams: it draws through its input layout with the
// element's technique and the draw states of its material state.
bool DrawImage2D(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager, int32_t,
                 BaseShader* effect)
{
    auto* node = static_cast<Image2DNode*>(user);
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique(element->m_techniqueName.c_str()) : nullptr;
    if (!node || !element->m_geometry || !technique || !effect->SetTechnique(technique)) return false;
    if (manager) manager->BindDrawStates(effect, *context);
    // Tells the effect whether a transparency texture is bound, as alpha images are optional. An
    // effect without this semantic still draws; the value is simply not set. It has to be set
    // before the geometry is rendered.
    const bool alphaImage = context->m_materialState.m_textures[MaterialShadingState::kTransparencyTexture] != nullptr;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ALPHAIMAGEENABLED")) p->SetInt(alphaImage ? 1 : 0);
    const_cast<BaseGeometry*>(element->m_geometry)->Render(context, effect);
    return false;
}

// Swaps a counted raw pointer. The new object is referenced before the old one is released, so
// setting the object already held cannot drop its count to zero in between. Null just releases.
template <class T> void Hold(T*& member, T* value)
{
    if (value) value->AddRef();
    if (member) member->Release();
    member = value;
}

} // namespace

Image2DNode::Image2DNode()
{
    // An inherited member, so it is set in the body and not in an initialiser list. Zero selects
    // the unfiltered remap technique in Render.
    m_uvRemapFiltering = 0;
    // The two kinds ApplyColourCorrection knows how to handle; a further kind needs a branch there
    // as well.
    m_colourCorrection.AddAcceptedType(kColourCorrectionPrime);
    m_colourCorrection.AddAcceptedType(ColourRampNode::kPrime);
    TakeSharedResources();
}

Image2DNode::~Image2DNode()
{
    // The default effect and quad go back against their globals, whereas m_effect and the two
    // textures are plain references of this node.
    ReleaseShared(m_quadGeometry, g_image2DQuad);
    ReleaseShared(m_defaultEffect, g_image2DEffect);
    Hold<BaseShader>(m_effect, nullptr);
    Hold<D3D11::Texture>(m_ownAlphaTexture, nullptr);
    Hold<D3D11::Texture>(m_ownRemapTexture, nullptr);
}

bool Image2DNode::TakeSharedResources()
{
    // The usual case after the first success, which keeps the call cheap enough for every Render.
    // If just one of the two could be made, the next call tries the other again.
    if (m_defaultEffect && m_quadGeometry) return true;
    if (!D3D11::RenderDevice::GetInstance()) return false;
    if (!m_defaultEffect)
        m_defaultEffect =
            TakeShared(g_image2DEffect, [] { return BaseShader::CreateFromEmbedded("Image2DShader.fx").Detach(); });
    if (!m_quadGeometry) m_quadGeometry = TakeShared(g_image2DQuad, [] { return CreateQuadGeometry(true, true, true); });
    return m_defaultEffect && m_quadGeometry;
}

int32_t Image2DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Core::NodeInput* input : {static_cast<Core::NodeInput*>(&m_videoNode), static_cast<Core::NodeInput*>(&m_alphaImage),
                                   static_cast<Core::NodeInput*>(&m_uvRemapImage),
                                   static_cast<Core::NodeInput*>(&m_colourCorrection)})
        out.PushBack(input);
    // Goes straight to Node's version, past the image plane's, so the four inputs pushed above,
    // three of them inherited, are the ones counted here.
    return 4 + Node::GetNodeInputs(out);
}

int32_t Image2DNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    // Node's envelopes come first, so the colour channels start at index base. The count is taken
    // from the array, so an envelope added to it is counted too.
    const int32_t base = Node::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_colourChannels[0], &m_colourChannels[1], &m_colourChannels[2], &m_colourChannels[3], &m_colour,
        &m_alpha,     &m_alphaSortBias, &m_frame,      &m_uvOffsetX,   &m_uvOffsetY, &m_uvScaleX,
        &m_uvScaleY,  &m_frameRate,     &m_frameOffset, &m_loopEndFrame, &m_cropLeft, &m_cropRight,
        &m_cropTop,   &m_cropBottom};
    for (Scenegraph::Envelope* e : own) out.PushBack(e);
    return base + int32_t(std::size(own));
}

void Image2DNode::SetEffect(BaseShader* effect)
{
    Hold(m_effect, effect);
}

void Image2DNode::SetOwnAlphaTexture(D3D11::Texture* texture)
{
    Hold(m_ownAlphaTexture, texture);
}

void Image2DNode::SetOwnRemapTexture(D3D11::Texture* texture)
{
    Hold(m_ownRemapTexture, texture);
}

D3D11::Texture* Image2DNode::InputImage(const RenderContext* context, Core::Matrix44* transform)
{
    D3D11::Texture* texture = GetTexture();
    // The transform is written only when there is a picture, so a caller must not read it after a
    // null result.
    if (texture && transform) *transform = GetScreenTransform(context);
    return texture;
}

Core::Matrix44 Image2DNode::GetScreenTransform(const RenderContext* context) const
{
    if (!context) return m_worldMatrix;
    Core::Matrix44 inverseView, scale;
    inverseView.SetInverse(context->m_view, false, nullptr);
    // The diagonal of the projection is undone so that the clip-space quad has its size in view
    // space: a P[0][0] of 2 gives an X scale of 0.5. A zero entry falls back to 1 instead of
    // dividing by zero.
    const float px = context->m_projection.m[0][0], py = context->m_projection.m[1][1];
    scale.SetScale(px != 0.0f ? 1.0f / px : 1.0f, py != 0.0f ? 1.0f / py : 1.0f, 1.0f);
    return inverseView * m_worldMatrix * scale;
}

void Image2DNode::ApplyColourCorrection(const RenderContext* context, float* colour, Core::Matrix44& matrix)
{
    matrix.SetIdentity();
    const float alpha = m_alpha.GetValue();
    for (uint32_t i = 0; i < m_colourCorrection.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_colourCorrection.GetNode(i);
        // Disabled links are passed over, and so are those outside their time range when a context
        // supplies the time.
        if (!node || !node->m_enabled || (context && !node->IsInRangeAt(context->m_time))) continue;
        if (node->IsKindOf(kColourCorrectionPrime)) {
            // Links A and then B give A x B, so reordering the links can change the result.
            // Matrices and colour are kept apart: a ramp leaves the matrix gathered so far alone,
            // and of several ramps the last one sets the colour.
            matrix = matrix * static_cast<Scenegraph::ColourCorrectModifierNode*>(node)->m_colourMatrix;
        } else if (node->IsKindOf(ColourRampNode::kPrime)) {
            static_cast<ColourRampNode*>(node)->GetColourAtTime(context, colour);
            colour[3] *= alpha;
        }
    }
}

void Image2DNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    // Comes before any GetTexture call on these inputs below.
    for (ImageNodeInput* input : {&m_videoNode, &m_alphaImage, &m_uvRemapImage}) input->Resolve();
    TakeSharedResources();
    BaseShader* effect = m_effect ? m_effect : m_defaultEffect;
    D3D11::Texture* picture = GetOwnTexture() ? GetOwnTexture() : DefaultTexture();
    if (!effect || !context->m_drawEnabled || !picture || !manager || !m_quadGeometry) return;
    // Clears what an earlier node left in the shared context; the fields set below rely on this
    // for the ones they do not touch.
    context->m_materialState.Reset();

    const float localTime = std::max(m_localTime, 0.0f);
    const float frameRate = m_frameRate.GetValue(), frameOffset = m_frameOffset.GetValue();
    if (Core::Video* movie = GetImageSource()) {
        // The frame wanted is rate x time + offset: at 25 frames a second, after 2 seconds with an
        // offset of 10, it is frame 60. The texture is asked for after the frame is set.
        movie->SetFrame(frameRate * localTime + frameOffset, frameRate, context->m_deltaTime, true);
        SetOwnTexture(dynamic_cast<D3D11::Texture*>(movie->GetTexture()));
        if (GetOwnTexture()) picture = GetOwnTexture();
    }
    // For the alpha image, the picture and the remap image alike, a linked input wins over the
    // node's own texture. Alpha and remap may both stay null.
    D3D11::Texture* alpha = m_alphaImage.GetTexture();
    if (!alpha) alpha = m_ownAlphaTexture;
    D3D11::Texture* video = m_videoNode.GetTexture();
    D3D11::Texture* image = video ? video : picture;
    D3D11::Texture* remap = m_uvRemapImage.GetTexture();
    if (!remap) remap = m_ownRemapTexture;

    // Unlike the image plane's, the user offset is not scaled by the page.
    ImageRules::UVTransform uv;
    if (m_textureAnimationPage != 0)
        uv = ImageRules::AnimationPageTransform(frameRate, localTime, frameOffset, m_framesX, m_framesY,
                                                m_loopEndFrame.GetValue());
    // Scale and offset are independent here: with a page scale of 0.25 a "UV Offset X" of 0.5
    // still adds the full 0.5.
    uv.m_scale[0] *= m_uvScaleX.GetValue();
    uv.m_scale[1] *= m_uvScaleY.GetValue();
    uv.m_offset[0] += m_uvOffsetX.GetValue();
    uv.m_offset[1] += m_uvOffsetY.GetValue();

    Core::Matrix44 aspect;
    // Uses the image actually drawn, so a linked one brings its own aspect. The aspect matrix
    // stands on the left and so acts in the quad's own axes, before the node's rotation.
    GetAspectScaleMatrix(aspect, image);
    context->m_world = aspect * m_worldMatrix;
    context->UpdateWorldMatrices();

    MaterialShadingState& m = context->m_materialState;
    for (int c = 0; c < 4; ++c) m.m_colour[c] = m_colourChannels[c].GetValue();
    m.m_textures[MaterialShadingState::kColourTexture] = image;
    m.m_textureNodes[MaterialShadingState::kColourTexture] = &m_videoNode;
    // Needs the channels loaded above, as a ramp overwrites them in place while the matrix goes to
    // its own field.
    ApplyColourCorrection(context, m.m_colour, m.m_colourCorrection);
    const float alphaValue = m_alpha.GetValue();
    m.m_textures[MaterialShadingState::kTransparencyTexture] = alpha;
    m.m_textureNodes[MaterialShadingState::kTransparencyTexture] = &m_alphaImage;
    m.m_colour[3] *= alphaValue;
    m.m_blendIndex = m_blendMode;
    // Has to follow the colour correction, since a ramp would otherwise overwrite the product.
    // With "Alpha" 0.5 a red of 0.8 becomes 0.4 for these two blend codes; for others the RGB
    // stays as it is.
    if (PremultipliesByAlpha(m_blendMode))
        for (int c = 0; c < 3; ++c) m.m_colour[c] *= alphaValue;
    m.m_textures[MaterialShadingState::kUVRemapTexture] = remap;
    m.m_textureNodes[MaterialShadingState::kUVRemapTexture] = &m_uvRemapImage;
    m.m_mappingType = 0;
    std::copy(uv.m_scale, uv.m_scale + 2, m.m_uvScale);
    std::copy(uv.m_offset, uv.m_offset + 2, m.m_uvOffset);
    const float crop[4] = {m_cropLeft.GetValue(), m_cropRight.GetValue(), m_cropTop.GetValue(),
                           m_cropBottom.GetValue()};
    std::copy(crop, crop + 4, m.m_uvCrop);

    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, effect)) {
        element->m_blended = true;
        element->m_node = this;
        element->m_sortPriority = m_alphaSortBias.GetValue();
        // The quad lies in clip space: no frustum to cull it by, no shadow.
        element->m_frustumCull = false;
        element->m_castsShadows = false;
        // Filtering matters only with a remap texture; without one the plain technique is used
        // whatever the setting.
        element->m_techniqueName = !remap ? "Alpha" : (m_uvRemapFiltering != 0 ? "AlphaUvRemap" : "AlphaUvRemapNoFilter");
        element->m_callback = &DrawImage2D;
        element->m_callbackUser = this;
    }
    // Advances even when no element was added, but not after the early returns above.
    context->m_objectIndex += 1;
}

} // namespace Tessarine::Fwd
