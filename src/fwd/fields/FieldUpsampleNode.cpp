/*
 * Doubles a field's colour output on each axis, using a map of lookup offsets kept between
 * updates. Apply2D and Apply3D follow the same path: give back the other dimensionality's map,
 * check effect, techniques and size, start the map or carry it on, then draw the enlarged output
 * and swap it for the caller's. The first update at a given size runs the Init technique alone;
 * later ones run Advect and then Fixup on the held map. The caller's output is replaced only once
 * its successor has been drawn.
 */
#include "fwd/fields/FieldUpsampleNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

const char* const kUpsampleSource = "FieldUpsampleNode";
BaseShader* g_fieldUpsampleEffect = nullptr;

const char* const kUpsampleTechniques2D[] = {"InitPosition2D", "AdvectPosition2D", "FixupPositions2D", "Upsample2D"};
const char* const kUpsampleTechniques3D[] = {"InitPosition3D", "AdvectPosition3D", "FixupPositions3D", "Upsample3D"};

// Checks all four names up front, before any variable is set or pass drawn, since a document's own
// shader may lack some. The check works by selecting, so each pass has to select its own technique
// again before it draws.
bool UpsampleHasTechniques(BaseShader* effect, const char* const (&names)[4])
{
    for (const char* name : names)
        if (!Select(effect, name)) return false;
    return true;
}

// The selected technique drawn over the whole target.
bool UpsampleDrawInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::RenderTarget* target)
{
    // A null target, as a failed borrow would give, is refused before anything is pushed, so Pop
    // runs only after a successful push.
    if (!target || !PushTargets(&target, 1)) return false;
    const bool drawn = quad->Render(context, effect);
    Pop();
    return drawn;
}

// The selected technique drawn into every slice of the volume.
bool UpsampleDrawInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::VolumeTexture* volume)
{
    if (!volume || !PushVolume(volume)) return false;
    const bool drawn = quad->DrawInstanced(context, effect, nullptr, volume->GetDesc().Depth);
    Pop();
    return drawn;
}

[[maybe_unused]] const bool g_fieldUpsampleParametersListed =
        Scenegraph::ListParameterTable("FieldUpsampleNode", kFieldUpsampleParameters);

} // namespace

FieldUpsampleNode::FieldUpsampleNode() { Scenegraph::NameParameters(*this, kFieldUpsampleParameters); }

FieldUpsampleNode::~FieldUpsampleNode()
{
    ReturnTarget(m_offsetTarget2D);
    ReturnVolume(m_offsetVolume);
    ReleaseShared(m_classShader, g_fieldUpsampleEffect);
}

void FieldUpsampleNode::ReleaseFrameResources()
{
    FieldAffectorNode::ReleaseFrameResources();
    // With the offsets gone, the next update starts again from the Init technique.
    ReturnTarget(m_offsetTarget2D);
    ReturnVolume(m_offsetVolume);
}

bool FieldUpsampleNode::FitsDoubled2D(uint32_t width, uint32_t height)
{
    // Widening to 64 bits keeps the doubling from wrapping: 0x80000000 doubled in 32 bits would be
    // 0 and pass the test. With a limit of 8192, a side of 4096 fits, while 4097 gives 8194 and
    // does not.
    const uint64_t limit = uint64_t(FieldNode::kMaxSize2D);
    return 2ull * width <= limit && 2ull * height <= limit;
}

bool FieldUpsampleNode::FitsDoubled3D(uint32_t width, uint32_t height, uint32_t depth)
{
    const uint64_t limit = uint64_t(FieldNode::kMaxSize3D);
    return 2ull * width <= limit && 2ull * height <= limit && 2ull * depth <= limit;
}

