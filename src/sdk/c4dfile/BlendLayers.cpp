// The layer stack of layered shaders: the list, the layer base, folders,
// shader layers, the layer record and the stack as a custom data value.
#include "sdk/c4dfile/BlendLayers.h"

#include "sdk/c4dfile/BaseShader.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/Element.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ValueSupport.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::c4dfile
{

namespace
{

// Keeps the layers of a shader in an owning list, where folders hold lists of their own and so
// form a tree. CreateLayer is the one place that turns a type number into an object; adding,
// copying and loading layers all pass through it. A file record starts with that type number,
// followed by the base fields and the data of the class, and a list stores its count and level
// ahead of its records. The level tells readers which later additions to expect. At the end, the
// whole stack is wrapped as a custom data type through a table of plain functions.
constexpr const char* kBlendSource = "source\\blendlayers";
// The element type of shaders.
constexpr int32_t kShaderElementType = 5707;

// Accepts an element by its C++ class or by its reported type, so elements that are not BaseShader
// objects can count as shaders too. Null gives false.
bool IsShaderElement(const BaseList2D* element)
{
    return element != nullptr &&
           (dynamic_cast<const BaseShader*>(element) != nullptr || element->IsInstanceOf(kShaderElementType));
}
// The fewest bytes a layer record takes in a file (five tagged values).
constexpr int64_t kMinRecordBytes = 22;

} // namespace

// Types that are not numbers give 0.0, so callers need no type test of their own. Very large
// 64-bit integers lose their lowest digits in a double.
double BlendNumberOf(const GeValue& value)
{
    switch (value.GetType()) {
    case ValueInt32: return double(value.GetInt32());
    case ValueFloat: return value.GetFloat();
    case ValueInt64: return double(value.GetInt64());
    default: return 0.0;
    }
}

int32_t BlendIntOf(const GeValue& value)
{
    // Floats are cut toward zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return value.GetType() == ValueFloat ? int32_t(value.GetFloat()) : value.GetInt32();
}

// ---------------------------------------------------------------- list

BlendLayer* CBlendLayers::CreateLayer(int32_t type)
{
    // Allocation does not throw here, so null stands for failure, and the caller owns the new
    // layer until a list takes it.
    BlendLayer* layer = nullptr;
    switch (type) {
    case kBlendFolder: layer = new (std::nothrow) BlendFolder; break;
    case kBlendShader: layer = new (std::nothrow) BlendShader; break;
    case kBlendEffectBC: layer = new (std::nothrow) BlendEffectBC; break;
    case kBlendEffectHSL: layer = new (std::nothrow) BlendEffectHSL; break;
    case kBlendEffectPosterize: layer = new (std::nothrow) BlendEffectPosterize; break;
    case kBlendEffectColorize: {
        auto* colorize = new (std::nothrow) BlendEffectColorize;
        // The gradient is set up in the constructor, which has no return value, so its success is
        // checked here before anybody sees the layer.
        if (colorize != nullptr && !colorize->IsValid()) {
            delete colorize;
            colorize = nullptr;
        }
        layer = colorize;
        break;
    }
    case kBlendEffectClamp:
    // One class serves both types, so the type number has to be handed to the constructor.
    case kBlendEffectClip: layer = new (std::nothrow) BlendEffectRange(type); break;
    case kBlendEffectDistorter: layer = new (std::nothrow) BlendEffectDistorter; break;
    case kBlendEffectTransform: layer = new (std::nothrow) BlendEffectTransform; break;
    // An unknown type yields null; while loading, ReadRecord turns that into a bad data error.
    default: C4D_REPORT_FAILURE(kBlendSource); return nullptr;
    }
    return layer;
}

// On success the list owns the layer and the layer knows its list. On failure the layer stays with
// the caller, who must delete it.
bool CBlendLayers::Append(BlendLayer* layer, int32_t step)
{
    if (!m_elements.Append(layer, step)) return false;
    layer->m_owner = this;
    return true;
}

// A layer cannot be made without its type, so this generic entry point fails on purpose; AddLayer
// is the way to add one.
BlendLayer* CBlendLayers::CreateElement()
{
    C4D_REPORT_FAILURE(kBlendSource);
    return nullptr;
}

// Takes the address of the slot so that it can be cleared after the delete. An empty slot is fine,
// since deleting null does nothing.
void CBlendLayers::DestroyElement(BlendLayer** element)
{
    if (element == nullptr) return;
    delete *element;
    *element = nullptr;
}

bool CBlendLayers::WriteElement(HyperFile& file, BlendLayer* layer)
{
    return layer != nullptr && layer->WriteRecord(file, kBlendListLevel);
}

// Reading into an existing layer is refused, because the class depends on the type number in the
// file. Read creates its layers through ReadRecord instead.
bool CBlendLayers::ReadElement(HyperFile&, BlendLayer*, int32_t)
{
    C4D_REPORT_FAILURE(kBlendSource);
    return false;
}

BlendLayer* CBlendLayers::AddLayer(int32_t type)
{
    BlendLayer* layer = CreateLayer(type);
    if (layer == nullptr) return nullptr;
    // The growth step rises with the list to avoid frequent reallocation: 5000 layers ask for a
    // step of 50, unless kObjectArrayGrowth is larger.
    if (!Append(layer, std::max(GetCount() / 100, kObjectArrayGrowth))) {
        C4D_REPORT_FAILURE(kBlendSource);
        delete layer;
        return nullptr;
    }
    return layer;
}

// With clear false, the layers from the file are added behind the existing ones. On failure,
// layers read so far stay in the list.
bool CBlendLayers::Read(HyperFile& file, bool clear)
{
    if (clear) FreeAll();
    int32_t count = 0;
    int32_t level = 0;
    if (!file.ReadInt32(count) || !file.ReadInt32(level)) return false;
    // A count that cannot fit in the rest of the file is refused before memory is reserved: 1000
    // layers need at least 22000 bytes. The product is computed in 64 bits, so a huge count cannot
    // overflow it.
    if (count < 0 || count * kMinRecordBytes > file.GetBytesLeft()) {
        file.SetError(C4D_FILE_BAD_DATA);
        return false;
    }
    if (clear && count == 0) return true;
    // Room is reserved for a fresh list only; otherwise Append grows the list step by step.
    if (clear && !m_elements.MakeRoom(count, true)) return false;
    for (int32_t i = 0; i < count; ++i) {
        // The level from the list header is passed on, since it decides which optional fields each
        // record holds.
        BlendLayer* layer = BlendLayer::ReadRecord(file, level);
        if (layer == nullptr) return false;
        if (!Append(layer, kObjectArrayGrowth)) {
            C4D_REPORT_FAILURE(kBlendSource);
            delete layer;
            return false;
        }
    }
    return true;
}

// The count and the level come first, in the order Read expects them.
bool CBlendLayers::Write(HyperFile& file, int32_t level) const
{
    if (!file.WriteInt32(GetCount()) || !file.WriteInt32(level)) return false;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!Get(i)->WriteRecord(file, level)) return false;
    return true;
}

