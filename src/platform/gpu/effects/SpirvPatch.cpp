#include "platform/gpu/effects/SpirvPatch.h"

#include <cstddef>
#include <map>

namespace Tessarine::Platform::Gpu {

namespace {

enum Op : uint32_t {
    OpTypeInt = 21, OpTypeVector = 23, OpConstant = 43, OpConstantComposite = 44, OpFunction = 54,
    OpISub = 130, OpIMul = 132, OpSDiv = 135, OpSRem = 138, OpSMod = 139, OpShiftRightLogical = 194,
    OpShiftRightArithmetic = 195, OpShiftLeftLogical = 196, OpBitwiseAnd = 199,
};

void Emit(std::vector<uint32_t>& out, uint32_t op, std::initializer_list<uint32_t> operands)
{
    out.push_back(uint32_t(operands.size() + 1) << 16 | op);
    out.insert(out.end(), operands.begin(), operands.end());
}

} // namespace

bool PatchSpirvIntegerOps(std::vector<uint32_t>& words)
{
    if (words.size() < 5 || words[0] != 0x07230203u) return false;
    std::map<uint32_t, uint32_t> intWidth;                         // int type -> width
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> vectorOf;    // vector type -> (component, count)
    size_t firstFunction = 0;
    for (size_t i = 5; i < words.size();) {
        uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
        if (count == 0 || i + count > words.size()) return false;
        if (op == OpTypeInt && count >= 4) intWidth[words[i + 1]] = words[i + 2];
        if (op == OpTypeVector && count >= 4) vectorOf[words[i + 1]] = {words[i + 2], words[i + 3]};
        if (op == OpFunction && !firstFunction) firstFunction = i;
        i += count;
    }
    if (!firstFunction) return true;
    uint32_t bound = words[3];
    std::map<uint32_t, uint32_t> maskConstant; // type -> constant of width - 1
    std::vector<uint32_t> constants;
    auto maskFor = [&](uint32_t type) -> uint32_t {
        auto found = maskConstant.find(type);
        if (found != maskConstant.end()) return found->second;
        uint32_t id = 0;
        auto vector = vectorOf.find(type);
        if (vector != vectorOf.end()) {
            auto width = intWidth.find(vector->second.first);
            if (width == intWidth.end() || width->second != 32) return 0;
            uint32_t scalar = 0;
            auto scalarFound = maskConstant.find(vector->second.first);
            if (scalarFound != maskConstant.end()) {
                scalar = scalarFound->second;
            } else {
                scalar = bound++;
                Emit(constants, OpConstant, {vector->second.first, scalar, 31});
                maskConstant[vector->second.first] = scalar;
            }
            id = bound++;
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
            uint32_t quotient = bound++, product = bound++;
            Emit(body, OpSDiv, {type, quotient, a, b});
            Emit(body, OpIMul, {type, product, quotient, b});
            Emit(body, OpISub, {type, result, a, product});
        } else if ((op == OpShiftLeftLogical || op == OpShiftRightLogical || op == OpShiftRightArithmetic) &&
                   count == 5) {
            uint32_t type = words[i + 1];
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
    words.resize(firstFunction);
    words.insert(words.end(), constants.begin(), constants.end());
    words.insert(words.end(), body.begin(), body.end());
    words[3] = bound;
    return true;
}

} // namespace Tessarine::Platform::Gpu
