/*
 * Runs one compute pass that changes the clones by an image. ApplyToClones fetches the image,
 * feeds the parameter table to the effect, writes the linked mapping into the context's material
 * state, dispatches the kernel and unbinds the image again. The colour blend envelope has two
 * uses: it is fed to the kernel, and UsesCloneColours answers from it.
 */
#include "fwd/cloners/ImageMoEffectorNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/rigs/MappingNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_imageMoEffectorNodeListed =
        Scenegraph::ListParameterTable("ImageMoEffectorNode", kImageMoEffectorNodeParameters);

} // namespace

ImageMoEffectorNode::ImageMoEffectorNode()
{
    m_mapping.AddAcceptedType(Scenegraph::MappingNode::kPrime);
    Scenegraph::DeclareParameters(*this, kImageMoEffectorNodeParameters);
}

Scenegraph::BaseNode* ImageMoEffectorNode::CreateClone()
{
    auto* copy = new ImageMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void ImageMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Scenegraph::BaseMoEffectorNode::CopyTo(destination);
    // A destination of another type gets only what the base copies. The test against this keeps a
    // node copied onto itself from sharing a track with itself.
    if (auto* d = dynamic_cast<ImageMoEffectorNode*>(destination); d && d != this)
        m_colourBlendAmount.ShareTrack(&d->m_colourBlendAmount);
}

int32_t ImageMoEffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    out.PushBack(&m_mapping);
    // The 2 must match the inputs pushed above; the base adds the number of its own.
    return 2 + Scenegraph::BaseMoEffectorNode::GetNodeInputs(out);
}

bool ImageMoEffectorNode::UsesCloneColours() const
{
    // A NaN amount compares false and so counts as no colours.
    return std::fabs(m_colourBlendAmount.GetValue()) > 0.0f;
}

void ImageMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                        D3D11::StructuredBuffer* countBuffer,
                                        D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                        const Core::Matrix44& clonerTransform)
{
    D3D11::Texture* image = m_imageNode.GetTextureAndTransform(context, nullptr);
    // The effect is asked for only when there is an image, so the single test below covers both a
    // missing image and a missing effect.
    BaseShader* effect = image ? GetEffect() : nullptr;
    if (!effect) return;
    FeedParameters(effect, *this, kImageMoEffectorNodeParameters);
    // The parameter is optional: an effect without this semantic still gets its dispatch.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EFFECTORIMAGE")) p->SetTexture(image);

    // The mapping reaches the kernel through the context's mapping state
    // (the standard semantics bind it at the dispatch): type 0 and per-pixel
    // off, then the values of each linked mapping node; without one the
    // source channel, transform, UV scale and offset stay as they are. The
    // state is left as set.
    if (context) {
        MaterialShadingState& state = context->m_materialState;
        // Written before the loop, so that values left by an earlier user of the context do not
        // reach the kernel when no mapping is linked.
        state.m_mappingType = 0;
        state.m_mappingPerPixel = 0;
        for (uint32_t i = 0; i < m_mapping.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_mapping.GetNode(i);
            // The static_cast below does no check of its own, so the kind has to be tested first.
            if (!node || !node->IsKindOf(Scenegraph::MappingNode::kTypeId)) continue;
            auto* mapping = static_cast<Scenegraph::MappingNode*>(node);
            // Each valid link overwrites the values of the one before, so with several the last
            // would count.
            state.m_mappingType = mapping->m_mappingType;
            state.m_mappingSourceChannel = mapping->m_sourceChannel;
            mapping->GetMappingMatrix(state.m_mappingTransform, context);
            state.m_mappingPerPixel = mapping->m_generatePerPixel;
            state.m_uvScale[0] = mapping->m_uvScaleX.GetValue();
            state.m_uvScale[1] = mapping->m_uvScaleY.GetValue();
            state.m_uvOffset[0] = mapping->m_uvOffsetX.GetValue();
            state.m_uvOffset[1] = mapping->m_uvOffsetY.GetValue();
        }
    }
    // This has to follow the writes above, since the dispatch picks up the state as it stands.
    ApplyEffectorKernel(context, "ApplyImageEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
    // Leaves the effect without a pointer to the image once the pass is done.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("EFFECTORIMAGE")) p->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
