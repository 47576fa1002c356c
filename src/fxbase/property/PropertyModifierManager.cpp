/*
 * Keeps the modifiers of one property in the order in which they act and feeds each one's result
 * to the next. The list owns its entries: AddModifier takes a modifier over, RemoveModifier hands
 * it back to the caller, and the delete methods destroy it. Gaining or losing entries is reported
 * to the owner property through EvaluationChanged, provided an owner has been set. Load builds the
 * list from XML and adds a modifier only after it has been created, read and prepared.
 */
#include "fxbase/property/PropertyModifierManager.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/SaveContext.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyModifier.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::FXBase {

static const char* const kPropertyModifierManagerSource = "Property\\PropertyModifierManager";

PropertyModifierManager::~PropertyModifierManager()
{
    // The owner is forgotten first, since this manager is embedded in it and the owner is already
    // being destroyed. Otherwise DeleteAllModifiers would call back into it through CountChanged.
    m_ownerProperty = nullptr;
    DeleteAllModifiers();
}

void PropertyModifierManager::DeleteAllModifiers()
{
    // Noted before the list is emptied, so that clearing an already empty list does not notify the
    // owner.
    const bool had = !m_modifiers.empty();
    Core::DeleteOwned(m_modifiers);
    m_modifiers.clear();
    if (had) CountChanged();
}

void PropertyModifierManager::CountChanged() const
{
    if (m_ownerProperty) m_ownerProperty->EvaluationChanged();
}

void PropertyModifierManager::Accept(TreeNodeIterator* iterator)
{
    if (!iterator) {
        TESS_LOG(2, kPropertyModifierManagerSource, "iterator != 0") << "invalid iterator";
        return;
    }
    iterator->Visit(this);
    for (PropertyModifier* modifier : m_modifiers) modifier->Accept(iterator);
}

PropertyModifier* PropertyModifierManager::GetModifier(int32_t index) const
{
    if (index < 0 || index >= GetNumModifiers()) {
        TESS_LOG(2, kPropertyModifierManagerSource, "index < GetNumModifiers()") << "index out of bounds";
        return nullptr;
    }
    return m_modifiers[size_t(index)];
}

bool PropertyModifierManager::AddModifier(PropertyModifier* modifier)
{
    if (!modifier) {
        TESS_LOG(2, kPropertyModifierManagerSource, "false") << "invalid modifier";
        return false;
    }
    m_modifiers.push_back(modifier);
    modifier->SetOwnerManager(this);
    CountChanged();
    return true;
}

bool PropertyModifierManager::RemoveModifier(PropertyModifier* modifier)
{
    // AddModifier refuses null, so searching for null finds nothing and returns false.
    auto at = std::find(m_modifiers.begin(), m_modifiers.end(), modifier);
    if (at == m_modifiers.end()) return false;
    m_modifiers.erase(at);
    modifier->SetOwnerManager(nullptr);
    CountChanged();
    return true;
}

bool PropertyModifierManager::RemoveAndDeleteModifier(PropertyModifier* modifier)
{
    // A modifier that is not in this list is not deleted and stays with the caller.
    if (!RemoveModifier(modifier)) return false;
    delete modifier;
    return true;
}

bool PropertyModifierManager::MoveModifier(PropertyModifier* modifier, PropertyModifier* target, bool before)
{
    if (!modifier || !target) {
        TESS_LOG(2, kPropertyModifierManagerSource, "false") << "invalid param";
        return false;
    }
    // The order is rebuilt in a second list: the moved entry is left out at its old place and
    // inserted next to the target. With A, B, C, moving A after C gives B, C, A.
    std::vector<PropertyModifier*> order;
    for (PropertyModifier* m : m_modifiers) {
        if (m == modifier) continue;
        if (m == target && before) order.push_back(modifier);
        order.push_back(m);
        if (m == target && !before) order.push_back(modifier);
    }
    m_modifiers.swap(order);
    return true;
}

float PropertyModifierManager::ApplyModifiers(UpdateContext& context, float value) const
{
    // Channel masks are not consulted here. PropertyNumber::Modify runs its own loop over the
    // modifiers because it has to test HasChannel for each.
    for (PropertyModifier* modifier : m_modifiers) value = modifier->Modify(context, value);
    return value;
}

bool PropertyModifierManager::Save(SaveContext* context) const
{
    Core::Stream* stream = GetSaveStream(context, kPropertyModifierManagerSource);
    if (!stream) return false;
    stream->Printf("\t\t\t\t\t\t<PropertyModifierManager>\n");
    for (const PropertyModifier* modifier : m_modifiers) {
        // The first failure ends the save before the closing tag is written.
        if (!modifier->Save(context)) {
            TESS_LOG(2, kPropertyModifierManagerSource, "false") << "unable to save propertyModifier";
            return false;
        }
    }
    stream->Printf("\t\t\t\t\t\t</PropertyModifierManager>\n");
    return true;
}

bool PropertyModifierManager::Load(LoadContext* context)
{
    Core::XmlNode* element = GetLoadElement(context, kPropertyModifierManagerSource);
    if (!element) return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < LoadContext::GetNumChildren(element); ++i) {
        Core::XmlNode* child = LoadContext::GetChild(element, i);
        if (!child) {
            TESS_LOG(2, kPropertyModifierManagerSource, "false") << "invalid childNode";
            ok = false;
            break;
        }
        if (!LoadContext::IsNamed(child, "PropertyModifier")) continue;
        context->SetCurrentNode(child);
        // Until AddModifier takes it, the new modifier belongs to this loop, so the failure
        // branches after creation delete it. Modifiers added in earlier rounds remain in the list
        // when a later one fails.
        PropertyModifier* modifier = context->CreatePropertyModifierFromCurrentNode();
        if (!modifier) {
            TESS_LOG(2, kPropertyModifierManagerSource, "false") << "unable to create propertyModifier";
            ok = false;
        } else if (!modifier->Load(context)) {
            TESS_LOG(2, kPropertyModifierManagerSource, "false") << "unable to load propertyModifier";
            delete modifier;
            ok = false;
        } else if (!modifier->Prepare()) {
            TESS_LOG(2, kPropertyModifierManagerSource, "false") << "unable to create propertyModifier";
            delete modifier;
            ok = false;
        } else {
            AddModifier(modifier);
        }
    }
    // Both success and failure inside the loop come through here, so the caller gets the context
    // back on the element it passed.
    context->SetCurrentNode(element);
    return ok;
}

} // namespace Tessarine::FXBase
