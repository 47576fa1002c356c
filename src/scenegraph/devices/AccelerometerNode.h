#pragma once
// A transformable node turned by an accelerometer: each frame the smoothed
// reading moves halfway towards the raw one (written by the owner) and
// becomes the heading, pitch and bank defaults.

#include "scenegraph/Node.h"

namespace Tessarine::Scenegraph {

class AccelerometerNode : public Node {
public:
    AccelerometerNode();
    ~AccelerometerNode() override;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;

    float m_rawAcceleration[3] = {0, 0, 0};
    float m_smoothedAcceleration[3] = {0, 0, 0};
};

} // namespace Tessarine::Scenegraph
