#pragma once
// "Table Modifier": maps its input through a table of ranges (in start, in
// end, out start, out end). The author edits the table as a list of
// properties "Entry 0", "Entry 1", ... in the group "Table"; "Num Table
// Entries" decides how many of them are shown, saved and used. Entries are
// kept while the node lives, so lowering the count and raising it again
// brings the old values back.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/modifiers/TableModifierNode.h"

#include <memory>
#include <vector>

namespace Tessarine::FXBase {

class PropertyGroup;
class PropertyNumber;

class TableModifierNode : public BuiltInNode<Scenegraph::TableModifierNode> {
public:
    static constexpr int32_t kNodeShape = 5;
    static constexpr int32_t kMaxEntries = 255;

    struct Entry {
        ~Entry();
        PropertyNumber* m_property = nullptr; // one reference held by the entry
        float m_values[4] = {0.0f, 10.0f, 0.0f, 10.0f}; // in start, in end, out start, out end
    };

    TableModifierNode();
    ~TableModifierNode() override;

    bool Activate() override { return EvaluateAndApply(); }
    void Update(UpdateContext& context) override;
    int OnPropertyChanged(Property* property) override;
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    int32_t GetNumEntries() const { return int32_t(m_entries.size()); }
    const Entry& GetEntry(int32_t index) const { return *m_entries[size_t(index)]; }

    float m_currentValue = 0.0f;
    int m_operation = 0;
    int m_numTableEntries = 0;

private:
    // Creates entries up to the count and makes the first count of them the
    // content of the group "Table".
    void RebuildEntries(int32_t count);
    // The number of entries in use: the count kept within the entries held.
    int32_t GetShownEntries() const;

    PropertyGroup* m_tableGroup = nullptr; // not owned (the manager holds it)
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace Tessarine::FXBase
