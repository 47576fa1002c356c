#pragma once
// Tests whether any of a set of tracked points lies inside one of a set of
// zones: unit shapes (half-size 1) placed by the zone nodes' world
// transforms, or by the node's own transform when no zone is linked. It
// publishes the 1-based number of the first zone hit (in link order) and
// whether any was hit; the node's value output is the latter.

#include "core/math/Matrix44.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class HotZoneNode : public Node {
public:
    enum Shape : int32_t { kBox3D = 0, kBox2D = 1, kSphere = 2, kCircle = 3 };

    HotZoneNode();
    ~HotZoneNode() override;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    // "Test Points", "Zones", then Node's.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // "Current Hit Zone", "Any Zone Hit", then Node's: its own before the
    // base's state-dependent channels, an order the table layer does not give.
    int32_t GetEnvelopes(EnvelopeList& out) override;
    // "Any Zone Hit".
    bool GetValueOutput(float& value) const override;

    void HitTest();
    // Whether a world point lies strictly inside the shape placed by the
    // zone's world matrix; a singular matrix holds no point.
    static bool IsInside(int32_t shape, const Core::Matrix44& zoneWorld, const Core::Vector3& point);

    NodeInput m_testPoints;
    NodeInput m_zones;
    int32_t m_shape = kBox3D;
    Envelope m_currentHitZone;
    Envelope m_anyZoneHit;

private:
    void SetOutputs(float zone, float any);
};

} // namespace Tessarine::Scenegraph
