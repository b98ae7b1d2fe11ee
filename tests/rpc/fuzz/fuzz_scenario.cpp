// Fuzz target: arbitrary text into the test game server's scenario parser and
// its glob matcher. A script that parses must hold only statements that can
// run (a send names a service); one that fails must say on which line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    const std::string text(reinterpret_cast<const char *>(data), size);

    scenario parsed;
    std::string error;
    if (parse_scenario(text, parsed, error)) {
        for (const scenario_statement &st : parsed.steps)
            if (st.what == scenario_statement::send && !st.service)
                abort();
        for (const scenario_rule &rule : parsed.rules)
            if (rule.action.what == scenario_statement::send && !rule.action.service)
                abort();
    } else if (error.compare(0, 5, "line ") != 0) {
        abort();
    }

    // The glob matcher: the text up to the first newline is the pattern, the
    // rest the text it is matched against.
    const size_t cut = text.find('\n');
    if (cut != std::string::npos) {
        const std::string pattern = text.substr(0, cut);
        const std::string subject = text.substr(cut + 1);
        glob_match(pattern.c_str(), subject.c_str());
    }
    return 0;
}
