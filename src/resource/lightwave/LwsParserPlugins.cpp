// Plug-in sections and node-graph blocks of LightWave scenes: servers,
// followers, springs, point caches, morph mixers, spline deformers and the
// connections that bind server envelopes to deformer inputs.

#include "core/math/Keyframe.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MDDNode.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "resource/lightwave/LwsParser.h"
#include "resource/lightwave/LwsText.h"

#include <algorithm>
#include <cstdlib>

namespace Tessarine::TessarineResource {

namespace {

constexpr const char* kLwsParserPluginsSource = "LightWave\\LwsParser";
using namespace LwsText;

// Splitting a quoted string at spaces leaves the opening quote on its first word, as in "Channels,
// so it must go before the word is compared with a bare keyword. A closing quote is left in place.
std::string DropLeadingQuote(const std::string& text) { return !text.empty() && text[0] == '"' ? text.substr(1) : text; }

// The text of the line from five characters after where "Name" begins.
bool NameAfter(const std::string& line, std::string& name)
{
    const size_t at = line.find("Name");
    if (at == std::string::npos) return false;
    // Five is the four letters of the keyword plus one separator. Quotes stay in the result, so
    // Name "Wave" yields "Wave" with both quotes, the form ParseConnections compares against. A
    // line that stops at the keyword gives an empty name and still counts as found.
    name = at + 5 < line.size() ? line.substr(at + 5) : std::string();
    return true;
}

// A copy of the server's track that the node owns: the servers go with the
// parser, the node stays.
void CopyTrack(const Core::Envelope& from, Core::Envelope* to)
{
    // ParseConnections passes the result of FindEnvelope straight in, so a null target is simply
    // ignored.
    if (!to) return;
    to->SetDefaultValue(from.GetDefaultValue());
    to->SetTrack(from.GetTrack() ? from.GetTrack()->Clone() : nullptr, 0);
}

} // namespace

// Makes a node for a plug-in and ties it to the object parsed last. Returns null when there is no
// object yet or the handler makes no node of that type, and callers have to cope with both.
LwsItem* LwsParser::AddPluginNode(uint32_t typeId, LwsItemKind kind, const char* suffix, bool,
                                  BaseObjectLoaderHandler* handler)
{
    LwsItem* object = m_objects.empty() ? nullptr : m_objects.back();
    if (!object) return nullptr;
    Scenegraph::Node* node = handler->CreateSceneNode(typeId);
    if (!node) return nullptr;
    LwsItem* item = AddItem(node, kind);
    // The parent is recorded as id text, not as a node link made here.
    item->m_parentIdText = object->m_itemIdText;
    node->SetName((object->m_node->GetName() + suffix).c_str());
    return item;
}

// Reads the head of a server block. A scalar or vector server is only created and named here; its
// values come later, when ParseParameterValue fills the server at the back of the list that
// m_target selects. A spline deformer is read to the end of its section at once.
void LwsParser::ParseServer(const std::vector<std::string>& tokens, BaseObjectLoaderHandler* handler)
{
    const std::string& kind = TokenAt(tokens, 1);
    if (kind == "\"Scalar\"" || kind == "\"Vector\"") {
        std::string name;
        if (kind == "\"Scalar\"") {
            m_scalarServers.push_back(std::make_unique<LwsScalarServer>());
            m_target = Target::ScalarServer;
        } else {
            m_vectorServers.push_back(std::make_unique<LwsVectorServer>());
            m_target = Target::VectorServer;
        }
        std::string line;
        // The name is looked for only on the third line after the head; the first two are read and
        // dropped. A server without a name there stays in the list unnamed.
        for (int i = 0; i < 3; ++i) ReadLine(line);
        if (NameAfter(line, name)) {
            if (kind == "\"Scalar\"")
                m_scalarServers.back()->m_name = name;
            else
                m_vectorServers.back()->m_name = name;
        }
        return;
    }
    if (kind != "\"DP_SplineDeform\"" || m_objects.empty()) return;
    LwsItem* item = AddPluginNode(kLwsSplineDeformerTypeId, LwsItemKind::SplineDeformer, ": Spline Deformer", true,
                                  handler);
    TESS_GUARD_VOID(item, Error, kLwsParserPluginsSource, "splineDeformerNode", "no spline deformer node class");
    m_splineDeformers.push_back(item);
    ReadSplineDeformer(item);
}

// Reads a deformer section token by token. Up to the last entry, row counts lines after the Data
// line: row 2 holds the entry count and from row 3 on each entry takes seven rows. Braces and the
// Name keyword are checked on every token, whatever the phase.
void LwsParser::ReadSplineDeformer(LwsItem* deformer)
{
    int32_t depth = 0;
    bool data = false;
    bool entriesDone = false;
    int32_t entryCount = 0;
    int32_t row = 0;
    // One entry is reused for all control points, so a value that a short row leaves out keeps
    // what the entry before it had.
    LwsSplineEntry entry;
    std::string line;
    while (ReadLine(line)) {
        const std::vector<std::string> tokens = SplitSpaces(line);
        // The Data line itself is not counted, because data is set only further down, while its
        // tokens are being walked. The line after it is row 1.
        if (data) ++row;
        bool sectionEnds = false;
        bool appended = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            if (!entriesDone && data) {
                if (row < 3) {
                    if (row == 2 && entryCount == 0) entryCount = std::max(0, ParseDecimal(t));
                } else {
                    // Row 3 is row 0 of entry 0. Row 11 gives (11 - 3) / 7 = 1 and (11 - 3) % 7 =
                    // 1, so it holds the three values of the second entry. Rows 2 to 5 of an entry
                    // are passed over.
                    const int32_t e = (row - 3) / 7;
                    const int32_t r = (row - 3) % 7;
                    if (e < entryCount) {
                        if (r == 0 && i == 0) entry.m_splineItemId = ParseDecimal(t);
                        if (r == 1 && i < 3) entry.m_values[i] = ToFloat(t);
                        // One control point per entry, however many tokens
                        // its last row holds.
                        if (r == 6 && !appended) {
                            deformer->m_splineEntries.push_back(entry);
                            appended = true;
                            if (e + 1 == entryCount) {
                                entriesDone = true;
                                // Clearing data stops the count per line. From here row restarts
                                // at 0 and counts tokens instead.
                                data = false;
                                row = 0;
                            }
                        }
                    }
                }
            } else if (entriesDone) {
                ++row;
                if (row == 1) {
                    const int32_t mode = ParseDecimal(t);
                    // Only modes 0, 1 and 2 are taken; with any other number the item keeps the
                    // mode it had, 0 by default.
                    if (mode >= 0 && mode <= 2)
                        deformer->m_lengthMode = mode;
                    else
                        TESS_LOG(Core::LogLevel::Warning, kLwsParserPluginsSource, "") << "Bad deformation length mode";
                }
            }
            if (t == "{") {
                ++depth;
            } else if (t == "Name") {
                // This replaces the name AddPluginNode made up. It keeps its quotes, and
                // ParseConnections finds the deformer by exactly this text.
                std::string name;
                if (NameAfter(line, name)) deformer->m_node->SetName(name.c_str());
            } else if (t == "}") {
                // The section is over when the brace that closes depth 1 arrives. The return waits
                // until the rest of the line has been walked.
                if (depth-- == 1) sectionEnds = true;
            }
            if (i == 1 && t == "Data") data = true;
        }
        if (sectionEnds) return;
    }
}

