#pragma once
// A mesh with its material, drawn through the uber shader: the permutation
// comes from the material, the pass and the frame's settings, the technique
// from the pass type.

#include "fwd/render/RenderElement.h"

namespace Tessarine::Fwd {

class Shader;
struct ShaderPermutationKey;

// What a mesh node hands the render manager to queue a mesh.
struct MeshRenderData {
    BaseGeometry* m_geometry = nullptr;
    // The material: the first when set, else the second; without either
    // nothing is queued.
    const MaterialShadingState* m_material = nullptr;
    const MaterialShadingState* m_material2 = nullptr;
    Shader* m_uberShader = nullptr; // null: the default uber shader
    float m_bounds[6] = {-1, -1, -1, 1, 1, 1};
    // The range of the mesh's grow times; the defaults: none.
    float m_growthStart = -3.4e38f;
    float m_growthEnd = 3.4e38f;
    int32_t m_blendMode = 0; // 2: blended
    float m_sortOffset = 0.0f;
    int32_t m_triangles = 0;
};

class MeshRenderElement : public RenderElement {
public:
    // Option bytes of the draw settings the pass filter reads: surfaces
    // hidden from the camera draw only into depth pre-passes and shadows;
    // shadow-only surfaces only into shadows.
    static constexpr int kHiddenFromCameraOption = 3;
    static constexpr int kShadowsOnlyOption = 4;
    // Whether those bytes keep a surface out of the pass.
    static bool OptionsExclude(const Scenegraph::ObjectDrawSettings& settings, int32_t passType);
    // Whether the mesh draws growing (the fertilizer permutation, which
    // shows only the surface whose point times lie between the back and the
    // grow time): when a deformer gave its points growth times this frame,
    // or when the mesh has a range of grow times and the grow time lies in
    // it (or the back time passed its start).
    static bool DrawsGrowing(const MeshRenderData& mesh, const ObjectGeometryState& state, float grow, float growBack);
    void Draw(RenderContext* context, RenderManager* manager, int32_t passType) override;
    void OverrideGeometry(ObjectGeometryState& geometry) const override;
    bool IsBlended() const override { return m_blendMode == 2; }
    bool IsOrderIndependent() const override { return m_alphaOIT; }
    bool WantsPass(int32_t passType, RenderContext* context) override;
    // Distance to the nearest corner of the view-space bounds, or the
    // farthest corner's depth when the camera is inside them.
    void ComputeSortKey(const Core::Matrix44& view) override;
    void AddStatistics(RenderContext* context, RenderManager* manager) override;
    uint32_t GetViewMask(RenderContext* context) override;

    // The faces of a closed mesh that lie behind its others in this draw of
    // the key's permutation of the default uber shader in the camera's
    // colour, G-buffer or depth pre-pass, for the GPU to leave out
    // (Platform::Gpu::Context::SetHiddenFaces); CULL_NONE when that is not
    // known: another pass, a mesh not closed, drawn elsewhere than at its
    // own points (deformed, grown, instanced, drawn from arguments, moved or
    // cut by its permutation), in several views, or with its bounds not
    // wholly beyond the near plane.
    Platform::Gpu::CullMode HiddenFaces(const RenderContext& context, const ShaderPermutationKey& key,
                                        int32_t passType) const;

    const MeshRenderData* m_mesh = nullptr;
    // The drawing node's own uber shader; null: the mesh's.
    Shader* m_uberShader = nullptr;
    int32_t m_blendMode = 0;
    bool m_alphaOIT = false;
    bool m_growing = false;
    int32_t m_triangleBase = 0;
};

} // namespace Tessarine::Fwd
