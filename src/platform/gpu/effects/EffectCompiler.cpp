/*
 * Compiles HLSL effect text into the serialised model that Effect.cpp loads, either on the calling
 * thread or on background workers. The text is preprocessed and parsed, each entry point goes
 * through glslang to SPIR-V and into a SPIRV-Cross compiler, varyings get common locations, and
 * the resulting GLSL is stored with a table of its bindings. Entry points are spread over threads,
 * while location assignment and translation run on one thread afterwards. Background tasks sit in
 * one locked queue, and a thread that needs a result runs the task itself if it is still queued or
 * helps with it if a worker has it.
 */
#include "platform/gpu/effects/EffectCompiler.h"

#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/effects/EffectParser.h"
#include "platform/gpu/effects/EffectPreprocessor.h"
#include "platform/gpu/effects/SpirvPatch.h"

#ifndef ENABLE_HLSL
// Has to come before the glslang headers, which test it when they declare their HLSL functions.
#define ENABLE_HLSL 1
#endif
#include <malloc.h>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

// glslang ends every parse with its 'precise' propagation
// (PropagateNoContraction): a walk of the whole tree that records an access
// chain (a string) for every assignment, some 15% of a cold start's CPU,
// which changes nothing unless a declaration or function is 'precise'. The
// programs are linked with the call wrapped (-Wl,--wrap, src/CMakeLists.txt),
// and the wrapper runs it only for a text that says "precise" anywhere
// (ToSpirv tells it per parse; any other parse runs it as before).
namespace glslang {
class TIntermediate;
}
namespace Tessarine::Platform::Gpu {
namespace {
// Kept per thread because several parses run at once, and one text's answer must not switch the
// walk off for another.
thread_local bool t_propagatePrecise = true;
} // namespace
// The assembler names join these declarations to the linker's wrapping: calls to glslang's
// function arrive at the __wrap_ symbol, and __real_ reaches the original. Both contain the
// mangled C++ name, so a changed signature in glslang needs both strings changed.
void RealPropagateNoContraction(const glslang::TIntermediate& intermediate)
    __asm__("__real__ZN7glslang22PropagateNoContractionERKNS_13TIntermediateE");
void WrappedPropagateNoContraction(const glslang::TIntermediate& intermediate)
    __asm__("__wrap__ZN7glslang22PropagateNoContractionERKNS_13TIntermediateE");
void WrappedPropagateNoContraction(const glslang::TIntermediate& intermediate)
{
    if (t_propagatePrecise) RealPropagateNoContraction(intermediate);
}
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::Platform::Gpu {

namespace {

// Indexed by ShaderStage, so the order must follow that enumeration. Hull shaders are tessellation
// control and domain shaders tessellation evaluation in GL terms.
const EShLanguage kLanguage[STAGE_COUNT] = {EShLangVertex, EShLangTessControl, EShLangTessEvaluation,
                                           EShLangGeometry, EShLangFragment, EShLangCompute};

// Threads that turn an effect's entry points into SPIR-V (0: the default).
std::atomic<uint32_t> g_compilerThreads{0};
// The default: each thread holds a whole parse of the effect (some 20 MB for
// the largest), so the peak memory grows with every thread.
constexpr uint32_t kDefaultCompilerThreads = 2;

void InitialiseGlslang()
{
    // Compiles can begin on several threads at the same time, and glslang's process-wide set-up
    // has to be complete before any of them parses.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// glslang's "ERROR: 0:12: text" lines as "name(12): error: text"; a
// message of no line (an entry point not found) takes the line that asked
// for the entry point, and is an error when the stage failed.
std::string CompilerMessages(const std::string& log, const std::string& fileName, const std::string& entry,
                             int requestLine)
{
    // With fileName "a.fx" and entry "main", the line "ERROR: a.fx:12: 'x' : undeclared
    // identifier" becomes "a.fx(12): error: 'x' : undeclared identifier (main)".
    std::string out;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        // A last line without a newline ends at the end of the log; pos then passes the size and
        // the loop stops.
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(pos, end - pos);
        pos = end + 1;
        const char* kind = nullptr;
        if (line.rfind("ERROR: ", 0) == 0) kind = "error";
        else if (line.rfind("WARNING: ", 0) == 0) kind = "warning";
        if (!kind) continue;
        std::string rest = line.substr(line.find(' ') + 1);
        // "<source>:<line>: text"
        size_t colon = rest.find(':');
        // Looks for a colon followed by digits and another colon, since the source name may hold
        // colons itself: in "C:/a.fx:7: text" the first colon is passed over and 7 is the line.
        while (colon != std::string::npos) {
            size_t digits = colon + 1;
            while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
            if (digits > colon + 1 && digits < rest.size() && rest[digits] == ':') break;
            colon = rest.find(':', colon + 1);
        }
        // Of the messages without a line number, glslang's closing count of errors is left out, as
        // it says nothing about a cause.
        if (colon != std::string::npos) {
            size_t lineEnd = rest.find(':', colon + 1);
            out += fileName + "(" + rest.substr(colon + 1, lineEnd - colon - 1) + "): " + kind + ":" + rest.substr(lineEnd + 1) +
                   " (" + entry + ")\n";
        } else if (rest.find("compilation errors") == std::string::npos &&
                   rest.find("compilation terminated") == std::string::npos) {
            out += fileName + "(" + std::to_string(requestLine) + "): error: " + rest + " (" + entry + ")\n";
        }
    }
    return out;
}

// "TEXCOORD3" -> ("TEXCOORD", 3)
void SplitSemantic(const std::string& full, std::string& name, uint32_t& index)
{
    // Walks back over the trailing digits only, so digits inside a name stay in it. No digits
    // means index 0, which makes "TEXCOORD" and "TEXCOORD0" the same semantic.
    size_t digits = full.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(full[digits - 1]))) --digits;
    name = full.substr(0, digits);
    index = digits < full.size() ? uint32_t(std::strtoul(full.c_str() + digits, nullptr, 10)) : 0;
}

// Makes the key under which stages find each other's varyings, without regard to case: "TexCoord2"
// with offset 1 gives "TEXCOORD#3". The offset names the further columns of a matrix.
std::string SemanticKey(const std::string& full, uint32_t offset)
{
    std::string name;
    uint32_t index = 0;
    SplitSemantic(full, name, index);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name + "#" + std::to_string(index + offset);
}

// The entry points of a compile running on one thread, which a thread that
// waits for that compile takes a share of.
struct SharedEntryPoints {
    std::mutex mutex;
    std::condition_variable idle;
    // Takes entry points until none is left; empty when none may be taken.
    std::function<void()> work;
    // Threads now inside a copy of work; guarded by mutex. The owner may not leave
    // MakeStageShaders until this is back at zero.
    int helpers = 0;

