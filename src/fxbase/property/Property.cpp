/*
 * Implements what the three kinds of property share, while value storage and evaluation stay with
 * the kind behind virtual calls. State that few properties need lives in an outline and a settings
 * block made on demand; until then reads come from one shared block of defaults. Requests and
 * change reports climb from the parent group to its manager, then to an owning node or modifier.
 * The copy methods combine the same steps for value, track, modifiers and exposure, and differ in
 * which they run and whom they tell. Load fills an existing property and evaluates it before its
 * owner node hears of the change.
 */
#include "fxbase/property/Property.h"

#include "core/math/Keyframe.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Guid.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/application/XmlFormat.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyManager.h"
#include "fxbase/property/PropertyModifier.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/TypedProperties.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::FXBase {

static const char* const kSource = "Property\\Property";

Property::Property() = default;

// One line a setting: a node type registers tens of them a node.
static_assert(sizeof(PropertyNumber) <= 64, "a number property takes one cache line");

Property::~Property()
{
    // Whatever the outline's modifiers ask of the property on their way
    // out finds it without one.
    Outline* outline = m_out;
    // With the pointer cleared first, GetKeyframe gives null and GetNumModifiers gives 0 during
    // the delete, instead of reading a half-destroyed block. Nothing called from there may write a
    // rare setting, since that would make a new outline after this one was detached.
    m_out = nullptr;
    delete outline;
}

Property::Outline::~Outline()
{
    delete m_keyframe;
    delete m_settings;
    delete m_recorded;
    // The capacity tells which member of the union is live: up to four values sit in the outline
    // itself and need no freeing. The size and alignment given here must match those the block was
    // allocated with.
    if (m_capacity > kFewValues) Core::NodeMemory::Free(m_many, m_capacity * sizeof(float), alignof(float));
}

// The outline stays at the same address until the property is destroyed, so the reference may be
// kept across further calls.
Property::Outline& Property::OwnOutline()
{
    static_assert(sizeof(Outline) <= 64, "a property's outline takes one cache line");
    if (!m_out) m_out = new Outline();
    return *m_out;
}

const Property::RareSettings& Property::Rare() const
{
    if (m_out && m_out->m_settings) return *m_out->m_settings;
    // What a property without settings of its own reads. Never written:
    // every write goes to the property's own block.
    static const RareSettings* const defaults = new RareSettings;
    // The defaults are never deleted, so a property read while static objects are being destroyed
    // still finds them. Their modifier manager is empty and has no owner property set.
    return *defaults;
}

Property::RareSettings& Property::OwnRare()
{
    Outline& outline = OwnOutline();
    if (!outline.m_settings) {
        outline.m_settings = new RareSettings();
        // The owner is set as soon as the block exists, so no caller of GetModifiers receives a
        // manager that lacks its property.
        outline.m_settings->m_modifiers.SetOwnerProperty(this);
    }
    return *outline.m_settings;
}

// Calling this on a non-const property makes the settings block even if the caller just wants to
// look. Use the const form or GetNumModifiers for reading.
PropertyModifierManager& Property::GetModifiers()
{
    return OwnRare().m_modifiers;
}

const PropertyModifierManager& Property::GetModifiers() const
{
    return Rare().m_modifiers;
}

int32_t Property::GetNumModifiers() const
{
    return m_out && m_out->m_settings ? m_out->m_settings->m_modifiers.GetNumModifiers() : 0;
}

void Property::SetUserMinMax(float minimum, float maximum)
{
    const RareSettings& now = Rare();
    // The bits are compared, not the numbers. A NaN therefore equals the same NaN and is not
    // written again, while 0.0 and -0.0 count as different. Passing -1000 and -1000 to a property
    // without settings matches the defaults and makes no block.
    if (std::memcmp(&minimum, &now.m_userMin, sizeof minimum) == 0 &&
        std::memcmp(&maximum, &now.m_userMax, sizeof maximum) == 0)
        return;
    RareSettings& own = OwnRare();
    own.m_userMin = minimum;
    own.m_userMax = maximum;
}

void Property::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    // Tested after the visit, so settings that the iterator gave the property during Visit are
    // walked too.
    if (m_out && m_out->m_settings) {
        m_out->m_settings->m_modifiers.Accept(iterator);
        return;
    }
    // A walk is no reason to give the property settings of its own: it is
    // shown an empty manager of its own for the walk's time.
    PropertyModifierManager none;
    // This manager lives on the stack and is gone when Accept returns, so an iterator must not
    // keep a pointer to it.
    none.SetOwnerProperty(this);
    none.Accept(iterator);
}

