/*
 * Keeps an ordered list of properties and a tree of sub-groups, and evaluates, copies, saves and
 * loads them. For evaluation the tree is flattened into a plan of memory writes and property
 * calls, which EvaluateProperties builds when it is stale and then runs. A change to the lists
 * marks the plans stale from the changed group up to the manager, while a change to a property's
 * fixed words is patched into the plans on the same path. Copies pair properties by name or by
 * position, and loading fills properties that are already registered rather than creating them.
 */
#include "fxbase/property/PropertyGroup.h"

#include "core/math/Keyframe.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/PropertyManager.h"
#include "fxbase/property/TypedProperties.h"
#include "platform/os/Prefetch.h"
#include "platform/os/QuitRequest.h"

#include <cstring>
#include <algorithm>
#include <typeinfo>

namespace Tessarine::FXBase {

static const char* const kPropertyGroupSource = "Property\\PropertyGroup";

namespace {

// Removes the first match and keeps the order of the rest, which the copies by position depend on.
// An item listed twice stays in once.
template <class T> bool Erase(std::vector<T*>& list, T* item)
{
    auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

// Returns false so that a caller can log and fail in a single return statement.
bool InvalidParam()
{
    TESS_LOG(2, kPropertyGroupSource, "false") << "invalid param";
    return false;
}

} // namespace

PropertyGroup::~PropertyGroup()
{
    // Children that someone else still holds outlive this group, so they are detached and keep no
    // pointer to it.
    Clear(true);
}

void PropertyGroup::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kPropertyGroupSource, "iterator != 0") << "invalid iterator";
        return;
    }
    // Parents come before their children: the group, then its properties, then each sub-group with
    // its own content.
    iterator->Visit(this);
    for (Property* property : m_properties) property->Accept(iterator);
    for (PropertyGroup* group : SubGroups()) group->Accept(iterator);
}

void PropertyGroup::AddAlias(const std::string& name)
{
    if (!HasAlias(name)) OwnExtra().m_aliases.push_back(name);
}

bool PropertyGroup::HasAlias(const std::string& name) const
{
    if (!m_extra) return false;
    const std::vector<std::string>& aliases = m_extra->m_aliases;
    return std::find(aliases.begin(), aliases.end(), name) != aliases.end();
}

void PropertyGroup::SetManager(PropertyManager* manager, bool recursive)
{
    // Without recursive, the sub-groups keep the manager they had.
    m_manager = manager;
    if (recursive)
        for (PropertyGroup* group : SubGroups()) group->SetManager(manager, true);
}

// --- properties -------------------------------------------------------------------

bool PropertyGroup::AddProperty(Property* property)
{
    if (!property) {
        TESS_LOG(2, kPropertyGroupSource, "property != 0") << "invalid property";
        return false;
    }
    // A quarter more room at a time rather than twice as much: every node
    // of a type holds its groups' lists as registration left them.
    if (m_properties.size() == m_properties.capacity()) m_properties.reserve(m_properties.size() * 5 / 4 + 1);
    // The + 1 keeps short lists growing, where a quarter rounds down to nothing: a full list of 3
    // gets room for 4, one of 8 room for 11, and an empty one room for 1.
    m_properties.push_back(property);
    InvalidateEvaluation();
    // There is no AddRef: the list takes over the caller's reference, and Clear releases it. The
    // group set here also decides whether AppendEvaluationSteps treats the property as this
    // group's own.
    property->SetParentGroup(this);
    return true;
}

// The list's reference passes back to the caller, who has to release it or hand it to another
// group. RemoveAndReleaseProperty does the release itself.
bool PropertyGroup::RemoveProperty(Property* property)
{
    if (!Erase(m_properties, property)) return false;
    InvalidateEvaluation();
    property->SetParentGroup(nullptr);
    return true;
}

bool PropertyGroup::RemoveAndReleaseProperty(Property* property)
{
    if (!RemoveProperty(property)) return false;
    // This may be the last reference, so the pointer must not be used after the call.
    property->Release();
    return true;
}

