/*
 * Emits particles at feature points found in a video, movie or still image, and lets optical flow
 * push the living ones. Emit resolves the picture, gathers the points, prepares the emission and
 * dispatches the birth kernel; ApplyAffector finds a flow field and hands it to MoveByFlow. Both
 * paths share the active shader and m_image, which Emit refreshes from the movie and ApplyAffector
 * reads afterwards. The point buffers are either borrowed from a linked feature node or owned by
 * this node, and m_ownsPoints records which, so that owned ones alone are given back.
 */
#include "fwd/particles/ParticleGPUVideoFeatureEmitterNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/renderer/Video.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBirthSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoFindFeaturesNode.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUVideoFeatureEmitterNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPUVideoFeatureEmitterNode", kParticleGPUVideoFeatureEmitterNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

// Shared between the nodes of this class: GetActiveShader takes it up and the destructor lets go
// through ReleaseShared.
BaseShader* g_videoFeatureEmitterShader = nullptr;

// The node of link i when it is an enabled video-processing node.
VideoProcessingBaseNode* VideoFeatureLinkedVideo(const Scenegraph::NodeInput& input, uint32_t i)
{
    Scenegraph::BaseNode* node = input.GetNode(i);
    // The kind test is what makes the static cast below valid. A disabled node counts as not
    // linked.
    if (!node || !node->m_enabled || !node->IsKindOf(VideoProcessingBaseNode::kPrime)) return nullptr;
    return static_cast<VideoProcessingBaseNode*>(node);
}

void VideoFeatureSetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    // An effect that lacks the semantic is passed over silently, so a custom shader need not
    // declare every texture.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

} // namespace

ParticleGPUVideoFeatureEmitterNode::ParticleGPUVideoFeatureEmitterNode()
{
    Scenegraph::NameParameters(*this, kParticleGPUVideoFeatureEmitterNodeParameters);
    m_videoNode.AddAcceptedType(VideoProcessingBaseNode::kPrime);
    m_opticalFlowNode.AddAcceptedType(VideoOpticalFlowNode::kPrime);
    m_videoFeatureNode.AddAcceptedType(VideoFindFeaturesNode::kPrime);
    m_depthVideoNode.AddAcceptedType(VideoProcessingBaseNode::kPrime);
}

ParticleGPUVideoFeatureEmitterNode::~ParticleGPUVideoFeatureEmitterNode()
{
    // Gives back owned buffers only; points borrowed from a feature node stay with that node.
    ReturnOwnedPoints();
    ReleaseShared(m_classShader, g_videoFeatureEmitterShader);
}

int32_t ParticleGPUVideoFeatureEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    Scenegraph::NodeInput* own[] = {&m_videoNode, &m_opticalFlowNode, &m_videoFeatureNode, &m_depthVideoNode};
    for (Scenegraph::NodeInput* input : own) out.PushBack(input);
    return int32_t(std::size(own)) + ParticleGPUEmitterNode::GetNodeInputs(out);
}

void ParticleGPUVideoFeatureEmitterNode::Render(Scenegraph::RenderContext* context,
                                                Scenegraph::BaseRenderManager* manager)
{
    // Linked video nodes are asked for their output before the base renders. Disabled nodes get
    // the request too, although VideoFeatureLinkedVideo later passes them over.
    for (const Scenegraph::NodeInput* input : {&m_videoNode, &m_depthVideoNode})
        for (uint32_t i = 0; i < input->GetNumLinks(); ++i)
            if (Scenegraph::BaseNode* node = input->GetNode(i); node && node->IsKindOf(VideoProcessingBaseNode::kPrime))
                static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
    ParticleGPUEmitterNode::Render(context, manager);
}

void ParticleGPUVideoFeatureEmitterNode::ReleaseFrameResources()
{
    ParticleGPUEmitterNode::ReleaseFrameResources();
    ReturnOwnedPoints();
}

