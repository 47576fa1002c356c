#pragma once
// The star-filter "Streaks", the pen-hatching "Cross Hatch" and the print
// screen "Halftone" post-effect types, each embedding its run-time node.

#include "fwd/postfx/CrossHatchPostProcess.h"
#include "fwd/postfx/HalftonePostProcess.h"
#include "fwd/postfx/StreaksPostProcessNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdStreaksPostProcess = DeclaredNodeType<Fwd::StreaksPostProcessNodeType, PostFxTypeOf>;

// "Hatch Texture" is an image resource: the strip of six hatch tiles.
// A document-side class for values it keeps itself, an apply step of its own.
class FwdCrossHatchPostProcess : public FwdBasePostProcessNode {
public:
    FwdCrossHatchPostProcess();
    ~FwdCrossHatchPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::CrossHatchPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::CrossHatchPostProcess m_node;
    FXBase::Resource* m_hatchResource = nullptr;
};

// Its "Active" drives the run-time envelope of that name like every other
// type's, so a document can switch the screen off.
// A document-side class for values it keeps itself, an apply step of its own, its properties in an order of its own.
class FwdHalftonePostProcess : public FwdBasePostProcessNode {
public:
    FwdHalftonePostProcess();
    ~FwdHalftonePostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::HalftonePostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::HalftonePostProcess m_node;
    float m_tintColour[4] = {1, 1, 1, 1};
    float m_backgroundColour[4] = {0, 0, 0, 0};
    FXBase::Resource* m_halftoneResource = nullptr;
};

} // namespace Tessarine::FwdFX
