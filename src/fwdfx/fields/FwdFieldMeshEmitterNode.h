#pragma once
// "3D Object Emitter": the node type of the field mesh emitter. It owns one
// Fwd::FieldMeshEmitterNode and pushes colour, amount, threshold, blend
// mode, the voxel-mode switches, filled mode, emit once and the "Shader"
// into it; it has a source while its "Object" input has a link.

#include "fwd/fields/FieldMeshEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldMeshEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldMeshEmitterNode();
    ~FwdFieldMeshEmitterNode() override;

    const char* GetTypeName() const override { return "Field Mesh Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::FieldMeshEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldMeshEmitterNode m_node;
    float m_colour[4] = {1, 1, 1, 1};
    int32_t m_filled = 0;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
