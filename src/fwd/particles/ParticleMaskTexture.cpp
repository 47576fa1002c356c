#include "fwd/particles/ParticleMaskTexture.h"

#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"

namespace Tessarine::Fwd {

bool ResolveParticleMask(Scenegraph::BaseNode* node, D3D11::Texture*& texture, Core::Matrix44& transform)
{
    transform.SetIdentity();
    texture = nullptr;
    // The kind, then the class: a node of another class whose id shares a
    // kind's factor gives no mask.
    auto* target = Core::NodeOfKind<RenderToTextureNode>(node, ParticleGPUAffectorNode::kRenderToTexturePrime);
    auto* plane = Core::NodeOfKind<ImagePlaneNode>(node, ParticleGPUAffectorNode::kImagePlanePrime);
    if (!plane) plane = Core::NodeOfKind<ImagePlaneNode>(node, ParticleGPUAffectorNode::kImage2DPrime);
    if (target) {
        texture = target->GetOutputTexture();
        Core::Matrix44 flip;
        flip.SetIdentity();
        flip.m[1][1] = -1.0f;
        transform = target->m_outputViewProjection * flip;
    } else if (plane) {
        // An image plane (or a 2D image) covers its unit square: positions
        // are taken into the plane's space, where the square spans clip
        // space's -1..1.
        texture = plane->GetTexture();
        Core::Matrix44 aspect;
        plane->GetAspectScaleMatrix(aspect, texture);
        transform = Core::MatrixInverse(nullptr, aspect * plane->m_worldMatrix);
    }
    if (!texture) transform.SetIdentity();
    return texture != nullptr;
}

} // namespace Tessarine::Fwd
