#pragma once
// The scene node that plays a point cache on the object it hangs below: it
// holds the cache (or the chunk animation made of one), the animatable
// playback settings and an optional falloff, and answers the renderer's two
// questions: which two cache frames to blend at a time, and in which space
// the falloff is measured.
//
// Playback: "Playback Time" is the position in the cache in seconds as a
// function of the node's time (derived from "Playback Speed" by
// BuildPlaybackTimeTrack when nothing keys it); "Playback Offset" and "Loop
// Start" count frames of 1/25 s.
//
// The node holds the address of the loader entry's slot, never the cache
// itself: a reload that replaces the cache in its entry reaches every node.
// It gives nothing back; whoever set the handle releases it.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <type_traits>

namespace Tessarine::TessarineResource {

class MDDChunkAnimation;
class MDDFile;

class MDDNode : public Scenegraph::WithParameters<MDDNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 227;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // Playback offsets and loop starts count frames of this rate.
    static constexpr float kFramesPerSecond = 25.0f;
    // Across a loop's wrap the first frame lies one frame after the last.
    static constexpr float kWrapFrameTime = 0.04f;

    struct FrameBlend {
        int32_t m_frameA = 0;
        int32_t m_frameB = 0;
        float m_fraction = 0.0f;
    };

    MDDNode();
    ~MDDNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The Node's copy, the data handle (a chunk animation wins over the
    // cache) and shared tracks of the four playback envelopes; falloff,
    // modes and flags stay the target's own.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    // The slot of a loaded cache of any class derived from MDDFile (null
    // clears); clears the chunk animation.
    template <class T> void SetMDDFile(T* const* handle)
    {
        static_assert(std::is_base_of_v<MDDFile, T>);
        SetMDDSlot(handle, handle ? &ReadSlot<MDDFile, T> : nullptr);
    }
    // The slot of a loaded chunk animation (null clears); clears the cache.
    template <class T> void SetChunkAnimation(T* const* handle)
    {
        static_assert(std::is_base_of_v<MDDChunkAnimation, T>);
        SetChunkSlot(handle, handle ? &ReadSlot<MDDChunkAnimation, T> : nullptr);
    }
    MDDFile* GetMDDFile() const;
    MDDChunkAnimation* GetChunkAnimation() const;
    bool HasMDDHandle() const { return m_mddSlot != nullptr; }
    bool HasChunkHandle() const { return m_chunkSlot != nullptr; }

    // "Playback Time" becomes the integral of "Playback Speed" over the
    // speed track's time line (a track the node owns).
    void BuildPlaybackTimeTrack();
    // The two frames to blend at the node's time and the fraction of the
    // second; false when there is nothing to show (no data, no frames, or
    // a time before the start of a cache that does not loop).
    bool GetFrameBlend(float time, FrameBlend& blend);
    // Positions multiplied by it are measured in falloff radii around the
    // falloff centre; the zero scale when the falloff is off.
    Core::Matrix44 GetFalloffMatrix() const;

    Scenegraph::NodeInput m_falloffInput{"Falloff Node"};
    Scenegraph::Envelope m_playbackSpeed;
    Scenegraph::Envelope m_playbackOffset;
    Scenegraph::Envelope m_playbackTime;
    Scenegraph::Envelope m_falloff;
    Scenegraph::Envelope m_loopStart;
    uint8_t m_pluginFlags = 1;  // a LightWave displacement plug-in's "Flags", non-zero kept as 1
    int32_t m_falloffMode = 0;  // 0 off; 2 adds the cache's offsets, other values blend
    int32_t m_loopMode = 0;     // non-zero loops

private:
    template <class Base, class T> static Base* ReadSlot(const void* slot)
    {
        return *static_cast<T* const*>(slot);
    }
    void SetMDDSlot(const void* slot, MDDFile* (*read)(const void*));
    void SetChunkSlot(const void* slot, MDDChunkAnimation* (*read)(const void*));

    const void* m_mddSlot = nullptr;
    MDDFile* (*m_readMDD)(const void*) = nullptr;
    const void* m_chunkSlot = nullptr;
    MDDChunkAnimation* (*m_readChunk)(const void*) = nullptr;
};

inline constexpr Scenegraph::Parameter<MDDNode> kMDDNodeParameters[] = {
        {&MDDNode::m_playbackSpeed, "Playback Speed", "1"}, {&MDDNode::m_playbackOffset, "Playback Offset"},
        {&MDDNode::m_playbackTime, "Playback Time"},        {&MDDNode::m_loopStart, "Loop Start"},
        {&MDDNode::m_falloff, "Falloff", "100000000"},
};
constexpr const auto& ParametersOf(const MDDNode*) { return kMDDNodeParameters; }

} // namespace Tessarine::TessarineResource
