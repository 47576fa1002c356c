#pragma once
// What the object passes share: the shared object effects (deformation,
// subdivision, spline and plain deformation, vertex read-back and the clone effectors, made once from the
// embedded sources and kept while a user holds them), buffer binding by semantic (a semantic beginning with
// "RW" takes the buffer's unordered-access view), one compute pass of 64
// threads per group, and the structured buffers the passes make or borrow.

#include <cstdint>
#include <functional>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

enum class ObjectEffect {
    kDeform, kSubdivision, kSplineDeform, kParentToVertex, kTransformDeform, kCloneAffectors, kTextGenerator,
    kParticleUpdate,
    kParticleMeshDeformer,
    kParticleMeshDeformerEmitter,
    kCloneToMesh,
    kCloneToSpline,
    kCloneToTransformArray,
    kCloneToParticles,
};

// The shared effect with one more reference, or null (with a record) when
// it cannot be made.
BaseShader* AcquireObjectEffect(ObjectEffect which);
// Gives one reference back; the last one destroys the effect.
void ReleaseObjectEffect(ObjectEffect which);

namespace ObjectCompute {

// Threads per group of every object pass.
constexpr uint32_t kGroupSize = 64;
// The most elements one dispatch covers (the largest one-dimensional
// dispatch). A pass of an effect with "FIRSTELEMENT" covers more in
// several dispatches.
constexpr uint32_t kMaxElements = 65535u * kGroupSize;

// Nothing when the effect lacks the semantic.
void Bind(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer);
void BindUInt(BaseShader* effect, const char* semantic, uint32_t value);
void BindFloat(BaseShader* effect, const char* semantic, float value);

// Selects the technique and dispatches ceil(count / 64) groups, binding the
// standard semantics from the context when there is one; the unordered
// views are unbound afterwards. A count above the elements of one dispatch
// runs in several, each told its first element through the effect's
// "FIRSTELEMENT". False when the effect or technique is missing, or the
// count is above one dispatch and the effect has no "FIRSTELEMENT" (with a
// record).
bool Run(BaseShader* effect, const char* technique, uint32_t count, RenderContext* context = nullptr);
// Elements of one slice of a sliced pass.
constexpr uint32_t kSliceElements = 256 * kGroupSize;
// Run in slices of kSliceElements (the effect's "FIRSTELEMENT" gives each
// slice's first element), for passes whose work per element may be long: a
// device without its own queue (a software renderer) computes each
// dispatch before it returns, so a pass of a large model is a long wait.
// Before each slice a quit request is answered, as loading answers it: the
// rest of the pass is left out with a record and false comes back. Any
// count is run so; an effect without "FIRSTELEMENT" runs whole.
bool RunInSlices(BaseShader* effect, const char* technique, uint32_t count, RenderContext* context = nullptr);
// RunInSlices for a pass whose per-element buffers are wider than one
// storage-buffer view binds: before each slice `bindSlice` (first, count)
// binds range views of the slice's own elements, and the effect's
// "VIEWFIRSTELEMENT" is set to the slice's first element, which those views
// start at. Slices hold at most `mostElements` elements, a multiple of
// `unit` (but the last). False when the effect lacks "FIRSTELEMENT" or
// "VIEWFIRSTELEMENT" (with a record), or a quit request stopped it.
bool RunInViewSlices(BaseShader* effect, const char* technique, uint32_t count, uint32_t mostElements, uint32_t unit,
                     const std::function<void(uint32_t first, uint32_t count)>& bindSlice,
                     RenderContext* context = nullptr);
// The elements one dispatch covers at most (kMaxElements unless a test
// lowered it), and the same elements of a slice (kSliceElements, or the
// dispatch's if fewer). A test lowers the limit so that a small mesh runs
// through as many pieces as a large one does; 0 puts kMaxElements back. A
// run of the player takes its limit from TESS_TEST_DISPATCH_ELEMENTS.
uint32_t GetMostElementsPerDispatch();
uint32_t GetSliceElements();
void SetMostElementsPerDispatch(uint32_t elements);
bool HasTechnique(BaseShader* effect, const char* technique);
// Selects the effect's technique; false when either is missing.
bool SelectTechnique(BaseShader* effect, const char* technique);
// Unbinds the compute stage's first eight unordered views.
void UnbindUnorderedViews();

// A buffer of the data with a shader-resource view (an unordered one too
// when asked), one reference for the caller; null when count or size is 0
// or the creation fails.
D3D11::StructuredBuffer* Make(uint32_t count, uint32_t elementSize, const void* data, bool unorderedAccess = false);
// A writable buffer from the device's render-target cache, or null.
D3D11::StructuredBuffer* Borrow(uint32_t count, uint32_t elementSize);
// Back to the cache; nothing for null.
void GiveBack(D3D11::StructuredBuffer* buffer);
// The source's contents into the destination (equal sizes), on the GPU.
void Copy(D3D11::StructuredBuffer* destination, D3D11::StructuredBuffer* source);

} // namespace ObjectCompute
} // namespace Tessarine::Fwd