    void Help()
    {
        // Copying work and counting the helper happen under one lock. The owner clears work under
        // the same lock, so it either turns a helper away or sees it counted and waits for it.
        std::unique_lock<std::mutex> lock(mutex);
        if (!work) return;
        std::function<void()> take = work;
        ++helpers;
        lock.unlock();
        take();
        lock.lock();
        if (--helpers == 0) idle.notify_all();
    }
};

// One entry point on its way through the compile; cross stays null until its SPIR-V has been made
// and read.
struct StageShader {
    EffectShaderRequest request;
    std::unique_ptr<spirv_cross::CompilerGLSL> cross;
};

class Compiler {
public:
    // `threads`: for the entry points, 0 for the process's setting.
    Compiler(EffectSource& source, const std::string& fileName, std::string& errors, uint32_t threads,
             SharedEntryPoints* share)
        : m_source(source), m_file(fileName), m_errors(errors), m_threads(threads), m_share(share)
    {
    }

    bool Run(std::vector<uint8_t>& compiled);

private:
    // Thread-safe: reads the source only; messages go to `errors`.
    bool ToSpirv(const EffectShaderRequest& request, std::vector<uint32_t>& spirv, std::string& errors) const;
    // Every entry point to SPIR-V and into a SPIRV-Cross compiler, spread
    // over worker threads; messages in the order of the shaders.
    bool MakeStageShaders(std::vector<StageShader>& shaders);
    void AssignVaryingLocations(spirv_cross::CompilerGLSL& cross, ShaderStage stage);
    bool Translate(StageShader& shader, EffectShaderInfo& out, ShaderBlob& blob);
    int32_t Variable(std::string name) const
    {
        // The parser puts this prefix on some names in the HLSL while the model keeps the plain
        // ones, so it is cut off before the search. The result indexes model.variables, or is -1
        // for an unknown name.
        const size_t prefix = std::strlen(EffectParser::kRenamedPrefix);
        if (name.compare(0, prefix, EffectParser::kRenamedPrefix) == 0) name.erase(0, prefix);
        for (size_t i = 0; i < m_source.model.variables.size(); ++i)
            if (m_source.model.variables[i].name == name) return int32_t(i);
        return -1;
    }
    // Writes to the compile's common message text, so it is for the single-threaded steps only.
    // ToSpirv, which runs on several threads, uses FailInto with a string of its own.
    bool Fail(const EffectShaderRequest& request, const std::string& message) const
    {
        return FailInto(m_errors, request, message);
    }
    bool FailInto(std::string& errors, const EffectShaderRequest& request, const std::string& message) const
    {
        errors += m_file + "(" + std::to_string(request.line) + "): error: " + message + " (" + request.entry + ")\n";
        return false;
    }

