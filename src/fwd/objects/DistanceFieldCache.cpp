/*
 * Builds volumes of distances from an object's meshes on the GPU and keeps them in a program-wide
 * list, looked up by object and size. A lookup that misses opens a frame if none is running,
 * builds an entry and appends it. The build draws the meshes as marks into a cubic integer volume,
 * then copies these into a float volume of the requested size, blurs that over several passes and
 * finishes with two compute passes. Volumes are borrowed from the render target cache and have to
 * be given back. All entries share one effect and one quad, so every build binds its own sizes
 * before drawing.
 */
#include "fwd/objects/DistanceFieldCache.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/objects/Mesh.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/RenderContext.h"
#include "fwd/objects/ObjectLayer.h"
#include "platform/gpu/Context.h"
#include "fwd/deferred/ShadowMapResources.h"
#include "resource/ObjectLayer.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using ShadowMapResources::Cache;
using ShadowMapResources::GiveBack;

namespace {

constexpr const char* kDistanceFieldEffectName = "DistanceFieldEffect.fx";
// Value of an untouched texel of the slice volume: farther than any
// distance a build writes.
constexpr uint32_t kEmptySlice = 0xFFFFFFF0u;

// A program-wide object shared by reference: the first user makes it,
// every user holds one reference, and the pointer is cleared when the last
// reference goes, so the next user makes a fresh one.
template <class T>
struct SharedObject {
    // Holds no reference of its own, so it must be cleared with the last user or the next Acquire
    // would share a dead object.
    T* m_object = nullptr;

    template <class Make>
    Core::Ref<T> Acquire(Make make)
    {
        // If make returned null, the pointer stays null and the next user tries again.
        if (m_object) return Core::Ref<T>::Share(m_object);
        Core::Ref<T> made = make();
        m_object = made.Get();
        return made;
    }
    void Release(Core::Ref<T>& held)
    {
        if (!held) return;
        // Detach moves the reference out of the holder, so the explicit Release below is the one
        // that drops it and its result tells whether this was the last user.
        T* object = held.Detach();
        if (object->Release() == 0 && object == m_object) m_object = nullptr;
    }
};

SharedObject<BaseShader> g_effect;
SharedObject<BaseGeometry> g_quad;
// Owns its entries. RemoveObject leaves null slots behind, so every walk has to allow for them.
DynamicArray<ObjectSDF*> g_cache;

// The result can be null when the effect lacks the semantic, so callers test it before setting a
// value.
D3D11::ShaderParam* Variable(BaseShader* effect, const char* semantic)
{
    return effect->GetVariableBySemantic(semantic);
}

// A volume bound as the only render target, one slice per instance.
class VolumeTarget {
public:
    explicit VolumeTarget(D3D11::VolumeTexture* volume)
    {
        if (volume && volume->GetRenderTargetView()) {
            m_target.Reset(new D3D11::RenderTarget());
            if (!m_target->Create(volume->GetRenderTargetView(), volume->GetDesc())) m_target.Reset();
        }
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        if (device && m_target) {
            D3D11::RenderTarget* t = m_target.Get();
            m_pushed = device->PushRenderTargets(&t, 1, nullptr, false);
            // The viewport has to match the volume's width and height for a full quad to cover
            // each slice; it is set after the push so that it applies to the new target.
            Gpu::Viewport viewport{};
            viewport.Width = float(volume->GetDesc().Width);
            viewport.Height = float(volume->GetDesc().Height);
            device->GetRenderTargetStack().SetViewport(viewport);
        }
    }
    ~VolumeTarget()
    {
        // Pops only what the constructor pushed; otherwise a failed bind would take somebody
        // else's targets off the stack.
        if (m_pushed)
            if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->PopRenderTargets();
    }
    VolumeTarget(const VolumeTarget&) = delete;
    VolumeTarget& operator=(const VolumeTarget&) = delete;
    bool IsBound() const { return m_pushed; }

private:
    Core::Ref<D3D11::RenderTarget> m_target;
    bool m_pushed = false;
};

} // namespace

// ---------------------------------------------------------------- one volume

ObjectSDF::ObjectSDF()
{
    m_transform.SetIdentity();
    m_effect = g_effect.Acquire([] { return BaseShader::CreateFromEmbedded(kDistanceFieldEffectName); });
    m_quad = g_quad.Acquire([] { return Core::Ref<BaseGeometry>(CreateQuadGeometry(false, false, false)); });
}