BaseShader* ParticleGPUVideoFeatureEmitterNode::GetActiveShader()
{
    return ParticleBirth::ActiveShader(m_shader, m_classShader, g_videoFeatureEmitterShader,
                                       "ParticleVideoFeatureEmitterShader.fx");
}

bool ParticleGPUVideoFeatureEmitterNode::AddMaterial(ParticleGPUBufferSet* buffers)
{
    // The life values are written only after the base has accepted the material; on failure the
    // buffers' record life is left alone.
    if (!ParticleGPUEmitterNode::AddMaterial(buffers)) return false;
    ParticleBirth::SetAddedRecordLife(buffers, m_life.GetValue(), m_lifeRandomness.GetValue());
    return true;
}

void ParticleGPUVideoFeatureEmitterNode::SetImage(D3D11::Texture* texture, bool useThickness)
{
    // The movie must be cleared, or the next ResolveImage with a context would replace this image
    // with a movie frame.
    m_movie = nullptr;
    m_image = texture;
    m_useThickness = useThickness ? 1 : 0;
}

void ParticleGPUVideoFeatureEmitterNode::SetMovie(Core::Video* movie, bool useThickness)
{
    m_movie = movie;
    // Becomes null when there is no movie or its texture is not a D3D11 one.
    m_image = movie ? dynamic_cast<D3D11::Texture*>(movie->GetTexture()) : nullptr;
    m_useThickness = useThickness ? 1 : 0;
}

int32_t ParticleGPUVideoFeatureEmitterNode::MovieFrame(float timeOffset, float time, float fps, int32_t frameCount)
{
    if (frameCount <= 0) return -1;
    const double frames = (double(timeOffset) + double(time)) * double(fps);
    // Out of the range of an index (or not a number): the first frame.
    if (!(std::fabs(frames) < 2147483520.0)) return 0;
    // The range test above keeps this conversion defined. The remainder keeps the sign of the
    // time, so -30 in a movie of 50 frames stays -30 and is clamped to 0: negative times hold the
    // first frame instead of looping backwards.
    const int32_t frame = int32_t(frames) % frameCount;
    return std::clamp(frame, 0, frameCount - 1);
}

float ParticleGPUVideoFeatureEmitterNode::FlowInterval(bool fromFlowNode, float motionVectorFps)
{
    if (fromFlowNode) return kFlowNodeInterval;
    // A rate of 50 gives 0.02 seconds; zero or a negative rate gives 0.04, the same as 25 fps, and
    // so avoids a division by zero.
    return motionVectorFps > 0.0f ? 1.0f / motionVectorFps : 0.04f;
}

// Picks the picture in order of precedence: linked video nodes, then the movie, then the stored
// image. Among several links the last one with an output wins. The movie is moved on only when a
// context is given; calls without one return the m_image left by the previous call.
D3D11::Texture* ParticleGPUVideoFeatureEmitterNode::ResolveImage(RenderContext* context)
{
    D3D11::Texture* video = nullptr;
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* node = VideoFeatureLinkedVideo(m_videoNode, i))
            if (D3D11::Texture* output = node->GetOutputTexture()) video = output;
    if (video) return video;
    if (m_movie && context) {
        const int32_t frame =
                MovieFrame(m_timeOffset.GetValue(), context->m_time, m_aviFps.GetValue(), m_movie->m_frameCount);
        // A movie without frames yields no picture at all, even if m_image still holds a texture.
        if (frame < 0) return nullptr;
        m_movie->SetFrame(float(frame) + 0.0001f, m_aviFps.GetValue(), context->m_deltaTime, false);
        // The texture is fetched again after the frame change and kept in m_image for the calls
        // that pass no context.
        m_image = dynamic_cast<D3D11::Texture*>(m_movie->GetTexture());
    }
    return m_image;
}

