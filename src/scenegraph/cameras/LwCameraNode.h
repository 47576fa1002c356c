#pragma once
// A camera of a LightWave scene: the ordinary node transform plus the zoom
// and frame size the scene file gives it. It does not render; the scene
// wrapper reads it when it builds its own cameras.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

namespace Tessarine::Scenegraph {

class LwCameraNode : public Node {
public:
    static constexpr uint32_t kPrime = 337;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    static constexpr float kDefaultZoom = 3.2f;

    LwCameraNode();
    ~LwCameraNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Not listed among the node's envelopes and not copied with it.
    Envelope m_zoom{"Zoom", kDefaultZoom};
    float m_frameWidth = 640.0f;
    float m_frameHeight = 480.0f;
};

// A light of a LightWave scene: a plain node with a class of its own. Its
// type id stays the plain node's, so only the class (and the reader's light
// list) tells it from a null object.
class LwLightNode : public Node {
public:
    LwLightNode() = default;
    ~LwLightNode() override = default;
};

} // namespace Tessarine::Scenegraph
