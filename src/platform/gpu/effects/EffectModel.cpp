/*
 * Turns an in-memory effect into one flat byte stream and back. Serialize writes the variables,
 * constant buffers, shaders and techniques in that order, and Parse reads them in the same order.
 * The stream carries no field tags, so each Put helper and its Get counterpart must agree on the
 * order and width of every field. The sections refer to each other by list position, so Parse
 * checks those references with Consistent only once all four are read. The caller's model is
 * replaced only when everything has passed.
 */
#include "platform/gpu/effects/EffectModel.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/ShaderBlob.h"
#include "platform/gpu/effects/BlobStream.h"

namespace Tessarine::Platform::Gpu {

namespace {

// Bounds the recursion over nested structures, so that a crafted or damaged stream cannot exhaust
// the stack. A top-level type has depth 0 and its members' types depth 1; depth 16 is still read
// and 17 is refused. The writing side has no such limit, so a deeper type would be written but not
// read back.
constexpr int kMaxTypeDepth = 16;

// ---------------------------------------------------------------- writing

void Put(BlobWriter& w, const EffectTypeInfo& t);

// Recurses together with the overload for types, which is why that one is declared first. A member
// keeps its type in a container of exactly one element; at(0) throws on an empty one instead of
// reading past it.
void Put(BlobWriter& w, const EffectMemberInfo& m)
{
    w.String(m.name);
    w.String(m.semantic);
    w.U32(m.offset);
    Put(w, m.type.at(0));
}

// Members follow their parent depth first, after their count. Size and stride are written as
// stored and not worked out again by the reader, so they must be final by the time the effect is
// serialized.
void Put(BlobWriter& w, const EffectTypeInfo& t)
{
    w.String(t.name);
    w.U32(t.cls);
    w.U32(t.type);
    w.U32(t.rows);
    w.U32(t.columns);
    w.U32(t.elements);
    w.U32(t.size);
    w.U32(t.stride);
    w.U32(uint32_t(t.members.size()));
    for (const EffectMemberInfo& m : t.members) Put(w, m);
}

void Put(BlobWriter& w, const std::vector<EffectAnnotationInfo>& list)
{
    w.U32(uint32_t(list.size()));
    for (const EffectAnnotationInfo& a : list) {
        w.String(a.name);
        Put(w, a.type);
        w.Bytes(a.value);
        w.String(a.text);
    }
}

void Put(BlobWriter& w, const DepthStencilOpDesc& d)
{
    w.U32(d.StencilFailOp);
    w.U32(d.StencilDepthFailOp);
    w.U32(d.StencilPassOp);
    w.U32(d.StencilFunc);
}

// Writes one flag and, only when it is set, the description that fits the variable's kind. The
// kind itself is not repeated here: the caller has written it earlier in the record, and GetState
// relies on having read it.
void PutState(BlobWriter& w, const EffectVariableInfo& v)
{
    w.Bool(v.hasState);
    if (!v.hasState) return;
    switch (v.kind) {
    case EffectVariableKind::Blend:
        w.Bool(v.blend.AlphaToCoverageEnable);
        w.Bool(v.blend.IndependentBlendEnable);
        // The number of render targets is not written; the array's fixed length is part of the
        // format, so changing it calls for a new kVersion.
        for (const RenderTargetBlendDesc& t : v.blend.RenderTarget) {
            w.Bool(t.BlendEnable);
            w.U32(t.SrcBlend);
            w.U32(t.DestBlend);
            w.U32(t.BlendOp);
            w.U32(t.SrcBlendAlpha);
            w.U32(t.DestBlendAlpha);
            w.U32(t.BlendOpAlpha);
            w.U32(t.RenderTargetWriteMask);
        }
        break;
    case EffectVariableKind::DepthStencil:
        w.Bool(v.depthStencil.DepthEnable);
        w.U32(v.depthStencil.DepthWriteMask);
        w.U32(v.depthStencil.DepthFunc);
        w.Bool(v.depthStencil.StencilEnable);
        w.U32(v.depthStencil.StencilReadMask);
        w.U32(v.depthStencil.StencilWriteMask);
        Put(w, v.depthStencil.FrontFace);
        Put(w, v.depthStencil.BackFace);
        break;
    case EffectVariableKind::Rasterizer:
        w.U32(v.rasterizer.FillMode);
        w.U32(v.rasterizer.CullMode);
        w.Bool(v.rasterizer.FrontCounterClockwise);
        w.I32(v.rasterizer.DepthBias);
        w.F32(v.rasterizer.DepthBiasClamp);
        w.F32(v.rasterizer.SlopeScaledDepthBias);
        w.Bool(v.rasterizer.DepthClipEnable);
        w.Bool(v.rasterizer.ScissorEnable);
        w.Bool(v.rasterizer.MultisampleEnable);
        w.Bool(v.rasterizer.AntialiasedLineEnable);
        break;
    // Every kind not named above is written as a sampler, while GetState takes this layout only
    // for the kind Sampler. hasState may therefore be set only on blend, depth-stencil, rasterizer
    // and sampler variables, or the blob will not load.
    default:
        w.U32(v.sampler.Filter);
        w.U32(v.sampler.AddressU);
        w.U32(v.sampler.AddressV);
        w.U32(v.sampler.AddressW);
        w.F32(v.sampler.MipLODBias);
        w.U32(v.sampler.MaxAnisotropy);
        w.U32(v.sampler.ComparisonFunc);
        for (float f : v.sampler.BorderColor) w.F32(f);
        w.F32(v.sampler.MinLOD);
        w.F32(v.sampler.MaxLOD);
        break;
    }
}

// ---------------------------------------------------------------- reading

bool Get(BlobReader& r, EffectTypeInfo& t, int depth);

bool Get(BlobReader& r, EffectMemberInfo& m, int depth)
{
    // Makes the single element that Put expects at index 0; the member's type is then read into it
    // one level deeper than the structure that owns it.
    m.type.resize(1);
    return r.String(m.name) && r.String(m.semantic) && r.U32(m.offset) && Get(r, m.type[0], depth + 1);
}

bool Get(BlobReader& r, EffectTypeInfo& t, int depth)
{
    uint32_t count = 0;
    if (depth > kMaxTypeDepth) return false;
    if (!(r.String(t.name) && r.Enum(t.cls, SVC_SCALAR, SVC_STRUCT) && r.Enum(t.type, SVT_VOID, SVT_COMPUTESHADER) &&
          r.U32(t.rows) && r.U32(t.columns) && r.U32(t.elements) && r.U32(t.size) && r.U32(t.stride) &&
          r.Count(count, 40)))
        return false;
    // HLSL vectors and matrices have at most four rows and columns. Zero passes, as only the upper
    // bound is checked.
    if (t.rows > 4 || t.columns > 4) return false;
    // Reached only after Count has accepted the number, so the allocation never follows a count
    // that was refused.
    t.members.resize(count);
    for (EffectMemberInfo& m : t.members)
        if (!Get(r, m, depth)) return false;
    return true;
}

bool Get(BlobReader& r, std::vector<EffectAnnotationInfo>& list)
{
    uint32_t count = 0;
    if (!r.Count(count, 16)) return false;
    list.resize(count);
    for (EffectAnnotationInfo& a : list)
        if (!(r.String(a.name) && Get(r, a.type, 0) && r.Bytes(a.value) && r.String(a.text))) return false;
    return true;
}

// Reads a field that is stored as 32 bits but held in a narrower type. The range is tested before
// the cast: with max 15, a stored 0x10F is refused, whereas a cast to one byte would have turned
// it into a valid-looking 15. On failure v keeps its old value.
template <class T>
bool Small(BlobReader& r, T& v, uint32_t max)
{
    uint32_t u = 0;
    if (!r.U32(u) || u > max) return false;
    v = T(u);
    return true;
}

bool Get(BlobReader& r, DepthStencilOpDesc& d)
{
    return r.Enum(d.StencilFailOp, 1, 8) && r.Enum(d.StencilDepthFailOp, 1, 8) && r.Enum(d.StencilPassOp, 1, 8) &&
           r.Enum(d.StencilFunc, 1, 8);
}

// Mirror of PutState; v.kind must already be read, since it selects the layout. A variable without
// state succeeds at once and keeps its default descriptions. State on any kind but the four
// handled here fails the whole parse.
bool GetState(BlobReader& r, EffectVariableInfo& v)
{
    if (!r.Bool(v.hasState)) return false;
    if (!v.hasState) return true;
    switch (v.kind) {
    case EffectVariableKind::Blend:
        if (!r.Bool(v.blend.AlphaToCoverageEnable) || !r.Bool(v.blend.IndependentBlendEnable)) return false;
        for (RenderTargetBlendDesc& t : v.blend.RenderTarget)
            if (!(r.Bool(t.BlendEnable) && r.Enum(t.SrcBlend, 1, 19) && r.Enum(t.DestBlend, 1, 19) &&
                  r.Enum(t.BlendOp, 1, 5) && r.Enum(t.SrcBlendAlpha, 1, 19) && r.Enum(t.DestBlendAlpha, 1, 19) &&
                  r.Enum(t.BlendOpAlpha, 1, 5) && Small(r, t.RenderTargetWriteMask, 15)))
                return false;
        return true;
    case EffectVariableKind::DepthStencil:
        return r.Bool(v.depthStencil.DepthEnable) && r.Enum(v.depthStencil.DepthWriteMask, 0, 1) &&
               r.Enum(v.depthStencil.DepthFunc, 1, 8) && r.Bool(v.depthStencil.StencilEnable) &&
               Small(r, v.depthStencil.StencilReadMask, 255) && Small(r, v.depthStencil.StencilWriteMask, 255) &&
               Get(r, v.depthStencil.FrontFace) && Get(r, v.depthStencil.BackFace);
    case EffectVariableKind::Rasterizer:
        return r.Enum(v.rasterizer.FillMode, 2, 3) && r.Enum(v.rasterizer.CullMode, 1, 3) &&
               r.Bool(v.rasterizer.FrontCounterClockwise) && r.I32(v.rasterizer.DepthBias) &&
               r.F32(v.rasterizer.DepthBiasClamp) && r.F32(v.rasterizer.SlopeScaledDepthBias) &&
               r.Bool(v.rasterizer.DepthClipEnable) && r.Bool(v.rasterizer.ScissorEnable) &&
               r.Bool(v.rasterizer.MultisampleEnable) && r.Bool(v.rasterizer.AntialiasedLineEnable);
    case EffectVariableKind::Sampler: {
        bool ok = r.Enum(v.sampler.Filter, 0, 0xD5) && r.Enum(v.sampler.AddressU, 1, 5) &&
                  r.Enum(v.sampler.AddressV, 1, 5) && r.Enum(v.sampler.AddressW, 1, 5) && r.F32(v.sampler.MipLODBias) &&
                  r.U32(v.sampler.MaxAnisotropy) && r.Enum(v.sampler.ComparisonFunc, 1, 8);
        // The loop has no early exit; once ok is false the remaining reads are skipped by
        // short-circuiting.
        for (float& f : v.sampler.BorderColor) ok = ok && r.F32(f);
        return ok && r.F32(v.sampler.MinLOD) && r.F32(v.sampler.MaxLOD);
    }
    default:
        return false;
    }
}

// A non-negative index must lie inside the list: with 3 entries, 2 passes and 3 fails. A negative
// one passes only where the caller allows the two special pass values, so a true result does not
// yet mean that the index may be used as a subscript.
bool ValidIndex(int32_t index, size_t count, bool allowSpecial)
{
    if (index >= 0) return size_t(index) < count;
    return allowSpecial && (index == EffectPassInfo::kUnset || index == EffectPassInfo::kNull);
}

// Indices between the sections point where they should.
bool Consistent(const EffectModel& m)
{
    for (const EffectVariableInfo& v : m.variables) {
        // Only numeric and structure variables live in a constant buffer and need a real index.
        // All others must carry -1, and a variable of kind ConstantBuffer is refused outright, as
        // buffers have their own list.
        bool inBuffer = v.kind == EffectVariableKind::Numeric || v.kind == EffectVariableKind::Struct;
        if (inBuffer) {
            if (!ValidIndex(v.buffer, m.buffers.size(), false)) return false;
            const EffectBufferInfo& b = m.buffers[size_t(v.buffer)];
            // Compares by subtraction because offset + size could wrap around in 32 bits. In a
            // 64-byte buffer, offset 48 leaves 16 bytes, so size 16 passes and 20 fails. The first
            // test must come first, or b.size - v.offset could itself wrap.
            if (v.offset > b.size || v.type.size > b.size - v.offset) return false;
        } else if (v.buffer != -1 || v.kind == EffectVariableKind::ConstantBuffer) {
            return false;
        }
    }
    // Buffers consist of whole 16-byte registers, at most 64 KB or 4096 of them, and the initial
    // contents must cover the buffer exactly.
    for (const EffectBufferInfo& b : m.buffers)
        if (b.size % 16 || b.initial.size() != b.size || b.size > (64u << 10)) return false;
    for (const EffectShaderInfo& s : m.shaders) {
        // The nested shader blob is parsed here only to check it; the result is dropped.
        // sources[i] describes bindings[i], so the two counts must match before the loop below
        // indexes both.
        ShaderBlob blob;
        if (!ShaderBlob::Parse(s.blob.data(), s.blob.size(), blob) || blob.stage != s.stage ||
            blob.bindings.size() != s.sources.size())
            return false;
        for (size_t i = 0; i < blob.bindings.size(); ++i) {
            const EffectBindingSource& src = s.sources[i];
            ShaderBindingKind kind = blob.bindings[i].kind;
            bool buffer = kind == ShaderBindingKind::ConstantBufferFlat || kind == ShaderBindingKind::ConstantBufferBlock;
            if (buffer) {
                // For constant buffers, src.variable is an index into buffers, not into variables.
                // A flattened buffer's size counts 16-byte registers: 4 registers need a buffer of
                // at least 64 bytes.
                if (src.variable >= m.buffers.size()) return false;
                if (kind == ShaderBindingKind::ConstantBufferFlat && blob.bindings[i].size * 16 > m.buffers[src.variable].size)
                    return false;
                continue;
            }
            if (src.variable >= m.variables.size()) return false;
            // Textures and storage buffers are bound from shader resource variables; every
            // remaining binding kind must come from an unordered access variable.
            EffectVariableKind want = kind == ShaderBindingKind::Texture || kind == ShaderBindingKind::StorageBuffer
                                          ? EffectVariableKind::ShaderResource
                                          : EffectVariableKind::UnorderedAccess;
            if (m.variables[src.variable].kind != want) return false;
            // kNone marks a binding without a sampler; any other value has to name a sampler
            // variable.
            if (src.sampler != EffectBindingSource::kNone &&
                (src.sampler >= m.variables.size() || m.variables[src.sampler].kind != EffectVariableKind::Sampler))
                return false;
        }
    }
    // Once ValidIndex has passed, a negative index can only be one of the special values, so the
    // kind is looked up for real indices alone.
    auto stateOk = [&](int32_t index, EffectVariableKind kind) {
        return ValidIndex(index, m.variables.size(), true) && (index < 0 || m.variables[size_t(index)].kind == kind);
    };
    for (const EffectTechniqueInfo& t : m.techniques)
        for (const EffectPassInfo& p : t.passes) {
            // The slot number is the stage, so a shader may stand only in the slot of the stage it
            // was compiled for.
            for (uint32_t s = 0; s < STAGE_COUNT; ++s)
                if (!ValidIndex(p.shaders[s], m.shaders.size(), true) ||
                    (p.shaders[s] >= 0 && m.shaders[size_t(p.shaders[s])].stage != s))
                    return false;
            if (!stateOk(p.blend, EffectVariableKind::Blend) || !stateOk(p.depthStencil, EffectVariableKind::DepthStencil) ||
                !stateOk(p.rasterizer, EffectVariableKind::Rasterizer))
                return false;
        }
    return true;
}

} // namespace

// Any change to the order, width or number of the fields written here must be made in Parse too,
// together with a new kVersion, because older blobs would otherwise be misread. List order matters
// as well: buffers, shaders and variables are referred to by position.
std::vector<uint8_t> EffectModel::Serialize() const
{
    BlobWriter w;
    w.U32(kMagic);
    w.U32(kVersion);
    w.U32(uint32_t(variables.size()));
    for (const EffectVariableInfo& v : variables) {
        w.String(v.name);
        w.String(v.semantic);
        Put(w, v.type);
        // Has to precede PutState's data, whose layout the reader picks by this value.
        w.U32(uint32_t(v.kind));
        Put(w, v.annotations);
        w.I32(v.buffer);
        w.U32(v.offset);
        w.I32(v.bindPoint);
        w.String(v.text);
        PutState(w, v);
    }
    w.U32(uint32_t(buffers.size()));
    for (const EffectBufferInfo& b : buffers) {
        w.String(b.name);
        w.U32(b.size);
        w.I32(b.bindPoint);
        w.Bytes(b.initial);
    }
    w.U32(uint32_t(shaders.size()));
    for (const EffectShaderInfo& s : shaders) {
        w.U32(s.stage);
        w.Bytes(s.blob);
        w.U32(uint32_t(s.sources.size()));
        for (const EffectBindingSource& src : s.sources) {
            w.U32(src.variable);
            w.U32(src.sampler);
        }
    }
    w.U32(uint32_t(techniques.size()));
    for (const EffectTechniqueInfo& t : techniques) {
        w.String(t.name);
        Put(w, t.annotations);
        w.U32(uint32_t(t.passes.size()));
        for (const EffectPassInfo& p : t.passes) {
            w.String(p.name);
            Put(w, p.annotations);
            for (int32_t s : p.shaders) w.I32(s);
            w.I32(p.blend);
            for (float f : p.blendFactor) w.F32(f);
            w.U32(p.sampleMask);
            w.I32(p.depthStencil);
            w.U32(p.stencilRef);
            w.I32(p.rasterizer);
            w.Bytes(p.signature);
        }
    }
    return std::move(w.Data());
}

// Returns false with a log message on any failure and leaves out untouched. A blob of another
// version is refused, not converted.
bool EffectModel::Parse(const void* data, size_t size, EffectModel& out)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Eight bytes hold the magic and version, so the byte accesses below stay in range and the
    // first two reads need no check of their own.
    if (!data || size < 8) {
        GpuLog(2, "compiled effect of %zu bytes is too short", size);
        return false;
    }
    // Assembled byte by byte, which works at any alignment and host byte order: the bytes 01 10 FF
    // FE give 0xFEFF1001.
    uint32_t first = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // Tested ahead of our own magic so that Direct3D bytecode gets a message saying what to do
    // instead of a mere bad magic.
    if (std::memcmp(data, "DXBC", 4) == 0 || first == 0xFEFF1001u || first == 0xFEFF1011u || first == 0xFEFF2001u) {
        GpuLog(2, "Direct3D effect bytecode is not supported: compile the effect source instead");
        return false;
    }
    BlobReader r(data, size);
    uint32_t magic = 0, version = 0, count = 0;
    r.U32(magic);
    r.U32(version);
    if (magic != kMagic) {
        GpuLog(2, "not a compiled effect (bad magic 0x%08x)", magic);
        return false;
    }
    if (version != kVersion) {
        GpuLog(2, "compiled effect version %u is not supported (expected %u)", version, kVersion);
        return false;
    }
    EffectModel m;
    bool ok = r.Count(count, 32);
    // After a failure, count may be stale or refused, so it is replaced by 0. The later sections
    // then become empty, their loops do not run, and control falls through to the single failure
    // report at the end.
    m.variables.resize(ok ? count : 0);
    for (EffectVariableInfo& v : m.variables) {
        ok = ok && r.String(v.name) && r.String(v.semantic) && Get(r, v.type, 0) &&
             r.Enum(v.kind, 0, uint32_t(EffectVariableKind::Count) - 1) && Get(r, v.annotations) && r.I32(v.buffer) &&
             r.U32(v.offset) && r.I32(v.bindPoint) && r.String(v.text) && GetState(r, v);
        if (!ok) break;
    }
    ok = ok && r.Count(count, 16);
    m.buffers.resize(ok ? count : 0);
    for (EffectBufferInfo& b : m.buffers) {
        ok = ok && r.String(b.name) && r.U32(b.size) && r.I32(b.bindPoint) && r.Bytes(b.initial);
        if (!ok) break;
    }
    ok = ok && r.Count(count, 12);
    m.shaders.resize(ok ? count : 0);
    for (EffectShaderInfo& s : m.shaders) {
        uint32_t sources = 0;
        ok = ok && r.Enum(s.stage, 0, STAGE_COUNT - 1) && r.Bytes(s.blob) && r.Count(sources, 8);
        if (!ok) break;
        s.sources.resize(sources);
        // A failed read here does not leave the outer loop at once; the next shader stops at the
        // check above, as ok stays false.
        for (EffectBindingSource& src : s.sources) ok = ok && r.U32(src.variable) && r.U32(src.sampler);
    }
    ok = ok && r.Count(count, 12);
    m.techniques.resize(ok ? count : 0);
    for (EffectTechniqueInfo& t : m.techniques) {
        uint32_t passes = 0;
        ok = ok && r.String(t.name) && Get(r, t.annotations) && r.Count(passes, 64);
        if (!ok) break;
        t.passes.resize(passes);
        for (EffectPassInfo& p : t.passes) {
            ok = ok && r.String(p.name) && Get(r, p.annotations);
            for (int32_t& s : p.shaders) ok = ok && r.I32(s);
            ok = ok && r.I32(p.blend);
            for (float& f : p.blendFactor) ok = ok && r.F32(f);
            ok = ok && r.U32(p.sampleMask) && r.I32(p.depthStencil) && r.U32(p.stencilRef) && r.I32(p.rasterizer) &&
                 r.Bytes(p.signature);
            // Leaves only the pass loop; the technique loop ends at its own check of ok on the
            // next round.
            if (!ok) break;
        }
    }
    // Bytes left over after the last technique count as damage too. Consistent runs last, as it
    // needs all sections complete: variables, for example, point at buffers that come later in the
    // stream.
    if (!ok || !r.AtEnd() || !Consistent(m)) {
        GpuLog(2, "compiled effect is damaged or truncated (%zu bytes)", size);
        return false;
    }
    out = std::move(m);
    return true;
}

} // namespace Tessarine::Platform::Gpu