D3D11::Texture* ParticleGPUVideoFeatureEmitterNode::ResolveDepth() const
{
    D3D11::Texture* depth = nullptr;
    for (uint32_t i = 0; i < m_depthVideoNode.GetNumLinks(); ++i)
        if (VideoProcessingBaseNode* node = VideoFeatureLinkedVideo(m_depthVideoNode, i)) {
            // The secondary output is preferred and the main one stands in for it. The last
            // enabled node decides, even if it has neither output, in which case the depth is
            // null.
            D3D11::Texture* second = node->GetSecondaryOutputTexture();
            depth = second ? second : node->GetOutputTexture();
        }
    return depth;
}

// A movie counts as ready before it has a texture; Emit checks the resolved image again.
bool ParticleGPUVideoFeatureEmitterNode::IsReady(RenderContext*) { return m_movie || ResolveImage() != nullptr; }

void ParticleGPUVideoFeatureEmitterNode::ReturnOwnedPoints()
{
    if (m_ownsPoints) {
        OC::GiveBack(m_points);
        OC::GiveBack(m_pointCount);
    }
    // Cleared for borrowed buffers as well, so no pointer into a feature node outlives this call.
    m_points = m_pointCount = nullptr;
    m_ownsPoints = false;
}

bool ParticleGPUVideoFeatureEmitterNode::GatherFeaturePoints(RenderContext* context, D3D11::Texture* image)
{
    // Must come first: it gives back the previous points before the pointers are overwritten, and
    // leaves m_ownsPoints false for the borrowed case below.
    ReturnOwnedPoints();
    if (m_videoFeatureNode.GetNumLinks() > 0) {
        Scenegraph::BaseNode* node = m_videoFeatureNode.GetNode(0);
        if (node && node->IsKindOf(VideoFindFeaturesNode::kPrime)) {
            // A linked node's points are used as they are: its settings decide them.
            auto* features = static_cast<VideoFindFeaturesNode*>(node);
            m_points = features->GetFeatureList();
            m_pointCount = features->GetFeatureCount();
            // A linked feature node with missing buffers ends the search here; the node's own
            // detection is not tried instead.
            return m_points && m_pointCount;
        }
    }
    // An image is needed just for the node's own detection, not for borrowed points.
    if (!image) return false;
    if (!m_vision) m_vision = std::make_unique<VisionProcessingUtils>();
    m_points = m_trackEdgeFeaturesOnly != 0
                       ? m_vision->FindGoodCorners(image, nullptr, context, m_minimumDistance.GetValue(),
                                                   m_threshold.GetValue(), m_edgeThreshold.GetValue())
                       : m_vision->ExtractCorners(image, context, m_minimumDistance.GetValue(), m_threshold.GetValue(),
                                                  nullptr, 0, 0.0f);
    // Set before the count is made, so the points are still given back later if counting yields
    // nothing.
    m_ownsPoints = m_points != nullptr;
    if (m_points) m_pointCount = m_vision->CountPoints(m_points, context);
    return m_points && m_pointCount;
}

void ParticleGPUVideoFeatureEmitterNode::BindDepth(BaseShader* shader, D3D11::Texture* depth)
{
    VideoFeatureSetTexture(shader, "DEPTHIMAGETEXTURE", depth);
    // The flag is written in both cases, because the shader may be shared and could still hold the
    // value bound for another node.
    OC::BindUInt(shader, "USEDEPTHTEXTURE", depth ? 1u : 0u);
}

