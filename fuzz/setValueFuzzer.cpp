// Any text typed into the X or N entry and confirmed with its button. It is
// stored exactly when it is an optional sign and digits whose value is in the
// 64-bit range and not 0; the error line and the X or N line say what
// happened, and a refused text changes nothing. The expectation is worked out
// without the program's parser, by comparing digit strings with the range's ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calculator/setValue.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/label.hpp"

namespace {

struct expectation {
    const char* message;
    bool stored;
    std::int64_t value;
    std::string shown;  // the value's decimal text
};

expectation refused(const char* message) { return {message, false, 0, {}}; }

expectation expect(std::string_view text) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return refused("Not a number");

    const auto firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string_view::npos) return refused("Can not be 0");
    digits.remove_prefix(firstNonZero);
    const std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return refused("Not a number");

    // In range, so the magnitude fits unsigned and negating it there is exact.
    std::uint64_t magnitude = 0;
    for (const char digit : digits) magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
    const std::uint64_t bits = negative ? ~magnitude + 1 : magnitude;
    return {"No Errors", true, static_cast<std::int64_t>(bits),
            (negative ? "-" : "") + std::string(digits)};
}

[[noreturn]] void fail(const char* what, std::string_view text, const std::string& got) {
    std::fprintf(stderr, "property broken: %s\n  text (%zu bytes):", what, text.size());
    for (const char c : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n  got: %s\n", got.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const expectation expected = expect(text);

    for (const bool isX : {true, false}) {
        // Start values that no refusal could leave behind by accident.
        const valuesStruct before{1234567, -89, false};
        const std::string prefix = isX ? "X: " : "N: ";
        const std::string lineBefore = prefix + std::to_string(isX ? before.x : before.n);

        valuesStruct values = before;
        toolkit::Label errorLabel("Errors will appear here");
        toolkit::Label valueLabel(lineBefore);
        toolkit::Entry entry;
        entry.setText(text);
        const auto change = isX ? makeChangeXAction(values, errorLabel, entry, valueLabel)
                                : makeChangeYAction(values, errorLabel, entry, valueLabel);
        change();

        const std::int64_t changed = isX ? values.x : values.n;
        const std::int64_t untouched = isX ? values.n : values.x;
        if (errorLabel.text() != expected.message) fail("error line", text, errorLabel.text());
        if (untouched != (isX ? before.n : before.x)) fail("the other value changed", text, std::to_string(untouched));
        if (values.isRunning) fail("busy flag set", text, "true");
        if (entry.text() != text) fail("entry changed", text, entry.text());
        if (expected.stored) {
            if (changed != expected.value) fail("stored value", text, std::to_string(changed));
            if (valueLabel.text() != prefix + expected.shown) fail("value line", text, valueLabel.text());
        } else {
            if (changed != (isX ? before.x : before.n)) fail("refused text changed the value", text, std::to_string(changed));
            if (valueLabel.text() != lineBefore) fail("refused text changed the value line", text, valueLabel.text());
        }

        // setValue's own answer: true when the text was refused.
        valuesStruct direct = before;
        toolkit::Label directError("");
        if (setValue(direct, directError, isX, text) == expected.stored)
            fail("setValue's result", text, expected.stored ? "refused" : "stored");
    }
    return 0;
}
