/*
 * Keeps one project's settings, resources, scenes, render queue, output feeds and referenced
 * documents, and lists the live documents of the program. Initialise must succeed before content
 * is loaded, since it makes the managers that the loaders and savers use. Text comes in through
 * the tree readers LoadXml and MergeXml, or for references through the streaming parser, and goes
 * out through Save and SaveLayer. RebuildExposedProperties then gathers exported node properties
 * into an indexed list, which the getters and setters below address by position. Scenes and
 * properties are reference counted, while referenced documents and exposed entries are owned
 * outright.
 */
#include "fxbase/application/Document.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "core/system/XmlDocument.h"
#include "fxbase/application/CheckDocumentReferences.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "fxbase/application/OutputFeedManager.h"
#include "fxbase/application/RenderQueue.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"
#include "fxbase/property/TypedProperties.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Tessarine::FXBase {

namespace {

const char* const kDocumentSource = "Application\\Document";

// The live documents: created at start-up, gone at exit.
struct DocumentList {
    // Held by pointer so that a list already destroyed can be told from an empty one; the
    // constructor, the destructor and the lookups test it for null first.
    DynamicArray<Document*>* m_list = new DynamicArray<Document*>();
    ~DocumentList()
    {
        delete m_list;
        m_list = nullptr;
    }
};
DocumentList g_documents;

} // namespace

// The newest document: each constructor puts itself here and each destructor leaves null,
// whichever document was current before. Code that makes a document for a passing purpose has to
// save and restore it, as LoadXRefDocument does.
Document* Document::s_currentDocument = nullptr;
// Decides only whether GetExposedPropertyTypeName calls a colour "colour" or "float3".
bool Document::s_exposeColoursAsColours = false;

Document::Document()
{
    m_outputFeedManager = new OutputFeedManager();
    if (g_documents.m_list) g_documents.m_list->PushBack(this);
    s_currentDocument = this;
}

// Exposed entries and captures hold references to properties and nodes, so they are let go before
// ReleaseContent drops the scenes. Referenced documents go last; ReleaseContent leaves them alone.
Document::~Document()
{
    if (DynamicArray<Document*>* list = g_documents.m_list) {
        // Closes the gap in place and keeps the order of the others: with A, B, C and B going, C
        // moves to position 1 and the count becomes 2.
        int32_t write = 0;
        for (int32_t read = 0; read < list->GetCount(); ++read)
            if ((*list)[read] != this) (*list)[write++] = (*list)[read];
        list->SetCount(write);
    }
    DeleteExposedProperties();
    delete m_outputFeedManager;
    m_outputFeedManager = nullptr;
    ReleaseEffectCaptures();
    EndPropertyCaptures();
    ReleaseContent();
    Core::DeleteOwned(m_references);
    m_references.clear();
    s_currentDocument = nullptr;
}

// May be called again on a used document: content and settings are thrown away first, but
// referenced documents stay. On failure the document is left without factory manager, resource
// manager and render queue, which is why other methods test these for null.
bool Document::Initialise()
{
    ReleaseContent();
    m_settings.Reset();
    // One factory manager is shared by the documents: an existing instance gets another reference,
    // and only without one is a new manager made. Either way this document owns one reference,
    // which ReleaseContent gives back.
    if (FactoryManager* manager = FactoryManager::GetInstance()) {
        manager->AddRef();
        m_factoryManager = manager;
    } else {
        m_factoryManager = new FactoryManager();
        if (!m_factoryManager->Initialise()) {
            m_factoryManager->Release();
            m_factoryManager = nullptr;
            return false;
        }
    }
    NodeClassRegistry::GetInstance().AttachTo(m_factoryManager);
    m_resourceManager = new ResourceManager(this);
    m_renderQueue = new RenderQueue();
    return true;
}

// Leaves the three manager pointers null and the scene list empty, so a second call finds nothing
// to release. Both Initialise and the destructor rely on that.
void Document::ReleaseContent()
{
    ReleaseRenderQueue();
    for (Scene* scene : m_scenes) {
        // A scene that outlives its document must not point at it.
        if (scene->GetRefCount() > 1) scene->SetDocument(nullptr);
        scene->Release();
    }
    m_scenes.clear();
    delete m_resourceManager;
    m_resourceManager = nullptr;
    if (m_factoryManager) m_factoryManager->Release();
    m_factoryManager = nullptr;
}

void Document::ReleaseRenderQueue()
{
    if (m_renderQueue) m_renderQueue->Release();
    m_renderQueue = nullptr;
}

// Counts documents made by any route, referenced ones and half-loaded ones included, because the
// constructor does the listing. After DestroyDocumentList the answer is 0.
int32_t Document::GetNumDocuments()
{
    return g_documents.m_list ? g_documents.m_list->GetCount() : 0;
}

// The index is a position in the live list and shifts down when an earlier document is destroyed,
// so it should not be kept.
Document* Document::GetDocument(int32_t index)
{
    if (!g_documents.m_list || index < 0 || index >= g_documents.m_list->GetCount()) return nullptr;
    return (*g_documents.m_list)[index];
}

// Drops the list, not the documents in it. Documents made afterwards work but are not listed, so
// ReloadResource no longer reaches any document's layers.
void Document::DestroyDocumentList()
{
    delete g_documents.m_list;
    g_documents.m_list = nullptr;
}

// The order is the document itself, then its resources, then its scenes. Referenced documents are
// not walked.
void Document::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kDocumentSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    if (m_resourceManager)
        for (int32_t i = 0; i < m_resourceManager->GetNumResources(); ++i)
            m_resourceManager->GetResource(i)->Accept(iterator);
    for (Scene* scene : m_scenes) scene->Accept(iterator);
}

// The document takes a reference of its own and the caller keeps the one it had. Code that has
// just made a scene therefore calls Release after adding it, as LoadXml and CopyContentFrom do.
bool Document::AddScene(Scene* scene)
{
    if (!scene) {
        TESS_LOG(2, kDocumentSource, "scene != 0") << "invalid scene";
        return false;
    }
    scene->AddRef();
    scene->SetDocument(this);
    m_scenes.push_back(scene);
    return true;
}

// Only takes the scene off the list. The reference taken by AddScene passes to the caller, who
// must release it or use RemoveAndReleaseScene; the scene also keeps its document pointer.
bool Document::RemoveScene(Scene* scene)
{
    const auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
    if (it == m_scenes.end()) return false;
    m_scenes.erase(it);
    return true;
}

bool Document::RemoveAndReleaseScene(Scene* scene)
{
    if (!RemoveScene(scene)) return false;
    scene->Release();
    return true;
}

Scene* Document::GetScene(int32_t index) const
{
    if (index < 0 || index >= GetNumScenes()) {
        TESS_LOG(2, "FXBase/Application/Document", "index < GetNumScenes()") << "index out of bounds";
        return nullptr;
    }
    return m_scenes[size_t(index)];
}

Scene* Document::FindSceneById(int32_t id) const
{
    for (Scene* scene : m_scenes)
        if (scene->GetId() == id) return scene;
    return nullptr;
}

Layer* Document::FindLayerByGuid(const std::string& guid) const
{
    for (Scene* scene : m_scenes)
        for (int32_t i = 0; i < scene->GetNumLayers(); ++i)
            if (scene->GetLayer(i)->GetGuid() == guid) return scene->GetLayer(i);
    return nullptr;
}

// The document's own layers win over those of references, and earlier references over later ones.
// The search goes one level deep: references of a reference are not looked at.
Layer* Document::FindLayerByGuidWithReferences(const std::string& guid) const
{
    if (Layer* layer = FindLayerByGuid(guid)) return layer;
    for (Document* reference : m_references)
        if (Layer* layer = reference->FindLayerByGuid(guid)) return layer;
    return nullptr;
}