ObjectSDF::~ObjectSDF()
{
    ReturnVolumes();
    g_quad.Release(m_quad);
    g_effect.Release(m_effect);
}

void ObjectSDF::ReturnVolumes()
{
    GiveBack(m_distance);
    GiveBack(m_volumes[0]);
    GiveBack(m_volumes[1]);
}

// Maps the bounds, widened by the margin on both sides, to 0..1 on each axis. With bounds -1 to 1
// and margin 0.1 the origin is -1.1 and the size 2.2, so -1.1 goes to 0 and 1.1 to 1. The matrix
// built first goes the other way, with the origin in its last row, and is then inverted. A flat
// object needs a positive margin, as a size of zero has no inverse.
Core::Matrix44 ObjectSDF::VolumeTransform(const float boundsMin[3], const float boundsMax[3], float margin)
{
    float origin[3], size[3];
    for (int i = 0; i < 3; ++i) {
        origin[i] = boundsMin[i] - margin;
        size[i] = (boundsMax[i] + margin) - origin[i];
    }
    Core::Matrix44 m;
    m.SetRows(size[0], 0, 0, 0,
              0, size[1], 0, 0,
              0, 0, size[2], 0,
              origin[0], origin[1], origin[2], 1);
    return Core::MatrixInverse(nullptr, m);
}

// A third of the average side, at most 64: 32 x 64 x 16 gives 112 / 6 = 18 passes, while 256 on
// each side would give 128 and is held at 64. Sides adding up to less than 6 give none.
int32_t ObjectSDF::BlurPassCount(int32_t width, int32_t height, int32_t depth)
{
    return std::clamp((width + height + depth) / 6, 0, 64);
}