    EffectSource& m_source;
    std::string m_file;
    std::string& m_errors;
    uint32_t m_threads;
    SharedEntryPoints* m_share;
    // Both fields last for the whole compile, so that a semantic met in one shader has the same
    // location in every later one.
    std::map<std::string, uint32_t> m_varyings; // semantic key -> location
    uint32_t m_nextLocation = 0;
};

// Parses the whole effect text anew for this one entry point, so cost and memory grow with the
// size of the effect and not of the shader. Errors are added only on failure, and then there is at
// least one message.
bool Compiler::ToSpirv(const EffectShaderRequest& request, std::vector<uint32_t>& spirv, std::string& errors) const
{
    EShLanguage language = kLanguage[request.stage];
    glslang::TShader shader(language);
    const char* text = m_source.hlsl.c_str();
    const char* name = m_file.c_str();
    int length = int(m_source.hlsl.size());
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(request.entry.c_str());
    shader.setSourceEntryPoint(request.entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the HLSL semantics into the SPIR-V as decorations.
    // AssignVaryingLocations and the vertex input list in Translate read them, and would find
    // empty strings without it.
    shader.setEnvTargetHlslFunctionality1();
    // Gives a number to whatever the source leaves unnumbered. Vertex inputs keep the locations
    // mapped here; varyings with a semantic are numbered again later.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    shader.setHlslIoMapping(true);
    auto messages = EShMessages(EShMsgSpvRules | EShMsgReadHlsl | EShMsgHlslOffsets);
    // A plain text search, so the word in a comment or inside a longer name also turns the walk
    // on; that costs time but does not change the result.
    t_propagatePrecise = m_source.hlsl.find("precise") != std::string::npos;
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    // Set back before any return, so that other parses on this thread get the full walk again.
    t_propagatePrecise = true;
    if (!parsed) {
        std::string log = CompilerMessages(shader.getInfoLog(), m_file, request.entry, request.line);
        // The log may hold no line that CompilerMessages recognises; the general message keeps a
        // failure from being silent.
        errors += log.empty() ? m_file + ": error: " + request.entry + " does not compile\n" : log;
        return false;
    }
    // Declared after the shader so that it is destroyed first: glslang wants a linked program gone
    // before the shaders in it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        std::string log = CompilerMessages(program.getInfoLog(), m_file, request.entry, request.line);
        errors += log.empty() ? m_file + ": error: " + request.entry + " does not link\n" : log;
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    options.validate = false;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    if (spirv.empty() || !PatchSpirvIntegerOps(spirv) || !BoundSpirvBufferAccess(spirv))
        return FailInto(errors, request, "no SPIR-V was made");
    return true;
}

// Threads share one counter and take the next entry point from it until none is left. The workers,
// the calling thread and any helper that joins through m_share all run the same function on this
// call's locals, so all of them must be finished before it returns.
bool Compiler::MakeStageShaders(std::vector<StageShader>& shaders)
{
    const size_t count = shaders.size();
    std::vector<std::string> messages(count);
    // Each entry point has its own message string and its own byte, so threads write without a
    // lock. A vector of bool would pack several flags into one word and make those writes collide.
    std::vector<uint8_t> made(count, 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            std::vector<uint32_t> spirv;
            // A failure does not stop the others, so one compile reports the errors of all its
            // entry points.
            if (!ToSpirv(shaders[i].request, spirv, messages[i])) continue;
            try {
                shaders[i].cross = std::make_unique<spirv_cross::CompilerGLSL>(std::move(spirv));
                made[i] = 1;
            } catch (const std::exception& e) {
                // SPIRV-Cross reports a module it cannot read by throwing, and an exception that
                // left a worker's thread function would end the process.
                FailInto(messages[i], shaders[i].request, std::string("SPIR-V is not readable: ") + e.what());
            }
        }
    };
    // The calling thread works too; a worker that cannot start leaves its
    // share to the others.
    uint32_t threads = m_threads ? m_threads : g_compilerThreads.load(std::memory_order_relaxed);
    // hardware_concurrency may return 0 when the count is unknown, which the clamp raises to 1;
    // with eight cores the default still stops at 2.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultCompilerThreads);
    const size_t workers = std::min<size_t>(threads, count);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is the first worker: five entry points on two threads
    // start one extra thread, and a single entry point starts none.
    for (size_t w = 1; w < workers; ++w) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (m_share) {
        std::lock_guard<std::mutex> lock(m_share->mutex);
        // From here on a waiting thread can join in; everything work refers to has been set up
        // above.
        m_share->work = work;
    }
    work();
    if (m_share) {
        // Helpers still on an entry point write into this call's locals.
        std::unique_lock<std::mutex> lock(m_share->mutex);
        // Cleared first, so that no new helper can enter, and only then waits for those inside.
        // The wait gives up the lock, which the helpers need to count themselves out.
        m_share->work = nullptr;
        m_share->idle.wait(lock, [this] { return m_share->helpers == 0; });
    }
    for (std::thread& thread : pool) thread.join();
    // The workers' malloc arenas keep what the parses freed (a software
    // rasterizer makes the heap keep freed memory): hand it back now.
    if (!pool.empty()) malloc_trim(0);
    // Reads the messages after all threads are done and in shader order, so the text does not
    // depend on which thread was faster.
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        m_errors += messages[i];
        ok = ok && made[i];
    }
    return ok;
}

// Outputs and inputs between stages meet by semantic: one location per
// semantic across the effect.
void Compiler::AssignVaryingLocations(spirv_cross::CompilerGLSL& cross, ShaderStage stage)
{
    // Works through the shaders one after another on the shared map, so the order in which Run
    // calls it decides the numbers.
    spirv_cross::ShaderResources resources = cross.get_shader_resources();
    auto assign = [&](const spirv_cross::SmallVector<spirv_cross::Resource>& list) {
        for (const spirv_cross::Resource& r : list) {
            std::string semantic = cross.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
            if (semantic.empty()) continue;
            const spirv_cross::SPIRType& type = cross.get_type(r.type_id);
            // A matrix takes one location for each column. If TEXCOORD1 has four columns and the
            // next free location is 2, TEXCOORD1 to TEXCOORD4 are entered as 2 to 5, and the
            // variable itself is given 2.
            uint32_t count = type.columns > 1 ? type.columns : 1;
            std::string key = SemanticKey(semantic, 0);
            auto found = m_varyings.find(key);
            uint32_t location;
            if (found != m_varyings.end()) {
                location = found->second;
            } else {
                location = m_nextLocation;
                for (uint32_t i = 0; i < count; ++i) m_varyings[SemanticKey(semantic, i)] = m_nextLocation++;
            }
            cross.set_decoration(r.id, spv::DecorationLocation, location);
        }
    };
    // Vertex inputs and pixel outputs do not meet another shader stage: the first are fed by
    // vertex attributes and the second go to render targets, so both keep the locations they have.
    if (stage != STAGE_VERTEX) assign(resources.stage_inputs);
    if (stage != STAGE_PIXEL) assign(resources.stage_outputs);
}