// Reads a follower block by position: one line for the followed item, one for channels, one for
// options, nine for the channel scales and offsets, and one that ends the plug-in. Every line is
// consumed even when its content is not recognised, because skipping one would shift all those
// after it.
void LwsParser::ReadFollower(LwsItem* item)
{
    std::string line;
    ReadLine(line);
    std::vector<std::string> tokens = SplitSpaces(line);
    if (const int32_t id = ParseDecimal(DropLeadingQuote(TokenAt(tokens, 0))); id != 0) item->m_followId = uint32_t(id);
    item->m_hasFollowData = true;
    LwsFollowData& follow = item->m_follow;

    ReadLine(line);
    tokens = SplitSpaces(line);
    if (DropLeadingQuote(TokenAt(tokens, 0)) == "Channels") {
        const uint32_t mask = uint32_t(ParseDecimal(TokenAt(tokens, 1)));
        // Bit k - 1 of the mask tells whether channel k - 1 is driven, and its source stands in
        // token k + 1. With mask 5, channels 0 and 2 take tokens 2 and 4 while channel 1 becomes
        // -1. Channels whose token is missing keep their default of -1.
        for (size_t k = 1; k <= 9 && 1 + k < tokens.size(); ++k)
            follow.m_channels[k - 1] = (mask >> (k - 1)) & 1u ? ParseDecimal(tokens[1 + k]) : -1;
    }

    ReadLine(line);
    tokens = SplitSpaces(line);
    for (std::string& token : tokens) token = DropLeadingQuote(token);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "TimeSlip" && i + 1 < tokens.size())
            follow.m_timeSlip = ToFloat(tokens[++i]);
        else if ((tokens[i] == "Randomize" || tokens[i] == "PathSlip") && i + 1 < tokens.size())
            ++i;
    }

    for (int channel = 0; channel < 9; ++channel) {
        ReadLine(line);
        tokens = SplitSpaces(line);
        size_t i = 0;
        if (DropLeadingQuote(TokenAt(tokens, 0)) == "Scale") {
            follow.m_scales[channel] = ToFloat(TokenAt(tokens, 1));
            // With the tokens Scale, 2, Add and 0.5 the channel gets scale 2, and Add is then
            // looked for at token 2, giving offset 0.5. What is absent keeps scale 1 and offset 0.
            i = 2;
        }
        if (TokenAt(tokens, i) == "Add") follow.m_offsets[channel] = ToFloat(TokenAt(tokens, i + 1));
    }

    ReadLine(line); // the plug-in's end
    // The line after the block is only peeked at. If it disables the plug-in it is consumed and
    // the followed id goes back to 0, while the follow data stays; otherwise the stream is set
    // back so that the main parser sees the line.
    const uint64_t position = m_stream->Tell();
    ReadLine(line);
    if (line == "PluginEnabled 0")
        item->m_followId = 0;
    else
        m_stream->Seek(int64_t(position), 0);
}

