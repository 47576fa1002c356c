/*
 * Runs two octree raytracers as compute passes over the screen and composites their colours into
 * the frame. Both jobs borrow per-pixel ray, colour and result buffers, generate rays, trace them
 * with indirect dispatches and give the buffers back. The CSG job adds refinement, bounce and
 * interpolation passes between its primary trace and the composite, so the same buffers alternate
 * between written and read roles. The base class supplies set-up, borrowing, binding and
 * dispatching.
 */
#include "fwd/raytrace/CSGRaytracer.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

// One pointer per raytracer kind, handed to the base constructor with that kind's effect name, so
// the two never mix effects.
BaseShader* g_csgEffect = nullptr;
BaseShader* g_transparencyEffect = nullptr;

constexpr uint32_t kNoRayResult = 0xFFFFFFFFu;

} // namespace

CSGRaytracer::CSGRaytracer() : OctreeScreenRaytracer(g_csgEffect, kEffectName) {}

TransparencyRaytracer::TransparencyRaytracer() : OctreeScreenRaytracer(g_transparencyEffect, kEffectName)
{
    m_cutObjects.AddAcceptedType(kObjectPrime);
    m_boundingBox.AddAcceptedType(kSceneNodePrime);
    m_skybox.AddAcceptedType(kSkyBoxPrime);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kPrime);
}

void CSGRaytracer::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    uint32_t width = 0, height = 0;
    // Nothing is borrowed yet, so a failed set-up can return directly.
    if (!SetUpJob(context, manager, width, height)) return;
    BaseShader* effect = CurrentEffect();
    BindUInt("RAYSUBDIVISIONSIZE", kRaySubdivisionSize);
    // One element per pixel: 1920 x 1080 gives 2,073,600 in each buffer.
    const uint32_t n = width * height;
    D3D11::StructuredBuffer* rays = Borrow(n, kRayStride, true, 0);
    D3D11::StructuredBuffer* colours = Borrow(n, kColourStride, false, 0);
    D3D11::StructuredBuffer* results = Borrow(n, kRayResultStride, false, kNoRayResult);
    // All or nothing: if a buffer or trace technique is missing, whatever was borrowed goes back,
    // and GiveBack receives null for the rest.
    if (!rays || !colours || !results || !effect->GetTechnique("TraceRays") ||
        !effect->GetTechnique("TraceReflectionRays")) {
        GiveBack(rays);
        GiveBack(colours);
        GiveBack(results);
        return;
    }

    // Traces whatever rays the preceding pass generated. The write binding on the rays is cleared
    // before they are bound for reading, as D3D11 does not allow both at once.
    auto traceInto = [&](const char* section) {
        GpuMarker marker(section);
        GenerateDispatchDrawCall(context, rays);
        Bind("RWRAYBUFFER", nullptr);
        Bind("RAYBUFFER", rays);
        Bind("RWRAYOUTPUTBUFFER", results);
        DispatchIndirect(context, "TraceRays");
        Bind("RAYBUFFER", nullptr);
        Bind("RWRAYOUTPUTBUFFER", nullptr);
    };

    // Stays bound through the primary and refinement traces, which is why traceInto does not bind
    // it.
    Bind("RWOUTPUTBUFFER", colours);
    {
        GpuMarker marker("GeneratePrimaryRays");
        Bind("RWRAYBUFFER", rays);
        DispatchScreen(context, "GeneratePrimaryRays", width, height);
    }
    traceInto("TracePrimaryRays");

    for (uint32_t step : {4u, 2u}) {
        BindUInt("RAYSUBDIVISIONSIZE", step);
        {
            GpuMarker marker("GenerateAdditionalPrimaryRays");
            Bind("RAYOUTPUTBUFFER", results);
            // Starts the ray list afresh; otherwise the rays already traced would be kept and
            // traced again.
            rays->ResetCounter();
            Bind("RWRAYBUFFER", rays);
            DispatchScreen(context, "GenerateAdditionalPrimaryRays", width, height);
            Bind("RAYOUTPUTBUFFER", nullptr);
        }
        traceInto("TraceAdditionalPrimaryRays");
    }

    {
        GpuMarker marker("GenerateFirstBounceRays");
        Bind("RAYOUTPUTBUFFER", results);
        rays->ResetCounter();
        Bind("RWRAYBUFFER", rays);
        DispatchScreen(context, "GenerateFirstBounceRays", width, height);
        Bind("RWRAYBUFFER", nullptr);
        Bind("RAYOUTPUTBUFFER", nullptr);
    }

    D3D11::StructuredBuffer* current = rays;
    // ISLASTBOUNCE is 0, 0, 1 over the three bounces. Each round reads current and writes next,
    // then returns current, so exactly one ray buffer is held between rounds. After the first
    // round rays has been given back and must not be used.
    for (uint32_t bounce = 0; bounce < kBounces; ++bounce) {
        GenerateDispatchDrawCall(context, current);
        BindUInt("ISLASTBOUNCE", bounce + 1 == kBounces ? 1 : 0);
        D3D11::StructuredBuffer* next = Borrow(n, kRayStride, true, 0);
        // Ends the reflections early; current is still held and is returned after the
        // interpolation.
        if (!next) break;
        Bind("RAYBUFFER", current);
        Bind("RWRAYBUFFER", next);
        Bind("RWOUTPUTBUFFER", colours);
        {
            GpuMarker marker("TraceBounceRays");
            DispatchIndirect(context, "TraceReflectionRays");
        }
        Bind("RAYBUFFER", nullptr);
        Bind("RWRAYBUFFER", nullptr);
        GiveBack(current);
        current = next;
    }

    {
        GpuMarker marker("InterpolateRayResults");
        Bind("RWRAYOUTPUTBUFFER", results);
        Bind("RWOUTPUTBUFFER", colours);
        // Both steps work on the same two buffers, so step 2 sees what step 4 wrote.
        for (uint32_t step : {4u, 2u}) {
            BindUInt("RAYSUBDIVISIONSIZE", step);
            DispatchScreen(context, "InterpolateRayResults", width, height);
        }
        Bind("RWRAYOUTPUTBUFFER", nullptr);
        Bind("RWOUTPUTBUFFER", nullptr);
    }
    GiveBack(current);

    Composite(context, manager, colours);
    GiveBack(results);
    GiveBack(colours);
}

