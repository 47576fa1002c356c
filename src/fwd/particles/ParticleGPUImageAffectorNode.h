#pragma once
// Image affector: an image (the document's picture, a movie's frame
// chosen by time, or the current output of a linked video-processing,
// render-to-texture, field or image-plane node) as a shape in the
// affector's XY plane. Pixels whose alpha (or luminance) passes "Alpha
// Threshold" are filled; a pyramid of render targets gives every texel its
// nearest filled pixel. "Repel" and "Attract" push particles from or pull
// them to that pixel, "Displace" moves them onto the height surface of the
// image's brightness, "Collision" runs in the collision stage and changes
// nothing. "Image Colour Adaption" lets particles take the pixel's colour.
// No image: nothing happens.
//
// The pyramid of the document's image is made again only when what it is
// made from changed: another texture or resource, its size or format, the
// effect, "Alpha Threshold", "Thickness" or the cull mode. Every other
// source (a movie's frame, a linked node's output or picture, a texture
// the device may write) is made again at every run, as nothing tells when
// its texels were written.

#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::Core {
class Video;
}
namespace Tessarine::Platform::Gpu {
class ShaderResourceView;
class Texture2D;
} // namespace Tessarine::Platform::Gpu
namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

class ParticleGPUImageAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUImageAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleImageAffectorShader.fx";
    enum Mode : int32_t { kRepel = 0, kAttract = 1, kCollision = 2, kDisplace = 3 };
    enum BlendMode : int32_t { kAdd = 0, kBlend = 1, kMax = 2 };

    ParticleGPUImageAffectorNode();
    // What the effect takes of "Thickness": in steps of the 8-bit image, not below 0.
    static float ThicknessStepsOf(float thickness);
    ~ParticleGPUImageAffectorNode() override;

    // "Video Node", then the affector's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Asks the linked video-processing nodes inside their time range for
    // their output this frame.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The editor's preview: the nearest-pixel texture over the image's
    // square ("ColorNormal"), when there is one; then the range circles.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    // Stage 1 for repel, attract and displace; stage 3 for collision.
    bool RunsInStage(int32_t stage) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyCollision(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) override;
    // Returns the nearest-pixel texture to the cache; the next run makes
    // it again.
    void ReleaseFrameResources();
    // How many times the nearest-pixel pyramid was made.
    uint64_t GetPyramidBuildCount() const { return m_pyramidBuilds; }

    // The document's image (not owned; null for none) and the thickness
    // flag; clears the movie.
    void SetImageTexture(D3D11::Texture* texture, bool useThickness);
    // The document's movie (not owned; null for none) and the thickness
    // flag; clears the image. Each run shows the frame
    // truncate(("Time Offset" + time) x "Avi Fps") modulo its frame count.
    void SetVideoSource(Core::Video* movie, bool useThickness);
    Core::Video* GetVideoSource() const { return m_movie; }
    // The texture the last run used (null before one or without an image).
    D3D11::Texture* GetCurrentTexture() const { return m_currentTexture; }
    BaseShader* GetEffect();
    D3D11::RenderTarget* GetNearestPixelTexture() const { return m_nearestPixels; }

    Scenegraph::NodeInput m_videoNode{"Video Node"};
    Scenegraph::Envelope m_velocityAmount;
    Scenegraph::Envelope m_spreadAngle;
    Scenegraph::Envelope m_innerRadius;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_blendWeight;
    Scenegraph::Envelope m_aviFps;
    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_alphaThreshold;
    Scenegraph::Envelope m_luminanceOffsetScale;
    Scenegraph::Envelope m_thickness;
    Scenegraph::Envelope m_imageColourAdaption;
    int32_t m_velocityMode = kRepel;
    int32_t m_imageSearchMode = 0;
    bool m_useThickness = false;
    int32_t m_pixelCullMode = 0;
    int32_t m_flip = 0;
    int32_t m_blendMode = kAdd;
    float m_imageAspect = 1.0f;
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    // The texture in use this run and its transform; false without one.
    bool FindImage(RenderContext& context, Core::Matrix44& transform);
    // The nearest-filled-pixel pyramid of the current texture.
    void BuildNearestPixels(RenderContext& context, BaseShader& effect);
    // Steps 1-6 of both apply operations; the effect, or null.
    BaseShader* Prepare(RenderContext& context, const Core::Matrix44* systemWorld, bool pyramid);

    // What the pyramid was last made from, when that was the document's
    // image and nothing may write its texels (references keep the texture
    // and its device resource and view, so no other takes their addresses);
    // empty otherwise.
    struct PyramidSource {
        Core::Ref<D3D11::Texture> m_texture;
        Core::Ref<Platform::Gpu::Texture2D> m_resource;
        Core::Ref<Platform::Gpu::ShaderResourceView> m_view;
        uint32_t m_width = 0, m_height = 0, m_format = 0;
        const BaseShader* m_effect = nullptr;
        float m_alphaThreshold = 0.0f, m_thickness = 0.0f;
        int32_t m_pixelCullMode = 0;
    };
    // The current texture's record for the pyramid made with effect; an
    // empty one when the texture is not the document's image or may be
    // written.
    PyramidSource DescribePyramidSource(const BaseShader& effect) const;
    static bool SamePyramidSource(const PyramidSource& a, const PyramidSource& b);

    D3D11::Texture* m_imageTexture = nullptr;   // the document's image; not owned
    Core::Video* m_movie = nullptr;             // the document's movie; not owned
    Core::Matrix44 m_imageTransform;            // of the current texture
    D3D11::Texture* m_currentTexture = nullptr; // in use this run; not owned
    D3D11::RenderTarget* m_nearestPixels = nullptr; // borrowed from the cache
    bool m_currentIsDocumentImage = false;          // the current texture is m_imageTexture
    PyramidSource m_pyramidSource;
    uint64_t m_pyramidBuilds = 0;
    BaseShader* m_classEffect = nullptr;
};

using ParticleGPUImageAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUImageAffectorNode>;
inline constexpr ParticleGPUImageAffectorNodeParameter kParticleGPUImageAffectorNodeParameters[] = {
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_velocityAmount, "Velocity Amount", "1.0"}
                .Feeds("VELOCITYSCALE"),
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_spreadAngle, "Spread Angle", "1"},
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_radius, "Radius", "10.0"},
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_innerRadius, "Inner Radius"},
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_randomness, "Randomness"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_blendWeight, "Blend Weight", "1"}.Feeds(
                "AFFECTORBLENDWEIGHT"),
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_imageColourAdaption,
                                              "Image Colour Adaption"}
                .Feeds("IMAGECOLOURADAPTION"),
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_aviFps, "Avi Fps", "25"},
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_timeOffset, "Time Offset"},
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_alphaThreshold, "Alpha Threshold", "0"}
                .Feeds("IMAGEALPHATHRESHOLD"),
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_luminanceOffsetScale,
                                              "Luminance Offset Scale"}
                .Feeds("LUMINANCEOFFSETSCALE"),
        ParticleGPUImageAffectorNodeParameter{&ParticleGPUImageAffectorNode::m_thickness, "Thickness", "1"}
                .Feeds("THICKNESS")
                .Shaped(&ParticleGPUImageAffectorNode::ThicknessStepsOf),
};
constexpr const auto& ParametersOf(const ParticleGPUImageAffectorNode*)
{
    return kParticleGPUImageAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
