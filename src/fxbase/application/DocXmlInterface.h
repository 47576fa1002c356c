#pragma once
// The streaming document loader: the callback object of the one-pass XML
// parser. It keeps a little state (stacks and "current" objects) and creates
// or finds the document's objects as their elements open, without building a
// tree.
//
// Node elements are made through the factory manager by class GUID (the
// registration hook of NodeClassRegistry included, matched without regard to
// case); a node element whose class nobody knows is logged and passed over
// with everything inside it.
//
// Modes: 0 full, 1 settings only (stops at the end of Settings or
// AuthorData), 2 full without settings (resources equal to those of a live
// document are shared), 3 merge into an existing document.

#include "core/system/FastXml.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::Core {
struct OutputFeed;
}

namespace Tessarine::FXBase {

class Document;
class FactoryManager;
class NodeBin;
class NodeBinDocument;
class ResourceManager;
class Layer;
class LoadContext;
class Node;
class Property;
class PropertyManager;
class RenderQueueItem;
class ResourceFolder;
class ResourceImporter;
class Scene;
class SelectionSet;
class SelectionSetProperties;

class DocXmlInterface : public Core::FastXmlInterface {
public:
    enum Mode { MODE_FULL = 0, MODE_SETTINGS_ONLY = 1, MODE_FULL_WITHOUT_SETTINGS = 2, MODE_MERGE = 3 };

    // The limits of the loader's stacks: a deeper document stops with an
    // error record.
    static constexpr int32_t kMaxElementDepth = 1024;
    static constexpr int32_t kMaxNodeDepth = 1024;
    static constexpr int32_t kMaxFolderDepth = 1024;
    static constexpr int32_t kMaxGroupDepth = 32;

    DocXmlInterface(LoadContext* loadContext, Document* document, int32_t mode);
    ~DocXmlInterface() override;

    bool OnElementOpen(const char* element, int32_t argc, const char** argv, const char* elementData,
                       int32_t lineno) override;
    bool OnElementClose() override;

    // Parse into the given layer: top-level nodes of the text join it.
    void SetCurrentLayer(Layer* layer);
    // Read node bins into this bin document (its resource manager and
    // factories) instead of a document.
    void SetNodeBinDocument(NodeBinDocument* bins) { m_nodeBins = bins; }
    // Loads the referenced documents met so far (their resource ids go
    // above every id this document holds by then). False when one failed.
    bool LoadPendingReferences();
    int32_t GetDocumentVersion() const { return m_documentVersion; }
    // Whether the settings-only mode ended the parse itself, once the
    // settings were read: a stop that is no error.
    bool StoppedAfterSettings() const { return m_stoppedAfterSettings; }
    // The parse was stopped because the program was asked to quit.
    bool StoppedByQuit() const { return m_stoppedByQuit; }

private:
    enum class Container { None, Scene, Layer, Node };

