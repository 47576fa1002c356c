#pragma once
// Small helpers the filter nodes' ProcessImage and GetEnvelopes share.

#include "d3d11/RenderTarget.h"
#include "scenegraph/BaseNode.h"

#include <cstdint>
#include <initializer_list>

namespace Tessarine::Fwd::VideoFilterSupport {

// The target's texture; null for none.
inline D3D11::Texture* TextureOf(D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; }

// Appends the envelopes to the list; their count.
inline int32_t ListEnvelopes(Scenegraph::EnvelopeList& out, std::initializer_list<Scenegraph::Envelope*> envelopes)
{
    for (Scenegraph::Envelope* e : envelopes) out.PushBack(e);
    return int32_t(envelopes.size());
}

} // namespace Tessarine::Fwd::VideoFilterSupport
