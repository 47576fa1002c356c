/*
 * Casts rays from the viewer and from two controllers against the node's local cube and ramps two
 * values between 0 and 1 by the outcome. Update and ProcessFrame both call EvaluateTrigger, which
 * refills the hit points and then moves the values by the context's elapsed time. The values can
 * rise only while the rendered flag is set: Render sets it for the next Update, which evaluates
 * before clearing it, while ProcessFrame sets it itself. Render queues a quad per live hit point,
 * and DrawHitPointQuad later reads the node's own draw data, which must still exist by then.
 */
#include "fwd/input/VRLookatTriggerNode.h"

#include "core/math/BoundingBox.h"
#include "core/math/Colour.h"
#include "core/math/MatrixFunctions.h"
#include "core/renderer/BaseHMD.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/input/HeadsetControllers.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_vrLookatTriggerParametersListed =
        Scenegraph::ListParameterTable("VRLookatTriggerNode", kVRLookatTriggerNodeParameters);

BaseShader* g_lookAtShader = nullptr;
BaseGeometry* g_lookAtQuad = nullptr;

// Lower bound for both durations, which are divisors. A duration of 0 then fills the value in one
// step: 0.016 s / 0.0001 is 160, clamped to 1.
constexpr float kMinimumDuration = 0.0001f;
// The first eight tracked devices count as hand-held controllers.
constexpr int32_t kControllerIdsChecked = 8;

// The target is tested in the node's local space, so the world matrix alone gives the volume its
// size and orientation. The controller box is in the controller's space and reaches 0.2 to each
// side.
const Core::BoundingBox kTarget(Core::Vector3(-1, -1, -1), Core::Vector3(1, 1, 1));
const Core::BoundingBox kControllerBox(Core::Vector3(-0.2f, -0.2f, -0.2f), Core::Vector3(0.2f, 0.2f, 0.2f));

// The default is the state that the next trigger step reads back and adds to. The evaluated copy
// is set with it so that readers of GetValue, such as DrawInViewport, see the new value at once.
void SetEnvelopeValue(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

// The inverse of an affine world matrix; false (and no inverse) for a
// matrix that squashes space flat or holds non-finite values.
bool InvertWorld(const Core::Matrix44& world, Core::Matrix44& inverse)
{
    const float determinant = world.Determinant();
    // NaN compares unequal to 0, so it needs the separate finiteness test.
    if (determinant == 0.0f || !std::isfinite(determinant)) return false;
    inverse.SetInverse(world, true, &determinant);
    // A tiny but nonzero determinant passes the test above and can still overflow single elements
    // of the inverse.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(inverse.Element(i))) return false;
    return true;
}

// A world-space ray in local space: origin as a point, direction as a
// vector, renormalised. False for a direction that vanishes.
bool RayToLocal(const Core::Matrix44& inverse, const Core::Vector3& origin, const Core::Vector3& direction,
                Core::Vector3& localOrigin, Core::Vector3& localDirection)
{
    Core::TransformCoord(localOrigin, origin, inverse);
    Core::TransformNormal(localDirection, direction, inverse);
    // A scaled node changes the direction's length: a scale of 10 turns a unit vector into one of
    // 0.1. With the length back at 1, the hit distance is in local units, as SetHitPoint needs.
    // The origin is already written when this fails.
    const float length = localDirection.Length();
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    localDirection *= 1.0f / length;
    return true;
}

// The ray against the target cube: true with the distance (0 from inside).
bool HitTarget(const Core::Vector3& origin, const Core::Vector3& direction, float& distance)
{
    float entry = 0.0f, exit = 0.0f;
    if (!kTarget.RayIntersect(origin, direction, &entry, &exit)) return false;
    distance = entry;
    return true;
}

// A world-space ray from a matrix's origin along its z axis.
void RayOfMatrix(const Core::Matrix44& m, Core::Vector3& origin, Core::Vector3& direction)
{
    // Row 3 holds the translation and row 2 the z axis. The direction keeps the matrix's scale
    // here, and RayToLocal normalises it.
    origin = Core::Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
    direction = Core::Vector3(m.m[2][0], m.m[2][1], m.m[2][2]);
}

void SetHitPoint(VRLookatTriggerNode::HitPoint& point, const Core::Vector3& origin, const Core::Vector3& direction,
                 float distance)
{
    const Core::Vector3 p = origin + direction * distance;
    point.m_position[0] = p.x;
    point.m_position[1] = p.y;
    point.m_position[2] = p.z;
    point.m_weight = 1.0f;
}

// The quad's values by semantic, then the quad through the element's
// technique and the manager's draw states.
bool DrawHitPointQuad(void* user, EffectRenderElement* element, RenderContext* context, RenderManager* manager, int32_t,
                      BaseShader* effect)
{
    const auto* draw = static_cast<const VRLookatTriggerNode::QuadDraw*>(user);
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique(element->m_techniqueName.c_str()) : nullptr;
    if (!draw || !element->m_geometry || !technique || !effect->SetTechnique(technique)) return false;
    if (manager) manager->BindDrawStates(effect, *context);
    // Each value is optional: an effect without a semantic just goes without it.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("QUADSIZE")) p->SetFloat3(draw->m_size);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TOUCHPOINTCOLOUR")) p->SetFloat4(draw->m_colour);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TOUCHPOINTPOS")) p->SetFloat3(draw->m_position);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("TOUCHTEXTURE")) p->SetTexture(draw->m_texture);
    const_cast<BaseGeometry*>(element->m_geometry)->Render(context, effect);
    return false;
}

} // namespace

