/*
 * Keeps texture coordinates from frame to frame and warps an image through them. A call drops a
 * map that no longer fits, creates one at rest if none is held, moves it along the linked fields
 * and dampens it, then derives temporary offsets through which the image is redrawn. The 2D and 3D
 * paths mirror each other, and a call leaves at most one of the two maps held. Passes share effect
 * variables, so the order of binding, selecting and drawing matters.
 */
#include "fwd/fields/FieldPositionMap.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldPassDraws.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

// A linked field root that is enabled and in its time range, else null.
FieldNode* PositionMapField(const Scenegraph::NodeInput& fields, uint32_t i, const RenderContext* context)
{
    // Callers skip a null result and go on with the later links. The kind test has to precede the
    // cast, as the input hands out plain BaseNode pointers.
    Scenegraph::BaseNode* node = fields.GetNode(i);
    if (!node || !node->m_enabled || !node->IsInRangeAt(context->m_time) || !node->IsKindOf(FieldNode::kTypeId))
        return nullptr;
    return static_cast<FieldNode*>(node);
}

void PositionMapBindStep(BaseShader* effect, const FieldPositionMap::Settings& s, float w, float h, float d)
{
    SetFloat(effect, "TIMEDELTA", s.timeDelta);
    // The sizes are the map's, not the image's: 128 by 64 gives 0.0078125 and 0.015625. The 2D
    // path passes depth 0, which yields 0 here instead of a division by zero.
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / w, 1.0f / h, d > 0.0f ? 1.0f / d : 0.0f);
    SetFloat(effect, "DAMPENING", s.dampening);
    SetFloat(effect, "DISPLACEMENTSCALE", s.displacementScale);
    SetFloat(effect, "BLENDAMOUNT", s.blendAmount);
}

} // namespace

FieldPositionMap::~FieldPositionMap()
{
    Release();
}

void FieldPositionMap::Release()
{
    ReturnTarget(m_positionTarget2D);
    ReturnVolume(m_positionVolume);
}

void FieldPositionMap::Deform2D(BaseShader* effect, BaseGeometry* quad, RenderContext* context,
                                const Scenegraph::NodeInput& fields, const Settings& s, D3D11::RenderTarget*& image)
{
    if (!effect || !quad || !context || !image) return;
    // Each override stands alone: a 512 by 256 image with width 128 and height 0 gets a 128 by 256
    // map.
    const uint32_t w = s.width ? s.width : image->GetWidth();
    const uint32_t h = s.height ? s.height : image->GetHeight();
    // A held volume means the map was last used in 3D. With steps of 0.02 s, the frames at 0, 0.02
    // and 0.04 s each rebuild the map and the one at 0.06 s is the first to carry it on.
    if (m_positionVolume || context->m_time < kRestartTime) Release();
    if (m_positionTarget2D && (m_positionTarget2D->GetWidth() != w || m_positionTarget2D->GetHeight() != h))
        ReturnTarget(m_positionTarget2D);

    PositionMapBindStep(effect, s, float(w), float(h), 0.0f);
    if (!m_positionTarget2D) {
        m_positionTarget2D = BorrowTarget(w, h, Gpu::FORMAT_R16G16_FLOAT);
        // A map that never got its rest positions must not be kept: it goes back, the image stays
        // unwarped and the next call tries again.
        if (!Select(effect, "GenerateInitialPositions2D") || !DrawInto(effect, quad, context, m_positionTarget2D)) {
            ReturnTarget(m_positionTarget2D);
            return;
        }
    }
    if (s.timeDelta > 0.0f) {
        for (uint32_t i = 0; i < fields.GetNumLinks(); ++i) {
            FieldNode* field = PositionMapField(fields, i, context);
            if (!field || !field->m_outputTarget2D || !field->m_velocityTarget2D) continue;
            SetTarget(effect, "VELOCITYBUFFER2D", field->m_velocityTarget2D);
            SetTarget(effect, "COLOURBUFFER2D", field->m_outputTarget2D);
            // A successful draw replaces the map, so a second field moves positions the first has
            // already moved. A failed one leaves the map as it was.
            if (Select(effect, "ApplyVelocities2D"))
                DrawTargetIntoNew(effect, quad, context, m_positionTarget2D, "POSITIONBUFFER2D");
        }
        SetTarget(effect, "VELOCITYBUFFER2D", nullptr);
        SetTarget(effect, "COLOURBUFFER2D", nullptr);
        // Runs once per frame however many fields are linked, so with no usable field the map
        // still settles.
        if (Select(effect, "DampenPositions2D"))
            DrawTargetIntoNew(effect, quad, context, m_positionTarget2D, "POSITIONBUFFER2D");
    }

    D3D11::RenderTarget* offsets = BorrowTargetLike(m_positionTarget2D);
    SetTarget(effect, "POSITIONBUFFER2D", m_positionTarget2D);
    const bool haveOffsets = Select(effect, "GenerateOffsets2D") && DrawInto(effect, quad, context, offsets);
    // The deform pass reads the offsets under the name that held the map for the pass before,
    // hence the rebinding. The map itself is not changed from here on.
    SetTarget(effect, "POSITIONBUFFER2D", offsets);
    if (haveOffsets && Select(effect, "ApplyDeformer2D"))
        DrawTargetIntoNew(effect, quad, context, image, "COLOURBUFFER2D");
    SetTarget(effect, "POSITIONBUFFER2D", nullptr);
    ReturnTarget(offsets);
}

