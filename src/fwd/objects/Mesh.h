#pragma once
// A render mesh on the GPU: picks one of its levels by the render context's
// level selector s and hands the draw to it. Dispatch, Draw and
// DrawVertexStreams take level n − 1 − trunc(s) clamped to the levels (s = 0
// the last, finest level); DrawIndirect takes level s (truncated, negative
// as 0) limited to the last one. Without levels each logs
// "m_levels.size() > 0" and draws nothing. A dispatch first builds the
// owning object layer's GPU buffers and, when the render context holds no
// object geometry, puts the layer's in it.

#include "resource/Mesh.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class SubdivisionLevel;

class Mesh : public TessarineResource::Mesh {
public:
    explicit Mesh(TessarineResource::ObjectLayer* layer) : TessarineResource::Mesh(layer) {}

    // The source-index buffers of every block of every level.
    void CreateSourceIndexBuffers();

    void Dispatch(BaseShader* shader, RenderContext* context);
    void Draw(BaseShader* shader, RenderContext* context);
    void DrawIndirect(BaseShader* shader, RenderContext* context, D3D11::StructuredBuffer* countBuffer);
    void DrawVertexStreams(BaseShader* shader, RenderContext* context);

    // The level each kind of draw takes for a selector; -1 without levels.
    int32_t GetDrawLevel(float selector) const;
    int32_t GetIndirectDrawLevel(float selector) const;

private:
    // The GPU level at `index`, or null (with the record when there are none).
    SubdivisionLevel* LevelAt(int32_t index) const;
};

} // namespace Tessarine::Fwd
