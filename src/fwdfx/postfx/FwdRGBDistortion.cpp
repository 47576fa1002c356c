/*
 * Ties the distortion's run-time node to a table of document properties and a shader. The
 * constructor binds the node, adds the table's rows and then the shader property. ApplyProperties
 * lets the base class do its part and then hands the shader to the target node, and the destructor
 * unbinds the node.
 */
#include "fwdfx/postfx/FwdRGBDistortion.h"

#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

namespace {

using RGBDistortionN = Fwd::RGBDistortPostProcess;

constexpr const char* kRGBDistortionAttributes = "Attributes";

// The rows name members of the node class, not of one node, so one table serves every instance.
// Defaults are given as text; with them red starts at 1.1 while green and blue start at 1, so red
// already differs from the other two.
const FXBase::PropertyRow<RGBDistortionN> kRGBDistortionBindings[] = {
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_amount)
                .Default("1"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_redDistortion)
                .Default("1.1"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_greenDistortion)
                .Default("1"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_blueDistortion)
                .Default("1"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_distortYScale)
                .Default("100"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_sineScale)
                .Default("0.05"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_noiseScale)
                .Default("2"),
        FXBase::PropertyRow<RGBDistortionN>::Of(kRGBDistortionAttributes, Fwd::kRGBDistortPostProcessParameters,
                                                &RGBDistortionN::m_speed)
                .Default("1"),
};

} // namespace

FwdRGBDistortion::FwdRGBDistortion() : FwdBasePostProcessNode("RGB Distortion", true, true)
{
    BindSceneNode(&m_node);
    FXBase::AddPropertyRows(*this, kRGBDistortionBindings, m_node);
    // The table has no shader row; the shader property comes from this call.
    AddShaderProperty();
}

// Clears the binding before m_node is destroyed, so the base is not left with a pointer to a dead
// node.
FwdRGBDistortion::~FwdRGBDistortion() { BindSceneNode(nullptr); }

void FwdRGBDistortion::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    // The shader goes to the node OwnTarget picks from the target and m_node, which need not be
    // m_node itself.
    Fwd::RGBDistortPostProcess& node = OwnTarget(target, m_node);
    HandOverShader(node);
}

} // namespace Tessarine::FwdFX