// Gives every resource the shader uses a slot and a GLSL name made from that slot, lists it in the
// blob, and writes the GLSL last. The names in the blob are the ones the GLSL declares, so a
// rename must be made in both places.
bool Compiler::Translate(StageShader& shader, EffectShaderInfo& out, ShaderBlob& blob)
{
    const EffectShaderRequest& request = shader.request;
    spirv_cross::CompilerGLSL& cross = *shader.cross;
    const EffectModel& model = m_source.model;
    // Only variables the entry point really uses are looked at, so an unused resource of the
    // effect takes no slot. The set is handed to the compiler after the listing, because the move
    // empties it.
    auto active = cross.get_active_interface_variables();
    spirv_cross::ShaderResources resources = cross.get_shader_resources(active);
    cross.set_enabled_interface_variables(std::move(active));

    // Slots per register class: explicit registers first, then in order.
    std::set<uint32_t> usedCb, usedT, usedS, usedU;
    // A register asked for is given if it is in range and free; otherwise the lowest free slot is
    // taken. With 0 and 2 in use, a resource without a register gets 1. A return value equal to
    // limit means that no slot is left, which callers must check.
    auto slotFor = [](std::set<uint32_t>& used, int32_t explicitSlot, uint32_t limit) -> uint32_t {
        if (explicitSlot >= 0 && uint32_t(explicitSlot) < limit && !used.count(uint32_t(explicitSlot))) {
            used.insert(uint32_t(explicitSlot));
            return uint32_t(explicitSlot);
        }
        for (uint32_t s = 0; s < limit; ++s)
            if (!used.count(s)) {
                used.insert(s);
                return s;
            }
        return limit;
    };
    // Adds to both lists at once: out.sources[i] says which effect variable feeds
    // blob.bindings[i], so neither list may be changed alone.
    auto addBinding = [&](ShaderBindingKind kind, uint32_t slot, uint32_t samplerSlot, uint32_t size,
                          const std::string& name, uint32_t variable, uint32_t sampler) {
        ShaderBinding b;
        b.kind = kind;
        b.slot = slot;
        b.samplerSlot = samplerSlot;
        b.size = size;
        b.name = name;
        blob.bindings.push_back(std::move(b));
        out.sources.push_back({variable, sampler});
    };

    for (const spirv_cross::Resource& r : resources.uniform_buffers) {
        // The global constants go by one name in the HLSL and by another in the model, so the name
        // is translated before the search.
        std::string name = r.name == EffectParser::kGlobalsHlslName ? EffectParser::kGlobalsName : r.name;
        int32_t buffer = -1;
        for (size_t i = 0; i < model.buffers.size(); ++i)
            if (model.buffers[i].name == name) buffer = int32_t(i);
        if (buffer < 0) return Fail(request, "constant buffer " + r.name + " is not known to the effect");
        uint32_t slot = slotFor(usedCb, model.buffers[size_t(buffer)].bindPoint, kConstantBufferSlots);
        if (slot >= kConstantBufferSlots) return Fail(request, "more than 14 constant buffers");
        const spirv_cross::SPIRType& type = cross.get_type(r.base_type_id);
        size_t declared = cross.get_declared_struct_size(type);
        // The size is in vec4 units, rounded up: 20 declared bytes give (20 + 15) / 16 = 2. The
        // minimum keeps the count within the effect's own buffer.
        uint32_t vec4s = std::min(uint32_t((declared + 15) / 16), model.buffers[size_t(buffer)].size / 16);
        std::string glslName = "tess_cb" + std::to_string(slot);
        cross.set_name(r.id, glslName);
        cross.set_name(r.base_type_id, glslName);
        // The block becomes a plain array of vec4 uniforms; variable and type both carry the
        // slot's name, so the array is declared under it.
        cross.flatten_buffer_block(r.id);
        addBinding(ShaderBindingKind::ConstantBufferFlat, slot, ShaderBlob::kNoSampler, vec4s, glslName,
                   uint32_t(buffer), EffectBindingSource::kNone);
    }
    // Shader resources (t#), samplers (s#), unordered access (u#).
    std::map<uint32_t, uint32_t> imageSlot, samplerSlot; // SPIR-V id -> slot
    std::map<uint32_t, uint32_t> imageVariable, samplerVariable;
    // Finds the model variable behind a resource and checks that its kind fits the way the shader
    // uses it. The index may be used only when this returns true.
    auto resourceVariable = [&](const spirv_cross::Resource& r, EffectVariableKind kind, int32_t& index) {
        index = Variable(r.name);
        if (index < 0 || model.variables[size_t(index)].kind != kind)
            return Fail(request, "resource " + r.name + " is not known to the effect");
        if (!cross.get_type(r.type_id).array.empty())
            return Fail(request, "arrays of resources are not supported: " + r.name);
        return true;
    };
    // Only the slots are recorded here. GLSL has no separate textures and samplers in this form,
    // so the bindings are added below, one for each pair used together.
    for (const spirv_cross::Resource& r : resources.separate_images) {
        int32_t index;
        if (!resourceVariable(r, EffectVariableKind::ShaderResource, index)) return false;
        uint32_t slot = slotFor(usedT, model.variables[size_t(index)].bindPoint, kShaderResourceSlots);
        if (slot >= kShaderResourceSlots) return Fail(request, "too many shader resources");
        imageSlot[r.id] = slot;
        imageVariable[r.id] = uint32_t(index);
    }
    for (const spirv_cross::Resource& r : resources.separate_samplers) {
        int32_t index;
        if (!resourceVariable(r, EffectVariableKind::Sampler, index)) return false;
        uint32_t slot = slotFor(usedS, model.variables[size_t(index)].bindPoint, kSamplerSlots);
        if (slot >= kSamplerSlots) return Fail(request, "more than 16 samplers");
        samplerSlot[r.id] = slot;
        samplerVariable[r.id] = uint32_t(index);
    }
    // Filled by the first pass over the storage buffers and read by the second, because a counter
    // may be listed before the buffer it belongs to.
    std::map<std::string, uint32_t> uavSlotByName;
    // Buffers of one element type share one block type in SPIR-V, and the
    // GLSL writer then declares all but one under a fallback block name:
    // each binding takes the name its block was really declared with.
    std::vector<std::pair<size_t, uint32_t>> storageBlocks; // binding, variable id
    for (const spirv_cross::Resource& r : resources.storage_buffers) {
        // A hidden counter is named after its buffer: "particles@count" belongs to "particles".
        // The length must be above 6 so that an owner's name remains.
        bool counter = r.name.size() > 6 && r.name.compare(r.name.size() - 6, 6, "@count") == 0;
        if (counter) continue;
        int32_t index = Variable(r.name);
        if (index < 0) return Fail(request, "buffer " + r.name + " is not known to the effect");
        EffectVariableKind kind = model.variables[size_t(index)].kind;
        bool uav = kind == EffectVariableKind::UnorderedAccess;
        if (!uav && kind != EffectVariableKind::ShaderResource) return Fail(request, "buffer " + r.name + " is not a resource");
        // Read-only buffers draw from the same set of t slots as the textures above, so the two
        // kinds cannot end up in one slot.
        uint32_t slot = uav ? slotFor(usedU, model.variables[size_t(index)].bindPoint, kUnorderedAccessSlots)
                            : slotFor(usedT, model.variables[size_t(index)].bindPoint, kShaderResourceSlots);
        if (slot >= (uav ? kUnorderedAccessSlots : kShaderResourceSlots))
            return Fail(request, "too many buffers");
        std::string glslName = (uav ? "tess_uav" : "tess_srv") + std::to_string(slot);
        cross.set_name(r.base_type_id, glslName);
        // The instance gets an underscore because GLSL does not let it share the block's name.
        cross.set_name(r.id, glslName + "_");
        // The current size is the index of the binding the next call adds, so this has to stand
        // before addBinding.
        storageBlocks.emplace_back(blob.bindings.size(), r.id);
        addBinding(uav ? ShaderBindingKind::RWStorageBuffer : ShaderBindingKind::StorageBuffer, slot,
                   ShaderBlob::kNoSampler, 0, glslName, uint32_t(index), EffectBindingSource::kNone);
        if (uav) uavSlotByName[r.name] = slot;
    }
    for (const spirv_cross::Resource& r : resources.storage_buffers) {
        bool counter = r.name.size() > 6 && r.name.compare(r.name.size() - 6, 6, "@count") == 0;
        if (!counter) continue;
        std::string owner = r.name.substr(0, r.name.size() - 6);
        auto found = uavSlotByName.find(owner);
        if (found == uavSlotByName.end()) return Fail(request, "counter of " + owner + " without its buffer");
        // A counter has no slot of its own; it goes by the slot of its buffer, so the buffer in
        // slot 3 has "tess_uavcount3".
        std::string glslName = "tess_uavcount" + std::to_string(found->second);
        cross.set_name(r.base_type_id, glslName);
        cross.set_name(r.id, glslName + "_");
        storageBlocks.emplace_back(blob.bindings.size(), r.id);
        addBinding(ShaderBindingKind::UavCounter, found->second, ShaderBlob::kNoSampler, 0, glslName,
                   uint32_t(Variable(owner)), EffectBindingSource::kNone);
    }
    for (const spirv_cross::Resource& r : resources.storage_images) {
        int32_t index;
        if (!resourceVariable(r, EffectVariableKind::UnorderedAccess, index)) return false;
        uint32_t slot = slotFor(usedU, model.variables[size_t(index)].bindPoint, kUnorderedAccessSlots);
        if (slot >= kUnorderedAccessSlots) return Fail(request, "more than 8 unordered-access views");
        std::string glslName = "tess_img" + std::to_string(slot);
        cross.set_name(r.id, glslName);
        addBinding(ShaderBindingKind::Image, slot, ShaderBlob::kNoSampler, 0, glslName, uint32_t(index),
                   EffectBindingSource::kNone);
    }
    // Needed before the pairs are built: a texture that is only loaded from has no sampler, and
    // SPIRV-Cross pairs it with this dummy. The dummy is not in samplerSlot, which is how such a
    // pair is recognised below.
    cross.build_dummy_sampler_for_combined_images();
    cross.build_combined_image_samplers();
    for (const spirv_cross::CombinedImageSampler& c : cross.get_combined_image_samplers()) {
        auto image = imageSlot.find(c.image_id);
        if (image == imageSlot.end()) return Fail(request, "a sampled image is not known to the effect");
        auto sampler = samplerSlot.find(c.sampler_id);
        uint32_t sSlot = sampler == samplerSlot.end() ? ShaderBlob::kNoSampler : sampler->second;
        // One texture can appear in several pairs: slot 0 read with samplers 0 and 1 gives
        // "tess_t0_s0" and "tess_t0_s1", and a load without a sampler gives "tess_t0".
        std::string glslName = "tess_t" + std::to_string(image->second) +
                               (sSlot == ShaderBlob::kNoSampler ? std::string() : "_s" + std::to_string(sSlot));
        cross.set_name(c.combined_id, glslName);
        addBinding(ShaderBindingKind::Texture, image->second, sSlot, 0, glslName, imageVariable[c.image_id],
                   sampler == samplerSlot.end() ? EffectBindingSource::kNone : samplerVariable[c.sampler_id]);
    }

    // The semantics are gone from the GLSL, so this list is what lets vertex data be matched to
    // locations: "TEXCOORD3" is stored as the name "TEXCOORD" and the index 3.
    if (request.stage == STAGE_VERTEX)
        for (const spirv_cross::Resource& r : resources.stage_inputs) {
            std::string semantic = cross.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
            ShaderInput input;
            SplitSemantic(semantic, input.semantic, input.semanticIndex);
            input.location = cross.get_decoration(r.id, spv::DecorationLocation);
            blob.inputs.push_back(std::move(input));
        }
    if (request.stage == STAGE_COMPUTE) {
        for (uint32_t i = 0; i < 3; ++i)
            blob.threadGroup[i] = cross.get_execution_mode_argument(spv::ExecutionModeLocalSize, i);
    }
    spirv_cross::CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    options.separate_shader_objects = true;
    options.enable_420pack_extension = true;
    cross.set_common_options(options);
    blob.stage = request.stage;
    // Comes after all names, locations and options, which have an effect only on text not yet
    // written.
    blob.source = cross.compile();
    // The names the blocks were declared with are known only once the GLSL has been written, so
    // the bindings are corrected after compile.
    for (const auto& [binding, id] : storageBlocks) blob.bindings[binding].name = cross.get_remapped_declared_block_name(id);
    out.stage = request.stage;
    return true;
}

