#pragma once
// The sky the raytracers read where their rays leave the scene: the cube of
// the last sky box linked to a "Skybox" input, and the turn from world
// directions into the sky box's own axes (the axes its cube faces follow).

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

namespace Tessarine::D3D11 {
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;

struct RaytraceSky {
    D3D11::TextureArray* cube = nullptr; // null: no sky box with a cube linked
    Core::Matrix44 worldToCube;          // directions only
};

// The last link of the input whose node is a sky box that has a cube.
RaytraceSky FindLinkedSky(Scenegraph::NodeInput& input);

// SKYBOXCUBEMAP (the sky's cube, else the given empty one), SKYBOXWORLDTOCUBE
// and ENVMAPBRIGHTNESS (the brightness with a sky, else 0).
void BindRaytraceSky(BaseShader* effect, const RaytraceSky& sky, float brightness, D3D11::TextureArray* empty);

// Six black 1 x 1 slices of alpha 0, read the way the sky box's cube is:
// the empty cube bound where there is none. Null without a device.
Core::Ref<D3D11::TextureArray> CreateEmptyCube();

} // namespace Tessarine::Fwd
