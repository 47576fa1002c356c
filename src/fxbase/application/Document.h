#pragma once
// The root of a loaded project: its scenes (with their layers and nodes),
// resources, settings, output layout, render queue, referenced projects and
// the list of remote-controllable ("exposed") properties.
//
// Two process-wide registries go with it: the current document, through
// which node types, resources and readers reach "their" document, and the
// list of live documents. Documents are not reference-counted: whoever
// creates one deletes it; a document deletes the documents it references.

#include "core/system/DynamicArray.h"
#include "fxbase/application/Settings.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::FXBase {

class Event;
class FactoryManager;
class Layer;
class LoadContext;
class Node;
class OutputFeedManager;
class Property;
class RenderQueue;
class Resource;
class ResourceImporter;
class ResourceManager;
class SaveContext;
class Scene;

// How loading reports to its host.
class ResourceCallback {
public:
    virtual ~ResourceCallback() = default;
    virtual void OnLoadingFinished() = 0;
    virtual void OnLoadingProgress(Resource* resource, float progress) = 0;
    virtual void OnLoadingScreenImage(Resource* resource) = 0;
    virtual void OnLoadingScreenImage2(Resource* resource) = 0;
};

class Document : public TreeNode {
public:
    // One remote-controllable parameter: every property carrying the same
    // unique id, in any layer and node.
    class BaseExposedProperty {
    public:
        virtual ~BaseExposedProperty() = default;
        virtual int32_t GetKind() const = 0;

        std::string m_key;
        std::string m_name;
        std::string m_group;
    };

    class ExposedProperty : public BaseExposedProperty {
    public:
        struct Target {
            Property* m_property;
            Layer* m_layer;
        };
        ExposedProperty() = default;
        ~ExposedProperty() override; // releases the target properties
        int32_t GetKind() const override { return 0; }

        uint32_t m_lastSequence = 0;
        DynamicArray<Target> m_targets;
        DynamicArray<Layer*> m_layers;
        std::string m_valueText;
        int32_t m_valueKind = 0;
        bool m_degrees = false;
        int32_t m_sortKey = 0;
    };

    // Chooses which layer of the first scene plays.
    class ExposedLayerProperty : public ExposedProperty {
    public:
        ExposedLayerProperty();
        int32_t GetKind() const override { return 1; }

        int32_t m_selectedLayer = 0;
    };

    Document();
    virtual ~Document();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    int GetTreeNodeType() const override { return TREENODE_DOCUMENT; }
    // The document, then each resource, then each scene. References are
    // not visited.
    void Accept(TreeNodeIterator* iterator) override;

    // Drops all content, resets the settings, takes (or creates) the factory
    // manager, creates the resource manager and the render queue.
    bool Initialise();
    void ReleaseContent();
    void ReleaseRenderQueue();

    // --- registries ----------------------------------------------------------

    static Document* GetCurrentDocument() { return s_currentDocument; }
    // Added to a property's Art-Net channel when it drives an envelope.
    int32_t GetDmxChannelOffset() const { return m_dmxChannelOffset; }
    void SetDmxChannelOffset(int32_t offset) { m_dmxChannelOffset = offset; }
    static void SetCurrentDocument(Document* document) { s_currentDocument = document; }
    static int32_t GetNumDocuments();
    static Document* GetDocument(int32_t index);
    // At exit: the list is gone, documents are no longer registered.
    static void DestroyDocumentList();

    // --- scenes and layers ---------------------------------------------------

    // Takes a reference and makes this document the scene's owner.
    bool AddScene(Scene* scene);
    bool RemoveScene(Scene* scene);
    bool RemoveAndReleaseScene(Scene* scene);
    int32_t GetNumScenes() const { return int32_t(m_scenes.size()); }
    // Null (and a log record) for an index out of range.
    Scene* GetScene(int32_t index) const;
    Scene* FindSceneById(int32_t id) const;
    Layer* FindLayerByGuid(const std::string& guid) const;
    // Also searches the referenced documents (one level).
    Layer* FindLayerByGuidWithReferences(const std::string& guid) const;

    // To every scene, then every referenced document.
    void SendEvent(Event& event);

    // --- creation through the factories ------------------------------------

    // A new node with a GUID, one segment 0..500, evaluated and activated.
    Node* CreateEffect(const std::string& classId);
    ResourceImporter* CreateResourceImporter(const std::string& classId);

    // --- saving and referenced documents -----------------------------------

