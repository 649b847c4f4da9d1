/*
 * Turns an entry's text into a stored X or N. setValue parses, then refuses or stores, and writes
 * the error line either way; the Change actions wrap it and refresh the value's label only after a
 * store.
 */
#include "setValue.hpp"

#include <string>

#include "decimalInteger.hpp"

bool setValue(valuesStruct& values, toolkit::Label& errorLabel, bool isX, std::string_view value) {
    const auto converted = parseDecimalInteger(value);
    // Digits beyond the 64-bit range arrive here too, with the same message.
    if (!converted) {
        errorLabel.setText("Not a number");
        return true;
    }
    // "0", "-0" and "+000" all parse to 0 and stop before the store, which keeps x and n non-zero.
    if (*converted == 0) {
        errorLabel.setText("Can not be 0");
        return true;
    }
    (isX ? values.x : values.n) = *converted;
    errorLabel.setText("No Errors");
    return false;
}

namespace {

// Both Change actions: take the entry's text and, once stored, show the value.
std::function<void()> makeChangeAction(valuesStruct& values, toolkit::Label& errorLabel, bool isX,
                                       toolkit::Entry& entry, toolkit::Label& valueLabel) {
    // Everything but isX is held by reference, so the action must not be called once those objects
    // are gone.
    return [&values, &errorLabel, isX, &entry, &valueLabel] {
        if (setValue(values, errorLabel, isX, entry.text())) return;
        valueLabel.setText((isX ? "X: " : "N: ") + std::to_string(isX ? values.x : values.n));
    };
}

}  // namespace

std::function<void()> makeChangeXAction(valuesStruct& values, toolkit::Label& errorLabel,
                                        toolkit::Entry& xEntry, toolkit::Label& xLabel) {
    return makeChangeAction(values, errorLabel, true, xEntry, xLabel);
}

std::function<void()> makeChangeYAction(valuesStruct& values, toolkit::Label& errorLabel,
                                        toolkit::Entry& nEntry, toolkit::Label& nLabel) {
    return makeChangeAction(values, errorLabel, false, nEntry, nLabel);
}
