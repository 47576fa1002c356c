#pragma once
// The procedural cloner ("Clone To Procedurals"): clones of its children in
// the cells of a voxel grid that lie within a band of a procedural
// signed-distance shape. The shape's distance code is generated from a tree
// of procedural modelling nodes by the procedural meshing runtime, which
// this engine does not have yet: the node keeps its inputs, envelopes and
// switches so that documents load and keep their values, and renders
// nothing (saying so once).

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class CloneToProceduralsNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 4679;
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // The kind "Procedural Root" accepts (procedural-meshing roots).
    static constexpr uint32_t kMeshingBaseRootPrime = 601;

    CloneToProceduralsNode();
    ~CloneToProceduralsNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Nothing is drawn: without the procedural meshing runtime there is no
    // shape to clone onto. One record per process says so.
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // "Procedural Root", "Effectors", "Bounding Box", then the node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The nine transform envelopes, then "Num Voxels X", "Y", "Z", "Scale
    // Stiffness", "Rotation Stiffness", "Clone Scale", "Distance Threshold"
    // and "Min Distance Threshold".
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The template effect a project's "Shader" resource gives (not owned).
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    BaseShader* GetEffect() const { return m_effect; }
    // Whether the process has said that procedural cloning is unavailable.
    static bool HasReportedUnavailable();

    Scenegraph::NodeInput m_effectors{"Effectors", 1000};
    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::Envelope m_numVoxelsX{"Num Voxels X", 0.0f};
    Scenegraph::Envelope m_numVoxelsY{"Num Voxels Y", 0.0f};
    Scenegraph::Envelope m_numVoxelsZ{"Num Voxels Z", 0.0f};
    Scenegraph::Envelope m_scaleStiffness{"Scale Stiffness", 0.0f};
    Scenegraph::Envelope m_rotationStiffness{"Rotation Stiffness", 0.0f};
    Scenegraph::Envelope m_cloneScale{"Clone Scale", 0.0f};
    Scenegraph::Envelope m_distanceThreshold{"Distance Threshold", 0.0f};
    Scenegraph::Envelope m_minDistanceThreshold{"Min Distance Threshold", -1.0f};
    int32_t m_rotationAffectsClones = 0;
    int32_t m_scaleAffectsClones = 0;
    int32_t m_colourClones = 0;
    int32_t m_spawnMode = 0;

private:
    BaseShader* m_effect = nullptr;
};

} // namespace Tessarine::Fwd
