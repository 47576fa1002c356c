#pragma once
// "Material": a material of the document that geometry nodes link to their
// "Material" input. Its material group drives the run-time material node's
// parameters; shading nodes below it extend the material's shader.
//
// Its thumbnail is the material on a lit sphere: the node renders the
// shared preview scene with its run-time material into a 256 x 256 target
// borrowed from the render-target cache and keeps it until the next change
// of its values.

#include "fwd/shading/MaterialNode.h"
#include "fwdfx/shading/MaterialParametersTarget.h"
#include "fxbase/effect/MaterialNode.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
}

namespace Tessarine::FwdFX {

class MaterialPreviewScene;

// Kept by hand: its properties are the material group its base declares, not rows; the preview is its own.
// A document-side class for an apply step of its own.
class FwdMaterialNode : public FXBase::MaterialNode {
public:
    static constexpr int32_t kPreviewSize = 256;

    FwdMaterialNode();
    ~FwdMaterialNode() override;

    // The values into the run-time material; a kept preview is given back
    // so that the next thumbnail shows them.
    void ApplyProperties(FXBase::RuntimeNode* node) override;
    const char* GetTypeName() const override { return "Material"; }
    FXBase::MaterialTarget* GetMaterialNode() override { return &m_target; }

    // Renders the preview into a fresh target (the kept one goes back
    // first); false when the device, the cache or the scene is missing.
    bool RenderPreview();
    // Draws the preview (rendered first when none is kept) into the
    // rectangle (left, top, right, bottom; pixels of the current target),
    // keeping its aspect ratio and centred; false when nothing was drawn.
    bool DrawThumbnail(const int32_t rect[4]);
    // The rectangle that a preview of the given size fills inside rect.
    static void FitPreview(const int32_t rect[4], int32_t width, int32_t height, int32_t out[4]);

    D3D11::RenderTarget* GetPreviewTarget() const { return m_previewTarget; }
    Fwd::MaterialNode& GetRuntimeMaterial() { return m_node; }

private:
    void ReleasePreviewTarget();

    Fwd::MaterialNode m_node;
    MaterialParametersTarget m_target{m_node.m_parameters};
    D3D11::RenderTarget* m_previewTarget = nullptr; // borrowed from the cache
    MaterialPreviewScene* m_previewScene = nullptr; // one hold
};

} // namespace Tessarine::FwdFX
