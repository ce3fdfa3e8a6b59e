/*
 * Turns a line of scenario text into words, a word into a typed literal, and a literal back into
 * text. splitWords marks quoted words, and parseLiteral relies on that mark to keep them as text
 * whatever they look like. An unquoted word is tried as a keyword, an integer, a decimal and a
 * vector in turn; one that fits none of these stays text, so a mistyped number is not reported
 * here.
 */
#include "app/scenario/ScenarioSyntax.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace scenario {

std::optional<std::vector<Word>> splitWords(const std::string& line, std::string& error)
{
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank, so a file with CRLF line ends leaves none in its
        // last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reached only at the start of a word: a#b is one word, while a #b is the word a and a
        // comment.
        if (c == '#') {
            break;
        }
        Word w;
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash before any other character is kept as it is. In "a\" the last quote
                // is escaped, so the text counts as unterminated.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    w.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    w.text += line[i++];
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return words;
}

static bool parseInteger(const std::string& s, long long& out)
{
    if (s.empty()) {
        return false;
    }
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) {
        return false;
    }
    // strtoll would skip leading blanks and stop quietly at the first bad character, so every
    // character is checked first.
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') {
            return false;
        }
    }
    // A number too large for 64 bits is no integer.
    errno = 0;
    // strtoll clamps on overflow and reports it only through errno. 9223372036854775808 is refused
    // here and, having no point, by parseDecimal too, so it ends up as text.
    out = std::strtoll(s.c_str(), nullptr, 10);
    return errno != ERANGE;
}

static bool parseDecimal(const std::string& s, double& out)
{
    // The point is required: 1.5e3 is 1500, but 1e3 is text.
    if (s.empty() || s.find('.') == std::string::npos) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole word must be used up, and it must end in a digit or a point: 5. is 5, while 1.5f
    // and a lone point are refused.
    return end && *end == '\0' && (std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.');
}

static bool parseNumber(const std::string& s, double& out)
{
    long long i;
    if (parseInteger(s, i)) {
        out = static_cast<double>(i);
        return true;
    }
    return parseDecimal(s, out);
}

Literal parseLiteral(const Word& word)
{
    const std::string& s = word.text;
    if (word.quoted) {
        return s;
    }
    if (s == "true") {
        return true;
    }
    if (s == "false") {
        return false;
    }
    if (s == "none") {
        return None{};
    }
    if (s == "absent") {
        return Absent{};
    }
    long long i;
    if (parseInteger(s, i)) {
        return i;
    }
    double d;
    if (parseDecimal(s, d)) {
        return d;
    }
    const size_t a = s.find(',');
    if (a != std::string::npos) {
        const size_t b = s.find(',', a + 1);
        double x, y, z;
        // Exactly two commas and three numbers make a vector. In 1,2.5,-3 the commas are at 1 and
        // 5, giving the parts 1, 2.5 and -3; 1,2 and 1,,3 stay text.
        if (b != std::string::npos && s.find(',', b + 1) == std::string::npos && parseNumber(s.substr(0, a), x) &&
            parseNumber(s.substr(a + 1, b - a - 1), y) && parseNumber(s.substr(b + 1), z)) {
            return eng::Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        }
    }
    return s;
}

std::string literalToString(const Literal& value)
{
    struct Visitor {
        std::string operator()(None) const { return "none"; }
        std::string operator()(Absent) const { return "absent"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(double d) const
        {
            char buf[64];
            // Seven significant digits hide small rounding errors: 0.1 + 0.2 prints as 0.3, and
            // 1234567.89 as 1234568.
            std::snprintf(buf, sizeof buf, "%.7g", d);
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const eng::Vec3& v) const { return eng::toString(v); }
    };
    return std::visit(Visitor{}, value);
}

} // namespace scenario