Property* PropertyGroup::GetProperty(int32_t index) const
{
    if (index < 0 || index >= GetNumProperties()) {
        TESS_LOG(2, kPropertyGroupSource, "index < GetNumProperties()") << "index out of bounds";
        return nullptr;
    }
    return m_properties[size_t(index)];
}

// Where two properties have the same name, the one added first is found, and the later one is out
// of reach for Load and the copies by name.
Property* PropertyGroup::FindProperty(const std::string& name) const
{
    for (Property* property : m_properties)
        if (property->GetName() == name) return property;
    return nullptr;
}

Property* PropertyGroup::FindPropertyByAlias(const std::string& name) const
{
    for (Property* property : m_properties)
        if (property->HasAlias(name)) return property;
    return nullptr;
}

// The new object's reference goes to the list, as in the other Add...Property methods. The
// returned pointer is borrowed and must not be released by the caller.
PropertyNumber* PropertyGroup::AddIntProperty(const std::string& name, const std::string& defaultText, int* member)
{
    auto* property = new PropertyNumber();
    property->CreateInt(name, defaultText, member);
    AddProperty(property);
    return property;
}

PropertyNumber* PropertyGroup::AddFloatProperty(const std::string& name, const std::string& defaultText, float* member)
{
    auto* property = new PropertyNumber();
    property->CreateFloat(name, defaultText, member);
    AddProperty(property);
    return property;
}

PropertyString* PropertyGroup::AddStringProperty(const std::string& name, const std::string& defaultText,
                                                 std::string* member)
{
    auto* property = new PropertyString();
    property->Create(name, defaultText, member);
    AddProperty(property);
    return property;
}

PropertyResource* PropertyGroup::AddResourceProperty(const std::string& name, const std::string& defaultText,
                                                     Resource** member)
{
    auto* property = new PropertyResource();
    property->Create(name, defaultText, member);
    AddProperty(property);
    return property;
}

// --- sub-groups ---------------------------------------------------------------------

bool PropertyGroup::AddSubGroup(PropertyGroup* group)
{
    if (!group) {
        TESS_LOG(2, kPropertyGroupSource, "group != 0") << "invalid group";
        return false;
    }
    OwnExtra().m_groups.push_back(group);
    // The whole subtree gets the manager, not just the group that is added.
    group->SetManager(m_manager, true);
    group->SetParent(this);
    // Unlike AddProperty, this takes a reference of its own, so a caller that created the group
    // still has to release its own.
    group->AddRef();
    InvalidateEvaluation();
    return true;
}

// The reference taken by AddSubGroup is not given back here; RemoveAndReleaseSubGroup does that
// too.
bool PropertyGroup::RemoveSubGroup(PropertyGroup* group)
{
    if (!m_extra || !Erase(m_extra->m_groups, group)) return false;
    group->SetManager(nullptr, true);
    group->SetParent(nullptr);
    InvalidateEvaluation();
    return true;
}

bool PropertyGroup::RemoveAndReleaseSubGroup(PropertyGroup* group)
{
    if (!RemoveSubGroup(group)) return false;
    group->Release();
    return true;
}

PropertyGroup* PropertyGroup::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GetNumGroups()) {
        TESS_LOG(2, kPropertyGroupSource, "index < GetNumGroups()") << "index out of bounds";
        return nullptr;
    }
    return SubGroups()[size_t(index)];
}

PropertyGroup* PropertyGroup::FindSubGroup(const std::string& name) const
{
    for (PropertyGroup* group : SubGroups())
        if (group->GetName() == name) return group;
    return nullptr;
}

PropertyGroup* PropertyGroup::FindSubGroupByAlias(const std::string& name) const
{
    for (PropertyGroup* group : SubGroups())
        if (group->HasAlias(name)) return group;
    return nullptr;
}