bool Property::ToText(char* buffer, int32_t size) const
{
    if (!buffer || size <= 0) return false;
    std::string text;
    ToString(text);
    // One byte is kept back for the terminator. With a size of 4 the text "0.500000" has room for
    // 3 bytes: the buffer receives "0.5" and the result is false. A size of 9 takes all 8
    // characters and gives true.
    const size_t room = size_t(size) - 1;
    const size_t length = std::min(text.size(), room);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return text.size() <= room;
}

void Property::FromText(const char* text)
{
    // A null pointer is taken as empty text, because constructing a std::string from null is
    // undefined.
    FromString(text ? std::string(text) : std::string());
}

void Property::ShowValue(float value)
{
    // Going through text rounds to six decimals: 1.5 arrives as "1.500000" and 0.0000004 as
    // "0.000000".
    FromString(Core::FormatString("%f", double(value)));
}

std::string Property::GetValueText() const
{
    std::string text;
    ToString(text);
    return text;
}

void Property::AddAlias(const std::string& alias)
{
    if (!HasAlias(alias)) OwnRare().m_aliases.push_back(alias);
}

bool Property::HasAlias(const std::string& name) const
{
    // Without a settings block there can be no aliases, so the search is skipped.
    if (!m_out || !m_out->m_settings) return false;
    const std::vector<std::string>& aliases = m_out->m_settings->m_aliases;
    return std::find(aliases.begin(), aliases.end(), name) != aliases.end();
}

PropertyManager* Property::GetOwnerManager() const
{
    return m_parentGroup ? m_parentGroup->GetManager() : nullptr;
}

Node* Property::GetOwnerNode() const
{
    PropertyManager* manager = GetOwnerManager();
    return manager ? manager->GetOwnerNode() : nullptr;
}

PropertyModifier* Property::GetOwnerModifier() const
{
    PropertyManager* manager = GetOwnerManager();
    return manager ? manager->GetOwnerModifier() : nullptr;
}

bool Property::Describe(PropertyRequest& request)
{
    // An owner node's answer is final: when it returns false the modifier is not asked as well.
    if (Node* node = GetOwnerNode()) return node->DescribeProperty(request);
    if (PropertyModifier* modifier = GetOwnerModifier()) return modifier->DescribeProperty(request);
    return false;
}

void Property::NotifyOwner()
{
    // The order is the same as in Describe, and a property with neither owner tells nobody.
    if (Node* node = GetOwnerNode())
        node->OnPropertyChanged(this);
    else if (PropertyModifier* modifier = GetOwnerModifier())
        modifier->OnPropertyChanged(this);
}

// --- animation -----------------------------------------------------------------

void Property::SetKeyframe(Core::Keyframe* track)
{
    // Setting the track already held must stop here, or the delete below would free the very track
    // about to be stored. Passing null to a property without a track also ends here, so no outline
    // is made for it.
    if (track == GetKeyframe()) return;
    Outline& outline = OwnOutline();
    delete outline.m_keyframe;
    outline.m_keyframe = track;
    // The plan of the parent group may rest on the old track, which has just been deleted.
    EvaluationChanged();
}

void Property::SetName(const std::string& name)
{
    // The change is made on a copy of the description, so other properties sharing the old
    // descriptor keep their name. A name has no part in evaluation, so the group is not told.
    ChangeDescription([&](PropertyDescription& described) { described.m_name = Core::SharedText(name); });
}

void Property::SetDefaultText(const std::string& text)
{
    ChangeDescription([&](PropertyDescription& described) { described.m_defaultText = Core::SharedText(text); });
    // Unlike the name, the default text can affect what an evaluation writes, so the group has to
    // plan again.
    EvaluationChanged();
}

void Property::SetParentGroup(PropertyGroup* group)
{
    if (group == m_parentGroup) return;
    // Called on both sides of the assignment because it acts on the current parent: first the
    // group losing the property, then the one gaining it. A null group on either side is skipped.
    EvaluationChanged();
    m_parentGroup = group;
    EvaluationChanged();
}

void Property::EvaluationChanged() const
{
    if (m_parentGroup) m_parentGroup->InvalidateEvaluation();
}

