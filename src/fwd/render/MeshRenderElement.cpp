/*
 * Decides which passes a queued mesh takes part in, where it sorts, and how it is drawn. Draw puts
 * the state captured at queueing back into the shared context, builds a shader permutation key
 * from it and runs the technique for the pass. HiddenFaces relies on that restored context and on
 * the finished key, so it must come after both. The per-object streams and clone instances are
 * cleared from the context once the draw is done.
 */
#include "fwd/render/MeshRenderElement.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/LinkedTextures.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/Shader.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "d3d11/StructuredBuffer.h"
#include "scenegraph/cameras/UVCameraNode.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

bool MeshRenderElement::WantsPass(int32_t t, RenderContext* context)
{
    // The order matters: a context that accepts all passes overrides every test, and pass -15 is
    // accepted even for an element whose drawing is disabled.
    if (context->m_acceptAllPasses) return true;
    if (t == -7) return false;
    if (t == -15) return true;
    if (!m_drawEnabled) return false;
    // A mesh whose growth starts at 10 is left out while the grow time is 5.
    if (m_mesh && m_mesh->m_growthStart > m_drawSettings.m_growTime) return false;
    const bool shadowPass = (t >= 3 && t <= 7) || t == -22;
    if (shadowPass && !m_castsShadows) return false;
    if (OptionsExclude(m_drawSettings, t)) return false;
    return AcceptsPass(t, context);
}

bool MeshRenderElement::OptionsExclude(const Scenegraph::ObjectDrawSettings& settings, int32_t t)
{
    // A shadows-only object is kept out of all but the shadow passes (3 to 7 and -22). One hidden
    // from the camera is kept out of just the passes listed below, so it can still cast shadows.
    const bool shadowPass = (t >= 3 && t <= 7) || t == -22;
    if (!shadowPass && settings.m_options[kShadowsOnlyOption]) return true;
    return settings.m_options[kHiddenFromCameraOption] &&
           (t == 0 || t == 1 || t == -5 || t == -9 || t == -10 || t == -11);
}

bool MeshRenderElement::DrawsGrowing(const MeshRenderData& mesh, const ObjectGeometryState& state, float grow,
                                     float growBack)
{
    if (state.m_perPointGrowTimes != 0) return true;
    // Without a range of its own (the defaults) a mesh does not grow.
    if (mesh.m_growthStart <= -3.0e38f && mesh.m_growthEnd >= 3.0e38f) return false;
    // With a range of 10 to 20 and no growBack, the mesh counts as growing from just above 9.999
    // to just below 19.999, and at 25 it is drawn whole. With growBack at 12 it still counts as
    // growing at 25, because its start lies before 12.
    return grow > mesh.m_growthStart - 0.001f &&
           (grow < mesh.m_growthEnd - 0.001f || (mesh.m_growthStart < growBack && growBack > 0.0f));
}

void MeshRenderElement::ComputeSortKey(const Core::Matrix44& view)
{
    float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
    float nearest = 3.4e38f, farthestZ = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // The bounds hold the minimum in 0..2 and the maximum in 3..5. Bits 1, 2 and 4 of the
        // corner pick the maximum in x, y and z: corner 5 is maximum x, minimum y, maximum z.
        const float p[3] = {m_worldBounds[(corner & 1) ? 3 : 0], m_worldBounds[(corner & 2) ? 4 : 1],
                            m_worldBounds[(corner & 4) ? 5 : 2]};
        float v[3];
        for (int j = 0; j < 3; ++j) v[j] = p[0] * view.m[0][j] + p[1] * view.m[1][j] + p[2] * view.m[2][j] + view.m[3][j];
        for (int j = 0; j < 3; ++j) {
            lo[j] = std::min(lo[j], v[j]);
            hi[j] = std::max(hi[j], v[j]);
        }
        // This is the distance to the nearest corner, not to the nearest face, so a large box can
        // sort farther away than its surface is.
        nearest = std::min(nearest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        farthestZ = std::max(farthestZ, v[2]);
    }
    const bool inside = lo[0] <= 0 && hi[0] >= 0 && lo[1] <= 0 && hi[1] >= 0 && lo[2] <= 0 && hi[2] >= 0;
    // The eye is the origin of view space. With the eye inside the box, the mesh sorts by its
    // farthest depth instead: a box reaching from z = -2 to 8 around the eye gets 8. That depth
    // starts at 0, so it is never negative.
    m_sortKey = (!inside && nearest > 0) ? nearest : farthestZ;
    if (m_mesh) m_sortKey += m_mesh->m_sortOffset;
}