void PropertyGroup::Clear(bool detach)
{
    std::vector<PropertyGroup*> groups;
    // Both lists are swapped into locals before their items are released, so code that a Release
    // sets off finds an empty list here and no pointers to freed items. Aliases and the group's
    // own parent stay.
    if (m_extra) groups.swap(m_extra->m_groups);
    for (PropertyGroup* group : groups) {
        // Without detach, a child that is held elsewhere keeps its links to this group and to the
        // manager.
        if (detach) {
            group->SetManager(nullptr, true);
            group->SetParent(nullptr);
        }
        group->Release();
    }
    std::vector<Property*> properties;
    properties.swap(m_properties);
    // The plans here and further up hold raw pointers to these properties, so they are marked
    // stale before the properties are released.
    InvalidateEvaluation();
    for (Property* property : properties) {
        if (detach) property->SetParentGroup(nullptr);
        property->Release();
    }
}

void PropertyGroup::CollectProperties(std::vector<Property*>& properties) const
{
    // Appends without clearing the caller's list, in the order in which the plan is built. A
    // property listed in two groups appears twice.
    properties.insert(properties.end(), m_properties.begin(), m_properties.end());
    for (const PropertyGroup* group : SubGroups()) group->CollectProperties(properties);
}

void PropertyGroup::ShrinkPropertyLists()
{
    // Plans point at the properties and their members, not into this list, so moving the list
    // leaves them valid.
    m_properties.shrink_to_fit();
    for (PropertyGroup* group : SubGroups()) group->ShrinkPropertyLists();
}

void PropertyGroup::InvalidateEvaluation()
{
    // Only the flag changes and the plan's content stays, because a property may call this from
    // inside RunEvaluationSteps, which is then still walking the plan.
    m_planned = false;
    // Every ancestor's plan contains this group's steps, so the call climbs the parents; the
    // topmost group passes it on to its manager.
    if (PropertyGroup* parent = GetParent()) parent->InvalidateEvaluation();
    else if (m_manager) m_manager->InvalidateEvaluation();
}

void PropertyGroup::RewriteEvaluation(const Property* property, const std::vector<uint32_t>& words)
{
    // A stale plan needs no patch, since its rebuild reads the new words anyway. A plan that
    // cannot be patched is marked stale instead.
    if (m_planned && m_extra && !m_extra->m_plan.Rewrite(property, words)) m_planned = false;
    // Each ancestor keeps its own copy of the words, so the climb goes on whether or not the patch
    // worked here.
    if (PropertyGroup* parent = GetParent()) parent->RewriteEvaluation(property, words);
    else if (m_manager) m_manager->RewriteEvaluation(property, words);
}

bool PropertyGroup::EvaluationPlan::Rewrite(const Property* property, const std::vector<uint32_t>& newWords)
{
    // A property shown in another group as well evaluates itself there:
    // only the places where its words are copied change.
    bool found = false;
    bool keptChanged = false;
    for (size_t i = 0; i < properties.size(); ++i) {
        const Placed& placed = properties[i];
        if (placed.property != property || placed.count == 0) continue;
        // Words are packed back to back, so a different number of them cannot be stored in place
        // and the plan has to be rebuilt.
        if (placed.count != newWords.size()) return false;
        found = true;
        // Equal words leave keptPending alone, so a plan with nothing but kept runs can still be
        // skipped.
        if (std::equal(newWords.begin(), newWords.end(), words.begin() + placed.first)) continue;
        std::copy(newWords.begin(), newWords.end(), words.begin() + placed.first);
        keptChanged = keptChanged || placed.kept;
    }
    if (keptChanged) keptPending = true;
    // False also covers a property without words in this plan, such as one that evaluated itself
    // until now; the rebuild then gives it a run of its own.
    return found;
}

