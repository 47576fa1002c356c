/*
 * Turns each enabled light that gives off light into a record on the context's light list, queues
 * the emitter plane of a visible area light, and draws outlines for the editor. Render drives the
 * frame: it tests the light's colour, has FillLightRecord build the record, and hands the plane to
 * QueueAreaSurface, which leaves the drawing to a callback. All lights share one emitter effect,
 * one plane and one gizmo renderer through file-level pointers. A light takes them in its
 * constructor or, if there was no device then, before it first needs them. Its destructor gives
 * them back.
 */
#include "fwd/lights/LightNode.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/RenderDevice.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objects/LightFactory.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/lights/LightRecord.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// These pointers let a new light find objects that already exist. The counted references belong to
// the lights, so a pointer has to go back to null when the last light releases its object.
BaseShader* g_areaLightShader = nullptr;
BaseGeometry* g_areaLightGeometry = nullptr;
EditorObjectRenderer* g_editorRenderer = nullptr;

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr float kLightTwoPi = 6.283185307179586f;
constexpr int32_t kConeSegments = 16;
// Below a tenth of a degree the two cosines are one float.
constexpr float kMinConeRadians = 0.1f * kDegreesToRadians;
// Half of this is 89.95 degrees, whose tangent is about 1146: large but finite. At a full 180
// degrees the half angle would reach the pole of the tangent.
constexpr float kMaxConeRadians = 179.9f * kDegreesToRadians;
constexpr int32_t kRangeCircleSegments = 256;

// Takes a channel to linear light with a plain 2.2 power, so 0.5 becomes about 0.218 and 2 becomes
// about 4.59. Negative input is raised to 0 first, because a negative base with a fractional
// exponent gives NaN.
float ToLinear(float channel)
{
    return float(std::pow(double(Core::Max(channel, 0.0f)), 2.2));
}

// A missing context or manager counts as not linear, and the colours then stay as evaluated.
bool LinearLighting(const Scenegraph::RenderContext* context)
{
    const Scenegraph::BaseRenderManager* manager = context ? context->m_renderManager : nullptr;
    return manager && manager->m_linearColour;
}

// Row-vector matrix: the rows of m scaled by (x, y, z), translation kept.
Core::Matrix44 ScaleRows(const Core::Matrix44& m, float x, float y, float z)
{
    // Scaling the rows scales along the matrix's own axes before its rotation, so an outline grows
    // in the light's local space while its origin stays where it was.
    Core::Matrix44 out = m;
    const float s[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[r][c] *= s[r];
    return out;
}

// Draws the element's plane with its technique; the element's own draw
// is skipped.
bool DrawAreaSurface(void* user, EffectRenderElement* element, RenderContext* context, RenderManager*, int32_t,
                     BaseShader* effect)
{
    // The user pointer is the plane that QueueAreaSurface stored in m_callbackUser. The technique
    // is looked up by the name on the element, which is how the textured and untextured variants
    // share this one callback.
    auto* geometry = static_cast<BaseGeometry*>(user);
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechnique(element->m_techniqueName.c_str()) : nullptr;
    if (geometry && technique && effect->SetTechnique(technique)) geometry->Render(context, effect);
    return false;
}

// The object loader makes this light for an imported scene's lights. It is
// installed from here, beside the light's own code, so that every program
// that holds the light can make it.
class LightNodeFactory final : public LightFactory {
public:
    Scenegraph::LightNode* CreateLightNode() override { return new LightNode(); }
};

LightNodeFactory g_lightNodeFactory;

} // namespace

LightNode::LightNode() : m_projectionImage("Projection Image")
{
    // Both kinds can be linked, but FillLightRecord reads the first link alone, and takes values
    // from it when it is an object node.
    m_multiSourceController.AddAcceptedType(kObjectNodePrime);
    m_multiSourceController.AddAcceptedType(kPhotonVisualiserPrime);
    TakeSharedResources();
}

