#pragma once
// Layers of real node types for the graph tests: a node type embedding a
// transformable run-time node (optionally a camera or a light), a root node
// with a CPU-only run-time scene, and a fixture with a current document,
// one scene and one layer.

#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/effect/BaseRootNode.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/Instance.h"
#include "fxbase/effect/RootScene.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GraphTest {

using namespace Tessarine::FXBase;
namespace SG = Tessarine::Scenegraph;

inline constexpr const char* kSceneEffectClassId = "6F0B7A2E-41C3-4D8A-9E55-0A1B2C3D4E5F";

// A transformable run-time node whose output can be marked as used.
class OutputNode : public SG::Node {
public:
    bool IsOutputUsed() override { return m_outputUsed; }
    SG::BaseNode* CreateClone() override
    {
        auto* clone = new OutputNode();
        CopyTo(clone);
        return clone;
    }
    bool m_outputUsed = false;
};

// A node type with a "Transform" group bound to its run-time node's
// position envelopes.
class SceneEffect : public Effect {
public:
    enum Kind { PLAIN, CAMERA, LIGHT };

    explicit SceneEffect(Kind kind = PLAIN)
    {
        SetClassId(kSceneEffectClassId);
        switch (kind) {
        case PLAIN: m_node.reset(new OutputNode()); break;
        case CAMERA: m_node.reset(new SG::CameraNode()); break;
        case LIGHT: m_node.reset(new SG::LightNode()); break;
        }
        BindSceneNode(m_node.get());
        AddFloatProperty("Transform", "Position X", "0", &m_position[0]);
        AddFloatProperty("Transform", "Position Y", "0", &m_position[1]);
        AddFloatProperty("Transform", "Position Z", "0", &m_position[2]);
    }
    ~SceneEffect() override { BindSceneNode(nullptr); }

    void ApplyProperties(RuntimeNode* node) override
    {
        auto* target = dynamic_cast<SG::Node*>(SceneNodeOf(node ? node : GetSceneNode()));
        if (!target) return;
        target->SetName(GetName().c_str());
        BindEnvelope("Transform", "Position X", 0, target->GetTransformEnvelope(SG::Node::kPositionX));
        BindEnvelope("Transform", "Position Y", 0, target->GetTransformEnvelope(SG::Node::kPositionY));
        BindEnvelope("Transform", "Position Z", 0, target->GetTransformEnvelope(SG::Node::kPositionZ));
    }

    SG::Node* Runtime() const { return static_cast<SG::Node*>(m_node.get()); }
    OutputNode* Output() const { return dynamic_cast<OutputNode*>(m_node.get()); }

    float m_position[3] = {0, 0, 0};

private:
    std::unique_ptr<SG::BaseNode> m_node;
};

// Makes SceneEffect known to every factory manager (copies of layers
// create their nodes through it).
inline void RegisterSceneEffect()
{
    EffectDescriptor descriptor;
    descriptor.m_classId = kSceneEffectClassId;
    descriptor.m_name = "Scene Effect";
    NodeClassRegistry::GetInstance().RegisterEffect(descriptor, [](const std::string&) { return new SceneEffect(); });
}

// The run-time scene of the test root node: the scene graph's own scene.
class CpuRootScene : public RootScene {
public:
    SG::Scene* GetScene() override { return &m_scene; }
    void OnGraphRebuilt() override { ++m_rebuilds; }
    SG::EditorObjectRenderer* GetEditorObjectRenderer() override { return nullptr; }
    SG::BaseNode* PickNodeAt(float, float) override { return m_picked; }

    SG::Scene m_scene;
    SG::BaseNode* m_picked = nullptr;
    int m_rebuilds = 0;
};

class TestRootNode : public BaseRootNode {
public:
    void SetClassId(const char* classId) { Effect::SetClassId(classId); }
    RootScene* GetRuntimeScene() override { return &m_rootScene; }
    SG::Scene& GetScene() { return m_rootScene.m_scene; }
    CpuRootScene m_rootScene;
};

// A current document with one scene and one layer.
class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSceneEffect();
        m_document = std::make_unique<Document>();
        m_document->Initialise();
        Document::SetCurrentDocument(m_document.get());
        Scene* scene = new Scene();
        m_document->AddScene(scene);
        scene->Release();
        m_layer = NewLayer("Layer 1");
    }
    void TearDown() override
    {
        m_document.reset();
        Document::SetCurrentDocument(nullptr);
    }

    Layer* NewLayer(const std::string& name)
    {
        Layer* layer = new Layer();
        layer->SetName(name);
        layer->NewGuid();
        m_document->GetScene(0)->AddLayer(layer); // the scene takes the reference
        return layer;
    }

    // Gives the node a GUID, a graph position and a time bar, and adds it to
    // the parent node or else the layer (which holds the reference).
    template <typename T> T* Add(T* node, int32_t left = 0, int32_t top = 0, Node* parent = nullptr,
                                 Layer* layer = nullptr)
    {
        node->AssignNewGuid();
        node->SetGraphRect({left, top, left + 130, top + 22});
        auto* segment = new TimeSegment();
        segment->SetRange(0, 1000);
        node->GetTime().AddSegment(segment);
        if (parent) parent->AddSubNode(node);
        else (layer ? layer : m_layer)->AddNode(node);
        node->Release();
        return node;
    }

    TestRootNode* AddRoot(Layer* layer = nullptr) { return Add(new TestRootNode(), 0, -100, nullptr, layer); }

    static SG::BaseNode* Runtime(Node* node) { return SceneNodeOf(node->GetSceneNode()); }

    std::unique_ptr<Document> m_document;
    Layer* m_layer = nullptr;
};

} // namespace GraphTest
