// The bounds of a program and the failure of a compile stage.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace compiler {

// Programs are bounded to this many lines, as the devices' tools have always been.
constexpr std::int32_t kMaxLines = 3000000;
// Compiled lines take the indices 0 to kMaxLines.
constexpr std::int32_t kMaxCompiledLines = kMaxLines + 1;

// A compile stage that cannot give its product: the message of the compile's result and the source
// line it names (0 for none).
class CompileFailure : public std::runtime_error {
  public:
    explicit CompileFailure(const std::string& message, std::int32_t line = 0)
        : std::runtime_error(message), line_(line) {}
    std::int32_t line() const { return line_; }

  private:
    std::int32_t line_;
};

}  // namespace compiler
