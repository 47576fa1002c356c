/*
 * Runs a water simulation on a grid and uses it to displace the colour buffer. ProcessColourBuffer
 * sets up the solver for the frame, lets the force links push the water, picks one collision
 * image, advances the simulation and then draws the displaced image. The order matters: forces
 * must be in before the step, and the displacement shows the stepped result. The solver keeps its
 * textures from frame to frame, until the frame resources are released or the time falls below
 * kRestartTime. This node's world matrix replaces the context's for the whole run, and
 * FindCollision depends on that.
 */
#include "fwd/postfx/WaterRippleImageWarpNode.h"

#include "core/math/Matrix44.h"
#include "core/math/Random.h"
#include "d3d11/RenderTarget.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Evaluated for the side effect of listing the table; nothing here reads the value.
[[maybe_unused]] const bool g_waterRippleImageWarpNodeParametersListed =
        Scenegraph::ListParameterTable("WaterRippleImageWarpNode", kWaterRippleImageWarpNodeParameters);

bool WaterLinkUsable(const Scenegraph::BaseNode* node, const RenderContext* context)
{
    // The null test comes first, so callers may pass an empty link and use the node freely once
    // this returns true.
    return node && node->m_enabled && node->IsInRangeAt(context->m_time);
}

// Nodes whose image pushes the water (rather than dropping an impulse).
bool WaterYieldsImage(Scenegraph::BaseNode* node)
{
    // Expects a non-null node; the callers' link test ensures it.
    return node->IsKindOf(VideoProcessingBaseNode::kTypeId) || node->IsKindOf(RenderToTextureNode::kTypeId)
           || BaseGeneratorNode::FromNode(node) || node->IsKindOf(ImagePlaneNode::kTypeId)
           || node->IsKindOf(Image2DNode::kTypeId);
}

} // namespace

WaterRippleImageWarpNode::WaterRippleImageWarpNode()
{
    Scenegraph::NameParameters(*this, kWaterRippleImageWarpNodeParameters);
    // Any scene node may push the water.
    m_forceInput.AddAcceptedType(Scenegraph::BaseNode::kTypeId);
}

WaterRippleImageWarpNode::~WaterRippleImageWarpNode() = default;

int32_t WaterRippleImageWarpNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_forceInput);
    out.PushBack(&m_collisionImage);
    // The 2 counts the inputs pushed above and must change with them.
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

void WaterRippleImageWarpNode::ReleaseFrameResources()
{
    BasePostProcessNode::ReleaseFrameResources();
    // The solver's textures are not the base's, so they need their own release.
    m_solver.ReleaseTextures();
}

void WaterRippleImageWarpNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

// Projects the node's origin, the translation row of its matrix, to the screen. When it returns
// false the three outputs are left untouched.
bool WaterRippleImageWarpNode::ImpulseOf(const Core::Matrix44& world, const Core::Matrix44& viewProjection,
                                         uint32_t imageWidth, uint32_t imageHeight, float& x, float& y,
                                         float& radius)
{
    float clip[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) clip[j] += world.m[3][i] * viewProjection.m[i][j];
    // A node at or behind the camera plane has no screen position.
    if (!(clip[3] > 0.0f)) return false;
    // The perspective divide gives -1 to 1 across the view, with y flipped to point down: clip x
    // 2, y 1 and w 4 become 0.5 and -0.25.
    x = clip[0] / clip[3];
    y = -(clip[1] / clip[3]);
    // The larger of the X and Y diagonal entries, relative to half the longer image side: 96 on a
    // 1920 by 1080 image gives 0.1. The 1u avoids dividing by zero for an empty image.
    radius = std::max(world.m[0][0], world.m[1][1]) * 2.0f / float(std::max({imageWidth, imageHeight, 1u}));
    return true;
}

float WaterRippleImageWarpNode::ImpulseStrength(float time, uint32_t index)
{
    // Hundredths of a second plus the link index, so a given time and link repeat the same
    // strength: 1.5 seconds and index 2 give seed 152. Going through int32_t keeps negative times
    // defined, as converting a negative float straight to unsigned is not.
    uint32_t seed = uint32_t(int32_t(time * 100.0f)) + index;
    return Core::RandomRange(seed, 0.1f, 1.0f);
}

