#pragma once
// The two halves of a cloner's frame that the cloners laid out by a GPU pass
// of their own (image, volume) share. While the scene graph renders, the
// cloneable children are rendered into borrowed clone-instance sets, one set
// per child under the "Iterate" and "Random" spawn modes, one for all under
// "All", each set recorded in the clone helpers. When the render job has
// generated the clone records, each set the invocation recorded gets its
// matrices from them (and its previous-frame matrices under motion blur).

#include "core/math/Matrix44.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

class BaseShader;
class CloneHelpers;
class ClonerRenderJob;
class RenderContext;
class RenderManager;

namespace CloneSetRendering {

// Borrows the sets for capacity instances (with colours when asked, with
// previous transforms when the helpers hold more previous-frame sets than
// current ones), records each in helpers and renders the children into it
// with cloneTransform as the set's clone transform; the context's world
// matrix goes back to world after each child.
void RenderChildren(Scenegraph::BaseNode& cloner, RenderContext* context, RenderManager* manager,
                    CloneHelpers& helpers, const std::vector<Scenegraph::BaseNode*>& children, int32_t spawnMode,
                    uint32_t capacity, bool colours, const Core::Matrix44& cloneTransform,
                    const Core::Matrix44& world);

// Builds the matrices of the sets the job's invocation recorded from the
// records of cloneBuffer (countBuffer[0] of them): set i of children sets
// takes the clones routed to child i under "Iterate" and "Random", the
// single set of "All" takes them all.
void GenerateTransforms(RenderContext* context, RenderManager* manager, CloneHelpers& helpers,
                        const ClonerRenderJob& job, uint32_t children, int32_t spawnMode,
                        D3D11::StructuredBuffer* cloneBuffer, D3D11::StructuredBuffer* countBuffer);

// The instance capacity of a set for cells clones: limited to 262,144 and
// rounded up to a multiple of 16; under a parent cloner whose sets hold
// parentInstances, that times the parent's, 1,048,576 at most.
uint32_t NestedCapacity(uint64_t cells, uint32_t parentInstances);

// A buffer of count CloneInstance records from the render-target cache
// (with a hidden counter, reset to 0, when asked), or null.
D3D11::StructuredBuffer* BorrowRecords(uint32_t count, bool counter);

// Selects the technique and dispatches x by y by z groups with the standard
// semantics of the context; the unordered views are unbound afterwards.
// False without the effect or the technique.
bool RunGroups(BaseShader* effect, const char* technique, uint32_t x, uint32_t y, uint32_t z,
               RenderContext* context);

// Ceil(n / d) for d > 0.
inline uint32_t Groups(uint32_t n, uint32_t d) { return (n + d - 1) / d; }

} // namespace CloneSetRendering
} // namespace Tessarine::Fwd
