// Lines of text addressed by index, kept in one character buffer: the program's millions of short lines
// cost one allocation for their text and two for the index, where a string per line costs one each.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace compiler {

class LineStore {
  public:
    LineStore() = default;
    LineStore(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines)
            push_back(line);
    }
    // From lines built as strings (the decompiler's tests, the loader of compiled files).
    LineStore(const std::vector<std::string>& lines) {  // NOLINT: converts on purpose
        for (const std::string& line : lines)
            push_back(line);
    }

    // Room for this many lines holding this many characters in all; pages not yet written take no memory.
    void reserve(std::size_t lines, std::size_t characters) {
        starts_.reserve(lines);
        lengths_.reserve(lines);
        text_.reserve(characters);
    }

    // Room for this many characters in all, for lines that replace() appends.
    void reserveCharacters(std::size_t characters) { text_.reserve(characters); }

    void push_back(std::string_view line) {
        starts_.push_back(text_.size());
        lengths_.push_back(lengthOf(line));
        text_.append(line);
    }

    // A text that fits where the line was takes its place; a longer one goes to the end of the buffer.
    void replace(std::size_t i, std::string_view line) {
        if (line.size() <= lengths_.at(i)) {
            text_.replace(starts_[i], line.size(), line);
        } else {
            starts_[i] = text_.size();
            text_.append(line);
        }
        lengths_[i] = lengthOf(line);
    }

    std::string_view operator[](std::size_t i) const {
        return std::string_view(text_).substr(starts_[i], lengths_[i]);
    }
    std::string_view at(std::size_t i) const {
        if (i >= size())
            throw std::out_of_range("line index");
        return (*this)[i];
    }
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // The characters of all lines, without line ends.
    std::size_t characters() const { return text_.size(); }

    // Removes every line and gives the memory back.
    void clear() {
        std::string().swap(text_);
        std::vector<std::uint64_t>().swap(starts_);
        std::vector<std::uint32_t>().swap(lengths_);
    }

  private:
    static std::uint32_t lengthOf(std::string_view line) {
        if (line.size() > UINT32_MAX)
            throw std::length_error("line too long");
        return static_cast<std::uint32_t>(line.size());
    }

    std::string text_;
    std::vector<std::uint64_t> starts_;
    std::vector<std::uint32_t> lengths_;
};

}  // namespace compiler
