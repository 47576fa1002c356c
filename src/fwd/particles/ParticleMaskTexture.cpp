#include "fwd/particles/ParticleMaskTexture.h"

#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"

namespace Tessarine::Fwd {

bool ResolveParticleMask(Scenegraph::BaseNode* node, D3D11::Texture*& texture, Core::Matrix44& transform)
{
    transform.SetIdentity();
    texture = nullptr;
    if (node && node->IsKindOf(ParticleGPUAffectorNode::kRenderToTexturePrime)) {
        auto* target = static_cast<RenderToTextureNode*>(node);
        texture = target->GetOutputTexture();
        Core::Matrix44 flip;
        flip.SetIdentity();
        flip.m[1][1] = -1.0f;
        transform = target->m_outputViewProjection * flip;
    } else if (node && (node->IsKindOf(ParticleGPUAffectorNode::kImagePlanePrime) ||
                        node->IsKindOf(ParticleGPUAffectorNode::kImage2DPrime))) {
        // An image plane (or a 2D image) covers its unit square: positions
        // are taken into the plane's space, where the square spans clip
        // space's -1..1.
        auto* plane = static_cast<ImagePlaneNode*>(node);
        texture = plane->GetTexture();
        Core::Matrix44 aspect;
        plane->GetAspectScaleMatrix(aspect, texture);
        transform = Core::MatrixInverse(nullptr, aspect * plane->m_worldMatrix);
    }
    if (!texture) transform.SetIdentity();
    return texture != nullptr;
}

} // namespace Tessarine::Fwd