bool Property::CreateKeyframes(bool /*axisAngle*/)
{
    const int32_t channels = GetNumChannels();
    if (channels <= 0) return false;
    // A missing group or owner is logged but does not stop the work: the property still gets its
    // track.
    if (!m_parentGroup) {
        TESS_LOG(1, kSource, "") << "no parent group";
    } else {
        PropertyRequest request(PropertyRequest::REQUEST_ANIMATABLE, this);
        if (!GetOwnerNode() && !GetOwnerModifier())
            TESS_LOG(1, kSource, "") << "no parent node";
        else
            Describe(request);
    }
    // A key holds at most four values: wider properties animate their
    // first four channels.
    auto* track = new Core::Keyframe();
    // The limit is applied while the count is still signed and known to be positive. Three
    // channels give a track of three, six give a track of four.
    track->SetNumChannels(uint32_t(std::min<int32_t>(channels, int32_t(Core::KeyframeKey::kMaxValues))), false);
    // Any track the property had is deleted here, along with its keys.
    SetKeyframe(track);
    return true;
}

void Property::HoldCurrentValues()
{
    Core::Keyframe* track = GetKeyframe();
    if (!track) return;
    // The hold is set for every kind of property, but the values to hold are filled in for numbers
    // alone.
    track->SetHold(true);
    if (GetPropertyType() != KIND_NUMBER) return;
    const auto* number = static_cast<const PropertyNumber*>(this);
    float* held = track->GetHoldValueArray();
    // The smaller count bounds the copy on both sides: a number of six channels with a track of
    // four fills four held values.
    const int32_t channels = std::min<int32_t>(number->GetNumChannels(), int32_t(track->GetNumChannels()));
    for (int32_t c = 0; c < channels; ++c) held[c] = number->GetChannelValue(c);
}

// --- exposure ---------------------------------------------------------------------

void Property::SetExported(bool exported)
{
    // Names are filled in just on the change from off to on, and just where they are empty.
    // Switching off clears nothing, so exporting again later keeps the same id and names.
    if (exported && !m_exported) {
        if (GetExposedName().empty()) SetExposedName(GetName());
        // The group name and the unique id come from the owner node, so a property owned by a
        // modifier, or by nothing, gets no more than its exposed name. For name "Size" in group
        // "Shape" the id is "Size::Shape::" followed by the node's GUID.
        if (Node* owner = GetOwnerNode()) {
            if (GetExposedGroupName().empty()) SetExposedGroupName(owner->GetName());
            if (GetUniqueId().empty())
                SetUniqueId(GetName() + "::" + (m_parentGroup ? m_parentGroup->GetName() : std::string()) + "::" +
                            owner->GetGuid());
        }
    }
    m_exported = exported;
}

void Property::RegenerateUniqueId()
{
    // Replaces any id already there. The last part is a new GUID rather than the node's, which
    // keeps a copy apart from its source after CopyExposureTo gave both the same id.
    SetUniqueId(GetName() + "::" + (m_parentGroup ? m_parentGroup->GetName() : std::string()) + "::" +
                CreateGuidString());
}

// --- copies -----------------------------------------------------------------------

void Property::CopyExposureTo(Property& destination) const
{
    // This comes first because switching on may fill empty names from the destination's own name
    // and node. The setters below then overwrite those with the source's values, even empty ones.
    destination.SetExported(m_exported);
    const RareSettings& rare = Rare();
    // When the source is not exported the destination keeps its old names, id and DMX settings and
    // just loses the flag.
    if (m_exported) {
        destination.SetExposedName(rare.m_exposedName);
        destination.SetExposedGroupName(rare.m_exposedGroupName);
        destination.SetUniqueId(rare.m_uniqueId);
        destination.SetSortKey(rare.m_sortKey);
        destination.SetDmxOffset(rare.m_dmxOffset);
        destination.SetDmx16(rare.m_dmx16);
    }
    destination.SetArtnetLocation(rare.m_artnetLocation);
    destination.m_useUserMinMax = m_useUserMinMax;
    // The setters skip equal values, so copying defaults onto a property without settings gives it
    // no block.
    if (m_useUserMinMax) destination.SetUserMinMax(rare.m_userMin, rare.m_userMax);
}

void Property::CopyTrackTo(Property& destination) const
{
    if (GetPropertyType() != KIND_NUMBER || destination.GetPropertyType() != KIND_NUMBER) return;
    // A source without a track leaves the destination's track alone; it does not clear it.
    if (Core::Keyframe* track = GetKeyframe(); track && &destination != this) destination.SetKeyframe(track->Clone());
}

