#pragma once
// The collision pass that both collision affectors run once their effect is
// prepared (technique selected, shape variables set): the old velocity is
// bound as VELOCITYTARGET2D / VELOCITYTARGET3D, the pass draws into a new
// resource of the same size and format borrowed from the cache, and the new
// one replaces the old in the slot (the old one goes back to the cache).
// The colour or density resource, when there is one, is offered as
// COLOURTARGET2D / COLOURTARGET3D. A 3D pass covers the field's depth: the
// density volume's when there is one, else the velocity volume's (never
// more slices than the new volume has).

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

namespace FieldCollisionPass {

// Selects the technique and sets what both affectors set: the context's
// world becomes the affector's transform relative to the field's (the
// context's world on entry), then COLLISIONVELOCITY and INVERTSHAPE. Null,
// with nothing changed, when the effect lacks the technique.
BaseShader* Select(RenderContext* context, BaseShader* effect, const char* technique,
                   const Core::Matrix44& affectorWorld, float collisionVelocity, int32_t invertShape);

void Run2D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::RenderTarget** colour,
           D3D11::RenderTarget** velocity);
void Run3D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::VolumeTexture** density,
           D3D11::VolumeTexture** velocity);

} // namespace FieldCollisionPass

} // namespace Tessarine::Fwd
