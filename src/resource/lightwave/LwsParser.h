#pragma once
// Reads a LightWave text scene (".lws") line by line into run-time nodes of
// an LwsScene: object layers, nulls, bones, cameras and lights with their
// keyframed motion, and the nodes some plug-ins stand for (point caches,
// morph mixers, spline deformers). At the end of the file the nodes are
// linked by their ids, hung under the scene and given their objects. Also
// reads the compiled scene (".lwc"). Lives for one load.

#include "resource/lightwave/LwsScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {
class KeyframeKey;
class Envelope;
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::Scenegraph {
class Bone;
class LwCameraNode;
} // namespace Tessarine::Scenegraph

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;
class MDDFile;
class MDDNode;

// A scalar or vector value source of a node graph; its envelopes can drive
// inputs of spline deformers through "Connections" blocks.
struct LwsScalarServer {
    std::string m_name;
    Scenegraph::Envelope m_envelope;
};

struct LwsVectorServer {
    std::string m_name;
    Scenegraph::Envelope m_envelopes[3];
};

class LwsParser {
public:
    // What the next "Envelope" block fills.
    enum class Target {
        None,
        ObjectMotion,
        NullMotion,
        CameraMotion,
        LightMotion,
        BoneMotion,
        ObjectDissolve,
        Fertilizer,
        Zoom,
        ScalarServer,
        Follower,
        MorphMixer,
        VectorServer,
        Done
    };

    LwsParser();
    ~LwsParser();
    LwsParser(const LwsParser&) = delete;
    LwsParser& operator=(const LwsParser&) = delete;

    // Reads the whole stream, then links. False only when the handler
    // carries no import properties.
    bool Parse(LwsScene* scene, Core::Stream* stream, const std::string& scenePath, BaseObjectLoaderHandler* handler);
    bool ParseKeyword(const std::string& keyword, const std::string& line, BaseObjectLoaderHandler* handler);
    // Blocks nest at most this deep: real scenes nest a few levels, and a
    // deeper block is skipped with a record (false).
    static constexpr int32_t kMaxBlockDepth = 1024;
    bool ParseBlock(const std::string& name, const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler);
    void ParseEnvelope(Core::Envelope* envelope, const std::vector<std::string>& lines, size_t start,
                       BaseObjectLoaderHandler* handler);
    static void ParseKey(Core::KeyframeKey* key, const std::string& line);

    // A compiled scene. False when the file is truncated or malformed; the
    // nodes read so far then stay in the scene for the caller to release.
    bool LoadCompiled(LwsScene* scene, Core::Stream* stream, const std::string& scenePath,
                      BaseObjectLoaderHandler* handler);

    void Link(BaseObjectLoaderHandler* handler);
    void LoadSceneObjects(BaseObjectLoaderHandler* handler);
    LwsSceneObject* FindSceneObject(const std::string& name) const;
    LwsSceneObject* AddSceneObject(const std::string& name, BaseObjectLoaderHandler* handler);
    MDDFile* FindMDD(const std::string& name, BaseObjectLoaderHandler* handler);
    // Appends the node when it is a Bone, then does the same for its
    // children, depth first.
    static void CollectBones(std::vector<Scenegraph::Bone*>& bones, Scenegraph::BaseNode* node);

    // Text helpers.
    static std::string TrimRight(const std::string& text);
    static void SkipSpaces(Core::Stream* stream);
    static uint32_t ParseHex(const std::string& text);
    static int32_t ParseDecimal(const std::string& text);
    static int32_t ParseItemIndex(const std::string& id);
    static int32_t ParseHexIndex(const std::string& text);

    Target GetTarget() const { return m_target; }
    int32_t GetChannel() const { return m_channel; }
    int32_t GetChannelCount() const { return m_channelCount; }

private:
    struct ItemStart {
        size_t scalars = 0;
        size_t vectors = 0;
        size_t nodes = 0;
    };

    LwsItem* AddItem(Scenegraph::Node* node, LwsItemKind kind);
    LwsItem* LastItem() const { return m_nodeList.empty() ? nullptr : m_nodeList.back(); }
    void MarkItemStart();
    void LoadObjectLayer(const std::vector<std::string>& tokens, BaseObjectLoaderHandler* handler);
    void SetGoal(LwsItem* item, const std::string& id);
    Core::Envelope* ChooseEnvelope();
    // The target is a scalar or vector server that a "ParameterValue" block fills.
    bool HasServerTarget() const;
    void ParseEnvelopeBlock(const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler);
    // Links the followed node and hands the follow settings to the node.
    void SetFollowNode(LwsItem* item, Scenegraph::Node* source);
    void FinishSceneContainer();
    void BindObjectNodes(BaseObjectLoaderHandler* handler, bool rename);

    // Plug-ins and node graphs.
    void ParseServer(const std::vector<std::string>& tokens, BaseObjectLoaderHandler* handler);
    void ParsePlugin(const std::vector<std::string>& tokens, BaseObjectLoaderHandler* handler);
    void ReadSplineDeformer(LwsItem* deformer);
    void ReadFollower(LwsItem* item);
    void ReadPointCache(LwsItem* item, MDDNode* node, BaseObjectLoaderHandler* handler);
    LwsItem* AddPluginNode(uint32_t typeId, LwsItemKind kind, const char* suffix, bool needObject,
                           BaseObjectLoaderHandler* handler);
    bool ParseParameterValue(const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler);
    void ParseConnections(const std::vector<std::string>& lines);
    void ParseKeyedMorph(const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler);
    bool ReadLine(std::string& line);

    // Compiled scenes.
    bool ReadCompiledNode(Core::Stream& stream, BaseObjectLoaderHandler* handler, std::vector<int32_t>& links);

    Core::Stream* m_stream = nullptr;
    std::string m_scenePath;
    LwsScene* m_scene = nullptr;
    Target m_target = Target::None;
    int32_t m_channel = 0;
    int32_t m_channelCount = 0;
    int32_t m_boneFalloffType = 5;

    std::vector<LwsItem*> m_cameras;
    std::vector<LwsItem*> m_lights;
    std::vector<LwsItem*> m_objects;
    std::vector<LwsItem*> m_morphNodes;
    std::vector<LwsItem*> m_mddNodes;
    std::vector<LwsItem*> m_splineDeformers;
    std::vector<MDDFile*> m_mddFiles; // the caches loaded so far (the scene holds them)
    std::vector<LwsItem*> m_bones;
    std::vector<LwsItem*> m_nulls;
    std::vector<LwsItem*> m_nodeList;
    std::vector<std::unique_ptr<LwsScalarServer>> m_scalarServers;
    std::vector<std::unique_ptr<LwsVectorServer>> m_vectorServers;
    ItemStart m_itemStart;
};

} // namespace Tessarine::TessarineResource
