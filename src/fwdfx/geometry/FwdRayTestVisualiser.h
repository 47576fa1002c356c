#pragma once
// "Ray Test Visualiser": the document half of the sample-ray lines. It
// binds "Roughness", copies "Num Samples" (held to 0 .. 4096) and passes
// its "Shader" (none: the node's default effect); see
// Fwd::RayTestVisualiserNode.

#include "fwd/geometry/RayTestVisualiserNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdRayTestVisualiser : public FwdBaseNode {
public:
    static constexpr int32_t kMaxSamples = 4096;

    FwdRayTestVisualiser();
    ~FwdRayTestVisualiser() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Ray Test Visualiser"; }

    // The sample count the run-time node gets for a document value.
    static int32_t ClampSamples(int32_t value) { return value < 0 ? 0 : (value > kMaxSamples ? kMaxSamples : value); }
    Fwd::RayTestVisualiserNode& GetRayNode() { return m_node; }

private:
    int32_t m_numSamples = 16;
    FXBase::Resource* m_shader = nullptr;
    Fwd::RayTestVisualiserNode m_node;
};

} // namespace Tessarine::FwdFX
