/*
 * Turns effect source into a usable effect and wraps its parameters, techniques and input layouts
 * for drawing. Source goes through Preprocess and Compile, which takes the result from a running
 * compile, the shader cache, an offered compile or a new one, and ends in Create. A background
 * compile stays in m_pending and g_compiling until the shader is first used, so look-ups and
 * drawing calls start with Join. Drawing runs as SetTechnique, Begin, BeginPass, EndPass for each
 * pass, then End. The two lists at the top are shared by all shaders and belong to the main
 * thread.
 */
#include "d3d11/Shader.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "d3d11/DeviceAccess.h"
#include "d3d11/InputLayout.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/VertexStream.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/effects/Effect.h"
#include "platform/gpu/effects/EffectCompiler.h"
#include "platform/gpu/effects/EffectTechnique.h"
#include "core/system/OwnedPointers.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

namespace {

constexpr uint32_t kDefaultEffectFlags = 0xC000;
constexpr uint32_t kComputeUnorderedAccessSlots = 8;

// Hashes at most the first 16 characters, from the last to the first, as h = character + 4 * h in
// wrapping 32-bit arithmetic. "A" gives 65 + 4 * 5381 = 21589; a null or empty name gives 5381.
uint32_t SemanticHash(const char* name)
{
    size_t length = name ? strnlen(name, 16) : 0;
    uint32_t h = 5381;
    while (length > 0) {
        --length;
        h = uint32_t(int32_t(int8_t(name[length]))) + 4u * h;
    }
    return h;
}

// Appends the preprocessed text without its "#line " lines.
void AppendWithoutLineDirectives(const std::string& text, std::string& out)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\0') ++end;
        if (end < text.size()) ++end; // the line break or NUL belongs to the line
        bool directive = end - start >= 6 && strncasecmp(text.data() + start, "#line ", 6) == 0;
        if (!directive) out.append(text, start, end - start);
        start = end;
    }
}

// A failed preprocessing or compile: the messages, or a fixed text without
// them, logged and kept for the owner.
void ReportFailure(const char* prefix, const std::string& messages, std::string& errors)
{
    if (!messages.empty()) {
        TESS_LOG(1, "Shader", "") << prefix << "\n" << messages;
        errors = messages;
    } else {
        TESS_LOG(1, "Shader", "") << "unable to create shader";
        errors = "unable to create shader";
    }
}

// Shaders compiling in the background, in the order they started (main
// thread only).
std::vector<Shader*> g_compiling;

// Compiles started for key texts no shader has asked for yet (main thread
// only).
std::vector<std::pair<std::string, std::shared_ptr<Gpu::EffectCompileTask>>> g_offered;

// Hands over the task and ends the offer, so one offer serves one taker; null when the key was not
// offered.
std::shared_ptr<Gpu::EffectCompileTask> TakeOffered(const std::string& key)
{
    for (auto it = g_offered.begin(); it != g_offered.end(); ++it)
        if (it->first == key) {
            std::shared_ptr<Gpu::EffectCompileTask> task = std::move(it->second);
            g_offered.erase(it);
            return task;
        }
    return nullptr;
}

// Must run whenever m_pending is given up: the searches of g_compiling read m_pending of every
// shader in it without a null check, and the list holds plain pointers that do not keep a shader
// alive.
void StopTracking(Shader* shader)
{
    g_compiling.erase(std::remove(g_compiling.begin(), g_compiling.end(), shader), g_compiling.end());
}

} // namespace

// One background compile, shared by every shader that asked for the same key while it ran. Each of
// them calls FinishEffectCompile on the same task and makes its own effect from the bytes.
struct Shader::PendingCompile {
    std::shared_ptr<Gpu::EffectCompileTask> task;
    std::string key;
    // The first shader to finish stores the entry.
    bool stored = false;
};