void WaterRippleImageWarpNode::AddForces(RenderContext* context, uint32_t imageWidth, uint32_t imageHeight)
{
    // Each usable link makes its own solver call, so several links push in the same frame. Fields
    // are tested first, then image sources; what remains is treated as a point in the scene.
    for (uint32_t i = 0; i < m_forceInput.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_forceInput.GetNode(i);
        if (!WaterLinkUsable(node, context)) continue;
        if (node->IsKindOf(FieldNode::kTypeId)) {
            auto* field = static_cast<FieldNode*>(node);
            D3D11::RenderTarget* source = m_triggerSource ? field->m_outputTarget2D : field->m_velocityTarget2D;
            // A field whose chosen target does not exist adds nothing.
            if (source) m_solver.AddForces(context, source->GetTexture());
        } else if (WaterYieldsImage(node)) {
            D3D11::Texture* texture = ImageNodeInput::YieldOf(node, nullptr, context);
            // A generator without an image still runs the pass (a null
            // texture reads 0); the other kinds only with one.
            if (texture || BaseGeneratorNode::FromNode(node)) m_solver.AddForces(context, texture);
        } else {
            float x = 0.0f, y = 0.0f, radius = 0.0f;
            // The index is the link's position in the input, not a count of usable links, so
            // disabling one link leaves the strengths of the others unchanged.
            if (ImpulseOf(node->m_worldMatrix, context->m_viewProjection, imageWidth, imageHeight, x, y, radius))
                m_solver.AddForcePosition(context, x, y, radius, ImpulseStrength(context->m_time, i));
        }
    }
}

// The last usable link that has a texture wins. Without one the result is null and the transform
// is the identity.
D3D11::Texture* WaterRippleImageWarpNode::FindCollision(RenderContext* context, Core::Matrix44& transform) const
{
    D3D11::Texture* found = nullptr;
    transform.SetIdentity();
    for (uint32_t i = 0; i < m_collisionImage.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_collisionImage.GetNode(i);
        if (!WaterLinkUsable(node, context)) continue;
        D3D11::Texture* texture = nullptr;
        // Kept apart from the output until a texture is confirmed, so the returned texture and
        // transform come from the same link.
        Core::Matrix44 linkTransform;
        linkTransform.SetIdentity();
        if (node->IsKindOf(FieldNode::kTypeId)) {
            D3D11::RenderTarget* field = static_cast<FieldNode*>(node)->m_outputTarget2D;
            texture = field ? field->GetTexture() : nullptr;
        } else if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            texture = static_cast<VideoProcessingBaseNode*>(node)->GetOutputTexture();
        } else if (node->IsKindOf(RenderToTextureNode::kTypeId)) {
            texture = static_cast<RenderToTextureNode*>(node)->GetOutputTexture();
        } else if (node->IsKindOf(ImagePlaneNode::kTypeId) || node->IsKindOf(Image2DNode::kTypeId)) {
            texture = node->IsKindOf(ImagePlaneNode::kTypeId) ? static_cast<ImagePlaneNode*>(node)->GetTexture()
                                                                : static_cast<Image2DNode*>(node)->GetTexture();
            // The context's world matrix is this node's at this point, so the product leads from
            // this node's local space to the image's. With this node at x = 5 and the image at x =
            // 3, both unrotated and unscaled, the translation is 2.
            linkTransform = context->m_world * Core::MatrixInverse(nullptr, node->m_worldMatrix);
        } else {
            // Other kinds are passed over and do not disturb an earlier find.
            continue;
        }
        if (!texture) continue;
        found = texture;
        transform = linkTransform;
    }
    return found;
}

void WaterRippleImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    const float dt = m_simulationSpeed.GetValue() * context->m_deltaTime;
    // Dropping the textures early in the timeline makes the simulation start afresh instead of
    // carrying on from an earlier playback.
    if (context->m_time < kRestartTime) m_solver.ReleaseTextures();
    // Saved for the restore at the end. No return lies between the two, and one added there would
    // leave the context with this node's matrix.
    const Core::Matrix44 savedWorld = context->m_world;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    const uint32_t width = colourBuffer->GetWidth(), height = colourBuffer->GetHeight();
    m_solver.SetShader(m_shader);
    // Zero stands for the image's own size, on each axis separately: width 256 and height 0 on a
    // 1920 by 1080 image give a 256 by 1080 grid.
    m_solver.SetGridSize(m_simulationWidth ? m_simulationWidth : width,
                         m_simulationHeight ? m_simulationHeight : height);
    m_solver.m_speed = m_speed.GetValue();
    m_solver.m_length = m_length.GetValue();
    m_solver.m_heightScale = 1.0f;
    // The dampening is scaled by the time step: 2 at 0.016 seconds leaves a factor of 0.968. The
    // clamp keeps a long step from making the factor negative, which would reverse the motion.
    m_solver.m_dampingFactor = 1.0f - std::clamp(m_velocityDampening.GetValue() * dt, 0.0f, 1.0f);

    // Takes the image size rather than the grid size, because impulse radii are relative to the
    // image.
    AddForces(context, width, height);
    Core::Matrix44 collisionTransform;
    D3D11::Texture* collision = FindCollision(context, collisionTransform);
    m_solver.Step(context, dt, true, collision, &collisionTransform);
    m_solver.ApplyDisplacement(context, colourBuffer, m_displacementScale.GetValue(), m_brightness.GetValue(),
                               m_blendAmount.GetValue());

    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