void Property::AppendModifierClonesTo(Property& destination) const
{
    if (GetPropertyType() != KIND_NUMBER || destination.GetPropertyType() != KIND_NUMBER) return;
    // Appending to itself would raise the count that the loop below tests on each pass, so the
    // loop would not end.
    if (&destination == this) return;
    const PropertyModifierManager& modifiers = GetModifiers();
    // Clones join the modifiers already there, so copying twice appends them twice. The
    // destination's manager is made just when there is a clone to add.
    for (int32_t i = 0; i < modifiers.GetNumModifiers(); ++i)
        if (PropertyModifier* clone = modifiers.GetModifier(i)->Clone()) destination.GetModifiers().AddModifier(clone);
}

bool Property::CopyTo(Property* destination) const
{
    if (!destination) {
        TESS_LOG(2, kSource, "false") << "invalid destination property";
        return false;
    }
    CopyExposureTo(*destination);
    // Does nothing when the kinds differ, as do the track and modifier steps, yet the name,
    // exposure and flags are still copied and the result is true.
    CopyValueInto(*destination, true, true);
    CopyTrackTo(*destination);
    AppendModifierClonesTo(*destination);
    // Neither an evaluation nor a notification follows, so a caller that needs the bound member
    // updated must call Evaluate itself.
    destination->ChangeDescription([&](PropertyDescription& described) { described.m_name = Description().m_name; });
    destination->m_expanded = m_expanded;
    destination->m_locked = m_locked;
    destination->SetEditHeight(GetEditHeight());
    destination->m_groupVisible = m_groupVisible;
    return true;
}

bool Property::CopyToWithNotify(Node* node, Property* destination, bool notify, PropertyCopyListener* listener) const
{
    if (!node || !destination) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return false;
    }
    CopyValueInto(*destination, true, true);
    CopyTrackTo(*destination);
    AppendModifierClonesTo(*destination);
    destination->m_groupVisible = m_groupVisible;
    destination->m_locked = m_locked;
    // The listener sees the value, track, modifiers and flags in place, but runs before the
    // exposure is copied and before the evaluation. What it sets on the exposure can be
    // overwritten by the next step.
    if (listener) listener->OnPropertyCopied(destination);
    CopyExposureTo(*destination);
    // The bound member is written before the node hears of the change, so the node's handler reads
    // the new value.
    destination->Evaluate(0.0f, true);
    if (notify) node->OnPropertyChanged(destination);
    return true;
}

bool Property::CopyToManager(PropertyManager* manager, Property* destination) const
{
    if (!manager || !destination) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return false;
    }
    // The default text is copied but the slider range is not, so the destination keeps its own
    // range.
    CopyValueInto(*destination, true, false);
    CopyTrackTo(*destination);
    AppendModifierClonesTo(*destination);
    destination->m_expanded = m_expanded;
    destination->Evaluate(0.0f, true);
    manager->OnPropertyChanged(destination);
    return true;
}

bool Property::CopyValueTo(Node* node, Property* destination, bool notify) const
{
    if (!node || !destination) {
        TESS_LOG(2, kSource, "false") << "invalid param";
        return false;
    }
    CopyValueInto(*destination, false, true);
    CopyTrackTo(*destination);
    // The range is copied whether or not it is in use, while the flag that puts it in use stays as
    // the destination has it. The track came along above; modifiers and default text do not.
    destination->SetUserMinMax(GetUserMin(), GetUserMax());
    destination->Evaluate(0.0f, true);
    if (notify) {
        // Copying never presses a button.
        PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, destination);
        node->DescribeProperty(widget);
        if (widget.m_widgetKind != PropertyRequest::WIDGET_BUTTON) node->OnPropertyChanged(destination);
    }
    return true;
}

Property* Property::Clone() const
{
    // This text just gives the new property a value to be created with; CopyTo then copies the
    // value itself, along with the default text and the range.
    const std::string value = GetValueText();
    Property* clone = nullptr;
    switch (GetPropertyType()) {
    case KIND_STRING: {
        auto* text = new PropertyString();
        text->Create(GetName(), value, nullptr);
        clone = text;
        break;
    }
    case KIND_NUMBER: {
        auto* number = new PropertyNumber();
        // Whether a number is an integer is settled at creation, so the matching create call is
        // chosen before CopyTo runs.
        if (static_cast<const PropertyNumber*>(this)->IsInt())
            number->CreateInt(GetName(), value, nullptr);
        else
            number->CreateFloat(GetName(), value, nullptr);
        clone = number;
        break;
    }
    case KIND_RESOURCE: {
        auto* resource = new PropertyResource();
        resource->Create(GetName(), value, nullptr);
        clone = resource;
        break;
    }
    // Leaves before CopyTo, which would otherwise log an error about a null destination.
    default: return nullptr;
    }
    CopyTo(clone);
    return clone;
}

