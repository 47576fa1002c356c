#pragma once
// The step's respawn list as the tests of kernels that take free slots
// (events, collisions) set it: the given free slots (the rest none), their
// count word and a cleared offset word, in buffers the caller keeps; and
// nodes made in a test put in range with their envelopes at the defaults;
// a target emitter that records the emit lists it is handed.

#include "FwdTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <algorithm>
#include <array>
#include <vector>

namespace TessTest {

inline void SetRespawnFreeSlots(Tessarine::Fwd::ParticleGPUBufferSet& buffers, uint32_t capacity,
                                const std::vector<uint32_t>& slots,
                                std::vector<Tessarine::Core::Ref<Tessarine::D3D11::StructuredBuffer>>& owned)
{
    namespace D3D11 = Tessarine::D3D11;
    std::vector<uint32_t> list(capacity, 0xFFFFFFFFu);
    std::copy(slots.begin(), slots.begin() + std::min<size_t>(slots.size(), capacity), list.begin());
    owned.emplace_back(Tessarine::Fwd::ObjectCompute::Make(capacity, 4, list.data(), true));
    buffers.m_respawnList = owned.back().Get();
    const uint32_t zeros[4] = {};
    owned.emplace_back(Tessarine::Fwd::ObjectCompute::Make(4, 4, zeros, true));
    buffers.m_respawnOffsets = owned.back().Get();
    Tessarine::Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
    ASSERT_TRUE(count->Create(16, false, true));
    auto* word = static_cast<uint32_t*>(count->Lock());
    ASSERT_NE(word, nullptr);
    word[0] = uint32_t(slots.size());
    count->Unlock();
    buffers.m_respawnCount = count;
}

// In range for the whole run, every envelope at its default value.
inline void SettleRespawnTestNode(Tessarine::Scenegraph::BaseNode& node)
{
    node.SetEndTime(1000000);
    Tessarine::Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
}

// An event's target emitter (of the given material index) that keeps the
// (free slot, source) entries and the dispatch words it is handed instead
// of emitting; with fromList false it refuses emission from lists.
class ListTargetEmitter : public Tessarine::Fwd::ParticleGPUEmitterNode {
public:
    explicit ListTargetEmitter(uint32_t index, bool fromList = true) : m_fromList(fromList)
    {
        m_materialIndex = index;
        m_flags = 1;
    }
    void Emit(Tessarine::Fwd::RenderContext*, Tessarine::Fwd::ParticleGPUBufferSet*) override {}
    bool CanEmitFromParticles() override { return m_fromList; }
    void EmitFromParticles(Tessarine::Fwd::RenderContext*, Tessarine::Fwd::ParticleGPUBufferSet*,
                           Tessarine::D3D11::StructuredBuffer* list,
                           Tessarine::D3D11::DrawIndirectArgumentBuffer* arguments) override
    {
        ++m_calls;
        m_entries = ReadStructuredBuffer<std::array<uint32_t, 2>>(list);
        if (arguments) m_words = ReadStructuredBuffer<uint32_t>(arguments->GetTwin());
    }

    bool m_fromList;
    int m_calls = 0;
    std::vector<std::array<uint32_t, 2>> m_entries;
    std::vector<uint32_t> m_words;
};

} // namespace TessTest
