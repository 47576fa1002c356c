#pragma once
// "Unloaded Effect": stands in for a node whose own type is not to be
// created (the node-bin reading). It keeps the class GUID, colour and
// properties of the element it was read from, has no run-time node, and
// writes the element back under the kept class GUID.

#include "fxbase/effect/Effect.h"

#include <cstdint>
#include <string>

namespace Tessarine::FXBase {

class DummyEffect : public Effect {
public:
    DummyEffect();
    ~DummyEffect() override = default;

    // The kept class GUID; made by its own class GUID, it stands for
    // nothing else and saves that.
    std::string GetSavedClassId() const override;
    int32_t GetColour() const override { return m_storedColour; }
    RuntimeNode* GetSceneNode() override { return nullptr; }

    void SetStoredClassId(const std::string& classId) { m_storedClassId = classId; }
    const std::string& GetStoredClassId() const { return m_storedClassId; }
    void SetStoredColour(int32_t colour) { m_storedColour = colour; }

private:
    std::string m_storedClassId;
    int32_t m_storedColour = 0x969696;
};

} // namespace Tessarine::FXBase
