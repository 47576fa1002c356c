#pragma once
// A node that prefilters an environment into a cube (the post effects'
// environment map), which the voxel cone tracer samples.

namespace Tessarine::D3D11 {
class TextureArray;
}

namespace Tessarine::Fwd {

class PrefilteredCubeSource {
public:
    virtual ~PrefilteredCubeSource() = default;
    // The prefiltered cube; null while there is none.
    virtual D3D11::TextureArray* GetPrefilteredCube() const = 0;
};

} // namespace Tessarine::Fwd
