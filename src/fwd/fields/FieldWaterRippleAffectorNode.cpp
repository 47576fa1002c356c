/*
 * Simulates water over an image's area and shows the image refracted through it. Deform2D drives a
 * frame: it sizes the solver, adds the forces of the linked nodes, looks up the collision image,
 * advances the water and then displaces the image. The water's state stays in the solver between
 * frames until its textures are released. Both walks over the links skip unusable nodes by the
 * same test and read the context's world matrix as the deformer's.
 */
#include "fwd/fields/FieldWaterRippleAffectorNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/WaterHeightfieldNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Enabled and in its time range at the context's time.
Scenegraph::BaseNode* RippleUsableLink(const Scenegraph::NodeInput& input, uint32_t i, const RenderContext* context)
{
    Scenegraph::BaseNode* node = input.GetNode(i);
    return node && node->m_enabled && node->IsInRangeAt(context->m_time) ? node : nullptr;
}

D3D11::Texture* RippleTargetTexture(D3D11::RenderTarget* target)
{
    return target ? target->GetTexture() : nullptr;
}

[[maybe_unused]] const bool g_fieldWaterRippleAffectorParametersListed =
        Scenegraph::ListParameterTable("FieldWaterRippleAffectorNode", kFieldWaterRippleAffectorParameters);

} // namespace

FieldWaterRippleAffectorNode::FieldWaterRippleAffectorNode()
{
    Scenegraph::NameParameters(*this, kFieldWaterRippleAffectorParameters);
    for (Scenegraph::NodeInput* input : {&m_forceInputField, &m_collisionImage})
        for (uint32_t kind : {VideoProcessingBaseNode::kTypeId, FieldNode::kTypeId, RenderToTextureNode::kTypeId,
                              ImagePlaneNode::kTypeId})
            input->AddAcceptedType(kind);
}

FieldWaterRippleAffectorNode::~FieldWaterRippleAffectorNode() = default;

void FieldWaterRippleAffectorNode::ReleaseFrameResources()
{
    BaseObjectDeformerNode::ReleaseFrameResources();
    m_solver.ReleaseTextures();
}

int32_t FieldWaterRippleAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_forceInputField);
    out.PushBack(&m_collisionImage);
    return 2 + BaseObjectDeformerNode::GetNodeInputs(out);
}

float FieldWaterRippleAffectorNode::DropAmount(float time, uint32_t linkIndex)
{
    // Truncated towards 0; a time before the start (or NaN) counts as 0.
    const float hundredths = time * 100.0f;
    // The seed changes once per hundredth of a second: at 1.239 s the product 123.9 becomes 123,
    // and link 2 then hashes 125. The upper bound is the largest float below 2^32, because
    // converting a larger one to uint32_t is undefined.
    const uint32_t seed = hundredths > 0.0f ? uint32_t(std::min(hundredths, 4294967040.0f)) : 0u;
    // The 0.1 is a floor under the random part: a random value of 0 still drops a cone of height
    // 0.1, and 0.5 gives 0.55.
    return 0.1f + 0.9f * WaterHeightfieldNode::DisturbanceRandom(seed + linkIndex);
}

int32_t FieldWaterRippleAffectorNode::ClampSizeOverride(int32_t size)
{
    // A negative size becomes 0, which Deform2D reads as the image's own size; 10000 becomes 8192.
    return std::clamp(size, 0, kMaxSizeOverride);
}

void FieldWaterRippleAffectorNode::AddForces(RenderContext* context, uint32_t imageWidth, uint32_t imageHeight)
{
    for (uint32_t i = 0; i < m_forceInputField.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = RippleUsableLink(m_forceInputField, i, context);
        if (!node) continue;
        // The image kinds are tested before the plain scene node at the end of the chain, so a
        // node that matches one of them gives its picture and does not drop a cone as well.
        if (node->IsKindOf(FieldNode::kTypeId)) {
            auto* field = static_cast<FieldNode*>(node);
            // A field that has not made the chosen target yet adds nothing this frame.
            if (D3D11::Texture* t = RippleTargetTexture(m_fieldChannel ? field->m_outputTarget2D
                                                                       : field->m_velocityTarget2D))
                m_solver.AddForces(context, t);
        } else if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            if (D3D11::Texture* t = static_cast<VideoProcessingBaseNode*>(node)->GetOutputTexture())
                m_solver.AddForces(context, t);
        } else if (node->IsKindOf(RenderToTextureNode::kTypeId)) {
            m_solver.AddForces(context, static_cast<RenderToTextureNode*>(node)->GetOutputTexture());
        } else if (node->IsKindOf(ImagePlaneNode::kTypeId)) {
            m_solver.AddForces(context, static_cast<ImagePlaneNode*>(node)->GetTexture());
        } else if (node->IsKindOf(Scenegraph::Node::kTypeId)) {
            // The node's origin in this deformer's space (the context's
            // world matrix is the deformer's here).
            const Core::Matrix44 local = node->m_worldMatrix * Core::MatrixInverse(nullptr, context->m_world);
            // Measured on the image, not on the overridden grid: 1920 x 1080 gives 2 / 1920, about
            // 0.00104. The 1u keeps the divisor above zero.
            const float radius = 2.0f / float(std::max({imageWidth, imageHeight, 1u}));
            // Row 3 of the matrix holds the translation. Its z is dropped, so a node's distance in
            // front of or behind the deformer does not change the drop.
            m_solver.AddForcePosition(context, local.m[3][0], local.m[3][1], radius,
                                      DropAmount(context->m_time, i));
        }
    }
}