void MeshRenderElement::AddStatistics(RenderContext*, RenderManager* manager)
{
    // The base is the count before this mesh is added: after 100 triangles, a mesh of 12 gets base
    // 100 and the next one 112.
    m_triangleBase = manager->m_triangleCount;
    if (m_mesh && m_mesh->m_geometry) manager->m_triangleCount += int32_t(m_mesh->m_geometry->GetPrimitiveCount());
}

uint32_t MeshRenderElement::GetViewMask(RenderContext* context)
{
    // Clone instances are culled one by one when they draw.
    return FrustumMask(context, m_frustumCull && !m_clones.m_transformBuffer);
}

void MeshRenderElement::OverrideGeometry(ObjectGeometryState& geometry) const
{
    // An object's deformed positions and normals of this frame, captured
    // when it was queued, stand in for the mesh's own.
    geometry.TakeDrawStreams(m_geometryState);
    geometry.m_deformed = m_geometryState.m_deformed;
}

namespace {

// Expands the determinant by pairing 2 x 2 minors of the first two rows (s) with those of the last
// two (c). Doubles limit the cancellation that could flip the sign, and the caller needs just the
// sign and whether the value is zero or finite. The identity gives 1; mirroring one axis gives -1.
double Determinant4(const Core::Matrix44& a)
{
    const auto& m = a.m;
    const double s0 = double(m[0][0]) * m[1][1] - double(m[1][0]) * m[0][1];
    const double s1 = double(m[0][0]) * m[1][2] - double(m[1][0]) * m[0][2];
    const double s2 = double(m[0][0]) * m[1][3] - double(m[1][0]) * m[0][3];
    const double s3 = double(m[0][1]) * m[1][2] - double(m[1][1]) * m[0][2];
    const double s4 = double(m[0][1]) * m[1][3] - double(m[1][1]) * m[0][3];
    const double s5 = double(m[0][2]) * m[1][3] - double(m[1][2]) * m[0][3];
    const double c5 = double(m[2][2]) * m[3][3] - double(m[3][2]) * m[2][3];
    const double c4 = double(m[2][1]) * m[3][3] - double(m[3][1]) * m[2][3];
    const double c3 = double(m[2][1]) * m[3][2] - double(m[3][1]) * m[2][2];
    const double c2 = double(m[2][0]) * m[3][3] - double(m[3][0]) * m[2][3];
    const double c1 = double(m[2][0]) * m[3][2] - double(m[3][0]) * m[2][2];
    const double c0 = double(m[2][0]) * m[3][1] - double(m[3][0]) * m[2][1];
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

} // namespace

Platform::Gpu::CullMode MeshRenderElement::HiddenFaces(const RenderContext& context, const ShaderPermutationKey& key,
                                                       int32_t passType) const
{
    using Platform::Gpu::CULL_NONE;
    // The camera's own passes: the colour and G-buffer passes and their
    // depth pre-passes (a shadow, voxel or capture pass sees the mesh from
    // elsewhere).
    if (passType != 0 && passType != -5 && passType != -18 && passType != -19) return CULL_NONE;
    const BaseGeometry* geometry = m_mesh ? m_mesh->m_geometry : nullptr;
    // The stored sign speaks for a closed surface drawn whole, undeformed and in one view. Clones
    // bring transforms of their own, and several views cannot be judged by the single matrix used
    // below, so such draws keep both faces.
    if (!geometry || geometry->m_closedSign == 0 || m_growing || m_clones.m_transformBuffer || m_drawArguments ||
        m_geometryState.m_deformed != 0 || context.m_activeViewState.m_viewCount > 1 ||
        !Shader::KeepsSurfaceInPlace(key) ||
        (context.m_camera && context.m_camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId)))
        return CULL_NONE;
    const ObjectGeometryState& state = context.m_objectDeformContext;
    // The sign and bounds describe the geometry's own positions; if another buffer is bound in
    // their place, they prove nothing.
    if (state.m_tessellation != 0 || state.m_objectPositionBuffer != geometry->m_positions) return CULL_NONE;
    // Every corner of the bounds beyond the near plane: the eye is outside
    // the surface and nothing clips it open.
    const Core::Matrix44 toClip = context.m_world * context.m_viewProjection;
    const float* b = m_mesh->m_bounds;
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {b[(corner & 1) ? 3 : 0], b[(corner & 2) ? 4 : 1], b[(corner & 4) ? 5 : 2]};
        double clip[4];
        for (int j = 0; j < 4; ++j)
            clip[j] = p[0] * double(toClip.m[0][j]) + p[1] * double(toClip.m[1][j]) + p[2] * double(toClip.m[2][j]) +
                      toClip.m[3][j];
        // Written as negated comparisons so that a NaN also ends in no culling. Clip coordinates
        // are linear in position, so when all eight corners pass, every point inside the box does
        // too.
        if (!(clip[3] > 0.0) || !(clip[2] > 1e-6 * clip[3])) return CULL_NONE;
    }
    // The way round the faces turn on the target: the surface's own, turned
    // over by a mirroring world, view or projection.
    const double turn = Determinant4(toClip);
    if (!std::isfinite(turn) || turn == 0.0) return CULL_NONE;
    // A positive sign with a positive determinant gives CULL_BACK. A mirroring world makes the
    // determinant negative, and the same mesh gets CULL_FRONT; two negatives agree again and give
    // CULL_BACK.
    const bool outwardFacesTurnClockwise = (geometry->m_closedSign > 0) == (turn > 0.0);
    return outwardFacesTurnClockwise ? Platform::Gpu::CULL_BACK : Platform::Gpu::CULL_FRONT;
}

