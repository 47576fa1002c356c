#pragma once
// An animated value of a run-time node. After its keyframe evaluation the
// nodes linked into its input act on it in link order: modifier nodes blend
// their value in, linked envelopes and value nodes replace it. Angles are
// radians in the envelope and degrees for everything linked to it.

#include "core/system/Envelope.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseNode;
class RenderContext;

class Envelope : public Core::Envelope {
public:
    Envelope();
    explicit Envelope(const char* name, float defaultValue = 0.0f, bool angle = false);
    ~Envelope() override = default;

    // Links only modifier nodes (type 13); a node already linked stays once.
    void AddLink(Core::BaseNode* node) override;
    // Removes every link to the node.
    void RemoveLink(Core::BaseNode* node) override;
    bool IsColour() const override;
    // Runs the linked nodes over the just-evaluated value (see above).
    virtual void ApplyModulation(RenderContext* context, BaseNode* owner, float localTime, float time, bool flag);

    void LinkNode(Core::BaseNode* node) { AddLink(node); }
    void UnlinkNode(Core::BaseNode* node) { RemoveLink(node); }
    void SetDefault(float value) { SetDefaultValue(value); }

    static constexpr double kRadiansToDegrees = 57.29577951308232;
    static constexpr double kDegreesToRadians = 0.017453292519943295;
};

} // namespace Tessarine::Scenegraph