    bool Skip();
    // Reports an element the format does not know and skips it with its
    // content; inside a <Time> the record waits for the time's end, which
    // tells whether a segment is left.
    void SkipUnknownElement(const char* name, int32_t line);
    void CloseTime();
    // Where the loader stands, for records: the open node or layer.
    std::string DescribePlace() const;
    bool OpenRoot(int32_t argc, const char** argv);
    bool OpenScene(int32_t argc, const char** argv);
    bool OpenLayer(int32_t argc, const char** argv);
    bool OpenSegment(int32_t argc, const char** argv);
    bool OpenEffect(int32_t argc, const char** argv);
    bool OpenInstance(int32_t argc, const char** argv);
    bool OpenChildNode(int32_t argc, const char** argv);
    bool OpenProperty(int32_t argc, const char** argv);
    bool OpenKey(int32_t argc, const char** argv);
    bool OpenExposure(int32_t argc, const char** argv);
    bool OpenResource(int32_t argc, const char** argv);
    bool OpenFolder(int32_t argc, const char** argv);
    bool OpenQueueItem(int32_t element, int32_t argc, const char** argv);
    void OpenNodeBin(int32_t argc, const char** argv);
    void OpenDisplayGroup(int32_t argc, const char** argv);
    void ReadChildLink(int32_t argc, const char** argv);
    void ReadInputLink(int32_t argc, const char** argv);
    bool OpenKeyframe(int32_t argc, const char** argv);
    bool OpenUserMinMax(int32_t argc, const char** argv);
    void ReadFolderResource(int32_t argc, const char** argv);
    void OpenOutputDisplay(int32_t argc, const char** argv);
    void ReadFeedRect(bool source, int32_t argc, const char** argv);
    bool OpenSelectionSet(bool nodes, int32_t argc, const char** argv);
    void ReadSelectedProperty(bool selected, int32_t argc, const char** argv);
    bool OpenCuePoint(int32_t argc, const char** argv);
    void ReleaseImporter();
    bool CloseResource();
    bool CloseNode(bool instance);
    void ReadNodeAttributes(Node* node, int32_t argc, const char** argv);
    bool AttachNode(Node* node);
    Property* FindProperty(const char* name, int32_t argc, const char** argv);
    // Where a property the document names was not found: " (node "N",
    // group "G/H"; nearest: "A", "B")".
    std::string DescribeMissingProperty(const std::string& name) const;
    Property* FindPlaceholderProperty(const char* name, int32_t argc, const char** argv);
    void ReadPropertyAttributes(Property* property, int32_t argc, const char** argv);
    ResourceManager* GetResources() const;
    FactoryManager* GetFactories() const;

    LoadContext* m_loadContext;
    Document* m_document;
    int32_t m_mode;
    bool m_rootSeen = false;
    bool m_inSettings = false;
    bool m_stoppedAfterSettings = false;
    bool m_stoppedByQuit = false;
    int32_t m_documentVersion = 0;

    Scene* m_scene = nullptr;
    Layer* m_layer = nullptr;
    Node* m_node = nullptr;
    void* m_childNode = nullptr; // Node::ChildNode
    SelectionSet* m_selectionSet = nullptr;
    SelectionSetProperties* m_selectionSetProperties = nullptr;
    Container m_containerKind = Container::None;
    void* m_container = nullptr;
    PropertyManager* m_propertyManager = nullptr;
    Property* m_property = nullptr;

    ResourceImporter* m_resourceImporter = nullptr;
    int32_t m_resourceId = -1;
    std::string m_extraDescription;
    std::vector<std::pair<int32_t, std::string>> m_subResources;
    int32_t m_resourceCount = 0;

    RenderQueueItem* m_queueItem = nullptr;
    NodeBinDocument* m_nodeBins = nullptr;
    NodeBin* m_nodeBin = nullptr;
    bool m_nodeBinDocumentSeen = false;
    Core::OutputFeed* m_feed = nullptr;

    int32_t m_skipDepth = -1;
    // Unknown elements met directly inside the open <Time>: name, line.
    std::vector<std::pair<std::string, int32_t>> m_unknownInTime;
    std::vector<const char*> m_elementStack;
    std::vector<Node*> m_nodeStack;
    std::vector<ResourceFolder*> m_folderStack;
    std::vector<std::string> m_groupStack;
    // What a node said of the unknown group read last: said once.
    std::pair<const Node*, std::string> m_lastExplainedGroup;

    std::vector<std::string> m_pendingReferences;
    std::chrono::steady_clock::time_point m_resourceStart;
};

// Copies the text, parses it into the document in the mode, loads the
// referenced documents, rebuilds the exposed properties and answers the
// parser's result. Malformed XML is logged with the parser's message.
bool ParseDocumentXml(LoadContext* loadContext, Document* document, const char* text, size_t length, int32_t mode);
// Parses a NUL-terminated text where it stands, in mode 0, into the layer.
bool ParseDocumentXmlInPlace(LoadContext* loadContext, Document* document, Layer* layer, char* text,
                             size_t length);
// Parses a node-bin file's text into the bin document: its resources and
// bins, each bin's layer outside any scene.
bool ParseNodeBinXml(LoadContext* loadContext, NodeBinDocument* bins, const char* text, size_t length);

// True while a node hears of a property change because a document is being
// read (the value was stored, not set by a user or a peer).
bool PropertyChangeIsFromDocumentRead();

} // namespace Tessarine::FXBase
