/*
 * Gives text sources their defaults: an opacity of 1, neutral in TextNode::GatherText's product,
 * and a widening that replaces the output's old contents.
 */
#include "scenegraph/text/TextStringNode.h"

namespace Tessarine::Scenegraph {

uint32_t TextStringNode::GetTypeId() const { return kTypeId; }

float TextStringNode::GetTextOpacity() { return 1.0f; }

void TextStringNode::WidenBytes(const std::string& narrow, std::u16string& out)
{
    out.clear();
    out.reserve(narrow.size());
    for (const char c : narrow)
        out.push_back(char16_t(int16_t(static_cast<signed char>(c))));
}

} // namespace Tessarine::Scenegraph