LightNode::~LightNode()
{
    if (m_areaLightShader) {
        // The comparison comes before Release, since the object may be gone afterwards. The shared
        // pointer is cleared just when the count reaches zero: cleared earlier, a new light would
        // make a second copy, and left set, it would take a dead object.
        const bool shared = m_areaLightShader == g_areaLightShader;
        if (m_areaLightShader->Release() == 0 && shared) g_areaLightShader = nullptr;
        m_areaLightShader = nullptr;
    }
    ReleaseShared(m_areaLightGeometry, g_areaLightGeometry);
    if (m_editorRenderer) {
        const bool shared = m_editorRenderer == g_editorRenderer;
        if (m_editorRenderer->Release() == 0 && shared) g_editorRenderer = nullptr;
        m_editorRenderer = nullptr;
    }
}

void LightNode::TakeSharedResources()
{
    // A light made before the device takes them when it first renders.
    if (!D3D11::RenderDevice::GetInstance()) return;
    // Each pointer is tested on its own, so a light takes one reference to each object however
    // often this runs, which matches the single release in the destructor. An object that could
    // not be made is tried again on the next call.
    if (!m_areaLightShader)
        m_areaLightShader =
            TakeShared(g_areaLightShader, [] { return BaseShader::CreateFromEmbedded("AreaLightSurface.fx").Detach(); });
    if (!m_areaLightGeometry)
        m_areaLightGeometry = TakeShared(g_areaLightGeometry, [] { return CreatePlaneGeometry(1, 1, 1.0f, kPlaneXY, 1.0f); });
    if (!m_editorRenderer)
        m_editorRenderer = TakeShared(g_editorRenderer, [] { return new EditorObjectRenderer(); });
}

int32_t LightNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The returned count has to match what was pushed: one input here plus those the base class
    // adds after it.
    out.PushBack(&m_projectionImage);
    return 1 + Scenegraph::LightNode::GetNodeInputs(out);
}

D3D11::StructuredBuffer* LightNode::GenerateLights(RenderContext*, Scenegraph::LightRecord&)
{
    return nullptr;
}

D3D11::Texture* LightNode::GetProjectionTexture(const RenderContext* context) const
{
    // A linked input that yields no texture falls through to the owner's texture as well, not just
    // an unlinked one. The null argument means that no texture transform is asked for.
    if (context && m_projectionImage.GetNumLinks() > 0)
        if (D3D11::Texture* texture = m_projectionImage.GetTextureAndTransform(context, nullptr)) return texture;
    return m_projectionTexture;
}

void LightNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    // Cleared ahead of the enabled test, so a disabled light does not keep the mask of an earlier
    // frame.
    m_bakedObjectMask = 0;
    if (!m_enabled || !context) return;
    const float brightness = Core::Max(m_brightness.GetValue(), 0.0f);
    const float sum = (m_colourR.GetValue() + m_colourG.GetValue() + m_colourB.GetValue()) * brightness;
    // With colour (0.5, 0.5, 0.5) and brightness 0.0005 the sum is 0.00075, so no record is added.
    // Negative brightness was clamped to 0 and adds none either, while negative colours pass by
    // their absolute value.
    if (std::fabs(sum) > kBlackThreshold) {
        Scenegraph::LightRecord record;
        FillLightRecord(context, record);
        context->m_lights.PushBack(record);
    }
    // This does not depend on the test above: a black area light adds no record but still shows
    // its plane.
    if (m_lightKind == Scenegraph::kLightArea && m_visibleSurface && manager)
        QueueAreaSurface(static_cast<RenderContext*>(context), brightness);
}

void LightNode::QueueAreaSurface(RenderContext* context, float brightness)
{
    TakeSharedResources();
    auto* manager = context->GetRenderManager();
    if (!manager || !m_areaLightShader || !m_areaLightGeometry) return;
    // The context must carry the light's world matrix, with the matrices derived from it brought
    // up to date, before the element is added from that context. The matrix is left on the context
    // afterwards.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_areaLightGeometry, m_areaLightShader);
    if (!element) return;
    // The plane gets the evaluated colour times the clamped brightness. ToLinear is applied to the
    // light record's colour and not to this one.
    const float colour[4] = {m_colourR.GetValue() * brightness, m_colourG.GetValue() * brightness,
                             m_colourB.GetValue() * brightness, 1.0f};
    element->SetFloat4("AreaLightColour", colour);
    element->SetBool("SingleSided", m_singleSided != 0);
    if (D3D11::Texture* texture = GetProjectionTexture(context)) {
        element->SetTexture("AreaLightTexture", texture);
        element->m_techniqueName = "AreaLightSurfaceTextured";
    } else {
        element->m_techniqueName = "AreaLightSurfaceNonTextured";
    }
    // The plane has vertex streams: it is drawn through its input layout,
    // not as a structured-buffer mesh. Queued as a blended element, it is
    // drawn after the opaque and deferred passes; its NoBlend state
    // replaces what is behind it.
    element->m_callback = &DrawAreaSurface;
    // The element gets a bare pointer to the plane, which lives as long as some light holds a
    // reference to it.
    element->m_callbackUser = m_areaLightGeometry;
}

