#pragma once
// The document side of the particle displacement nodes and the particle
// modulator. "Image Displacement" (a modifier) and "Displace To Shape" push
// their "Attributes" into their embedded run-time displacement nodes;
// "Modulator" pushes its source channel, mapping and blend amount into its
// embedded modulator, which affectors read through their modulator inputs.
// Displace To Shape and Modulator carry the "Transform" that places the
// mapping shape and the projection.

#include "fwd/particles/ParticleGPUDisplacementNode.h"
#include "fwd/particles/ParticleGPUModulatorNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUImageDisplacementNode : public FwdBaseModifier {
public:
    FwdParticleGPUImageDisplacementNode();
    ~FwdParticleGPUImageDisplacementNode() override;

    const char* GetTypeName() const override { return "Image Displacement"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUImageDisplacementNode& GetDisplacementNode() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUImageDisplacementNode m_node;
};

class FwdParticleGPUMappingDisplacementNode : public FwdBaseNode {
public:
    FwdParticleGPUMappingDisplacementNode();
    ~FwdParticleGPUMappingDisplacementNode() override;

    const char* GetTypeName() const override { return "Displace To Shape"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUMappingDisplacementNode& GetDisplacementNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ParticleGPUMappingDisplacementNode m_node;
};

class FwdParticleGPUModulatorNode : public FwdBaseNode {
public:
    FwdParticleGPUModulatorNode();
    ~FwdParticleGPUModulatorNode() override;

    const char* GetTypeName() const override { return "Modulator"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ParticleGPUModulatorNode& GetModulatorNode() { return m_node; }

private:
    int32_t m_sourceChannel = 0;
    int32_t m_mappingType = 0;
    Fwd::ParticleGPUModulatorNode m_node;
};

} // namespace Tessarine::FwdFX
