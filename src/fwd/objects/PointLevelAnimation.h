#pragma once
// A layer's point-level animation with its positions on the GPU: one
// structured buffer of frames × points elements of three floats, frame-major
// (element f × points + p is point p at frame f), read-only for shaders.
// The CPU positions stay with the base.

#include "resource/PointLevelAnimation.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class PointLevelAnimation : public TessarineResource::PointLevelAnimation {
public:
    PointLevelAnimation() = default;
    ~PointLevelAnimation() override;
    PointLevelAnimation(const PointLevelAnimation&) = delete;
    PointLevelAnimation& operator=(const PointLevelAnimation&) = delete;

    // Releases the buffer it had, then uploads the positions; an animation
    // without frames, points or position data keeps no buffer.
    void CreateGPUData();
    // The layer's upload when it is finished.
    void Upload() override { CreateGPUData(); }

    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }

private:
    D3D11::StructuredBuffer* m_positionBuffer = nullptr;
};

} // namespace Tessarine::Fwd
