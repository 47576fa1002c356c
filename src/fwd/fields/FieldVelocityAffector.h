#pragma once
// A node below a field that drives the field's velocities: the GPU particle
// affectors, which fields, flow fields and level sets run as their own.

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderContext;

class FieldVelocityAffector {
public:
    virtual ~FieldVelocityAffector() = default;
    // Adds its push to the field's velocities, in a 2D target or a volume.
    virtual void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) = 0;
    virtual void ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity) = 0;
};

} // namespace Tessarine::Fwd