// Reaches references at every depth, since a reference passes the event on to its own references
// in the same way.
void Document::SendEvent(Event& event)
{
    for (Scene* scene : m_scenes) scene->SendEvent(event);
    for (Document* reference : m_references) reference->SendEvent(event);
}

// Makes a node that is ready to use: with a fresh GUID, one default time segment and its
// properties evaluated at time 0 before Activate runs, so that activation meets evaluated values.
// A node that fails to activate is released here and null is returned; otherwise the reference is
// the caller's.
Node* Document::CreateEffect(const std::string& classId)
{
    Node* node = m_factoryManager ? m_factoryManager->CreateEffect(classId) : nullptr;
    if (!node) {
        TESS_LOG(2, kDocumentSource, "effect != 0") << "unable to create effect: " << classId;
        return nullptr;
    }
    node->AssignNewGuid();
    node->GetTime().AddSegment(new TimeSegment());
    node->EvaluateProperties(0.0f, 0.0f);
    if (!node->Activate()) {
        TESS_LOG(2, kDocumentSource, "false") << "unable to create/initialise effect";
        node->Release();
        return nullptr;
    }
    return node;
}

ResourceImporter* Document::CreateResourceImporter(const std::string& classId)
{
    ResourceImporter* importer = m_factoryManager ? m_factoryManager->CreateResourceImporter(classId) : nullptr;
    if (!importer) TESS_LOG(2, kDocumentSource, "res != 0") << "unable to create resource importer: " << classId;
    return importer;
}

Document* Document::GetReference(int32_t index) const
{
    return index >= 0 && index < GetNumReferences() ? m_references[size_t(index)] : nullptr;
}

// The highest resource id in use here and in the direct references; the next reference is numbered
// above it. With own ids up to 12 and references up to 40 and 25 the answer is 40.
int32_t Document::GetResourceIdBaseForReference() const
{
    int32_t base = m_resourceManager ? m_resourceManager->GetMaxResourceId() : 0;
    for (Document* reference : m_references)
        if (reference->GetResourceManager())
            base = std::max(base, reference->GetResourceManager()->GetMaxResourceId());
    return base;
}

bool Document::AddResourceFile(const std::string& sourcePath, const std::string& name)
{
    std::string drive, directory, fileName, extension;
    Core::SplitPath(m_filePath, drive, directory, fileName, extension);
    std::string sourceDrive, sourceDirectory, sourceName, sourceExtension;
    Core::SplitPath(sourcePath, sourceDrive, sourceDirectory, sourceName, sourceExtension);
    std::string destination;
    Core::MakePath(destination, drive, directory, name.empty() ? sourceName : name, sourceExtension);
    TESS_LOG(0, kDocumentSource, "false") << "AddResourceFile source: " << sourcePath << ", dest: " << destination;
    return true;
}

std::string Document::GetImporterFolder(const std::string& importerClassId) const
{
    const auto it = m_importerFolders.find(importerClassId);
    return it == m_importerFolders.end() ? std::string() : it->second;
}

void Document::SetImporterFolder(const std::string& importerClassId, const std::string& folder)
{
    m_importerFolders[importerClassId] = folder;
}

// Repeating the present state sends nothing. Otherwise the first scene alone gets a state event,
// with 2 for paused and 1 for running. Without scenes the flag is still stored, but no event
// follows later.
void Document::SetPausePlayback(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    if (m_scenes.empty()) return;
    StateEvent event;
    event.SetTime(0.0);
    event.m_state = paused ? 2 : 1;
    m_scenes[0]->SendEvent(event);
}

// Only notes the request; the jump is left to whoever reads the pending flag. The target is kept
// in whole hundredths of a second, cut and not rounded: 12.349 seconds becomes 1234. A second call
// before then replaces the first target.
void Document::JumpGlobalTime(double seconds)
{
    m_jumpTarget = int32_t(seconds * 100.0);
    m_jumpPending = true;
}

// The selection holds plain pointers without references, so a node leaving the document has to be
// reported through OnNodeRemoved.
void Document::SetSelection(Node* node, void* subObject)
{
    m_selection.clear();
    m_selection.emplace_back(node, subObject);
}

void Document::AddToSelection(Node* node, void* subObject)
{
    if (!IsSelected(node, subObject)) m_selection.emplace_back(node, subObject);
}

// Node and sub-object must both match: the same node selected with two different sub-objects makes
// two entries.
bool Document::IsSelected(Node* node, void* subObject) const
{
    return std::find(m_selection.begin(), m_selection.end(), std::make_pair(node, subObject)) != m_selection.end();
}

// The first capture of a node wins. Later calls for it do nothing until ReleaseEffectCaptures, so
// the copy keeps the state from before a whole run of changes.
void Document::CaptureEffect(Node* effect)
{
    if (!effect) return;
    for (const auto& capture : m_effectCaptures)
        if (capture.first == effect) return;
    m_effectCaptures.emplace_back(effect, effect->Duplicate(false, true, nullptr, true));
}

void Document::ReleaseEffectCaptures()
{
    for (auto& capture : m_effectCaptures)
        if (capture.second) capture.second->Release();
    m_effectCaptures.clear();
}

// Owner and property together form the key, so repeated calls add neither an entry nor a
// reference. The one reference taken is given back by EndPropertyCaptures or OnNodeRemoved.
void Document::CaptureProperty(void* owner, Property* property)
{
    if (!owner || !property) return;
    for (const PropertyCapture& capture : m_propertyCaptures)
        if (capture.m_owner == owner && capture.m_property == property) return;
    // Until properties can copy themselves, the capture keeps the property.
    property->AddRef();
    m_propertyCaptures.push_back({owner, property, property});
}

void Document::EndPropertyCaptures()
{
    for (PropertyCapture& capture : m_propertyCaptures)
        if (capture.m_copy) capture.m_copy->Release();
    m_propertyCaptures.clear();
}

// Has to run while the removed node is still alive, because CollectNodes is called on it and
// exposed targets are traced back through their property's group and manager to their owner node.
// Selection, captures and exposed entries are then cleared of what CollectNodes returned.
void Document::OnNodeRemoved(Node* node)
{
    if (!node) return;
    ++m_structureVersion;
    std::vector<Node*> gone;
    node->CollectNodes(gone);
    // Compares addresses only and does not follow the candidate pointer, so it also takes a
    // capture's untyped owner. Null counts as not gone.
    const auto isGone = [&gone](const void* candidate) {
        return candidate && std::find(gone.begin(), gone.end(), candidate) != gone.end();
    };
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [&](const std::pair<Node*, void*>& entry) { return isGone(entry.first); }),
                      m_selection.end());
    // Captures of a gone node release their copies as they go.
    const auto dropCaptures = [&isGone](auto& captures, auto ownerOf, auto copyOf) {
        // The release sits inside the predicate, which remove_if calls exactly once per entry, so
        // each copy is released once. The two small functions say where an entry keeps its owner
        // and its copy, as the two capture lists differ in that.
        captures.erase(std::remove_if(captures.begin(), captures.end(),
                                      [&](auto& capture) {
                                          if (!isGone(ownerOf(capture))) return false;
                                          if (auto* copy = copyOf(capture)) copy->Release();
                                          return true;
                                      }),
                       captures.end());
    };
    dropCaptures(m_effectCaptures, [](const auto& c) { return c.first; }, [](const auto& c) { return c.second; });
    dropCaptures(m_propertyCaptures, [](const auto& c) { return c.m_owner; }, [](const auto& c) { return c.m_copy; });
    // Exposed properties hold the node's properties: those targets go; an
    // entry left without targets goes with them (the layer choice stays).
    for (auto it = m_exposedProperties.begin(); it != m_exposedProperties.end();) {
        // Only entries of kind 0 carry property targets; the cast below depends on this test.
        if ((*it)->GetKind() != 0) {
            ++it;
            continue;
        }
        auto* exposed = static_cast<ExposedProperty*>(*it);
        int32_t kept = 0;
        for (int32_t t = 0; t < exposed->m_targets.GetCount(); ++t) {
            // A property without a group, a manager or an owner node cannot be traced to a removed
            // node, so its target is kept.
            const ExposedProperty::Target target = exposed->m_targets[t];
            const PropertyGroup* group = target.m_property ? target.m_property->GetParentGroup() : nullptr;
            const PropertyManager* manager = group ? group->GetManager() : nullptr;
            if (manager && isGone(manager->GetOwnerNode())) {
                target.m_property->Release();
                continue;
            }
            exposed->m_targets[kept++] = target;
        }
        // The count must be cut before a possible delete: the entry's destructor releases the
        // targets still in the list, and those of gone nodes have been released already.
        exposed->m_targets.SetCount(kept);
        if (exposed->m_targets.GetCount() > 0) {
            ++it;
            continue;
        }
        delete exposed;
        it = m_exposedProperties.erase(it);
    }
}

