/*
 * Declares the field-to-field emitter's properties and carries their values to a run-time emitter.
 * Rows marked Copies name a member of the run-time node, while rows marked Keeps leave the value
 * in this object. ApplyProperties runs the base step first and then hands over the two kept
 * values, the shader and the colour.
 */
#include "fwdfx/fields/FwdFieldFieldEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

constexpr const char* kFieldEmitterAttributes = "Attributes";
using FieldEmitterRow = FXBase::PropertyRow<Fwd::FieldFieldEmitterNode, FwdFieldFieldEmitterNode>;

} // namespace

const char* const FwdFieldFieldEmitterNode::kClassId = "4F625777-70DD-4285-A658-92E90F0B52C8";

// The run-time node is bound and named before the rows are added against it.
FwdFieldFieldEmitterNode::FwdFieldFieldEmitterNode() : FwdBaseNode("Field Emitter")
{
    BindSceneNode(&m_node);
    SetName("Field Emitter");
    m_node.SetName("Field Emitter");
    using N = Fwd::FieldFieldEmitterNode;
    using T = FwdFieldFieldEmitterNode;
    // Built once, at the first construction, and shared by later instances: the rows hold member
    // pointers, not addresses inside one node.
    static const FieldEmitterRow kRows[] = {
            FieldEmitterRow{kFieldEmitterAttributes, "Output Colours", "1"}
                    .Copies(&N::m_outputColours)
                    .Widget(Request::WIDGET_CHECKBOX),
            FieldEmitterRow{kFieldEmitterAttributes, "Output Velocities", "1"}
                    .Copies(&N::m_outputVelocities)
                    .Widget(Request::WIDGET_CHECKBOX),
            FieldEmitterRow{kFieldEmitterAttributes, "Colour", "1,1,1,1"}
                    .Keeps(&T::m_colour)
                    .Widget(Request::WIDGET_COLOUR),
            FieldEmitterRow::Of(kFieldEmitterAttributes, Fwd::kFieldFieldEmitterParameters, &N::m_blendAmount),
            FieldEmitterRow::Of(kFieldEmitterAttributes, Fwd::kFieldFieldEmitterParameters, &N::m_velocityScale),
            FieldEmitterRow{kFieldEmitterAttributes, "Blend Mode", "1"}
                    .Copies(&N::m_blendMode)
                    .NumberedChoices(kFieldEmitterBlendModes),
            FieldEmitterRow{kFieldEmitterAttributes, "Emit Once", "0"}
                    .Copies(&N::m_emitOnce)
                    .Widget(Request::WIDGET_CHECKBOX),
            FieldEmitterRow{kFieldEmitterAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// The body runs before m_node is destroyed, so the binding is dropped while the pointer is still
// valid.
FwdFieldFieldEmitterNode::~FwdFieldFieldEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldFieldEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldFieldEmitterNode* emitter = &m_node;
    // When the target yields no emitter of this class the cast gives null, and the values go to
    // this object's own m_node.
    if (auto* given = dynamic_cast<Fwd::FieldFieldEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    // The byte count comes from this object's array, so the emitter's m_colour must be at least as
    // large.
    std::memcpy(emitter->m_colour, m_colour, sizeof(m_colour));
}

} // namespace Tessarine::FwdFX
