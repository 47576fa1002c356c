/*
 * Turns the open and close events of an XML parser into a live document, or into node bins,
 * without building a tree first. OnElementOpen dispatches elements by name to the Open and Read
 * helpers, which keep the object being built in a member; nested elements apply to that object,
 * and OnElementClose finishes it and clears the member. Order therefore matters: a layer needs its
 * scene or bin, a node its layer, a key its property. The Parse functions at the end run the
 * parser and then the steps that need the finished content, such as loading referenced documents
 * and resolving instances.
 */
#include "fxbase/application/DocXmlInterface.h"

#include "core/math/Keyframe.h"
#include "core/system/LogMessage.h"
#include "fxbase/application/CheckDocumentReferences.h"
#include "fxbase/application/CuePoint.h"
#include "fxbase/application/DisplayGroup.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/DummyResource.h"
#include "fxbase/application/DummyResourceImporter.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/NodeClassRegistry.h"
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "fxbase/application/OutputFeedManager.h"
#include "fxbase/application/DocumentRenderQueueItem.h"
#include "fxbase/application/LayerRenderQueueItem.h"
#include "fxbase/application/NodeBin.h"
#include "fxbase/application/NodeBinDocument.h"
#include "fxbase/application/NodeRenderQueueItem.h"
#include "fxbase/application/RenderQueue.h"
#include "fxbase/application/TranscodeRenderQueueItem.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceFolder.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/SelectionSet.h"
#include "fxbase/application/SelectionSetProperties.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/effect/DummyEffect.h"
#include "fxbase/effect/GroupNode.h"
#include "fxbase/effect/Instance.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/TypedProperties.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/QuitRequest.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace Tessarine::FXBase {

namespace {
// Set while a property just read from a document is announced to its node.
thread_local bool t_readingProperty = false;
} // namespace

// Lets code that runs inside a property change tell a value being loaded from a live edit.
// OnElementClose raises the flag just around its OnPropertyChanged call, and since the flag is
// thread-local, a change made on another thread at the same moment does not see it.
bool PropertyChangeIsFromDocumentRead() { return t_readingProperty; }

using namespace XmlFormat;
using E = Element;