void FieldPositionMap::Deform3D(BaseShader* effect, BaseGeometry* quad, RenderContext* context,
                                const Scenegraph::NodeInput& fields, const Settings& s,
                                D3D11::VolumeTexture*& volume)
{
    if (!effect || !quad || !context || !volume) return;
    const Gpu::Texture3DDesc& desc = volume->GetDesc();
    const uint32_t w = s.width ? s.width : desc.Width;
    const uint32_t h = s.height ? s.height : desc.Height;
    const uint32_t d = s.depth ? s.depth : desc.Depth;
    if (m_positionTarget2D || context->m_time < kRestartTime) Release();
    if (m_positionVolume) {
        const Gpu::Texture3DDesc& held = m_positionVolume->GetDesc();
        // A change in one dimension is enough to lose the accumulated warp; the null test below
        // then starts a new map at rest.
        if (held.Width != w || held.Height != h || held.Depth != d) ReturnVolume(m_positionVolume);
    }

    PositionMapBindStep(effect, s, float(w), float(h), float(d));
    SetFloat3(effect, "INV3DTEXTURESIZE", 1.0f / float(w), 1.0f / float(h), 1.0f / float(d));
    if (!m_positionVolume) {
        m_positionVolume = BorrowVolume(w, h, d, Gpu::FORMAT_R16G16B16A16_FLOAT);
        if (!Select(effect, "GenerateInitialPositions3D") || !DrawInto(effect, quad, context, m_positionVolume)) {
            ReturnVolume(m_positionVolume);
            return;
        }
    }
    if (s.timeDelta > 0.0f) {
        for (uint32_t i = 0; i < fields.GetNumLinks(); ++i) {
            FieldNode* field = PositionMapField(fields, i, context);
            if (!field || !field->m_outputVolume || !field->m_velocityVolume) continue;
            SetVolume(effect, "VELOCITYBUFFER3D", field->m_velocityVolume);
            SetVolume(effect, "COLOURBUFFER3D", field->m_outputVolume);
            if (Select(effect, "ApplyVelocities3D"))
                DrawVolumeIntoNewAs(effect, quad, context, m_positionVolume, "POSITIONBUFFER3D");
        }
        SetVolume(effect, "VELOCITYBUFFER3D", nullptr);
        SetVolume(effect, "COLOURBUFFER3D", nullptr);
        if (Select(effect, "DampenPositions3D"))
            DrawVolumeIntoNewAs(effect, quad, context, m_positionVolume, "POSITIONBUFFER3D");
    }

    D3D11::VolumeTexture* offsets = BorrowVolumeLike(m_positionVolume);
    SetVolume(effect, "POSITIONBUFFER3D", m_positionVolume);
    SetFloat3(effect, "INV3DTEXTURESIZE", 1.0f / float(w), 1.0f / float(h), 1.0f / float(d));
    const bool haveOffsets = Select(effect, "GenerateOffsets3D") && DrawInto(effect, quad, context, offsets);
    SetVolume(effect, "POSITIONBUFFER3D", offsets);
    // This draw sets INV3DTEXTURESIZE from the image volume, so with a size override it differs
    // from the map's values set above.
    if (haveOffsets && Select(effect, "ApplyDeformer3D"))
        DrawVolumeIntoNewAs(effect, quad, context, volume, "COLOURBUFFER3D");
    // Unbound before the volume goes back, so the effect does not keep a texture that another
    // borrower may draw into.
    SetVolume(effect, "POSITIONBUFFER3D", nullptr);
    ReturnVolume(offsets);
}

} // namespace Tessarine::Fwd