void MeshRenderElement::Draw(RenderContext* context, RenderManager* manager, int32_t passType)
{
    // Leaves before the shared context is touched.
    if (!m_mesh || !m_mesh->m_geometry) return;
    RestoreContext(*context);
    ResolveMaterialTextures(context->m_materialState, manager && manager->m_processLinkedVideoNodes, context);
    ResolveMaterialTextures(context->m_materialState2, manager && manager->m_processLinkedVideoNodes, context);
    m_mesh->m_geometry->SetInto(context->m_objectDeformContext); // the key reads the streams
    // Must follow SetInto: the captured streams go over the mesh's own, and the other order would
    // draw the undeformed mesh.
    OverrideGeometry(context->m_objectDeformContext);
    // The element's own shader wins over the mesh's, and the manager's default comes last.
    Shader* uber = m_uberShader ? m_uberShader : m_mesh->m_uberShader;
    if (!uber) uber = manager->GetDefaultUberShader();
    if (!uber) return;
    const bool tessellate = TessellatesInPass(*context, m_mesh->m_geometry, passType);
    const MaterialShadingState& material = context->m_materialState;
    const bool lit = m_lit && context->m_lights.GetCount() > 0 && manager->m_forwardLighting;
    const int32_t normalMapMode = material.HasTexture(MaterialShadingState::kNormalMap) ? 1 : 0;
    // 0 is a single draw, 1 clones with transforms only, -1 clones with colours as well.
    const int32_t instancing = m_clones.m_transformBuffer ? (m_clones.m_colourBuffer ? -1 : 1) : 0;
    ShaderPermutationKey key = Shader::BuildKeyForDraw(
        context, manager, m_geometryState.m_deformed != 0, m_growing, lit, normalMapMode, 0, instancing, 0,
        tessellate, material.HasTexture(MaterialShadingState::kSpecularTexture),
        material.HasTexture(MaterialShadingState::kDiffuseTexture),
        material.HasTexture(MaterialShadingState::kDisplacementTexture),
        material.HasTexture(MaterialShadingState::kRoughnessTexture), false);
    // The omissions are worked out from the key built so far and must be in it before the lookup,
    // since the key selects the permutation.
    key.m_omitted |= Shader::VertexStageOmissions(key, *context, passType, HasBakedLighting());
    ShaderPermutation* permutation = uber->GetPermutation(key);
    D3D11::ShaderTechnique* technique = permutation ? permutation->GetTechniqueForPass(passType) : nullptr;
    // Pass -15 captures the triangles and skips the ordinary draw, so it sets no culling.
    if (technique && passType == -15) {
        CaptureTriangles(permutation->m_shader.Get(), technique, m_mesh->m_geometry, context, manager);
    } else if (technique) {
        Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        const Platform::Gpu::CullMode hidden = gpu && uber == manager->GetDefaultUberShader()
                                                   ? HiddenFaces(*context, key, passType)
                                                   : Platform::Gpu::CULL_NONE;
        if (hidden != Platform::Gpu::CULL_NONE) gpu->SetHiddenFaces(hidden);
        DrawGeometry(permutation->m_shader, technique, m_mesh->m_geometry, context, manager, DrawViewMask(context),
                     passType, m_mesh->m_bounds);
        // The culling is state of the GPU context, so it is put back; otherwise the next draw
        // would lose faces by this mesh's orientation.
        if (hidden != Platform::Gpu::CULL_NONE) gpu->SetHiddenFaces(Platform::Gpu::CULL_NONE);
    }
    KeepWorldInverse(*context);
    // Reached also when no technique was found, so the next element does not inherit this one's
    // streams or clones.
    context->m_objectDeformContext.Reset();
    context->m_cloneInstances.Reset();
}

} // namespace Tessarine::Fwd