void TransparencyRaytracer::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    uint32_t width = 0, height = 0;
    if (!SetUpJob(context, manager, width, height)) return;
    const uint32_t n = width * height;
    D3D11::StructuredBuffer* rays = Borrow(n, kRayStride, true, 0);
    D3D11::StructuredBuffer* colours = Borrow(n, kColourStride, false, 0);
    D3D11::StructuredBuffer* results = Borrow(n, kRayResultStride, false, kNoRayResult);
    if (rays && colours && results) {
        Bind("RWRAYBUFFER", rays);
        Bind("RWOUTPUTBUFFER", colours);
        Bind("RWRAYOUTPUTBUFFER", results);
        DispatchScreen(context, "GeneratePrimaryRays", width, height);
        GenerateDispatchDrawCall(context, rays);
        {
            GpuMarker marker("TracePrimaryRays");
            Bind("RWRAYBUFFER", nullptr);
            Bind("RAYBUFFER", rays);
            DispatchIndirect(context, "TraceRays");
        }
        Bind("RAYBUFFER", nullptr);
        Bind("RWOUTPUTBUFFER", nullptr);
        Bind("RWRAYOUTPUTBUFFER", nullptr);
    }
    GiveBack(rays);
    GiveBack(results);
    // Needs only the colours, so it also runs when rays or results could not be borrowed and the
    // tracing was skipped.
    if (colours) Composite(context, manager, colours);
    GiveBack(colours);
}

} // namespace Tessarine::Fwd
