#pragma once
// "Comment": a note in the node graph with no effect on the output. Its box
// grows with its text.

#include "fxbase/effect/Effect.h"

#include <string>

namespace Tessarine::FXBase {

class CommentNode : public Effect {
public:
    static constexpr int32_t kNodeShape = 16;

    CommentNode();

    std::string GetDescription() const override { return m_comment; }
    // Sizes the graph rectangle to the text, keeping its left and top.
    int OnPropertyChanged(Property* property) override;

    // Width max(60, 10 + 8 x longest line), height max(22, 21 x lines); a
    // line that ends in a line feed counts that character too.
    static void MeasureText(const std::string& text, int32_t& width, int32_t& height);

    std::string m_comment;
};

} // namespace Tessarine::FXBase
