#pragma once
// A mesh made of a depth camera's image, which the field emitters draw: the
// Kinect mesh nodes.

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class KinectMeshSource {
public:
    virtual ~KinectMeshSource() = default;
    // Whether it holds faces to draw.
    virtual bool HasFacesToDraw() const = 0;
    // Binds its mesh to the effect; the faces to draw.
    virtual uint32_t BindFacesToDraw(RenderContext* context, BaseShader* effect) = 0;
};

} // namespace Tessarine::Fwd