bool CBlendLayers::CopyTo(CBlendLayers& destination, TransArray* table) const
{
    // Copying a list onto itself must stop here, because the next step would free the very layers
    // to be copied.
    if (&destination == this) return true;
    destination.FreeAll();
    for (int32_t i = 0; i < GetCount(); ++i) {
        const BlendLayer* source = Get(i);
        if (source == nullptr) continue;
        BlendLayer* copy = destination.AddLayer(source->m_type);
        if (copy == nullptr) return false;
        // These base values matter for shader layers, whose CopyTo does not touch the base fields.
        // Folders and effects overwrite them through CopyBaseTo.
        copy->m_stamp = source->m_stamp;
        copy->m_state = 1;
        copy->m_flag1001 = 0;
        copy->m_mode1002 = 0;
        // A failed layer ends the copy, leaving the destination with the layers made so far.
        if (!source->CopyTo(copy, table)) return false;
    }
    // Empty slots are skipped above, so the counts differ and the result is false if the source
    // had one.
    return destination.GetCount() == GetCount();
}

// Compares position by position, so the same layers in another order count as different. A missing
// list or an empty slot does too.
bool CBlendLayers::IsDifferent(const CBlendLayers* other) const
{
    if (other == nullptr || other->GetCount() != GetCount()) return true;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (Get(i) == nullptr || other->Get(i) == nullptr) return true;
        if (Get(i)->IsDifferent(other->Get(i))) return true;
    }
    return false;
}

