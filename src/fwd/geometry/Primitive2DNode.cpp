/*
 * Queues one shared quad per node and lets the effect shape it through a compile switch and a few
 * sizes. The first node creates the shared effect and quad, and later nodes take references to
 * them. Render picks the shader and material, fills the context's material state and adds an
 * element that carries the shape's switch and a pointer back to the node. The sizes aren't stored
 * in the element: the callback reads them from the node when the element is drawn, so the node
 * must outlive its queued element.
 */
#include "fwd/geometry/Primitive2DNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/MaterialNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_primitive2DNodeListed =
        Scenegraph::ListParameterTable("Primitive2DNode", kPrimitive2DNodeParameters);

} // namespace

// The quad with its corners also in structured buffers: the renderer's
// elements draw without vertex streams, the effect reads the corners.
struct Primitive2DQuad : Core::RefCounter {
    Core::Ref<BaseGeometry> m_geometry;
    // Four corners of 16 bytes (x, y, z, w) and six 4-byte indices.
    Core::Ref<D3D11::StructuredBuffer> m_positions, m_indices;
};

namespace {

constexpr const char* kPrimitive2DSource = "Primitive2DNode.cpp";

// Both are null until a node's constructor takes them through TakeShared; each node gives its
// references back in its destructor.
Shader* g_primitive2DShader = nullptr;
Primitive2DQuad* g_primitive2DQuad = nullptr;

Primitive2DQuad* MakeQuad()
{
    auto* quad = new Primitive2DQuad();
    quad->m_geometry.Reset(CreateQuadGeometry(false, false, false));
    const float corners[16] = {-1, 1, 0, 1, -1, -1, 0, 1, 1, 1, 0, 1, 1, -1, 0, 1};
    // Two triangles that share the diagonal from corner 1 (-1, -1) to corner 2 (1, 1). Both run
    // clockwise seen from +z with y up, so they face the same way; a change to one triangle's
    // order would turn it away from the other.
    const uint32_t indices[6] = {2, 1, 0, 3, 1, 2};
    quad->m_positions.Reset(ObjectCompute::Make(4, 16, corners));
    quad->m_indices.Reset(ObjectCompute::Make(6, 4, indices));
    // The geometry gets the same buffers, since a draw without vertex streams finds the corners
    // and indices there.
    if (quad->m_geometry) {
        quad->m_geometry->m_positions = quad->m_positions;
        quad->m_geometry->m_indices = quad->m_indices;
        quad->m_geometry->m_indexCount = 6;
    }
    return quad;
}

// The effect's switches in its own order (not the shape values' order):
// a shape's bit is always found by name.
const char* const kSwitchOrder[] = {
    "PRIMITIVE_TYPE_BOX",    "PRIMITIVE_TYPE_CIRCLE", "PRIMITIVE_TYPE_RING",   "PRIMITIVE_TYPE_ROUNDEDBOX",
    "PRIMITIVE_TYPE_HOLEBOX", "PRIMITIVE_TYPE_LINE",  "PRIMITIVE_TYPE_CHEVRON",
};

// By shape value.
const char* const kShapeSwitches[Primitive2DNode::kShapeTypeCount] = {
    "PRIMITIVE_TYPE_CIRCLE",  "PRIMITIVE_TYPE_RING", "PRIMITIVE_TYPE_BOX",     "PRIMITIVE_TYPE_ROUNDEDBOX",
    "PRIMITIVE_TYPE_HOLEBOX", "PRIMITIVE_TYPE_LINE", "PRIMITIVE_TYPE_CHEVRON",
};

Shader* MakeShapeShader()
{
    const EmbeddedEffect* source = FindEmbeddedEffect(Primitive2DNode::kEffectName);
    TESS_GUARD_NULL(source, Error, kPrimitive2DSource, "source", "Error: the Primitive 2D effect is not embedded.");
    auto* shader = new Shader(source->m_data, source->m_size);
    // The names differ in order from the ShapeType values: kCircle is 0 but stands second in this
    // list. A shape value therefore can't serve as a switch index.
    shader->m_customDefineNames.assign(std::begin(kSwitchOrder), std::end(kSwitchOrder));
    return shader;
}

bool Primitive2DPreDrawCallback(void* owner, EffectRenderElement*, RenderContext* context, RenderManager*, int32_t,
                                BaseShader* effect)
{
    // The pointer was stored from a Primitive2DNode, so the cast must name that same class; a base
    // class here would be wrong.
    if (owner) static_cast<const Primitive2DNode*>(owner)->SetShaderParameters(context, effect);
    return true;
}

} // namespace

