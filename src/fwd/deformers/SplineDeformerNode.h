#pragma once
// The run-time spline deformer: bends the points of the mesh it hangs below
// along the control spline of its base (see
// TessarineResource::SplineDeformerNode). The spline's points are packed
// for the GPU only when the spline changed, into the next of a ring of
// eight buffers, so that a buffer the GPU may still read is never written;
// the "SplineDeformerShader" effect moves the points in place.

#include "core/system/Ref.h"
#include "resource/SplineDeformerNode.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class SplineDeformerNode : public TessarineResource::SplineDeformerNode {
public:
    // Spline points the GPU sees at most; later points are left out.
    static constexpr uint32_t kMaxGpuPoints = 256;
    static constexpr uint32_t kRingSize = 8;
    // Floats of one GPU spline point (160 bytes).
    static constexpr uint32_t kGpuPointFloats = 40;

    SplineDeformerNode();
    ~SplineDeformerNode() override;
    SplineDeformerNode(const SplineDeformerNode&) = delete;
    SplineDeformerNode& operator=(const SplineDeformerNode&) = delete;

    // Moves the positions (one float4 per point) in place. The normals are
    // not touched: the mesh regenerates them from the moved points.
    void DeformPoints(RenderContext* context, D3D11::StructuredBuffer* positions, D3D11::StructuredBuffer* normals);

    // The GPU records of the prepared spline: kMaxGpuPoints points of
    // kGpuPointFloats floats, the last point repeated to the end; false
    // without records.
    bool PackPoints(float* out) const;
    // The ring buffer the last deformation bound, or null.
    D3D11::StructuredBuffer* GetCurrentBuffer() const;

    // An effect with the "ApplySplineDeformer" technique used instead of
    // the shared one (one reference held); null: the shared one.
    void SetEffectOverride(BaseShader* effect);
    BaseShader* GetEffectOverride() const { return m_effectOverride.Get(); }

    // Settings the document node pushes.
    bool m_showSpline = false;
    int32_t m_subdivisionOrder = 0;
    int32_t m_subdivisionLevel = 100;

private:
    bool Upload();

    BaseShader* m_effect = nullptr; // one user of the shared effect
    Core::Ref<BaseShader> m_effectOverride;
    std::array<D3D11::StructuredBuffer*, kRingSize> m_ring{};
    uint32_t m_ringIndex = 0;
    bool m_uploaded = false;
};

} // namespace Tessarine::Fwd
