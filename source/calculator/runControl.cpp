#include "runControl.hpp"

#include <utility>

std::string resultMessage(std::int64_t x, std::int64_t n, const std::optional<std::string>& result) {
    if (!result)
        return "No " + std::to_string(n) + "-parasitic number exists at or above " + std::to_string(x);
    return "Smallest " + std::to_string(n) + "-parasitic number: " + *result;
}

std::function<void()> makeRunAction(valuesStruct& values, toolkit::Label& resultLabel,
                                    toolkit::Label& errorLabel, toolkit::Application& application,
                                    searchFunction search) {
    return [&values, &resultLabel, &errorLabel, &application, search = std::move(search)] {
        if (values.isRunning) {
            application.post([&errorLabel] { errorLabel.setText("Already running calculation"); });
            return;
        }
        values.isRunning = true;
        resultLabel.setText("Calculating...");
        resultLabel.setCopyText("");
        const std::int64_t x = values.x;
        const std::int64_t n = values.n;

        // The task shares nothing but its copies of x and n; the widgets are touched
        // only by the completion, on the UI thread, and never after the window closed.
        application.runInBackground([uiQueue = application.uiQueue(), search, x, n, &values,
                                     &resultLabel, &errorLabel] {
            auto result = search(x, n);
            uiQueue->post([x, n, result = std::move(result), &values, &resultLabel, &errorLabel] {
                resultLabel.setText(resultMessage(x, n, result));
                // Copy takes the number alone, to paste it elsewhere.
                resultLabel.setCopyText(result.value_or(""));
                errorLabel.setText("No Errors related to calculations");
                values.isRunning = false;
            });
        });
    };
}
