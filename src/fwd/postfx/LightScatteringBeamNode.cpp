/*
 * Draws a scattering beam, shaped as a sphere or a cone, either through a quad or through a mesh
 * that bounds the shape. Render only queues an element holding a pointer to the node; the drawing
 * happens later, when the manager calls DrawCallback, which leads to DrawBeam. DrawBeam binds what
 * is the same for the whole draw, then goes through the views and binds eye, matrices and viewport
 * for each. Effect and meshes are shared by all instances through the process-wide pointers below,
 * so parameters are bound anew for every draw.
 */
#include "fwd/postfx/LightScatteringBeamNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/MultiViewDraw.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shading/ColourRampNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The initialiser runs for its side effect, listing the parameter table during static
// initialisation; the value itself is not read.
[[maybe_unused]] const bool g_lightBeamParametersListed =
        Scenegraph::ListParameterTable("LightScatteringBeamNode", kLightScatteringBeamNodeParameters);

BaseShader* g_beamEffect = nullptr;
BaseGeometry* g_beamQuad = nullptr;
BaseGeometry* g_beamSphere = nullptr;
BaseGeometry* g_beamCone = nullptr;

constexpr double kBeamPi = 3.14159265358979323846;

// Takes the full opening angle in degrees and halves it: 90 gives tan(45 degrees) = 1, so the cone
// is as wide to each side as it is long. The result grows without bound towards 180.
float BeamTanHalfAngle(float degrees) { return float(std::tan(double(degrees) * kBeamPi / 180.0 / 2.0)); }

// Only the three scale terms are written. The other elements stay as the default constructor
// leaves them, so this counts on a new matrix being the identity.
Core::Matrix44 BeamDiagonal(float x, float y, float z)
{
    Core::Matrix44 m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

} // namespace

LightScatteringBeamNode::LightScatteringBeamNode()
{
    Scenegraph::NameParameters(*this, kLightScatteringBeamNodeParameters);
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
    AcquireOwnEffect();
    // The meshes are taken only here, while the effect can also be fetched later by Render. A node
    // built without a device has no mesh, and Render returns at its geometry test.
    if (D3D11::RenderDevice::GetGpuDevice()) {
        m_quad = TakeShared(g_beamQuad, [] { return CreateQuadGeometry(false, false, false); });
        m_sphere = TakeShared(g_beamSphere, [] { return CreateSphereGeometry(30, 30, 1.0f); });
        m_cone = TakeShared(g_beamCone, [] { return CreateCylinderGeometry(200, true, 0.3f, false, 1.0f, 2, 1.0f); });
    }
}

LightScatteringBeamNode::~LightScatteringBeamNode()
{
    // The slot may alias m_ownEffect, so it is emptied before the reference behind it is released.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_beamEffect);
    ReleaseShared(m_quad, g_beamQuad);
    ReleaseShared(m_sphere, g_beamSphere);
    ReleaseShared(m_cone, g_beamCone);
}

BaseShader* LightScatteringBeamNode::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_beamEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t LightScatteringBeamNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

// The name must match the geometry chosen in Render and DrawBeam: a Geometry form for the sphere
// or cone mesh, the others for the quad. The cone mesh has a single technique for both depth
// settings.
const char* LightScatteringBeamNode::TechniqueName() const
{
    const bool cone = m_coneMode != 0, depth = m_depthTest != 0;
    if (m_geometricBounds)
        return cone ? "ScatterConeGeometry" : (depth ? "ScatterSphereGeometryDepth" : "ScatterSphereGeometry");
    if (cone) return depth ? "ScatterConeDepth" : "ScatterCone";
    return depth ? "ScatterSphereDepth" : "ScatterSphere";
}