namespace {

// Offers the GL programs of a compiled effect to the device's linking
// ahead of their shaders' making (Device::PrelinkShader).
void PrelinkPrograms(const void* bytes, size_t size)
{
    Gpu::EffectModel model;
    Gpu::Device* device = GetGpuDevice();
    // Linking ahead is only a head start, so a device that cannot do it or bytes that do not parse
    // end this quietly. The bytes are parsed last, when there is a use for the result.
    if (!device || !device->CanPrelink() || !Gpu::EffectModel::Parse(bytes, size, model)) return;
    for (const Gpu::EffectShaderInfo& shader : model.shaders) device->PrelinkShader(shader.blob.data(), shader.blob.size());
}

} // namespace

// Keeps at most one offer for a key; a null task or a second one for the same key is let go. The
// offer lasts until Compile takes it or FinishBackgroundCompiles clears the list.
void Shader::OfferCompile(const std::string& key, std::shared_ptr<Gpu::EffectCompileTask> task)
{
    if (task && !IsCompileOffered(key)) g_offered.emplace_back(key, std::move(task));
}

bool Shader::IsCompileOffered(const std::string& key)
{
    for (const auto& offered : g_offered)
        if (offered.first == key) return true;
    return false;
}

// True only when a new compile was started. The text and flags must be exactly those Compile will
// get, thus preprocessed and without its #line directives, or the keys differ and the offer is not
// found.
bool Shader::OfferCompileOf(const std::string& text, const std::string& name, uint32_t hlslFlags)
{
    ShaderCache* cache = ShaderCache::GetInstance();
    if (!cache || text.empty()) return false;
    const std::string key = ShaderCache::KeyText(text.data(), text.size(), hlslFlags);
    if (IsCompileOffered(key)) return false;
    if (cache->Has(key)) {
        // Compiled already: its GL programs can be linked ahead.
        if (const ShaderCache::Entry* entry = cache->FindAhead(key))
            PrelinkPrograms(entry->m_bytes.data(), entry->m_bytes.size());
        return false;
    }
    // A shader is compiling this text already, and Compile lets later shaders share that task.
    for (const Shader* other : g_compiling)
        if (other->m_pending->key == key) return false;
    OfferCompile(key, Gpu::StartEffectCompile(text, name, hlslFlags));
    return true;
}

// Leaves no compile of either list outstanding. The first loop relies on Join taking the shader
// off g_compiling, as FinishBackgroundCompile does.
void ShaderCache::FinishBackgroundCompiles()
{
    while (!g_compiling.empty()) g_compiling.front()->Join();
    // A compile offered for a text no shader asked for (a permutation
    // foreseen and not drawn) is stored too: otherwise each start offers it
    // again, compiles it again beside its warm-up, and its worker is still
    // compiling as the process ends. One no worker has begun is dropped.
    ShaderCache* cache = ShaderCache::GetInstance();
    for (auto& [key, task] : g_offered) {
        // The drop is tried before the cache is looked at, so waiting compiles are dropped even
        // when there is no cache to store into.
        if (!task || Gpu::DropEffectCompileIfWaiting(*task) || !cache) continue;
        std::vector<uint8_t> compiled;
        std::string errors;
        if (Gpu::FinishEffectCompile(*task, &compiled, &errors) == Gpu::S_OK && !compiled.empty())
            cache->Store(key, compiled.data(), compiled.size());
    }
    g_offered.clear();
}

Shader::Shader() : m_cache(ShaderCache::Acquire())
{
    AddDeviceListener(this);
}

// Leaves the device's listeners and g_compiling before the members go, so neither can reach a
// shader that is half destroyed. A compile still running is waited for here.
Shader::~Shader()
{
    RemoveDeviceListener(this);
    if (m_pending) {
        // Never used: its messages and cache entry as a compile in place
        // leaves them, without an effect.
        std::vector<uint8_t> compiled;
        std::string errors;
        if (Gpu::FinishEffectCompile(*m_pending->task, &compiled, &errors) != Gpu::S_OK)
            ReportFailure("Shader.Create: ", errors, m_errors);
        // Either Store or EndCompile closes the key, unless another shader sharing the compile has
        // done so.
        if (!m_pending->stored) {
            if (!compiled.empty()) m_cache->Store(m_pending->key, compiled.data(), compiled.size());
            else m_cache->EndCompile(m_pending->key);
        }
        m_pending->stored = true;
        m_pending.reset();
        StopTracking(this);
    }
    for (auto& entry : m_inputLayouts) entry.second->Release();
    m_inputLayouts.clear();
    // Techniques and parameters are filled only once m_effect is set, so without an effect there
    // are none to delete. They wrap objects of the effect and therefore go before it.
    if (m_effect) {
        Core::DeleteOwned(m_techniques);
        Core::DeleteOwned(m_params);
        m_techniques.clear();
        m_params.clear();
        // Release returns the references that remain; anything above zero means someone else still
        // holds the effect.
        uint32_t numRefs = m_effect->Release();
        m_effect = nullptr;
        TESS_ASSERT(numRefs == 0, "Shader") << "Shader.MemoryLeak";
    }
}

