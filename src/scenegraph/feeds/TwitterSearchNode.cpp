/*
 * Runs a text search through a client and shows its results in turn as the node's text. A new
 * query starts a search at once and copies the results into the node, so later frames never go
 * back to the client for them. Each evaluation then picks one copied result from local time, and
 * GetText returns that last pick.
 */
#include "scenegraph/feeds/TwitterSearchNode.h"

#include "core/system/TwitterHandler.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_twitterSearchNodeListed =
        ListParameterTable("TwitterSearchNode", kTwitterSearchNodeParameters);

} // namespace

TwitterSearchNode::TwitterSearchNode() { NameParameters(*this, kTwitterSearchNodeParameters); }

TwitterSearchNode::~TwitterSearchNode()
{
    if (m_handler)
        m_handler->Release();
}

void TwitterSearchNode::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    BaseNode::EvaluateEnvelopes(context, time, flag);
    SelectResult();
}

const char16_t* TwitterSearchNode::GetText() { return m_text.c_str(); }

void TwitterSearchNode::SetQuery(const std::string& query)
{
    if (query == m_searchText)
        return;
    m_searchText = query;
    RunSearch();
}

void TwitterSearchNode::AcquireHandler()
{
    if (m_handler)
        return;
    // The shared client gains a reference for this node, because the destructor calls Release
    // whichever branch supplied the handler.
    if (Core::TwitterHandler* shared = Core::TwitterHandler::GetInstance()) {
        shared->AddRef();
        m_handler = shared;
    } else {
        m_handler = new Core::TwitterHandler;
        m_handler->Initialise();
    }
}

void TwitterSearchNode::RunSearch()
{
    m_results.clear();
    m_text.clear();
    AcquireHandler();
    if (!m_handler || m_searchText.empty())
        return;
    m_handler->Search(m_searchText);
    for (int32_t i = 0; i < m_handler->GetResultCount(); ++i) {
        const Core::TwitterHandler::Result& source = m_handler->GetResult(i);
        Result result;
        WidenBytes(source.strings[1], result.text);
        WidenBytes(source.strings[5], result.detail);
        m_results.push_back(std::move(result));
    }
}

void TwitterSearchNode::SelectResult()
{
    if (m_results.empty())
        return;
    const double rate = double(std::max(m_textChangeRate.GetValue(), 0.0001f));
    // At rate 2, local time 7 gives 3.5 steps, cut to 3, which among three results wraps to index
    // 0. Negative time stays on the first result, and the upper bound keeps the value within 64
    // unsigned bits.
    const double steps = std::min(std::max(double(m_localTime) / rate, 0.0), 1.8e19);
    const size_t k = size_t(uint64_t(steps) % uint64_t(m_results.size()));
    if (m_text != m_results[k].text)
        m_text = m_results[k].text;
}

} // namespace Tessarine::Scenegraph
