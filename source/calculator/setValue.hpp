// Setting X and N from their entries: every refusal is a message in the error line.
#pragma once

#include <functional>
#include <string_view>

#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/label.hpp"
#include "values.hpp"

// Stores the text's value in values.x (isX) or values.n and shows "No Errors";
// returns true when the text was refused instead, leaving values unchanged.
bool setValue(valuesStruct& values, toolkit::Label& errorLabel, bool isX, std::string_view value);

// "Change X": takes xEntry's text and shows the stored X in xLabel.
std::function<void()> makeChangeXAction(valuesStruct& values, toolkit::Label& errorLabel,
                                        toolkit::Entry& xEntry, toolkit::Label& xLabel);

// "Change Y": takes nEntry's text and shows the stored N in nLabel.
std::function<void()> makeChangeYAction(valuesStruct& values, toolkit::Label& errorLabel,
                                        toolkit::Entry& nEntry, toolkit::Label& nLabel);