// Takes over resources and clones of the scenes, nothing else: settings, references and render
// queue stay as they are. Copying from itself is refused, since the loop would add to the very
// scene list it walks.
void Document::CopyContentFrom(Document* other)
{
    if (!other || other == this) return;
    if (m_resourceManager && other->GetResourceManager())
        for (int32_t i = 0; i < other->GetResourceManager()->GetNumResources(); ++i)
            m_resourceManager->AddResource(other->GetResourceManager()->GetResource(i));
    for (Scene* scene : other->m_scenes) {
        Scene* clone = scene->Clone(false);
        if (!clone) continue;
        AddScene(clone);
        // Clone handed over one reference and AddScene took another, so the first is dropped here.
        // The document's own keeps the clone alive for the line below.
        clone->Release();
        // Done once the clone belongs to this document and the resources above have been added.
        for (int32_t i = 0; i < clone->GetNumLayers(); ++i) clone->GetLayer(i)->RebuildNodeMaps();
    }
}

// Makes a fresh copy of the resource and puts it in the place of the old one. False means that
// there was nothing to replace, or that the cloning or the exchange failed. The sound pairs of the
// scenes are dropped in those cases too, as that comes before the checks.
bool Document::ReloadResource(Resource* resource)
{
    for (Scene* scene : m_scenes) scene->ClearSoundPairs();
    if (!resource || !m_resourceManager) return false;
    Resource* fresh = nullptr;
    if (!resource->Clone(&fresh)) return false;
    const bool replaced = m_resourceManager->ReplaceResource(resource, fresh);
    // Gives back this method's own reference whether or not the exchange worked.
    fresh->Release();
    if (!replaced) return false;
    // Goes through the layers of every live document, not just this one, so that referenced
    // documents and others rebuild their node maps as well.
    for (int32_t d = 0; d < GetNumDocuments(); ++d) {
        Document* document = GetDocument(d);
        for (Scene* scene : document->m_scenes)
            for (int32_t i = 0; i < scene->GetNumLayers(); ++i) scene->GetLayer(i)->RebuildNodeMaps();
    }
    return true;
}

// ---- saving ------------------------------------------------------------------

bool Document::CheckSaveContext(SaveContext* saveContext) const
{
    // Run by each of the save methods before it writes, because they use the stream pointer
    // without another test.
    if (!saveContext) {
        TESS_LOG(2, kDocumentSource, "false") << "invalid saveContext";
        return false;
    }
    if (!saveContext->GetStream()) {
        TESS_LOG(2, kDocumentSource, "false") << "invalid scriptStream";
        return false;
    }
    return true;
}