bool Shader::OnLostDevice()
{
    return true;
}

bool Shader::OnResetDevice()
{
    return true;
}

// Clears the views of every parameter, so a resource set in one frame is not bound by a pass of
// the next; textures and buffers have to be set again each frame. A shader still compiling has no
// parameters yet and is not waited for.
void Shader::OnEndFrame()
{
    for (ShaderParam* param : m_params) {
        param->SetShaderResourceView(nullptr);
        param->SetUnorderedAccessView(nullptr);
    }
}

// Called by Create before the effect is taken over; false releases the effect and makes Create
// fail.
bool Shader::OnBeforeCreate()
{
    return true;
}

// Called by Create when parameters and techniques are in place. False makes Create fail but leaves
// m_effect set, which is how Compile tells a refusal from cached bytes that do not load.
bool Shader::OnAfterCreate()
{
    return true;
}

// ---------------------------------------------------------------- creation

bool Shader::CreateFromFile(const std::string& path, Gpu::EffectInclude* include, const Gpu::ShaderMacro* macros,
                            uint32_t hlslFlags)
{
    // A compile still pending could set m_effect later, so it is finished before the test below.
    Join();
    if (m_effect) {
        TESS_LOG(2, "Shader", "false") << "Shader.Create: already created";
        return false;
    }
    Core::FileStream file;
    if (!file.Open(path, true, false)) {
        m_errors = "Unable to open shaderfile";
        TESS_LOG(2, "Shader", "false") << "unable to open shaderfile: " << path;
        return false;
    }
    TESS_LOG(0, "Shader", "") << "Shader.Create: " << path;
    const uint64_t fileSize = file.GetSize();
    std::vector<char> buffer(size_t(fileSize) + 1, '\0');
    // The count actually read is used from here on, not the file size.
    const size_t size = size_t(file.Read(buffer.data(), fileSize));
    m_filePath = path;
    // Compile runs only after a successful Preprocess and gets the stripped text, in which
    // includes and macros are already resolved.
    bool result = Preprocess(path, buffer.data(), size, include, macros) &&
                  Compile(path, m_preprocessedSource.data(), m_preprocessedSource.size(), hlslFlags);
    file.Close();
    return result;
}

bool Shader::CreateFromSource(const std::string& name, const char* source, size_t size, Gpu::EffectInclude* include,
                              const Gpu::ShaderMacro* macros, uint32_t hlslFlags)
{
    return Preprocess(name, source, size, include, macros) &&
           Compile(name, m_preprocessedSource.data(), m_preprocessedSource.size(), hlslFlags);
}

