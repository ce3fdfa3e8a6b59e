#pragma once
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scenario {

// One word of a scenario line; quoted words are always text.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line into words: blanks separate, "..." groups (with \" and \\), # outside quotes ends it.
// Returns nullopt and sets `error` on an unterminated quote.
std::optional<std::vector<Word>> splitWords(const std::string& line, std::string& error);

// A literal value of the scenario language.
struct Absent {
    bool operator==(const Absent&) const = default;
};
struct None {
    bool operator==(const None&) const = default;
};
using Literal = std::variant<None, Absent, bool, long long, double, std::string, eng::Vec3>;

// Reads a word as a value: integers, decimals, true/false, none, absent, x,y,z vectors, else text.
Literal parseLiteral(const Word& word);
std::string literalToString(const Literal& value);

} // namespace scenario