// Not the exact opposite of IsDifferent: each class decides which fields matter here, and settings
// such as a folder's opacity may differ.
bool CBlendLayers::IsSame(const CBlendLayers* other, int32_t flag) const
{
    if (other == nullptr || other->GetCount() != GetCount()) return false;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (Get(i) == nullptr || other->Get(i) == nullptr) return false;
        if (!Get(i)->IsSame(other->Get(i), flag)) return false;
    }
    return true;
}

// Passes the call to each layer; folders pass it on to their children, so shaders at any depth are
// reached.
void CBlendLayers::ReleaseLinked(void* a, void* b)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Get(i) != nullptr) Get(i)->ReleaseLinked(a, b);
}

// ---------------------------------------------------------------- layer

BlendLayer::BlendLayer(int32_t type, const char* name, int32_t extended) : m_type(type), m_extended(extended)
{
    // A null name leaves the string empty, as for shader layers, which take their name from the
    // linked element later.
    if (name != nullptr) m_name = GeString(name, EncodingCodePage);
}

GeString BlendLayer::GetName()
{
    return m_name;
}

// The owner is left out because it names the list that holds the destination, not the source.
void BlendLayer::CopyBaseTo(BlendLayer& destination) const
{
    destination.m_name = m_name;
    destination.m_type = m_type;
    destination.m_state = m_state;
    destination.m_enabled = m_enabled;
    destination.m_flag1001 = m_flag1001;
    destination.m_mode1002 = m_mode1002;
    destination.m_stamp = m_stamp;
}

// Compares the same fields that CopyBaseTo copies, so a base copy shows no difference afterwards.
bool BlendLayer::IsDifferent(const BlendLayer* other) const
{
    if (other == nullptr) return true;
    return m_type != other->m_type || m_name.Differs(other->m_name) || m_state != other->m_state ||
           m_flag1001 != other->m_flag1001 || m_stamp != other->m_stamp || m_mode1002 != other->m_mode1002 ||
           m_enabled != other->m_enabled;
}

// Type and name are enough here; the state, the stamp and the settings are ignored.
bool BlendLayer::IsSame(const BlendLayer* other, int32_t) const
{
    return other != nullptr && m_type == other->m_type && !m_name.Differs(other->m_name);
}

bool BlendLayer::GetParameter(int32_t id, GeValue& out) const
{
    switch (id) {
    case kBlendLayerEnabled: out = GeValue(m_enabled); return true;
    case kBlendLayerFlag1001: out = GeValue(m_flag1001); return true;
    case kBlendLayerMode1002: out = GeValue(m_mode1002); return true;
    default: return false;
    }
}

// Both flags are normalised to 0 or 1, while the mode is stored as given, without a range check.
bool BlendLayer::SetParameter(int32_t id, const GeValue& value)
{
    switch (id) {
    case kBlendLayerEnabled: m_enabled = BlendIntOf(value) != 0 ? 1 : 0; return true;
    case kBlendLayerFlag1001: m_flag1001 = BlendIntOf(value) != 0 ? 1 : 0; return true;
    case kBlendLayerMode1002: m_mode1002 = BlendIntOf(value); return true;
    default: return false;
    }
}

// Leaving flags untouched tells the caller that the layer has no such channel.
void BlendLayer::GetChannel(int32_t, const ParameterId&, GeValue&, int32_t&) const {}

void BlendLayer::SetChannel(int32_t, const ParameterId&, const GeValue&, int32_t&) {}

void BlendLayer::ReleaseLinked(void*, void*) {}

