#pragma once
// "Twitter Search Node": the results of a social-media search as text.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/feeds/TwitterSearchNode.h"

#include <string>

namespace Tessarine::FXBase {

class TwitterSearchNode : public StandardBuiltInNode<Scenegraph::TwitterSearchNode> {
public:
    TwitterSearchNode();

    bool Activate() override { return EvaluateAndApply(); }
    // The search term reaches the run-time node only here.
    int OnPropertyChanged(Property* property) override;
    void ApplyProperties(RuntimeNode* node) override;

    std::string m_searchTerm;
    float m_textChangeRate = 1.0f;
};

} // namespace Tessarine::FXBase