bool Shader::Preprocess(const std::string& name, const char* source, size_t size, Gpu::EffectInclude* include,
                        const Gpu::ShaderMacro* macros)
{
    Join();
    if (m_effect) {
        TESS_LOG(2, "Shader", "false") << "Shader.Create: already created";
        return false;
    }
    // Create keeps a copy of its bytes only while this is empty, so the bytes of an earlier
    // attempt must go.
    m_compiledEffect.clear();
    if (!source || size == 0) {
        if (!source) TESS_LOG(2, "Shader", "data != 0") << "invalid data";
        else TESS_LOG(2, "Shader", "dataSize > 0") << "invalid dataSize";
        m_errors = "invalid data";
        return false;
    }
    // The source is kept up to its first NUL, if it has one.
    m_source.assign(source, strnlen(source, size));
    m_preprocessedSource.clear();

    // The caller's macros, then the engine's, then the terminator.
    uint32_t callerMacros = 0;
    while (macros && macros[callerMacros].Name) {
        // Exactly kMaxMacros entries pass; one more fails before anything is copied.
        if (++callerMacros > kMaxMacros) {
            TESS_LOG(2, "Shader", "macroCount <= 252") << "Shader.Preprocess: too many macros";
            m_errors = "too many macros";
            return false;
        }
    }
    std::vector<Gpu::ShaderMacro> table(macros, macros + callerMacros);
    RenderDevice* device = RenderDevice::GetInstance();
    if (device && device->GetFeatureLevel() >= RenderDevice::kFeatureLevel11_0) table.push_back({"CS50_ENABLED", "1"});
    table.push_back({"WARPSIZE", "64"});
    const uint32_t samples = device ? device->GetSettings().m_sampleCount : 0;
    // The macro table holds plain pointers, so this string must outlive the preprocessing call. A
    // sample count of 0, or no device, is written as 1.
    const std::string sampleText = std::to_string(samples ? samples : 1);
    table.push_back({"NUM_MSAA_SAMPLES", sampleText.c_str()});
    table.push_back({});

    std::string text, errors;
    if (Gpu::PreprocessShaderFromMemory(source, size, name.c_str(), table.data(), include, &text, &errors) !=
        Gpu::S_OK) {
        ReportFailure("Shader.Preprocess: ", errors, m_errors);
        return false;
    }
    AppendWithoutLineDirectives(text, m_preprocessedSource);
    return true;
}

// Looks for a result from the cheapest source to the dearest: a compile already running, the
// cache, an offered compile, then a new one. With m_compileInBackground set, true may only mean
// that a compile is pending; its failure shows later, when the shader is first used. Otherwise the
// result is final on return.
bool Shader::Compile(const std::string& name, const char* text, size_t size, uint32_t hlslFlags)
{
    m_fromShaderCache = false;
    const std::string key = ShaderCache::KeyText(text, size, hlslFlags);
    // The same text compiling already: this shader takes its result.
    for (Shader* other : g_compiling)
        if (other->m_pending->key == key) {
            m_pending = other->m_pending;
            m_pendingName = name;
            m_pendingFlags = hlslFlags;
            // Growing the list while walking it is fine only because the function returns straight
            // after.
            g_compiling.push_back(this);
            return m_compileInBackground || FinishBackgroundCompile();
        }
    if (const ShaderCache::Entry* entry = m_cache->Find(key)) {
        // A copy, so the bytes stay valid whatever happens to the cache entry while the effect is
        // made.
        const std::vector<uint8_t> bytes = entry->m_bytes;
        if (Create(name, bytes.data(), bytes.size(), hlslFlags)) {
            m_fromShaderCache = true;
            return true;
        }
        // Refused by the class itself: compiling would not change that.
        if (m_effect) return false;
        // Bytes that make no effect are dropped and the text compiled.
        TESS_LOG(1, "Shader", "") << "The cached effect does not load; compiling it again.";
        m_cache->Forget(key);
    }
    // An offered compile is used even when this shader does not compile in the background; it is
    // then waited for at once, which costs only the time it still needs.
    std::shared_ptr<Gpu::EffectCompileTask> offered = TakeOffered(key);
    if (m_compileInBackground || offered) {
        // Its result is stored only when the shader is first used, perhaps
        // never, or after this process has started one that waits for the
        // same text: the lock is held by compiles in place alone.
        m_cache->EndCompile(key);
        m_pending = std::make_shared<PendingCompile>();
        m_pending->task = offered ? std::move(offered) : Gpu::StartEffectCompile(std::string(text, size), name, hlslFlags);
        m_pending->key = key;
        m_pendingName = name;
        m_pendingFlags = hlslFlags;
        g_compiling.push_back(this);
        return m_compileInBackground || FinishBackgroundCompile();
    }
    std::vector<uint8_t> compiled;
    std::string errors;
    const bool succeeded = Gpu::CompileEffectFromMemory(text, size, name.c_str(), nullptr, nullptr, "fx_5_0",
                                                        hlslFlags, &compiled, &errors) == Gpu::S_OK;
    return FinishCompile(name, key, succeeded, compiled, errors, hlslFlags);
}

