#pragma once
// Test support for LightWave scenes: a recording handler that also makes
// stand-ins of the renderer's scene nodes (object, morph and spline deformer
// nodes), records what the scene reader hands them, and can serve objects
// made in memory; and a helper that parses scene text.

#include "RecordingHandler.h"
#include "core/system/Stream.h"
#include "resource/MDDFile.h"
#include "resource/MDDNode.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "resource/lightwave/LwsParser.h"
#include "resource/lightwave/LwsScene.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TessTest {

// A node of the given type id offering the named envelopes after the
// transform ones.
class TestSceneNode : public Scenegraph::Node {
public:
    TestSceneNode(uint32_t typeId, std::vector<std::pair<const char*, float>> envelopes) : m_typeId(typeId)
    {
        for (auto& [name, value] : envelopes) m_extra.push_back(std::make_unique<Scenegraph::Envelope>(name, value));
    }
    uint32_t GetTypeId() const override { return m_typeId; }
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override
    {
        int32_t n = Node::GetEnvelopes(out);
        for (auto& e : m_extra) out.PushBack(e.get()), ++n;
        return n;
    }
    uint32_t m_typeId;
    std::vector<std::unique_ptr<Scenegraph::Envelope>> m_extra;
};

class LwsTestHandler : public RecordingHandler {
public:
    struct ObjectBinding {
        Scenegraph::Node* node;
        Object* object;
        int32_t layer;
    };
    struct SplineHandOver {
        Scenegraph::Node* node;
        std::vector<LwsSplineEntry> entries;
        int32_t lengthMode;
    };

    Scenegraph::Node* CreateSceneNode(uint32_t typeId) override
    {
        m_calls.push_back("CreateSceneNode " + std::to_string(typeId));
        if (typeId == kLwsObjectNodeTypeId)
            return new TestSceneNode(typeId, {{"Object Dissolve", 0.0f}, {"Fertilizer Time", 1.0f}});
        if (typeId == kLwsSplineDeformerTypeId && m_makeDeformers)
            return new TestSceneNode(typeId, {{"Shift Offset", 0.0f},
                                              {"Shift Scale", 1.0f},
                                              {"Delta X", 0.0f},
                                              {"Delta Y", 0.0f},
                                              {"Delta Z", 0.0f}});
        if (typeId == kLwsMorphNodeTypeId && m_makeDeformers) return new TestSceneNode(typeId, {});
        // A renderer without the deformer classes.
        if (typeId == kLwsMorphNodeTypeId || typeId == kLwsSplineDeformerTypeId) return nullptr;
        return BaseObjectLoaderHandler::CreateSceneNode(typeId);
    }
    void SetSceneNodeObject(Scenegraph::Node* node, Object* object, int32_t layer) override
    {
        m_bindings.push_back({node, object, layer});
    }
    Scenegraph::Envelope* AddSceneMorphTarget(Scenegraph::Node* node, const std::string& name) override
    {
        auto* morph = static_cast<TestSceneNode*>(node);
        for (auto& e : morph->m_extra)
            if (name == e->GetName()) return e.get();
        m_morphNames.push_back(std::make_unique<std::string>(name));
        morph->m_extra.push_back(std::make_unique<Scenegraph::Envelope>(m_morphNames.back()->c_str(), 0.0f));
        return morph->m_extra.back().get();
    }
    void SetSceneSplineControls(Scenegraph::Node* node, const LwsSplineEntry* entries, uint32_t count,
                                int32_t mode) override
    {
        m_splines.push_back({node, std::vector<LwsSplineEntry>(entries, entries + count), mode});
    }
    // Shared by file name, as the renderer's handler shares them.
    MDDFile* LoadMDD(const std::string& path) override
    {
        m_calls.push_back("LoadMDD " + path);
        const std::string name = path.substr(path.find_last_of("\\/") + 1);
        MDDFile*& cached = m_mddCache[name];
        if (cached) {
            cached->AddRef();
        } else {
            cached = BaseObjectLoaderHandler::LoadMDD(path);
            if (!cached) return nullptr;
        }
        ++m_mddLoads;
        return cached;
    }
    void ReleaseMDD(MDDFile* file) override
    {
        if (!file) return;
        --m_mddLoads;
        if (file->GetRefCount() == 1)
            for (auto it = m_mddCache.begin(); it != m_mddCache.end(); ++it)
                if (it->second == file) {
                    m_mddCache.erase(it);
                    break;
                }
        BaseObjectLoaderHandler::ReleaseMDD(file);
    }
    void SetSceneNodeMDD(MDDNode* node, MDDFile* file) override { m_mddBindings.emplace_back(node, file); }
    // Objects made in memory for file names (folders ignored), each layer
    // named as given; other names load from disk.
    Object* LoadObject(const std::string& path) override
    {
        m_calls.push_back("LoadObject " + path);
        std::string name = path.substr(path.find_last_of("\\/") + 1);
        auto it = m_fakeObjects.find(name);
        if (it == m_fakeObjects.end() && !m_diskObjects) it = m_fakeObjects.emplace(name, std::vector<std::string>{""}).first;
        if (it == m_fakeObjects.end()) {
            Object* object = RecordingHandler::LoadObject(path);
            if (object) m_loaded.push_back(object);
            return object;
        }
        auto* object = new Object();
        object->m_name = path;
        int32_t id = 0;
        for (const std::string& layerName : it->second) {
            auto* layer = new TestLayer(object);
            layer->m_layerId = id++;
            layer->m_name = layerName;
            object->AddLayer(layer);
        }
        m_loaded.push_back(object);
        return object;
    }
    // Records the bone lists a scene hands over: "<written name>", then per
    // entry " | <layer number>:" and the bones' names.
    Object* LoadObject(const LwsSceneObject& record, const std::vector<SceneLayerBones>& boneLists) override
    {
        std::string text = record.m_writtenName;
        for (const SceneLayerBones& entry : boneLists) {
            text += " | " + std::to_string(entry.m_layerNumber) + ":";
            for (const Scenegraph::Bone* bone : entry.m_bones) text += " " + std::string(bone->GetName());
        }
        m_boneLists.push_back(text);
        return BaseObjectLoaderHandler::LoadObject(record, boneLists);
    }
    void ReleaseLoadedObject(Object* object) override
    {
        auto it = std::find(m_loaded.begin(), m_loaded.end(), object);
        if (it != m_loaded.end()) {
            m_loaded.erase(it);
            object->Release();
        }
    }

