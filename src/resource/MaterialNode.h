#pragma once
// A material as a node of the scene graph, so that one material can be
// linked into several geometry nodes: its material parameters, a name and
// the text of its generated shading code. Every frame it evaluates its
// envelopes and then updates its shading code (nothing here; the renderer's
// material node builds it from its shading-node children).

#include "resource/MaterialParameters.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::TessarineResource {

class MaterialNode : public Scenegraph::WithParameters<MaterialNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 1667;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);

    MaterialNode();
    ~MaterialNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Runs after the envelopes are evaluated each frame; the answer says
    // whether the material has shading code.
    virtual bool UpdateShadingCode() { return false; }

    MaterialParameters& GetParameters() { return m_parameters; }

    MaterialParameters m_parameters;
    std::string m_name;
    std::string m_shadingCode;
};

// The material parameters name their own envelopes: geometry nodes keep
// the same block as their own material.
inline constexpr Scenegraph::Parameter<MaterialNode> kMaterialNodeParameters[] = {
        Scenegraph::ListedBlock<MaterialNode, &MaterialNode::m_parameters>(),
};
constexpr const auto& ParametersOf(const MaterialNode*) { return kMaterialNodeParameters; }

} // namespace Tessarine::TessarineResource
