#pragma once
// "Environment Map": the document side of the environment map. "Envmap
// Image" (an image resource) is the source unless an image is linked to the
// node's "Envmap Image" input; "Image Source Mapping" picks dual paraboloid
// (0) or equirectangular (1, "Spherical"); "Apply Mode" reflection (0),
// refraction (1) or direct mapping (2).
//
// "Planar Environment Map": the document side of the planar environment
// map; "Wrap Mode U" and "Wrap Mode V" pick "Repeat" (0), "Clamp" (1) or
// "Border With Black" (2) outside the image's square.

#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/postfx/PlanarEnvmapNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdEnvmapPostProcessNode : public FwdBaseNode {
public:
    FwdEnvmapPostProcessNode();
    ~FwdEnvmapPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The texture follows its resource every frame (an image loads after
    // the properties are applied).
    void Update(FXBase::UpdateContext& context) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Environment Map"; }

    Fwd::EnvironmentMapNode& GetEnvironmentMapNode() { return m_node; }
    // Draws the source image fitted into the rectangle (left, top, right,
    // bottom; pixels of the bound target) over a dark fill; false without
    // an image, a device or a draw context.
    bool DrawThumbnail(const int32_t rect[4]);

private:
    Fwd::EnvironmentMapNode m_node;
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_mapping = 1;
};

class FwdPlanarEnvmapPostProcessNode : public FwdBaseNode {
public:
    FwdPlanarEnvmapPostProcessNode();
    ~FwdPlanarEnvmapPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Planar Environment Map"; }

    Fwd::PlanarEnvmapNode& GetPlanarEnvmapNode() { return m_node; }

private:
    Fwd::PlanarEnvmapNode m_node;
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
