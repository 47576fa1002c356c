#pragma once
// The base of the cloner node types ("Cloner", "Random Cloner", "Clone To
// Mesh" and the others of group "Cloning"): a transform of its own (from
// FwdBaseNode), the cloning colour, and what every cloner type answers
// alike: the "Node Spawn Mode" drop-down (0 "All", 1 "Iterate",
// 2 "Random"), checkbox switches and the "Shader" resource type. The
// derived type embeds its run-time cloner and binds it (BindSceneNode);
// its properties' "Effectors" links reach the run-time node's input of the
// same name.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

class FwdClonerBaseNode : public FwdBaseNode {
public:
    static constexpr int32_t kClonerColour = 0x7DAA78;

    // Unlike FwdBaseNode, the node is named with the display name.
    explicit FwdClonerBaseNode(const char* displayName);
    ~FwdClonerBaseNode() override;

    // The spawn-mode drop-down, the checkboxes named by AddCheckboxProperty,
    // the extra answers of AddPropertyAnswer, then the base's.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    // 0 "All", 1 "Iterate", 2 "Random".
    static const std::vector<PropertyChoice>& SpawnModeChoices();

protected:
    // "Node Spawn Mode" in the group with its default text.
    void AddSpawnModeProperty(const char* group, const char* defaultText, int32_t* member);
    // An integer property answered as a checkbox.
    void AddCheckboxProperty(const char* group, const char* name, const char* defaultText, int32_t* member);
    // A property answered from a table row of the derived type (drop-down
    // lists, resource types).
    void AddPropertyAnswer(PropertyAnswer answer);

private:
    std::vector<PropertyAnswer> m_answers;
};

} // namespace Tessarine::FwdFX
