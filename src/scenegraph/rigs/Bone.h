#pragma once
// A transformable node of a skeleton: its bind (rest) pose and the skinning
// parameters an object's skin deformation reads, the limits of its rotation
// channels (radians) for IK solving, and an optional "World Rotation
// Controller" whose world rotation turns the bone in place.

#include "core/math/Matrix44.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <string>

namespace Tessarine::Scenegraph {

class Bone : public Node {
public:
    static constexpr uint32_t kPrime = 19;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kDegreesToRadians = 0.017453292f;

    Bone();
    ~Bone() override;

    uint32_t GetTypeId() const override;
    // Computes the rest transform first, so that child bones initialised
    // below this one see it, then Node's initialisation.
    void Initialise(BaseNode* parent) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // "World Rotation Controller", then Node's inputs.
    int32_t GetNodeInputs(NodeInputList& out) override;
    // Node's world transform, then the controllers' world rotations.
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    // Node's copy, then the skinning and limit settings (not the ranges).
    void CopyTo(BaseNode* destination) override;

    // Bind pose: the rest position and direction (after the pivot) times
    // the parent bone's rest transform; a baked transform replaces the
    // bone's own part.
    void ComputeRestTransform(BaseNode* parent);

    // Setters of the scene-file reader; angles in degrees.
    void SetRestPosition(float x, float y, float z);
    void SetRestDirection(float headingDegrees, float pitchDegrees, float bankDegrees);
    void SetWeightMapName(const char* name) { m_weightMapName = name ? name : ""; }
    void SetHeadingLimits(float minimumDegrees, float maximumDegrees);
    void SetPitchLimits(float minimumDegrees, float maximumDegrees);
    void SetBankLimits(float minimumDegrees, float maximumDegrees);

    // Limit pair of rotation channel 0 (heading), 1 (pitch) or 2 (bank).
    const float* GetLimits(int32_t channel) const;

    NodeInput m_worldRotationController;
    Core::Matrix44 m_controllerTransform;
    Core::Matrix44 m_restTransform;
    Core::Matrix44 m_parentRestTransform;
    Core::Matrix44 m_inverseRestTransform;
    int32_t m_boneActive = 1;
    std::string m_weightMapName;
    int32_t m_weightMapOnly = 0;
    float m_restPosition[3] = {0, 0, 0};
    float m_restDirection[3] = {0, 0, 0}; // heading, pitch, bank (radians)
    float m_restLength = 0.0f;
    float m_reserved[2] = {1.0f, 1.0f};
    float m_minRange = 0.0f;
    float m_maxRange = 1.0f;
    int32_t m_falloffType = 5;
    int32_t m_scaleStrength = 0;
    int32_t m_limitedRange = 0;
    int32_t m_reservedWord = 0;
    float m_strength = 1.0f;
    float m_headingLimits[2] = {-kTwoPi, kTwoPi};
    float m_pitchLimits[2] = {-kTwoPi, kTwoPi};
    float m_bankLimits[2] = {-kTwoPi, kTwoPi};
};

} // namespace Tessarine::Scenegraph
