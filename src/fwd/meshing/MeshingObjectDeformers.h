#pragma once
// The object deformers below a meshing root that builds its mesh on the
// GPU: the enabled deformer children in their time range move the mesh's
// vertex buffers in place, dispatched from the root's GPU-written vertex
// count. Shared by the roots so that they pick and run deformers alike.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

class RenderContext;
struct DeformerBuffers;

namespace MeshingDeformers {

// Which deformers run: those set to act right after extraction, those set
// to act after the index buffer, or all.
enum Stage : int32_t { kAfterExtraction = 0, kAfterIndexBuffer = 1, kAllStages = -1 };

// Whether an enabled object deformer child of the owner, in its time range
// at the time, belongs to the stage.
bool HasAny(const Scenegraph::BaseNode* owner, float time, Stage stage);
// Runs those deformers in child order on the buffers with the indirect
// vertex dispatch, the context's world matrix set to world meanwhile and
// put back afterwards. Returns how many ran (none without positions or
// arguments).
int32_t Apply(RenderContext* context, const Scenegraph::BaseNode* owner, Stage stage, const Core::Matrix44& world,
              const DeformerBuffers& buffers, D3D11::DrawIndirectArgumentBuffer* arguments);

} // namespace MeshingDeformers

} // namespace Tessarine::Fwd
