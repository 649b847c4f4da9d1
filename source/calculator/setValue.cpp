#include "setValue.hpp"

#include <string>

#include "decimalInteger.hpp"

bool setValue(valuesStruct& values, toolkit::Label& errorLabel, bool isX, std::string_view value) {
    const auto converted = parseDecimalInteger(value);
    if (!converted) {
        errorLabel.setText("Not a number");
        return true;
    }
    if (*converted == 0) {
        errorLabel.setText("Can not be 0");
        return true;
    }
    (isX ? values.x : values.n) = *converted;
    errorLabel.setText("No Errors");
    return false;
}

std::function<void()> makeChangeXAction(valuesStruct& values, toolkit::Label& errorLabel,
                                        toolkit::Entry& xEntry, toolkit::Label& xLabel) {
    return [&values, &errorLabel, &xEntry, &xLabel] {
        if (!setValue(values, errorLabel, true, xEntry.text()))
            xLabel.setText("X: " + std::to_string(values.x));
    };
}

std::function<void()> makeChangeYAction(valuesStruct& values, toolkit::Label& errorLabel,
                                        toolkit::Entry& nEntry, toolkit::Label& nLabel) {
    return [&values, &errorLabel, &nEntry, &nLabel] {
        if (!setValue(values, errorLabel, false, nEntry.text()))
            nLabel.setText("N: " + std::to_string(values.n));
    };
}
