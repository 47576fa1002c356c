#pragma once
// "Sine Effector" and "Quantise Effector". The sine effector moves, turns
// and scales clones by a sine wave through its falloff space: "Sine Axis
// Scale X/Y/Z" weigh the clone's coordinates ("Direction": plain,
// cylindrical or spherical) into the phase, "Animation Rate" runs it. The
// quantise effector snaps clones to whole multiples of its "Effector
// Transform" values, always in "Replace" mode.

#include "fwd/cloners/SineMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdSineMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdSineMoEffectorNode();
    ~FwdSineMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Sine Effector"; }
    Fwd::SineMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::SineMoEffectorNode m_node;
};

class FwdQuantiseMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdQuantiseMoEffectorNode();
    ~FwdQuantiseMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Quantise Effector"; }
    Fwd::QuantiseMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::QuantiseMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