// Takes the parsed effect through all steps and fills compiled only when every shader has passed.
// Every entry point is converted before the first is translated, since a location depends on the
// semantics of all stages.
bool Compiler::Run(std::vector<uint8_t>& compiled)
{
    InitialiseGlslang();
    std::vector<StageShader> shaders(m_source.shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) shaders[i].request = m_source.shaders[i];
    if (!MakeStageShaders(shaders)) return false;
    // Vertex outputs first, so that locations follow the pipeline's order.
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
        for (StageShader& s : shaders)
            if (s.request.stage == stage) AssignVaryingLocations(*s.cross, s.request.stage);
    EffectModel& model = m_source.model;
    model.shaders.resize(shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        ShaderBlob blob;
        try {
            if (!Translate(shaders[i], model.shaders[i], blob)) return false;
        } catch (const std::exception& e) {
            return Fail(shaders[i].request, std::string("cannot translate the shader: ") + e.what());
        }
        model.shaders[i].blob = blob.Serialize();
    }
    for (EffectTechniqueInfo& t : model.techniques)
        for (EffectPassInfo& p : t.passes) {
            int32_t vs = p.shaders[STAGE_VERTEX];
            // A pass without a vertex shader has a negative index here and keeps its signature
            // empty.
            if (vs < 0) continue;
            ShaderBlob signature;
            ShaderBlob::Parse(model.shaders[size_t(vs)].blob.data(), model.shaders[size_t(vs)].blob.size(), signature);
            // Without source and bindings, what remains of the vertex shader's blob is mainly its
            // input list, so the signature stays small.
            signature.source.clear();
            signature.bindings.clear();
            p.signature = signature.Serialize();
        }
    compiled = model.Serialize();
    return true;
}

