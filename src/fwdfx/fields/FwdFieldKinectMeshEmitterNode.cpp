/*
 * Declares the properties of the field's Kinect mesh emitter and applies them to a run-time
 * emitter. Amount, depth thickness and blend mode reach it through their rows, while the colour
 * and the shader are kept in this object. ApplyProperties hands those two over once the base step
 * has run.
 */
#include "fwdfx/fields/FwdFieldKinectMeshEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using KinectMeshRequest = FXBase::PropertyRequest;

constexpr const char* kKinectMeshAttributes = "Attributes";
using KinectEmitterRow = FXBase::PropertyRow<Fwd::FieldKinectMeshEmitterNode, FwdFieldKinectMeshEmitterNode>;

} // namespace

const char* const FwdFieldKinectMeshEmitterNode::kClassId = "2336B6A2-9ED9-4B5C-8AAC-1BBC960FB069";

FwdFieldKinectMeshEmitterNode::FwdFieldKinectMeshEmitterNode() : FwdBaseNode("Field Kinect Mesh Emitter")
{
    BindSceneNode(&m_node);
    SetName("Field Kinect Mesh Emitter");
    m_node.SetName("Field Kinect Mesh Emitter");
    using N = Fwd::FieldKinectMeshEmitterNode;
    using T = FwdFieldKinectMeshEmitterNode;
    // Static, so the rows are built at the first construction and reused; they hold member
    // pointers and no instance's address. Amount and depth thickness are described by the run-time
    // side's parameter table, so their details are changed there.
    static const KinectEmitterRow kRows[] = {
            KinectEmitterRow{kKinectMeshAttributes, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(KinectMeshRequest::WIDGET_COLOUR),
            KinectEmitterRow::Of(kKinectMeshAttributes, Fwd::kFieldKinectMeshEmitterParameters, &N::m_amount),
            KinectEmitterRow::Of(kKinectMeshAttributes, Fwd::kFieldKinectMeshEmitterParameters, &N::m_depthThickness),
            KinectEmitterRow{kKinectMeshAttributes, "Blend Mode", "1"}
                    .Copies(&N::m_blendMode)
                    .NumberedChoices(kFieldEmitterBlendModes),
            KinectEmitterRow{kKinectMeshAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

// Unbinds first, as m_node is destroyed after this body.
FwdFieldKinectMeshEmitterNode::~FwdFieldKinectMeshEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldKinectMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldKinectMeshEmitterNode* emitter = &m_node;
    // Falls back to m_node when the target's scene node is null or of another class.
    if (auto* given = dynamic_cast<Fwd::FieldKinectMeshEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    // Copies as many bytes as this object's array has, so the two colour arrays must keep the same
    // size.
    std::memcpy(emitter->m_colour, m_colour, sizeof(m_colour));
}

} // namespace Tessarine::FwdFX
