#pragma once
// A node that stands for another node, its source, somewhere else in the
// graph. It has its own identity (GUID, name, place in the graph, time
// segments, links, sub-nodes) but no settings of its own: it renders through
// a clone of the source's run-time node, into which the source writes its
// evaluated values every frame (the source's output override is set to the
// clone around every call the instance forwards). Saved as an Instance
// element.

#include "fxbase/effect/Effect.h"

#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::FXBase {

class Document;

class Instance : public Effect {
public:
    Instance();
    ~Instance() override;

    int IsInstance() const override { return 1; }
    bool Save(SaveContext* context) override;
    void Update(UpdateContext& context) override;
    void OnEvent(Event& event) override;
    void ApplyProperties(RuntimeNode* node) override;
    int32_t GetColour() const override;
    std::string GetDescription() const override;
    std::string GetName() const override;
    Property* FindProperty(const std::string& groupName, const std::string& propertyName) override;
    void ListInputNames(std::vector<std::string>& names, bool ownInputsOnly) override;
    void ListChildNodeInputNames(std::vector<std::string>& names, ChildNode* record, bool ownInputsOnly) override;

    // Own links first, then the source's.
    int32_t GetNumChildLinks() const override;
    const ChildLink& GetChildLink(int32_t index) const override;
    ChildLink& GetChildLink(int32_t index) override;
    int32_t GetNumInputLinks() const override;
    const InputLink& GetInputLink(int32_t index) const override;

    bool DescribeProperty(PropertyRequest& request) override;
    int OnPropertyChanged(Property* property) override;

    Node* GetSourceNode() const override { return m_source; }
    Node* CreateInstanceOfMaster() override;

    // Replaces clone, source and the copies of the source's sub-node
    // records; null returns the instance to its empty state. A source that
    // is this instance or stands (through instances) for it is refused.
    virtual bool SetSource(Node* source);

    // The source's GUID text: kept from the document until the source is set.
    const std::string& GetSourceGuid() const { return m_sourceGuid; }
    void SetSourceGuid(const std::string& guid) { m_sourceGuid = guid; }
    // The source's class GUID as the document named it.
    const std::string& GetSourceClassId() const { return m_sourceClassId; }
    void SetSourceClassId(const std::string& classId) { m_sourceClassId = classId; }
    Scenegraph::BaseNode* GetClone() const { return m_clone; }

    // Gives every instance of the document's layers that has no source,
    // outside layer instance nodes, the node its source GUID names (the
    // same layer first, then every layer of the document). Answers the
    // number of sources set.
    static int32_t ResolveSources(Document* document);

    // Registers the creation of Instance and group instance nodes for the
    // document reader's Instance element.
    static void Register();

private:
    // Tells the clone the node of what the instance finally stands for.
    void NameStoodForNode();
    // Points the source's output at the clone, and back.
    void BeginOverride();
    void EndOverride();
    void ReleaseSource();
    bool SaveLinks(Core::Stream& stream) const;

    Node* m_source = nullptr;
    Scenegraph::BaseNode* m_clone = nullptr; // owned
    std::string m_sourceGuid;
    std::string m_sourceClassId;
    ChildLink m_emptyChildLink;
};

} // namespace Tessarine::FXBase
