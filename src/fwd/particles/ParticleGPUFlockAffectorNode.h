#pragma once
// Flock affector: steers the particles like a flock of birds. Every
// particle looks at the neighbours it can see ("Visibility Angle") within
// "Cohesion Radius" and "Avoidance Radius", combines goal seeking,
// cohesion, alignment and avoidance into a desired heading, turns towards
// it by at most "Rotation Limit" degrees per second, chooses a speed
// between "Min Speed" and "Max Speed" that slows near its goal, and adds
// the move as a displacement before integration (stage 1).
//
// Goals: up to 16 scene nodes linked to "Flock Goal Nodes", spread over
// the particles by slot or by emitter; object nodes among the links give
// every particle slot a point of their surfaces instead (one surface
// sample per slot from the shared particle mesh data, following the
// objects' deformers), blended with the point goals. The first object of
// "Obstacle Nodes" yields a per-particle obstacle record (the outward
// direction to its surface and the signed distance, from the object's
// cached distance volume) for effects that want it; the flocking rules do
// not read it. Neighbours are found in a grid of
// n^3 cells ("Grid Transform Node" places its [-1, 1]^3; positions outside
// wrap); with the system's "Deterministic" flag each cell's run is sorted.
// The grid resolution is rounded to a power of two between 32 and 256.

#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/objects/ParticleMeshData.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;
class ObjectSDF;

class ParticleGPUFlockAffectorNode
    : public Scenegraph::WithParameters<ParticleGPUFlockAffectorNode, ParticleGPUAffectorNode> {
public:
    static constexpr const char* kEffectName = "ParticleFlockAffectorShader.fx";
    static constexpr uint32_t kMaxPointGoals = 16;
    static constexpr float kPointGoalWeight = 0.05f;

    ParticleGPUFlockAffectorNode();
    // What the effect takes of "Visibility Angle" (degrees: the cosine of it)
    // and of "Slowdown At Goal Distance" (its inverse, the distance at least 0.001).
    static float VisibilityCosineOf(float degrees);
    static float SlowdownScaleOf(float distance);
    ~ParticleGPUFlockAffectorNode() override;

    // "Flock Goal Nodes", "Grid Transform Node", "Obstacle Nodes", "Kinect
    // Skeleton", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // The goal buffer back to the cache.
    void ReleaseFrameResources() override;

    void BindFlockParameters(RenderContext* context);
    // A new goal buffer (capacity float4: goal in the affector's space,
    // weight), or null.
    D3D11::StructuredBuffer* BuildFlockGoals(RenderContext* context, ParticleGPUBufferSet* buffers);
    // The mesh data of the goal objects (null without one that has vertex
    // records), its transforms updated relative to `world`.
    ParticleGPUMeshData* PrepareMeshGoal(RenderContext* context, ParticleGPUBufferSet* buffers,
                                         const Core::Matrix44& world);
    // A new obstacle buffer (capacity float4: the outward unit direction to
    // the first obstacle object's surface and the signed distance to it, in
    // the particle system's space; zero for dead slots and without an
    // obstacle), or null. The caller gives it back.
    D3D11::StructuredBuffer* BuildObstacles(RenderContext* context, ParticleGPUBufferSet* buffers);
    // The obstacle records of every live slot from a distance volume of an
    // object placed by objectWorld, into the obstacle buffer.
    void MeasureObstacle(RenderContext* context, ParticleGPUBufferSet* buffers, const ObjectSDF& sdf,
                         const Core::Matrix44& objectWorld, D3D11::StructuredBuffer* obstacles);
    // The surface-goal fade of the Kinect link (1 without one, at least
    // 1e-4), advanced by one step.
    float UpdateKinectFactor(float step);
    static int32_t RoundGridResolution(int32_t resolution);
    void SetGridResolution(int32_t resolution) { m_gridResolution = RoundGridResolution(resolution); }
    int32_t GetGridResolution() const { return m_gridResolution; }
    // The goals of the last update (null before the first or after the
    // frame's resources went back).
    D3D11::StructuredBuffer* GetGoalBuffer() const { return m_goals; }

    BaseShader* GetEffect();

    Scenegraph::NodeInput m_flockGoalNodes{"Flock Goal Nodes", 1000};
    Scenegraph::NodeInput m_gridTransformNode{"Grid Transform Node", 1};
    Scenegraph::NodeInput m_obstacleNodes{"Obstacle Nodes", 1000};
    Scenegraph::NodeInput m_kinectSkeleton{"Kinect Skeleton", 1};

    Scenegraph::Envelope m_cellSize;
    Scenegraph::Envelope m_goalSeeking;
    Scenegraph::Envelope m_minGoalSeek;
    Scenegraph::Envelope m_maxGoalSeek;
    Scenegraph::Envelope m_avoidance;
    Scenegraph::Envelope m_cohesion;
    Scenegraph::Envelope m_alignment;
    Scenegraph::Envelope m_cohesionRadius;
    Scenegraph::Envelope m_avoidanceRadius;
    Scenegraph::Envelope m_visibilityAngle;
    Scenegraph::Envelope m_rotationLimit;
    Scenegraph::Envelope m_maxSpeed;
    Scenegraph::Envelope m_minSpeed;
    Scenegraph::Envelope m_slowdownDistance;
    Scenegraph::Envelope m_goalMovementWeight;
    Scenegraph::Envelope m_kinectMotionThreshold;
    Scenegraph::Envelope m_meshGoalSeeking;
    Scenegraph::Envelope m_nullGoalSeeking;
    Scenegraph::Envelope m_weight;

    int32_t m_meshDataKey = 0;
    bool m_2D = false;
    uint32_t m_goalAllocationMode = 0; // 0 by particle slot, 1 by emitter
    BaseShader* m_currentShader = nullptr; // from the node type; not owned

private:
    ParticleGPUMeshTransformPair m_meshGoalState;
    BaseShader* m_classEffect = nullptr;
    BaseShader* m_effect = nullptr; // the effect of the current call
    D3D11::StructuredBuffer* m_goals = nullptr; // borrowed: the last update's goals
    int32_t m_gridResolution = 32;
    float m_kinectFade = 0.0f;
    float m_kinectFactor = 1.0f;
    bool m_kinectLinked = false;
};

