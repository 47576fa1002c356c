#pragma once
// A GPU particle emitter that gives birth on the pixels of an image: a
// static image, a movie's current frame, or the texture of a linked image-
// producing node ("Video Node"). Each pixel that passes the cull test
// (alpha, luminance or both against "Alpha Threshold", the alpha from a
// linked image plane's alpha image when it has one) is worth one particle a
// step, or one per thickness layer; a pyramid of per-pixel counts built on
// the GPU lets each birth find its pixel in logarithmic time, so the births
// follow the image without any read-back. Particles lie in the [-1, 1]
// square of the image (x scaled by the aspect), are carried into the world
// by the emitter's transform and take the pixel's colour. "Limit Emissions
// Per Pixel" caps the births of a pixel until it fails the cull test again,
// or the timeline restarts. With a depth image (a linked video node's second
// output) and "Use Kinect Depths" the births are unprojected from it. In the
// affector pass a flow texture ("Motion Video Node": an optical flow's field
// or a field's velocity) carries the living particles along, their colour
// follows the image and "Initial Velocity" pushes them once.

#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleImagePyramid.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Core {
class Video;
}
namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class EditorObjectRenderer;

class ParticleGPUImageEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUImageEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleImageEmitterShader.fx";
    ParticleGPUImageEmitterNode();
    ~ParticleGPUImageEmitterNode() override;
    ParticleGPUImageEmitterNode(const ParticleGPUImageEmitterNode&) = delete;
    ParticleGPUImageEmitterNode& operator=(const ParticleGPUImageEmitterNode&) = delete;

    // "Video Node", "Motion Video Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    // Marks the linked image producers' outputs as requested and lets the
    // linked video nodes of "Motion Video Node" process the frame.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The editor's plane at the emitter's image.
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // The flow pass: nothing without a flow texture.
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    bool IsReady(RenderContext* context) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    // The base record with "Life" and "Life Randomness" as the emitter's.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // Nothing when both equal the stored ones; the flag is kept only with a texture.
    void SetImage(D3D11::Texture* texture, bool useThickness);
    // The same for a movie (not owned); the image becomes its texture.
    void SetMovie(Core::Video* movie, bool useThickness);
    // The movie frame shown at a time: truncate((offset + time) x fps)
    // modulo the frame count (keeping the dividend's sign), clamped into
    // the movie; -1 without frames.
    static int32_t MovieFrameAt(float time, float timeOffset, float fps, int32_t frameCount);
    // True with a static image or an enabled "Video Node" link.
    bool HasImageSource() const;
    // The custom effect when one is set, else the shared one.
    BaseShader* GetActiveShader();

    using PyramidShape = ParticleImagePyramid::Shape;
    static PyramidShape ShapeOfPyramid(uint32_t width, uint32_t height)
    {
        return ParticleImagePyramid::ShapeOf(width, height);
    }

    // What the image source resolves to for a step.
    struct ImageSource {
        D3D11::Texture* m_texture = nullptr;
        D3D11::Texture* m_alpha = nullptr; // an image plane's alpha image
        D3D11::Texture* m_depth = nullptr; // a video node's second output
        Core::Matrix44 m_transform;
    };
    // The linked source of the last "Video Node" link that yields a
    // texture (with its alpha and depth images and its transform); else
    // the movie's frame or the static image with identity.
    ImageSource ResolveImageSource(RenderContext* context) const;
    // The flow texture of the last "Motion Video Node" link that gives one.
    D3D11::Texture* ResolveFlowTexture(RenderContext* context) const;

    ImageNodeInput m_videoNode{"Video Node", 1000};
    Scenegraph::NodeInput m_motionVideoNode{"Motion Video Node", 1000};

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_imageColourAdaption;
    Scenegraph::Envelope m_initialVelocity;
    Scenegraph::Envelope m_motionVectorEffect;
    Scenegraph::Envelope m_motionVectorScaleX;
    Scenegraph::Envelope m_motionVectorScaleY;
    Scenegraph::Envelope m_motionVectorMax;
    Scenegraph::Envelope m_aviFps;
    Scenegraph::Envelope m_motionVectorFps;
    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_alphaThreshold;
    Scenegraph::Envelope m_luminanceOffsetScale;
    Scenegraph::Envelope m_thickness;
    Scenegraph::Envelope m_maxEmissionsPerPixel;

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

    const ParticleImagePyramid& GetPyramid() const { return m_pyramid; }

private:
    void BindImageConstants(BaseShader* shader, const ImageSource& source);
    // The constants the emission and the flow passes share.
    void SetEmitterConstants(BaseShader* shader, ParticleGPUBufferSet* buffers);
    // The movie's frame of the step made current; its texture or null.
    D3D11::Texture* ShowMovieFrame(RenderContext* context);
    // Context world := flip x emitter x image transform.
    Core::Matrix44 ImageWorld() const;

    D3D11::Texture* m_image = nullptr; // not owned
    Core::Video* m_movie = nullptr;    // not owned
    ParticleImagePyramid m_pyramid;
    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
    Core::Ref<EditorObjectRenderer> m_editorRenderer;
};

using ParticleGPUImageEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUImageEmitterNode>;
inline constexpr ParticleGPUImageEmitterNodeParameter kParticleGPUImageEmitterNodeParameters[] = {
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_imageColourAdaption,
                                             "Image Colour Adaption"}
                .Feeds("IMAGECOLOURADAPTION"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_initialVelocity, "Initial Velocity"}.Feeds(
                "INITIALVELOCITYAMOUNT"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_motionVectorEffect, "Motion Vector Effect",
                                             "1"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_motionVectorScaleX,
                                             "Motion Vector Scale X", "1"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_motionVectorScaleY,
                                             "Motion Vector Scale Y", "1"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_motionVectorMax, "Motion Vector Max",
                                             "1000"}
                .Feeds("MOTIONVECTORMAX"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_aviFps, "Avi Fps", "25"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_motionVectorFps, "Motion Vector Fps",
                                             "12.5"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_timeOffset, "Time Offset"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_alphaThreshold, "Alpha Threshold", "0.1"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_luminanceOffsetScale,
                                             "Luminance Offset Scale"}
                .Feeds("LUMINANCEOFFSETSCALE"),
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_thickness, "Thickness", "1"},
        ParticleGPUImageEmitterNodeParameter{&ParticleGPUImageEmitterNode::m_maxEmissionsPerPixel,
                                             "Max Emissions Per Pixel", "1"},
};
constexpr const auto& ParametersOf(const ParticleGPUImageEmitterNode*)
{
    return kParticleGPUImageEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
