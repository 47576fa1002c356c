#pragma once
// The engine's bone: the scene graph's skeleton bone as the "Bone" node
// type embeds it. The node type writes its rest pose, limits (radians),
// strength and weight map into the fields of the scene-graph bone.
//
// In an editor view a bone is drawn as thin translucent shapes: a pink
// spike along its own Y axis and a blue box outline reaching to each of its
// enabled child bones, or, without any, a spike, a pyramid and a box along
// its own length. The effect and the three shapes are shared by all bones.

#include "scenegraph/rigs/Bone.h"

namespace Tessarine::Core {
struct Colour;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class Bone : public Scenegraph::Bone {
public:
    static constexpr const char* kEffectName = "BoundingBoxShader.fx";

    Bone();
    ~Bone() override;
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // The world matrix of the box from this bone towards a child at the
    // given world position; false for a child at the bone's own place,
    // which gives no direction.
    bool ChildBoxMatrix(const Core::Vector3& child, Core::Matrix44& out) const;

private:
    // Takes the shared effect and shapes once a device exists.
    void Acquire();
    // Sets world, colour and technique and draws the shape.
    void DrawShape(Scenegraph::RenderContext* context, BaseGeometry* shape, const Core::Matrix44& world,
                   const float* colour, const char* technique);

    BaseShader* m_effect = nullptr;        // one shared reference each
    BaseGeometry* m_pyramidZ = nullptr;
    BaseGeometry* m_pyramidY = nullptr;
    BaseGeometry* m_boxLines = nullptr;
    bool m_acquired = false;
};

} // namespace Tessarine::Fwd
