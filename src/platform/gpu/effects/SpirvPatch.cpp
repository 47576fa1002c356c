/*
 * Rewrites SPIR-V modules in place, as word vectors, so that some operations get a defined result
 * for operands that would otherwise leave it undefined. One entry point expands signed remainders
 * and masks shift counts; the other keeps accesses to run-time arrays in buffers within their
 * length. Both work alike: a first scan checks the instruction lengths and gathers types, a later
 * one builds a new function section, and new ids come from the header's id bound. New types and
 * constants go between the old global section and the functions. False is returned only from the
 * first scan, before the words are touched.
 */
#include "platform/gpu/effects/SpirvPatch.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>

namespace Tessarine::Platform::Gpu {

namespace {

// The values are SPIR-V instruction numbers, compared directly with the low half of an
// instruction's first word.
enum Op : uint32_t {
    OpTypeBool = 20, OpTypeFloat = 22, OpTypeRuntimeArray = 29, OpTypeStruct = 30, OpTypePointer = 32,
    OpConstantNull = 46, OpFunctionParameter = 55, OpFunctionEnd = 56, OpVariable = 59, OpLoad = 61, OpStore = 62,
    OpAccessChain = 65, OpInBoundsAccessChain = 66, OpArrayLength = 68, OpDecorate = 71, OpSelect = 169,
    OpULessThan = 176, OpPhi = 245, OpLoopMerge = 246, OpSelectionMerge = 247, OpLabel = 248, OpBranch = 249,
    OpBranchConditional = 250,
    OpTypeInt = 21, OpTypeVector = 23, OpConstant = 43, OpConstantComposite = 44, OpFunction = 54,
    OpISub = 130, OpIMul = 132, OpSDiv = 135, OpSRem = 138, OpSMod = 139, OpShiftRightLogical = 194,
    OpShiftRightArithmetic = 195, OpShiftLeftLogical = 196, OpBitwiseAnd = 199,
};

// Appends one instruction. The word count in the high half includes the first word itself, so
// three operands give a count of 4.
void Emit(std::vector<uint32_t>& out, uint32_t op, std::initializer_list<uint32_t> operands)
{
    out.push_back(uint32_t(operands.size() + 1) << 16 | op);
    out.insert(out.end(), operands.begin(), operands.end());
}

} // namespace

// Replaces signed remainders by divide, multiply and subtract, and limits shift counts of 32-bit
// integers to 0 through 31. A module without functions is left as it is and counts as success.
bool PatchSpirvIntegerOps(std::vector<uint32_t>& words)
{
    // A SPIR-V module starts with a five-word header whose first word is the magic number;
    // instructions begin at word 5.
    if (words.size() < 5 || words[0] != 0x07230203u) return false;
    std::map<uint32_t, uint32_t> intWidth;                         // int type -> width
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> vectorOf;    // vector type -> (component, count)
    size_t firstFunction = 0;
    for (size_t i = 5; i < words.size();) {
        uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        // A zero length would keep the loop from advancing, and one past the end would read
        // outside the vector. The later walk relies on this check and does not repeat it.
        if (count == 0 || i + count > words.size()) return false;
        if (op == OpTypeInt && count >= 4) intWidth[words[i + 1]] = words[i + 2];
        if (op == OpTypeVector && count >= 4) vectorOf[words[i + 1]] = {words[i + 2], words[i + 3]};
        // Zero can mean "none found yet" because no instruction starts before word 5.
        if (op == OpFunction && !firstFunction) firstFunction = i;
        i += count;
    }
    if (!firstFunction) return true;
    // Header word 3 is above every id in use, so taking it and counting up yields fresh ids. The
    // raised value must be written back at the end.
    uint32_t bound = words[3];
    std::map<uint32_t, uint32_t> maskConstant; // type -> constant of width - 1
    std::vector<uint32_t> constants;
    // Returns the id of a constant 31 in the given type, with 31 in each component for a vector,
    // making it on first use. It returns 0, which is no valid id, when the type is not built on
    // 32-bit integers; nothing has been emitted by then.
    auto maskFor = [&](uint32_t type) -> uint32_t {
        auto found = maskConstant.find(type);
        if (found != maskConstant.end()) return found->second;
        uint32_t id = 0;
        auto vector = vectorOf.find(type);
        if (vector != vectorOf.end()) {
            auto width = intWidth.find(vector->second.first);
            if (width == intWidth.end() || width->second != 32) return 0;
            uint32_t scalar = 0;
            // The component constant is shared with scalar shifts of the same type, and it has to
            // be emitted before the composite that refers to it.
            auto scalarFound = maskConstant.find(vector->second.first);
            if (scalarFound != maskConstant.end()) {
                scalar = scalarFound->second;
            } else {
                scalar = bound++;
                Emit(constants, OpConstant, {vector->second.first, scalar, 31});
                maskConstant[vector->second.first] = scalar;
            }
            id = bound++;
            // The length is the first word, the type, the id and one word per component: 6 for a
            // three-component vector.
            constants.push_back(uint32_t(3 + vector->second.second) << 16 | OpConstantComposite);
            constants.push_back(type);
            constants.push_back(id);
            for (uint32_t c = 0; c < vector->second.second; ++c) constants.push_back(scalar);
        } else {
            auto width = intWidth.find(type);
            if (width == intWidth.end() || width->second != 32) return 0;
            id = bound++;
            Emit(constants, OpConstant, {type, id, 31});
        }
        maskConstant[type] = id;
        return id;
    };
    std::vector<uint32_t> body;
    body.reserve(words.size() - firstFunction + 64);
    for (size_t i = firstFunction; i < words.size();) {
        uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        if ((op == OpSRem || op == OpSMod) && count == 5) {
            uint32_t type = words[i + 1], result = words[i + 2], a = words[i + 3], b = words[i + 4];
            // For 7 and 3 the quotient is 2, the product 6 and the difference 1. The subtraction
            // takes over the old result id, so later uses need no change.
            uint32_t quotient = bound++, product = bound++;
            Emit(body, OpSDiv, {type, quotient, a, b});
            Emit(body, OpIMul, {type, product, quotient, b});
            Emit(body, OpISub, {type, result, a, product});
        } else if ((op == OpShiftLeftLogical || op == OpShiftRightLogical || op == OpShiftRightArithmetic) &&
                   count == 5) {
            uint32_t type = words[i + 1];
            // With the mask 31, a shift count of 33 becomes 1 and counts from 0 to 31 stay as they
            // are. Shifts of other widths get no mask and are copied unchanged.
            uint32_t mask = maskFor(type);
            if (mask) {
                uint32_t masked = bound++;
                Emit(body, OpBitwiseAnd, {type, masked, words[i + 4], mask});
                Emit(body, op, {type, words[i + 2], words[i + 3], masked});
            } else {
                body.insert(body.end(), words.begin() + long(i), words.begin() + long(i + count));
            }
        } else {
            body.insert(body.end(), words.begin() + long(i), words.begin() + long(i + count));
        }
        i += count;
    }
    // The old functions are cut off only now, since the body was copied out of them. The constants
    // go ahead of the body because SPIR-V wants them declared before the first function.
    words.resize(firstFunction);
    words.insert(words.end(), constants.begin(), constants.end());
    words.insert(words.end(), body.begin(), body.end());
    words[3] = bound;
    return true;
}

// Makes a load past the end of a buffer's run-time array give zero and skips a store there. This
// covers access chains used for nothing but loads and stores; others keep their original form.
bool BoundSpirvBufferAccess(std::vector<uint32_t>& words)
{
    if (words.size() < 5 || words[0] != 0x07230203u) return false;
    constexpr uint32_t kUniform = 2, kStorageBuffer = 12, kBufferBlock = 3;
    // Opcodes in function bodies that have no result type and id. Never
    // destroyed: a compile may still run while the process exits.
    static const std::set<uint32_t>& kNoResult = *new std::set<uint32_t>{
        0, 8, 56, 62, 63, 99, 218, 219, 224, 225, 228, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 317};
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> ints; // type -> (width, signed)
    std::set<uint32_t> floats, runtimeArrays, bufferBlocks;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> vectors;  // type -> (component, count)
    std::map<uint32_t, std::vector<uint32_t>> structs;          // type -> member types
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> pointers; // type -> (storage class, pointee)
    // Ids of values map to their type, and constants to their first literal word, which is enough
    // to read a structure member number.
    std::map<uint32_t, uint32_t> typeOf, constantValue;
    uint32_t boolType = 0, uintType = 0;
    size_t firstFunction = 0;
    for (size_t i = 5; i < words.size();) {
        const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        if (count == 0 || i + count > words.size()) return false;
        const uint32_t* w = &words[i];
        if (op == OpFunction && !firstFunction) firstFunction = i;
        // Types, decorations and constants stand before the first function in SPIR-V, so these
        // tables are complete once the bodies are reached.
        if (!firstFunction) {
            if (op == OpTypeBool) boolType = w[1];
            else if (op == OpTypeInt && count >= 4) {
                ints[w[1]] = {w[2], w[3]};
                if (w[2] == 32 && w[3] == 0) uintType = w[1];
            } else if (op == OpTypeFloat) floats.insert(w[1]);
            else if (op == OpTypeVector && count >= 4) vectors[w[1]] = {w[2], w[3]};
            else if (op == OpTypeRuntimeArray) runtimeArrays.insert(w[1]);
            else if (op == OpTypeStruct) structs[w[1]] = std::vector<uint32_t>(w + 2, w + count);
            else if (op == OpTypePointer && count >= 4) pointers[w[1]] = {w[2], w[3]};
            else if (op == OpDecorate && count >= 3 && w[2] == kBufferBlock) bufferBlocks.insert(w[1]);
            else if (op == OpConstant && count >= 4) constantValue[w[2]] = w[3];
            if ((op == OpConstant || op == OpConstantNull || op == OpVariable) && count >= 3) typeOf[w[2]] = w[1];
        } else if (!kNoResult.count(op) && count >= 3 && op != OpFunction) {
            // In a body, an instruction with a result has its type in word 1 and its id in word 2;
            // the set above filters out those without one.
            typeOf[w[2]] = w[1];
        }
        i += count;
    }
    if (!firstFunction) return true;
    // Values a select can choose: scalars, vectors and structures of them.
    std::function<bool(uint32_t)> isValue = [&](uint32_t type) {
        auto members = structs.find(type);
        if (members != structs.end()) {
            for (uint32_t m : members->second)
                if (!isValue(m)) return false;
            // An empty structure does not count as a value. Arrays and matrices fall through to
            // the scalar test and fail it, so their loads get the bounded index but no zero
            // result.
            return !members->second.empty();
        }
        auto v = vectors.find(type);
        const uint32_t scalar = v != vectors.end() ? v->second.first : type;
        return ints.count(scalar) || floats.count(scalar) || scalar == boolType;
    };

    // Access chains into a buffer's run-time array whose every use is a
    // load or a store (outside a loop's header block).
    struct Chain {
        // Word position of the chain instruction, which lets the use scan skip the chain's own
        // result id.
        size_t at = 0;
        uint32_t base = 0, member = 0, index = 0;
        bool fit = true;
    };
    std::map<uint32_t, Chain> chains;
    // Gathered in a pass of its own, because a block's loop merge comes after the stores in it.
    std::set<uint32_t> loopHeaders;
    uint32_t block = 0;
    for (size_t i = firstFunction; i < words.size(); i += words[i] >> 16) {
        const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        const uint32_t* w = &words[i];
        if (op == OpLabel) block = w[1];
        if (op == OpLoopMerge) loopHeaders.insert(block);
        if ((op == OpAccessChain || op == OpInBoundsAccessChain) && count >= 6) {
            auto pointer = pointers.find(typeOf.count(w[3]) ? typeOf[w[3]] : 0);
            if (pointer == pointers.end()) continue;
            const auto [storage, pointee] = pointer->second;
            auto members = structs.find(pointee);
            auto member = constantValue.find(w[4]);
            // The member must be a known constant, as OpArrayLength takes it as a literal number
            // and not as an id.
            if (members == structs.end() || member == constantValue.end() || member->second >= members->second.size())
                continue;
            // A writable buffer appears either as a BufferBlock structure in the Uniform class or
            // in the StorageBuffer class; both are accepted. The element index must be a 32-bit
            // integer.
            if (!((storage == kUniform && bufferBlocks.count(pointee)) || storage == kStorageBuffer) ||
                !runtimeArrays.count(members->second[member->second]) || !typeOf.count(w[5]) ||
                !ints.count(typeOf[w[5]]) || ints[typeOf[w[5]]].first != 32)
                continue;
            chains[w[2]] = {i, w[3], member->second, w[5], true};
        }
    }
    if (chains.empty()) return true;
    block = 0;
    for (size_t i = firstFunction; i < words.size(); i += words[i] >> 16) {
        const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        if (op == OpLabel) block = words[i + 1];
        // Every operand word is compared, literals included. A literal that happens to equal a
        // chain's id can only make that chain unfit, which leaves it unpatched.
        for (uint32_t k = 1; k < count; ++k) {
            auto chain = chains.find(words[i + k]);
            if (chain == chains.end() || chain->second.at == i) continue;
            // The pointer is word 3 of a load and word 1 of a store. Storing in a loop header
            // would split the block and part its loop merge from the label that the back edge
            // jumps to, so such a chain is left out.
            const bool load = op == OpLoad && k == 3, store = op == OpStore && k == 1;
            if (!(load || (store && !loopHeaders.count(block)))) chain->second.fit = false;
        }
    }

    uint32_t bound = words[3];
    std::vector<uint32_t> globals;
    // SPIR-V forbids declaring the same non-aggregate type twice, so bool and unsigned int are
    // added only when the scan found none.
    if (!boolType) Emit(globals, OpTypeBool, {boolType = bound++});
    if (!uintType) Emit(globals, OpTypeInt, {uintType = bound++, 32, 0});
    std::map<uint32_t, uint32_t> nulls; // type -> OpConstantNull
    auto nullOf = [&](uint32_t type) {
        auto found = nulls.find(type);
        if (found != nulls.end()) return found->second;
        const uint32_t id = bound++;
        Emit(globals, OpConstantNull, {type, id});
        return nulls[type] = id;
    };
    std::map<uint32_t, uint32_t> inRange;   // chain -> its index test
    std::map<uint32_t, uint32_t> lastLabel; // block -> the label its end now has
    std::vector<uint32_t> body;
    body.reserve(words.size() - firstFunction + 256);
    block = 0;
    for (size_t i = firstFunction; i < words.size();) {
        const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        const uint32_t* w = &words[i];
        if (op == OpLabel) block = w[1];
        auto chain = (op == OpAccessChain || op == OpInBoundsAccessChain) ? chains.find(w[2]) : chains.end();
        if (chain != chains.end() && chain->second.fit) {
            const Chain& c = chain->second;
            const uint32_t length = bound++, test = bound++, safe = bound++;
            Emit(body, OpArrayLength, {uintType, length, c.base, c.member});
            // The comparison is unsigned, so a negative index counts as a huge one and fails. With
            // length 10, index 12 fails the test and element 0 is addressed instead; index 7
            // passes unchanged.
            Emit(body, OpULessThan, {boolType, test, c.index, length});
            Emit(body, OpSelect, {typeOf[c.index], safe, test, c.index, nullOf(typeOf[c.index])});
            const size_t start = body.size();
            body.insert(body.end(), w, w + count);
            // Word 5 is the element index; any deeper indices after it are kept. The chain keeps
            // its id, and its test is remembered for the loads and stores that follow.
            body[start + 5] = safe;
            inRange[w[2]] = test;
        } else if (op == OpLoad && count >= 4 && inRange.count(w[3]) && isValue(w[1])) {
            // The load moves to a new id and the select takes the old one, so later uses see
            // either the loaded value or zero.
            const uint32_t loaded = bound++;
            const size_t start = body.size();
            body.insert(body.end(), w, w + count);
            body[start + 2] = loaded;
            Emit(body, OpSelect, {w[1], w[2], inRange[w[3]], loaded, nullOf(w[1])});
        } else if (op == OpStore && count >= 3 && inRange.count(w[1])) {
            // The store gets a block of its own, entered only when the index test holds. The rest
            // of the original block continues under the second new label.
            const uint32_t store = bound++, after = bound++;
            Emit(body, OpSelectionMerge, {after, 0});
            Emit(body, OpBranchConditional, {inRange[w[1]], store, after});
            Emit(body, OpLabel, {store});
            body.insert(body.end(), w, w + count);
            Emit(body, OpBranch, {after});
            Emit(body, OpLabel, {after});
            // The key stays the original label, so a second store in the same block overwrites the
            // entry and the last part wins.
            lastLabel[block] = after;
        } else {
            body.insert(body.end(), w, w + count);
        }
        i += count;
    }
    // A block split around its stores reaches its successors from its last part.
    if (!lastLabel.empty())
        for (size_t i = 0; i < body.size(); i += body[i] >> 16) {
            const uint32_t count = body[i] >> 16;
            if ((body[i] & 0xFFFF) != OpPhi) continue;
            // A phi lists pairs of value and parent block from word 3 on, so the parents are at 4,
            // 6 and so on. If block 20 now ends in block 45, a parent 20 becomes 45. This waits
            // until the body is complete because a loop's phi can name a block that comes later.
            for (uint32_t k = 4; k < count; k += 2) {
                auto moved = lastLabel.find(body[i + k]);
                if (moved != lastLabel.end()) body[i + k] = moved->second;
            }
        }
    words.resize(firstFunction);
    words.insert(words.end(), globals.begin(), globals.end());
    words.insert(words.end(), body.begin(), body.end());
    words[3] = bound;
    return true;
}

} // namespace Tessarine::Platform::Gpu
