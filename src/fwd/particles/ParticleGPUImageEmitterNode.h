#pragma once
// A GPU particle emitter that gives birth on the pixels of an image: a
// static image, or the texture of a linked image-producing node ("Video
// Node"). Each pixel that passes the cull test (alpha, luminance or both
// against "Alpha Threshold") is worth one particle a step, or one per
// thickness layer; a pyramid of per-pixel counts built on the GPU lets each
// birth find its pixel in logarithmic time, so the births follow the image
// without any read-back. Particles lie in the [-1, 1] square of the image
// (x scaled by the aspect), are carried into the world by the emitter's
// transform and take the pixel's colour. "Limit Emissions Per Pixel" caps
// the births of a pixel until it fails the cull test again, or the
// timeline restarts.

#include "fwd/images/ImageNodeInput.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class ParticleGPUImageEmitterNode : public ParticleGPUEmitterNode {
public:
    ParticleGPUImageEmitterNode();
    ~ParticleGPUImageEmitterNode() override;
    ParticleGPUImageEmitterNode(const ParticleGPUImageEmitterNode&) = delete;
    ParticleGPUImageEmitterNode& operator=(const ParticleGPUImageEmitterNode&) = delete;

    // "Video Node", "Motion Video Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The base's envelopes, then the seventeen of this emitter.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ReleaseFrameResources() override;

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool IsReady(RenderContext* context) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    // The base record with "Life" as the emitter life.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // Nothing when both equal the stored ones; the flag is kept only with a texture.
    void SetImage(D3D11::Texture* texture, bool useThickness);
    // True with a static image or an enabled "Video Node" link.
    bool HasImageSource() const;
    // The custom effect when one is set, else the shared one.
    BaseShader* GetActiveShader();

    // The pyramid's base size and level count for an image of w x h: the
    // smallest powers of two at or above the image, halved (at least 1),
    // then halved down to 1 x 1.
    struct PyramidShape {
        uint32_t m_width = 1;
        uint32_t m_height = 1;
        uint32_t m_levels = 1;
        uint32_t m_cells = 1; // of every level together
    };
    static PyramidShape ShapeOfPyramid(uint32_t width, uint32_t height);

    ImageNodeInput m_videoNode{"Video Node", 1000};
    Scenegraph::NodeInput m_motionVideoNode{"Motion Video Node", 1000};

    Scenegraph::Envelope m_life{"Life", 5.0f};
    Scenegraph::Envelope m_randomness{"Randomness", 0.5f};
    Scenegraph::Envelope m_emissionRate{"Emission Rate", 1.0f};
    Scenegraph::Envelope m_lifeRandomness{"Life Randomness", 0.9f};
    Scenegraph::Envelope m_imageColourAdaption{"Image Colour Adaption", 0.0f};
    Scenegraph::Envelope m_initialVelocity{"Initial Velocity", 0.0f};
    Scenegraph::Envelope m_motionVectorEffect{"Motion Vector Effect", 1.0f};
    Scenegraph::Envelope m_motionVectorScaleX{"Motion Vector Scale X", 1.0f};
    Scenegraph::Envelope m_motionVectorScaleY{"Motion Vector Scale Y", 1.0f};
    Scenegraph::Envelope m_motionVectorMax{"Motion Vector Max", 1000.0f};
    Scenegraph::Envelope m_aviFps{"Avi Fps", 25.0f};
    Scenegraph::Envelope m_motionVectorFps{"Motion Vector Fps", 12.5f};
    Scenegraph::Envelope m_timeOffset{"Time Offset", 0.0f};
    Scenegraph::Envelope m_alphaThreshold{"Alpha Threshold", 0.1f};
    Scenegraph::Envelope m_luminanceOffsetScale{"Luminance Offset Scale", 0.0f};
    Scenegraph::Envelope m_thickness{"Thickness", 1.0f};
    Scenegraph::Envelope m_maxEmissionsPerPixel{"Max Emissions Per Pixel", 0.0f};

    uint8_t m_useThickness = 0;
    uint32_t m_pixelCullMode = 0;
    uint32_t m_flipImage = 0;
    uint32_t m_limitEmissionsPerPixel = 0;
    uint32_t m_useImageAlpha = 1;
    uint32_t m_useKinectDepths = 0;
    float m_imageAspect = 1.0f;
    float m_emissionAreaMin[2] = {0, 0}; // stored for the document
    float m_emissionAreaMax[2] = {1, 1};
    Core::Matrix44 m_imageTransform;
    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    // The texture of the last "Video Node" link that yields one (with its
    // transform), else the static image with identity.
    D3D11::Texture* ResolveImageSource(RenderContext* context, Core::Matrix44& transform) const;
    // Per-pixel counts and the pyramid above them; false when a pass is missing.
    bool BuildHistopyramid(RenderContext* context, BaseShader* shader, D3D11::Texture* image);
    void BindImageConstants(BaseShader* shader, D3D11::Texture* image);

    D3D11::Texture* m_image = nullptr;                         // not owned
    D3D11::StructuredBuffer* m_particleCounts = nullptr;       // borrowed, per step
    D3D11::StructuredBuffer* m_histopyramid = nullptr;         // borrowed, per step
    D3D11::StructuredBuffer* m_pixelEmissionCounter = nullptr; // borrowed, kept across steps
    uint32_t m_counterWidth = 0;
    uint32_t m_counterHeight = 0;
    PyramidShape m_pyramid;
    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
