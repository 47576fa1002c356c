#pragma once
// One timeline of a document: an ordered list of layers. Every frame the
// scene decides which layers take part (solo and visibility rules, layer
// segments holding the time), converts the clock into each layer's local
// time and hands the frame and the events on.

#include "core/system/RefCounter.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::FXBase {

class Document;
class Event;
class Layer;
class LoadContext;
class Node;
class SaveContext;
struct FrameRenderInfo;
struct UpdateContext;

// What the sound pass needs of the sound node types and the sound device,
// which live elsewhere: the playable sound of a "Play Sound" node's "Sound"
// resource, and the sound device's capture input. Null answers pair nothing.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual void* GetPlayableSound(Node* playSoundNode) = 0;
    virtual void* GetCaptureInput() = 0;
};

class Scene : public Core::RefCounter, public TreeNode {
public:
    static constexpr const char* PLAY_SOUND_CLASS_ID = "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E";
    static constexpr const char* CAPTURE_SOUND_CLASS_ID = "E20618B8-9978-4a0b-8FA7-5CB4194EE463";

    Scene();
    ~Scene() override;

    virtual void Update(UpdateContext& context);
    virtual void Render(FrameRenderInfo& info);
    virtual void RenderPass3(FrameRenderInfo& info);

    int GetTreeNodeType() const override { return TREENODE_SCENE; }
    void Accept(TreeNodeIterator* iterator) override;

    // Takes over the caller's reference.
    bool AddLayer(Layer* layer);
    // Leaves the scene's reference with the caller.
    bool RemoveLayer(Layer* layer);
    bool DeleteLayer(Layer* layer);
    int32_t GetNumLayers() const { return int32_t(m_layers.size()); }
    // Null (and a log record) for an index out of range.
    Layer* GetLayer(int32_t index) const;
    Layer* FindLayerByGuid(const std::string& guid) const;
    void RebuildLayerMap();

    int32_t GetStart() const;
    int32_t GetEnd() const;
    void CollectNodes(std::vector<Node*>& nodes);
    void CollectNodesAt(double time, std::vector<Node*>& nodes);
    bool SendEvent(Event& event);

    // A copy with the same name, progress flag and id.
    Scene* Clone(bool newGuids);
    bool Save(SaveContext* context);
    // Writes the scene element with only that layer.
    bool SaveLayer(SaveContext* context, Layer* layer);
    bool Load(LoadContext* context);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool GetProgress() const { return m_progress; }
    void SetProgress(bool progress) { m_progress = progress; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    Document* GetDocument() const { return m_document; }
    void SetDocument(Document* document) { m_document = document; }

    bool SwapLayers(Layer* a, Layer* b);
    bool MoveLayer(Layer* layer, Layer* target, bool before);
    void ReorderLayers(const std::vector<std::string>& guids);
    bool QueryLayersAtTime(double time);

    using SoundPair = std::pair<void*, Node*>;
    const std::vector<SoundPair>& GetSoundPairs() const { return m_soundPairs; }
    void ClearSoundPairs() { m_soundPairs.clear(); }
    static void SetSoundSource(SoundSource* source) { s_soundSource = source; }

    // The next id a new scene takes.
    static int32_t GetNextId() { return s_nextId; }
    // The loader moves the counter past the ids it reads.
    static void SetNextId(int32_t id) { s_nextId = id; }

private:
    bool AnyLayerSoloed() const;
    bool TakesPart(const Layer* layer, bool anySoloed) const;
    bool IsListedInDocument() const;
    void SoundPass(UpdateContext& context, bool anySoloed);
    void Clear();

    std::string m_name;
    Document* m_document = nullptr;
    std::vector<Layer*> m_layers;
    bool m_progress = false;
    int32_t m_id;
    std::vector<SoundPair> m_soundPairs;
    std::map<std::string, Layer*> m_layersByGuid;

    static int32_t s_nextId;
    static SoundSource* s_soundSource;
};

} // namespace Tessarine::FXBase
