#pragma once
// A text-string node that shows the results of a search of the process-wide
// search client, one at a time, stepping through them at "Text Change Rate"
// seconds of local time. A search runs whenever the query changes.

#include "scenegraph/Envelope.h"
#include "scenegraph/text/TextStringNode.h"
#include "scenegraph/Parameter.h"

#include <string>
#include <vector>

namespace Tessarine::Core {
class TwitterHandler;
}

namespace Tessarine::Scenegraph {

class TwitterSearchNode : public WithParameters<TwitterSearchNode, TextStringNode, BaseNode> {
public:
    struct Result {
        std::u16string text;   // the client's second string
        std::u16string detail; // its sixth
    };

    TwitterSearchNode();
    ~TwitterSearchNode() override;

    // The base's evaluation, then SelectResult.
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override;
    const char16_t* GetText() override;

    void SetQuery(const std::string& query);
    void RunSearch();
    void SelectResult();

    std::u16string m_text;
    std::string m_searchText;
    Envelope m_textChangeRate;
    std::vector<Result> m_results;
    Core::TwitterHandler* m_handler = nullptr;

private:
    void AcquireHandler();
};

using TwitterSearchNodeParameter = Parameter<TwitterSearchNode>;
inline constexpr TwitterSearchNodeParameter kTwitterSearchNodeParameters[] = {
        TwitterSearchNodeParameter{&TwitterSearchNode::m_textChangeRate, "Text Change Rate", "1"},
};
constexpr const auto& ParametersOf(const TwitterSearchNode*) { return kTwitterSearchNodeParameters; }

} // namespace Tessarine::Scenegraph
