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

// An envelope takes one whole cache line, so that an evaluation without
// links reads nothing else (see Modulate); its input, when it has one, lies
// in a record of its own.
class alignas(64) Envelope : public Core::Envelope {
public:
    Envelope();
    explicit Envelope(const char* name, float defaultValue = 0.0f, bool angle = false);
    ~Envelope() override = default;

    // Links only modifier nodes (type 13); a node already linked stays once.
    void AddLink(Core::BaseNode* node) override;
    // Removes every link to the node.
    void RemoveLink(Core::BaseNode* node) override;
    bool IsColour() const override;
    // Runs the linked nodes over the just-evaluated value (see above). An
    // override that does work without links sets m_modulatesUnlinked.
    virtual void ApplyModulation(RenderContext* context, BaseNode* owner, float localTime, float time, bool flag);
    // ApplyModulation, with its result worked out here when the envelope
    // has no links: the value only goes to degrees and back. A node's walk
    // then reads no more of its envelopes than their first cache line.
    void Modulate(RenderContext* context, BaseNode* owner, float localTime, float time, bool flag)
    {
        if (HasLinks() || m_modulatesUnlinked) {
            ApplyModulation(context, owner, localTime, time, flag);
        } else if (GetAngleFlag() != 0) {
            SetValue(float(double(GetValue()) * kRadiansToDegrees));
            SetValue(float(double(GetValue()) * kDegreesToRadians));
        }
    }

    void LinkNode(Core::BaseNode* node) { AddLink(node); }
    void UnlinkNode(Core::BaseNode* node) { RemoveLink(node); }
    void SetDefault(float value) { SetDefaultValue(value); }

    static constexpr double kRadiansToDegrees = 57.29577951308232;
    static constexpr double kDegreesToRadians = 0.017453292519943295;

    // Modulations nest when a linked node evaluates envelopes of its own
    // that have links in turn. A loop of links (one the loader let through,
    // or one made while the document plays) would nest without end, so the
    // links of a modulation nested deeper than this are not run.
    static constexpr int32_t kMaxModulationDepth = 64;

protected:
    // One level of nested modulation on the frame thread while it lives.
    // Not Allowed beyond kMaxModulationDepth; the first time that happens
    // in the process it logs a record.
    class NestedModulation {
    public:
        NestedModulation();
        ~NestedModulation();
        NestedModulation(const NestedModulation&) = delete;
        NestedModulation& operator=(const NestedModulation&) = delete;
        bool Allowed() const { return m_allowed; }

    private:
        bool m_allowed;
    };
};

// One line: a run-time node holds ten or more of them.
static_assert(sizeof(Envelope) == 64, "an envelope takes one cache line");

} // namespace Tessarine::Scenegraph