// --- document -----------------------------------------------------------------------

void EscapeQuotes(std::string& text)
{
    // One byte replaces one byte, so the text keeps its length and is changed in place.
    for (char& c : text)
        if (c == '"') c = char(0xA2);
}

namespace {

std::string JoinFloats(const float* values, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        // The comma goes before each value but the first: 1 and 0.5 give "1.000000,0.500000", and
        // a count of 0 gives empty text.
        if (i) text += ',';
        text += Core::FormatString("%f", double(values[i]));
    }
    return text;
}

} // namespace

bool Property::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, kSource, "invalid scriptStream");
    if (!stream) return false;
    std::string value = GetValueText();
    // Besides the 0xA2 form of quotes that readers expect of a string
    // value, every attribute is escaped so that names and values holding
    // markup characters read back as they were.
    value = GetPropertyType() == KIND_STRING ? XmlFormat::EncodeStringValue(value) : XmlFormat::Escape(value);
    stream->Printf("\t\t\t<PRP name=\"%s\" propertyType=\"%d\" numChannels=\"%d\" value=\"%s\" locked=\"%d\" "
                   "groupVisible=\"%d\">\n",
                   XmlFormat::Escape(GetName()).c_str(), GetPropertyType(), GetNumChannels(), value.c_str(),
                   int(m_locked), int(m_groupVisible));
    if (const Core::Keyframe* track = GetKeyframe()) {
        stream->Printf("\t\t\t\t\t<Keyframe pre=\"%d\" post=\"%d\">\n", track->GetPreBehaviour(),
                       track->GetPostBehaviour());
        // Limits what JoinFloats reads to the values a key has room for.
        const uint32_t channels = std::min(track->GetNumChannels(), Core::KeyframeKey::kMaxValues);
        for (const Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext()) {
            // The in and out tangents of the first channel stand for the whole key.
            const float tangents[2] = {key->m_inTangent[0], key->m_outTangent[0]};
            const float tcb[3] = {key->m_tension, key->m_continuity, key->m_bias};
            stream->Printf("\t\t\t\t\t\t<Key time=\"%d\" value=\"%s\" interp=\"%d\" tangents=\"%s\" tcb=\"%s\"/>\n",
                           key->GetTime(), JoinFloats(key->m_values, channels).c_str(), key->m_interpolation,
                           JoinFloats(tangents, 2).c_str(), JoinFloats(tcb, 3).c_str());
        }
        stream->Printf("\t\t\t\t\t</Keyframe>\n");
    }
    const RareSettings& rare = Rare();
    // The element depends on an id or an Art-Net channel, not on the exported flag: a property
    // switched off again still writes its id, with isExported 0.
    if (!rare.m_uniqueId.empty() || rare.m_artnetLocation != -1) {
        stream->Printf("\t\t\t\t\t<ExposedParameterSettings isExported=\"%d\" name=\"%s\" groupName=\"%s\" "
                       "uniqueId=\"%s\" artnetLocation=\"%d\" sortKey=\"%d\" dmxOffset=\"%d\" dmx16=\"%d\" />\n",
                       int(m_exported), XmlFormat::Escape(rare.m_exposedName).c_str(),
                       XmlFormat::Escape(rare.m_exposedGroupName).c_str(), XmlFormat::Escape(rare.m_uniqueId).c_str(),
                       rare.m_artnetLocation, rare.m_sortKey, rare.m_dmxOffset, rare.m_dmx16);
    }
    if (m_useUserMinMax)
        stream->Printf("\t\t\t\t\t<UserMinMax min=\"%f\" max=\"%f\"/>\n", double(rare.m_userMin), double(rare.m_userMax));
    if (m_recordValues) stream->Printf("\t\t\t\t\t<RecordPropertyValues> </RecordPropertyValues>\n");
    // The count is tested first so that a property without modifiers writes no manager element.
    // When the manager fails, the PRP element stays open, so output after a false result is
    // incomplete.
    if (rare.m_modifiers.GetNumModifiers() > 0 && !rare.m_modifiers.Save(context)) return false;
    stream->Printf("\t\t\t</PRP>\n");
    return true;
}

