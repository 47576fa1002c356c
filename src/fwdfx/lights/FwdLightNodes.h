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
// Shadow settings live in the group "Shadows"; documents that stored them
// under "Attributes" still load.

#include "fwd/lights/LightNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the four types share: the embedded light, the members their apply
// steps read, the target choice and the common answers.
class FwdLightNodeType : public FwdBaseNode {
public:
    ~FwdLightNodeType() override;

    const char* GetTypeName() const override { return m_typeName; }
    // Documents older than version 1 had only the legacy lighting model.
    void SetDocumentVersion(int32_t version) override;

    Fwd::LightNode& GetLight() { return m_light; }

    // Values of "Shadow Map Size" are brought into this range.
    static int32_t ClampShadowMapSize(int32_t size);

protected:
    explicit FwdLightNodeType(const char* typeName);

    // The base's apply step, then the light to write: the target when it is
    // a light, else the embedded one, named after this node.
    Scenegraph::LightNode& BeginApply(FXBase::RuntimeNode* target);
    // The projection (1 for parallel light) and the shadow map size
    // brought into range, after the rows have copied it.
    static void ApplyShadowMapSize(Scenegraph::LightNode& light, uint8_t parallelProjection);
    // The cone angles' range and the shadow group's enable rule; false
    // when not answered (the rows answer the rest).
    bool DescribeLight(FXBase::PropertyRequest& request, bool shadowRule);
    // The property's first channel, 0 when it is missing.
    float PropertyValue(const char* group, const char* name);

    // Read by the apply steps; the rest of the values go straight into
    // the light.
    int32_t m_doubleSided = 1;
    FXBase::Resource* m_projectionImage = nullptr;
    FXBase::Resource* m_iesProfile = nullptr;
    Fwd::LightNode m_light;

private:
    const char* m_typeName;
};

// "Light": spot, omni, directional, area or omni-ambient, with shadows, a
// projected image and an IES profile.
class FwdLight : public FwdLightNodeType {
public:
    FwdLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Ambient Light": light from all sides, fading with distance from the node.
class FwdAmbientLight : public FwdLightNodeType {
public:
    FwdAmbientLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Area Light": a plane emitting light, placed and sized by the transform.
class FwdAreaLight : public FwdLightNodeType {
public:
    FwdAreaLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

// "Directional Light": parallel light along the node's Z axis.
class FwdDirectionalLight : public FwdLightNodeType {
public:
    FwdDirectionalLight();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Its light and shadows are made again every frame.
    bool DrawsAfreshEachFrame() const override { return true; }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