// Common end of compiles in place and in the background. An empty key means that another shader
// has settled the cache entry; otherwise each path ends in Store or EndCompile, so nobody is left
// waiting for the key. Whether an effect is made depends on there being bytes.
bool Shader::FinishCompile(const std::string& name, const std::string& key, bool succeeded,
                           std::vector<uint8_t>& compiled, const std::string& errors, uint32_t hlslFlags)
{
    if (!succeeded) ReportFailure("Shader.Create: ", errors, m_errors);
    if (compiled.empty()) {
        if (!key.empty()) m_cache->EndCompile(key);
        return false;
    }
    // Stored before Create, so the cache gets the bytes even if this shader then refuses the
    // effect.
    if (!key.empty()) m_cache->Store(key, compiled.data(), compiled.size());
    bool result = Create(name, compiled.data(), compiled.size(), hlslFlags);
    // Moved only after Create, which reads from this vector.
    if (result) m_compiledEffect = std::move(compiled);
    return result;
}

bool Shader::FinishBackgroundCompile()
{
    // Taken first: making the effect uses the shader's own look-ups.
    std::shared_ptr<PendingCompile> pending = std::move(m_pending);
    m_pending.reset();
    StopTracking(this);
    std::vector<uint8_t> compiled;
    std::string errors;
    const bool succeeded = Gpu::FinishEffectCompile(*pending->task, &compiled, &errors) == Gpu::S_OK;
    // An entry stored by another shader of the compile is not stored again.
    const std::string noKey;
    const bool result =
        FinishCompile(m_pendingName, pending->stored ? noKey : pending->key, succeeded, compiled, errors, m_pendingFlags);
    // Set after a failure too: the key has been closed by then, and the other shaders of this
    // compile must not close it again.
    pending->stored = true;
    return result;
}

// Makes the effect from compiled bytes and wraps what it contains; a shader takes one effect in
// its life. Flags of 0 mean kDefaultEffectFlags.
bool Shader::Create(const std::string&, const void* bytes, size_t size, uint32_t effectFlags)
{
    if (m_effect) {
        TESS_LOG(2, "Shader", "false") << "Shader.Create: already created";
        return false;
    }
    if (effectFlags == 0) effectFlags = kDefaultEffectFlags;
    // Remembers whether this call filled m_compiledEffect, so a failure clears its own copy and
    // nothing older.
    const bool copied = m_compiledEffect.empty() && bytes && size;
    if (copied) m_compiledEffect.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);

    Gpu::Effect* effect = nullptr;
    // The effect's programs link on the device's second context while its
    // shaders are made here, from the first and the last in turn.
    PrelinkPrograms(bytes, size);
    if (Gpu::CreateEffectFromMemory(bytes, size, effectFlags, GetGpuDevice(), &effect) != Gpu::S_OK) {
        TESS_LOG(1, "Shader", "") << "Shader::Create failed.";
        if (copied) m_compiledEffect.clear();
        return false;
    }
    if (!effect) return true;
    if (!OnBeforeCreate()) {
        effect->Release();
        if (copied) m_compiledEffect.clear();
        return false;
    }
    m_effect = effect;

    Gpu::EffectDesc desc;
    effect->GetDesc(&desc);
    auto addParam = [this](Gpu::EffectVariable* variable) {
        if (!variable) return;
        auto* param = new ShaderParam();
        param->Create(this, variable);
        m_params.push_back(param);
    };
    // Global variables come before constant buffers. GetParam counts in this order, less any null
    // variables, and a search by name or semantic returns the first match, so a variable wins over
    // a buffer.
    for (uint32_t i = 0; i < desc.GlobalVariables; ++i) addParam(effect->GetVariableByIndex(i));
    for (uint32_t i = 0; i < desc.ConstantBuffers; ++i) addParam(effect->GetConstantBufferByIndex(i));
    for (uint32_t i = 0; i < desc.Techniques; ++i) {
        Gpu::EffectTechnique* technique = effect->GetTechniqueByIndex(i);
        if (!technique) continue;
        auto* wrapper = new ShaderTechnique(this);
        wrapper->Create(technique);
        m_techniques.push_back(wrapper);
    }
    // The first technique is the default, so Begin works without a call of SetTechnique.
    if (!m_techniques.empty()) m_selectedTechnique = m_techniques.front();
    return OnAfterCreate();
}