BaseShader* FieldUpsampleNode::Effect()
{
    if (m_shaderInUse) return m_shaderInUse;
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader = TakeShared(g_fieldUpsampleEffect,
                                   [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classShader;
}

void FieldUpsampleNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                                int32_t)
{
    // Comes before the early returns, so a field switched from 3D to 2D gives its volume back even
    // when nothing can be drawn.
    ReturnVolume(m_offsetVolume);
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    if (!quad || !UpsampleHasTechniques(effect, kUpsampleTechniques2D)) return;
    const uint32_t w = (*colour)->GetWidth(), h = (*colour)->GetHeight();
    if (!FitsDoubled2D(w, h)) {
        // The flag is shared with Apply3D and not cleared again, so a node warns once instead of
        // on every update.
        if (!m_warnedTooLarge)
            TESS_LOG(Core::LogLevel::Warning, kUpsampleSource, "size")
                    << "a " << w << " x " << h << " field output cannot be doubled; left as it is";
        m_warnedTooLarge = true;
        return;
    }
    FeedParameters(effect, *this, kFieldUpsampleParameters);
    SetFloat(effect, "TIMEDELTA", context->m_deltaTime);
    effect->SetTexture("COLOURTEXTURE2D", (*colour)->GetTexture());
    SetTarget(effect, "VELOCITYTEXTURE2D", velocity ? *velocity : nullptr);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(w), 1.0f / float(h), 1.0f);

    // A map of another size does not match this grid's cells. Returning it must also clear the
    // pointer, which is what sends the branch below to InitPosition2D.
    if (m_offsetTarget2D && (m_offsetTarget2D->GetWidth() != w || m_offsetTarget2D->GetHeight() != h))
        ReturnTarget(m_offsetTarget2D);
    // Reads the held map while writing a fresh one, since a texture cannot be sampled and rendered
    // to in the same pass. The new map takes over only after a successful draw; a failed pass
    // returns it and keeps the old one. For InitPosition2D the held map is null, so there is no
    // source.
    auto offsetPass = [&](const char* technique) {
        D3D11::RenderTarget* next = BorrowTarget(w, h, Gpu::FORMAT_R16G16_FLOAT);
        SetTarget(effect, "UVTEXTURE2D", m_offsetTarget2D);
        const bool drawn = Select(effect, technique) && UpsampleDrawInto(effect, quad, context, next);
        SetTarget(effect, "UVTEXTURE2D", nullptr);
        if (!drawn) {
            ReturnTarget(next);
            return;
        }
        ReturnTarget(m_offsetTarget2D);
        m_offsetTarget2D = next;
    };
    if (m_offsetTarget2D) {
        // The order matters: Fixup reads the map that Advect has just left in m_offsetTarget2D.
        offsetPass("AdvectPosition2D");
        offsetPass("FixupPositions2D");
    } else {
        offsetPass("InitPosition2D");
    }

    SetTarget(effect, "UVTEXTURE2D", m_offsetTarget2D);
    D3D11::RenderTarget* larger = BorrowTarget(w * 2, h * 2, (*colour)->GetFormat());
    const bool drawn = Select(effect, "Upsample2D") && UpsampleDrawInto(effect, quad, context, larger);
    // Unbinding comes before the textures change hands, so the effect does not go on referring to
    // one that has gone back to the cache.
    SetTarget(effect, "UVTEXTURE2D", nullptr);
    effect->SetTexture("COLOURTEXTURE2D", nullptr);
    SetTarget(effect, "VELOCITYTEXTURE2D", nullptr);
    if (!drawn) {
        ReturnTarget(larger);
        return;
    }
    // The old output could not go back earlier, because Upsample2D samples it. The caller now
    // holds the borrowed larger target, with twice the width and height it passed in.
    ReturnTarget(*colour);
    *colour = larger;
}

void FieldUpsampleNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** colour,
                                D3D11::VolumeTexture** velocity, int32_t)
{
    ReturnTarget(m_offsetTarget2D);
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    if (!quad || !UpsampleHasTechniques(effect, kUpsampleTechniques3D)) return;
    const Gpu::Texture3DDesc desc = (*colour)->GetDesc();
    const uint32_t w = desc.Width, h = desc.Height, d = desc.Depth;
    if (!FitsDoubled3D(w, h, d)) {
        if (!m_warnedTooLarge)
            TESS_LOG(Core::LogLevel::Warning, kUpsampleSource, "size")
                    << "a " << w << " x " << h << " x " << d << " field output cannot be doubled; left as it is";
        m_warnedTooLarge = true;
        return;
    }
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::GPUTimer* timer = device ? device->GetGPUTimer() : nullptr;
    // Opened after the last early return and closed before the result of the draw is tested, so
    // the section is ended on failure too.
    if (timer) timer->BeginSection("UpsampleField3D", nullptr);

    FeedParameters(effect, *this, kFieldUpsampleParameters);
    SetFloat(effect, "TIMEDELTA", context->m_deltaTime);
    SetVolume(effect, "COLOURTEXTURE3D", *colour);
    SetVolume(effect, "VELOCITYTEXTURE3D", velocity ? *velocity : nullptr);
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(w), 1.0f / float(h), 1.0f / float(d));

    if (m_offsetVolume) {
        const Gpu::Texture3DDesc& held = m_offsetVolume->GetDesc();
        if (held.Width != w || held.Height != h || held.Depth != d) ReturnVolume(m_offsetVolume);
    }
    auto offsetPass = [&](const char* technique) {
        D3D11::VolumeTexture* next = BorrowVolume(w, h, d, Gpu::FORMAT_R16G16B16A16_FLOAT);
        SetVolume(effect, "UVTEXTURE3D", m_offsetVolume);
        const bool drawn = Select(effect, technique) && UpsampleDrawInto(effect, quad, context, next);
        SetVolume(effect, "UVTEXTURE3D", nullptr);
        if (!drawn) {
            ReturnVolume(next);
            return;
        }
        ReturnVolume(m_offsetVolume);
        m_offsetVolume = next;
    };
    if (m_offsetVolume) {
        offsetPass("AdvectPosition3D");
        offsetPass("FixupPositions3D");
    } else {
        offsetPass("InitPosition3D");
    }

    SetVolume(effect, "UVTEXTURE3D", m_offsetVolume);
    // The offset passes work on the source grid, this last one on the doubled grid. At a width of
    // 128 the value goes from 1/128 to 0.5/128, which is 1/256, one cell of the larger volume.
    SetFloat3(effect, "INVGRIDSIZE", 0.5f / float(w), 0.5f / float(h), 0.5f / float(d));
    D3D11::VolumeTexture* larger = BorrowVolume(w * 2, h * 2, d * 2, desc.Format);
    const bool drawn = Select(effect, "Upsample3D") && UpsampleDrawInto(effect, quad, context, larger);
    SetVolume(effect, "UVTEXTURE3D", nullptr);
    SetVolume(effect, "COLOURTEXTURE3D", nullptr);
    SetVolume(effect, "VELOCITYTEXTURE3D", nullptr);
    if (timer) timer->EndSection();
    if (!drawn) {
        ReturnVolume(larger);
        return;
    }
    ReturnVolume(*colour);
    *colour = larger;
}

} // namespace Tessarine::Fwd
