// Code generator: turns the checked token table into compiled lines for the job's model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "progcompiler/lib/LineStore.h"
#include "progcompiler/lib/TokenTable.h"
#include "progcompiler/lib/WindowHooks.h"
#include "progcompiler/lib/opcodes.h"

namespace compiler {

// What the code is generated for: the job's model, its opcode table and whether its homes are one
// combined instruction (both from the table selection).
struct Target {
    std::string model;
    OpcodeTable ops;
    bool combinedHome = true;
};

// The compiled program: its lines, and the record where each program (0 to 4) and subroutine (0 to 32)
// starts, -1 for those it does not have.
struct CompiledProgram {
    LineStore lines;
    std::array<std::int32_t, 5> prgStart{-1, -1, -1, -1, -1};
    std::array<std::int32_t, 33> subStart = unset<33>();

  private:
    template <std::size_t N>
    static std::array<std::int32_t, N> unset() {
        std::array<std::int32_t, N> a{};
        a.fill(-1);
        return a;
    }
};

// The checked token table into compiled lines. The first statement that fails throws CompileFailure
// with its source line.
CompiledProgram Compile(const TokenTable& tokens, const Target& target, const WindowHooks& window = {});

// The axis-pair mask of an arc or circle word from its 4th and 5th characters: X 1, Y 2, Z 4, other 8.
std::string getAxisSelect(const std::string& word);

bool isBitNot(std::string_view text);
bool isBlockKeyword(std::string_view text);

}  // namespace compiler