using ParticleGPUFlockAffectorNodeParameter = Scenegraph::Parameter<ParticleGPUFlockAffectorNode>;
inline constexpr ParticleGPUFlockAffectorNodeParameter kParticleGPUFlockAffectorNodeParameters[] = {
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_cellSize, "Cell Size", "1"},
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_goalSeeking, "Goal Seeking", "0.2"}
                .Feeds("GOALSEEKING"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_minGoalSeek, "Min Goal Seek Threshold",
                                              "0.0"}
                .Feeds("MINGOALSEEKING"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_maxGoalSeek, "Max Goal Seek Threshold",
                                              "1000"}
                .Feeds("MAXGOALSEEKING"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_avoidance, "Avoidance", "1"}.Feeds(
                "AVOIDANCE"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_cohesion, "Cohesion", "1.0"}.Feeds(
                "COHESION"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_alignment, "Alignment", "0.1"}.Feeds(
                "ALIGNMENT"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_cohesionRadius, "Cohesion Radius", "1.0"}
                .Feeds("COHESIONRADIUS"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_avoidanceRadius, "Avoidance Radius", "1"}
                .Feeds("AVOIDANCERADIUS"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_visibilityAngle, "Visibility Angle",
                                              "0.5"}
                .Feeds("VISIBILITYCOSANGLETHRESHOLD")
                .Shaped(&ParticleGPUFlockAffectorNode::VisibilityCosineOf),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_rotationLimit, "Rotation Limit", "0.5"},
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_maxSpeed, "Max Speed", "2"},
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_minSpeed, "Min Speed", "2"},
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_slowdownDistance,
                                              "Slowdown At Goal Distance", "1"}
                .Feeds("SLOWDOWNATGOALDISTANCE")
                .Shaped(&ParticleGPUFlockAffectorNode::SlowdownScaleOf),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_goalMovementWeight,
                                              "Goal Movement Weight", "1"}
                .Feeds("GOALMOVEMENTWEIGHT")
                .Range(0, 1),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_kinectMotionThreshold,
                                              "Kinect Motion Threshold", "1.0"},
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_meshGoalSeeking, "Mesh Goal Seeking",
                                              "1.0"},
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_nullGoalSeeking, "Null Goal Seeking",
                                              "1.0"}
                .Feeds("NULLGOALSEEKING"),
        ParticleGPUFlockAffectorNodeParameter{&ParticleGPUFlockAffectorNode::m_weight, "Weight", "1.0"}.Feeds("WEIGHT"),
};
constexpr const auto& ParametersOf(const ParticleGPUFlockAffectorNode*)
{
    return kParticleGPUFlockAffectorNodeParameters;
}

} // namespace Tessarine::Fwd