BlendLayer* BlendLayer::ReadRecord(HyperFile& file, int32_t level)
{
    int32_t type = 0;
    if (!file.ReadInt32(type)) return nullptr;
    // The type must be read first, since it decides which class will read the rest of the record.
    BlendLayer* layer = CBlendLayers::CreateLayer(type);
    if (layer == nullptr) {
        file.SetError(C4D_FILE_BAD_DATA);
        return nullptr;
    }
    // Every field is attempted; a failure anywhere fails the record.
    bool ok = file.ReadBool(layer->m_flag1001);
    ok = file.ReadString(layer->m_name) && ok;
    ok = file.ReadInt32(layer->m_stamp) && ok;
    ok = file.ReadInt32(layer->m_mode1002) && ok;
    // The data of the class lies between the base fields and the enabled flag, so a ReadData that
    // takes too few or too many values also spoils what follows.
    ok = layer->ReadData(file, level) && ok;
    // Lists below level 2 do not store the flag, and their layers count as enabled.
    if (level >= 2) ok = file.ReadBool(layer->m_enabled) && ok;
    else layer->m_enabled = 1;
    if (!ok) {
        // The layer is in no list yet, so it has to be deleted here.
        delete layer;
        return nullptr;
    }
    // The state is not part of the file; loaded layers start with 1, as copied ones do.
    layer->m_state = 1;
    return layer;
}

bool BlendLayer::WriteRecord(HyperFile& file, int32_t level) const
{
    const bool ok = file.WriteInt32(m_type) && file.WriteBool(m_flag1001) && file.WriteString(m_name) &&
                    file.WriteInt32(m_stamp) && file.WriteInt32(m_mode1002) && WriteData(file);
    // Readers of lists below level 2 do not expect the trailing flag.
    if (ok && level >= 2) file.WriteBool(m_enabled);
    return ok;
}

// ---------------------------------------------------------------- folder

BlendFolder::BlendFolder() : BlendLayer(kBlendFolder, "Folder", 1) {}

bool BlendFolder::CopyTo(BlendLayer* destination, TransArray* table) const
{
    auto* dest = dynamic_cast<BlendFolder*>(destination);
    if (dest == nullptr) {
        C4D_REPORT_FAILURE(kBlendSource);
        return false;
    }
    // Children come first because their copy can fail. The folder's own fields then stay as they
    // were, but the old children of the destination are already gone.
    if (!m_children.CopyTo(dest->m_children, table)) return false;
    CopyBaseTo(*dest);
    dest->m_param2000 = m_param2000;
    dest->m_opacity = m_opacity;
    dest->m_param2002 = m_param2002;
    return true;
}

bool BlendFolder::ReadData(HyperFile& file, int32_t)
{
    // Folders nest their lists: as deep as the file allows nesting at all.
    if (!file.EnterNesting()) return false;
    // The reads form one expression without an early return, so LeaveNesting runs after success
    // and failure alike and the nesting depth stays balanced.
    const bool ok = file.ReadInt32(m_param2000) && file.ReadReal(m_opacity) && file.ReadBool(m_param2002) &&
                    m_children.Read(file, true);
    file.LeaveNesting();
    return ok;
}

bool BlendFolder::WriteData(HyperFile& file) const
{
    // The child list is written complete with its own count and level, so it is read back by the
    // level stored inside the folder.
    return file.WriteInt32(m_param2000) && file.WriteReal(m_opacity) && file.WriteBool(m_param2002) &&
           m_children.Write(file, kBlendListLevel);
}

bool BlendFolder::IsDifferent(const BlendLayer* other) const
{
    if (BlendLayer::IsDifferent(other)) return true;
    const auto* folder = dynamic_cast<const BlendFolder*>(other);
    if (folder == nullptr) return true;
    return m_param2000 != folder->m_param2000 || m_opacity != folder->m_opacity ||
           m_param2002 != folder->m_param2002 || m_children.IsDifferent(&folder->m_children);
}

bool BlendFolder::IsSame(const BlendLayer* other, int32_t flag) const
{
    if (!BlendLayer::IsSame(other, flag)) return false;
    const auto* folder = dynamic_cast<const BlendFolder*>(other);
    // Ignores opacity and the other folder settings; names, types and the structure of the
    // children decide.
    return folder != nullptr && m_children.IsSame(&folder->m_children, flag);
}

bool BlendFolder::GetParameter(int32_t id, GeValue& out) const
{
    if (BlendLayer::GetParameter(id, out)) return true;
    switch (id) {
    case 2000: out = GeValue(m_param2000); return true;
    case 2001: out = GeValue(m_opacity); return true;
    case 2002: out = GeValue(m_param2002); return true;
    // Gives out a bare pointer to the first child. The folder keeps ownership, so the pointer ends
    // with that child. SetParameter has no matching case.
    case 2003: out = GeValue(static_cast<void*>(m_children.GetLayer(0))); return true;
    default: return false;
    }
}