// Every compile of the process, counted as it starts and as it ends.
std::atomic<uint32_t> g_compilesStarted{0};
std::atomic<uint32_t> g_compilesDone{0};

// Tests make every compile take this much longer (milliseconds), so that a
// played document spends time compiling without spending processor time.
uint32_t TestCompileDelay()
{
    static const uint32_t delay = [] {
        const char* text = std::getenv("TESS_TEST_EFFECT_COMPILE_DELAY_MS");
        return text ? uint32_t(std::strtoul(text, nullptr, 10)) : 0u;
    }();
    return delay;
}

// Runs one compile from source text to blob on the calling thread. The output is emptied at the
// start and filled only on success, while the messages are handed over on every return, so
// warnings of the earlier steps can arrive with S_OK.
HRESULT CompileEffect(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                      EffectInclude* include, const char* profile, uint32_t flags, std::vector<uint8_t>* compiled,
                      std::string* errors, uint32_t threads, SharedEntryPoints* share = nullptr)
{
    g_compilesStarted.fetch_add(1, std::memory_order_relaxed);
    // A destructor does the counting so that each return below, early or late, balances the start
    // counted above.
    struct CountDone {
        ~CountDone() { g_compilesDone.fetch_add(1, std::memory_order_relaxed); }
    } countDone;
    // Sits between the two counts, so a delayed compile shows as running.
    if (const uint32_t delay = TestCompileDelay()) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::string name = fileName && *fileName ? fileName : "memory";
    std::string messages, text;
    if (compiled) compiled->clear();
    auto finish = [&](HRESULT hr) {
        if (errors) *errors = messages;
        return hr;
    };
    // The profile is only checked; it is not passed on, so the three accepted names lead to the
    // same result.
    if (!profile || (std::string(profile) != "fx_5_0" && std::string(profile) != "fx_4_0" &&
                     std::string(profile) != "fx_4_1")) {
        messages = name + ": error: profile " + (profile ? profile : "(none)") + " is not an effect profile\n";
        return finish(E_INVALIDARG);
    }
    if (!source || size == 0) {
        messages = name + ": error: no source\n";
        return finish(E_INVALIDARG);
    }
    if (!EffectPreprocessor::Run(source, size, name.c_str(), macros, include, text, messages)) return finish(E_FAIL);
    EffectSource effect;
    if (!EffectParser::Parse(text, name.c_str(), flags, effect, messages)) return finish(E_FAIL);
    std::vector<uint8_t> blob;
    Compiler compiler(effect, name, messages, threads, share);
    if (!compiler.Run(blob)) return finish(E_FAIL);
    if (compiled) *compiled = std::move(blob);
    return finish(S_OK);
}

} // namespace