// Sorts plug-ins by handler class in token 1 and by name in token 3. Motion handlers write into
// the last item of whatever kind, while the morph mixer and the point cache get a node of their
// own under the last object. Some cases also set m_target, which decides where blocks read later
// belong.
void LwsParser::ParsePlugin(const std::vector<std::string>& tokens, BaseObjectLoaderHandler* handler)
{
    const std::string& kind = TokenAt(tokens, 1);
    const std::string& name = TokenAt(tokens, 3);
    LwsItem* last = LastItem();
    if (kind == "ItemMotionHandler") {
        if (!last) return;
        if (name == "LW_Follower") {
            m_target = Target::Follower;
            ReadFollower(last);
        } else if (name == "w_spring") {
            std::string line;
            // Nine lines are skipped before the three spring ids. An empty line leaves its id at
            // 0.
            for (int i = 0; i < 9; ++i) ReadLine(line);
            for (uint32_t& spring : last->m_springIds) {
                ReadLine(line);
                if (!line.empty()) spring = uint32_t(ParseDecimal(line));
            }
        }
        return;
    }
    if (kind != "DisplacementHandler") return;
    if (name == "SG_Fertilizer" || name == "SG_Fertilizer2") {
        m_target = Target::Fertilizer;
    } else if (name == "LW_MorphMixer") {
        if (m_objects.empty()) return;
        LwsItem* item = AddPluginNode(kLwsMorphNodeTypeId, LwsItemKind::Morph, ": Morph Controller", false, handler);
        if (item)
            m_morphNodes.push_back(item);
        else
            TESS_LOG(Core::LogLevel::Warning, kLwsParserPluginsSource, "morphNode") << "no morph node class: morph mixer skipped";
        m_target = Target::MorphMixer;
        m_channelCount = 1;
    } else if (name == "MD_Plug") {
        if (m_objects.empty()) return;
        LwsItem* item = AddPluginNode(MDDNode::kTypeId, LwsItemKind::PointCache, ": MDD Displacement", false, handler);
        auto* node = item ? static_cast<MDDNode*>(item->m_node) : nullptr;
        if (item) m_mddNodes.push_back(item);
        // The block is read even when no node could be made, so its lines are consumed and do not
        // reach the main parser. The playback track is built afterwards, when the offset, the
        // speed and the cache file have been read.
        ReadPointCache(item, node, handler);
        if (node) node->BuildPlaybackTimeTrack();
    }
}