bool BlendFolder::SetParameter(int32_t id, const GeValue& value)
{
    if (BlendLayer::SetParameter(id, value)) return true;
    switch (id) {
    case 2000: m_param2000 = BlendIntOf(value); return true;
    // Stored without limits, unlike the opacity channel, which keeps the value between 0 and 1.
    case 2001: m_opacity = BlendNumberOf(value); return true;
    case 2002: m_param2002 = BlendIntOf(value) != 0 ? 1 : 0; return true;
    default: return false;
    }
}

void BlendFolder::GetChannel(int32_t channel, const ParameterId&, GeValue& out, int32_t& flags) const
{
    // Opacity is the single channel of a folder; other numbers stay unanswered.
    if (channel != 0) return;
    out = GeValue(m_opacity);
    flags |= kBlendChannelHandled;
}

void BlendFolder::SetChannel(int32_t channel, const ParameterId&, const GeValue& value, int32_t& flags)
{
    if (channel != 0) return;
    // For example, 1.5 becomes 1.0 and -0.2 becomes 0.0; a value that is not a number counts as 0.
    m_opacity = std::clamp(BlendNumberOf(value), 0.0, 1.0);
    flags |= kBlendChannelHandled;
}

void BlendFolder::ReleaseLinked(void* a, void* b)
{
    m_children.ReleaseLinked(a, b);
}

// ---------------------------------------------------------------- shader

BlendShader::BlendShader() : BlendLayer(kBlendShader, nullptr, 1) {}

// Stores the current name of the linked element in m_name and returns it. Comparing and writing
// use the stored name, so they see a rename only after this has been called.
GeString BlendShader::GetName()
{
    const BaseList2D* element = m_link.GetLink();
    m_name = element != nullptr ? element->GetName() : GeString("BlendShader", EncodingCodePage);
    return m_name;
}

// Leaves the base fields alone; the stamp, state, flag and mode of a copied layer come from
// CBlendLayers::CopyTo.
bool BlendShader::CopyTo(BlendLayer* destination, TransArray* table) const
{
    auto* dest = dynamic_cast<BlendShader*>(destination);
    if (dest == nullptr) {
        C4D_REPORT_FAILURE(kBlendSource);
        return false;
    }
    dest->m_param2000 = m_param2000;
    dest->m_opacity = m_opacity;
    // The translation table is handed to the link, which is responsible for what the copy points
    // to.
    m_link.CopyTo(dest->m_link, table);
    dest->m_shaderStamp = m_shaderStamp;
    return true;
}

bool BlendShader::ReadData(HyperFile& file, int32_t)
{
    bool ok = file.ReadInt32(m_param2000);
    ok = file.ReadReal(m_opacity) && ok;
    // The link is read before ok is tested, so the whole record is attempted even after an earlier
    // failure.
    return m_link.ReadRecord(file) && ok;
}

bool BlendShader::WriteData(HyperFile& file) const
{
    return file.WriteInt32(m_param2000) && file.WriteReal(m_opacity) && m_link.WriteRecord(file);
}

bool BlendShader::IsDifferent(const BlendLayer* other) const
{
    if (BlendLayer::IsDifferent(other)) return true;
    const auto* shader = dynamic_cast<const BlendShader*>(other);
    if (shader == nullptr || m_param2000 != shader->m_param2000 || m_opacity != shader->m_opacity) return true;
    const BaseList2D* mine = m_link.GetLink();
    const BaseList2D* theirs = shader->m_link.GetLink();
    // Links count as equal if both are empty or both lead to a shader, even to two different ones.
    // A change of the shader has to show in the stamp compared below.
    const bool linksEqual = (mine == nullptr && theirs == nullptr) || (IsShaderElement(mine) && IsShaderElement(theirs));
    return !linksEqual || m_shaderStamp != shader->m_shaderStamp;
}