// Returns the earlier setting so that a caller can put it back; 0 means the default. It reaches
// compiles that pass 0 threads, but not the background workers, which pass 1.
uint32_t SetEffectCompilerThreads(uint32_t threads)
{
    return g_compilerThreads.exchange(threads);
}

HRESULT PreprocessShaderFromMemory(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                                   EffectInclude* include, std::string* text, std::string* errors)
{
    std::string output, messages;
    bool ok = EffectPreprocessor::Run(source, size, fileName, macros, include, output, messages);
    // On failure the text comes back empty, not as the part written before the error.
    if (text) *text = ok ? std::move(output) : std::string();
    if (errors) *errors = std::move(messages);
    return ok ? S_OK : E_FAIL;
}

HRESULT CompileEffectFromMemory(const char* source, size_t size, const char* fileName, const ShaderMacro* macros,
                                EffectInclude* include, const char* profile, uint32_t flags,
                                std::vector<uint8_t>* compiled, std::string* errors)
{
    return CompileEffect(source, size, fileName, macros, include, profile, flags, compiled, errors, 0);
}

// One background compile, with its input and its result. It owns copies of the text and name
// because it may run long after the caller's strings are gone.
struct EffectCompileTask {
    enum class State { Queued, Running, Done };

    std::string text;
    std::string name;
    uint32_t flags = 0;
    // The rest under the background compiler's lock until Done.
    State state = State::Queued;
    HRESULT hr = E_FAIL;
    std::vector<uint8_t> compiled;
    std::string errors;
    // A thread that waits for the compile running on a worker helps with its
    // entry points.
    SharedEntryPoints share;

    void Run(uint32_t threads)
    {
        // Only a worker's compile, which runs on one thread, is opened to helpers. A compile run
        // with 0 spreads its entry points over threads of its own.
        hr = CompileEffect(text.data(), text.size(), name.c_str(), nullptr, nullptr, "fx_5_0", flags, &compiled,
                           &errors, threads, threads == 1 ? &share : nullptr);
    }
};

namespace {

// Compiles waiting for a worker and the workers taking them, in order. A
// compile that is asked for before a worker took it runs on the asking
// thread instead.
//
// The compiler outlives every user: it is never destroyed, so that a shader
// finished during the process's exit (a static one, or one released after
// the statics began to go) still finds it. At exit the workers finish the
// compiles they hold and stop; what is still queued then, and whatever is
// started afterwards, runs on the thread that asks for it.
class BackgroundCompiler {
public:
    static BackgroundCompiler& Get()
    {
        static BackgroundCompiler* compiler = new BackgroundCompiler();
        // Built on the first use, so its destructor is registered then and stops the workers at
        // exit; the compiler object itself stays.
        static StopAtExit stop{compiler};
        return *compiler;
    }

    // Starts a worker only when none is idle and the limit is not reached. A new thread counts as
    // idle only once it waits, so two quick pushes can start two workers.
    void Push(std::shared_ptr<EffectCompileTask> task)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
        // A worker that cannot start leaves the compile to whoever asks.
        if (!m_stop && m_workers.size() < WorkerCount() && m_idle == 0) {
            try {
                m_workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
            }
        }
        m_wake.notify_one();
    }