// Save passes these ids to the settings, and LoadXml uses the stored list as a filter to read just
// the resources needed by the scene that is shown during loading.
std::vector<int32_t> Document::CollectProgressResources() const
{
    // The ids that the progress scene's resource properties name.
    std::vector<int32_t> ids;
    for (Scene* scene : m_scenes) {
        if (!scene->GetProgress()) continue;
        std::vector<Node*> nodes;
        scene->CollectNodes(nodes);
        for (Node* node : nodes) {
            std::vector<Property*> properties;
            node->CollectProperties(properties);
            for (Property* p : properties) {
                if (p->GetPropertyType() != Property::KIND_RESOURCE) continue;
                std::string text;
                p->ToString(text);
                // Only the low 16 bits of the number are taken as the id: a text of 65541
                // (0x10005) gives 5. Zero names no resource and is left out, and an id found twice
                // is listed once.
                const int32_t id = XmlFormat::ReadInt(text.c_str()) & 0xFFFF;
                if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
        }
        // Only the first progress scene counts; later ones add nothing to the list.
        break;
    }
    return ids;
}

// Settings come first, so a settings-only read can stop early, and resources come before the
// scenes whose properties name them; the readers go through the elements in this order. When a
// part fails, the text written up to then stays in the stream.
bool Document::Save(SaveContext* saveContext)
{
    if (!CheckSaveContext(saveContext)) return false;
    Core::Stream& stream = *saveContext->GetStream();
    stream.Printf("<Tessarine version=\"1\" isCompiledProject=\"%d\" >\n", saveContext->GetCompiledProject());
    const std::vector<int32_t> progress = CollectProgressResources();
    if (!m_settings.Save(saveContext, &progress)) {
        TESS_LOG(2, kDocumentSource, "false") << "unable to save settings";
        return false;
    }
    stream.Printf("\t<XRefDocuments>\n");
    // A reference without a file name could not be found again on loading, so it is left out.
    for (Document* reference : m_references)
        if (!reference->GetReferenceFileName().empty())
            stream.Printf("\t\t<XRefDocument filename=\"%s\"/>\n",
                          XmlFormat::Escape(reference->GetReferenceFileName()).c_str());
    stream.Printf("\t</XRefDocuments>\n");
    // The results of these two calls are not needed: they can only fail on the context check,
    // which has passed already.
    SaveRenderTargetCache(saveContext);
    SaveOutputFeeds(saveContext);
    if (!m_resourceManager || !m_resourceManager->Save(saveContext)) {
        TESS_LOG(2, kDocumentSource, "false") << "unable to save resourceManager";
        return false;
    }
    for (Scene* scene : m_scenes) {
        if (!scene->Save(saveContext)) {
            TESS_LOG(2, kDocumentSource, "false") << "unable to save scene";
            return false;
        }
    }
    if (m_renderQueue) m_renderQueue->Save(saveContext);
    stream.Printf("</Tessarine>\n");
    // The text ends with a zero byte, so it can be handed to a parser that expects a terminated
    // string.
    const uint8_t terminator = 0;
    stream.Write8(terminator);
    return true;
}

// Writes a small document of its own around one layer: settings, references, the resources the
// layer uses and the scenes' output for that layer. The progress list, output feeds, render target
// cache and render queue are left out.
bool Document::SaveLayer(SaveContext* saveContext, Layer* layer)
{
    if (!CheckSaveContext(saveContext)) return false;
    Core::Stream& stream = *saveContext->GetStream();
    stream.Printf("<Tessarine>\n");
    if (!m_settings.Save(saveContext)) {
        TESS_LOG(2, kDocumentSource, "false") << "unable to save settings";
        return false;
    }
    stream.Printf("\t<XRefDocuments>\n");
    for (Document* reference : m_references)
        if (!reference->GetReferenceFileName().empty())
            stream.Printf("\t\t<XRefDocument filename=\"%s\"/>\n",
                          XmlFormat::Escape(reference->GetReferenceFileName()).c_str());
    stream.Printf("\t</XRefDocuments>\n");
    // Only the resources the layer's properties name.
    std::vector<Resource*> used;
    if (m_resourceManager && layer) {
        std::vector<Node*> nodes;
        layer->CollectNodes(nodes);
        std::vector<int32_t> ids;
        for (Node* node : nodes) {
            std::vector<Property*> properties;
            node->CollectProperties(properties);
            for (Property* p : properties) {
                if (p->GetPropertyType() != Property::KIND_RESOURCE) continue;
                std::string text;
                p->ToString(text);
                // The list may hold zeros and repeats. That does no harm, as it only answers
                // whether a resource's id occurs in it.
                ids.push_back(XmlFormat::ReadInt(text.c_str()) & 0xFFFF);
            }
        }
        // Walking the manager and not the ids puts each resource in at most once and keeps the
        // manager's order.
        for (int32_t i = 0; i < m_resourceManager->GetNumResources(); ++i) {
            Resource* resource = m_resourceManager->GetResource(i);
            if (std::find(ids.begin(), ids.end(), resource->GetId()) != ids.end()) used.push_back(resource);
        }
    }
    if (!m_resourceManager || !m_resourceManager->SaveResources(saveContext, used, false)) {
        TESS_LOG(2, kDocumentSource, "false") << "unable to save resourceManager";
        return false;
    }
    for (Scene* scene : m_scenes) {
        if (!scene->SaveLayer(saveContext, layer)) {
            TESS_LOG(2, kDocumentSource, "false") << "unable to save scene";
            return false;
        }
    }
    stream.Printf("</Tessarine>\n");
    const uint8_t terminator = 0;
    stream.Write8(terminator);
    return true;
}

bool Document::SaveRenderTargetCache(SaveContext* saveContext)
{
    if (!CheckSaveContext(saveContext)) return false;
    saveContext->GetStream()->Printf("\t<RenderTargetCache>\n\t</RenderTargetCache>\n");
    return true;
}

// A display is written with its size, not its position: edges at 1920 and 3840 give a width of
// 1920. A feed names its display by index under the attribute "id". Without a manager an empty
// element is written.
bool Document::SaveOutputFeeds(SaveContext* saveContext)
{
    if (!CheckSaveContext(saveContext)) return false;
    Core::Stream& s = *saveContext->GetStream();
    s.Printf("\t<OutputFeedManager>\n");
    if (m_outputFeedManager) {
        for (const OutputDisplay* d : m_outputFeedManager->GetDisplays())
            s.Printf("\t\t<OutputDisplay id=\"%d\" name=\"%s\" width=\"%d\" height=\"%d\"/>\n", d->m_id,
                     XmlFormat::Escape(d->m_name).c_str(), d->m_right - d->m_left, d->m_bottom - d->m_top);
        for (const OutputFeed* f : m_outputFeedManager->GetFeeds()) {
            s.Printf("\t\t<OutputFeed id=\"%d\">\n", f->m_displayIndex);
            s.Printf("\t\t\t<SrcRect l=\"%f\" t=\"%f\" r=\"%f\" b=\"%f\"/>\n", double(f->m_srcLeft),
                     double(f->m_srcTop), double(f->m_srcRight), double(f->m_srcBottom));
            s.Printf("\t\t\t<DestRect l=\"%f\" t=\"%f\" r=\"%f\" b=\"%f\"/>\n", double(f->m_destLeft),
                     double(f->m_destTop), double(f->m_destRight), double(f->m_destBottom));
            s.Printf("\t\t</OutputFeed>\n");
        }
    }
    s.Printf("\t</OutputFeedManager>\n");
    return true;
}


// ---- reading from a parsed document tree ------------------------------------------

namespace {

// The checks both tree readers start with; the root element, or null after
// logging why not.
Core::XmlNode* GetDocumentRoot(LoadContext* loadContext)
{
    if (!loadContext) {
        TESS_LOG(2, kDocumentSource, "false") << "invalid loadContext";
        return nullptr;
    }
    Core::XmlDocument* xml = loadContext->GetXmlDocument();
    if (!xml) {
        TESS_LOG(2, kDocumentSource, "false") << "invalid xmlDocument";
        return nullptr;
    }
    // The child count is tested first, so GetRoot is not called on an empty tree.
    Core::XmlNode* root = xml->GetNumChildren() > 0 ? xml->GetRoot() : nullptr;
    if (!root) {
        TESS_LOG(2, kDocumentSource, "false") << "unable to get root node";
        return nullptr;
    }
    if (!LoadContext::IsNamed(root, "Tessarine")) {
        TESS_LOG(2, kDocumentSource, "false") << "not a valid Tessarine document";
        return nullptr;
    }
    return root;
}

// A scene without the attribute, or with progress="0", is an ordinary scene.
bool IsProgressScene(const Core::XmlNode* element)
{
    int32_t progress = 0;
    return LoadContext::IsNamed(element, "Scene") && LoadContext::GetIntAttribute(element, "progress", progress) &&
           progress != 0;
}

// The children of the root one by one, the context's current element
// following; false (logged) when one cannot be fetched.
template <typename Visit>
bool WalkChildren(LoadContext* loadContext, Core::XmlNode* root, Visit visit)
{
    for (int32_t i = 0; i < LoadContext::GetNumChildren(root); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(root, i);
        // The Load methods called from the visitor receive only the context and find their element
        // through it, so it has to be set before each visit.
        loadContext->SetCurrentNode(child);
        if (!child) {
            TESS_LOG(2, kDocumentSource, "false") << "invalid childNode";
            return false;
        }
        // A visitor can end the walk by answering false, and the caller then sees the same result
        // as for a child that could not be fetched.
        if (!visit(child)) return false;
    }
    return true;
}

} // namespace

// Walks the root's children up to three times: to find a progress scene, to read what that scene
// needs, and to read everything. A quiet context skips the first walk, and without a progress
// scene the second is skipped too. If the last walk fails, scenes added by then stay in the
// document.
bool Document::LoadXml(LoadContext* loadContext)
{
    Core::XmlNode* root = GetDocumentRoot(loadContext);
    if (!root) return false;

    // The scene shown while the rest loads: its resources (the ProgRes
    // setting) and its layers are read first.
    Scene* progressScene = nullptr;
    auto releaseProgressScene = [&progressScene]() {
        if (progressScene) progressScene->Release();
        progressScene = nullptr;
    };
    if (!loadContext->GetQuiet()) {
        const bool walked = WalkChildren(loadContext, root, [&](Core::XmlNode* child) {
            if (!IsProgressScene(child)) return true;
            TESS_LOG(0, kDocumentSource, "false") << "FXBase.LoadDocument: found progress scene";
            // A later progress scene takes the place of an earlier one, whose object is released
            // first.
            releaseProgressScene();
            progressScene = new Scene();
            return true;
        });
        if (!walked) {
            releaseProgressScene();
            return false;
        }
    }
    if (progressScene) {
        WalkChildren(loadContext, root, [&](Core::XmlNode* child) {
            if (LoadContext::IsNamed(child, "Settings")) {
                // The walk follows the order of the text, so settings placed before the resources
                // have filled the progress list by the time the branch below tests it.
                m_settings.Load(loadContext);
            } else if (LoadContext::IsNamed(child, "ResourceManager") && !m_settings.m_progressResources.empty() &&
                       m_resourceManager) {
                loadContext->SetTargetScene(progressScene);
                loadContext->SetResourceFilter(m_settings.m_progressResources);
                m_resourceManager->Load(loadContext);
                // Cleared again so that the full read below does not go to the temporary scene.
                loadContext->SetTargetScene(nullptr);
            } else if (IsProgressScene(child)) {
                TESS_LOG(0, kDocumentSource, "false") << "FXBase.LoadDocument: found progress scene";
                // This scene is not added to the document. The full walk reads the same element
                // again into a scene that is.
                progressScene->Load(loadContext);
            }
            return true;
        });
    }

    const bool loaded = WalkChildren(loadContext, root, [&](Core::XmlNode* child) {
        if (LoadContext::IsNamed(child, "Settings")) {
            m_settings.Load(loadContext);
        } else if (LoadContext::IsNamed(child, "ResourceManager")) {
            if (m_resourceManager) m_resourceManager->Load(loadContext);
        } else if (LoadContext::IsNamed(child, "Scene")) {
            Scene* scene = new Scene();
            // Added before loading, so that the scene already knows its document while its content
            // is read. The Release after it drops the creating reference and leaves the document
            // as owner.
            AddScene(scene);
            scene->Release();
            scene->Load(loadContext);
        }
        return true;
    });
    if (!loaded) {
        releaseProgressScene();
        return false;
    }
    CheckDocumentReferences(this);
    // The progress scene is released only after this call, because the callback may still reach it
    // through m_loadingScene.
    FinishLoading(progressScene);
    releaseProgressScene();
    return true;
}

// The scene is on view only while the callback runs, and no reference is taken. A callback that
// wants to keep it must take one itself.
void Document::FinishLoading(Scene* loadingScene)
{
    m_loadingScene = loadingScene;
    if (m_resourceCallback) m_resourceCallback->OnLoadingFinished();
    m_loadingScene = nullptr;
}

// Brings the resources and layers of another text into this document. Settings and references in
// that text are passed over, and no scene is added: layers go into scenes that exist already.
bool Document::MergeXml(LoadContext* loadContext)
{
    Core::XmlNode* root = GetDocumentRoot(loadContext);
    if (!root) return false;
    // Hands over the highest id in use, so that incoming resources can be numbered above it: with
    // ids up to 30 here, the base is 30.
    loadContext->SetResourceIdBase(m_resourceManager ? m_resourceManager->GetMaxResourceId() : 0);
    const std::vector<Scene*> scenes = m_scenes;

    return WalkChildren(loadContext, root, [&](Core::XmlNode* child) {
        if (LoadContext::IsNamed(child, "ResourceManager")) {
            if (m_resourceManager) m_resourceManager->Load(loadContext);
        } else if (LoadContext::IsNamed(child, "Scene")) {
            Scene* merged = new Scene();
            merged->Load(loadContext);
            Scene* target = nullptr;
            // Names are compared without regard to case, and with several matches the last one
            // wins because the loop does not stop. Without a match the layers go to the first
            // scene.
            for (Scene* scene : scenes)
                if (Core::CompareNoCase(scene->GetName(), merged->GetName()) == 0) target = scene;
            if (!target && !scenes.empty()) target = scenes.front();
            if (!target) {
                TESS_LOG(2, kDocumentSource, "targetScene");
            } else {
                // The layers move over with their references; the read scene
                // is dropped with whatever it still holds.
                while (merged->GetNumLayers() > 0) {
                    // Index 0 is right on every round, since removing a layer moves the next one
                    // up. Counting upwards would skip every second layer.
                    Layer* layer = merged->GetLayer(0);
                    merged->RemoveLayer(layer);
                    target->AddLayer(layer);
                }
            }
            merged->Release();
        }
        return true;
    });
}


// ---- referenced documents ------------------------------------------------------

namespace {

// Takes paths with either kind of slash. False means that the file could not be opened; an empty
// file counts as read, and LoadXRefDocument turns it down separately.
bool ReadPlainDocument(const std::string& path, std::string& text)
{
    std::string local = path;
    std::replace(local.begin(), local.end(), '\\', '/');
    FILE* file = std::fopen(local.c_str(), "rb");
    if (!file) return false;
    text.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return true;
}

// Can be exchanged through SetReferenceReader, for instance for documents that do not lie on disk
// as plain files. It is shared by all documents.
Document::ReferenceReader g_referenceReader = &ReadPlainDocument;

// The referenced documents being loaded, outermost first: a path met again
// is a reference cycle.
std::vector<std::string> g_referencesLoading;

// Brings different spellings of a path to one key for comparison. An existing file is resolved to
// its full path; otherwise the text itself is used, so that "Show\Intro" and "show/intro" both
// give "show/intro". The key is in lower case and is not meant for opening the file.
std::string ReferenceKey(const std::string& path)
{
    std::string key = path;
    std::replace(key.begin(), key.end(), '\\', '/');
    // With a null buffer realpath allocates the result, which has to be freed here. It answers
    // null for a path that does not exist.
    if (char* full = ::realpath(key.c_str(), nullptr)) {
        key = full;
        std::free(full);
    }
    return Core::ToLower(key);
}

} // namespace

void Document::SetReferenceReader(ReferenceReader reader)
{
    // Null brings back the plain file reader, so the pointer can be called without a test.
    g_referenceReader = reader ? reader : &ReadPlainDocument;
}

// Reads a referenced document with its own resources and scenes and appends it to the references.
// On failure the reference list and the current document are as they were before the call.
bool Document::LoadXRefDocument(const std::string& path)
{
    const std::string key = ReferenceKey(path);
    const bool isSelf = !m_filePath.empty() && ReferenceKey(m_filePath) == key;
    // Refuses a document that names itself, and one that is still being loaded further out. If A
    // names B and B names A, the inner call finds A in the chain and stops; without this the
    // loading would not end.
    if (isSelf || std::find(g_referencesLoading.begin(), g_referencesLoading.end(), key) != g_referencesLoading.end()) {
        TESS_LOG(2, kDocumentSource, "false") << "Referenced document " << path << " references itself";
        return false;
    }
    // Making a document below changes the current one and deleting it sets that to null, so the
    // old value is kept here and put back on every way out.
    Document* previous = s_currentDocument;
    std::string text;
    if (!g_referenceReader(path, text)) {
        TESS_LOG(2, kDocumentSource, "false") << "Unable to open project file.";
        s_currentDocument = previous;
        return false;
    }
    if (text.empty()) {
        TESS_LOG(2, kDocumentSource, "false") << "Unable to open Tessarine.Script.";
        s_currentDocument = previous;
        return false;
    }
    // The chain being loaded: this document, then the reference.
    const size_t chainLength = g_referencesLoading.size();
    if (!m_filePath.empty()) g_referencesLoading.push_back(ReferenceKey(m_filePath));
    g_referencesLoading.push_back(key);
    Document* reference = new Document();
    bool ok = reference->Initialise();
    if (ok) {
        LoadContext context(nullptr);
        // Has to be worked out before the parse and before the reference joins the list, so that
        // it covers just the ids already taken.
        context.SetResourceIdBase(GetResourceIdBaseForReference());
        ok = ParseDocumentXml(&context, reference, text.data(), text.size(), 0);
    }
    // Shortened only after the parse: the references within the reference are loaded during it and
    // must still see the whole chain.
    g_referencesLoading.resize(chainLength);
    if (!ok) {
        TESS_LOG(2, kDocumentSource, "false") << "Invalid script in project file.";
        delete reference;
        // Comes after the delete, since the destructor clears the current document.
        s_currentDocument = previous;
        return false;
    }
    // From here on this document owns the reference and deletes it in its destructor.
    m_references.push_back(reference);
    s_currentDocument = previous;
    return true;
}

// ---- exposed properties ------------------------------------------------------

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;

// Asks the property's owning node; false when there is no owner or it has
// no answer.
bool Ask(Property* property, int request, PropertyRequest& answer)
{
    PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    PropertyManager* manager = group ? group->GetManager() : nullptr;
    Node* owner = manager ? manager->GetOwnerNode() : nullptr;
    if (!owner) return false;
    // The answer is built anew for each question, so callers can pass in an object with any
    // request number, and whatever an earlier question had filled in is lost.
    answer = PropertyRequest(request, property);
    return owner->DescribeProperty(answer);
}

void ApplyAndNotify(Property* property)
{
    // The value is evaluated first, so that a node hearing of the change already finds the new
    // one. A property without a group or manager is evaluated without notice to anybody.
    property->Evaluate(0.0, true);
    PropertyGroup* group = property->GetParentGroup();
    if (PropertyManager* manager = group ? group->GetManager() : nullptr) manager->OnPropertyChanged(property);
}

} // namespace