namespace {

const char* const kSource = "Application\\DocXmlInterface";

// The end of a segment whose element gives none, in hundredths.
constexpr int32_t kDefaultSegmentEnd = 10000;

// FindAttribute answers null for an absent attribute, and a std::string must not be built from
// null. Absent and empty both become the empty string here, so callers need to test only empty().
std::string Text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// Edits (insertions, deletions, substitutions) between two names, without
// regard to case.
size_t NameDistance(const std::string& a, const std::string& b)
{
    // One row of the edit-distance table is enough: row[j] holds the cost of turning the letters
    // of a taken so far into the first j letters of b, and diagonal saves the value up and to the
    // left before it is overwritten. "gain" against "grain" gives 1, for one insertion.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // tolower accepts only values of unsigned char and EOF; without the cast a byte above
            // 127 in a UTF-8 name could go in as a negative number.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1]))
                              == std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The candidates are a deletion, an insertion and a substitution, in that order; the
            // last costs nothing when the letters match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The properties of the group (and of its subgroups) whose names are
// nearest the one asked for, nearest first: at most three, each within a
// third of the name's length (at least two edits).
std::vector<std::string> NearestPropertyNames(const PropertyGroup* group, const std::string& name)
{
    std::vector<std::pair<size_t, std::string>> found;
    // A name of 6 letters allows 2 edits and one of 12 letters allows 4; the floor of 2 keeps
    // short names from finding nothing but exact matches.
    const size_t most = std::max<size_t>(2, name.size() / 3);
    std::vector<const PropertyGroup*> groups{group};
    // The list grows while it is walked, so the groups are visited breadth first. The index stays
    // valid when push_back moves the vector's storage, which an iterator would not.
    for (size_t g = 0; g < groups.size(); ++g) {
        for (int32_t i = 0; i < groups[g]->GetNumProperties(); ++i) {
            const std::string& candidate = groups[g]->GetProperty(i)->GetName();
            const size_t distance = NameDistance(name, candidate);
            if (distance <= most) found.emplace_back(distance, candidate);
        }
        for (int32_t i = 0; i < groups[g]->GetNumGroups(); ++i) groups.push_back(groups[g]->GetGroup(i));
    }
    // The sort is stable, so among names at the same distance the order of the walk decides, outer
    // groups before inner ones.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Several groups may hold a property of the same name; it is offered once, so it does not use
    // up more than one of the three places.
    std::vector<std::string> names;
    for (const auto& [distance, candidate] : found)
        if (names.size() < 3 && std::find(names.begin(), names.end(), candidate) == names.end())
            names.push_back(candidate);
    return names;
}

// Whether the text begins (after white space and a sign) with a digit, as
// an integer attribute must.
bool HoldsInteger(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (*text == '+' || *text == '-') ++text;
    // Only the first character after the sign is tested: "12abc" and "-150" pass, while "nan",
    // "-inf" and the empty text do not.
    return *text >= '0' && *text <= '9';
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    // strcasecmp stops at a zero byte; the length test keeps two strings of different length that
    // agree up to such a byte from counting as equal.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Whether two importers hold the same settings: groups and properties with
// the same names and value texts, in the same order.
bool SameGroupSettings(const PropertyGroup& a, const PropertyGroup& b)
{
    // The counts are compared before the loops, so the same index is valid in both groups below.
    if (a.GetName() != b.GetName() || a.GetNumProperties() != b.GetNumProperties() ||
        a.GetNumGroups() != b.GetNumGroups())
        return false;
    for (int32_t i = 0; i < a.GetNumProperties(); ++i) {
        const Property* pa = a.GetProperty(i);
        const Property* pb = b.GetProperty(i);
        std::string ta, tb;
        pa->ToString(ta);
        pb->ToString(tb);
        // Values are compared as text, so the type is compared as well: a number and a string may
        // print alike and still be different settings.
        if (pa->GetName() != pb->GetName() || pa->GetPropertyType() != pb->GetPropertyType() || ta != tb) return false;
    }
    for (int32_t i = 0; i < a.GetNumGroups(); ++i)
        if (!SameGroupSettings(*a.GetGroup(i), *b.GetGroup(i))) return false;
    return true;
}

// Decides whether CloseResource may share another document's resource. Groups are paired by index
// and compared recursively, so the same groups in another order count as different settings and
// the resource is loaded anew.
bool SameImporterSettings(const ResourceImporter& a, const ResourceImporter& b)
{
    if (!SameNoCase(a.GetDescriptor().m_classId, b.GetDescriptor().m_classId)) return false;
    if (a.GetNumGroups() != b.GetNumGroups()) return false;
    for (int32_t i = 0; i < a.GetNumGroups(); ++i)
        if (!SameGroupSettings(*a.GetGroup(i), *b.GetGroup(i))) return false;
    return true;
}

} // namespace

// Neither pointer is owned, and both may be null: ParseNodeBinXml passes no document, and the
// helpers test for the load context before they use it.
DocXmlInterface::DocXmlInterface(LoadContext* loadContext, Document* document, int32_t mode)
    : m_loadContext(loadContext), m_document(document), m_mode(mode)
{
    m_elementStack.reserve(64);
    m_resourceStart = std::chrono::steady_clock::now();
}

// A parse that stops inside a resource or a feed leaves that object open. The importer's reference
// is released here, and a feed not yet handed to the feed manager is deleted.
DocXmlInterface::~DocXmlInterface()
{
    if (m_resourceImporter) m_resourceImporter->Release();
    delete m_feed; // the render queue owns its items
}

// Node bins are asked first, because a bin load has no document and its resources belong to the
// bin document's manager. The answer is null when the reader has neither target.
ResourceManager* DocXmlInterface::GetResources() const
{
    if (m_nodeBins) return m_nodeBins->GetResourceManager();
    return m_document ? m_document->GetResourceManager() : nullptr;
}

// Chosen by the same rule as GetResources, so that one load takes its resources and its factories
// from the same target.
FactoryManager* DocXmlInterface::GetFactories() const
{
    if (m_nodeBins) return m_nodeBins->GetFactoryManager();
    return m_document ? m_document->GetFactoryManager() : nullptr;
}

// Puts the reader inside an existing layer before the parse starts, as ParseDocumentXmlInPlace
// does, so that a fragment holding nodes without a scene or layer element around them has
// something to attach to. A null layer leaves the reader with no container.
void DocXmlInterface::SetCurrentLayer(Layer* layer)
{
    m_layer = layer;
    m_containerKind = layer ? Container::Layer : Container::None;
    m_container = layer;
}

// Starts ignoring the element being opened and everything in it. It must be called before that
// element is pushed: the depth noted is then that of the parent, and OnElementClose ends the skip
// once the stack is back at it. The answer is always true, so a helper can return it to let the
// load go on.
bool DocXmlInterface::Skip()
{
    m_skipDepth = int32_t(m_elementStack.size());
    return true;
}

// The innermost open object wins, so a record names the node rather than the layer or scene around
// it.
std::string DocXmlInterface::DescribePlace() const
{
    if (m_node) return "node '" + m_node->GetName() + "'";
    if (m_layer) return "layer '" + m_layer->GetName() + "'";
    if (m_scene) return "scene '" + m_scene->GetName() + "'";
    return "the document";
}

// An unknown element costs only itself and its contents, not the load. Inside the Time of a layer
// or node the record is held back in m_unknownInTime, because whether that time ends up without
// segments, which the record mentions, is known only when CloseTime runs.
void DocXmlInterface::SkipUnknownElement(const char* name, int32_t line)
{
    // A damaged name may be long: the record quotes its start.
    std::string shown(name ? name : "");
    if (shown.size() > 64) shown = shown.substr(0, 64) + "...";
    const char* parent = m_elementStack.empty() ? "" : m_elementStack.back();
    Skip();
    if (LookupElement(parent) == E::Time && m_containerKind != Container::None &&
        m_containerKind != Container::Scene) {
        m_unknownInTime.emplace_back(shown, line);
        return;
    }
    TESS_LOG(1, kSource, "false") << "unknown element <" << shown << "> at line " << line << " inside <" << parent
                                  << "> of " << DescribePlace() << " skipped";
}

// Runs when a Time element closes and does nothing unless unknown elements were met inside it, so
// a Time that simply holds no segment in the document is left as it is.
void DocXmlInterface::CloseTime()
{
    if (m_unknownInTime.empty()) return;
    std::vector<std::pair<std::string, int32_t>> unknown;
    // The swap leaves the member empty for the next Time element, so its records cannot be mixed
    // with these.
    unknown.swap(m_unknownInTime);
    Time* time = nullptr;
    // m_containerKind decides which cast of m_container is valid, so the two members must change
    // together wherever a container is set.
    if (m_containerKind == Container::Layer) time = &static_cast<Layer*>(m_container)->GetTime();
    else if (m_containerKind == Container::Node) time = &static_cast<Node*>(m_container)->GetTime();
    // A time left without segments would hide its layer or node for good:
    // it gets the span a segment without times reads as.
    const bool empty = time && time->GetNumSegments() == 0;
    if (empty) {
        TimeSegment* segment = new TimeSegment();
        segment->SetEnd(kDefaultSegmentEnd);
        segment->SetStart(0);
        time->AddSegment(segment);
    }
    // The segment's end is in hundredths and the record in seconds: 10000 is told as 100 s.
    const std::string outcome =
        empty ? "; with no segment left it plays from 0 to " + std::to_string(kDefaultSegmentEnd / 100) + " s" : "";
    for (const auto& [name, line] : unknown)
        TESS_LOG(1, kSource, "false") << "unknown element <" << name << "> at line " << line << " inside <Time> of "
                                      << DescribePlace() << " skipped" << outcome;
}

// Attributes come as pairs, a name at each even index of argv and its value after it. Answering
// false ends the whole parse, so a fault that should cost only one element goes through Skip
// instead. The element is pushed at the very end: while a helper runs, the top of the stack is
// still the parent.
bool DocXmlInterface::OnElementOpen(const char* name, int32_t argc, const char** argv, const char*, int32_t lineno)
{
    // A long document stops loading at the next element once the program
    // is asked to quit.
    if (Platform::IsQuitRequested()) {
        // Tells RunParse to record a requested stop instead of an XML error.
        m_stoppedByQuit = true;
        return false;
    }
    // Tested before the skip below, because skipped elements are pushed as well and count towards
    // the depth.
    if (int32_t(m_elementStack.size()) >= kMaxElementDepth) {
        TESS_LOG(2, kSource, "m_elementStackPosition < 1024") << "Elements nest deeper than 1024";
        return false;
    }
    // Inside a skipped element nothing is decoded or acted on; the name is pushed only so that its
    // close can be matched.
    if (m_skipDepth != -1) {
        m_elementStack.push_back(name);
        return true;
    }
    // Attribute values as the writers escaped them.
    for (int32_t i = 1; i < argc; i += 2)
        if (argv[i]) DecodeEntitiesInPlace(const_cast<char*>(argv[i]));

    Element element = LookupElement(name);
    // A bin load checks the first two levels: the root must be Tessarine, and the first element
    // under it must be NodeBinDocument. Once that one has been seen, other elements may stand
    // beside it.
    if (m_nodeBins && m_elementStack.empty() && element != E::Tessarine) {
        TESS_LOG(2, "Application\\NodeBin", "false") << "not a valid Tessarine document";
        return false;
    }
    if (m_nodeBins && !m_nodeBinDocumentSeen && m_elementStack.size() == 1 && element != E::NodeBinDocument) {
        TESS_LOG(2, "Application\\NodeBin", "false") << "not a valid Tessarine Node Bin document";
        return false;
    }
    const bool settingsOnly = m_mode == MODE_SETTINGS_ONLY;
    // In a settings-only read the short names count as unknown. OnElementClose applies the same
    // rule, and the two must agree, or an element would be closed as something it was not opened
    // as.
    if (settingsOnly && IsShortAlias(element)) element = E::None;
    const bool content = !settingsOnly; // the rows acted on in modes 0, 2 and 3
    Settings* settings = m_document ? &m_document->GetSettings() : nullptr;
    bool ok = true;

    switch (element) {
    case E::None:
        // Inside Settings an element without a case of its own is a single setting, which the
        // settings object reads by name; modes numbered above MODE_SETTINGS_ONLY leave it unread.
        // Elsewhere it is reported as unknown, but only once the root has been seen.
        if (m_inSettings) {
            if (m_mode <= MODE_SETTINGS_ONLY && settings) settings->ReadElement(name, argc, argv);
        } else if (content && m_rootSeen) {
            SkipUnknownElement(name, lineno);
        }
        break;
    case E::Tessarine: ok = OpenRoot(argc, argv); break;
    case E::NodeBinDocument:
        if (m_nodeBins) m_nodeBinDocumentSeen = true;
        break;
    case E::NodeBin:
        if (content && m_nodeBins) OpenNodeBin(argc, argv);
        break;
    case E::Settings: m_inSettings = true; break;
    case E::Author:
        if (settings) settings->AddAuthor(Text(FindAttribute(argc, argv, "name")));
        break;
    case E::ExportVideoProfile:
        // The same element serves two owners: inside a render queue item it describes that item's
        // export, otherwise the document's.
        if (m_queueItem) m_queueItem->m_profile.ReadAttributes(argc, argv);
        else if (settings) settings->m_exportProfile.ReadAttributes(argc, argv);
        break;
    case E::Scene: if (content) ok = OpenScene(argc, argv); break;
    case E::Layer: if (content) ok = OpenLayer(argc, argv); break;
    case E::Segment: if (content) ok = OpenSegment(argc, argv); break;
    case E::DisplayGroup:
        if (content && m_layer && m_container) OpenDisplayGroup(argc, argv);
        break;
    case E::Effect: if (content) ok = OpenEffect(argc, argv); break;
    case E::GroupConnector: case E::GCLink: case E::IntPLink:
        // These elements describe the inside of a group node, so GroupNode reads them itself; the
        // name goes along because three different elements share this case.
        if (content && m_node) GroupNode::ReadDocumentElement(m_node, name, argc, argv);
        break;
    case E::Instance: if (content) ok = OpenInstance(argc, argv); break;
    case E::CN: case E::ChildNode: ok = OpenChildNode(argc, argv); break;
    case E::CL: case E::ChildLink: ReadChildLink(argc, argv); break;
    case E::IL: case E::InputLink: ReadInputLink(argc, argv); break;
    case E::PMAN: case E::PropertyManager:
        // The properties that follow belong to the open node or, when no node is open, to the
        // importer of the open resource. FindProperty searches whichever was chosen here.
        if (m_node) m_propertyManager = m_node;
        else if (m_resourceImporter) m_propertyManager = m_resourceImporter;
        break;
    case E::GRP: case E::PropertyGroup:
        // The group's name is taken by position, as the value of the first attribute. Only the
        // name is noted: the group itself is looked up by FindProperty, which walks m_groupStack
        // from the outermost level for each property.
        if (argc >= 2 && m_propertyManager) {
            if (int32_t(m_groupStack.size()) >= kMaxGroupDepth) {
                TESS_LOG(2, kSource, "m_propertyGroupStackPosition < 32") << "Property groups nest deeper than 32";
                return false;
            }
            m_groupStack.emplace_back(Text(argv[1]));
        }
        break;
    case E::PRP: case E::Property: ok = OpenProperty(argc, argv); break;
    case E::Keyframe: if (content) ok = OpenKeyframe(argc, argv); break;
    case E::Key: if (content) ok = OpenKey(argc, argv); break;
    case E::UserMinMax: if (content) ok = OpenUserMinMax(argc, argv); break;
    case E::ExposedParameterSettings: if (content) ok = OpenExposure(argc, argv); break;
    case E::RecordPropertyValues:
        if (content && m_property) m_property->SetRecordValues(true);
        break;
    case E::PropertyModifierManager:
        // Modifiers are built by the property system's own reader; their
        // settings must never reach the enclosing node's properties.
        if (content) Skip();
        break;
    case E::ResourceManager:
        // The announced count is what CloseResource divides by to report the loading progress.
        if (content) m_resourceCount = ReadInt(FindAttribute(argc, argv, "numResources"));
        break;
    case E::Resource: if (content) ok = OpenResource(argc, argv); break;
    case E::SubResource:
        // Kept as pairs of id and file name until the resource closes, because the resource they
        // belong to does not exist before then.
        if (content)
            m_subResources.emplace_back(ReadInt(FindAttribute(argc, argv, "id")),
                                        Text(FindAttribute(argc, argv, "filename")));
        break;
    case E::Folder: if (content) ok = OpenFolder(argc, argv); break;
    case E::FolderResource: if (content) ReadFolderResource(argc, argv); break;
    case E::XRefDocument:
        // Loaded once this document's own resources are in, so that their ids
        // are known when the referenced document's are shifted above them.
        if (content) {
            const std::string file = Text(FindAttribute(argc, argv, "filename"));
            if (!file.empty()) m_pendingReferences.push_back(file);
        }
        break;
    case E::LayerRenderQueueItem: case E::NodeRenderQueueItem: case E::DocumentRenderQueueItem:
    case E::TranscodeRenderQueueItem:
        if (content) ok = OpenQueueItem(int32_t(element), argc, argv);
        break;
    case E::OutputDisplay:
        if (content && m_document && m_document->GetOutputFeedManager()) OpenOutputDisplay(argc, argv);
        break;
    case E::OutputFeed:
        if (content) {
            // A feed still open, as when one element is nested in another, is deleted before the
            // pointer is replaced.
            delete m_feed;
            m_feed = new OutputFeed();
            m_feed->m_displayIndex = ReadInt(FindAttribute(argc, argv, "id"));
        }
        break;
    case E::SrcRect: case E::DestRect:
        if (content && m_feed) ReadFeedRect(element == E::SrcRect, argc, argv);
        break;
    case E::SelectionSet: case E::SelectionSetProperties:
        if (content) ok = OpenSelectionSet(element == E::SelectionSet, argc, argv);
        break;
    case E::SelectedNode:
        if (content && m_selectionSet && m_layer) m_selectionSet->AddNodeId(Text(FindAttribute(argc, argv, "name")));
        break;
    case E::SelectedProperty: case E::SelectionSetProperty:
        if (content && m_layer) ReadSelectedProperty(element == E::SelectedProperty, argc, argv);
        break;
    case E::CuePoint: if (content) ok = OpenCuePoint(argc, argv); break;
    case E::ScratchRender:
        if (content && !m_layer) {
            TESS_LOG(1, kSource, "false") << "No layer for scratch render";
            return false;
        }
        break;
    case E::RenderTargetCacheEntry: case E::DepthTextureCacheEntry: case E::DepthStencilCacheEntry:
        // An entry whose width, height or format is zero passes without a record; one with all
        // three set is mentioned in the log and otherwise ignored.
        if (content && ReadInt(FindAttribute(argc, argv, "width")) && ReadInt(FindAttribute(argc, argv, "height")) &&
            ReadInt(FindAttribute(argc, argv, "format")))
            TESS_LOG(1, kSource, "false") << "No render target cache support in this build.";
        break;
    default:
        break;
    }
    if (!ok) return false;
    // The stack keeps the parser's pointer and not a copy, so the name must stay readable until
    // the element closes, when OnElementClose looks it up again.
    m_elementStack.push_back(name);
    return true;
}

// m_nodeBin stays set until the element closes, and that is what lets OpenLayer accept a layer
// without a scene. A bin saved without a guid gets a new one before it joins the list.
void DocXmlInterface::OpenNodeBin(int32_t argc, const char** argv)
{
    m_nodeBin = new NodeBin(m_nodeBins);
    m_nodeBin->m_name = Text(FindAttribute(argc, argv, "name"));
    m_nodeBin->m_guid = Text(FindAttribute(argc, argv, "guid"));
    m_nodeBin->m_category = Text(FindAttribute(argc, argv, "category"));
    if (m_nodeBin->m_guid.empty()) m_nodeBin->m_guid = CreateGuidString();
    m_nodeBins->AddBin(m_nodeBin);
}

void DocXmlInterface::OpenDisplayGroup(int32_t argc, const char** argv)
{
    DisplayGroup* group = new DisplayGroup();
    group->SetName(Text(FindAttribute(argc, argv, "name")));
    group->SetVisible(ReadBool(FindAttribute(argc, argv, "visible"), true));
    // The constructor has already given the group a fresh key; this replaces it with the saved
    // one, by which ReadNodeAttributes finds the group for the nodes read afterwards.
    group->SetKey(ReadInt(FindAttribute(argc, argv, "key")));
    m_layer->AddDisplayGroup(group);
}

// A child link of the open child node, else of the open node; one without a
// guid is left out.
void DocXmlInterface::ReadChildLink(int32_t argc, const char** argv)
{
    ChildLink link;
    link.m_guid = Text(FindAttribute(argc, argv, "guid"));
    // The id of the sub-node has a long and a short spelling; the long one wins when both are
    // present.
    const char* sub = FindAttribute(argc, argv, "subNodeId");
    link.m_subNodeId = Text(sub ? sub : FindAttribute(argc, argv, "nid"));
    if (link.m_guid.empty()) return;
    // m_childNode is cleared whenever a node opens or closes, so a link cannot land on a child
    // record of another node.
    if (m_childNode) static_cast<Node::ChildNode*>(m_childNode)->m_childLinks.push_back(link);
    else if (m_node) m_node->AppendChildLink(link);
}

// An input link of the open child node, else of the open node; one without a
// guid or an input name is left out.
void DocXmlInterface::ReadInputLink(int32_t argc, const char** argv)
{
    const std::string guid = Text(FindAttribute(argc, argv, "guid"));
    const std::string childId = Text(FindAttribute(argc, argv, "childId"));
    const std::string inputName = Text(FindAttribute(argc, argv, "inputName"));
    // The child id is not required: a link without one is kept with that field empty.
    if (guid.empty() || inputName.empty()) return;
    if (m_childNode)
        static_cast<Node::ChildNode*>(m_childNode)->m_inputLinks.push_back({guid, childId, std::string(), inputName});
    else if (m_node) m_node->AppendInputLink(guid, childId, std::string(), inputName);
}

// The open property's keys, with their behaviour before and after them.
bool DocXmlInterface::OpenKeyframe(int32_t argc, const char** argv)
{
    // A property that could not be found is skipped together with its contents, so its keyframes
    // never get here; the load stops only when a Keyframe element stands where no property is
    // open.
    if (!m_property) {
        TESS_LOG(2, kSource, "0") << "No property for keyframe";
        return false;
    }
    if (m_property->CreateKeyframes(false)) {
        // Each behaviour is set only when its attribute is present, so the track otherwise keeps
        // the one it has.
        Core::Keyframe* track = m_property->GetKeyframe();
        if (const char* pre = FindAttribute(argc, argv, "pre")) track->SetPreBehaviour(ReadInt(pre));
        if (const char* post = FindAttribute(argc, argv, "post")) track->SetPostBehaviour(ReadInt(post));
    }
    return true;
}

// The open property's user range.
bool DocXmlInterface::OpenUserMinMax(int32_t argc, const char** argv)
{
    if (!m_property) {
        TESS_LOG(2, kSource, "0") << "No property for user range";
        return false;
    }
    m_property->SetUseUserMinMax(true);
    m_property->SetUserMinMax(float(ReadReal(FindAttribute(argc, argv, "min"))),
                              float(ReadReal(FindAttribute(argc, argv, "max"))));
    return true;
}

// A resource of the open folder, by its id (shifted by the load's id base).
void DocXmlInterface::ReadFolderResource(int32_t argc, const char** argv)
{
    int32_t id = ReadInt(FindAttribute(argc, argv, "id"), -1);
    // -1 marks an absent id and must stay out of the shift, or it could turn into a valid one.
    // With a base of 1000, id 5 becomes 1005. The lookup finds only resources that have been added
    // already, so the folder must come after the resources it lists.
    if (id != -1 && m_loadContext) id += m_loadContext->GetResourceIdBase();
    if (m_folderStack.empty()) {
        TESS_LOG(1, kSource, "false") << "Invalid folder";
    } else {
        ResourceManager* manager = GetResources();
        Resource* resource = manager ? manager->FindResource(id) : nullptr;
        if (resource) m_folderStack.back()->AddResource(resource);
        else TESS_LOG(1, kSource, "false") << "Invalid resource for folder";
    }
}

void DocXmlInterface::OpenOutputDisplay(int32_t argc, const char** argv)
{
    OutputDisplay* display = new OutputDisplay();
    display->m_id = ReadInt(FindAttribute(argc, argv, "id"));
    if (const char* v = FindAttribute(argc, argv, "name")) display->m_name = v;
    // The width and height go straight into the right and bottom edges; one that is not given
    // leaves the display's initial edge in place.
    display->m_right = ReadInt(FindAttribute(argc, argv, "width"), display->m_right);
    display->m_bottom = ReadInt(FindAttribute(argc, argv, "height"), display->m_bottom);
    m_document->GetOutputFeedManager()->AddDisplay(display);
}

// The open feed's source or destination rectangle; a side not given keeps
// its value.
void DocXmlInterface::ReadFeedRect(bool source, int32_t argc, const char** argv)
{
    // References to the four sides let the same reads below fill either rectangle.
    float& left = source ? m_feed->m_srcLeft : m_feed->m_destLeft;
    float& top = source ? m_feed->m_srcTop : m_feed->m_destTop;
    float& right = source ? m_feed->m_srcRight : m_feed->m_destRight;
    float& bottom = source ? m_feed->m_srcBottom : m_feed->m_destBottom;
    left = float(ReadReal(FindAttribute(argc, argv, "l"), left));
    top = float(ReadReal(FindAttribute(argc, argv, "t"), top));
    right = float(ReadReal(FindAttribute(argc, argv, "r"), right));
    bottom = float(ReadReal(FindAttribute(argc, argv, "b"), bottom));
}

// A selection set of the open layer (nodes), else a preset of its properties.
bool DocXmlInterface::OpenSelectionSet(bool nodes, int32_t argc, const char** argv)
{
    if (!m_layer) {
        TESS_LOG(1, kSource, "false") << "No layer for selection set";
        return false;
    }
    if (nodes) {
        // m_selectionSet is kept while the element is open, so that the SelectedNode and
        // SelectedProperty elements inside it find their set; the preset in the other branch works
        // the same way for its entries.
        m_selectionSet = new SelectionSet();
        m_selectionSet->SetName(Text(FindAttribute(argc, argv, "name")));
        m_layer->AddSelectionSet(m_selectionSet);
    } else {
        m_selectionSetProperties = new SelectionSetProperties();
        m_selectionSetProperties->SetName(Text(FindAttribute(argc, argv, "name")));
        m_layer->AddPreset(m_selectionSetProperties);
    }
    return true;
}

// A property of the open selection set (selected), else an entry of the open
// preset.
void DocXmlInterface::ReadSelectedProperty(bool selected, int32_t argc, const char** argv)
{
    const std::string nodeId = Text(FindAttribute(argc, argv, "nodeId"));
    const std::string group = Text(FindAttribute(argc, argv, "groupName"));
    const std::string property = Text(FindAttribute(argc, argv, "propertyName"));
    // A selected property needs all three names; a preset entry takes
    // what it is given (properties of the unnamed group included).
    if (selected && m_selectionSet && !nodeId.empty() && !group.empty() && !property.empty())
        m_selectionSet->AddPropertyIds(nodeId, group, property);
    if (!selected && m_selectionSetProperties)
        m_selectionSetProperties->AddEntry(nodeId, group, property, Text(FindAttribute(argc, argv, "value")));
}

// A cue point of the open layer.
bool DocXmlInterface::OpenCuePoint(int32_t argc, const char** argv)
{
    if (!m_layer) {
        TESS_LOG(1, kSource, "false") << "No layer for cue point";
        return false;
    }
    CuePoint* cue = m_layer->AddCuePoint();
    cue->SetName(Text(FindAttribute(argc, argv, "name")));
    cue->SetTime(ReadInt(FindAttribute(argc, argv, "time")));
    return true;
}

bool DocXmlInterface::OpenRoot(int32_t argc, const char** argv)
{
    // Read from the root before anything else, because OpenEffect gives the version to each node
    // it creates.
    if (const char* v = FindAttribute(argc, argv, "version")) m_documentVersion = ReadInt(v);
    if (const char* v = FindAttribute(argc, argv, "isCompiledProject")) {
        const bool compiled = ReadBool(v);
        if (m_loadContext) m_loadContext->SetCompiledProject(compiled);
        if (compiled && m_mode == MODE_MERGE) {
            TESS_LOG(1, kSource, "false") << "A compiled project cannot be merged";
            return false;
        }
    }
    if (m_rootSeen) {
        TESS_LOG(1, kSource, "false") << "Multiple doc root nodes";
        return false;
    }
    m_rootSeen = true;
    return true;
}

bool DocXmlInterface::OpenScene(int32_t argc, const char** argv)
{
    // Without a document, as in a bin load, the element is accepted but no scene opens, which
    // sends the layers inside it to the bin branch of OpenLayer.
    if (!m_document) return true;
    // A merge puts the incoming layers into the first scene the document already has and leaves
    // that scene's name, id and progress mark as they are.
    if (m_mode == MODE_MERGE && m_document->GetNumScenes() > 0) {
        m_scene = m_document->GetScene(0);
    } else {
        Scene* scene = new Scene();
        m_document->AddScene(scene);
        // The document holds the scene after AddScene, so the reference from its creation is given
        // up here and the pointer stays valid for the lines below.
        scene->Release();
        m_scene = scene;
        scene->SetName(Text(FindAttribute(argc, argv, "name")));
        scene->SetProgress(ReadBool(FindAttribute(argc, argv, "progress")));
        if (const char* v = FindAttribute(argc, argv, "id")) {
            const int32_t id = ReadInt(v);
            scene->SetId(id);
            // Keeps scenes created later clear of the loaded id: with the next id at 5, a scene
            // saved as 7 moves it to 8. INT32_MAX is left out because adding one would overflow.
            if (id >= Scene::GetNextId() && id < INT32_MAX) Scene::SetNextId(id + 1);
        }
    }
    m_containerKind = Container::Scene;
    m_container = m_scene;
    return true;
}

bool DocXmlInterface::OpenLayer(int32_t argc, const char** argv)
{
    // Only a bin load without a scene takes this branch. The layer goes to the bin and keeps its
    // saved guid, and a new one is made only when none was saved.
    if (!m_scene && m_nodeBin) {
        // A bin's content: a layer outside any scene. A later layer takes the
        // place of an earlier one, but never while that one is still open.
        if (m_layer || !m_nodeStack.empty()) {
            TESS_LOG(1, kSource, "false") << "Layer inside a layer of a node bin";
            return Skip();
        }
        Layer* layer = new Layer();
        layer->SetName(Text(FindAttribute(argc, argv, "name")));
        layer->SetExpanded(ReadBool(FindAttribute(argc, argv, "expanded")));
        layer->SetVisible(ReadBool(FindAttribute(argc, argv, "visible"), true));
        layer->SetSolo(ReadBool(FindAttribute(argc, argv, "solo")));
        if (const char* v = FindAttribute(argc, argv, "colour")) layer->SetColour(ReadInt(v));
        layer->SetGuid(Text(FindAttribute(argc, argv, "guid")));
        if (layer->GetGuid().empty()) layer->NewGuid();
        m_nodeBin->ReplaceLayer(layer);
        m_layer = layer;
        m_containerKind = Container::Layer;
        m_container = layer;
        return true;
    }
    if (!m_scene) {
        TESS_LOG(1, kSource, "false") << "No scene or bin for layer";
        return false;
    }
    Layer* layer = new Layer();
    layer->SetName(Text(FindAttribute(argc, argv, "name")));
    layer->SetExpanded(ReadBool(FindAttribute(argc, argv, "expanded")));
    layer->SetVisible(ReadBool(FindAttribute(argc, argv, "visible"), true));
    layer->SetSolo(ReadBool(FindAttribute(argc, argv, "solo")));
    if (const char* v = FindAttribute(argc, argv, "colour")) layer->SetColour(ReadInt(v));
    const std::string guid = Text(FindAttribute(argc, argv, "guid"));
    layer->SetGuid(guid);
    bool replaced = false;
    // Layers whose elements are still open (and their nodes) are never replaced.
    if (m_loadContext && (m_loadContext->GetFlags() & LoadContext::FLAG_REPLACE_LAYERS) && !guid.empty() &&
        !m_layer && m_nodeStack.empty()) {
        // More than one layer may carry the guid, so all of them are deleted. The break is needed
        // because a layer that could not be deleted would be found again without end.
        while (Layer* old = m_scene->FindLayerByGuid(guid)) {
            if (!m_scene->DeleteLayer(old)) break;
            replaced = true;
        }
    }
    // A merged layer gets a new guid, since the scene may already hold the saved one. A layer that
    // took the place of an old one keeps the guid even in a merge, so whatever names the layer by
    // it, such as a render queue item, still finds it.
    if ((guid.empty() || m_mode == MODE_MERGE) && !replaced) layer->NewGuid();
    // The layer joins the scene while still empty; its node maps and the origin of its graph view
    // are set when the element closes.
    m_scene->AddLayer(layer);
    m_layer = layer;
    m_containerKind = Container::Layer;
    m_container = layer;
    return true;
}

bool DocXmlInterface::OpenSegment(int32_t argc, const char** argv)
{
    // argc counts names and values separately, so 4 means at least two attributes.
    if (argc < 4 || !m_container) {
        TESS_LOG(1, kSource, "false") << "No node for timesegment";
        return false;
    }
    const int32_t start = ReadInt(FindAttribute(argc, argv, "start"), 0);
    const int32_t end = ReadInt(FindAttribute(argc, argv, "end"), kDefaultSegmentEnd);
    const int32_t localOffset = ReadInt(FindAttribute(argc, argv, "localOffset"), 0);
    const int32_t anchors = ReadInt(FindAttribute(argc, argv, "anchors"), 0);
    const std::string name = Text(FindAttribute(argc, argv, "name"));
    if (m_containerKind == Container::Layer) {
        TimeSegment* segment = new TimeSegment();
        segment->SetEnd(end);
        segment->SetStart(start);
        segment->SetName(name);
        segment->SetLocalOffset(localOffset);
        Layer* layer = static_cast<Layer*>(m_container);
        // A layer may hold several segments, unlike a node; equal ones are removed after each
        // addition, so a repeated element does not pile up copies.
        layer->GetTime().AddSegment(segment);
        layer->GetTime().RemoveDuplicateSegments();
    } else if (m_containerKind == Container::Node) {
        Node* node = static_cast<Node*>(m_container);
        Time& time = node->GetTime();
        if (time.GetNumSegments() > 0) {
            // A node's time holds one segment: a further one overwrites it,
            // its range set as a whole so a range before the first one holds,
            // and its name too, an absent one giving the empty name.
            TimeSegment* segment = time.GetSegment(0);
            segment->SetRange(start, end);
            segment->SetName(name);
            // Only the two lowest bits of the anchors are kept: a saved 7 becomes 3.
            segment->SetAnchors(anchors & 3);
        } else {
            TimeSegment* segment = new TimeSegment();
            segment->SetEnd(end);
            segment->SetStart(start);
            segment->SetName(name);
            segment->SetLocalOffset(localOffset);
            segment->SetAnchors(anchors & 3);
            time.AddSegment(segment);
        }
    } else {
        // The open container is a scene, which takes no segments: the element is recorded and
        // ignored, and the load goes on.
        TESS_LOG(1, kSource, "false") << "No node for timesegment";
    }
    return true;
}

// Shared by effects and instances, and called before AttachNode, so the node already has its name
// and guid when it joins its parent.
void DocXmlInterface::ReadNodeAttributes(Node* node, int32_t argc, const char** argv)
{
    // The name is set only when given, so a node saved without one keeps what its creation gave
    // it; the flags below are set in every case and fall back to their defaults.
    if (const char* v = FindAttribute(argc, argv, "name")) node->SetName(v);
    node->SetExpanded(ReadBool(FindAttribute(argc, argv, "expanded")));
    node->SetThumbExpanded(ReadBool(FindAttribute(argc, argv, "thumbExpanded")));
    node->SetVisible(ReadBool(FindAttribute(argc, argv, "visible"), true));
    if (const char* v = FindAttribute(argc, argv, "exdesc")) node->SetExdesc(v);
    node->SetGuid(Text(FindAttribute(argc, argv, "guid")));
    const int32_t key = ReadInt(FindAttribute(argc, argv, "displayGroupKey"));
    if (key != 0) {
        node->SetDisplayGroupKey(key);
        // The group is linked directly when the layer already holds it; a node read before its
        // group keeps the key alone.
        if (DisplayGroup* group = m_layer ? m_layer->FindDisplayGroup(key) : nullptr) node->SetDisplayGroup(group);
    }
    int32_t rect[4];
    if (ReadRect(FindAttribute(argc, argv, "rect"), rect)) node->SetGraphRect({rect[0], rect[1], rect[2], rect[3]});
    if (const char* v = FindAttribute(argc, argv, "keyframeColour")) node->SetKeyframeColour(ReadInt(v));
    // Links, selection sets and render queue items name nodes by guid, so a node saved without one
    // gets a new one here.
    if (node->GetGuid().empty()) node->AssignNewGuid();
}

// Adds the node under the open node or, at the top level, to the layer, and makes it the open one,
// so that the properties, segments and links that follow belong to it. A layer must be open, which
// both callers check. The node stack keeps plain pointers and relies on the parent's reference.
bool DocXmlInterface::AttachNode(Node* node)
{
    if (m_node) m_node->AddSubNode(node);
    else m_layer->AddNode(node);
    node->Release(); // the parent holds the node
    m_nodeStack.push_back(node);
    m_node = node;
    m_childNode = nullptr;
    m_containerKind = Container::Node;
    m_container = node;
    return true;
}

bool DocXmlInterface::OpenEffect(int32_t argc, const char** argv)
{
    if (!m_container || !m_layer) {
        TESS_LOG(1, kSource, "false") << "No layer for effect";
        return false;
    }
    if (int32_t(m_nodeStack.size()) >= kMaxNodeDepth) {
        TESS_LOG(2, kSource, "m_nodeStackPosition < 1024") << "Nodes nest deeper than 1024";
        return false;
    }
    const std::string classId = NodeClassRegistry::GetInstance().Canonical(Text(FindAttribute(argc, argv, "classId")));
    FactoryManager* factories = GetFactories();
    // Node bins keep every node but groups as a placeholder of its element.
    const bool placeholder = m_nodeBins && classId != kGroupNodeClassId;
    // In a bin load a node such as a plug-in effect is built from the placeholder type even when
    // its own class is available; groups are built as themselves, so that they can take their
    // sub-nodes and connectors.
    Node* node = (factories && !classId.empty() && placeholder) ? factories->CreateEffect(kDummyEffectClassId)
                                                                 : nullptr;
    // Without the placeholder type, the node's own type.
    if (!node && factories && !classId.empty()) node = factories->CreateEffect(classId);
    if (!node) {
        // Name the class and the node, so that the author can tell which
        // node was dropped and which module or type it needs.
        const std::string name = Text(FindAttribute(argc, argv, "name"));
        const std::string guid = Text(FindAttribute(argc, argv, "guid"));
        TESS_LOG(1, kSource, "false") << "unable to create effect: unknown class '"
                                      << (classId.empty() ? std::string("(none)") : classId) << "' of node '"
                                      << name << "'" << (guid.empty() ? std::string() : " (" + guid + ")")
                                      << " in " << DescribePlace() << ", skipped";
        if (m_document && !guid.empty()) m_document->AddSkippedNodeGuid(guid);
        // Only this node and its contents are lost; its siblings and the rest of the document
        // still load.
        return Skip();
    }
    node->SetDocumentVersion(m_documentVersion);
    if (auto* dummy = dynamic_cast<DummyEffect*>(node)) {
        // A node saved as a placeholder already has the placeholder's class id; only one that
        // stands for another class needs to note which class that is.
        if (placeholder && classId != kDummyEffectClassId) dummy->SetStoredClassId(classId);
        if (const char* colour = FindAttribute(argc, argv, "colour")) dummy->SetStoredColour(ReadInt(colour));
    }
    ReadNodeAttributes(node, argc, argv);
    AttachNode(node);
    // Each effect calls the progress callback too, with no resource and full progress; the
    // fraction is worked out in CloseResource. A quiet load reports nothing.
    if (m_document && m_loadContext && !m_loadContext->GetQuiet() && m_document->GetResourceCallback())
        m_document->GetResourceCallback()->OnLoadingProgress(nullptr, 1.0f);
    return true;
}

bool DocXmlInterface::OpenInstance(int32_t argc, const char** argv)
{
    if (!m_container || !m_layer) {
        TESS_LOG(1, kSource, "false") << "No layer for instance node";
        return false;
    }
    if (int32_t(m_nodeStack.size()) >= kMaxNodeDepth) {
        TESS_LOG(2, kSource, "m_nodeStackPosition < 1024") << "Nodes nest deeper than 1024";
        return false;
    }
    // The instance is created from the class and guid of its source, not from the source node
    // itself, which may come later in the document; Instance::ResolveSources connects the two
    // after the parse.
    Node* node = NodeClassRegistry::GetInstance().CreateInstance(Text(FindAttribute(argc, argv, "origClassId")),
                                                                 Text(FindAttribute(argc, argv, "origGuid")));
    if (!node) {
        TESS_LOG(1, kSource, "false") << "unable to create instance node";
        return Skip();
    }
    ReadNodeAttributes(node, argc, argv);
    return AttachNode(node);
}

bool DocXmlInterface::OpenChildNode(int32_t argc, const char** argv)
{
    if (!m_node) {
        TESS_LOG(1, kSource, "false") << "No effect for childnode";
        return false;
    }
    Node::ChildNode* record = new Node::ChildNode();
    record->m_rect = {0, 30, 130, 60};
    // Takes the short attribute name first and the long one after it, so both spellings load. With
    // no rectangle given, the record gets a box 130 wide and 30 high at (0, 30).
    auto either = [&](const char* a, const char* b) {
        const char* v = FindAttribute(argc, argv, a);
        return v ? v : FindAttribute(argc, argv, b);
    };
    record->m_name = Text(either("name", "nodeName"));
    record->m_uid = Text(either("uid", "nodeUniqueId"));
    record->m_visible = ReadBool(FindAttribute(argc, argv, "visible"), true);
    record->m_rect.m_left = ReadInt(either("rl", "rectLeft"), 0);
    record->m_rect.m_top = ReadInt(either("rt", "rectTop"), 30);
    record->m_rect.m_right = ReadInt(either("rr", "rectRight"), 130);
    record->m_rect.m_bottom = ReadInt(either("rb", "rectBottom"), 60);
    m_node->AddChildNode(record);
    // Taken from the node's own list and not from the local pointer, so the links that follow go
    // into the record the node actually holds.
    m_childNode = m_node->GetNumChildNodes() > 0 ? m_node->GetChildNode(m_node->GetNumChildNodes() - 1) : nullptr;
    return true;
}

// A placeholder knows no properties of its own, so the groups on the path and the property itself
// are created from what the element says. That is what lets a node or resource of an unknown class
// be written back with its settings.
Property* DocXmlInterface::FindPlaceholderProperty(const char* name, int32_t argc, const char** argv)
{
    PropertyGroup* group = nullptr;
    for (const std::string& level : m_groupStack) {
        PropertyGroup* found = group ? group->FindSubGroup(level) : m_propertyManager->FindGroup(level);
        if (!found) {
            found = new PropertyGroup();
            found->SetName(level);
            if (group) group->AddSubGroup(found);
            else m_propertyManager->AddGroup(found);
            // The parent group or the manager holds the new group now, so the reference from its
            // creation is given up.
            found->Release();
        }
        group = found;
    }
    // The group cannot be null here: OpenProperty turns back when the group stack is empty, and
    // the loop creates each level it does not find. A property met a second time is reused and not
    // added twice.
    if (Property* property = group->FindProperty(name)) return property;
    // An element without a property type is taken as a number.
    const int32_t kind = ReadInt(FindAttribute(argc, argv, "propertyType"), kPropertyNumber);
    const std::string defaultText = Text(FindAttribute(argc, argv, "value"));
    switch (kind) {
    case kPropertyString: return group->AddStringProperty(name, defaultText, nullptr);
    case kPropertyNumber:
        // Writers print integer channels without a decimal point: keeping
        // them integers writes the element back as it was read.
        if (!defaultText.empty() && defaultText.find_first_of(".eEnN") == std::string::npos)
            return group->AddIntProperty(name, defaultText, nullptr);
        // "5" becomes an integer property above; "5.0", "1e3", "nan" and an empty value come here
        // and become floats.
        return group->AddFloatProperty(name, defaultText, nullptr);
    case kPropertyResource: return group->AddResourceProperty(name, defaultText, nullptr);
    // A kind that is not known yields no property, and OpenProperty then skips the element with a
    // record.
    default: return nullptr;
    }
}

Property* DocXmlInterface::FindProperty(const char* name, int32_t argc, const char** argv)
{
    // Placeholders, both importers and nodes, have their properties made on demand and never reach
    // the search below, which only finds what a class has declared.
    if (m_resourceImporter && m_propertyManager == m_resourceImporter &&
        m_resourceImporter->GetClassId() == kDummyImporterClassId)
        return FindPlaceholderProperty(name, argc, argv);
    if (m_node && m_propertyManager == m_node && dynamic_cast<DummyEffect*>(m_node))
        return FindPlaceholderProperty(name, argc, argv);

    // The group path from the outermost level; a property is found at the
    // outermost level whose group (by name, else by an older name) holds it
    // by name or by an older name, so that documents written before a group
    // or property was renamed or moved still load.
    const std::string propertyName(name);
    auto findIn = [&](const PropertyGroup* group) -> Property* {
        if (!group) return nullptr;
        if (Property* p = group->FindProperty(propertyName)) return p;
        return group->FindPropertyByAlias(propertyName);
    };
    // The group matched at the level before; null means the search is still among the manager's
    // top-level groups.
    PropertyGroup* chosen = nullptr;
    for (const std::string& level : m_groupStack) {
        PropertyGroup* exact = chosen ? chosen->FindSubGroup(level) : m_propertyManager->FindGroup(level);
        PropertyGroup* byAlias =
            chosen ? chosen->FindSubGroupByAlias(level) : m_propertyManager->FindGroupByAlias(level);
        // The property is tried at each level before the search goes deeper: for the path "A/B", a
        // property that A itself holds is found there and B is never looked at.
        if (Property* p = findIn(exact)) return p;
        const int32_t count = chosen ? chosen->GetNumGroups() : m_propertyManager->GetNumGroups();
        // More than one group may list the same older name, so each of them is tried and not just
        // the one that the alias lookup answered.
        for (int32_t i = 0; i < count; ++i) {
            PropertyGroup* group = chosen ? chosen->GetGroup(i) : m_propertyManager->GetGroup(i);
            if (!group->HasAlias(level)) continue;
            if (Property* p = findIn(group)) return p;
        }
        // Deeper levels go on from a single group, the one of that exact name if there is one,
        // else the alias match. When neither exists the walk ends, and chosen stays at the last
        // level that matched.
        PropertyGroup* next = exact ? exact : byAlias;
        if (!next) break;
        chosen = next;
    }
    // Some nodes make properties on demand. The node is asked last, with the name of the innermost
    // group that matched, or an empty name when none did.
    if (m_node) {
        if (Property* created = m_node->CreateProperty(chosen ? chosen->GetName() : std::string(), propertyName))
            return created;
    }
    return nullptr;
}

// Builds the end of the record for a property that was not found. For "Positon" in group
// "Transform" of node "Cube" it gives (node "Cube", group "Transform"; nearest: "Position").
std::string DocXmlInterface::DescribeMissingProperty(const std::string& name) const
{
    std::string path;
    const PropertyGroup* group = nullptr;
    for (const std::string& level : m_groupStack) {
        path += (path.empty() ? "" : "/") + level;
        const PropertyGroup* next = group ? group->FindSubGroup(level) : m_propertyManager->FindGroup(level);
        if (!next) next = group ? group->FindSubGroupByAlias(level) : m_propertyManager->FindGroupByAlias(level);
        // The level was added to the path before this test, so the path shown ends with the first
        // level that matched nothing, which is the one to look at.
        if (!next) break;
        group = next;
    }
    std::string text = " (";
    if (m_node) text += "node \"" + m_node->GetName() + "\", ";
    text += "group \"" + path + "\"";
    std::vector<std::string> nearest;
    if (group) {
        nearest = NearestPropertyNames(group, name);
    } else {
        // No level matched, so the names come from the first top-level group that has a near one.
        for (int32_t i = 0; i < m_propertyManager->GetNumGroups() && nearest.empty(); ++i)
            nearest = NearestPropertyNames(m_propertyManager->GetGroup(i), name);
    }
    for (size_t i = 0; i < nearest.size(); ++i) text += (i == 0 ? "; nearest: \"" : ", \"") + nearest[i] + "\"";
    return text + ")";
}

bool DocXmlInterface::OpenProperty(int32_t argc, const char** argv)
{
    // The property's name is taken by position, as the value of the first attribute. Without an
    // open group or manager there is nowhere to look, so the element is passed over without a
    // record.
    if (argc < 2 || m_groupStack.empty() || !m_propertyManager) return true;
    Property* property = FindProperty(argv[1] ? argv[1] : "", argc, argv);
    if (!property) {
        // A node may be able to say why it does not know the group. That reason covers all the
        // properties in the group, so it is logged once for as long as node and reason stay the
        // same; without a reason each missing property gets its own record.
        const std::string why = m_node ? m_node->ExplainUnknownGroup(m_groupStack) : std::string();
        if (why.empty())
            TESS_LOG(1, kSource, "false") << "unable to find property: " << argv[1] << DescribeMissingProperty(Text(argv[1]));
        else if (why != m_lastExplainedGroup.second || m_node != m_lastExplainedGroup.first)
            TESS_LOG(1, kSource, "false") << why;
        if (!why.empty()) m_lastExplainedGroup = {m_node, why};
        return Skip();
    }
    // Stays set until the element closes, so that the keyframes, user range and exposure settings
    // nested in it reach this property.
    m_property = property;
    ReadPropertyAttributes(property, argc, argv);
    return true;
}

void DocXmlInterface::ReadPropertyAttributes(Property* property, int32_t argc, const char** argv)
{
    // Attributes are applied in the order given, and other names are passed over without a record,
    // since the property's own name comes through this loop as well.
    for (int32_t i = 0; i + 1 < argc; i += 2) {
        const char* attribute = argv[i];
        char* value = const_cast<char*>(argv[i + 1]);
        if (!attribute || !value) continue;
        if (strcasecmp(attribute, "value") == 0) {
            switch (property->GetPropertyType()) {
            case Property::KIND_RESOURCE: {
                const int32_t id = ReadInt(value);
                // An id of 0 names no resource, so the property is left as it is.
                if (id == 0) break;
                // The load may have shifted the resource ids or merged a resource into one already
                // held, so the saved id is resolved through the load context; without a context it
                // is used as it stands.
                property->FromText(std::to_string(m_loadContext ? m_loadContext->ResolveResourceId(id) : id).c_str());
                break;
            }
            case Property::KIND_NUMBER:
                property->FromText(value);
                // The value must be set first, because the range is then widened to take it in.
                // This is done only for floats of a single channel.
                if (auto* number = dynamic_cast<PropertyNumber*>(property);
                    number && !number->IsInt() && number->GetNumChannels() == 1)
                    number->WidenRangeToValues();
                break;
            default:
                // Strings carry a second layer of escaping beneath the entities that OnElementOpen
                // has already decoded. The text is decoded where it lies, which is why the value
                // is held through a pointer that is not const.
                DecodeStringValueInPlace(value);
                property->FromText(value);
                break;
            }
        } else if (strcasecmp(attribute, "groupVisible") == 0) {
            property->SetGroupVisible(ReadBool(value));
        } else if (strcasecmp(attribute, "locked") == 0) {
            property->SetLocked(ReadBool(value));
        }
    }
}

bool DocXmlInterface::OpenKey(int32_t argc, const char** argv)
{
    if (!m_property) {
        TESS_LOG(2, kSource, "0") << "No property for key";
        return false;
    }
    Core::Keyframe* track = m_property->GetKeyframe();
    // OpenKeyframe creates the track during a read, so a Key must stand inside a Keyframe element;
    // a property without a track stops the load.
    if (!track) {
        TESS_LOG(2, kSource, "m_property->GetKeyframe()") << "No keyframe track for key";
        TESS_LOG(2, kSource, "0") << "No keyframe track for key";
        return false;
    }
    // A time that is no number ("nan", "inf", damaged text) would put the
    // key at 0 unseen: the key is dropped instead.
    const char* timeText = FindAttribute(argc, argv, "time");
    // Only a time that is present and does not begin as a number drops the key; an absent time
    // goes on to ReadInt. The parse continues either way, so the other keys of the track survive.
    if (timeText && !HoldsInteger(timeText)) {
        std::string shown(timeText);
        if (shown.size() > 32) shown = shown.substr(0, 32) + "...";
        TESS_LOG(1, kSource, "false") << "key of property '" << m_property->GetName() << "' of " << DescribePlace()
                                      << " dropped: its time '" << shown << "' is no number";
        return true;
    }
    Core::KeyframeKey* key = track->CreateKey();
    key->SetTime(ReadInt(timeText));
    key->m_interpolation = ReadInt(FindAttribute(argc, argv, "interp"));
    float tcb[3];
    // The three values count only together: a short or damaged list leaves the key with the ones
    // it was created with.
    if (ReadRealList(FindAttribute(argc, argv, "tcb"), tcb, 3) == 3) {
        key->m_tension = tcb[0];
        key->m_continuity = tcb[1];
        key->m_bias = tcb[2];
    }
    float tangents[2];
    // Both tangents must be there, and only the first channel takes them.
    if (ReadRealList(FindAttribute(argc, argv, "tangents"), tangents, 2) == 2) {
        key->m_inTangent[0] = tangents[0];
        key->m_outTangent[0] = tangents[1];
    }
    // One entry per channel of the track at most; missing entries stay 0.
    ReadRealList(FindAttribute(argc, argv, "value"), key->m_values, int32_t(key->GetNumChannels()));
    // Appended as read; the track is put in time order once, when its
    // property closes (sorting at every key made long tracks quadratic).
    track->AddKey(key, false);
    return true;
}

bool DocXmlInterface::OpenExposure(int32_t argc, const char** argv)
{
    if (!m_property) {
        TESS_LOG(2, kSource, "0") << "No property for exposure";
        return false;
    }
    // In attribute order, as the element carries them.
    Property& p = *m_property;
    for (int32_t i = 0; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const char* v = argv[i + 1];
        if (!name || !v) continue;
        if (strcasecmp(name, "name") == 0) p.SetExposedName(v);
        else if (strcasecmp(name, "groupName") == 0) p.SetExposedGroupName(v);
        else if (strcasecmp(name, "uniqueId") == 0) p.SetUniqueId(v);
        else if (strcasecmp(name, "isExported") == 0) p.SetExported(ReadBool(v));
        else if (strcasecmp(name, "artnetLocation") == 0) p.SetArtnetLocation(ReadInt(v));
        else if (strcasecmp(name, "sortKey") == 0) p.SetSortKey(ReadInt(v));
        else if (strcasecmp(name, "dmxOffset") == 0) p.SetDmxOffset(ReadInt(v));
        else if (strcasecmp(name, "dmx16") == 0) p.SetDmx16(ReadInt(v));
    }
    return true;
}

bool DocXmlInterface::OpenResource(int32_t argc, const char** argv)
{
    // What the previous resource left behind is cleared first, so that an element without an id or
    // class cannot be finished with another resource's id, sub-resources or importer.
    m_subResources.clear();
    m_resourceId = -1;
    m_extraDescription.clear();
    ReleaseImporter();
    const char* idText = FindAttribute(argc, argv, "id");
    const std::string classId = NodeClassRegistry::GetInstance().Canonical(Text(FindAttribute(argc, argv, "classId")));
    m_extraDescription = Text(FindAttribute(argc, argv, "exdesc"));
    if (idText) {
        // Ids live in the low 16 bits of a reference: anything else is refused.
        const int64_t id = int64_t(ReadInt(idText)) + (m_loadContext ? m_loadContext->GetResourceIdBase() : 0);
        // The sum is held in 64 bits, so a saved id near INT32_MAX plus the base arrives here
        // whole and is refused, where a 32-bit sum would overflow.
        if (id < ResourceManager::kMinResourceId || id > ResourceManager::kMaxResourceId) {
            TESS_LOG(2, kSource, "id > 0 && id <= 0xffff") << "invalid resource id " << id;
            return Skip();
        }
        m_resourceId = int32_t(id);
    }
    ResourceManager* manager = GetResources();
    if (m_resourceId < 0 || classId.empty() || !manager) return true;
    if (m_loadContext && m_loadContext->GetTargetScene() && !m_loadContext->IsResourceInFilter(m_resourceId))
        return true;
    if (manager->FindResource(m_resourceId)) {
        TESS_LOG(2, kSource, "false") << "Duplicate resource id " << m_resourceId;
        return true;
    }
    FactoryManager* factories = GetFactories();
    m_resourceImporter = factories ? factories->CreateResourceImporter(classId) : nullptr;
    if (!m_resourceImporter) {
        // The document plays on without it, as the tree reader's does: a
        // placeholder keeps the class and the settings (the resource writes
        // back as it was read) and the nodes that use it find nothing.
        TESS_LOG(2, kSource, "false") << "unable to create resourceImporter: " << classId << "; resource "
                                      << m_resourceId << " is kept as a placeholder that shows nothing";
        if (factories) m_resourceImporter = new DummyResourceImporter(classId);
    }
    return true;
}

bool DocXmlInterface::OpenFolder(int32_t argc, const char** argv)
{
    if (int32_t(m_folderStack.size()) >= kMaxFolderDepth) {
        TESS_LOG(2, kSource, "m_folderStackPosition < 1024") << "Folders nest deeper than 1024";
        return false;
    }
    ResourceManager* manager = GetResources();
    // Nothing is pushed in this case; the closing element allows for that by popping the folder
    // stack only when it holds something.
    if (!manager) return true;
    ResourceFolder* folder = new ResourceFolder();
    folder->SetName(Text(FindAttribute(argc, argv, "name")));
    // The outermost folder hangs from the resource manager and a nested one from the folder on top
    // of the stack, which OnElementClose pops.
    if (m_folderStack.empty()) manager->AddFolder(folder);
    else m_folderStack.back()->AddFolder(folder);
    folder->Release(); // its parent holds it
    m_folderStack.push_back(folder);
    return true;
}

// Items are checked against what has already been loaded, so the queue must come after the scenes
// and resources it names. An item whose resource, layer or node is not found is left out without a
// record, and the load goes on.
bool DocXmlInterface::OpenQueueItem(int32_t elementId, int32_t argc, const char** argv)
{
    const Element element = Element(elementId);
    RenderQueue* queue = m_document ? m_document->GetRenderQueue() : nullptr;
    if (!queue) return true;
    const bool enabled = ReadBool(FindAttribute(argc, argv, "enabled"), true);
    const std::string target = Text(FindAttribute(argc, argv, "targetFilename"));
    RenderQueueItem* item = nullptr;
    if (element == E::TranscodeRenderQueueItem) {
        int32_t id = ReadInt(FindAttribute(argc, argv, "resId"));
        // 0 stands for no resource and must stay 0; any other id is shifted by the same base as
        // the ids of the resources themselves.
        if (id != 0 && m_loadContext) id += m_loadContext->GetResourceIdBase();
        ResourceManager* manager = m_document->GetResourceManager();
        Resource* resource = (id != 0 && manager) ? manager->FindResource(id) : nullptr;
        if (!resource) return true;
        auto* transcode = new TranscodeRenderQueueItem();
        transcode->SetResource(resource);
        item = transcode;
    } else {
        if (m_document->GetNumScenes() == 0) return true;
        if (element == E::DocumentRenderQueueItem) {
            item = new DocumentRenderQueueItem();
        } else {
            const std::string layerId = Text(FindAttribute(argc, argv, "layerId"));
            if (layerId.empty()) return true;
            // The layer is looked up in the first scene only.
            Layer* layer = m_document->GetScene(0)->FindLayerByGuid(layerId);
            if (!layer) return true;
            if (element == E::NodeRenderQueueItem) {
                const std::string nodeId = Text(FindAttribute(argc, argv, "nodeId"));
                if (nodeId.empty() || !layer->FindNodeByGuid(nodeId)) return true;
                auto* nodeItem = new NodeRenderQueueItem();
                nodeItem->m_nodeId = nodeId;
                nodeItem->m_layerId = layerId;
                item = nodeItem;
            } else {
                auto* layerItem = new LayerRenderQueueItem();
                layerItem->m_layerId = layerId;
                item = layerItem;
            }
        }
    }
    item->m_enabled = enabled;
    item->m_targetFilename = target;
    queue->AddItem(item);
    m_queueItem = item;
    return true;
}

void DocXmlInterface::ReleaseImporter()
{
    // Does nothing when no importer is held, so callers need not ask first.
    if (!m_resourceImporter) return;
    // Nothing may go on addressing the importer's settings.
    if (m_propertyManager == m_resourceImporter) m_propertyManager = nullptr;
    m_property = nullptr;
    m_resourceImporter->Release();
    m_resourceImporter = nullptr;
}

// Creates the resource when its element ends and not when it opens, because the importer's
// settings and the sub-resource lines are read in between. It pops the element stack itself, since
// OnElementClose returns its answer directly and does not reach its own pop.
bool DocXmlInterface::CloseResource()
{
    if (!m_resourceImporter || m_resourceId < 0) {
        TESS_LOG(2, kSource, "m_resourceImporter && m_resourceId >= 0") << "Invalid resource";
        const bool stop = !m_resourceImporter;
        ReleaseImporter();
        m_subResources.clear();
        m_resourceId = -1;
        m_extraDescription.clear();
        m_elementStack.pop_back();
        return !stop;
    }
    ResourceManager* manager = GetResources();
    Resource* resource = nullptr;
    bool added = false;

    // A second player's document shares what a live document already holds,
    // but only the same resource: same importer class and settings.
    if (m_mode == MODE_FULL_WITHOUT_SETTINGS) {
        // The walk over the live documents ends at the first match, and it passes over this
        // document itself and any without a resource manager.
        for (int32_t d = 0; d < Document::GetNumDocuments() && !resource; ++d) {
            Document* other = Document::GetDocument(d);
            if (other == m_document || !other->GetResourceManager()) continue;
            Resource* candidate = other->GetResourceManager()->FindResource(m_resourceId);
            if (candidate && candidate->GetImporter() &&
                SameImporterSettings(*candidate->GetImporter(), *m_resourceImporter)) {
                // Both documents hold the same object, so nothing is loaded a second time. The
                // whole block below is passed over, its Release included, because no reference was
                // created here.
                manager->AddResource(candidate);
                resource = candidate;
            }
        }
    }

    const auto start = std::chrono::steady_clock::now();
    if (!resource) {
        // A false answer and a null resource both count as failure; the load goes on with a
        // placeholder in either case.
        if (!m_resourceImporter->CreateResource(&resource) || !resource) {
            // An importer that said why (its file and the reader's reason) is not repeated.
            if (!m_resourceImporter->HasLoggedFailure()) TESS_LOG(2, kSource, "false") << "unable to create resource";
            // A placeholder keeps the class and the settings, so the resource
            // writes back as it was read.
            auto* placeholder = new DummyResourceImporter();
            // The settings must be copied before ReleaseImporter drops the failed importer. The
            // placeholder then takes its place in the member, so the release at the end of the
            // method covers it too.
            placeholder->CopyFrom(*m_resourceImporter);
            ReleaseImporter();
            m_resourceImporter = placeholder;
            resource = nullptr;
            placeholder->CreateResource(&resource);
        }
        resource->SetId(m_resourceId);
        if (!m_extraDescription.empty()) resource->SetExtraDescription(m_extraDescription);

        bool merged = false;
        // With this flag, a resource with the same name and type as one already held is not added.
        // The load context notes which id to use instead, say 3 for 12, so that references can be
        // resolved to the existing resource. Resources without a name are never merged this way.
        if (m_loadContext && (m_loadContext->GetFlags() & LoadContext::FLAG_REMAP_RESOURCES)) {
            const std::string name = resource->GetName();
            for (int32_t i = 0; !name.empty() && i < manager->GetNumResources(); ++i) {
                Resource* existing = manager->GetResource(i);
                if (SameNoCase(existing->GetName(), name) && SameNoCase(existing->GetTypeId(), resource->GetTypeId())) {
                    m_loadContext->AddResourceIdMapping(m_resourceId, existing->GetId());
                    merged = true;
                    break;
                }
            }
        }
        if (!merged) {
            manager->AddResource(resource);
            added = true;
            ResourceCallback* callback = m_document ? m_document->GetResourceCallback() : nullptr;
            if (callback && m_loadContext && !m_loadContext->GetQuiet()) {
                const Settings& settings = m_document->GetSettings();
                // The loading screen images are handed over as soon as they are loaded. Their ids
                // come from the settings, so this works only when those were read before the
                // resources.
                if (m_resourceId == settings.m_loadingScreenResource) callback->OnLoadingScreenImage(resource);
                if (m_resourceId == settings.m_loadingScreenResource2) callback->OnLoadingScreenImage2(resource);
                if (!m_loadContext->GetTargetScene()) {
                    float progress = 0.5f;
                    // With 40 resources announced and 10 held, the progress is 0.25. The clamp is
                    // for a manager that held others before this load, and a document that
                    // announces no count reports one half each time.
                    if (m_resourceCount > 0)
                        progress = std::clamp(float(manager->GetNumResources()) / float(m_resourceCount), 0.0f, 1.0f);
                    callback->OnLoadingProgress(resource, progress);
                }
            }
            for (const auto& [id, fileName] : m_subResources) {
                // A sub-resource the load made itself under the saved id
                // stands for the saved line: a placeholder beside it would
                // be saved as a second line of the same id.
                if (resource->FindSubResource(id)) continue;
                DummyResource* sub = new DummyResource(nullptr);
                sub->SetFilename(fileName);
                sub->SetName(fileName);
                sub->SetId(id);
                resource->AddSubResource(sub);
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            TESS_LOG(0, kSource, "false") << "Resource " << resource->GetName() << " load took " << seconds
                                          << " seconds.";
            Platform::Os::ReleaseKeptPagesLater();
        }
        // Gives up the reference that CreateResource returned. The manager has its own for an
        // added resource; a merged duplicate was never given to it.
        resource->Release();
    }
    (void)added;
    ReleaseImporter();
    m_subResources.clear();
    m_extraDescription.clear();
    m_resourceId = -1;
    m_elementStack.pop_back();
    return true;
}

// Finishes a node once everything inside it has been read. Inner elements close first, so
// sub-nodes are activated before the node that holds them.
bool DocXmlInterface::CloseNode(bool instance)
{
    if (m_nodeStack.empty()) {
        TESS_LOG(2, kSource, "m_nodeStackPosition >= 0") << "No node to exit from";
        return false;
    }
    Node* node = m_nodeStack.back();
    // The properties are evaluated before Activate, so that the node starts up with the values
    // just loaded.
    node->EvaluateProperties(0.0f, 0.0f);
    // A node that fails to activate is only recorded; it stays where it was attached and the load
    // goes on.
    if (!node->Activate())
        TESS_LOG(1, kSource, "false") << (instance ? "unable to create/initialise instance node"
                                                    : "unable to create/initialise effect");
    m_nodeStack.pop_back();
    m_node = m_nodeStack.empty() ? nullptr : m_nodeStack.back();
    m_childNode = nullptr;
    return true;
}

// The parser gives no name here, so the element is known from the top of m_elementStack. Each path
// that lets the parse go on pops that stack exactly once, and an answer of false ends the parse.
bool DocXmlInterface::OnElementClose()
{
    if (m_elementStack.empty()) {
        TESS_LOG(2, kSource, "m_elementStackPosition >= 0") << "No element to exit from";
        return false;
    }
    if (m_skipDepth != -1) {
        m_elementStack.pop_back();
        // With a skip depth of 2, closing an inner element at depth 4 leaves 3 and the skip goes
        // on; closing the skipped element itself leaves 2 and ends it.
        if (int32_t(m_elementStack.size()) <= m_skipDepth) m_skipDepth = -1;
        return true;
    }
    Element element = LookupElement(m_elementStack.back());
    if (m_mode == MODE_SETTINGS_ONLY && IsShortAlias(element)) element = E::None;

    switch (element) {
    case E::PRP: case E::Property:
        // The keys were appended in document order. They must be sorted before the evaluation
        // below, which looks for a value among them; a single key needs no sorting.
        if (m_property)
            if (Core::Keyframe* track = m_property->GetKeyframe(); track && track->GetNumKeys() > 1) track->SortKeys();
        if (m_property && m_propertyManager) {
            // A property bound to a field is evaluated at time 0 first and announced afterwards,
            // so the node hears of the change with the loaded value in place. A manager without an
            // owner node has nobody to tell.
            if (m_property->GetBoundField()) {
                m_property->Evaluate(0.0f, true);
                if (m_propertyManager->GetOwnerNode()) {
                    // Raised for this one call: if it stayed set, later live changes on the same
                    // thread would pass for values read from a document.
                    t_readingProperty = true;
                    m_propertyManager->OnPropertyChanged(m_property);
                    t_readingProperty = false;
                }
            }
        }
        m_property = nullptr;
        break;
    case E::GRP: case E::PropertyGroup:
        if (m_groupStack.empty()) {
            TESS_LOG(2, kSource, "m_propertyGroupStackPosition >= 0") << "No property group to exit from";
            return false;
        }
        m_groupStack.pop_back();
        break;
    case E::PMAN: case E::PropertyManager:
        if (!m_propertyManager) {
            TESS_LOG(2, kSource, "m_propertyManager") << "No property manager to exit from";
            return false;
        }
        m_propertyManager = nullptr;
        break;
    case E::CN: case E::ChildNode:
        if (!m_childNode) {
            TESS_LOG(2, kSource, "m_childNode") << "No child node to exit from";
            return false;
        }
        m_childNode = nullptr;
        break;
    case E::Resource:
        if (m_mode != MODE_SETTINGS_ONLY) return CloseResource();
        break;
    case E::Folder:
        if (!m_folderStack.empty()) m_folderStack.pop_back();
        break;
    case E::Effect: case E::Instance:
        if (m_mode != MODE_SETTINGS_ONLY && !CloseNode(element == E::Instance)) return false;
        break;
    case E::SelectionSet:
        if (m_mode == MODE_SETTINGS_ONLY) break;
        if (!m_selectionSet) {
            TESS_LOG(2, kSource, "m_selectionSet") << "No selection set to exit from";
            return false;
        }
        m_selectionSet = nullptr;
        break;
    case E::SelectionSetProperties:
        if (m_mode == MODE_SETTINGS_ONLY) break;
        if (!m_selectionSetProperties) {
            TESS_LOG(2, kSource, "m_selectionSetProperties") << "No selection set properties to exit from";
            return false;
        }
        m_selectionSetProperties = nullptr;
        break;
    case E::NodeBin:
        m_nodeBin = nullptr;
        break;
    case E::Time:
        if (m_mode != MODE_SETTINGS_ONLY) CloseTime();
        break;
    case E::Layer:
        if (m_mode == MODE_SETTINGS_ONLY) break;
        if (!m_layer) {
            TESS_LOG(2, kSource, "m_layer") << "No layer to exit from";
            return false;
        }
        // Loops of input links go before the layer's maps build its graph.
        if (!m_nodeBins) DropInputLinkLoops(m_layer);
        // The maps are built once, when all the layer's nodes are in place, and not at each node
        // added.
        m_layer->RebuildNodeMaps();
        if (Node* root = m_layer->FindRootNode()) {
            // The view's origin is set from the middle of the root node's box. A box from 1000 to
            // 1130 across and 100 to 130 down has its middle at (1065, 115), which gives the
            // origin (41, -35).
            const Node::GraphRect rect = root->GetOwnGraphRect();
            m_layer->GetGraphView().m_originX = float((rect.m_left + rect.m_right) / 2 - 1024);
            m_layer->GetGraphView().m_originY = float((rect.m_top + rect.m_bottom) / 2 - 150);
        }
        m_layer = nullptr;
        break;
    case E::Settings:
        m_inSettings = false;
        [[fallthrough]];
    case E::AuthorData:
        // A settings-only read needs nothing after the end of Settings or AuthorData, so it ends
        // the parse here. The flag tells RunParse that this false is no XML error, but
        // ParseDocumentXml still passes the false on to its caller.
        if (m_mode == MODE_SETTINGS_ONLY) {
            m_stoppedAfterSettings = true;
            return false;
        }
        break;
    case E::LayerRenderQueueItem: case E::NodeRenderQueueItem: case E::DocumentRenderQueueItem:
    case E::TranscodeRenderQueueItem:
        m_queueItem = nullptr; // the render queue owns it
        break;
    case E::OutputFeed:
        if (m_mode == MODE_SETTINGS_ONLY) break;
        // The feed manager takes the feed over, and the pointer is cleared so that the delete
        // below cannot free it. When there is no feed manager, that delete disposes of the feed.
        if (m_feed && m_document && m_document->GetOutputFeedManager()) {
            m_document->GetOutputFeedManager()->AddFeed(m_feed);
            m_feed = nullptr;
        } else if (!m_feed) {
            TESS_LOG(2, kSource, "m_currentFeedRegion") << "No feed to exit from";
        }
        delete m_feed;
        m_feed = nullptr;
        break;
    case E::ResourceManager:
        // References met after this element has closed are loaded by the document parse functions
        // once the parse is done.
        if (m_mode != MODE_SETTINGS_ONLY) LoadPendingReferences();
        break;
    default:
        break;
    }
    m_elementStack.pop_back();
    return true;
}

// Called when the ResourceManager element closes and again after a document's parse. The list is
// emptied by the swap before any file is loaded, so the second call does not load a file twice.
// One failure does not keep the remaining files from being tried.
bool DocXmlInterface::LoadPendingReferences()
{
    bool ok = true;
    std::vector<std::string> pending;
    pending.swap(m_pendingReferences);
    for (const std::string& file : pending) {
        if (!m_document || !m_document->LoadXRefDocument(file)) {
            TESS_LOG(1, kSource, "false") << "Loading XRef document " << file << " failed";
            ok = false;
        }
    }
    return ok;
}

namespace {

// The document's file for a record, "" when it has none.
std::string DocumentFileOf(const Document* document)
{
    return document && !document->GetFileName().empty() ? " (document " + document->GetFileName() + ")"
                                                         : std::string();
}

// sayErrors false: a read ahead of the whole read (the settings), whose XML
// error the whole read says.
bool RunParse(DocXmlInterface& loader, const Document* document, char* text, size_t length, bool sayErrors = true)
{
    Core::FastXml* parser = Core::CreateFastXml();
    // The parser takes a 32-bit length; text beyond INT32_MAX bytes is cut there, where a plain
    // cast could give a negative length.
    const bool result = parser->Parse(text, int32_t(std::min<size_t>(length, INT32_MAX)), &loader);
    // A false result can mean a requested quit, a settings-only read that has what it needs, or a
    // real failure. The first is recorded as information and the second not at all; only the third
    // is logged as an XML error, and only when the caller wants it said.
    if (!result && loader.StoppedByQuit()) {
        int32_t line = 0;
        parser->GetError(&line);
        TESS_LOG(0, kSource, "") << "Document loading stopped at line " << line << ": quit requested";
    } else if (!result && sayErrors && !loader.StoppedAfterSettings()) {
        int32_t line = 0;
        if (const char* message = parser->GetError(&line))
            TESS_LOG(2, kSource, "false") << "XML error at line " << line << ": " << message
                                          << DocumentFileOf(document);
    }
    // The parser is released last, because GetError above still asks it for the line and the
    // message.
    Core::ReleaseFastXml(parser);
    return result;
}

// The scene marked "progress", shown while the rest loads.
Scene* FindProgressScene(Document* document)
{
    // The first scene so marked wins; null when there is none.
    for (int32_t i = 0; i < document->GetNumScenes(); ++i)
        if (document->GetScene(i)->GetProgress()) return document->GetScene(i);
    return nullptr;
}

} // namespace

bool ParseDocumentXml(LoadContext* loadContext, Document* document, const char* text, size_t length, int32_t mode)
{
    if (!text) return false;
    // Parsing changes the text, since entities are decoded where they lie, so the work is done on
    // a private copy with a closing zero and the caller's text stays as it was.
    std::vector<char> buffer(length + 1, '\0');
    std::memcpy(buffer.data(), text, length);
    DocXmlInterface loader(loadContext, document, mode);
    const bool result = RunParse(loader, document, buffer.data(), length, mode != DocXmlInterface::MODE_SETTINGS_ONLY);
    // The order matters: referenced documents are loaded first, then the sources of instances are
    // looked up, and the references are checked after both, so that nothing is reported as missing
    // which one of these steps would still have supplied.
    if (result && mode != DocXmlInterface::MODE_SETTINGS_ONLY) loader.LoadPendingReferences();
    if (result && mode != DocXmlInterface::MODE_SETTINGS_ONLY) Instance::ResolveSources(document);
    // A merge adds to a document that has already been loaded, so it is not counted as whole, and
    // neither the reference check nor FinishLoading is run for it.
    const bool whole = mode == DocXmlInterface::MODE_FULL || mode == DocXmlInterface::MODE_FULL_WITHOUT_SETTINGS;
    // Links and resource references that lead nowhere or loop are reported
    // (loops and self-links dropped) before anything plays.
    if (result && whole) CheckDocumentReferences(document);
    // Done even when the parse failed, because part of the document may have been read by then and
    // its exposed properties must match what is there.
    if (document) document->RebuildExposedProperties();
    // A whole document read ends its loading as the tree reader's does: the
    // scene marked "progress" is the one shown meanwhile, unless the load
    // is quiet.
    if (result && whole && document) {
        const bool quiet = loadContext && loadContext->GetQuiet();
        document->FinishLoading(quiet ? nullptr : FindProgressScene(document));
    }
    return result;
}

bool ParseNodeBinXml(LoadContext* loadContext, NodeBinDocument* bins, const char* text, size_t length)
{
    if (!text || !bins) return false;
    std::vector<char> buffer(length + 1, '\0');
    std::memcpy(buffer.data(), text, length);
    // The loader gets no document: resources and factories come from the bins through GetResources
    // and GetFactories. The steps that follow a document's parse need a document and are not run
    // here.
    DocXmlInterface loader(loadContext, nullptr, DocXmlInterface::MODE_FULL);
    loader.SetNodeBinDocument(bins);
    return RunParse(loader, nullptr, buffer.data(), length);
}

// Reads a fragment straight into the given layer. The caller's text is changed by the parse, so it
// must be writable and cannot be used again as the original. The fragment is not a whole document,
// so the reference check and FinishLoading are left out.
bool ParseDocumentXmlInPlace(LoadContext* loadContext, Document* document, Layer* layer, char* text, size_t length)
{
    if (!text) return false;
    DocXmlInterface loader(loadContext, document, DocXmlInterface::MODE_FULL);
    loader.SetCurrentLayer(layer);
    const bool result = RunParse(loader, document, text, length);
    if (result) loader.LoadPendingReferences();
    if (result) Instance::ResolveSources(document);
    if (document) document->RebuildExposedProperties();
    return result;
}

} // namespace Tessarine::FXBase
