#pragma once
// The document side of the ray-traced test nodes ("Test" group): each
// embeds its run-time node and hands it the effects of its shader
// resources, its counts and sizes (clamped or checked by the run-time
// node) and its animated values.
//
// - "Raytracer": "Shader", "Grid Shader", "Num Bounces".
// - "SDF Ambient Occlusion": "Shader", "Num Rays", "SDF Width", "SDF
//   Height", "SDF Depth" (drop-downs of 32, 64, 128, 256).
// - "Reflection Raytracer": "Shader", "Octree Shader", "Envmap Image",
//   "Envmap Brightness", "Structure Type".
// - "Single Sheet Scattering": "Shader", "Octree Shader", "Deep Pixel
//   Shader" (kept only), "Envmap Image", "Envmap Brightness", "Absorbtion",
//   "Photon Brightness", "Dynamic Scene".

#include "fwd/postfx/RaytraceTestNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/postfx/PostEffectImages.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The grid's effect and the bounce count the type hands over.
struct RayTracerValues : PostFxShaderValue {
    FXBase::Resource* m_gridShader = nullptr;
    int32_t m_numBounces = 0;
};

// A document-side class for values it keeps itself.
class FwdRayTracer : public ShadedTypeOf<FwdRayTracer, FwdBaseModifier, Fwd::RaytracerNode, RayTracerValues> {
public:
    using V = RayTracerValues;
    using Row = FXBase::PropertyRow<Fwd::RaytracerNode, V>;
    static constexpr const char* kClassId = "65E97446-657C-4d34-AF84-CD8BC493EEB7";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Grid Shader", "0"}.Keeps(&V::m_gridShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Num Bounces", "0"}.Keeps(&V::m_numBounces),
    };

    void ApplyOwn(Fwd::RaytracerNode& node) const
    {
        node.SetGridEffect(ShaderResource::GetShaderOf(m_gridShader));
        node.SetBounceCount(m_numBounces);
    }
    Fwd::RaytracerNode& GetRaytracerNode() { return m_node; }
};

// The ray count and field size the type hands over.
struct SDFAmbientOcclusionValues : PostFxShaderValue {
    int32_t m_numRays = 0;
    int32_t m_sdfWidth = 64;
    int32_t m_sdfHeight = 64;
    int32_t m_sdfDepth = 64;
};

// A document-side class for values it keeps itself.
class FwdSDFAmbientOcclusionNode : public ShadedTypeOf<FwdSDFAmbientOcclusionNode, FwdBaseModifier,
                                                       Fwd::SDFAmbientOcclusionNode, SDFAmbientOcclusionValues> {
public:
    using V = SDFAmbientOcclusionValues;
    using Row = FXBase::PropertyRow<Fwd::SDFAmbientOcclusionNode, V>;
    static constexpr const char* kClassId = "9CF633D1-3586-43de-BEED-852E487A5C73";
    static constexpr PropertyChoice kFieldSizes[] = {{32, "32"}, {64, "64"}, {128, "128"}, {256, "256"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Num Rays", "0"}.Keeps(&V::m_numRays),
            Row{"Attributes", "SDF Width", "64"}.Keeps(&V::m_sdfWidth).NumberedChoices(kFieldSizes),
            Row{"Attributes", "SDF Height", "64"}.Keeps(&V::m_sdfHeight).NumberedChoices(kFieldSizes),
            Row{"Attributes", "SDF Depth", "64"}.Keeps(&V::m_sdfDepth).NumberedChoices(kFieldSizes),
    };

    void ApplyOwn(Fwd::SDFAmbientOcclusionNode& node) const
    {
        node.SetRayCount(m_numRays);
        node.SetFieldSize(m_sdfWidth, m_sdfHeight, m_sdfDepth);
    }
    Fwd::SDFAmbientOcclusionNode& GetOcclusionNode() { return m_node; }
};

// The octree's effect and the environment image the ray-traced surface
// types hand over.
struct OctreeSurfaceValues : PostFxShaderValue {
    FXBase::Resource* m_octreeShader = nullptr;
    FXBase::Resource* m_envmapImage = nullptr;
};

// A document-side class for values it keeps itself.
class FWDReflectionRaytracerNode : public ShadedTypeOf<FWDReflectionRaytracerNode, FwdBaseModifier,
                                                       Fwd::ReflectionRaytracerNode, OctreeSurfaceValues> {
public:
    using N = Fwd::ReflectionRaytracerNode;
    using V = OctreeSurfaceValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "BB3886FC-77F1-4d4f-B529-D71A37DACF57";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Octree Shader", "0"}.Keeps(&V::m_octreeShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Envmap Image", "0"}.Keeps(&V::m_envmapImage).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kReflectionRaytracerNodeParameters, &N::m_envmapBrightness),
            Row{"Attributes", "Structure Type", "0"}.Copies(&N::m_structureType),
    };

    void ApplyOwn(Fwd::ReflectionRaytracerNode& node) const
    {
        node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
        node.m_environmentTexture = PostEffectImageTexture(m_envmapImage);
    }
    Fwd::ReflectionRaytracerNode& GetReflectionNode() { return m_node; }
};

// The same, and the deep-pixel effect, kept only.
struct SingleSheetScatteringValues : OctreeSurfaceValues {
    FXBase::Resource* m_deepPixelShader = nullptr;
};

// A document-side class for values it keeps itself.
class FwdSingleSheetScatteringNode : public ShadedTypeOf<FwdSingleSheetScatteringNode, FwdBaseModifier,
                                                         Fwd::SingleSheetScatteringNode, SingleSheetScatteringValues> {
public:
    using N = Fwd::SingleSheetScatteringNode;
    using V = SingleSheetScatteringValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "D660F2E9-B675-402b-9482-1C227396E529";
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Octree Shader", "0"}.Keeps(&V::m_octreeShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Deep Pixel Shader", "0"}.Keeps(&V::m_deepPixelShader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Envmap Image", "0"}.Keeps(&V::m_envmapImage).Accepts(kPostEffectImageTypes),
            Row::Of("Attributes", Fwd::kSingleSheetScatteringNodeParameters, &N::m_envmapBrightness),
            Row::Of("Attributes", Fwd::kSingleSheetScatteringNodeParameters, &N::m_absorbtion),
            Row::Of("Attributes", Fwd::kSingleSheetScatteringNodeParameters, &N::m_photonBrightness),
            Row{"Attributes", "Dynamic Scene", "1"}.Copies(&N::m_dynamicScene).NumberedChoices(kNoYesChoices),
    };

    void ApplyOwn(Fwd::SingleSheetScatteringNode& node) const
    {
        node.SetOctreeEffect(ShaderResource::GetShaderOf(m_octreeShader));
        node.m_environmentTexture = PostEffectImageTexture(m_envmapImage);
    }
    Fwd::SingleSheetScatteringNode& GetScatteringNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
