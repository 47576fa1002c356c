#pragma once
// The two halves of a cloner's frame that the cloners laid out by a GPU pass
// of their own (image, volume) share. While the scene graph renders, the
// cloneable children are rendered into borrowed clone-instance sets, one set
// per child under the "Iterate" and "Random" spawn modes, one for all under
// "All", each set recorded in the clone helpers. When the render job has
// generated the clone records, each set the invocation recorded gets its
// matrices from them (and its previous-frame matrices under motion blur).

#include "core/math/Matrix44.h"
#include "fwd/familybase/CloneInstanceContext.h"

#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Scenegraph {
class BaseNode;
class Node;
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class CloneHelpers;
class ClonerJobPool;
class ClonerRenderJob;
class RenderContext;
class RenderManager;

namespace CloneSetRendering {

// What one rendering of a cloner starts from: the render context's
// clone-instance context on entry, whether that holds a parent cloner's
// clones, the transform the cloner's sets carry (the parent clone's when
// nested, else the cloner's world) and the pool's next job, prepared with
// them, the helpers' record count and the world matrix. The context's world
// matrix is the cloner's afterwards.
struct Invocation {
    CloneInstanceContext m_saved;
    bool m_nested = false;
    Core::Matrix44 m_cloneTransform;
    ClonerRenderJob* m_job = nullptr;
};
Invocation BeginInvocation(RenderContext* context, ClonerJobPool& jobs, const CloneHelpers& helpers,
                           const Core::Matrix44& world);

// The drawing of one rendering: with the cloneable children (a warning
// from source when there are none) the job is queued before the frame's
// passes and the children are rendered into their sets (RenderChildren)
// with the UV deltas and stride in the context and the cloner on the
// active-cloner stack. The context's clone-instance context is the saved
// one afterwards.
void RenderInvocation(Scenegraph::Node& cloner, RenderContext* context, RenderManager* manager,
                      CloneHelpers& helpers, const Invocation& invocation, int32_t spawnMode, uint32_t capacity,
                      bool colours, const float uvDeltas[8], uint32_t uvDeltaStride, const Core::Matrix44& world,
                      const char* source);

// The end of a generation, over the records of records (count[0] of them):
// under a parent cloner (saved holds its clones) and with multiply, the
// records are multiplied by the parent's clones (records and count then
// name the new buffers) and the parent clone's transform stands for the
// world; then the linked effectors run and each set of the job gets its
// matrices (GenerateTransforms).
void FinishGeneration(Scenegraph::BaseNode& cloner, const Scenegraph::NodeInput& effectors, RenderContext* context,
                      RenderManager* manager, CloneHelpers& helpers, const ClonerRenderJob& job,
                      const CloneInstanceContext& saved, bool multiply, uint32_t children, int32_t spawnMode,
                      D3D11::StructuredBuffer*& records, D3D11::StructuredBuffer*& count, Core::Matrix44 world,
                      float startTime);

// True when the frame draws motion (motion blur or the second colour
// target): only then are a set's previous-frame matrices filled, and only
// then does a set borrow a buffer for them (the culling copies it along).
bool KeepsPreviousTransforms(const RenderManager* manager);

// Borrows the sets for capacity instances (with colours when asked, with
// previous transforms when the frame keeps them and the helpers hold more
// previous-frame sets than current ones), records each in helpers and renders the children into it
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

// A grid's cells along an axis: the integer part of the value when positive
// (NaN and negative values give none), at most maximum.
inline uint32_t CellCount(float value, uint32_t maximum)
{
    if (!(value > 0.0f)) return 0;
    return uint32_t(double(value) < double(maximum) ? double(value) : double(maximum));
}

} // namespace CloneSetRendering
} // namespace Tessarine::Fwd
