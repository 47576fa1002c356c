/*
 * Keeps the FLIP solver's grid in step with the document's three sizes, at activation and when one
 * of them changes, and hands over the 3D solver's shader on apply.
 */
#include "fwdfx/particles/FwdParticleGPUFLIPAffectorNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/property/Property.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

// A negative size in a document asks for the smallest grid.
uint32_t FlipRequestedSize(int32_t value) { return uint32_t(std::max(value, 0)); }

} // namespace

void FwdParticleGPUFLIPAffectorNode::ApplyGridSize()
{
    // All three sizes go together, negatives raised to 0: 128, -5, 64 is requested as 128, 0, 64.
    m_node.SetGridSize(FlipRequestedSize(m_gridWidth), FlipRequestedSize(m_gridHeight), FlipRequestedSize(m_gridDepth));
}

bool FwdParticleGPUFLIPAffectorNode::Activate()
{
    // The size is set before the base activates, so activation starts with the document's grid.
    ApplyGridSize();
    return FwdBaseNode::Activate();
}

int FwdParticleGPUFLIPAffectorNode::OnPropertyChanged(FXBase::Property* property)
{
    if (property) {
        const std::string& name = property->GetName();
        // Other properties leave the grid alone.
        if (name == kGridWidth || name == kGridHeight || name == kGridDepth) ApplyGridSize();
    }
    return FwdBaseNode::OnPropertyChanged(property);
}

void FwdParticleGPUFLIPAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    ApplyAffector(target).m_solver3D.m_shaderInUse = ShaderResource::GetShaderOf(m_solverShader);
}

} // namespace Tessarine::FwdFX
