#pragma once
// One level of a render mesh on the GPU: its blocks draw in order, and
// each draw (but the vertex-stream one) adds the block's triangles at the
// context's GPU subdivision level to the frame's triangle count.

#include "resource/SubdivisionLevel.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class SubdivisionLevel : public TessarineResource::SubdivisionLevel {
public:
    SubdivisionLevel() = default;

    void Dispatch(BaseShader* shader, RenderContext* context);
    void Draw(BaseShader* shader, RenderContext* context);
    void DrawIndirect(BaseShader* shader, RenderContext* context, D3D11::StructuredBuffer* countBuffer);
    void DrawVertexStreams(BaseShader* shader, RenderContext* context);
};

} // namespace Tessarine::Fwd
