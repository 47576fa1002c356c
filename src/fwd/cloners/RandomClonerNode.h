#pragma once
// The "Random Cloner" node: clones of its children scattered in a box
// around the node, each turned within given angle ranges and shrunk by a
// random part of its scale. The layout depends only on the clone number and
// the node's seed, so it is the same in every frame while the values stay
// the same. Unlike the grid cloner it has no render job: it generates its
// records, runs the effectors and builds the matrices while the scene graph
// renders it, then renders its children with them.

#include "fwd/cloners/CloneHelpers.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/cloners/ClonerJobs.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class RandomClonerNode : public Scenegraph::WithParameters<RandomClonerNode, Scenegraph::Node>, public ClonerJobOwner {
public:
    // Shared with the other cloners that lay out clones without the grid
    // cloner's base.
    static constexpr uint32_t kPrime = 2399;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "ClonerShader.fx";
    // The seed of every random cloner's layout.
    static constexpr uint32_t kSeed = 0x2545F491u;

    RandomClonerNode();
    ~RandomClonerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    Scenegraph::BaseNode* CreateClone() override;
    // "Effectors", then the node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;

    // ClonerJobOwner: only the clean-up job runs.
    void GenerateClones(RenderContext*, RenderManager*, const ClonerRenderJob&) override {}
    void EndClonerFrame() override;

    // The clone count: the integer part of "Num Clones" (NaN and negative
    // values as 0), at most
    // ClonerNode::kMaxClones (logged once per node when cut).
    int64_t GetCloneCount();
    CloneHelpers& GetCloneHelpers() { return m_helpers; }

    Scenegraph::NodeInput m_effectors{"Effectors", Scenegraph::ClonerNode::kMaxEffectorLinks};
    Scenegraph::Envelope m_numClones;
    Scenegraph::Envelope m_spreadX;
    Scenegraph::Envelope m_spreadY;
    Scenegraph::Envelope m_spreadZ;
    Scenegraph::Envelope m_scaleRandomness;
    Scenegraph::Envelope m_cloneScale;
    Scenegraph::Envelope m_spreadPitch;   // degrees
    Scenegraph::Envelope m_spreadHeading; // degrees
    Scenegraph::Envelope m_spreadBank;    // degrees
    uint32_t m_seed = kSeed;
    int32_t m_rotateClones = 0;
    int32_t m_scaleClones = 0;
    int32_t m_spawnMode = Scenegraph::ClonerNode::kSpawnAll;

private:
    BaseShader* GetClassEffect();

    CloneHelpers m_helpers;
    BaseShader* m_classEffect = nullptr; // one reference on the class's shared "ClonerShader"
    ClonerJobPool m_jobs{this};
};

inline constexpr Scenegraph::Parameter<RandomClonerNode> kRandomClonerNodeParameters[] = {
        {&RandomClonerNode::m_numClones, "Num Clones", "50"},
        Scenegraph::Parameter<RandomClonerNode>{&RandomClonerNode::m_cloneScale, "Clone Scale", "1"}.Feeds("CLONESCALE"),
        {&RandomClonerNode::m_spreadX, "Spread X", "10"},
        {&RandomClonerNode::m_spreadY, "Spread Y", "10"},
        {&RandomClonerNode::m_spreadZ, "Spread Z", "10"},
        Scenegraph::Parameter<RandomClonerNode>{&RandomClonerNode::m_scaleRandomness, "Scale Randomness", "0.2"}.Feeds(
                "CLONESCALESPREAD"),
        {&RandomClonerNode::m_spreadPitch, "Spread Pitch", "180"},
        {&RandomClonerNode::m_spreadHeading, "Spread Heading", "180"},
        {&RandomClonerNode::m_spreadBank, "Spread Bank", "180"},
};
constexpr const auto& ParametersOf(const RandomClonerNode*) { return kRandomClonerNodeParameters; }

struct RandomClonerNodeType : Scenegraph::NodeTypeDeclaration<RandomClonerNode> {
    using N = RandomClonerNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2E0D7FF2-CF9F-423a-A394-82840697B3D6",
                                                            "Random Cloner",
                                                            "Random Cloner",
                                                            "Cloning",
                                                            0x7DAA78,
                                                            "FwdRandomCloner"};
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_numClones),
            Row{"Attributes", "Node Spawn Mode", "1"}.Copies(&N::m_spawnMode).NumberedChoices(kSpawnModes),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_cloneScale),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_scaleRandomness),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_spreadX),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_spreadY),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_spreadZ),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_spreadHeading),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_spreadPitch),
            Row::Of("Attributes", kRandomClonerNodeParameters, &N::m_spreadBank),
            Row{"Attributes", "Rotate Clones", "1"}.Copies(&N::m_rotateClones).Widget(kCheckBox),
            Row{"Attributes", "Scale Clones", "1"}.Copies(&N::m_scaleClones).Widget(kCheckBox),
    };
};

} // namespace Tessarine::Fwd