// Walks the block up to EndPlugin or the end of the stream. Parameters are told apart by order
// alone: the first VariantParameter is the playback offset, the second the playback speed, and
// later ones have no target. Lines pile up in collected until a closing brace hands them to
// ParseEnvelope.
void LwsParser::ReadPointCache(LwsItem*, MDDNode* node, BaseObjectLoaderHandler* handler)
{
    int32_t variant = 0;
    bool collecting = false;
    bool fileNameMode = false;
    bool end = false;
    std::vector<std::string> collected;
    auto variantTarget = [&]() -> Core::Envelope* {
        if (!node) return nullptr;
        if (variant == 1) return &node->m_playbackOffset;
        if (variant == 2) return &node->m_playbackSpeed;
        return nullptr;
    };
    while (!end && !m_stream->IsEndOfStream()) {
        SkipSpaces(m_stream);
        std::string line;
        m_stream->ReadLine(line, false);
        if (line.empty()) continue;
        if (line[0] == '}') {
            if (collecting) {
                Core::Envelope* target = variantTarget();
                // An envelope without a target, from a later parameter or when there is no node,
                // is parsed into a throwaway and dropped.
                Scenegraph::Envelope scratch;
                ParseEnvelope(target ? target : &scratch, collected, 0, handler);
            }
            collecting = false;
            fileNameMode = false;
        }
        // This is what the line adds to collected. Keywords whose value stands on the next line
        // overwrite it with that value, so the value is stored in place of the keyword.
        std::string appended = line;
        for (const std::string& token : SplitSpaces(line)) {
            if (fileNameMode) {
                std::string name = TrimRight(token);
                name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
                // Erasing one character at a time shrinks a run of any length to a single
                // separator, so a///b ends as a/b. The next line does the same for backslashes.
                for (size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
                for (size_t at; (at = name.find("\\\\")) != std::string::npos;) name.erase(at, 1);
                MDDFile* file = FindMDD(name, handler);
                if (!file) continue;
                // The node is given the file before the duplicate check. Releasing a repeated
                // reference below still leaves the one the scene holds.
                if (node) handler->SetSceneNodeMDD(node, file);
                // The scene holds each cache once, from the moment it loads.
                if (std::find(m_mddFiles.begin(), m_mddFiles.end(), file) == m_mddFiles.end()) {
                    m_mddFiles.push_back(file);
                    m_scene->m_mddFiles.push_back(file);
                } else {
                    handler->ReleaseMDD(file);
                }
            } else if (token == "VariantParameter") {
                ++variant;
                collected.clear();
            } else if (token == "ParameterValue") {
                collected.clear();
                SkipSpaces(m_stream);
                m_stream->ReadLine(appended, false);
                if (Core::Envelope* target = variantTarget()) target->SetDefaultValue(ToFloat(appended));
            } else if (token == "Envelope") {
                // The list is emptied before this line is added at the bottom of the loop, so
                // collected starts with the line that opens the envelope.
                collected.clear();
                collecting = true;
            } else if (token == "EndPlugin") {
                collecting = false;
                end = true;
            } else if (Core::CompareNoCase(token, "filename") == 0) {
                fileNameMode = true;
            } else if (token == "Flags") {
                SkipSpaces(m_stream);
                m_stream->ReadLine(appended, false);
                if (node) node->m_pluginFlags = ParseDecimal(appended) != 0 ? 1 : 0;
            }
        }
        collected.push_back(appended);
    }
}

// Fills the server that ParseServer opened last. Returns false, touching nothing, when m_target
// names no server or there are no lines.
bool LwsParser::ParseParameterValue(const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler)
{
    const bool vector = m_target == Target::VectorServer && !m_vectorServers.empty();
    const bool scalar = m_target == Target::ScalarServer && !m_scalarServers.empty();
    if ((!vector && !scalar) || lines.empty()) return false;
    const std::vector<std::string> first = SplitSpaces(lines[0]);
    if (vector) {
        LwsVectorServer& server = *m_vectorServers.back();
        // The first line holds the constant values: 1 2 3 gives X 1, Y 2 and Z 3, and components
        // without a token keep their default.
        for (size_t i = 0; i < 3 && i < first.size(); ++i) server.m_envelopes[i].SetDefaultValue(ToFloat(first[i]));
        size_t next = 0;
        // Envelopes are matched to components by order, the first to X, the second to Y and the
        // third to Z; further ones are ignored.
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == "{ Envelope" && next < 3) ParseEnvelope(&server.m_envelopes[next++], lines, i, handler);
    } else {
        LwsScalarServer& server = *m_scalarServers.back();
        server.m_envelope.SetDefaultValue(ToFloat(TokenAt(first, 0)));
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == "{ Envelope") ParseEnvelope(&server.m_envelope, lines, i, handler);
    }
    // The server is complete, so a later value block must not write into it again.
    m_target = Target::Done;
    return true;
}