void ObjectSDF::Build(RenderContext* context, TessarineResource::ObjectLayer* object, int32_t width, int32_t height,
                      int32_t depth, float margin)
{
    // The old volumes go back first, so a build that stops early leaves no distances of an earlier
    // object or size.
    ReturnVolumes();
    D3D11::RenderTargetCache* cache = Cache();
    if (!m_effect || !cache || !context) return;
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_object = object;
    if (!object || width <= 0 || height <= 0 || depth <= 0) return;
    BaseShader* effect = m_effect.Get();

    m_transform = VolumeTransform(object->m_boundsMin, object->m_boundsMax, margin);
    BindSizes();
    // The mark volume and the target are as wide as the longest side in every direction: a request
    // of 32 x 64 x 16 draws into 64 x 64 x 64. The copy pass later brings this to the requested
    // size.
    const uint32_t n = uint32_t(std::max({width, height, depth}));
    D3D11::VolumeTexture* slices = cache->GetVolumeTexture(n, n, n, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
    D3D11::RenderTarget* dummy = cache->GetRenderTarget(int32_t(n), int32_t(n), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // One of the two may have been obtained without the other, so each is returned on its own.
    if (!slices || !dummy || !device) {
        GiveBack(slices);
        if (dummy) cache->UnlockRenderTarget(dummy);
        return;
    }
    // A volume from the cache may still hold marks of an earlier build.
    slices->ClearUnorderedAccessView(kEmptySlice);
    if (auto* p = Variable(effect, "RWSLICETEXTURE")) p->SetUnorderedAccessView(slices->GetUnorderedAccessView());

    if (D3D11::ShaderTechnique* render = effect->GetTechnique("RenderGeometry");
        render && device->PushRenderTargets(&dummy, 1, nullptr, false)) {
        GpuMarker marker("RenderGeometryToSDF");
        // The draws below overwrite these parts of the caller's context. They are put back
        // afterwards, and the matrices derived from the world matrix are updated again.
        const MaterialShadingState saved = context->m_materialState;
        const ObjectGeometryState savedGeometry = context->m_objectDeformContext;
        const Core::Matrix44 savedWorld = context->m_world;
        // The volume is placed around the object's own bounds, so its points
        // are marked untransformed; a layer drawn outside its object node
        // stands in its own buffers for the ones the node would have set.
        context->m_world.SetIdentity();
        context->UpdateWorldMatrices();
        if (auto* layer = dynamic_cast<ObjectLayer*>(object);
            layer && layer->CreateGPUResources() && !context->m_objectDeformContext.m_objectPositionBuffer)
            layer->FillGeometryState(context);
        for (const auto& resourceMesh : object->m_meshes) {
            auto* mesh = dynamic_cast<Mesh*>(resourceMesh.get());
            if (!mesh) continue;
            effect->SetTechnique(render);
            mesh->Draw(effect, context);
        }
        context->m_materialState = saved;
        context->m_objectDeformContext = savedGeometry;
        context->m_world = savedWorld;
        context->UpdateWorldMatrices();
        // The marks stay bound for writing in the pixel stage until unbound,
        // and a volume bound for writing reads nothing in the copy after.
        if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext())
            gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
        device->PopRenderTargets();
    }
    // The effect must let go of the write view before the same volume is bound for reading in
    // DistancesFromMarks.
    if (auto* p = Variable(effect, "RWSLICETEXTURE")) p->SetUnorderedAccessView(nullptr);
    DistancesFromMarks(context, slices);
    GiveBack(slices);
    cache->UnlockRenderTarget(dummy);
}

// Each stage writes into a fresh volume and gives back the one it read, because a volume can't be
// read and written in the same draw. If a later stage can't get its technique or volume, the last
// one reached is kept as the result. The mark volume stays the caller's to give back.
void ObjectSDF::DistancesFromMarks(RenderContext* context, D3D11::VolumeTexture* slices)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!m_effect || !cache || !context || !slices || m_width <= 0 || m_height <= 0 || m_depth <= 0) return;
    BaseShader* effect = m_effect.Get();
    if (auto* p = Variable(effect, "SLICETEXTURE")) p->SetVolumeTexture(slices);
    const int32_t width = m_width, height = m_height, depth = m_depth;
    const uint32_t w = uint32_t(width), h = uint32_t(height), d = uint32_t(depth);
    D3D11::VolumeTexture* volume = nullptr;
    if (D3D11::ShaderTechnique* copy = effect->GetTechnique("CopySlicesToVolume")) {
        volume = cache->GetVolumeTexture(w, h, d, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, false);
        VolumeTarget target(volume);
        if (target.IsBound()) {
            effect->SetTechnique(copy);
            // One quad instance per depth slice, so a single draw fills the whole volume.
            m_quad->DrawInstanced(context, effect, nullptr, d);
        }
    }
    D3D11::ShaderTechnique* blur = effect->GetTechnique("BlurOutSlices");
    if (volume && blur) {
        GpuMarker marker("BlurOutSDFSlices");
        D3D11::ShaderParam* source = Variable(effect, "SLICEVOLUMETEXTURE");
        for (int32_t pass = 0; pass < BlurPassCount(width, height, depth); ++pass) {
            D3D11::VolumeTexture* next =
                cache->GetVolumeTexture(w, h, d, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, false);
            if (!next) break;
            if (source) source->SetVolumeTexture(volume);
            {
                // The inner scope takes the new volume off the target stack before the next pass
                // reads it as its source.
                VolumeTarget target(next);
                effect->SetTechnique(blur);
                if (target.IsBound()) m_quad->DrawInstanced(context, effect, nullptr, d);
            }
            if (source) source->SetVolumeTexture(nullptr);
            GiveBack(volume);
            volume = next;
        }
    }
    for (const char* name : {"ValidateDistanceField", "ValidateDistanceFieldReverse"}) {
        D3D11::ShaderTechnique* validate = effect->GetTechnique(name);
        if (!volume || !validate) break;
        // The last argument is true where a volume is written through an unordered access view,
        // here and for the marks, and false for those drawn into as targets.
        D3D11::VolumeTexture* next =
            cache->GetVolumeTexture(w, h, d, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true);
        if (!next) break;
        if (auto* p = Variable(effect, "SLICEVOLUMETEXTURE")) p->SetVolumeTexture(volume);
        if (auto* p = Variable(effect, "RWSLICEVOLUMETEXTURE")) p->SetUnorderedAccessView(next->GetUnorderedAccessView());
        effect->SetTechnique(validate);
        // Group counts are rounded up to cover a partial block of 8: a width of 20 gives 27 / 8 =
        // 3 groups.
        effect->DispatchAllPasses(*context, (w + 7) / 8, (h + 7) / 8, 1);
        // Unbound here because the second pass reads this volume as its source.
        if (auto* p = Variable(effect, "RWSLICEVOLUMETEXTURE")) p->SetUnorderedAccessView(nullptr);
        GiveBack(volume);
        volume = next;
    }
    // The effect outlives this build and is shared, so it must not keep volumes that go back to
    // the cache.
    for (const char* name : {"SLICEVOLUMETEXTURE", "COLOURVOLUMETEXTURE", "UVVOLUMETEXTURE", "SLICETEXTURE",
                             "SLICECOLOURTEXTURE", "SLICEUVTEXTURE"})
        if (auto* p = Variable(effect, name)) p->SetVolumeTexture(nullptr);
    GiveBack(m_distance);
    m_distance = volume;
}