    // Returns when the task is done, by the quickest way open: a queued task is run here, a
    // running one is helped along, and a finished one passes straight through. The caller must
    // hold a reference of its own, as erasing the queue's entry drops that one.
    void Wait(EffectCompileTask& task)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (task.state == EffectCompileTask::State::Queued) {
            for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
                if (it->get() == &task) {
                    m_queue.erase(it);
                    break;
                }
            // Changed under the same lock as the removal, so that no worker can take the task and
            // a second waiter sees it as running.
            task.state = EffectCompileTask::State::Running;
            lock.unlock();
            task.Run(0);
            lock.lock();
            task.state = EffectCompileTask::State::Done;
            m_done.notify_all();
            return;
        }
        if (task.state == EffectCompileTask::State::Running) {
            lock.unlock();
            // Called without the queue's lock, as it may compile whole entry points. It returns at
            // once when the compile has nothing to share, and the wait below covers the rest.
            task.share.Help();
            lock.lock();
        }
        m_done.wait(lock, [&] { return task.state == EffectCompileTask::State::Done; });
    }

    // Runs the oldest queued task on the calling thread and returns false when there is none. The
    // local pointer keeps the task alive even if whoever started it has let go.
    bool RunWaiting()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_queue.empty()) return false;
        std::shared_ptr<EffectCompileTask> task = std::move(m_queue.front());
        m_queue.pop_front();
        task->state = EffectCompileTask::State::Running;
        lock.unlock();
        task->Run(0);
        lock.lock();
        task->state = EffectCompileTask::State::Done;
        m_done.notify_all();
        return true;
    }

    // Succeeds only for a task nobody has begun. It is marked as done with E_FAIL, so that a
    // thread waiting for it, now or later, returns and does not sleep for good.
    bool DropIfWaiting(EffectCompileTask& task)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (task.state != EffectCompileTask::State::Queued) return false;
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
            if (it->get() == &task) {
                m_queue.erase(it);
                break;
            }
        task.hr = E_FAIL;
        task.state = EffectCompileTask::State::Done;
        m_done.notify_all();
        return true;
    }

    size_t CountWaiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.size();
    }

    // The workers finish the compiles they hold and end; later compiles run
    // where they are asked for.
    void Stop()
    {
        // The threads are moved out under the lock but joined without it, since a worker needs the
        // lock to record its result. With m_stop set, Push starts no new ones.
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            workers.swap(m_workers);
        }
        m_wake.notify_all();
        for (std::thread& worker : workers) worker.join();
    }

private:
    struct StopAtExit {
        BackgroundCompiler* compiler;
        ~StopAtExit() { compiler->Stop(); }
    };

    // One worker for each core but the one the asking thread keeps (which
    // runs a compile itself when no worker has taken it), and at most eight:
    // each compile holds a whole parse of its effect (some 20 MB for the
    // largest).
    static size_t WorkerCount()
    {
        // An unknown core count of 0 is raised to 2 and gives one worker; four cores give three,
        // and 64 are cut to 9 and give eight.
        return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 9) - 1;
    }

    BackgroundCompiler() = default;
    ~BackgroundCompiler() = delete;

    // A worker's life: wait, take the oldest task, compile it without the lock, record it as done.
    // The lock is held everywhere except during the compile and the trim.
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            --m_idle;
            // Tested before the queue, so that stopping leaves queued tasks where they are for
            // Wait to run.
            if (m_stop) return;
            std::shared_ptr<EffectCompileTask> task = std::move(m_queue.front());
            m_queue.pop_front();
            task->state = EffectCompileTask::State::Running;
            ++m_running;
            lock.unlock();
            // One thread only, as other workers may be compiling beside it; a thread that waits
            // for this task can add itself through share.
            task->Run(1);
            lock.lock();
            task->state = EffectCompileTask::State::Done;
            m_done.notify_all();
            // Trims only when the last running compile ends with nothing queued, and without the
            // lock, so that Push and Wait are not held up meanwhile.
            if (--m_running == 0 && m_queue.empty()) {
                // The workers' malloc arenas keep what the parses freed.
                lock.unlock();
                malloc_trim(0);
                lock.lock();
            }
        }
    }

    // Guards all the fields below and the state of every task. A task's result is written by the
    // one thread that set it to Running, and read after Done has been seen under this lock.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Shared by the waiters of all tasks, so it is signalled with notify_all and each waiter
    // checks its own task.
    std::condition_variable m_done;
    std::deque<std::shared_ptr<EffectCompileTask>> m_queue;
    std::vector<std::thread> m_workers;
    size_t m_idle = 0;
    size_t m_running = 0;
    bool m_stop = false;
};

} // namespace

std::shared_ptr<EffectCompileTask> StartEffectCompile(std::string text, std::string fileName, uint32_t flags)
{
    auto task = std::make_shared<EffectCompileTask>();
    task->text = std::move(text);
    task->name = std::move(fileName);
    task->flags = flags;
    // The task is complete before it is pushed, because a worker may take it at once. The queue
    // and the caller each hold a reference.
    BackgroundCompiler::Get().Push(task);
    return task;
}

EffectCompileCounts GetEffectCompileCounts()
{
    EffectCompileCounts counts;
    // Done first: a compile ending between the two reads is not counted as
    // running and done at once.
    counts.done = g_compilesDone.load(std::memory_order_relaxed);
    const uint32_t started = g_compilesStarted.load(std::memory_order_relaxed);
    // Five started and three done give two running. The comparison keeps the unsigned difference
    // from wrapping if the relaxed reads come out of step.
    counts.running = started > counts.done ? started - counts.done : 0;
    counts.waiting = uint32_t(BackgroundCompiler::Get().CountWaiting());
    return counts;
}

bool DropEffectCompileIfWaiting(EffectCompileTask& task)
{
    return BackgroundCompiler::Get().DropIfWaiting(task);
}

bool RunWaitingEffectCompile()
{
    return BackgroundCompiler::Get().RunWaiting();
}

// Blocks until the task is done, perhaps compiling it on this thread. Blob and messages are
// copied, so a task can be finished more than once with the same answer.
HRESULT FinishEffectCompile(EffectCompileTask& task, std::vector<uint8_t>* compiled, std::string* errors)
{
    BackgroundCompiler::Get().Wait(task);
    if (compiled) *compiled = task.compiled;
    if (errors) *errors = task.errors;
    return task.hr;
}

} // namespace Tessarine::Platform::Gpu
