#pragma once
// A baked transform track of a node: a list of matrices played back at a
// frame rate (looping), or one fixed matrix. Nodes driven by tracking or
// skeleton data take their local transform from one of these.

#include "core/math/Matrix44.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class StoredTransform {
public:
    StoredTransform();
    ~StoredTransform();

    StoredTransform(const StoredTransform&) = delete;
    StoredTransform& operator=(const StoredTransform&) = delete;

    // m_current = blend of the frames around time x rate (looping) with two
    // or more frames, else m_base.
    void Evaluate(float time);
    // Takes a copy of the source's frames (m_base = the first), id, count
    // and rate; nothing when the source has no frames.
    void CopyFrom(const StoredTransform& source);
    // Owned copy of count frames.
    void SetFrames(const Core::Matrix44* frames, int32_t count, float frameRate);

    NodeInput m_input;
    Core::Matrix44 m_current;
    Core::Matrix44 m_base;
    Core::Matrix44* m_frames = nullptr;
    float m_frameRate = 25.0f;
    int32_t m_id = 0;
    int32_t m_frameCount = 0;
};

} // namespace Tessarine::Scenegraph
