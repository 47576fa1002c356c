#pragma once
// The document side of one node parameter, as far as the document model
// drives it: its kind, channels, name and range, evaluation at a time into
// the member it is bound to, and copying values between properties. The
// property system proper (typed properties, keyframes, modifiers, text
// conversion) builds on this seam.

#include "core/system/RefCounter.h"
#include "fxbase/application/TreeNode.h"
#include "fxbase/property/PropertyDocumentData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

class PropertyGroup;

class Property : public Core::RefCounter, public TreeNode {
public:
    enum Kind { KIND_STRING = 0, KIND_NUMBER = 1, KIND_RESOURCE = 2 };

    Property() = default;
    ~Property() override = default;

    int GetTreeNodeType() const override { return TREENODE_PROPERTY; }
    void Accept(TreeNodeIterator* iterator) override;

    virtual int GetKind() const = 0;
    virtual int32_t GetNumChannels() const { return 1; }
    // Number properties whose channels are integers.
    virtual bool IsInteger() const { return false; }
    // Takes the value at the time; with apply, writes it into the bound member.
    virtual bool Evaluate(double time, bool apply) = 0;
    // Copies the value (and track) of a property of the same kind.
    virtual bool CopyValuesFrom(const Property& source) = 0;
    // Clears the state flag of the keyframe track, when there is one.
    virtual void ResetTrackState() {}
    // The value as document text and back (numbers: channels joined by
    // commas; resources: the id); the property kinds implement them.
    virtual bool FromText(const char* /*text*/) { return false; }
    virtual bool ToText(std::string& text) const
    {
        text.clear();
        return false;
    }
    // The text a node type created the property with.
    const std::string& GetDefaultText() const { return m_defaultText; }
    void SetDefaultText(const std::string& text) { m_defaultText = text; }
    // Flags, exposure, user range, record flag and keyframe track, as the
    // document carries them.
    PropertyDocumentData& GetDocumentData() { return m_documentData; }
    const PropertyDocumentData& GetDocumentData() const { return m_documentData; }

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Older names under which documents may still name the property.
    const std::vector<std::string>& GetAliases() const { return m_aliases; }
    void AddAlias(const std::string& alias) { m_aliases.push_back(alias); }
    bool HasAlias(const std::string& name) const;

    PropertyGroup* GetParentGroup() const { return m_parentGroup; }
    void SetParentGroup(PropertyGroup* group) { m_parentGroup = group; }

    bool HasOwnRange() const { return m_hasRange; }
    float GetRangeMin() const { return m_rangeMin; }
    float GetRangeMax() const { return m_rangeMax; }
    void SetRange(float minimum, float maximum)
    {
        m_hasRange = true;
        m_rangeMin = minimum;
        m_rangeMax = maximum;
    }

private:
    std::string m_name;
    std::vector<std::string> m_aliases;
    PropertyGroup* m_parentGroup = nullptr;
    bool m_hasRange = false;
    float m_rangeMin = 0.0f;
    float m_rangeMax = 0.0f;
    std::string m_defaultText;
    PropertyDocumentData m_documentData;
};

} // namespace Tessarine::FXBase
