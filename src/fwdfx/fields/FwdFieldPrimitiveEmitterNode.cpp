/*
 * Declares the properties of a primitive emitter and applies them to a run-time emitter chosen at
 * apply time. The constructor binds m_node and stores the registered rows in m_rows without tying
 * them to a node. ApplyProperties picks the emitter, runs the rows on it, then forwards the colour
 * and shader that the rows keep on this object.
 */
#include "fwdfx/fields/FwdFieldPrimitiveEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kPrimitiveEmitterAttributes = "Attributes";
// The list order is the display order and differs from the numbers: the sixth entry, "Fan", stores
// 7, while "Plane" after it stores 5. Code that reads m_shapeType must go by the number, not by
// the position.
constexpr FXBase::PropertyChoice kShapeTypes[] = {{0, "Circle"}, {1, "Sphere"}, {2, "Ring"},  {3, "Torus"},   {4, "Box"},
                                                  {7, "Fan"},    {5, "Plane"},  {6, "Line"}, {8, "Gradient"}};
using PrimitiveEmitterRow = FXBase::PropertyRow<Fwd::FieldPrimitiveEmitterNode, FwdFieldPrimitiveEmitterNode>;

} // namespace

const char* const FwdFieldPrimitiveEmitterNode::kClassId = "9DDB0A05-01DB-492F-8C11-F28359DFD452";

FwdFieldPrimitiveEmitterNode::FwdFieldPrimitiveEmitterNode() : FwdBaseNode("Primitive Emitter")
{
    BindSceneNode(&m_node);
    SetName("Primitive Emitter");
    m_node.SetName("Primitive Emitter");
    using N = Fwd::FieldPrimitiveEmitterNode;
    using T = FwdFieldPrimitiveEmitterNode;
    static const PrimitiveEmitterRow kRows[] = {
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Shape Type", "0"}
                    .Copies(&N::m_shapeType)
                    .NumberedChoices(kShapeTypes),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Colour", "1,1,1,1"}
                    .Keeps(&T::m_colour)
                    .Widget(Request::WIDGET_COLOUR),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters, &N::m_amount),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters, &N::m_hardness),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters,
                                    &N::m_radiusOuter),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters,
                                    &N::m_radiusInner),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters, &N::m_angle),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters,
                                    &N::m_fanBladeWidth),
            PrimitiveEmitterRow::Of(kPrimitiveEmitterAttributes, Fwd::kFieldPrimitiveEmitterParameters,
                                    &N::m_colourRampAngleScale),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Emit Once", "0"}
                    .Copies(&N::m_emitOnce)
                    .Widget(Request::WIDGET_CHECKBOX),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Blend Mode", "1"}
                    .Copies(&N::m_blendMode)
                    .NumberedChoices(kFieldEmitterBlendModes),
            PrimitiveEmitterRow{kPrimitiveEmitterAttributes, "Shader", "0"}
                    .Keeps(&T::m_shader)
                    .Accepts(kShaderResourceTypes),
    };
    // ApplyProperties needs this pointer to run the rows, so registration has to happen before the
    // first apply.
    m_rows = &FXBase::AddPropertyRows(*this, kRows);
}

FwdFieldPrimitiveEmitterNode::~FwdFieldPrimitiveEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldPrimitiveEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldPrimitiveEmitterNode* emitter = &m_node;
    // There are three outcomes. A target that is no field emitter, or has no scene node, leaves
    // m_node selected; a primitive emitter is used itself; a field emitter of another class makes
    // the cast null.
    if (Scenegraph::BaseNode* given = FXBase::SceneNodeOf(target); given && given->IsKindOf(Fwd::FieldEmitterNode::kPrime))
        emitter = dynamic_cast<Fwd::FieldPrimitiveEmitterNode*>(given);
    // With an emitter of another class nothing more is written, neither to it nor to m_node; only
    // the base step has run.
    if (!emitter) return;
    m_rows->ApplyTo(*this, *emitter);
    emitter->m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    // Exactly four components are copied, matching the default "1,1,1,1", so both arrays must hold
    // at least four. It follows ApplyTo, which is given the object that keeps m_colour.
    std::copy(m_colour, m_colour + 4, emitter->m_colour);
}

} // namespace Tessarine::FwdFX
