#pragma once
// A named, showable group of a layer's nodes; nodes name it by its key
// (0 means none). Keys are unique in the process: each new group takes the
// next one, and a key read from a document is never handed out again.

#include "fxbase/application/Time.h"
#include "fxbase/application/TreeNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class SaveContext;

class DisplayGroup : public TreeNode {
public:
    DisplayGroup();
    virtual ~DisplayGroup() = default;

    int GetTreeNodeType() const override { return TREENODE_DISPLAYGROUP; }
    void Accept(TreeNodeIterator* iterator) override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // Answers the new visibility.
    bool ToggleVisible();
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    int32_t GetKey() const { return m_key; }
    // Moves the process's next key past this one.
    void SetKey(int32_t key);
    // The group's segments; not written to the document.
    Time& GetTime() { return m_time; }

    // Writes the <DisplayGroup> element.
    bool Save(SaveContext* context) const;

private:
    std::string m_name;
    Time m_time;
    bool m_visible = true;
    int32_t m_flags = 0;
    int32_t m_key;

    static int32_t s_nextKey;
};

} // namespace Tessarine::FXBase