D3D11::Texture* FieldWaterRippleAffectorNode::FindCollision(RenderContext* context, Core::Matrix44& transform) const
{
    D3D11::Texture* found = nullptr;
    // The identity stands unless a usable image plane is met; the other kinds do not touch the
    // transform.
    transform.SetIdentity();
    for (uint32_t i = 0; i < m_collisionImage.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = RippleUsableLink(m_collisionImage, i, context);
        if (!node) continue;
        D3D11::Texture* texture = nullptr;
        if (node->IsKindOf(FieldNode::kTypeId)) {
            texture = RippleTargetTexture(static_cast<FieldNode*>(node)->m_outputTarget2D);
        } else if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            texture = static_cast<VideoProcessingBaseNode*>(node)->GetOutputTexture();
        } else if (node->IsKindOf(RenderToTextureNode::kTypeId)) {
            texture = static_cast<RenderToTextureNode*>(node)->GetOutputTexture();
        } else if (node->IsKindOf(ImagePlaneNode::kTypeId)) {
            texture = static_cast<ImagePlaneNode*>(node)->GetTexture();
            // This deformer's coordinates carried into the plane's.
            transform = context->m_world * Core::MatrixInverse(nullptr, node->m_worldMatrix);
        }
        // A later link replaces the texture only if it has one, so a usable node without a picture
        // does not cancel an earlier collision image.
        if (texture) found = texture;
    }
    return found;
}

void FieldWaterRippleAffectorNode::Deform2D(RenderContext* context, D3D11::RenderTarget*& image)
{
    if (!context || !image) return;
    // This scaled step feeds both the damping and the solver, so they keep the same pace: a frame
    // of 0.02 s at speed 2 counts as 0.04 s, and speed 0 gives a step of 0.
    const float dt = context->m_deltaTime * m_simulationSpeed.GetValue();
    // This happens on every frame below the limit, not just the first. At 60 frames per second
    // from time 0 those are the frames at 0, 0.017 and 0.033 s.
    if (context->m_time < kRestartTime) m_solver.ReleaseTextures();
    // Has to stand before AddForces and FindCollision, which convert linked nodes into the
    // deformer's space through context->m_world.
    WorldScope scope(context, m_worldMatrix);

    const uint32_t width = image->GetWidth(), height = image->GetHeight();
    // Each side is overridden on its own: a width override of 256 and a height of 0 on a 1920 x
    // 1080 image give a 256 x 1080 grid.
    m_solver.SetGridSize(m_widthOverride > 0 ? uint32_t(m_widthOverride) : width,
                         m_heightOverride > 0 ? uint32_t(m_heightOverride) : height);
    m_solver.m_speed = m_speed.GetValue();
    m_solver.m_length = m_length.GetValue();
    m_solver.m_heightScale = 1.0f;
    m_solver.m_dampingFactor = WaterHeightfieldNode::VelocityFactor(dt, m_velocityDampening.GetValue());

    // Forces go in before the step so that this frame's disturbances already move in it; the
    // displacement comes last and shows the advanced water.
    AddForces(context, width, height);
    Core::Matrix44 collisionTransform;
    D3D11::Texture* collision = FindCollision(context, collisionTransform);
    m_solver.Step(context, dt, true, collision, &collisionTransform);
    m_solver.ApplyDisplacement(context, image, m_displacementScale.GetValue(), m_brightness.GetValue(), 1.0f);
}

} // namespace Tessarine::Fwd