Core::Matrix44 LightScatteringBeamNode::GeometryTransform() const
{
    if (!m_coneMode) return BeamDiagonal(50.0f, 50.0f, 50.0f);
    // Scale(1, 1, 0.5) x Scale(50 t, 50 t, 50) x RotationY(pi).
    const float t = BeamTanHalfAngle(m_coneAngle.GetValue());
    // The half turn about Y negates x and z, which is where the minus signs come from. At a cone
    // angle of 90 degrees t is 1 and the diagonal is (-50, 50, -25); at 60 degrees t is about
    // 0.577, giving about (-28.9, 28.9, -25).
    return BeamDiagonal(-50.0f * t, 50.0f * t, -25.0f);
}

void LightScatteringBeamNode::Render(Scenegraph::RenderContext* sceneContext,
                                     Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    // The magnitude is tested, so a negative brightness still draws and only one that is
    // practically zero is skipped.
    if (!m_enabled || !context || !manager || std::fabs(m_brightness.GetValue()) <= 1e-6f) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    if (!m_shader) return;
    BaseGeometry* geometry = m_geometricBounds ? (m_coneMode ? m_cone : m_sphere) : m_quad;
    if (!geometry) return;
    const Core::Matrix44 g = GeometryTransform();
    const Core::Matrix44& w = m_worldMatrix;
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, w);
    // Vectors multiply from the left, so g shapes the mesh first and w then places it in the
    // scene. The quad takes no shape transform here; its techniques get the shape through
    // GEOMETRYTRANSFORM instead.
    context->m_world = m_geometricBounds ? g * w : w;
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, geometry, m_shader);
    if (!element) return;
    element->m_callback = &DrawCallback;
    // The element keeps a plain pointer, so the node has to stay alive until the queued element
    // has been drawn.
    element->m_callbackUser = this;
    element->m_node = this;
    element->m_frustumCull = false;
    element->m_sortPriority = m_sortBias.GetValue();
    element->m_techniqueName = TechniqueName();
    element->SetMatrix("GEOMETRYTRANSFORM", g);
    element->SetMatrix("WORLDTRANSFORM", w);
    element->SetMatrix("INVWORLDTRANSFORM", inverse);
    element->SetBool("USECLONES", context->m_cloneInstances.m_transformBuffer != nullptr);
    element->SetBool("DITHERENABLED", m_dither != 0);
}

// Returns false after a draw as well as for a missing argument, so the result does not tell the
// caller whether anything was drawn.
bool LightScatteringBeamNode::DrawCallback(void* user, EffectRenderElement*, RenderContext* context,
                                           RenderManager* manager, int32_t, BaseShader* effect)
{
    if (!user || !context || !manager || !effect) return false;
    static_cast<LightScatteringBeamNode*>(user)->DrawBeam(effect, context, manager);
    return false;
}