// ---------------------------------------------------------------- look-ups

ShaderParam* Shader::GetParam(int index)
{
    // A background compile that failed shows up here as an empty list, so any index is out of
    // bounds. The same holds for the other look-ups, which then find nothing. What they return
    // belongs to the shader and dies with it.
    Join();
    if (index < 0 || size_t(index) >= m_params.size()) {
        TESS_LOG(2, "Shader", "index < m_params.size()") << "index out of bounds";
        return nullptr;
    }
    return m_params[size_t(index)];
}

ShaderParam* Shader::GetParamByName(const std::string& name)
{
    Join();
    for (ShaderParam* param : m_params)
        if (param->GetName() && Core::CompareNoCase(param->GetName(), name) == 0) return param;
    return nullptr;
}

ShaderParam* Shader::GetParamBySemantic(const char* semantic)
{
    Join();
    if (!semantic) return nullptr;
    // Semantics, like parameter names, match in any case; technique names below must match
    // exactly.
    for (ShaderParam* param : m_params)
        if (param->GetSemantic() && strcasecmp(param->GetSemantic(), semantic) == 0) return param;
    return nullptr;
}

ShaderTechnique* Shader::GetTechnique(int index)
{
    Join();
    if (index < 0 || size_t(index) >= m_techniques.size()) {
        TESS_LOG(2, "Shader", "index < m_techniques.size()") << "index out of bounds";
        return nullptr;
    }
    return m_techniques[size_t(index)];
}

ShaderTechnique* Shader::GetTechnique(const char* name)
{
    Join();
    if (!name) return nullptr;
    for (ShaderTechnique* technique : m_techniques)
        if (technique->GetDesc().Name && std::strcmp(technique->GetDesc().Name, name) == 0) return technique;
    return nullptr;
}

// ---------------------------------------------------------------- drawing

bool Shader::SetTechnique(ShaderTechnique* technique)
{
    Join();
    if (!m_effect) TESS_LOG(2, "Shader", "m_effect != 0") << "invalid effect";
    // m_appliedPass is an index into the old technique and would mean another pass in the new one.
    // Selecting the same technique again keeps the pass applied.
    if (technique != m_selectedTechnique) m_appliedPass = -1;
    // Null is stored too, and Begin then reports no passes.
    m_selectedTechnique = technique;
    return technique != nullptr;
}

uint32_t Shader::Begin()
{
    Join();
    if (!m_effect) TESS_LOG(2, "Shader", "m_effect != 0") << "invalid effect";
    if (!m_selectedTechnique) {
        TESS_LOG(2, "Shader", "m_selectedTechnique != 0") << "invalid technique";
        // Zero passes, so a caller looping over the count draws nothing.
        return 0;
    }
    return m_selectedTechnique->GetDesc().Passes;
}

// Applies one pass of the selected technique to the context. Parameters must be set before this
// call, or be followed by ApplyPassAgain, as Apply is what carries them to the GPU.
bool Shader::BeginPass(uint32_t pass)
{
    Join();
    if (!m_effect) {
        TESS_LOG(2, "Shader", "m_effect != 0") << "invalid effect";
        return false;
    }
    if (!m_selectedTechnique) {
        TESS_LOG(2, "Shader", "m_selectedTechnique != 0") << "invalid technique";
        return false;
    }
    if (pass >= m_selectedTechnique->GetDesc().Passes) {
        TESS_LOG(2, "Shader", "pass < m_selectedTechnique->GetDesc().Passes") << "invalid pass index";
        return false;
    }
    Gpu::Context* context = GetGpuContext();
    Gpu::EffectPass* effectPass = m_selectedTechnique->GetTechnique()->GetPassByIndex(pass);
    const bool applied = context && effectPass && effectPass->Apply(0, context) == Gpu::S_OK;
    // A failed Apply leaves no pass current, so ApplyPassAgain refuses instead of repeating an
    // older one.
    m_appliedPass = applied ? int32_t(pass) : -1;
    return applied;
}

