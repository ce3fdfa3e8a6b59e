// Any bytes as scenario lines: words and literals, never a crash.
#include "app/scenario/ScenarioSyntax.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built with its length, so zero bytes in the input are kept.
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) {
        std::string error;
        const auto words = scenario::splitWords(line, error);
        // A line that cannot be split is an accepted outcome; the words of the others are parsed
        // and turned back into text.
        if (!words) {
            continue;
        }
        for (const scenario::Word& w : *words) {
            const std::string shown = scenario::literalToString(scenario::parseLiteral(w));
            (void)shown;
        }
    }
    return 0;
}
