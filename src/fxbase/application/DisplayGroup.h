#pragma once
// A named, showable group of a layer's nodes; nodes name it by its key
// (0 means none).

#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class SaveContext;

class DisplayGroup : public TreeNode {
public:
    DisplayGroup() = default;
    virtual ~DisplayGroup() = default;

    int GetTreeNodeType() const override { return TREENODE_DISPLAYGROUP; }
    void Accept(TreeNodeIterator* iterator) override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    int32_t GetKey() const { return m_key; }
    void SetKey(int32_t key) { m_key = key; }

    // Writes the <DisplayGroup> element.
    bool Save(SaveContext* context) const;

private:
    std::string m_name;
    bool m_visible = true;
    int32_t m_key = 0;
};

} // namespace Tessarine::FXBase
