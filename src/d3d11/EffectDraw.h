#pragma once
// How the drawing and compute helpers of this component run one of their
// effects: the technique is looked up by name and selected, then every pass
// gets the input layout of the helper's vertex format for its signature,
// is applied, draws (or dispatches) and ends. A pass without an input layout
// is reported ("Error: shader pass has NULL input layout.") and skipped.
//
// The helpers' effects are HLSL files in src/d3d11/shaders, embedded in the
// program at build time (d3d11/EmbeddedEffects.h) and compiled when a helper
// is created (CompileEffect); their `#include`s are served from the same
// files. A helper class made in many instances shares one effect through a
// SharedEffect: the first instance creates it, each further one adds a
// reference, the last release clears it.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Fwd {
struct VertexStream;
}

namespace Tessarine::Platform::Gpu {
class Context;
}

namespace Tessarine::D3D11 {

class Shader;

// Compiles the embedded effect file `fileName` into `shader` (not yet
// created) under `name`; false when there is no such file (with a record) or
// the effect fails to compile.
bool CreateEmbeddedEffect(Shader* shader, const char* name, const char* fileName);

// A new effect compiled from the embedded effect file `fileName`, in the
// background until its first use (Shader::Join); the shader object is
// returned even when compilation fails (its techniques are then missing). Null only when no such file is embedded (with a record).
Shader* CompileEffect(const char* name, const char* fileName);

// Selects the technique by name; false (without a record) when the shader or
// the technique is missing.
bool SelectTechnique(Shader* shader, const char* technique);

// Draws vertexCount vertices (instanceCount instances when above 1) of the
// topology once per pass of the technique. `streams` describe the vertex
// format (count 0 for the helpers that take positions from the vertex
// index). `logSource` names the helper in the record of a pass without an
// input layout. Returns the number of passes drawn.
uint32_t DrawTechnique(const char* logSource, Shader* shader, const char* technique,
                       const Fwd::VertexStream* streams, uint32_t streamCount,
                       Platform::Gpu::PrimitiveTopology topology, uint32_t vertexCount, uint32_t instanceCount = 1);

// Runs `work` once for each pass of the shader's selected technique (Begin
// already called by this function): the pass's input layout for `streams`
// is set, the pass applied, `work` called, the pass ended; End closes the
// technique. A pass without an input layout is reported under `logSource`
// and skipped. Returns the passes run.
using PassWork = void (*)(void* user, Platform::Gpu::Context* context);
uint32_t RunTechniquePasses(const char* logSource, Shader* shader, const Fwd::VertexStream* streams,
                            uint32_t streamCount, PassWork work, void* user);

// Dispatches (x, y, z) thread groups once per pass of the technique; the
// number of passes run.
uint32_t DispatchTechnique(Shader* shader, const char* technique, uint32_t x, uint32_t y, uint32_t z);

// One effect shared by the instances of a helper class.
class SharedEffect {
public:
    SharedEffect(const char* name, const char* fileName) : m_name(name), m_fileName(fileName) {}
    SharedEffect(const SharedEffect&) = delete;
    SharedEffect& operator=(const SharedEffect&) = delete;

    // The effect with one more reference (created by the first call).
    Shader* Acquire();
    // Gives one reference back; the last clears the pointer.
    void Release();
    Shader* Get() const { return m_shader; }

private:
    const char* m_name;
    const char* m_fileName;
    Shader* m_shader = nullptr;
};

} // namespace Tessarine::D3D11
