/*
 * Turns the nodes linked to an image input into textures, along with the matrix that maps each
 * picture. YieldOf decides what texture a node of a given kind gives, and the lookups differ in
 * how they walk the links: GetTexture stops at the first answer, GetTextureAndTransform lets a
 * later texture replace an earlier one, and the link functions ask a single index. Resolve and
 * RequestMipMaps return nothing; they leave a request on the linked nodes or make them build mip
 * maps. Where a lookup is given a context, nodes out of range at its time are skipped as well as
 * disabled ones.
 */
#include "fwd/images/ImageNodeInput.h"

#include "d3d11/RenderTarget.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/video/VideoProcessingBaseNode.h"
#include "fwd/video/VideoRefineMaskSegmentationNode.h"

namespace Tessarine::Fwd {

namespace {

// A null context leaves the time range untested, so an enabled node then counts as usable at any
// time.
bool Usable(const Scenegraph::BaseNode* node, const RenderContext* context)
{
    return node && node->m_enabled && (!context || node->IsInRangeAt(context->m_time));
}

// An image-plane or 2D-image node answers for the whole input.
bool AnswersFinally(const Scenegraph::BaseNode* node)
{
    return node->IsKindOf(ImageNodeInput::kImagePlanePrime) || node->IsKindOf(ImageNodeInput::kImage2DPrime);
}

} // namespace

ImageNodeInput::ImageNodeInput(const char* name, int32_t maxLinks) : Scenegraph::NodeInput(name, maxLinks)
{
    for (uint32_t prime : {kColourRampPrime, kColourTextureRampPrime, kImagePlanePrime, kVideoProcessingPrime,
                           kRenderToTexturePrime, kFieldPrime, kGeneratorPrime})
        AddAcceptedType(prime);
}

// Nodes of other kinds, disabled nodes and video nodes without a kept output are passed over, and
// the walk goes on to the links after them.
void ImageNodeInput::RequestMipMaps()
{
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(VideoProcessingBaseNode::kTypeId)) continue;
        auto* video = static_cast<VideoProcessingBaseNode*>(node);
        if (video->HasKeptOutput()) video->BuildMipMappedOutput();
    }
}

// Doesn't look at the enabled flag or the time range; callers test those first. The order of the
// kind tests matters, because the first match decides both the texture and the matrix.
D3D11::Texture* ImageNodeInput::YieldOf(Scenegraph::BaseNode* node, Core::Matrix44* transform,
                                        const RenderContext* context)
{
    // Set before any return, so the caller has a defined matrix even for a null node or one that
    // yields no texture.
    if (transform) transform->SetIdentity();
    if (!node) return nullptr;
    D3D11::Texture* texture = nullptr;
    // Ramps are sampled along their row as they are: no transform.
    if (node->IsKindOf(ColourRampNode::kPrime)) {
        auto* ramp = static_cast<ColourRampNode*>(node);
        // The qualified name calls the base class's Update without virtual dispatch. It runs
        // before the texture is read.
        ramp->ColourRampTexture::Update();
        return ramp->GetRampTexture();
    }
    if (node->IsKindOf(ColourTextureRampNode::kPrime)) return static_cast<ColourTextureRampNode*>(node)->GetRampTexture();
    if (node->IsKindOf(Image2DNode::kTypeId)) {
        auto* image = static_cast<Image2DNode*>(node);
        texture = image->GetTexture();
        // A 2D image is placed by its screen transform, not by the world matrix that the kinds
        // further down use.
        if (texture && transform) *transform = image->GetScreenTransform(context);
        return texture;
    }
    if (node->IsKindOf(RenderToTextureNode::kTypeId))
        texture = static_cast<RenderToTextureNode*>(node)->GetOutputTexture();
    else if (node->IsKindOf(VideoProcessingBaseNode::kTypeId))
        texture = static_cast<VideoProcessingBaseNode*>(node)->GetOutputTexture();
    else if (node->IsKindOf(ImagePlaneNode::kTypeId))
        texture = static_cast<ImagePlaneNode*>(node)->GetTexture();
    else if (BaseGeneratorNode* generator = BaseGeneratorNode::FromNode(node))
        return GeneratorYield(generator);
    else if (node->IsKindOf(kFieldPrime))
        return FieldYield(static_cast<FieldNode*>(node));
    // Generators and fields have returned by now, so they keep the identity. A node without a
    // texture keeps it too.
    if (texture && transform) *transform = node->m_worldMatrix;
    return texture;
}