Document::ExposedProperty::~ExposedProperty()
{
    // Gives back the reference that CollectExposedFromNode took for each target.
    for (Target& target : m_targets)
        if (target.m_property) target.m_property->Release();
}

Document::ExposedLayerProperty::ExposedLayerProperty()
{
    // Key and name are fixed because no property stands behind this entry to supply them.
    m_key = "layerlayerlayer";
    m_name = "Orvane Layer";
}

void Document::DeleteExposedProperties()
{
    Core::DeleteOwned(m_exposedProperties);
    m_exposedProperties.clear();
}

// Deletes all entries and builds them anew. Indexes, entry pointers, sequence numbers and a
// selected layer from before do not outlive the call. The layer choice, when the settings ask for
// it, is always entry 0 and stays out of the sorting.
void Document::RebuildExposedProperties()
{
    DeleteExposedProperties();
    if (m_settings.m_selectLayersSeparately) m_exposedProperties.push_back(new ExposedLayerProperty());
    std::vector<BaseExposedProperty*> collected;
    for (Scene* scene : m_scenes)
        for (int32_t i = 0; i < scene->GetNumLayers(); ++i)
            CollectExposedFromLayer(scene->GetLayer(i), collected, m_settings.m_exposeRotationsAsDegrees, nullptr, 0);
    if (collected.size() >= 2) {
        // Sorts by group name first, in byte order, so capitals come before small letters, and by
        // sort key within a group. The casts hold because CollectExposedFromNode puts nothing but
        // ExposedProperty objects into this list.
        std::stable_sort(collected.begin(), collected.end(), [](BaseExposedProperty* a, BaseExposedProperty* b) {
            const int c = std::strcmp(a->m_group.c_str(), b->m_group.c_str());
            if (c != 0) return c < 0;
            return static_cast<ExposedProperty*>(a)->m_sortKey < static_cast<ExposedProperty*>(b)->m_sortKey;
        });
    }
    m_exposedProperties.insert(m_exposedProperties.end(), collected.begin(), collected.end());
}