// Births particles at the feature points. Nothing happens without particle buffers, an image, a
// shader and both point buffers.
void ParticleGPUVideoFeatureEmitterNode::Emit(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers || !buffers->HasParticleBuffers()) return;
    D3D11::Texture* image = ResolveImage(context);
    BaseShader* shader = GetActiveShader();
    if (!image || !shader) return;
    BindDepth(shader, ResolveDepth());
    if (!GatherFeaturePoints(context, image)) return;
    {
        // The inner block limits how long the emitter's world matrix is in force; it ends before
        // the transforms are moved on.
        ParticleBirth::ScopedEmitterWorld world(context, m_worldMatrix);
        D3D11::StructuredBuffer* counter = PrepareEmission(context, buffers, shader, m_emissionRate.GetValue());
        if (counter && m_emissionCount > 0 && buffers->m_respawnList) {
            ParticleBirth::BindBirthConstants(shader, *this, buffers);
            FeedParameters(shader, *this, kParticleGPUVideoFeatureEmitterNodeParameters);
            OC::BindUInt(shader, "LIMITEMISSIONSPERPOINT", m_limitEmissionsPerPoint);
            VideoFeatureSetTexture(shader, "IMAGETEXTURE", image);
            OC::Bind(shader, "FEATUREPOINTBUFFER", m_points);
            OC::Bind(shader, "FEATUREPOINTCOUNTBUFFER", m_pointCount);
            DispatchEmission(context, shader, "EmitParticles");
            // The points may be given back before the shader is used again, so the effect must not
            // go on holding them.
            OC::Bind(shader, "FEATUREPOINTBUFFER", nullptr);
            OC::Bind(shader, "FEATUREPOINTCOUNTBUFFER", nullptr);
        }
        // Outside the test, so the counter is given back even when nothing was dispatched.
        OC::GiveBack(counter);
    }
    // Reached even if no particle was due, but not after one of the early returns above.
    MoveTransformsOn(context);
}

void ParticleGPUVideoFeatureEmitterNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // The first flow node that has a field wins, unlike the video links, where the last one does.
    D3D11::Texture* flow = nullptr;
    for (uint32_t i = 0; i < m_opticalFlowNode.GetNumLinks() && !flow; ++i) {
        Scenegraph::BaseNode* node = m_opticalFlowNode.GetNode(i);
        if (node && node->IsKindOf(VideoOpticalFlowNode::kPrime))
            if (D3D11::RenderTarget* field = static_cast<VideoOpticalFlowNode*>(node)->GetFlowField())
                flow = field->GetTexture();
    }
    // Passing no context keeps the movie where Emit left it, so the flow is applied with the same
    // picture and the movie does not advance twice.
    MoveByFlow(context, buffers, flow, ResolveImage(), FlowInterval(flow != nullptr, m_motionVectorFps.GetValue()));
}

void ParticleGPUVideoFeatureEmitterNode::MoveByFlow(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                    D3D11::Texture* flow, D3D11::Texture* image, float interval)
{
    BaseShader* shader = GetActiveShader();
    // The pass also needs the affector velocity buffer, which Emit does not ask for.
    if (!shader || !context || !buffers || !buffers->HasParticleBuffers() || !buffers->m_affectorVelocity) return;
    BindDepth(shader, ResolveDepth());
    if (!flow || !image) return;
    ParticleBirth::ScopedEmitterWorld world(context, m_worldMatrix);
    // Scales the flow, measured over one interval, to the length of this step. An effect of 2, a
    // step of 0.02 and an interval of 0.04 give 1.0. An interval of zero or less turns the push
    // off instead of dividing by it.
    OC::BindFloat(shader, "OPTICALFLOWAMOUNT",
                  interval > 0.0f ? m_motionVectorEffect.GetValue() * buffers->m_stepDelta / interval : 0.0f);
    // Lets the kernel take world positions back into the emitter's own space.
    ParticleBirth::BindMatrix(shader, "WORLDINVERSE", Core::MatrixInverse(nullptr, m_worldMatrix));
    VideoFeatureSetTexture(shader, "OPTICALFLOWTEXTURE", flow);
    VideoFeatureSetTexture(shader, "IMAGETEXTURE", image);
    ParticleBirth::RunAffectorPass(context, shader, *this, buffers, "GenerateAffectorVelocities");
}

} // namespace Tessarine::Fwd