void LightScatteringBeamNode::DrawBeam(BaseShader* effect, RenderContext* context, RenderManager* manager)
{
    // Chosen again from the node's current settings rather than taken from the element. The
    // technique and transforms below are read afresh too, so mesh, technique and matrices agree
    // even if a setting changed after Render queued the element.
    BaseGeometry* geometry = m_geometricBounds ? (m_coneMode ? m_cone : m_sphere) : m_quad;
    if (!geometry) return;
    BindDrawParameters(effect, context, manager);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVWORLDTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, m_worldMatrix));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDTRANSFORM")) p->SetMatrix(m_worldMatrix);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GEOMETRYTRANSFORM")) p->SetMatrix(GeometryTransform());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("DITHERENABLED")) p->SetInt(m_dither != 0 ? 1 : 0);
    D3D11::ShaderTechnique* technique = effect->GetTechnique(TechniqueName());
    // This exit lies before the push on the render target stack, so pushes and pops stay paired.
    if (!technique || !effect->SetTechnique(technique)) return;
    // The Depth forms read the depth buffer the scene is drawn with: it
    // stays bound for the draw, read-only.
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    const D3D11::RenderTargetStack::Entry* top = device ? device->GetRenderTargetStack().GetTop() : nullptr;
    // Direct3D 11 does not let a depth buffer be written and sampled at the same time, so a
    // writable binding is swapped for a read-only one. Nothing is pushed when the depth is already
    // read-only, when no depth is bound, or when the depth test is off.
    const bool rebind = m_depthTest && top && top->m_depthStencil && !top->m_readOnlyDepth;
    if (rebind) {
        // A copy is changed, not the entry on the stack, so the Pop after the draw uncovers the
        // original writable binding.
        D3D11::RenderTargetStack::Entry entry = *top;
        entry.m_readOnlyDepth = true;
        device->GetRenderTargetStack().Push(entry);
        device->GetRenderTargetStack().Apply();
    }
    // One draw per view of a multi-view layer (once without views), each
    // view with its own eye, inverse view-projection and viewport; among
    // clone instances one instance per clone.
    CloneInstanceContext& clones = context->m_cloneInstances;
    const bool instanced = clones.m_transformBuffer != nullptr;
    // Done once ahead of the loop, since the clone transforms are the same for every view.
    if (instanced) clones.UpdateInverseTranspose();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("USECLONES")) p->SetInt(instanced ? 1 : 0);
    ForEachView(context, [&] {
        BindViewParameters(effect, context);
        if (!instanced) {
            geometry->Render(context, effect);
            // Leaves only this view's callback; ForEachView carries on with the next one.
            return;
        }
        // The meshes draw through their vertex and index buffers: a clone
        // instance is the whole index list, or every vertex without one.
        const bool indexed = geometry->m_indexBuffer != nullptr;
        // An indexed triangle list of 12 primitives gives 3 x 12 = 36 indices per clone; a mesh
        // without indices gives its vertex count.
        const uint32_t count =
                indexed ? BaseGeometry::GetVerticesPerPrimitive(geometry->m_topology) * geometry->m_primitiveCount
                        : geometry->m_vertexCount;
        // When no argument buffer can be written, this view goes undrawn and the rest still run.
        if (D3D11::DrawIndirectArgumentBuffer* arguments = manager->WriteCloneDrawArguments(clones, count, indexed))
            geometry->DrawInstancedIndirect(context, effect, nullptr, arguments);
    });
    if (rebind) device->GetRenderTargetStack().Pop();
    // The shared effect must let go of the depth texture, or it would still be bound for reading
    // when the scene next writes depth.
    effect->SetTexture("DEPTHBUFFER", nullptr);
    effect->SetMultisampleTexture("DEPTHBUFFERMS", nullptr);
}

void LightScatteringBeamNode::BindDrawParameters(BaseShader* effect, RenderContext* context, RenderManager* manager)
{
    effect->SetFloat("SCATTERTANCONEANGLE", BeamTanHalfAngle(m_coneAngle.GetValue()));
    const bool linear = manager->m_linearColour != 0;
    float gammaColour[4] = {m_colour[0], m_colour[1], m_colour[2], m_colour[3]};
    // Outside linear colour the second colour is gamma-encoded with an exponent of about 1/2.2, so
    // 0.5 becomes about 0.73. Negative channels are raised to 0 first, because pow of a negative
    // base with a fractional exponent is NaN. Alpha is left alone, and in linear mode both colours
    // are equal.
    if (!linear)
        for (int i = 0; i < 3; ++i) gammaColour[i] = std::pow(std::fmax(m_colour[i], 0.0f), 0.454545f);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTERCOLOUR")) p->SetFloat4(m_colour);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTERCOLOUR2")) p->SetFloat4(gammaColour);
    FeedParameters(effect, *this, kLightScatteringBeamNodeParameters);

    RenderLayer* layer = context->m_currentRenderLayer;
    // Outside any layer's own pass the first layer supplies the depth. With no layer at all the
    // depth stays null and HASDEPTHBUFFER becomes 0.
    if (!layer && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    D3D11::Texture* depthTexture = depth ? depth->GetTexture() : nullptr;
    // 1: a plain depth texture; 2: a multisampled one (its first sample).
    const bool multisampled = depthTexture && depth->GetSampleCount() > 1;
    // Exactly one of the two slots can hold the texture; the other is set to null so that nothing
    // from an earlier draw remains in it.
    effect->SetTexture("DEPTHBUFFER", multisampled ? nullptr : depthTexture);
    effect->SetMultisampleTexture("DEPTHBUFFERMS", multisampled ? depthTexture : nullptr);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("HASDEPTHBUFFER"))
        p->SetUInt(!depthTexture ? 0u : (multisampled ? 2u : 1u));
    effect->SetInt("LINEARSPACELIGHTING", linear ? 1 : 0);

    D3D11::Texture* ramp = nullptr;
    // The first link that yields a texture wins. A link that is empty, disabled, of another type
    // or out of its time range is passed over, and so is a ramp node whose texture is null.
    for (uint32_t i = 0; i < m_colourRamp.GetNumLinks() && !ramp; ++i) {
        Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(ColourRampNode::kPrime) ||
            !node->IsInRangeAt(context->m_time))
            continue;
        auto* rampNode = static_cast<ColourRampNode*>(node);
        // The update comes before the fetch so that the texture reflects the ramp's present state.
        // The qualified name selects the ramp texture's own Update, not the node's.
        rampNode->ColourRampTexture::Update();
        ramp = rampNode->GetRampTexture();
    }
    effect->SetTexture("COLOURRAMPTEXTURE", ramp);
    effect->SetTexture("COLOURRAMPNEXTTEXTURE", nullptr);
    effect->SetFloat("RAMPTEXTUREAMOUNT", ramp ? 1.0f : 0.0f);
}

