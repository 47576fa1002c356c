#pragma once
// The base of the cloner node types ("Cloner", "Random Cloner", "Clone To
// Mesh" and the others of group "Cloning"): a transform of its own (from
// FwdBaseNode), the cloning colour and the entries of the "Node Spawn
// Mode" drop-down their rows share. The derived type embeds its run-time
// cloner and binds it (BindSceneNode);
// its properties' "Effectors" links reach the run-time node's input of the
// same name.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The entries of "Node Spawn Mode".
inline constexpr PropertyChoice kSpawnModes[] = {{0, "All"}, {1, "Iterate"}, {2, "Random"}};

class FwdClonerBaseNode : public FwdBaseNode {
public:
    static constexpr int32_t kClonerColour = 0x7DAA78;

    // Unlike FwdBaseNode, the node is named with the display name.
    explicit FwdClonerBaseNode(const char* displayName);
    ~FwdClonerBaseNode() override;
};

} // namespace Tessarine::FwdFX