// Adds the steps of this group, then those of its sub-groups, to a plan that may already hold
// others. A property ends up as nothing at all, as a call to its Evaluate, or as words to copy.
// Three words for a member at address p and one word for p + 3 elements share a run of count 4 if
// both are kept or both are not; a word for any other address starts a new run.
void PropertyGroup::AppendEvaluationSteps(EvaluationPlan& plan) const
{
    std::vector<uint32_t> words;
    for (Property* property : m_properties) {
        // A property shown in another group (a group node's exposed
        // properties) tells only its own group of changes.
        void* member = nullptr;
        words.clear();
        // The index this property will have in plan.properties if it is added. A run that
        // evaluates a property stores it, so that RunEvaluationSteps can carry on with the
        // properties after it.
        const uint32_t place = uint32_t(plan.properties.size());
        const bool own = property->GetParentGroup() == this;
        // A plain number with nothing to write and no track to read (the
        // editor's own integers) does nothing when evaluated: no step of the
        // plan. A class of its own may evaluate otherwise.
        if (own && typeid(*property) == typeid(PropertyNumber) &&
            static_cast<PropertyNumber*>(property)->EvaluatesToNothing())
            continue;
        if (!(own && property->GetPropertyType() == Property::KIND_NUMBER &&
              static_cast<PropertyNumber*>(property)->GetFixedWrite(member, words))) {
            // A count of 0 marks a run whose target is the property and not memory, and whose
            // first is a place in plan.properties and not in plan.words. Such a step has to run
            // every time, hence keptOnly is cleared.
            plan.runs.emplace_back(property, 0, place);
            plan.properties.push_back({property, 0, 0});
            plan.keptOnly = false;
            continue;
        }
        const bool kept = static_cast<PropertyNumber*>(property)->KeepsMember();
        plan.keptOnly = plan.keptOnly && kept;
        plan.properties.push_back({property, uint32_t(plan.words.size()), uint32_t(words.size()), kept});
        auto* element = static_cast<uint32_t*>(member);
        EvaluationRun* last = plan.runs.empty() ? nullptr : &plan.runs.back();
        // Two neighbours can share a run only if their words are adjacent as well as their
        // members. That holds because words are appended in the order of the runs, and a property
        // call in between has count 0 and ends the merging.
        if (last && last->count != 0 && last->kept == kept && static_cast<uint32_t*>(last->target) + last->count == element)
            last->count += uint32_t(words.size());
        else
            plan.runs.emplace_back(element, uint32_t(words.size()), uint32_t(plan.words.size()), kept);
        plan.words.insert(plan.words.end(), words.begin(), words.end());
    }
    // A quit request cuts the plan short (its maker does not keep it).
    for (const PropertyGroup* group : SubGroups()) {
        if (Platform::IsQuitRequested()) return;
        group->AppendEvaluationSteps(plan);
    }
}

