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

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdRayTracer : public FwdBaseModifier {
public:
    FwdRayTracer();
    ~FwdRayTracer() override;

    const char* GetTypeName() const override { return "Raytracer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::RaytracerNode& GetRaytracerNode() { return m_node; }

private:
    Fwd::RaytracerNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_gridShader = nullptr;
    int32_t m_numBounces = 0;
};

class FwdSDFAmbientOcclusionNode : public FwdBaseModifier {
public:
    FwdSDFAmbientOcclusionNode();
    ~FwdSDFAmbientOcclusionNode() override;

    const char* GetTypeName() const override { return "SDF Ambient Occlusion"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::SDFAmbientOcclusionNode& GetOcclusionNode() { return m_node; }

private:
    Fwd::SDFAmbientOcclusionNode m_node;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_numRays = 0;
    int32_t m_sdfWidth = 64;
    int32_t m_sdfHeight = 64;
    int32_t m_sdfDepth = 64;
};

class FWDReflectionRaytracerNode : public FwdBaseModifier {
public:
    FWDReflectionRaytracerNode();
    ~FWDReflectionRaytracerNode() override;

    const char* GetTypeName() const override { return "Reflection Raytracer"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ReflectionRaytracerNode& GetReflectionNode() { return m_node; }

private:
    Fwd::ReflectionRaytracerNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_octreeShader = nullptr;
    FXBase::Resource* m_envmapImage = nullptr;
};

class FwdSingleSheetScatteringNode : public FwdBaseModifier {
public:
    FwdSingleSheetScatteringNode();
    ~FwdSingleSheetScatteringNode() override;

    const char* GetTypeName() const override { return "Single Sheet Scattering"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::SingleSheetScatteringNode& GetScatteringNode() { return m_node; }

private:
    Fwd::SingleSheetScatteringNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_octreeShader = nullptr;
    FXBase::Resource* m_deepPixelShader = nullptr;
    FXBase::Resource* m_envmapImage = nullptr;
};

} // namespace Tessarine::FwdFX
