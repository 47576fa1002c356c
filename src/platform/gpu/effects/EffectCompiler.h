#pragma once
// Preprocessing and compiling of HLSL effect source (profile fx_5_0) into
// our compiled effect blob (EffectModel.h): the front end (EffectParser.h)
// records the effect, glslang turns each entry point into SPIR-V, and
// SPIRV-Cross writes GLSL 4.50 with constant buffers flattened to vec4
// arrays in Direct3D packing and combined image samplers. No device is
// needed; effects are created from the blob (Effect.h).

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/effects/EffectTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

// Preprocesses source text (the stand-in of D3DX's shader preprocessing).
// S_OK with the text, or E_FAIL with the messages.
HRESULT PreprocessShaderFromMemory(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                                   EffectInclude* include, std::string* text, std::string* errors);

// Preprocesses and compiles effect source. `profile` must be "fx_5_0" (or
// "fx_4_0"/"fx_4_1"); `flags` are ShaderCompileFlag bits. S_OK with the
// compiled effect, or E_FAIL with the compiler's messages
// ("name(line): error: text", one per line).
HRESULT CompileEffectFromMemory(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                                EffectInclude* include, const char* profile, uint32_t flags,
                                std::vector<uint8_t>* compiled, std::string* errors);

// The entry points of one effect go to SPIR-V on up to this many threads at
// once (the calling one among them; 0, the default: up to two). The
// compiled effect and its messages do not depend on it. Returns the
// previous setting.
uint32_t SetEffectCompilerThreads(uint32_t threads);

// An effect compile started in the background (StartEffectCompile).
struct EffectCompileTask;

// Starts compiling effect text that needs neither macros nor includes (text
// the preprocessor has already run over) on the compiler's worker threads;
// the text and name are copied. Compiles queue in order, at most a few at
// once (each one holds a whole parse), each turning its entry points into
// SPIR-V on its own worker only. Never null.
std::shared_ptr<EffectCompileTask> StartEffectCompile(std::string text, std::string fileName, uint32_t flags);

// Compiles of this process, inline or in the background: those finished,
// those running and those waiting for a worker.
struct EffectCompileCounts {
    uint32_t done = 0;
    uint32_t running = 0;
    uint32_t waiting = 0;
};
EffectCompileCounts GetEffectCompileCounts();

// Takes the oldest started compile no worker has taken yet and runs it on
// the calling thread; false when none waits.
bool RunWaitingEffectCompile();

// Waits for a started compile (or runs it on the calling thread when no
// worker has taken it yet) and gives CompileEffectFromMemory's result for
// the same text, name and flags; may be asked again and gives the same.
HRESULT FinishEffectCompile(EffectCompileTask& task, std::vector<uint8_t>* compiled, std::string* errors);
// Takes a compile no worker has begun out of the queue (it is then done,
// with E_FAIL and nothing compiled); false when it was begun.
bool DropEffectCompileIfWaiting(EffectCompileTask& task);

} // namespace Tessarine::Platform::Gpu