// The flag comes by reference because it is the group's own m_planned: a property evaluated here
// can make the plan stale, and the loop has to see that at once.
void PropertyGroup::RunEvaluationSteps(EvaluationPlan& plan, float time, const bool& planned)
{
    // A run writes the words kept for its elements (what a full evaluation
    // of their properties writes) without visiting the properties: members
    // that other code may write are set back to their words every
    // evaluation. Kept runs are written when their words are new; words
    // that an evaluation changes on its way (a property changing others)
    // are written by the kept runs after it, and by all of them next time.
    // The next run's elements are asked for ahead so that their misses
    // overlap.
    if (plan.keptOnly && !plan.keptPending) return;
    // Remembered and cleared before the loop, so that a keptPending found set later comes from a
    // rewrite during this pass.
    const bool writeKept = plan.keptPending;
    plan.keptPending = false;
    const auto& runs = plan.runs;
    // This pointer stays good across the Evaluate calls below, because Rewrite overwrites the
    // words in place and does not resize them.
    const uint32_t* words = plan.words.data();
    for (size_t i = 0; i < runs.size(); ++i) {
        // A plan of millions of runs (a scene of a hundred thousand
        // materials) stops at a quit request: what is left is written by the
        // next evaluation, if one comes.
        if (i != 0 && Platform::IsQuitRequestedAt(i)) {
            // The kept runs after this point were not written, so the next pass has to go over all
            // of them again.
            plan.keptPending = plan.keptPending || writeKept;
            return;
        }
        // A kept run that would be skipped is not fetched. For a run that evaluates a property,
        // the target fetched is the property object.
        if (i + 1 < runs.size() && (!runs[i + 1].kept || writeKept)) Platform::Prefetch(runs[i + 1].target);
        const EvaluationRun& run = runs[i];
        // With runs K1, P, K2, where K1 and K2 are kept and evaluating P changes the words of
        // both, K2 is written in this pass. K1 is already behind, and keptPending stays set so
        // that the next pass writes it.
        if (run.kept && !writeKept && !plan.keptPending) continue;
        ++s_stepsTaken;
        if (run.count != 0) {
            // Stored only when they differ: members already holding their
            // words keep their lines clean, and nothing goes back to memory.
            const size_t bytes = run.count * sizeof(uint32_t);
            // The comparison is by bits: a nan that is already in place is not stored again, while
            // a 0.0 that should be -0.0 is.
            if (std::memcmp(run.target, words + run.first, bytes) != 0)
                std::memcpy(run.target, words + run.first, bytes);
            continue;
        }
        static_cast<Property*>(run.target)->Evaluate(time, true);
        // Evaluate has made the plan stale, so its remaining words may be out of date and are not
        // written any more.
        if (!planned) {
            // The rest as they stand: the properties evaluate themselves.
            const auto& properties = plan.properties;
            for (size_t j = run.first + 1; j < properties.size(); ++j) properties[j].property->Evaluate(time, true);
            // Counts the properties just evaluated: with 10 in the plan and this run at place 4,
            // places 5 to 9 ran, which adds 5.
            s_stepsTaken += properties.size() - std::min(properties.size(), size_t(run.first) + 1);
            return;
        }
    }
}

const std::vector<PropertyGroup*>& PropertyGroup::NoSubGroups()
{
    static const std::vector<PropertyGroup*> none;
    return none;
}

void PropertyGroup::SetParent(PropertyGroup* parent)
{
    // Clearing the parent does not create an Extra: a group without one has no parent to clear.
    if (parent) OwnExtra().m_parent = parent;
    else if (m_extra) m_extra->m_parent = nullptr;
}

// Made on first need, so a group without aliases, sub-groups, a parent or a plan does without this
// memory.
PropertyGroup::Extra& PropertyGroup::OwnExtra()
{
    if (!m_extra) m_extra = std::make_unique<Extra>();
    return *m_extra;
}

void PropertyGroup::EvaluateProperties(float time, float)
{
    EvaluationPlan& plan = OwnExtra().m_plan;
    if (!m_planned) {
        plan.Clear();
        AppendEvaluationSteps(plan);
        // A quit request may have left sub-groups out of the plan. It is thrown away and m_planned
        // stays false, so a later evaluation builds it anew.
        if (Platform::IsQuitRequested()) {
            plan.Clear();
            return;
        }
        // Set before the run and not after it: a property evaluated in the run may clear the flag,
        // and setting it afterwards would hide that change.
        m_planned = true;
    }
    RunEvaluationSteps(plan, time, m_planned);
}

void PropertyGroup::ReleaseHolds()
{
    for (Property* property : m_properties)
        if (Core::Keyframe* track = property->GetKeyframe()) track->SetHold(false);
    for (PropertyGroup* group : SubGroups()) group->ReleaseHolds();
}

// --- copies -------------------------------------------------------------------------

PropertyGroup* PropertyGroup::Clone() const
{
    // The clone gets the name and the properties, but no sub-groups, aliases or expanded flag. A
    // property whose Clone returns null is left out, which moves the later ones to lower
    // positions. The caller owns the returned reference.
    auto* clone = new PropertyGroup();
    clone->SetName(GetName());
    for (const Property* property : m_properties)
        if (Property* copy = property->Clone()) clone->AddProperty(copy);
    return clone;
}

