#pragma once
// A GPU particle emitter that gives birth on the feature points (corners)
// of an image: the points of a linked "Video Feature Node", else corners
// the emitter finds itself each frame in its image (the output of the last
// linked "Video Node", else the static image or the movie's frame of the
// time). Slot p of the system is born on point p mod N, in the image's
// plane (x and y by the image's height, so the image keeps its aspect),
// pushed into depth by a linked "Depth Video Node" and coloured by the
// image under the point. As an affector the emitter carries its particles
// along the optical flow of a linked "Optical Flow Node".

#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Parameter.h"

#include <memory>

namespace Tessarine::Core {
class Video;
}

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class VisionProcessingUtils;

class ParticleGPUVideoFeatureEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUVideoFeatureEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleVideoFeatureEmitterShader.fx";
    // Seconds between the two frames an optical-flow node measures.
    static constexpr float kFlowNodeInterval = 0.04f;

    ParticleGPUVideoFeatureEmitterNode();
    ~ParticleGPUVideoFeatureEmitterNode() override;
    ParticleGPUVideoFeatureEmitterNode(const ParticleGPUVideoFeatureEmitterNode&) = delete;
    ParticleGPUVideoFeatureEmitterNode& operator=(const ParticleGPUVideoFeatureEmitterNode&) = delete;

    // "Video Node", "Optical Flow Node", "Video Feature Node", "Depth Video
    // Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Marks the outputs of the linked video and depth nodes as used.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // True with a static image or an enabled "Video Node" link with an output.
    bool IsReady(RenderContext* context) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // The affector step with a given flow image (pixels per interval
    // seconds) over the given image.
    void MoveByFlow(RenderContext* context, ParticleGPUBufferSet* buffers, D3D11::Texture* flow, D3D11::Texture* image,
                    float interval);
    // A static image, or a movie whose frame follows the context time;
    // each clears the other.
    void SetImage(D3D11::Texture* texture, bool useThickness);
    void SetMovie(Core::Video* movie, bool useThickness);
    // The movie frame at a context time: truncate((timeOffset + time) x
    // fps) modulo the frame count (the remainder keeps the dividend's
    // sign), clamped to the frames; -1 for a movie without frames.
    static int32_t MovieFrame(float timeOffset, float time, float fps, int32_t frameCount);
    BaseShader* GetActiveShader();
    // The points of the last gathering and their count buffer (first word).
    D3D11::StructuredBuffer* GetFeaturePoints() const { return m_points; }
    D3D11::StructuredBuffer* GetFeaturePointCount() const { return m_pointCount; }
    // The flow interval the affector step divides by: the flow node's
    // when one gives a flow image, else 1 / "Motion Vector Fps" (0.04 s
    // when that is 0 or below).
    static float FlowInterval(bool fromFlowNode, float motionVectorFps);

    Scenegraph::NodeInput m_videoNode{"Video Node", 1};
    Scenegraph::NodeInput m_opticalFlowNode{"Optical Flow Node", 1};
    Scenegraph::NodeInput m_videoFeatureNode{"Video Feature Node", 1};
    Scenegraph::NodeInput m_depthVideoNode{"Depth Video Node", 1};

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_motionVectorEffect;
    Scenegraph::Envelope m_aviFps;
    Scenegraph::Envelope m_motionVectorFps;
    Scenegraph::Envelope m_timeOffset;
    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_minimumDistance;
    Scenegraph::Envelope m_edgeThreshold;

    uint32_t m_trackEdgeFeaturesOnly = 0;
    uint32_t m_limitEmissionsPerPoint = 1;
    uint8_t m_useThickness = 0;          // stored for the document
    float m_emissionAreaMin[2] = {0, 0}; // stored for the document
    float m_emissionAreaMax[2] = {1, 1};
    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    // The points of the linked feature node, else of the emitter's own
    // detection in the image; false without any.
    bool GatherFeaturePoints(RenderContext* context, D3D11::Texture* image);
    void ReturnOwnedPoints();
    // The image of the last enabled "Video Node" link with an output, else
    // the static image or the movie's current frame (chosen by the time
    // when a context is given).
    D3D11::Texture* ResolveImage(RenderContext* context = nullptr);
    // The depth image of the last enabled "Depth Video Node" link, or null.
    D3D11::Texture* ResolveDepth() const;
    void BindDepth(BaseShader* shader, D3D11::Texture* depth);

    D3D11::Texture* m_image = nullptr; // not owned
    Core::Video* m_movie = nullptr;    // not owned
    std::unique_ptr<VisionProcessingUtils> m_vision;
    D3D11::StructuredBuffer* m_points = nullptr;
    D3D11::StructuredBuffer* m_pointCount = nullptr;
    bool m_ownsPoints = false;           // borrowed from the cache by the own detection
    BaseShader* m_classShader = nullptr; // one reference on the shared effect
};

using ParticleGPUVideoFeatureEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUVideoFeatureEmitterNode>;
inline constexpr ParticleGPUVideoFeatureEmitterNodeParameter kParticleGPUVideoFeatureEmitterNodeParameters[] = {
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_life, "Life", "5"}.Feeds(
                "LIFE"),
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_randomness, "Randomness",
                                                    "0.5"}
                .Feeds("RANDOMNESS"),
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_emissionRate,
                                                    "Emission Rate", "1"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_lifeRandomness,
                                                    "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_motionVectorEffect,
                                                    "Motion Vector Effect", "1"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_aviFps, "Avi Fps", "25"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_motionVectorFps,
                                                    "Motion Vector Fps", "12.5"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_timeOffset, "Time Offset"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_threshold, "Threshold",
                                                    "0.005"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_minimumDistance,
                                                    "Minimum Distance", "5"},
        ParticleGPUVideoFeatureEmitterNodeParameter{&ParticleGPUVideoFeatureEmitterNode::m_edgeThreshold,
                                                    "Edge Threshold", "0.1"},
};
constexpr const auto& ParametersOf(const ParticleGPUVideoFeatureEmitterNode*)
{
    return kParticleGPUVideoFeatureEmitterNodeParameters;
}

} // namespace Tessarine::Fwd
