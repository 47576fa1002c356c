#pragma once
// "Kinect Mesh Emitter": the node type of the field depth-camera mesh
// emitter. It owns one Fwd::FieldKinectMeshEmitterNode and pushes amount,
// depth thickness, blend mode, colour and the "Shader" into it.

#include "fwd/fields/FieldKinectMeshEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFieldKinectMeshEmitterNode : public FwdBaseNode {
public:
    static const char* const kClassId;

    FwdFieldKinectMeshEmitterNode();
    ~FwdFieldKinectMeshEmitterNode() override;

    const char* GetTypeName() const override { return "Field Kinect Mesh Emitter"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldKinectMeshEmitterNode& GetEmitterNode() { return m_node; }

private:
    Fwd::FieldKinectMeshEmitterNode m_node;
    float m_colour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