bool PropertyGroup::CopyValuesTo(PropertyGroup* destination) const
{
    if (!destination) return InvalidParam();
    // Properties without a namesake in the destination are skipped silently. A property that both
    // groups list is not copied onto itself. Sub-groups are not visited.
    for (const Property* property : m_properties)
        if (Property* target = destination->FindProperty(property->GetName()); target && target != property)
            property->CopyTo(target);
    return true;
}

bool PropertyGroup::CopyValuesToNode(Node* node, PropertyGroup* destination) const
{
    if (!node || !destination) return InvalidParam();
    for (const Property* property : m_properties)
        if (Property* target = destination->FindProperty(property->GetName()); target && target != property)
            property->CopyToWithNotify(node, target, true, nullptr);
    return true;
}

bool PropertyGroup::CopyToNodeByName(PropertyGroup* destination, Node* source, Node* target, bool notify,
                                     PropertyCopyListener* listener) const
{
    if (!source || !target) return InvalidParam();
    // A null destination is looked up by name on the target node; the recursion below passes the
    // sub-group it has already found.
    if (!destination) destination = target->FindGroup(GetName());
    // Having no matching group counts as success, with nothing copied.
    if (!destination || destination == this) return true;
    destination->m_expanded = m_expanded;
    for (const Property* property : m_properties)
        if (Property* to = destination->FindProperty(property->GetName()))
            property->CopyToWithNotify(target, to, notify, listener);
    for (const PropertyGroup* group : SubGroups())
        if (PropertyGroup* to = destination->FindSubGroup(group->GetName()))
            group->CopyToNodeByName(to, source, target, notify, listener);
    return true;
}

bool PropertyGroup::CopyToNodeByIndex(Node* source, Node* target, bool notify, PropertyCopyListener* listener) const
{
    if (!source || !target) return InvalidParam();
    PropertyGroup* destination = target->FindGroup(GetName());
    // A target without the group gets an empty one of the same name, and no properties are copied
    // into it.
    if (!destination) {
        auto* group = new PropertyGroup();
        group->SetName(GetName());
        target->AddGroup(group);
        // Gives up the reference from new, so the group must not be used from here on.
        group->Release();
        return true;
    }
    return destination == this || CopyToGroupByIndex(destination, source, target, notify, listener);
}

bool PropertyGroup::CopyToGroupByIndex(PropertyGroup* destination, Node* source, Node* target, bool notify,
                                       PropertyCopyListener* listener) const
{
    if (!destination || !source || !target) return InvalidParam();
    // Pairs are made by position and names are not compared, so both groups must have registered
    // their properties in the same order. With 5 properties here and 3 there, the first 3 are
    // copied and the rest are ignored.
    const size_t properties = std::min(m_properties.size(), destination->m_properties.size());
    for (size_t i = 0; i < properties; ++i)
        m_properties[i]->CopyToWithNotify(target, destination->m_properties[i], notify, listener);
    const size_t groups = std::min(SubGroups().size(), destination->SubGroups().size());
    for (size_t i = 0; i < groups; ++i)
        SubGroups()[i]->CopyToGroupByIndex(destination->SubGroups()[i], source, target, notify, listener);
    return true;
}

bool PropertyGroup::CopyToManagerGroup(PropertyManager* destination, PropertyGroup& target) const
{
    const size_t properties = std::min(m_properties.size(), target.m_properties.size());
    for (size_t i = 0; i < properties; ++i) m_properties[i]->CopyToManager(destination, target.m_properties[i]);
    const size_t groups = std::min(SubGroups().size(), target.SubGroups().size());
    for (size_t i = 0; i < groups; ++i) SubGroups()[i]->CopyToManagerGroup(destination, *target.SubGroups()[i]);
    return true;
}