bool Property::LoadKeyframe(LoadContext* context)
{
    Core::XmlNode* element = context->GetCurrentNode();
    int32_t pre = 0;
    int32_t post = 0;
    // Both attributes are checked before CreateKeyframes, so a bad element leaves the property's
    // present track untouched.
    if (!LoadContext::GetIntAttribute(element, "pre", pre) || !LoadContext::GetIntAttribute(element, "post", post)) {
        TESS_LOG(2, kSource, "false") << "invalid keyframe node";
        return false;
    }
    if (!CreateKeyframes(false)) return false;
    Core::Keyframe* track = GetKeyframe();
    track->SetPreBehaviour(pre);
    track->SetPostBehaviour(post);
    const uint32_t channels = std::min(track->GetNumChannels(), Core::KeyframeKey::kMaxValues);
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!LoadContext::IsNamed(child, "Key")) continue;
        std::string value;
        std::string tcb;
        int32_t time = 0;
        int32_t interpolation = 0;
        // One key without these four attributes fails the whole load; the keys added before it
        // stay in the track, not yet sorted.
        if (!LoadContext::GetIntAttribute(child, "time", time) || !LoadContext::GetAttribute(child, "value", value) ||
            !LoadContext::GetIntAttribute(child, "interp", interpolation) ||
            !LoadContext::GetAttribute(child, "tcb", tcb)) {
            TESS_LOG(2, kSource, "false") << "invalid key node";
            return false;
        }
        // Made after the attributes have been checked, so the failure path above has no key to
        // free.
        Core::KeyframeKey* key = track->CreateKey();
        // Missing numbers read as 0; nothing past the track's channels.
        XmlFormat::ReadRealList(value.c_str(), key->m_values, int32_t(channels));
        float tcbValues[3] = {0.0f, 0.0f, 0.0f};
        XmlFormat::ReadRealList(tcb.c_str(), tcbValues, 3);
        key->m_tension = tcbValues[0];
        key->m_continuity = tcbValues[1];
        key->m_bias = tcbValues[2];
        key->SetTime(time);
        key->m_interpolation = interpolation;
        track->AddKey(key, false);
    }
    // One sort after the last key is enough, so the document may list its keys in any order.
    track->SortKeys();
    return true;
}

bool Property::Load(LoadContext* context)
{
    Core::XmlNode* element = GetLoadElement(context, kSource);
    if (!element) return false;
    std::string value;
    if (!LoadContext::GetAttribute(element, "value", value)) {
        TESS_LOG(2, kSource, "false") << "invalid property node";
        return false;
    }
    if (GetPropertyType() == KIND_RESOURCE) {
        // The document's id is translated through the load context, since the resource may have
        // another id once loaded. An id of 0 leaves the value the property already has.
        const int32_t id = XmlFormat::ReadInt(value.c_str());
        if (id != 0) FromString(std::to_string(context->ResolveResourceId(id)));
    } else {
        FromString(value);
    }
    int32_t flag = 0;
    // Each flag changes just when its attribute is present; otherwise the property keeps its
    // setting.
    if (LoadContext::GetIntAttribute(element, "expanded", flag)) m_expanded = flag != 0;
    if (LoadContext::GetIntAttribute(element, "locked", flag)) m_locked = flag != 0;
    if (LoadContext::GetIntAttribute(element, "editHeight", flag)) SetEditHeight(flag);
    for (int32_t i = 0; i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kSource, "false") << "invalid childNode";
            return false;
        }
        // LoadKeyframe and the modifier manager read the context's current element, so it must
        // point at the child before either is called.
        context->SetCurrentNode(child);
        if (LoadContext::IsNamed(child, "Keyframe")) {
            if (!LoadKeyframe(context)) return false;
        } else if (LoadContext::IsNamed(child, "PropertyModifierManager")) {
            if (!GetModifiers().Load(context)) {
                TESS_LOG(2, kSource, "false") << "invalid propertyModifierManager node";
                return false;
            }
        }
    }
    // Puts the context back on the property's element after the children moved it. The failure
    // returns above skip this and leave it on the child.
    context->SetCurrentNode(element);
    if (Node* owner = GetOwnerNode()) {
        // Runs after the children are loaded, so that the track and modifiers count, and before
        // the owner is told. A property without an owner node is neither evaluated nor reported
        // here.
        Evaluate(0.0f, true);
        owner->OnPropertyChanged(this);
    }
    return true;
}

} // namespace Tessarine::FXBase
