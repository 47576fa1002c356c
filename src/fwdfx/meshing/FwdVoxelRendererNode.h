#pragma once
// "Voxel Renderer" and "Voxel Shadow Renderer": the document sides of the
// voxel root's renderer children. Each has one property, "Shader", whose
// compiled effect becomes the run-time node's effect (none without one).

#include "fwd/meshing/VoxelRendererNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVoxelRendererNode : public FwdBaseModifier {
public:
    FwdVoxelRendererNode();
    ~FwdVoxelRendererNode() override;

    const char* GetTypeName() const override { return "Voxel Renderer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::VoxelRendererNode& GetRendererNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::VoxelRendererNode m_node;
};

class FwdVoxelShadowRendererNode : public FwdBaseModifier {
public:
    FwdVoxelShadowRendererNode();
    ~FwdVoxelShadowRendererNode() override;

    const char* GetTypeName() const override { return "Voxel Shadow Renderer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::VoxelShadowRendererNode& GetShadowRendererNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::VoxelShadowRendererNode m_node;
};

} // namespace Tessarine::FwdFX