VRLookatTriggerNode::VRLookatTriggerNode()
{
    Scenegraph::NameParameters(*this, kVRLookatTriggerNodeParameters);
    // Without a render device this takes nothing, and Render tries again later.
    TakeSharedResources();
}

VRLookatTriggerNode::~VRLookatTriggerNode()
{
    ReleaseShared(m_quadGeometry, g_lookAtQuad);
    ReleaseShared(m_shader, g_lookAtShader);
    // Setting null gives up the reference held on the default texture.
    SetDefaultTexture(nullptr);
}

bool VRLookatTriggerNode::TakeSharedResources()
{
    if (m_shader && m_quadGeometry) return true;
    if (!D3D11::RenderDevice::GetInstance()) return false;
    // Each resource is tested on its own, so a retry takes only the missing one and never a second
    // reference on the other.
    if (!m_shader)
        m_shader =
                TakeShared(g_lookAtShader, [] { return BaseShader::CreateFromEmbedded("VRLookAtShader.fx").Detach(); });
    if (!m_quadGeometry)
        m_quadGeometry = TakeShared(g_lookAtQuad, [] { return CreateQuadGeometry(false, false, false); });
    return m_shader && m_quadGeometry;
}

void VRLookatTriggerNode::SetDefaultTexture(D3D11::Texture* texture)
{
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot free it in between.
    if (texture) texture->AddRef();
    if (m_defaultTexture) m_defaultTexture->Release();
    m_defaultTexture = texture;
}

int32_t VRLookatTriggerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_hitPointImage);
    return 1 + Node::GetNodeInputs(out);
}

void VRLookatTriggerNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* manager)
{
    Node::Update(parent, context, manager);
    // The trigger step must come before the flag is cleared, because it reads whether Render ran
    // since the last update.
    EvaluateTrigger(static_cast<RenderContext*>(context), GetHeadset());
    m_renderedFlag = 0;
}

void VRLookatTriggerNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    Node::ProcessFrame(context, manager);
    if (!IsActiveAt(context)) ReleaseFrameResources();
    // Set before the trigger step, so that a hit counts here without a call to Render.
    m_renderedFlag = 1;
    EvaluateTrigger(static_cast<RenderContext*>(context), GetHeadset());
}

bool VRLookatTriggerNode::GetValueOutput(float& value) const
{
    value = m_currentValue.GetDefaultValue();
    return true;
}

void VRLookatTriggerNode::ResetValues()
{
    SetEnvelopeValue(m_currentValue, 0.0f);
    SetEnvelopeValue(m_currentValueWithButton, 0.0f);
}