void Document::CollectExposedFromLayer(Layer* layer, std::vector<BaseExposedProperty*>& list, bool degrees,
                                       Layer* outerLayer, int32_t depth)
{
    (void)depth;
    std::vector<Node*> nodes;
    layer->CollectNodes(nodes);
    // Targets are filed under the outer layer when one is given, otherwise under the layer being
    // read.
    for (Node* node : nodes) CollectExposedFromNode(node, list, degrees, outerLayer ? outerLayer : layer);
}

// Properties that share a unique id, in whatever node or layer, become one entry with several
// targets, so that setting the entry sets them together. Both the id and the exposed name must be
// filled in.
void Document::CollectExposedFromNode(Node* node, std::vector<BaseExposedProperty*>& list, bool degrees, Layer* layer)
{
    std::vector<Property*> properties;
    node->CollectProperties(properties);
    for (Property* property : properties) {
        if (!property->IsExported() || property->GetUniqueId().empty() || property->GetExposedName().empty())
            continue;
        PropertyRequest request(PropertyRequest::REQUEST_FLAG15, property);
        // A node can veto the exposure by answering with the flag off. This also clears the export
        // mark on the property itself, so it stays unexported after this pass. A node that gives
        // no answer changes nothing.
        if (node->DescribeProperty(request) && !request.m_flag15) {
            property->SetExported(false);
            continue;
        }
        ExposedProperty* entry = nullptr;
        for (BaseExposedProperty* existing : list)
            if (existing->GetKind() == 0 && existing->m_key == property->GetUniqueId())
                entry = static_cast<ExposedProperty*>(existing);
        // One reference per target, taken before the two ways part. It is returned by the entry's
        // destructor or by OnNodeRemoved.
        property->AddRef();
        if (entry) {
            // A further target adds only itself and its layer. Name, group, value kind and degree
            // setting remain those of the property found first.
            entry->m_targets.PushBack({property, layer});
            entry->m_layers.PushBack(layer);
            continue;
        }
        entry = new ExposedProperty();
        entry->m_key = property->GetUniqueId();
        entry->m_targets.PushBack({property, layer});
        entry->m_name = property->GetExposedName();
        entry->m_group = property->GetExposedGroupName();
        entry->m_valueKind = property->GetPropertyType();
        // The property's sort key fills the upper 16 bits and the number of entries so far the
        // lower ones: key 3 as the sixth entry gives 3 * 65536 + 5 = 196613. Entries with equal
        // keys thus keep the order in which they were found.
        entry->m_sortKey = int32_t(uint32_t(property->GetSortKey()) << 16) | int32_t(list.size());
        entry->m_layers.PushBack(layer);
        PropertyRequest angle(17, property);
        // Degrees are used only if the node calls the value an angle and the settings ask for it.
        // The property itself keeps radians; the getters and setters convert.
        if (node->DescribeProperty(angle) && angle.m_angle && degrees) entry->m_degrees = true;
        list.push_back(entry);
    }
}

Document::BaseExposedProperty* Document::GetExposedProperty(int32_t index) const
{
    return index >= 0 && index < GetNumExposedProperties() ? m_exposedProperties[size_t(index)] : nullptr;
}

Document::ExposedProperty* Document::GetExposedEntry(int32_t index) const
{
    // The layer choice comes back through this cast too. It has no property targets, so callers
    // test for kind 1 and for an empty target list before they read the first target.
    BaseExposedProperty* entry = GetExposedProperty(index);
    return entry ? static_cast<ExposedProperty*>(entry) : nullptr; // every entry is an ExposedProperty
}

Document::BaseExposedProperty* Document::FindExposedProperty(const std::string& key) const
{
    for (BaseExposedProperty* entry : m_exposedProperties)
        if (entry->m_key == key) return entry;
    return nullptr;
}

Document::BaseExposedProperty* Document::FindExposedPropertyNoCase(const char* key) const
{
    for (BaseExposedProperty* entry : m_exposedProperties)
        if (key && strcasecmp(entry->m_key.c_str(), key) == 0) return entry;
    return nullptr;
}

// Matches case exactly, unlike FindExposedPropertyNoCase. A null key gives -1.
int32_t Document::FindExposedPropertyIndex(const char* key) const
{
    for (size_t i = 0; key && i < m_exposedProperties.size(); ++i)
        if (m_exposedProperties[i]->m_key == key) return int32_t(i);
    return -1;
}