    bool Save(SaveContext* saveContext);
    bool SaveLayer(SaveContext* saveContext, Layer* layer);
    bool SaveRenderTargetCache(SaveContext* saveContext);
    bool SaveOutputFeeds(SaveContext* saveContext);
    // Read the document from the parsed XML tree the load context holds:
    // LoadXml reads settings, resources and scenes (a scene marked
    // "progress" and its resources first); MergeXml adds the resources
    // (ids shifted past this document's) and moves the layers of each scene
    // into the scene of the same name, else the first scene.
    bool LoadXml(LoadContext* loadContext);
    bool MergeXml(LoadContext* loadContext);
    // Tells the resource callback that loading has finished, holding the
    // scene to show meanwhile (may be null) only while the callback runs.
    // Both readers call it after a whole document is read.
    void FinishLoading(Scene* loadingScene);
    // Loads the project archive at the path as a referenced document. A
    // project that references itself, directly or through others, is
    // refused.
    bool LoadXRefDocument(const std::string& path);
    // Reads the document text of a referenced project. The default reads the
    // path as a plain document file; the player installs the archive reader.
    using ReferenceReader = bool (*)(const std::string& path, std::string& text);
    static void SetReferenceReader(ReferenceReader reader);
    // Shares the other document's resources and clones its scenes.
    void CopyContentFrom(Document* other);
    bool ReloadResource(Resource* resource);
    int32_t GetNumReferences() const { return int32_t(m_references.size()); }
    Document* GetReference(int32_t index) const;
    // The largest resource id of this document and its references.
    int32_t GetResourceIdBaseForReference() const;

    // --- accessors -----------------------------------------------------------

    Settings& GetSettings() { return m_settings; }
    const Settings& GetSettings() const { return m_settings; }
    FactoryManager* GetFactoryManager() const { return m_factoryManager; }
    ResourceManager* GetResourceManager() const { return m_resourceManager; }
    OutputFeedManager* GetOutputFeedManager() const { return m_outputFeedManager; }
    RenderQueue* GetRenderQueue() const { return m_renderQueue; }
    ResourceCallback* GetResourceCallback() const { return m_resourceCallback; }
    void SetResourceCallback(ResourceCallback* callback) { m_resourceCallback = callback; }
    // The scene shown while the document loads, held until the resource
    // callback has heard that loading finished; null at any other time.
    Scene* GetLoadingScene() const { return m_loadingScene; }
    const std::string& GetFileName() const { return m_filePath; }
    void SetFileName(const std::string& path) { m_filePath = path; }
    const std::string& GetReferenceFileName() const { return m_referenceFileName; }
    void SetReferenceFileName(const std::string& name) { m_referenceFileName = name; }
    bool AddResourceFile(const std::string& sourcePath, const std::string& name);
    std::string GetImporterFolder(const std::string& importerClassId) const;
    void SetImporterFolder(const std::string& importerClassId, const std::string& folder);

    // --- script controls -----------------------------------------------------

    void RequestExit() { m_exitRequested = true; }
    bool IsExitRequested() const { return m_exitRequested; }
    void SetPausePlayback(bool paused);
    bool IsPaused() const { return m_paused; }
    void JumpGlobalTime(double seconds);
    bool IsJumpPending() const { return m_jumpPending; }
    int32_t GetJumpTarget() const { return m_jumpTarget; }
    void ClearJump()
    {
        m_jumpPending = false;
        m_jumpTarget = 0;
    }

    // --- editing support -----------------------------------------------------

    void SetSelection(Node* node, void* subObject = nullptr);
    void ClearSelection() { m_selection.clear(); }
    void AddToSelection(Node* node, void* subObject = nullptr);
    bool IsSelected(Node* node, void* subObject = nullptr) const;
    const std::vector<std::pair<Node*, void*>>& GetSelection() const { return m_selection; }
    void CaptureEffect(Node* effect);
    void ReleaseEffectCaptures();
    void CaptureProperty(void* owner, Property* property);
    void EndPropertyCaptures();

    // --- structure -----------------------------------------------------------

    // Nodes or layers came into a scene of this document or left it: whoever
    // keeps its own list of them (the player's node list) collects it again
    // when this number moves.
    uint64_t GetStructureVersion() const { return m_structureVersion; }
    void OnStructureChanged() { ++m_structureVersion; }
    // A node (with its sub-nodes) left its layer and may be freed next: the
    // selection, effect and property captures and the exposed properties let
    // go of it now.
    void OnNodeRemoved(Node* node);

