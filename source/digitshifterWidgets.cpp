/*
 * Builds the whole window as locals of one function, wires its entries and buttons to one settings
 * record and shared labels, and lends it to the show callback, whose result it returns.
 */
#include "digitshifterWidgets.hpp"

#include "calculator/setValue.hpp"
#include "calculator/values.hpp"
#include "toolkit/application.hpp"
#include "toolkit/widgets/button.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/grid.hpp"
#include "toolkit/widgets/label.hpp"
#include "toolkit/widgets/spacer.hpp"
#include "toolkit/widgets/verticalBox.hpp"

int buildDigitshifter(const searchFunction& search, const showFunction& show) {
    // Declared before the widgets and so destroyed after them: the actions they hold refer to it.
    valuesStruct values;

    toolkit::Application application;
    toolkit::Window mainWindow(application, "digitshifter");

    toolkit::Label errorLabel("Errors will appear here");
    toolkit::Label resultLabel("Result will appear here");
    // Both first texts repeat the defaults in valuesStruct and must change with them, since a
    // value label is rewritten only when a new value is stored.
    toolkit::Label xLabel("X: 1");
    toolkit::Label nLabel("N: 1");

    toolkit::Entry xEntry;
    xEntry.setPlaceholder("Input X value here");
    toolkit::Entry nEntry;
    nEntry.setPlaceholder("Input N entry here");

    const auto changeX = makeChangeXAction(values, errorLabel, xEntry, xLabel);
    const auto changeY = makeChangeYAction(values, errorLabel, nEntry, nLabel);
    toolkit::Button xButton("Change X", changeX);
    toolkit::Button nButton("Change Y", changeY);
    toolkit::Button runButton("Run", makeRunAction(values, resultLabel, errorLabel, application, search));
    // Enter in an entry does what its button does.
    xEntry.setActivateAction(changeX);
    nEntry.setActivateAction(changeY);

    toolkit::Label currentValuesLabel("Current Values");
    toolkit::Label startHintLabel("The X Value is where the calculation should start");
    toolkit::Label emptyHintLabel("Leave it empty if you want it to start from 1");
    toolkit::Spacer spacer;
    toolkit::Grid xRow(2, {&xEntry, &xButton});
    toolkit::Grid nRow(2, {&nEntry, &nButton});
    toolkit::VerticalBox mwContainer{
        &errorLabel, &currentValuesLabel, &xLabel,  &nLabel, &spacer,    &startHintLabel,
        &emptyHintLabel, &xRow,           &nRow,    &runButton, &resultLabel,
    };

    mainWindow.setContent(mwContainer);
    // The locals go when this returns. A search still running then holds references to them that
    // only its completion on the UI queue uses, so that queue must not be run after show has
    // returned.
    return show(application, mainWindow);
}