void LightNode::FillLightRecord(Scenegraph::RenderContext* context, Scenegraph::LightRecord& record)
{
    UpdateLightProjection();
    Scenegraph::LightNode::FillLightRecord(context, record);

    // The colour as evaluated: brightness unclamped, no spot factor.
    const float b = m_brightness.GetValue();
    // From here on the values are written after the base class has filled the record, so they have
    // the last word. Brightness is multiplied in before the conversion and goes through the power
    // too: colour 1 at brightness 2 ends as about 4.59 in linear light, while the fourth component
    // keeps the plain 2.
    float colour[3] = {m_colourR.GetValue() * b, m_colourG.GetValue() * b, m_colourB.GetValue() * b};
    if (LinearLighting(context))
        for (float& channel : colour) channel = ToLinear(channel);
    for (int c = 0; c < 3; ++c) record.colour[c] = colour[c];
    record.colour[3] = b;
    const float opaqueBlack[4] = {0, 0, 0, 1};
    for (int c = 0; c < 4; ++c) record.ambientColour[c] = opaqueBlack[c];

    // The lighting divides by the gap between the cosines of the two half
    // cones and by the tangent of the outer one's half: a cone is kept
    // strictly between 0 and 180 degrees and the inner one inside it.
    record.cone = Core::Clamp(record.cone, kMinConeRadians, kMaxConeRadians);
    // The outer cone is clamped first because it sets this limit. An outer cone of 40 degrees with
    // an inner one of 50 gives an inner cone of 36, which leaves a gap between the cosines.
    record.innerCone = Core::Clamp(record.innerCone, 0.0f, 0.9f * record.cone);
    if (m_lightKind == Scenegraph::kLightArea) {
        // The square covers twice the larger of the two scales and is never below 4: scales of 1
        // and 3 give 6, scales of 1 and 1 give 4.
        const float extent = 2.0f * Core::Max(2.0f, Core::Max(record.scale.x, record.scale.y));
        m_parallelArea[0] = m_parallelArea[1] = extent;
    }

    // Lights render inside the renderer's frames, whose contexts are ours.
    record.projectTexture = GetProjectionTexture(static_cast<const RenderContext*>(context));
    record.shadowMapType = m_shadowMapType;
    record.iesLookupTexture = m_iesLookupTexture;

    // A mesh area light takes its place from the linked object instead of from itself. An envelope
    // the object lacks leaves the record's time as it was.
    if (record.kind == kMeshAreaLight && m_multiSourceController.GetNumLinks() > 0) {
        Scenegraph::BaseNode* controller = m_multiSourceController.GetNode(0);
        if (controller && controller->IsKindOf(kObjectNodePrime)) {
            record.transform = controller->m_worldMatrix;
            const char* const names[2] = {"Fertilizer Time", "Fertilizer Back Time"};
            for (int i = 0; i < 2; ++i)
                if (Scenegraph::Envelope* e = controller->FindEnvelope(names[i])) record.controllerTimes[i] = e->GetValue();
        }
    }
    // Has to come last, since the cone and the transform may both have been changed above and the
    // matrices are derived from the record.
    record.DeriveMatrices();
}

void LightNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    if (!m_showLightCone || !baseContext) return;
    TakeSharedResources();
    if (!m_editorRenderer) return;
    // Brightness is left out, so the outline of a light dimmed to zero keeps its colour. The alpha
    // of 0.5 goes to every outline drawn below.
    const float colour[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(), 0.5f};
    const Core::Matrix44& world = m_worldMatrix;
    const float outer = m_coneAngle.GetValue() * kDegreesToRadians;
    switch (m_lightKind) {
    case Scenegraph::kLightDirectional: m_editorRenderer->DrawArrow(baseContext, world, colour); break;
    case Scenegraph::kLightOmni: m_editorRenderer->DrawSphereOutline(baseContext, ScaleRows(world, 0.25f, 0.25f, 0.25f), colour); break;
    case Scenegraph::kLightSpot: {
        // Lines from the apex to a unit circle at z = 1, and the circle,
        // widened to the cone's opening.
        float positions[kConeSegments * 2 * 6];
        // Each line has two ends, with three position floats and four colour floats apiece.
        // Sixteen segments of one spoke and one rim piece make 32 lines, or 192 and 256 floats.
        float colours[kConeSegments * 2 * 8];
        int32_t line = 0;
        for (int32_t i = 0; i < kConeSegments; ++i) {
            const float a0 = kLightTwoPi * float(i) / kConeSegments, a1 = kLightTwoPi * float(i + 1) / kConeSegments;
            const float spoke[6] = {0, 0, 0, std::cos(a0), std::sin(a0), 1};
            const float rim[6] = {std::cos(a0), std::sin(a0), 1, std::cos(a1), std::sin(a1), 1};
            for (const float* l : {spoke, rim}) {
                for (int k = 0; k < 6; ++k) positions[line * 6 + k] = l[k];
                // The index wraps after four, which writes the same colour for both ends of the
                // line.
                for (int k = 0; k < 8; ++k) colours[line * 8 + k] = colour[k % 4];
                ++line;
            }
        }
        // The cone angle is the full opening, hence the half. At 90 degrees the tangent is 1 and
        // the unit circle stays as it is; at 60 degrees it shrinks to about 0.577. The z axis is
        // not scaled, so the circle stays at distance 1.
        const float t = std::tan(outer * 0.5f);
        m_editorRenderer->DrawLines(baseContext, ScaleRows(world, t, t, 1.0f), positions, colours, line);
        m_editorRenderer->DrawCone(baseContext, ScaleRows(world, 0.1f, 0.1f, 0.1f), colour);
        break;
    }
    case Scenegraph::kLightArea:
        m_editorRenderer->DrawGridLines(baseContext, world, colour);
        m_editorRenderer->DrawQuad(baseContext, ScaleRows(world, 0.1f, 0.1f, 0.1f), colour);
        break;
    default: break;
    }
    // The test relies on the order of the enumerators: a kind numbered outside the span from
    // kLightOmni to kLightArea has no range to show.
    if (m_lightKind < Scenegraph::kLightOmni || m_lightKind > Scenegraph::kLightArea) return;
    // The range, as a circle facing the camera around the light.
    const float r = Core::Max(m_attenuationDistance.GetValue(),
                              Core::Max(m_innerAttenuationDistance.GetValue(), 0.0f) + 0.001f);
    // The radius stays at least 0.001 beyond the inner distance, so distances of 5 and 8 give
    // 8.001. The rows of the inverse view matrix are the camera's axes, which turns a circle in
    // the XY plane towards the viewer; the camera's position in the last row is then replaced by
    // the light's.
    Core::Matrix44 facing = Core::MatrixInverse(nullptr, baseContext->m_view);
    facing = ScaleRows(facing, r, r, r);
    for (int c = 0; c < 3; ++c) facing.m[3][c] = world.m[3][c];
    float positions[kRangeCircleSegments * 6];
    float colours[kRangeCircleSegments * 8];
    for (int32_t i = 0; i < kRangeCircleSegments; ++i) {
        const float a0 = kLightTwoPi * float(i) / kRangeCircleSegments, a1 = kLightTwoPi * float(i + 1) / kRangeCircleSegments;
        const float l[6] = {std::cos(a0), std::sin(a0), 0, std::cos(a1), std::sin(a1), 0};
        for (int k = 0; k < 6; ++k) positions[i * 6 + k] = l[k];
        for (int k = 0; k < 8; ++k) colours[i * 8 + k] = colour[k % 4];
    }
    m_editorRenderer->DrawLines(baseContext, facing, positions, colours, kRangeCircleSegments);
}

} // namespace Tessarine::Fwd
