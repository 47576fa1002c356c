#pragma once
// One pass of the frame: its type (which decides its priority, the
// uber-shader technique elements draw with and the element lists drawn),
// its clear request and the jobs that run before and after it is drawn.

#include "fwd/render/RenderJob.h"

#include <cstdint>

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::Fwd {

class RenderLayer;

class RenderPass {
public:
    RenderPass() = default;
    ~RenderPass(); // gives back the jobs still queued
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    // Each add stores the job's position in the list as its list index,
    // appends it and takes a usage and a reference.
    void AddPreRenderJob(RenderJob* job);
    void AddPostRenderJob(RenderJob* job);
    // Gives back every job's usage and empties both lists; the pass returns
    // to its defaults with the given type.
    void Reset(int32_t passType);

    RenderLayer* m_targetLayer = nullptr;
    Scenegraph::BaseCameraNode* m_camera = nullptr;
    int32_t m_passType = 0;
    uint32_t m_clearFlags = 0;
    float m_clearColour[4] = {0, 0, 0, 0};
    float m_clearDepth = 1.0f;
    int32_t m_clearStencil = 0;
    int32_t m_allLayers = 0;
    RenderJobList m_preJobs;
    RenderJobList m_postJobs;
};

} // namespace Tessarine::Fwd