// A field's image is its 2D output copy (a 3D field has none), mapped with
// no transform.
D3D11::Texture* ImageNodeInput::FieldYield(const FieldNode* field)
{
    return field->m_outputTarget2D ? field->m_outputTarget2D->GetTexture() : nullptr;
}

// A generator's image maps with no transform (identity).
D3D11::Texture* ImageNodeInput::GeneratorYield(BaseGeneratorNode* generator)
{
    return generator->GetOutputTexture();
}

// Marks the linked nodes whose output is wanted. Null and disabled nodes get no request. The video
// test comes first, so a node that passes it is never tried as a generator.
void ImageNodeInput::Resolve()
{
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        if (node && node->m_enabled && node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
        else if (BaseGeneratorNode* generator = node && node->m_enabled ? BaseGeneratorNode::FromNode(node) : nullptr)
            generator->m_outputRequested = true;
    }
}

// If link 0 is disabled, link 1 is a video node with no texture and link 2 is a ramp, the ramp's
// texture is returned. Were link 1 an image plane with no texture, the answer would be null and
// link 2 would not be asked.
D3D11::Texture* ImageNodeInput::GetTexture() const
{
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        if (!node || !node->m_enabled) continue;
        D3D11::Texture* texture = YieldOf(node, nullptr);
        if (texture || AnswersFinally(node)) return texture;
    }
    return nullptr;
}

// An index past the last link or an unusable node gives null with the identity, since the matrix
// is set before either check.
D3D11::Texture* ImageNodeInput::GetLinkTexture(uint32_t index, const RenderContext* context,
                                               Core::Matrix44* transform) const
{
    if (transform) transform->SetIdentity();
    if (index >= GetNumLinks()) return nullptr;
    Scenegraph::BaseNode* node = GetNode(index);
    if (!Usable(node, context)) return nullptr;
    return YieldOf(node, transform, context);
}

// Unlike GetTexture, this walks to the end: with textures on links 0 and 1, the one on link 1 is
// returned.
D3D11::Texture* ImageNodeInput::GetTextureAndTransform(const RenderContext* context, Core::Matrix44* transform) const
{
    D3D11::Texture* result = nullptr;
    if (transform) transform->SetIdentity();
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Core::Matrix44 matrix;
        Scenegraph::BaseNode* node = GetNode(i);
        if (Usable(node, context))
            if (D3D11::Texture* texture = YieldOf(node, &matrix, context)) result = texture;
        if (transform) *transform = matrix;
    }
    return result;
}

D3D11::Texture* ImageNodeInput::GetMotionTexture(const RenderContext* context) const
{
    D3D11::Texture* result = nullptr;
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        // Cleared for each link, so the last link alone decides: motion found on link 0 is dropped
        // when link 1 is disabled or has none.
        result = nullptr;
        if (!Usable(node, context)) continue;
        const D3D11::RenderTarget* motion = nullptr;
        if (node->IsKindOf(RenderToTextureNode::kTypeId))
            motion = static_cast<RenderToTextureNode*>(node)->m_layer.m_motionTarget;
        else if (node->IsKindOf(VideoOpticalFlowNode::kTypeId))
            motion = static_cast<VideoOpticalFlowNode*>(node)->GetFlowField();
        else if (node->IsKindOf(VideoRefineMaskSegmentationNode::kTypeId))
            motion = static_cast<VideoRefineMaskSegmentationNode*>(node)->GetRefinedVelocity();
        result = motion ? motion->GetTexture() : nullptr;
    }
    return result;
}

D3D11::Texture* ImageNodeInput::GetLinkSecondaryOutput(uint32_t index, const RenderContext* context) const
{
    if (index >= GetNumLinks()) return nullptr;
    Scenegraph::BaseNode* node = GetNode(index);
    if (!Usable(node, context) || !node->IsKindOf(VideoProcessingBaseNode::kTypeId)) return nullptr;
    auto* video = static_cast<VideoProcessingBaseNode*>(node);
    // The secondary texture is given only while the node also has its main output.
    return video->GetOutputTexture() ? video->GetSecondaryOutputTexture() : nullptr;
}

} // namespace Tessarine::Fwd
