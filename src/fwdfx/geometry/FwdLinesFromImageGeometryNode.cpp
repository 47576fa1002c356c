#include "fwdfx/geometry/FwdLinesFromImageGeometryNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/CompiledShaderExport.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kRendering = "Rendering";

const std::vector<PropertyAnswer>& LfiAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Generator Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdLinesFromImageGeometryNode::FwdLinesFromImageGeometryNode() : FwdBaseNode("Lines From Image")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Smooth Iterations", "0", &m_smoothIterations);
    AddFloatProperty(kRendering, "Visible", "1", &m_visible);
    AddResourceProperty(kRendering, "Generator Shader", "0", &m_generatorShaderResource);
    m_material.AddProperties(this, "Material", nullptr, nullptr);
    SetColour(0xCCAA99);
    SetName("Lines");
}

FwdLinesFromImageGeometryNode::~FwdLinesFromImageGeometryNode()
{
    BindSceneNode(nullptr);
}

void FwdLinesFromImageGeometryNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto* node =
        dynamic_cast<Fwd::LinesFromImageGeometryNode*>(FXBase::SceneNodeOf(target ? target : GetSceneNode()));
    if (!node) node = &m_node;
    BindEnvelope(kRendering, "Visible", 0, &node->m_visible);
    node->m_smoothIterations = m_smoothIterations;
    node->SetGeneratorShader(ShaderResource::GetShaderOf(m_generatorShaderResource));
    MaterialParametersTarget material(node->m_ownMaterial);
    m_material.UpdateEnvelopes(this, &material);
}

bool FwdLinesFromImageGeometryNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (m_material.DescribeProperty(request)) return true;
    if (request.m_property && AnswerFromTable(request, LfiAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

int FwdLinesFromImageGeometryNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    m_material.OnPropertyChanged(property);
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdLinesFromImageGeometryNode::ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources,
                                                         const std::string& folder) const
{
    ExportCompiledShaderResource(m_node.GetUberShader(), exportResources, folder);
}

} // namespace Tessarine::FwdFX
