#pragma once
// A point cache with its positions on the GPU: one structured buffer of
// frames × points elements of three floats, frame-major (element f × points
// + p is point p at frame f), read-only for shaders. The CPU positions stay
// with the base. The buffer is made at the end of every successful read.

#include "resource/MDDFile.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class MDDFile : public TessarineResource::MDDFile {
public:
    MDDFile() = default;
    ~MDDFile() override;
    MDDFile(const MDDFile&) = delete;
    MDDFile& operator=(const MDDFile&) = delete;

    // Releases the buffer it had, then uploads the positions. False (with a
    // record) when the positions hold fewer values than the counts say, or
    // the buffer cannot be made. Without a device, or without frames or
    // points, no buffer is made.
    bool CreateGPUData() override;

    // The two frames around a time in seconds (the file's frame times) and
    // the blend factor between them; clamped to the first and last frames.
    // False without frames.
    bool FindFrames(float time, int32_t& a, int32_t& b, float& factor) const;

    D3D11::StructuredBuffer* GetPositionBuffer() const { return m_positionBuffer; }

private:
    D3D11::StructuredBuffer* m_positionBuffer = nullptr;
};

} // namespace Tessarine::Fwd