bool Shader::ApplyPassAgain()
{
    Join();
    // Works only between a successful BeginPass and its EndPass, with the technique unchanged.
    if (!m_effect || !m_selectedTechnique || m_appliedPass < 0) return false;
    Gpu::Context* context = GetGpuContext();
    Gpu::EffectPass* effectPass = m_selectedTechnique->GetTechnique()->GetPassByIndex(uint32_t(m_appliedPass));
    return context && effectPass && effectPass->Apply(0, context) == Gpu::S_OK;
}

void Shader::EndPass()
{
    Join();
    m_appliedPass = -1;
    if (!m_effect) TESS_LOG(2, "Shader", "m_effect != 0") << "invalid effect";
    RenderDevice* device = RenderDevice::GetInstance();
    Gpu::Context* context = device ? device->GetContext() : nullptr;
    if (!context) return;
    context->CSSetShaderResources(0, Gpu::kShaderResourceSlots, nullptr);
    // An array of nulls unbinds the compute outputs, since Direct3D 11 does not let a resource be
    // bound for writing and reading at once and a later pass may read what this one wrote. Below
    // feature level 11_0 there is just one such slot.
    Gpu::UnorderedAccessView* uavs[kComputeUnorderedAccessSlots] = {};
    const uint32_t uavCount =
        device->GetFeatureLevel() >= RenderDevice::kFeatureLevel11_0 ? kComputeUnorderedAccessSlots : 1;
    context->CSSetUnorderedAccessViews(0, uavCount, uavs, nullptr);
}

// Has no state to undo, because EndPass has already cleared it.
void Shader::End()
{
    Join();
    if (!m_effect) TESS_LOG(2, "Shader", "m_effect != 0") << "invalid effect";
}

// ---------------------------------------------------------------- input layouts

InputLayout* Shader::GetInputLayout(const Fwd::VertexStream* streams, uint32_t count, const void* inputSignature,
                                    uint32_t signatureSize)
{
    // The fixed array below has room for kMaxInputElements. A count of 0 is allowed, and streams
    // may then be null.
    if (count > kMaxInputElements) {
        TESS_LOG(2, "Shader", "count <= 64") << "Error: too many input elements for shader.";
        return nullptr;
    }
    if (count && !streams) {
        TESS_LOG(2, "Shader", "streams != 0") << "Error: invalid input layout for shader.";
        return nullptr;
    }
    Gpu::InputElementDesc elements[kMaxInputElements];
    uint32_t hash = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Gpu::InputElementDesc& e = streams[i].m_element;
        // The descriptions sit inside the streams, but InputLayout::Create takes them as one plain
        // array.
        elements[i] = e;
        hash ^= SemanticHash(e.SemanticName) + 7u * e.SemanticIndex + 23u * uint32_t(e.Format) +
                37u * uint32_t(e.InputSlotClass) + 41u * e.InstanceDataStepRate;
    }
    // The signature counts by its address, not its bytes, so it has to stay in one place for its
    // layouts to be found again.
    const InputLayoutKey key{hash, reinterpret_cast<uintptr_t>(inputSignature)};
    auto found = m_inputLayouts.find(key);
    if (found != m_inputLayouts.end()) return found->second;

    auto* layout = new InputLayout();
    if (!layout->Create(elements, count, inputSignature, signatureSize)) {
        // A failed layout is not remembered, so the next call with the same streams tries again.
        layout->Release();
        TESS_LOG(1, "Shader", "") << "Error: invalid input layout for shader.";
        return nullptr;
    }
    // The map keeps the reference that the destructor releases; callers get a borrowed pointer.
    m_inputLayouts.emplace(key, layout);
    return layout;
}

} // namespace Tessarine::D3D11
