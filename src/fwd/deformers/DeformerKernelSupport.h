#pragma once
// What the deformer kernels of this folder share when they bind and run:
// the render context's world matrix set to the deformer's own for the
// duration of a pass (the kernels read WORLD and WORLDINVERSE), and the
// chunk buffers of "Vertex Source Mode".

#include "core/math/Matrix44.h"

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
struct DeformerBuffers;

// Sets the context's world matrix (and the matrices made from it) to the
// given one; puts the previous one back when it goes.
class DeformerWorldScope {
public:
    DeformerWorldScope(RenderContext* context, const Core::Matrix44& world);
    ~DeformerWorldScope();
    DeformerWorldScope(const DeformerWorldScope&) = delete;
    DeformerWorldScope& operator=(const DeformerWorldScope&) = delete;

private:
    RenderContext* m_context;
    Core::Matrix44 m_saved;
};

// VERTEXCHUNKINDEXBUFFER, CHUNKPOSITIONBUFFER and USECHUNKS = 1 when chunks
// are asked for and the mesh has both chunk buffers; else USECHUNKS = 0 and
// the chunk buffers unbound. Returns whether chunks are used.
bool BindChunkBuffers(BaseShader* effect, const DeformerBuffers& buffers, bool chunks);

} // namespace Tessarine::Fwd