// The length of one texel along the longest side, as a fraction of that side: 32 x 64 x 16 gives 1
// / 64. It is 0 when no side is positive.
float ObjectSDF::GetUnitDistanceScale() const
{
    const int32_t side = std::max({m_width, m_height, m_depth});
    return side > 0 ? 1.0f / float(side) : 0.0f;
}

// Needs positive sizes, because the inverses divide by them; Build checks this before calling.
void ObjectSDF::BindSizes()
{
    BaseShader* effect = m_effect.Get();
    if (!effect) return;
    const int32_t width = m_width, height = m_height, depth = m_depth;
    if (auto* p = Variable(effect, "SDFTRANSFORM")) p->SetMatrix(m_transform);
    if (auto* p = Variable(effect, "SLICECOUNT")) p->SetInt(depth);
    const float size[3] = {float(width), float(height), float(depth)};
    const float inverse[3] = {1.0f / float(width), 1.0f / float(height), 1.0f / float(depth)};
    if (auto* p = Variable(effect, "SDFSIZE")) p->SetFloat3(size);
    if (auto* p = Variable(effect, "INVSDFSIZE")) p->SetFloat3(inverse);
    if (auto* p = Variable(effect, "SDFWIDTH")) p->SetInt(width);
    if (auto* p = Variable(effect, "SDFHEIGHT")) p->SetInt(height);
    if (auto* p = Variable(effect, "SDFDEPTH")) p->SetInt(depth);
    if (auto* p = Variable(effect, "ENABLEDEFORMERS")) p->SetInt(0);
    if (auto* p = Variable(effect, "USESIGNEDDISTANCES")) p->SetInt(1);
}

// ---------------------------------------------------------------- the cache

ObjectSDF* ObjectSDFCache::Find(const TessarineResource::ObjectLayer* object, int32_t width, int32_t height,
                                int32_t depth)
{
    // A linear search over object and size. The margin is not part of the key, as GetOrCreate
    // passes the same default for every entry.
    for (ObjectSDF* entry : g_cache)
        if (entry && entry->Matches(object, width, height, depth)) return entry;
    return nullptr;
}

// A found entry is returned as it stands, without a rebuild, so an object whose shape has changed
// must go through RemoveObject first. The list keeps ownership, and the pointer is good until
// RemoveObject or Clear deletes the entry.
ObjectSDF* ObjectSDFCache::GetOrCreate(TessarineResource::ObjectLayer* object, int32_t width, int32_t height,
                                       int32_t depth)
{
    if (ObjectSDF* found = Find(object, width, height, depth)) return found;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // Only a frame begun here is ended here; a caller already inside a frame keeps it open.
    const bool began = device && !device->IsInFrame() && device->BeginFrame();
    auto* entry = new ObjectSDF();
    RenderContext context;
    entry->Build(&context, object, width, height, depth, ObjectSDF::kDefaultMargin);
    if (began) device->EndFrame();
    g_cache.PushBack(entry);
    return entry;
}

// Deletes the object's entries of every size. The slots are set to null instead of being removed,
// so the array doesn't shift during the walk.
void ObjectSDFCache::RemoveObject(const TessarineResource::ObjectLayer* object)
{
    for (ObjectSDF*& entry : g_cache)
        if (entry && entry->GetObject() == object) {
            delete entry;
            entry = nullptr;
        }
}

void ObjectSDFCache::Clear()
{
    for (ObjectSDF*& entry : g_cache) {
        delete entry;
        entry = nullptr;
    }
    g_cache.SetCount(0);
}

// Counts slots, including the null ones: after three builds and one removed entry it still returns
// 3, and 0 only after Clear.
int32_t ObjectSDFCache::GetCount() { return g_cache.GetCount(); }

} // namespace Tessarine::Fwd
