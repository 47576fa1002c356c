#pragma once
// The image cloner: a grid of NX x NY cells laid over an image, one clone of
// the node's children on every cell whose brightness reaches the threshold.
// The image decides the clone's scale, its push off the grid (through the
// offset image, the image itself without one) and, optionally, its colour;
// the grid lies on a plane or wraps a sphere as an equirectangular map.
// Rendering follows the grid cloner: each invocation borrows clone-instance
// buffers, records them in the clone helpers and renders the children into
// them, and its pooled render job generates the records on the GPU
// ("GenerateImageClones"), multiplies them under a parent cloner, runs the
// effectors and builds the matrices before the frame's passes.

#include "fwd/cloners/GpuLayoutClonerNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;

class CloneToImageNode : public Scenegraph::WithParameters<CloneToImageNode, GpuLayoutClonerNode> {
public:
    // Cells per axis and in all.
    static constexpr uint32_t kMaxCellsPerAxis = 512;
    static constexpr uint32_t kMaxCells = 262144;
    static constexpr const char* kEffectName = "CloneToImageShader.fx";

    enum LuminanceMode : int32_t { kLuminance = 0, kAlpha = 1, kLuminanceTimesAlpha = 2 };
    enum OutputShape : int32_t { kShapePlane = 0, kShapeSphere = 1 };

    CloneToImageNode();
    ~CloneToImageNode() override;
    CloneToImageNode(const CloneToImageNode&) = delete;
    CloneToImageNode& operator=(const CloneToImageNode&) = delete;

    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // Returns the generation's buffers and the helpers' frame records.
    void ReleaseFrameResources() override;
    // "Image Node", "Effectors", "Depth Image Node", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ClonerJobOwner.
    void GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job) override;

    // NX, NY: the integer part of "Num Clones X" / "Y" when positive (NaN
    // counts 0), at most 512 each.
    uint32_t GetCellsX() const;
    uint32_t GetCellsY() const;
    // The instance buffer's element count for a grid: NX x NY rounded up to
    // a multiple of 1024, at least 1024.
    static uint32_t InstanceBufferSize(uint32_t cellsX, uint32_t cellsY);

    ImageNodeInput m_imageNode{"Image Node", 1};
    ImageNodeInput m_depthImageNode{"Depth Image Node", 1};
    D3D11::Texture* m_fallbackTexture = nullptr; // the "Image" resource's texture, not owned

    Scenegraph::Envelope m_firstCloneX;
    Scenegraph::Envelope m_firstCloneY;
    Scenegraph::Envelope m_numClonesX;
    Scenegraph::Envelope m_numClonesY;
    Scenegraph::Envelope m_cloneScale;
    Scenegraph::Envelope m_cloneScaleByBrightness;
    Scenegraph::Envelope m_cloneOffsetByBrightness;
    Scenegraph::Envelope m_imageScaleX;
    Scenegraph::Envelope m_imageScaleY;
    Scenegraph::Envelope m_brightnessThreshold;
    // Scale X, Y, offset X, Y, crop left, right, top, bottom.
    Scenegraph::Envelope m_uvDeltas[8] = {
        Scenegraph::Envelope{"UV Scale X Delta", 0.0f},  Scenegraph::Envelope{"UV Scale Y Delta", 0.0f},
        Scenegraph::Envelope{"UV Offset X Delta", 0.0f}, Scenegraph::Envelope{"UV Offset Y Delta", 0.0f},
        Scenegraph::Envelope{"UV Crop Left Delta", 0.0f}, Scenegraph::Envelope{"UV Crop Right Delta", 0.0f},
        Scenegraph::Envelope{"UV Crop Top Delta", 0.0f}, Scenegraph::Envelope{"UV Crop Bottom Delta", 0.0f}};

    int32_t m_spawnMode = 0;
    int32_t m_colourClones = 0;
    int32_t m_brightnessScaleAxisMask = 7;
    int32_t m_scaleByPixelSize = 0;
    int32_t m_scaleImageByAspect = 0;
    int32_t m_luminanceMode = kLuminance;
    int32_t m_filter = 0;
    int32_t m_outputShape = kShapePlane;

private:
    static BaseShader* m_sharedEffect; // the class effect while a node holds it

    void GiveBackInstanceBuffer();

    D3D11::StructuredBuffer* m_instanceBuffer = nullptr; // borrowed during one generation
};

inline constexpr Scenegraph::Parameter<CloneToImageNode> kCloneToImageNodeParameters[] = {
        {&CloneToImageNode::m_numClonesX, "Num Clones X", "32"},
        {&CloneToImageNode::m_numClonesY, "Num Clones Y", "32"},
        Scenegraph::Parameter<CloneToImageNode>{&CloneToImageNode::m_firstCloneX, "First Clone X"}.Feeds("FIRSTCLONEX"),
        Scenegraph::Parameter<CloneToImageNode>{&CloneToImageNode::m_firstCloneY, "First Clone Y"}.Feeds("FIRSTCLONEY"),
        {&CloneToImageNode::m_imageScaleX, "Image Scale X", "1"},
        {&CloneToImageNode::m_imageScaleY, "Image Scale Y", "1"},
        Scenegraph::Parameter<CloneToImageNode>{&CloneToImageNode::m_cloneScale, "Clone Scale", "1"}.Feeds(
                "CLONESCALE"),
        Scenegraph::Parameter<CloneToImageNode>{&CloneToImageNode::m_cloneScaleByBrightness,
                                                "Clone Scale By Brightness"}
                .Feeds("CLONESCALEBYBRIGHTNESS"),
        Scenegraph::Parameter<CloneToImageNode>{&CloneToImageNode::m_cloneOffsetByBrightness,
                                                "Clone Offset By Brightness"}
                .Feeds("CLONEOFFSETBYBRIGHTNESS"),
        Scenegraph::Parameter<CloneToImageNode>{&CloneToImageNode::m_brightnessThreshold, "Brightness Threshold"}.Feeds(
                "LUMINANCETHRESHOLD"),
        // The UV deltas stay an array the layout pass reads by index.
        Scenegraph::ListedBlock<CloneToImageNode, &CloneToImageNode::m_uvDeltas>(),
};
constexpr const auto& ParametersOf(const CloneToImageNode*) { return kCloneToImageNodeParameters; }

} // namespace Tessarine::Fwd