Primitive2DNode::Primitive2DNode()
{
    Scenegraph::NameParameters(*this, kPrimitive2DNodeParameters);
    m_materialInput.AddAcceptedType(TessarineResource::MaterialNode::kTypeId);
    m_shapeShader = TakeShared(g_primitive2DShader, MakeShapeShader);
    m_quad = TakeShared(g_primitive2DQuad, MakeQuad);
}

Primitive2DNode::~Primitive2DNode()
{
    ReleaseShared(m_shapeShader, g_primitive2DShader);
    ReleaseShared(m_quad, g_primitive2DQuad);
}

int32_t Primitive2DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // Own input first, then those of the base class; the result counts both.
    out.PushBack(&m_materialInput);
    return 1 + Node::GetNodeInputs(out);
}

const BaseGeometry* Primitive2DNode::GetQuad() const
{
    return m_quad ? m_quad->m_geometry.Get() : nullptr;
}

const char* Primitive2DNode::SwitchName(int32_t shapeType)
{
    // Guards the table lookup: -1 or 7 gives null, and Render then sets no switch.
    return shapeType >= 0 && shapeType < kShapeTypeCount ? kShapeSwitches[shapeType] : nullptr;
}

void Primitive2DNode::SetMaterialShader(Shader* shader)
{
    m_materialShader = Core::Ref<Shader>::Share(shader);
}

void Primitive2DNode::SetShaderParameters(RenderContext*, BaseShader* effect) const
{
    // The material's blend state reaches "CurrentBlendState" with every
    // draw (the render manager binds it), so only the shape's sizes remain.
    if (!effect) return;
    // Walks the parameter table and binds the entries marked with Feeds, so a new size needs only
    // a table entry that names its effect variable.
    FeedParameters(effect, *this, kPrimitive2DNodeParameters);
}

void Primitive2DNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // Cleared before the early returns, so GetLastElement can't hand out an element from an
    // earlier frame.
    m_lastElement = nullptr;
    if (!m_enabled || !context) return;
    Shader* shader = m_materialShader ? m_materialShader.Get() : m_shapeShader;
    context->m_world = m_worldMatrix;
    context->m_previousWorld = m_previousWorldMatrix;
    context->UpdateWorldMatrices();
    BaseGeometry* quad = m_quad ? m_quad->m_geometry.Get() : nullptr;
    // Written as a negated comparison so that a NaN hides the shape as well.
    if (!shader || !manager || !quad || !(m_visible.GetValue() > 0.01f)) return;

    // Only the first link counts, and only when it is an enabled material.
    const TessarineResource::MaterialParameters* material = &m_material;
    if (m_materialInput.GetNumLinks() > 0) {
        Scenegraph::BaseNode* first = m_materialInput.GetNode(0);
        // The exact type match makes the cast below valid. A first link that is disabled or of
        // another type leaves the node's own m_material in use.
        if (first && first->m_enabled && first->GetTypeId() == TessarineResource::MaterialNode::kTypeId)
            material = &static_cast<TessarineResource::MaterialNode*>(first)->m_parameters;
    }
    // The context is shared by the nodes drawn with it, so the state is reset before filling;
    // otherwise settings of an earlier material could remain.
    context->m_materialState.Reset();
    MaterialNode::FillShadingState(*material, context->m_materialState, context);

    using P = TessarineResource::MaterialParameters;
    EffectRenderElement* element = manager->AddUberShaderRenderElement(context, quad, shader);
    if (!element) return;
    element->m_sortPriority = material->Value(P::kAlphaSortBias);
    element->m_callback = Primitive2DPreDrawCallback;
    // A plain pointer with no reference taken; it comes back as the callback's owner argument.
    element->m_callbackUser = this;
    element->m_node = this;
    element->m_alphaMode = material->m_modes[P::kAlphaMode];
    // Any alpha mode other than 0 counts as blended.
    element->m_blended = element->m_alphaMode != 0;
    element->m_castsShadows = material->m_modes[P::kCastsShadows] != 0;
    // The mask comes from the shader that will draw, since a material's own shader may order its
    // switches differently. It is OR-ed in to keep bits the element already has.
    if (const char* name = SwitchName(m_primitiveType)) element->m_customMask |= shader->GetSwitchMask(name);
    m_lastElement = element;
}

} // namespace Tessarine::Fwd