void VRLookatTriggerNode::EvaluateTrigger(const Scenegraph::RenderContext* baseContext, const Core::BaseHMD* headset)
{
    // The points are cleared before the context test, so a call without a context leaves no stale
    // hits, while both trigger values stay as they were.
    for (HitPoint& point : m_hitPoints) point = HitPoint();
    const auto* context = static_cast<const RenderContext*>(baseContext);
    if (!context) return;
    const float dt = context->m_deltaTime;

    Core::Matrix44 inverse;
    const bool invertible = InvertWorld(m_worldMatrix, inverse);

    bool controllerActive = false, devicePresent = false, gazeHit = false, buttonPressed = false;
    if (m_checkControllers && headset) {
        // An active controller replaces the gaze ray below. A headset that is merely present
        // leaves the gaze in use and only affects the rate of the value with button.
        for (int32_t id = 0; id < kControllerIdsChecked; ++id)
            if (headset->GetControllerRecord(id)->m_active) controllerActive = devicePresent = true;
        if (headset->IsPresent()) devicePresent = true;
    }

    Core::Vector3 origin, direction, localOrigin, localDirection;
    float distance = 0.0f;
    if (!controllerActive && invertible) {
        const MultiViewState& views = context->m_sourceViewState;
        // With a single view the ray starts at the context's camera position and follows the z
        // axis of the inverted view matrix.
        if (views.m_viewCount < 2) {
            const Core::Matrix44 camera = Core::MatrixInverse(nullptr, context->m_view);
            origin = context->m_cameraPosition;
            direction = Core::Vector3(camera.m[2][0], camera.m[2][1], camera.m[2][2]);
            if (RayToLocal(inverse, origin, direction, localOrigin, localDirection)
                && HitTarget(localOrigin, localDirection, distance)) {
                SetHitPoint(m_hitPoints[0], localOrigin, localDirection, distance);
                gazeHit = true;
            }
        } else {
            // The first eye that hits ends the loop, so view 0 wins over view 1 and slot 0 holds
            // one point at most.
            for (int32_t eye = 0; eye < 2 && !gazeHit; ++eye) {
                RayOfMatrix(Core::MatrixInverse(nullptr, views.m_viewTransforms[eye]), origin, direction);
                if (RayToLocal(inverse, origin, direction, localOrigin, localDirection)
                    && HitTarget(localOrigin, localDirection, distance)) {
                    SetHitPoint(m_hitPoints[0], localOrigin, localDirection, distance);
                    gazeHit = true;
                }
            }
            // Without an active controller, bit 0 of the headset's buttons acts as the button, but
            // only while the gaze hits.
            if (gazeHit && headset && headset->IsPresent() && (headset->GetButtonBits() & 1u)) buttonPressed = true;
        }
    }

    if (m_checkControllers && headset && invertible) {
        int32_t locks[3] = {0, 0, 0};
        Core::Matrix44 offset;
        GetHeadsetCameraCorrection(context, locks, offset);
        for (int32_t controller = 0; controller < 2; ++controller) {
            const Core::BaseHMDDeviceRecord* record = headset->GetControllerRecord(controller);
            if (!record->m_active) continue;
            const Core::Matrix44 pose = CorrectControllerPose(record->m_pose, *headset, locks, offset);
            RayOfMatrix(pose, origin, direction);
            const bool ray = RayToLocal(inverse, origin, direction, localOrigin, localDirection)
                             && HitTarget(localOrigin, localDirection, distance);
            Core::BoundingBox around;
            // The product goes from controller space through world space to the node's local
            // space, where the target cube lies.
            Core::BoundingBox::Transformed(around, kControllerBox, pose * inverse);
            // A controller that touches or enters the cube counts even when its ray misses.
            if (!ray && !around.Intersects(kTarget)) continue;
            gazeHit = true;
            // Without a ray hit the distance is 0, which puts the mark at the controller's own
            // local position. RayToLocal has filled that position even if it returned false.
            SetHitPoint(m_hitPoints[1 + controller], localOrigin, localDirection, ray ? distance : 0.0f);
            // Reached only by a controller that hits, so a trigger pulled on one pointing
            // elsewhere does not count.
            if (record->m_indexTrigger > 0.1f) buttonPressed = true;
        }
    }

    const bool rendered = m_renderedFlag != 0;
    // A hit on a node that was not rendered lowers the value just as a miss does.
    const float step = gazeHit && rendered ? dt : -dt;
    const float duration = std::max(m_requiredHitDuration.GetValue(), kMinimumDuration);
    // With a duration of 2 and a step of 0.02 s the value moves by 0.01, so a full rise or fall
    // takes 100 steps.
    SetEnvelopeValue(m_currentValue, std::clamp(m_currentValue.GetDefaultValue() + step / duration, 0.0f, 1.0f));

    float rate = m_lookatSpeedMultiplier.GetValue();
    bool condition = gazeHit;
    // An active controller needs its trigger held and then runs at rate 1. With only a headset,
    // the gaze rises at the multiplier, or at rate 2 with the button pressed. With
    // m_checkControllers off, devicePresent stays false and the multiplier applies whatever the
    // button does.
    if (devicePresent) {
        if (controllerActive) {
            rate = buttonPressed ? 1.0f : 0.0f;
            condition = gazeHit && buttonPressed;
        } else if (buttonPressed) {
            rate = 2.0f;
        }
    }
    // The rate scales the rise only. With a multiplier of 0.1, a duration of 1 and a step of 0.02
    // s, the value gains 0.002 per step but loses 0.02.
    const float buttonStep = condition && rendered ? rate * dt : -dt;
    const float buttonDuration = std::max(m_requiredHitDurationWithButton.GetValue(), kMinimumDuration);
    SetEnvelopeValue(m_currentValueWithButton,
                     std::clamp(m_currentValueWithButton.GetDefaultValue() + buttonStep / buttonDuration, 0.0f, 1.0f));
}

void VRLookatTriggerNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // Reset ahead of the early returns, so a call that queues nothing reports 0 quads.
    m_queuedHitPoints = 0;
    if (!m_enabled || !context) return;
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    // Set before the hit-point checks, so a node with hidden marks still counts as rendered.
    m_renderedFlag = 1;

    if (!m_showHitPoints) return;
    TakeSharedResources();
    const float size = m_hitPointSize.GetValue(), alpha = m_hitPointAlpha.GetValue();
    // The negated comparisons also turn away a NaN alpha or size.
    if (!m_shader || !m_quadGeometry || !manager || !context->m_drawEnabled || !(alpha > 0.0f) || !(size > 0.0f))
        return;
    m_hitPointImage.Resolve();
    D3D11::Texture* texture = m_hitPointImage.GetTexture();
    if (!texture) texture = m_defaultTexture;
    // A frame size with a zero side falls back to an aspect of 1, which avoids a division by zero
    // below.
    const float aspect = context->m_frameWidth && context->m_frameHeight
                                 ? float(context->m_frameWidth) / float(context->m_frameHeight)
                                 : 1.0f;
    for (const HitPoint& point : m_hitPoints) {
        if (!(point.m_weight > 0.0f)) continue;
        // The element keeps a pointer to this data until its callback runs, so it lives in the
        // node and not on the stack. Live points are packed: if only slot 2 is hit, it uses entry
        // 0.
        QuadDraw& draw = m_quadDraws[m_queuedHitPoints];
        // The width is divided by the frame's aspect: a size of 0.1 in a 1920 x 1080 frame gives
        // 0.05625 x 0.1.
        draw = {{size / aspect, size, 1.0f},
                {m_hitPointColour[0], m_hitPointColour[1], m_hitPointColour[2],
                 point.m_weight * alpha * m_hitPointColour[3]},
                {point.m_position[0], point.m_position[1], point.m_position[2]},
                texture};
        EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, m_shader);
        if (!element) break;
        element->m_blended = true;
        element->m_node = this;
        element->m_frustumCull = false;
        element->m_castsShadows = false;
        element->m_techniqueName = texture ? "RenderTexturedQuad" : "RenderFlatQuad";
        element->m_callback = &DrawHitPointQuad;
        element->m_callbackUser = &draw;
        // Counted only once the element is complete, so the count matches the entries that
        // elements point to.
        ++m_queuedHitPoints;
    }
}

void VRLookatTriggerNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    // The value tints the box from white at 0 to (1, 0.2, 0.2) at 1.
    const float v = std::clamp(m_currentValue.GetValue(), 0.0f, 1.0f);
    m_boxDrawer.Draw(context, m_boxDrawer.m_boxLines, m_worldMatrix,
                     Core::Colour(1.0f, 1.0f - 0.8f * v, 1.0f - 0.8f * v, 0.8f));
    for (const HitPoint& point : m_hitPoints) {
        if (!(point.m_weight > 0.0f)) continue;
        Core::Matrix44 marker;
        marker.m[0][0] = marker.m[1][1] = marker.m[2][2] = 0.02f;
        Core::MatrixSetTranslation(marker,
                                   Core::Vector3(point.m_position[0], point.m_position[1], point.m_position[2]));
        // Hit points are in local space, so the marker's own scale and offset apply first and the
        // world matrix after. The marker therefore stretches with the node.
        m_boxDrawer.Draw(context, m_boxDrawer.m_solidBox, marker * m_worldMatrix, Core::Colour(0, 1, 0, 1));
    }
}

} // namespace Tessarine::Fwd