int32_t Document::GetExposedPropertyKind(int32_t index) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    // The answer 1 stands for the layer choice, but also for a bad index and for an entry without
    // targets.
    if (!entry || entry->GetKind() == 1 || entry->m_targets.GetCount() == 0) return 1;
    return entry->m_targets[0].m_property->GetPropertyType();
}

// The first target speaks for the entry. The output must have room for 7 bytes, enough for the
// longest names such as "string" or "float4" with their end.
bool Document::GetExposedPropertyTypeName(int32_t index, char* output) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || !output) return false;
    if (entry->GetKind() == 1) {
        std::strcpy(output, "int");
        return true;
    }
    if (entry->m_targets.GetCount() == 0) return false;
    Property* property = entry->m_targets[0].m_property;
    PropertyRequest answer(0, property);
    switch (property->GetPropertyType()) {
    case Property::KIND_STRING:
        std::strcpy(output, "string");
        break;
    case Property::KIND_NUMBER:
        if (Ask(property, PropertyRequest::REQUEST_WIDGET_KIND, answer) && answer.m_widgetKind == PropertyRequest::WIDGET_COLOUR) {
            std::strcpy(output, s_exposeColoursAsColours ? "colour" : "float3");
        } else if (Ask(property, PropertyRequest::REQUEST_WIDGET_KIND, answer) && answer.m_widgetKind == 3) {
            std::strcpy(output, "enum");
        } else {
            std::strcpy(output, static_cast<PropertyNumber*>(property)->IsInt() ? "int" : "float");
            const size_t n = std::strlen(output);
            // Adds the channel count as one digit: a float with four channels becomes "float4" and
            // a single integer "int1". The layer choice is plain "int".
            output[n] = char('0' + property->GetNumChannels());
            output[n + 1] = '\0';
        }
        break;
    default: {
        bool image = false;
        // A property that accepts the image class among others still counts as an image; one that
        // accepts other resource types only is listed as an enum.
        if (Ask(property, PropertyRequest::REQUEST_RESOURCE_TYPES, answer))
            for (const std::string& type : answer.m_allowedResourceTypes) image |= type == XmlFormat::kImageResourceClassId;
        std::strcpy(output, image ? "image" : "enum");
        break;
    }
    }
    return true;
}

// Answers -1 when there is no such entry, no property behind it, or no answer from the owning
// node.
int32_t Document::GetExposedPropertyWidgetKind(int32_t index) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || entry->GetKind() == 1 || entry->m_targets.GetCount() == 0) return -1;
    PropertyRequest answer(0, entry->m_targets[0].m_property);
    return Ask(entry->m_targets[0].m_property, PropertyRequest::REQUEST_WIDGET_KIND, answer) ? answer.m_widgetKind : -1;
}

// False means that no range applies: strings, colours and enum-like numbers have none. The two
// outputs are written only when the answer is true.
bool Document::GetExposedPropertyRange(int32_t index, float* minimum, float* maximum) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || !minimum || !maximum) return false;
    if (entry->GetKind() == 1) {
        *minimum = 0.0f;
        *maximum = m_scenes.empty() ? 0.0f : float(m_scenes[0]->GetNumLayers());
        return true;
    }
    if (entry->m_targets.GetCount() == 0) return false;
    Property* property = entry->m_targets[0].m_property;
    if (property->GetPropertyType() == Property::KIND_RESOURCE) {
        *minimum = 0.0f;
        *maximum = float((m_resourceManager ? m_resourceManager->GetMaxResourceId() : 0) + 1);
        return true;
    }
    if (property->GetPropertyType() != Property::KIND_NUMBER) return false;
    PropertyRequest answer(0, property);
    PropertyGroup* group = property->GetParentGroup();
    // Ask gives false both for a missing owner and for an owner without an answer. Testing here
    // keeps them apart: without an owner there is no range, without an answer one is made from the
    // value below.
    if (!group || !group->GetManager() || !group->GetManager()->GetOwnerNode()) return false;
    if (Ask(property, PropertyRequest::REQUEST_RANGE, answer)) {
        const float low = answer.m_rangeMin;
        const float high = answer.m_rangeMax;
        // A second request object is used, as Ask rebuilds the one it is given. The limits were
        // copied out above and are turned into degrees for angles: a maximum of pi becomes 180.
        PropertyRequest widget(0, property);
        if (Ask(property, PropertyRequest::REQUEST_WIDGET_KIND, widget) &&
            (widget.m_widgetKind == PropertyRequest::WIDGET_COLOUR || widget.m_widgetKind == 3))
            return false;
        *minimum = entry->m_degrees ? float(low * kRadiansToDegrees) : low;
        *maximum = entry->m_degrees ? float(high * kRadiansToDegrees) : high;
        return true;
    }
    // With no range from the node, one is formed that contains both 0 and the present value of the
    // first channel. For a plain number, 2.5 gives 0 to 2.5, 0.3 gives 0 to 1, and -4 gives -4 to
    // 1.
    const auto* number = dynamic_cast<const PropertyNumber*>(property);
    const float value = number ? float(number->GetChannelValue(0)) : 0.0f;
    *minimum = std::min(0.0f, value);
    *maximum = std::max(value, entry->m_degrees ? 360.0f : 1.0f);
    return true;
}

// Joins the options in quotes: Red and Blue become 'Red', 'Blue', which is 13 characters and needs
// a capacity of at least 14. A text that does not fit is refused, not cut, and an empty list
// counts as failure too.
bool Document::GetExposedPropertyOptions(int32_t index, char* output, int32_t capacity) const
{
    std::vector<std::string> options;
    if (!output || !GetExposedPropertyOptionList(index, options)) return false;
    std::string text;
    for (size_t i = 0; i < options.size(); ++i) text += (i ? ", '" : "'") + options[i] + "'";
    if (text.empty() || int64_t(text.size()) >= int64_t(capacity)) return false;
    std::memcpy(output, text.c_str(), text.size() + 1);
    return true;
}

// The position in the list is the value that SetExposedPropertyText expects, so entries must not
// be dropped or reordered here. An entry that has no options gives true with an empty list.
bool Document::GetExposedPropertyOptionList(int32_t index, std::vector<std::string>& options) const
{
    options.clear();
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry) return false;
    if (entry->GetKind() == 1) {
        if (!m_scenes.empty())
            for (int32_t i = 0; i < m_scenes[0]->GetNumLayers(); ++i) {
                Layer* layer = m_scenes[0]->GetLayer(i);
                // A hidden layer keeps its place as a line of dashes, so that the positions still
                // agree with the layer indexes.
                options.push_back(layer->GetVisible() ? layer->GetName() : "--------------------------");
            }
    } else if (entry->m_targets.GetCount() > 0) {
        Property* property = entry->m_targets[0].m_property;
        PropertyRequest answer(0, property);
        if (property->GetPropertyType() == Property::KIND_NUMBER) {
            PropertyRequest widget(0, property);
            if (Ask(property, PropertyRequest::REQUEST_WIDGET_KIND, widget) && widget.m_widgetKind == 3 &&
                Ask(property, PropertyRequest::REQUEST_LIST_ENTRIES, answer))
                for (const PropertyListEntry& choice : answer.m_listEntries) options.push_back(choice.m_displayText);
        } else if (property->GetPropertyType() == Property::KIND_RESOURCE && m_resourceManager &&
                   Ask(property, PropertyRequest::REQUEST_RESOURCE_TYPES, answer)) {
            for (int32_t i = 0; i < m_resourceManager->GetNumResources(); ++i) {
                Resource* resource = m_resourceManager->GetResource(i);
                // Same order and same test as in FindAcceptedResource, which turns a position in
                // this list back into the resource. A change to one has to be made in the other.
                for (const std::string& type : answer.m_allowedResourceTypes)
                    if (type == resource->GetTypeId()) options.push_back(Core::GetFileName(resource->GetName()));
            }
        }
    }
    return true;
}