    bool m_makeDeformers = true;
    bool m_diskObjects = true; // false: every object is made in memory with one layer
    std::map<std::string, std::vector<std::string>> m_fakeObjects;
    std::vector<ObjectBinding> m_bindings;
    std::vector<SplineHandOver> m_splines;
    std::vector<std::pair<MDDNode*, MDDFile*>> m_mddBindings;
    std::vector<Object*> m_loaded;
    std::vector<std::string> m_boneLists;
    std::vector<std::unique_ptr<std::string>> m_morphNames;
    std::map<std::string, MDDFile*> m_mddCache; // the handles handed out hold the references
    int m_mddLoads = 0;
};

// Parses scene text as a file at scenePath would be.
inline bool ParseScene(LwsScene& scene, const std::string& text, LwsTestHandler& handler,
                       const std::string& scenePath = "C:\\scenes\\test.lws")
{
    Core::MemStream stream;
    stream.Open(const_cast<char*>(text.data()), text.size(), false);
    LwsParser parser;
    return parser.Parse(&scene, &stream, scenePath, &handler);
}

// Owns a scene and releases it through its handler.
struct LoadedScene {
    LwsTestHandler& handler = *new LwsTestHandler(); // reference-counted: released, not deleted
    LwsScene scene;
    ~LoadedScene()
    {
        scene.Release(&handler);
        handler.Release();
    }
    bool Parse(const std::string& text, const std::string& path = "C:\\scenes\\test.lws")
    {
        return ParseScene(scene, text, handler, path);
    }
    Scenegraph::Node* Node(const std::string& name) const { return scene.FindNodeByName(name); }
    LwsItem* Item(const std::string& name) const { return scene.FindItem(scene.FindNodeByName(name)); }
};

inline float ValueAt(Core::Envelope* envelope, float time)
{
    envelope->Evaluate(time);
    return envelope->GetValue();
}

} // namespace TessTest
