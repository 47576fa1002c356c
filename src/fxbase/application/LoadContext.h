#pragma once
// The state every document reader hands down: where in the parsed XML it
// stands, how resource ids are offset, filtered and remapped, and which
// scene receives what is read. Lives on the stack for one read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine::Core {
class XmlDocument;
class XmlNode;
}

namespace Tessarine::FXBase {

class Scene;
class Node;
class PropertyModifier;

class LoadContext {
public:
    enum {
        FLAG_REPLACE_LAYERS = 1,  // a layer read replaces the layers with its GUID
        FLAG_REMAP_RESOURCES = 2, // resource property values go through the id map
    };

    // Takes ownership of the document (null for the streaming reader).
    explicit LoadContext(Core::XmlDocument* document);
    ~LoadContext();

    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    Core::XmlDocument* GetXmlDocument() const { return m_xmlDocument; }
    Core::XmlNode* GetCurrentNode() const { return m_currentNode; }
    void SetCurrentNode(Core::XmlNode* node) { m_currentNode = node; }
    int32_t GetResourceIdBase() const { return m_resourceIdBase; }
    void SetResourceIdBase(int32_t base) { m_resourceIdBase = base; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    bool GetQuiet() const { return m_quiet; }
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    Scene* GetTargetScene() const { return m_targetScene; }
    void SetTargetScene(Scene* scene) { m_targetScene = scene; }
    void SetResourceFilter(const std::vector<int32_t>& filter) { m_resourceFilter = filter; }
    const std::vector<int32_t>& GetResourceFilter() const { return m_resourceFilter; }
    bool GetCompiledProject() const { return m_compiledProject; }
    void SetCompiledProject(bool compiled) { m_compiledProject = compiled; }

    bool IsResourceInFilter(int32_t id) const;
    // Appends (id as read plus base, id to use); no duplicate check.
    void AddResourceIdMapping(int32_t idAsRead, int32_t idToUse);
    bool HasResourceIdMapping(int32_t idAsRead) const;
    // The first mapping's second value, or 0.
    int32_t GetMappedResourceId(int32_t idAsRead) const;
    // A resource property's id as stored in the document: 0 stays 0; others
    // get the id base and, with FLAG_REMAP_RESOURCES, their mapping.
    int32_t ResolveResourceId(int32_t idAsRead) const;

    // Creates the node type named by the current element's "classId" through
    // the current document's factory manager; one reference for the caller.
    Node* CreateEffectFromCurrentNode();
    PropertyModifier* CreatePropertyModifierFromCurrentNode();

    // An attribute of an element of the parsed tree, its name compared
    // without regard to case; false when the element or attribute is absent.
    static bool GetAttribute(const Core::XmlNode* element, const char* name, std::string& value);
    // The same read as a decimal integer (clamped to the int range; text
    // that is no number reads as 0).
    static bool GetIntAttribute(const Core::XmlNode* element, const char* name, int32_t& value);
    // Child elements of an element, in document order.
    static int32_t GetNumChildren(const Core::XmlNode* element);
    static Core::XmlNode* GetChild(const Core::XmlNode* element, int32_t index);
    // Whether the element has exactly that name.
    static bool IsNamed(const Core::XmlNode* element, const char* name);

private:
    Core::XmlDocument* m_xmlDocument = nullptr;
    Core::XmlNode* m_currentNode = nullptr;
    int32_t m_resourceIdBase = 0;
    int32_t m_flags = 0;
    bool m_quiet = false;
    Scene* m_targetScene = nullptr;
    std::vector<int32_t> m_resourceFilter;
    std::vector<std::pair<int32_t, int32_t>> m_resourceIdMap;
    bool m_compiledProject = false;
};

// The context's current element for a tree reader; null, with a log record
// from the reader's source, when there is no context ("invalid
// loadContext") or no element ("invalid xmlNode").
Core::XmlNode* GetLoadElement(const LoadContext* context, const char* source);

} // namespace Tessarine::FXBase