    // The GUIDs of the nodes the reader skipped, each already said (an
    // unknown class): a link to one of them is not said again.
    void AddSkippedNodeGuid(const std::string& guid) { m_skippedNodeGuids.insert(guid); }
    bool IsSkippedNodeGuid(const std::string& guid) const { return m_skippedNodeGuids.count(guid) != 0; }

    // --- exposed properties --------------------------------------------------

    void RebuildExposedProperties();
    int32_t GetNumExposedProperties() const { return int32_t(m_exposedProperties.size()); }
    BaseExposedProperty* GetExposedProperty(int32_t index) const;
    BaseExposedProperty* FindExposedProperty(const std::string& key) const;
    BaseExposedProperty* FindExposedPropertyNoCase(const char* key) const;
    int32_t FindExposedPropertyIndex(const char* key) const;
    int32_t GetExposedPropertyKind(int32_t index) const;
    bool GetExposedPropertyTypeName(int32_t index, char* output) const;
    // What the first bound property's owner answers to the widget-kind
    // request; -1 for a layer selection or when it gives no answer.
    int32_t GetExposedPropertyWidgetKind(int32_t index) const;
    bool GetExposedPropertyRange(int32_t index, float* minimum, float* maximum) const;
    bool GetExposedPropertyOptions(int32_t index, char* output, int32_t capacity) const;
    // The entry's choices: layer names (a hidden layer as dashes), a list
    // widget's entries or the accepted resources' file names; false without
    // such an entry.
    bool GetExposedPropertyOptionList(int32_t index, std::vector<std::string>& options) const;
    bool GetExposedPropertyValueText(int32_t index, char* output) const;
    bool SetExposedPropertyText(int32_t index, const char* text, uint32_t sequence, Layer* layer);
    bool SetExposedPropertyFloat(int32_t index, float value, uint32_t sequence, Layer* layer);
    bool SetExposedResourceText(int32_t index, const char* text);
    bool IsExposedPropertyInLayer(int32_t index, const std::string& layerGuid) const;
    bool GetExposedPropertyDmxOffset(int32_t index, int32_t* offset) const;
    bool IsExposedPropertyDmx16(int32_t index) const;
    // Set by the host (the player's "+exposecoloursascolours").
    static void SetExposeColoursAsColours(bool enabled) { s_exposeColoursAsColours = enabled; }

private:
    std::set<std::string> m_skippedNodeGuids;

    void DeleteExposedProperties();
    void CollectExposedFromLayer(Layer* layer, std::vector<BaseExposedProperty*>& list, bool degrees,
                                 Layer* outerLayer, int32_t depth);
    void CollectExposedFromNode(Node* node, std::vector<BaseExposedProperty*>& list, bool degrees, Layer* layer);
    ExposedProperty* GetExposedEntry(int32_t index) const;
    Resource* FindAcceptedResource(Property* property, int32_t index) const;
    std::vector<int32_t> CollectProgressResources() const;
    bool CheckSaveContext(SaveContext* saveContext) const;

    std::vector<Scene*> m_scenes;
    std::vector<Document*> m_references;
    FactoryManager* m_factoryManager = nullptr;
    ResourceManager* m_resourceManager = nullptr;
    OutputFeedManager* m_outputFeedManager = nullptr;
    Settings m_settings;
    std::string m_filePath;
    std::string m_referenceFileName;
    ResourceCallback* m_resourceCallback = nullptr;
    Scene* m_loadingScene = nullptr;
    RenderQueue* m_renderQueue = nullptr;
    std::vector<std::pair<Node*, void*>> m_selection;
    bool m_exitRequested = false;
    bool m_jumpPending = false;
    bool m_paused = false;
    int32_t m_jumpTarget = 0;
    std::map<std::string, std::string> m_importerFolders;
    std::vector<std::pair<Node*, Node*>> m_effectCaptures;
    struct PropertyCapture {
        void* m_owner;
        Property* m_property;
        Property* m_copy;
    };
    std::vector<PropertyCapture> m_propertyCaptures;
    std::vector<BaseExposedProperty*> m_exposedProperties;
    uint64_t m_structureVersion = 0;

    static Document* s_currentDocument;
    int32_t m_dmxChannelOffset = 0;
    static bool s_exposeColoursAsColours;
};

} // namespace Tessarine::FXBase
