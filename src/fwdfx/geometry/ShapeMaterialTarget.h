#pragma once
// The own material of a shape-like run-time node: its parameters, and its
// uber shader from the material group's "Shader" (another kind of
// resource, or none: the node's built-in one). The node gives
// `m_material` and `SetMaterialShader`.

#include "fwdfx/resources/FwdUberShaderResource.h"
#include "fwdfx/shading/MaterialParametersTarget.h"

namespace Tessarine::FwdFX {

template <class ShapeNode> class ShapeMaterialTarget final : public FXBase::MaterialTarget {
public:
    explicit ShapeMaterialTarget(ShapeNode& node) : m_node(node), m_parameters(node.m_material) {}
    Core::Envelope* FindEnvelope(const char* name) override { return m_parameters.FindEnvelope(name); }
    void SetOption(const char* name, int32_t value) override { m_parameters.SetOption(name, value); }
    void SetValue(const char* name, float value) override { m_parameters.SetValue(name, value); }
    void SetShader(FXBase::Resource* shader) override
    {
        m_node.SetMaterialShader(UberShaderResource::GetShaderOf(shader));
    }
    void SetTexture(const char* map, FXBase::Resource* image) override { m_parameters.SetTexture(map, image); }

private:
    ShapeNode& m_node;
    MaterialParametersTarget m_parameters;
};

} // namespace Tessarine::FwdFX
