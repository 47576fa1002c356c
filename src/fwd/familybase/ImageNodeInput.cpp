/*
 * Walks the input's links and asks each linked node, through its ImageSource interface, for an
 * image, a transform or a second output. Resolve and RequestMipMaps only mark nodes, while the
 * getters read what the nodes hold. The getters differ in which link wins: GetTexture stops at the
 * first answer, whereas GetTextureAndTransform and GetMotionTexture run through to the last link.
 */
#include "fwd/familybase/ImageNodeInput.h"

#include "d3d11/RenderTarget.h"
#include "fwd/familybase/ImageSource.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// Without a context there is no time to test against, so an enabled node passes whatever its
// range.
bool Usable(const Scenegraph::BaseNode* node, const RenderContext* context)
{
    return node && node->m_enabled && (!context || node->IsInRangeAt(context->m_time));
}

// dynamic_cast turns a null node into a null source, so callers that have a source may read the
// node's fields without a null check of their own.
ImageSource* SourceOf(Scenegraph::BaseNode* node) { return dynamic_cast<ImageSource*>(node); }

} // namespace

ImageNodeInput::ImageNodeInput(const char* name, int32_t maxLinks) : Scenegraph::NodeInput(name, maxLinks)
{
    for (uint32_t prime : {kColourRampPrime, kColourTextureRampPrime, kImagePlanePrime, kVideoProcessingPrime,
                           kRenderToTexturePrime, kFieldPrime, kGeneratorPrime})
        AddAcceptedType(prime);
}

void ImageNodeInput::RequestMipMaps()
{
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        if (ImageSource* source = SourceOf(node); source && node->m_enabled) source->RequestImageMipMaps();
    }
}

// Each kind answers for itself: the ramps are sampled along their row as
// they are, and a generator's or field's image maps with no transform
// (identity); the others map with the linked node's world matrix, a 2D
// image with its screen placement.
D3D11::Texture* ImageNodeInput::YieldOf(Scenegraph::BaseNode* node, Core::Matrix44* transform,
                                        const RenderContext* context)
{
    // InputImage writes the transform only when it has both an image and a mapping, so identity
    // has to be in place before the call.
    if (transform) transform->SetIdentity();
    ImageSource* source = SourceOf(node);
    return source ? source->InputImage(context, transform) : nullptr;
}

void ImageNodeInput::Resolve()
{
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        if (ImageSource* source = SourceOf(node); source && node->m_enabled) source->RequestImage();
    }
}

D3D11::Texture* ImageNodeInput::GetTexture() const
{
    for (uint32_t i = 0; i < GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = GetNode(i);
        ImageSource* source = SourceOf(node);
        // No context reaches this search, so a node's time range plays no part here, unlike in the
        // getters that go through Usable.
        if (!source || !node->m_enabled) continue;
        // An image plane or 2D image answers for the whole input.
        D3D11::Texture* texture = source->InputImage(nullptr, nullptr);
        if (texture || source->EndsImageSearch()) return texture;
    }
    return nullptr;
}

D3D11::Texture* ImageNodeInput::GetLinkTexture(uint32_t index, const RenderContext* context,
                                               Core::Matrix44* transform) const
{
    // Set before the early returns, so the caller gets a defined matrix even for a bad index or an
    // unusable node.
    if (transform) transform->SetIdentity();
    if (index >= GetNumLinks()) return nullptr;
    Scenegraph::BaseNode* node = GetNode(index);
    if (!Usable(node, context)) return nullptr;
    return YieldOf(node, transform, context);
}

D3D11::Texture* ImageNodeInput::GetTextureAndTransform(const RenderContext* context, Core::Matrix44* transform) const
{
    D3D11::Texture* result = nullptr;
    if (transform) transform->SetIdentity();
    // The texture and the transform can come from different links. If link 0 yields an image and
    // link 1 is disabled, the result is link 0's texture, but the transform belongs to link 1.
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
        // Cleared for each link so that an earlier link's velocity image cannot stand in for a
        // last link that has none. With no links the result is null as well.
        result = nullptr;
        if (!Usable(node, context)) continue;
        const ImageSource* source = SourceOf(node);
        const D3D11::RenderTarget* motion = source ? source->ImageMotionTarget() : nullptr;
        result = motion ? motion->GetTexture() : nullptr;
    }
    return result;
}

D3D11::Texture* ImageNodeInput::GetLinkSecondaryOutput(uint32_t index, const RenderContext* context) const
{
    if (index >= GetNumLinks()) return nullptr;
    Scenegraph::BaseNode* node = GetNode(index);
    // An unusable node is treated like one that is no image source: both end in null.
    ImageSource* source = Usable(node, context) ? SourceOf(node) : nullptr;
    return source ? source->SecondImage() : nullptr;
}

} // namespace Tessarine::Fwd