// Each connection is spread over three lines, and the InputNodeName line completes it with the
// node and input names remembered from the lines before. Those two must therefore come first. The
// deformers and servers must be parsed already, since names with no match are passed over without
// a message.
void LwsParser::ParseConnections(const std::vector<std::string>& lines)
{
    std::string nodeName, inputName, inputNodeName;
    auto from = [](const std::string& line, size_t at) { return at < line.size() ? line.substr(at) : std::string(); };
    for (const std::string& line : lines) {
        if (Core::CompareNoCaseN(line, "NodeName", 8) == 0) {
            nodeName = from(line, 9);
        } else if (Core::CompareNoCaseN(line, "InputName", 9) == 0) {
            inputName = from(line, 10);
        } else if (Core::CompareNoCaseN(line, "InputNodeName", 13) == 0) {
            inputNodeName = from(line, 14);
            // The search starts at m_itemStart, here and for the servers, so entries before those
            // positions are not matched even if they share the name.
            for (size_t n = m_itemStart.nodes; n < m_nodeList.size(); ++n) {
                LwsItem* deformer = m_nodeList[n];
                if (deformer->m_kind != LwsItemKind::SplineDeformer || deformer->m_node->GetName() != nodeName)
                    continue;
                Scenegraph::Node* node = deformer->m_node;
                for (size_t s = m_itemStart.scalars; s < m_scalarServers.size(); ++s) {
                    const LwsScalarServer& server = *m_scalarServers[s];
                    if (server.m_name != inputNodeName) continue;
                    // The quotes are part of the comparison but not of the envelope's name: substr
                    // turns the 14 characters of "Shift Offset" with quotes into the 12 without.
                    if (inputName == "\"Shift Offset\"" || inputName == "\"Shift Scale\"")
                        CopyTrack(server.m_envelope, node->FindEnvelope(inputName.substr(1, inputName.size() - 2).c_str()));
                }
                // A vector server feeds three separate envelopes, one for each component. There is
                // no early exit, so if several servers share the name, the last one wins.
                for (size_t v = m_itemStart.vectors; v < m_vectorServers.size(); ++v) {
                    const LwsVectorServer& server = *m_vectorServers[v];
                    if (server.m_name != inputNodeName || inputName != "\"Delta\"") continue;
                    CopyTrack(server.m_envelopes[0], node->FindEnvelope("Delta X"));
                    CopyTrack(server.m_envelopes[1], node->FindEnvelope("Delta Y"));
                    CopyTrack(server.m_envelopes[2], node->FindEnvelope("Delta Z"));
                }
            }
        }
    }
}

// Adds a weight envelope to the morph node created last. The first line of the block is the
// target's name, with or without quotes.
void LwsParser::ParseKeyedMorph(const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler)
{
    LwsItem* morph = m_morphNodes.empty() ? nullptr : m_morphNodes.back();
    if (!morph || lines.empty()) return;
    std::string name = lines[0];
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "}") continue;
        for (const std::string& token : SplitSpaces(lines[i])) {
            if (token != "Envelope") continue;
            Core::Envelope* weight = handler->AddSceneMorphTarget(morph->m_node, name);
            if (!weight) continue;
            auto& targets = morph->m_morphTargets;
            // The target is listed once by name, even when the block holds more than one envelope.
            if (std::none_of(targets.begin(), targets.end(), [&](const auto& t) { return t.first == name; }))
                targets.emplace_back(name, static_cast<Scenegraph::Envelope*>(weight));
            ParseEnvelope(weight, lines, i + 1, handler);
        }
    }
}

} // namespace Tessarine::TessarineResource