bool PropertyGroup::CopyToManager(PropertyManager* source, PropertyManager* destination) const
{
    if (!source || !destination) return InvalidParam();
    PropertyGroup* target = destination->FindGroup(GetName());
    // A missing group is logged, yet the result is true: false is kept for null arguments.
    if (!target) {
        TESS_LOG(2, kPropertyGroupSource, "false") << "unable to find propertyGroup: " << GetName();
        return true;
    }
    return target == this || CopyToManagerGroup(destination, *target);
}

bool PropertyGroup::CopyValuesWithNotify(Node* listener, PropertyGroup* destination) const
{
    if (!listener || !destination) return InvalidParam();
    for (const Property* property : m_properties)
        if (Property* target = destination->FindProperty(property->GetName()); target && target != property)
            property->CopyValueTo(listener, target, true);
    return true;
}

// --- document -------------------------------------------------------------------------

bool PropertyGroup::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, kPropertyGroupSource);
    if (!stream) return false;
    // The name is escaped because it goes into a quoted attribute. The flag is written as 0 or 1,
    // and Load takes any number but 0 as expanded.
    stream->Printf("\t\t<GRP name=\"%s\" expand=\"%d\">\n", XmlFormat::Escape(GetName()).c_str(), int(m_expanded));
    for (const Property* property : m_properties) {
        // A failure returns before the closing tag is written, so after false the stream holds an
        // unfinished element.
        if (!property->Save(context)) {
            TESS_LOG(2, kPropertyGroupSource, "false") << "unable to save property";
            return false;
        }
    }
    for (const PropertyGroup* group : SubGroups()) {
        if (!group->Save(context)) {
            TESS_LOG(2, kPropertyGroupSource, "false") << "unable to save propertyGroup";
            return false;
        }
    }
    stream->Printf("\t\t</GRP>\n");
    return true;
}

bool PropertyGroup::Load(LoadContext* context)
{
    Core::XmlNode* element = GetLoadElement(context, kPropertyGroupSource);
    if (!element) return false;
    int32_t expand = 0;
    // The attribute is required: without it the group fails to load before any child is read.
    if (!LoadContext::GetIntAttribute(element, "expand", expand)) {
        TESS_LOG(2, kPropertyGroupSource, "false") << "invalid propertyGroup node";
        return false;
    }
    m_expanded = expand != 0;
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kPropertyGroupSource, "false") << "invalid childNode";
            return false;
        }
        // Both the long and the short element names are read; Save writes the short one for
        // groups. Other elements are skipped.
        const bool isGroup = LoadContext::IsNamed(child, "PropertyGroup") || LoadContext::IsNamed(child, "GRP");
        const bool isProperty = LoadContext::IsNamed(child, "Property") || LoadContext::IsNamed(child, "PRP");
        if (!isGroup && !isProperty) continue;
        std::string name;
        // A group without a name ends the load, with the children before it already applied, while
        // a property without a name is only logged and skipped.
        if (!LoadContext::GetAttribute(child, "name", name)) {
            if (isGroup) {
                TESS_LOG(2, kPropertyGroupSource, "false") << "invalid propertyGroup";
                return false;
            }
            TESS_LOG(2, kPropertyGroupSource, "false") << "invalid property";
            continue;
        }
        // A child's Load takes its element from the context, so the context has to point at the
        // child during the call and back at this element afterwards.
        context->SetCurrentNode(child);
        if (isGroup) {
            // Unknown names are logged and passed over, and the result of a child's Load is not
            // checked, so neither makes this group fail.
            if (PropertyGroup* group = FindSubGroup(name))
                group->Load(context);
            else
                TESS_LOG(1, kPropertyGroupSource, "false") << "unable to find propertyGroup: " << name;
        } else {
            if (Property* property = FindProperty(name))
                property->Load(context);
            else
                TESS_LOG(1, kPropertyGroupSource, "false") << "unable to find property: " << name;
        }
        context->SetCurrentNode(element);
    }
    return true;
}

} // namespace Tessarine::FXBase