bool BlendShader::GetParameter(int32_t id, GeValue& out) const
{
    if (BlendLayer::GetParameter(id, out)) return true;
    switch (id) {
    case 2000: out = GeValue(m_param2000); return true;
    case 2001: out = GeValue(m_opacity); return true;
    // Hands out the address of the link itself, not of the shader. It is valid as long as this
    // layer lives; the cast is needed because the method is const.
    case 2002: out = GeValue(static_cast<void*>(const_cast<GeAliasLink*>(&m_link))); return true;
    default: return false;
    }
}

// The link, id 2002, can be read but not replaced through this method.
bool BlendShader::SetParameter(int32_t id, const GeValue& value)
{
    if (BlendLayer::SetParameter(id, value)) return true;
    switch (id) {
    case 2000: m_param2000 = BlendIntOf(value); return true;
    case 2001: m_opacity = BlendNumberOf(value); return true;
    default: return false;
    }
}

void BlendShader::GetChannel(int32_t channel, const ParameterId&, GeValue& out, int32_t& flags) const
{
    if (channel != 0) return;
    out = GeValue(m_opacity);
    flags |= kBlendChannelHandled;
}

void BlendShader::SetChannel(int32_t channel, const ParameterId&, const GeValue& value, int32_t& flags)
{
    if (channel != 0) return;
    // Limits the opacity to the range 0 to 1, as the folder channel does; SetParameter stores it
    // as given.
    m_opacity = std::clamp(BlendNumberOf(value), 0.0, 1.0);
    flags |= kBlendChannelHandled;
}

void BlendShader::ReleaseLinked(void*, void*)
{
    // An empty link means there is nothing to release.
    BaseList2D* shader = m_link.GetLink();
    if (shader == nullptr) return;
    // The shader belongs to its scene list: take it out before deleting it,
    // so that the list never holds a freed element.
    shader->Remove();
    delete shader;
}

// ---------------------------------------------------------------- data type

namespace
{

void* CreateBlendData()
{
    return detail::NewValueObject<BlendData>();
}

void ReleaseBlendData(void* object)
{
    auto* data = static_cast<BlendData*>(object);
    if (data == nullptr) return;
    // The layers are destroyed first, while the object that holds their list still exists.
    data->layers.FreeAll();
    detail::DeleteValueObject(data);
}

// Returns 1 for success and 0 for failure. The version is taken over before the layers, so it has
// changed even if their copy fails.
int32_t CopyBlendData(const void* source, void* destination, TransArray* table)
{
    const auto* from = static_cast<const BlendData*>(source);
    auto* to = static_cast<BlendData*>(destination);
    if (from == nullptr || to == nullptr) return 0;
    to->version = from->version;
    return from->layers.CopyTo(to->layers, table) ? 1 : 0;
}

int32_t CompareBlendData(const void* first, const void* second)
{
    const auto* a = static_cast<const BlendData*>(first);
    const auto* b = static_cast<const BlendData*>(second);
    if (a == nullptr || b == nullptr || a->version != b->version) return 0;
    // The sense is turned round: this function returns 1 for equal, while IsDifferent returns true
    // for different. Null on either side gives 0.
    return a->layers.IsDifferent(&b->layers) ? 0 : 1;
}

int32_t ReadBlendData(void* object, HyperFile& file, int32_t)
{
    auto* data = static_cast<BlendData*>(object);
    if (data == nullptr) return 0;
    // The version follows the layers in the file, and is not read if they fail. The level
    // parameter is not needed, because the list stores its own.
    return data->layers.Read(file, true) && file.ReadInt32(data->version) ? 1 : 0;
}

int32_t WriteBlendData(const void* object, HyperFile& file)
{
    const auto* data = static_cast<const BlendData*>(object);
    if (data == nullptr) return 0;
    // Must keep the order of ReadBlendData: first the list with its header, then the version.
    return data->layers.Write(file, kBlendListLevel) && file.WriteInt32(data->version) ? 1 : 0;
}

} // namespace

const CustomDataType& BlendDataType()
{
    // Built once on the first call and kept until the program ends, so callers may hold on to the
    // reference. The functions are assigned by position and must follow the member order of
    // CustomDataType.
    static const CustomDataType type = {kBlendDataId,   CreateBlendData, ReleaseBlendData, CopyBlendData,
                                        CompareBlendData, ReadBlendData,  WriteBlendData};
    return type;
}

} // namespace Tessarine::c4dfile
