#pragma once
// The light node types: "Light" (a light of any kind), "Ambient Light",
// "Area Light" and "Directional Light". Each embeds one run-time light. On
// activation and after every property change the plain settings (kind,
// lists, switches, shadow map size, projection image) are copied into the
// light, and the animatable properties are bound to the light's envelopes
// of the same meaning, so that keyframes, modifiers and DMX reach it every
// frame. A type applied to another node's light (a run-time node that is a
// light) drives that light instead of its own.
//
// Each type is declared by its catalogue row and rows (LightSourceTypeOf);
// its kind, the shadow map's range and the enable rules are its own.
// Shadow settings live in the group "Shadows"; documents that stored them
// under "Attributes" still load.

#include "fwd/lights/LightNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/lights/LightingTypeOf.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the apply steps read beyond the rows: the rest of the values go
// straight into the light.
struct LightValues {
    int32_t m_doubleSided = 1;
    FXBase::Resource* m_projectionImage = nullptr;
    FXBase::Resource* m_iesProfile = nullptr;
};

// What the four types share: the version hook, the shadow map's range and
// the common answers; the light is the declared type's.
class FwdLightNodeType : public FwdBaseNode {
public:
    // Documents older than version 1 had only the legacy lighting model.
    void SetDocumentVersion(int32_t version) override;

    virtual Fwd::LightNode& GetLight() = 0;

    // Values of "Shadow Map Size" are brought into this range.
    static int32_t ClampShadowMapSize(int32_t size);

protected:
    explicit FwdLightNodeType(const char* typeName) : FwdBaseNode(typeName) {}

    // The projection (1 for parallel light) and the shadow map size
    // brought into range, after the rows have copied it.
    static void ApplyShadowMapSize(Scenegraph::LightNode& light, uint8_t parallelProjection);
    // The cone angles' range and the shadow group's enable rule; false
    // when not answered (the rows answer the rest).
    bool DescribeLight(FXBase::PropertyRequest& request, bool shadowRule);
    // The property's first channel, 0 when it is missing.
    float PropertyValue(const char* group, const char* name);
};

template <class Self>
class FwdLightTypeOf : public LightSourceTypeOf<Self, Fwd::LightNode, LightValues, FwdLightNodeType> {
public:
    Fwd::LightNode& GetLight() override { return this->m_node; }
};

// "Light": spot, omni, directional, area or omni-ambient, with shadows, a
// projected image and an IES profile.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdLight : public FwdLightTypeOf<FwdLight> {
public:
    static constexpr const char* kClassId = "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6";
    static const Row kRows[];

    FwdLight();
    void ApplyOwn(Scenegraph::LightNode& light);
    // Its light, shadows and emitter plane are made again every frame; the
    // projected image and the profile are read, not written.
    bool DrawsAfreshEachFrame() const override { return true; }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Ambient Light": light from all sides, fading with distance from the node.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdAmbientLight : public FwdLightTypeOf<FwdAmbientLight> {
public:
    static constexpr const char* kClassId = "63AE7585-28A4-41DD-8A3E-E82EF949E39A";
    static const Row kRows[];

    FwdAmbientLight();
    void ApplyOwn(Scenegraph::LightNode& light) { light.m_lightKind = Scenegraph::kLightOmniAmbient; }
    // Its light is made again every frame.
    bool DrawsAfreshEachFrame() const override { return true; }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Area Light": a plane emitting light, placed and sized by the transform.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdAreaLight : public FwdLightTypeOf<FwdAreaLight> {
public:
    static constexpr const char* kClassId = "162AAC96-7500-4FD9-83D5-34991661767B";
    static const Row kRows[];

    FwdAreaLight();
    void ApplyOwn(Scenegraph::LightNode& light);
    // Its light, shadows and emitter plane are made again every frame.
    bool DrawsAfreshEachFrame() const override { return true; }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Directional Light": parallel light along the node's Z axis.
// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdDirectionalLight : public FwdLightTypeOf<FwdDirectionalLight> {
public:
    static constexpr const char* kClassId = "EF1B8544-7F83-4076-AF2E-30A21CDF6608";
    static const Row kRows[];

    FwdDirectionalLight();
    void ApplyOwn(Scenegraph::LightNode& light);
    // Its light and shadows are made again every frame.
    bool DrawsAfreshEachFrame() const override { return true; }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