// The output must hold 1024 bytes; longer text is cut. Each target writes over the one before, so
// the text of the last target remains.
bool Document::GetExposedPropertyValueText(int32_t index, char* output) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || !output) return false;
    if (entry->GetKind() == 1) {
        std::snprintf(output, 1024, "%d", static_cast<ExposedLayerProperty*>(entry)->m_selectedLayer);
        return true;
    }
    for (const ExposedProperty::Target& target : entry->m_targets) {
        std::string text;
        const auto* number = dynamic_cast<const PropertyNumber*>(target.m_property);
        // Angles are shown in degrees, one value per channel with commas between: pi/2 appears as
        // 90.00000000. Integers and other entries use the property's own text.
        if (number && entry->m_degrees && !number->IsInt()) {
            for (int32_t c = 0; c < number->GetNumChannels(); ++c) {
                char value[64];
                std::snprintf(value, sizeof value, c ? ",%.8f" : "%.8f", number->GetChannelValue(c) * kRadiansToDegrees);
                text += value;
            }
        } else {
            target.m_property->ToString(text);
        }
        std::snprintf(output, 1024, "%s", text.c_str());
    }
    return true;
}

// Finds the resource by its position among those the owning node accepts, counted from 0. Null
// means that the position lies outside or that the node names no accepted types.
Resource* Document::FindAcceptedResource(Property* property, int32_t index) const
{
    PropertyRequest answer(0, property);
    if (!m_resourceManager || !Ask(property, PropertyRequest::REQUEST_RESOURCE_TYPES, answer)) return nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < m_resourceManager->GetNumResources(); ++i) {
        Resource* resource = m_resourceManager->GetResource(i);
        for (const std::string& type : answer.m_allowedResourceTypes)
            if (type == resource->GetTypeId() && count++ == index) return resource;
    }
    return nullptr;
}

// Writes the text to the entry's targets. What it means depends on the kind: a layer index, a list
// of numbers (in degrees for angles), a position among the accepted resources, or plain text.
bool Document::SetExposedPropertyText(int32_t index, const char* text, uint32_t sequence, Layer* layer)
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || !text) return false;
    if (entry->GetKind() == 1) {
        static_cast<ExposedLayerProperty*>(entry)->m_selectedLayer = XmlFormat::ReadInt(text);
        return true;
    }
    // Messages that arrive late are dropped yet reported as success. After sequence 7, number 6 is
    // ignored, while 7 and 8 are applied. SetExposedPropertyFloat uses the same counter.
    if (entry->m_lastSequence > sequence) return true;
    entry->m_lastSequence = sequence;
    for (const ExposedProperty::Target& target : entry->m_targets) {
        Property* property = target.m_property;
        // A given layer limits the change to targets in that layer, except for resource
        // properties, which are set in every layer.
        if (layer && target.m_layer != layer && property->GetPropertyType() != Property::KIND_RESOURCE) continue;
        if (property->GetPropertyType() == Property::KIND_NUMBER) {
            auto* number = dynamic_cast<PropertyNumber*>(property);
            if (!number) continue;
            bool changed = false;
            float values[PropertyNumber::kMaxDefaultChannels];
            const int32_t n = XmlFormat::ReadRealList(text, values, PropertyNumber::kMaxDefaultChannels);
            std::string converted;
            for (int32_t c = 0; c < n; ++c) {
                double v = values[c];
                if (entry->m_degrees) v *= kDegreesToRadians;
                // Counts as changed when a channel differs by more than 1e-9, or when more values
                // were given than there are channels.
                if (c >= number->GetNumChannels() || std::fabs(number->GetChannelValue(c) - v) > 1e-9) changed = true;
                // Seventeen significant digits carry a double through text without loss, so the
                // conversion to radians loses nothing on the way into FromText.
                converted += Core::FormatString(c ? ",%.17g" : "%.17g", v);
            }
            // Sending the same number again causes no write and no notice to the node. Integers,
            // and numbers for which GetKeyframe gives something, are written regardless.
            if (!changed && !number->IsInt() && !number->GetKeyframe()) continue;
            number->FromText(converted.c_str());
        } else if (property->GetPropertyType() == Property::KIND_RESOURCE) {
            // The text is a position, not an id: if the accepted resources have the ids 12 and 30,
            // "1" selects 30. A position outside the list sets 0, which means no resource.
            Resource* resource = FindAcceptedResource(property, XmlFormat::ReadInt(text));
            property->FromText(std::to_string(resource ? resource->GetId() : 0).c_str());
        } else {
            property->FromText(text);
        }
        ApplyAndNotify(property);
    }
    entry->m_valueText = text;
    return true;
}

// Sets the first channel only; the others keep their values. An entry in degrees is converted
// first, so 90 is stored as about 1.5708.
bool Document::SetExposedPropertyFloat(int32_t index, float value, uint32_t sequence, Layer* layer)
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || entry->GetKind() == 1) return false;
    if (entry->m_lastSequence > sequence) return true;
    entry->m_lastSequence = sequence;
    double v = value;
    if (entry->m_degrees) v *= kDegreesToRadians;
    bool all = true;
    for (const ExposedProperty::Target& target : entry->m_targets) {
        Property* property = target.m_property;
        if (layer && target.m_layer != layer && property->GetPropertyType() != Property::KIND_RESOURCE) continue;
        auto* number = dynamic_cast<PropertyNumber*>(property);
        // A target that is not a floating-point number is left as it was and makes the result
        // false, although the other targets have been set. Targets passed over because of their
        // layer do not affect the result.
        if (number && !number->IsInt()) number->SetChannelValue(float(v), 0);
        else all = false;
        ApplyAndNotify(property);
    }
    return all;
}

// Unlike SetExposedPropertyText this hands the text to the resource property as it stands, without
// looking up a position, and it knows neither sequence numbers nor a layer limit. Targets of other
// types keep their value but are evaluated and announced as well.
bool Document::SetExposedResourceText(int32_t index, const char* text)
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || !text || entry->GetKind() == 1) return false;
    for (const ExposedProperty::Target& target : entry->m_targets) {
        if (target.m_property->GetPropertyType() == Property::KIND_RESOURCE) target.m_property->FromText(text);
        ApplyAndNotify(target.m_property);
    }
    entry->m_valueText = text;
    return true;
}

bool Document::IsExposedPropertyInLayer(int32_t index, const std::string& layerGuid) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry) return false;
    // The layer choice concerns the document as a whole, so it is counted in every layer, even for
    // a GUID that no layer has.
    if (entry->GetKind() == 1) return true;
    for (Layer* layer : entry->m_layers)
        if (layer && layer->GetGuid() == layerGuid) return true;
    return false;
}

// The first target's offset stands for the entry. False leaves the output unwritten.
bool Document::GetExposedPropertyDmxOffset(int32_t index, int32_t* offset) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    if (!entry || !offset || entry->GetKind() == 1 || entry->m_targets.GetCount() == 0) return false;
    *offset = entry->m_targets[0].m_property->GetDmxOffset();
    return true;
}

bool Document::IsExposedPropertyDmx16(int32_t index) const
{
    ExposedProperty* entry = GetExposedEntry(index);
    // A bad index, the layer choice and an entry without targets answer false, just as a property
    // not set to 16 bits does.
    if (!entry || entry->GetKind() == 1 || entry->m_targets.GetCount() == 0) return false;
    return entry->m_targets[0].m_property->GetDmx16() != 0;
}

} // namespace Tessarine::FXBase
