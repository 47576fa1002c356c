#include "fwdfx/fields/FwdFieldMeshEmitterNode.h"

#include "fwdfx/fields/FieldEmitterAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/property/Property.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstring>

namespace Tessarine::FwdFX {

namespace {

using MeshRequest = FXBase::PropertyRequest;

constexpr const char* kMeshAttributes = "Attributes";
constexpr const char* kObjectColours = "Object Colours";
constexpr const char* kObjectLighting = "Object Lighting";
constexpr const char* kWireframe = "Wireframe";
constexpr const char* kThreshold = "Threshold";
using MeshEmitterRow = FXBase::PropertyRow<Fwd::FieldMeshEmitterNode, FwdFieldMeshEmitterNode>;

} // namespace

const char* const FwdFieldMeshEmitterNode::kClassId = "E96DA935-5EC5-4601-BD05-B39B04F0DB84";

FwdFieldMeshEmitterNode::FwdFieldMeshEmitterNode() : FwdBaseNode("3D Object Emitter")
{
    BindSceneNode(&m_node);
    SetName("3D Object Emitter");
    m_node.SetName("3D Object Emitter");
    using N = Fwd::FieldMeshEmitterNode;
    using T = FwdFieldMeshEmitterNode;
    constexpr int32_t kCheckBox = MeshRequest::WIDGET_CHECKBOX;
    static const MeshEmitterRow kRows[] = {
            MeshEmitterRow{kMeshAttributes, "Colour", "1,1,1,1"}.Keeps(&T::m_colour).Widget(MeshRequest::WIDGET_COLOUR),
            MeshEmitterRow::Of(kMeshAttributes, Fwd::kFieldMeshEmitterParameters, &N::m_amount),
            MeshEmitterRow::Of(kMeshAttributes, Fwd::kFieldMeshEmitterParameters, &N::m_threshold),
            MeshEmitterRow{kMeshAttributes, "Blend Mode", "1"}
                    .Copies(&N::m_blendMode)
                    .NumberedChoices(kObjectEmitterBlendModes),
            MeshEmitterRow{kMeshAttributes, kObjectColours, "1"}.Copies(&N::m_objectColours).Widget(kCheckBox),
            MeshEmitterRow{kMeshAttributes, kObjectLighting, "0"}.Copies(&N::m_objectLighting).Widget(kCheckBox),
            MeshEmitterRow{kMeshAttributes, kWireframe, "0"}.Copies(&N::m_wireframe).Widget(kCheckBox),
            MeshEmitterRow{kMeshAttributes, "Filled", "0"}.Copies(&N::m_filled).Keeps(&T::m_filled).Widget(kCheckBox),
            MeshEmitterRow{kMeshAttributes, "Emit Once", "0"}.Copies(&N::m_emitOnce).Widget(kCheckBox),
            MeshEmitterRow{kMeshAttributes, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdFieldMeshEmitterNode::~FwdFieldMeshEmitterNode() { BindSceneNode(nullptr); }

void FwdFieldMeshEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldMeshEmitterNode* emitter = &m_node;
    if (auto* given = dynamic_cast<Fwd::FieldMeshEmitterNode*>(FXBase::SceneNodeOf(target))) emitter = given;
    emitter->m_effectInUse = ShaderResource::GetShaderOf(m_shader);
    std::memcpy(emitter->m_colour, m_colour, sizeof(m_colour));
}

bool FwdFieldMeshEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == MeshRequest::REQUEST_ENABLED && request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (name == kObjectColours || name == kObjectLighting || name == kWireframe || name == kThreshold) {
            request.m_enabled = m_filled == 0;
            return true;
        }
    }
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