// Reads the view and projection as they stand in the context, so it has to run inside the
// ForEachView callback, once per view and before that view's draw.
void LightScatteringBeamNode::BindViewParameters(BaseShader* effect, RenderContext* context)
{
    // The view ray of a pixel comes back through the inverse of the view
    // and projection of the view being drawn; the eye is the view's own in
    // a multi-view layer, else the camera's position.
    const MultiViewState& views = context->m_activeViewState;
    const int32_t view = context->m_currentMultiViewIndex;
    // The index is checked against both the view count and the fixed capacity, because it
    // subscripts the eye and viewport arrays below. An index of -1, or a layer without views,
    // takes the camera's values.
    const bool multiView = views.m_viewCount > 0 && view >= 0 && view < views.m_viewCount &&
                           view < MultiViewState::kMaxViews;
    const Core::Matrix44 viewProjection = context->m_view * context->m_projection;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTERVIEWPROJINVERSE"))
        p->SetMatrix(Core::MatrixInverse(nullptr, viewProjection));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTERVIEWPROJECTION")) p->SetMatrix(viewProjection);
    float eye[4] = {context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    // A frame size of 0 is replaced by 1, which keeps the divisions for RENDERLAYERINVSIZE finite.
    float width = float(context->m_frameWidth ? context->m_frameWidth : 1);
    float height = float(context->m_frameHeight ? context->m_frameHeight : 1);
    if (multiView) {
        for (int i = 0; i < 3; ++i) eye[i] = views.m_eyePositions[view][i];
        const MultiViewState::Viewport& v = views.m_viewports[view];
        offset[0] = v.m_x;
        offset[1] = v.m_y;
        // The width falls back in steps: the viewport's own, then the common view width, then the
        // frame's. A viewport width of 0 with a view width of 960 gives 960, and so an inverse of
        // 1/960. The height follows the same steps.
        width = v.m_width > 0.0f ? v.m_width : (views.m_viewWidth ? float(views.m_viewWidth) : width);
        height = v.m_height > 0.0f ? v.m_height : (views.m_viewHeight ? float(views.m_viewHeight) : height);
    }
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTEREYEPOSITION")) p->SetFloat4(eye);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTERVIEWOFFSET")) p->SetFloat2(offset);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCATTERVIEWINDEX"))
        p->SetUInt(uint32_t(multiView ? view : 0));
    effect->SetFloat("RENDERLAYERMULTIVIEWWIDTH", width);
    effect->SetFloat("RENDERLAYERMULTIVIEWHEIGHT", height);
    const float invSize[2] = {1.0f / width, 1.0f / height};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RENDERLAYERINVSIZE")) p->SetFloat2(invSize);
}

} // namespace Tessarine::Fwd
