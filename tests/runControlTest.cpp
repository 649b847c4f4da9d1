// The Run action with a search that waits for the test's go-ahead, so every
// state of a run can be looked at while it is under way.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calculator/runControl.hpp"
#include "calculator/setValue.hpp"
#include "parasitic.hpp"
#include "toolkit/widgets/entry.hpp"

namespace {

using namespace std::chrono_literals;

// What the searches were asked, shared with the background tasks so that a task
// outliving a failed test never reaches into a destroyed fixture.
struct searchLog {
    // Guards asked, which background tasks write while the test thread reads it.
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
};

// Holds one Run action and everything it refers to. Searches block on a gate until release(),
// which lets a test examine the busy state without depending on timing.
class RunControl : public testing::Test {
protected:
    // A test that stops early may leave a search waiting at the gate, so the gate is opened before
    // the members go away.
    ~RunControl() override { release(); }

    // Lets every search, current and future, go on.
    void release() {
        // A promise takes its value only once and throws on a second set_value, so the flag makes
        // repeated calls harmless, such as a test's own release() followed by the destructor's.
        if (!released) opened.set_value();
        released = true;
    }

    // Runs UI-thread tasks until the result line leaves "Calculating...".
    void waitForResult() {
        // The deadline turns a lost result into a failed test instead of a hang. Waiting in slices
        // of 50 ms lets the loop look at the clock again when no task comes.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (resultLabel.text() == "Calculating..." && std::chrono::steady_clock::now() < deadline) {
            application.uiQueue()->waitForTask(50ms);
            application.uiQueue()->runPending();
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(resultLabel.text(), "Calculating...") << "the search's result never arrived";
    }

    // Returns a copy made under the lock, so the caller can compare it while a search may still be
    // adding to the log.
    std::vector<std::pair<std::int64_t, std::int64_t>> searchesAsked() {
        std::lock_guard lock(log->mutex);
        return log->asked;
    }

    valuesStruct values;
    toolkit::Label errorLabel{"Errors will appear here"};
    toolkit::Label resultLabel{"Result will appear here"};
    toolkit::Application application;
    // Must be declared before run, whose initializer takes the future from it; members are
    // initialized in declaration order. The same holds for log, the labels, values and
    // application.
    std::promise<void> opened;
    bool released = false;
    std::shared_ptr<searchLog> log = std::make_shared<searchLog>();
    // Each search records what it was asked and waits for release() before answering.
    std::function<void()> run = makeRunAction(
        values, resultLabel, errorLabel, application,
        [gate = opened.get_future().share(), log = log](std::int64_t x, std::int64_t n) {
            {
                // The lock ends before the wait below. Holding it at the gate would block
                // searchesAsked() until release().
                std::lock_guard lock(log->mutex);
                log->asked.emplace_back(x, n);
            }
            gate.wait();
            return getPara(x, n);
        });
};

TEST_F(RunControl, ShowsCalculatingThenTheResultAndClearsTheBusyFlag) {
    values.n = 4;
    run();
    // The gate is still closed, so these checks see the state that run() itself sets before any
    // answer exists.
    EXPECT_TRUE(values.isRunning);
    EXPECT_EQ(resultLabel.text(), "Calculating...");
    EXPECT_EQ(errorLabel.text(), "Errors will appear here");

    release();
    waitForResult();
    EXPECT_EQ(resultLabel.text(), "Smallest 4-parasitic number: 102564");
    EXPECT_EQ(errorLabel.text(), "No Errors related to calculations");
    EXPECT_FALSE(values.isRunning);
}

// The copy text follows the result line through its states: empty at first, the bare number 102564
// once shown, and empty again from the moment the next run starts.
TEST_F(RunControl, OffersTheNumberAloneForCopyingOnlyOnceItIsShown) {
    EXPECT_EQ(resultLabel.copyText(), "") << "nothing to copy before the first run";
    values.n = 4;
    run();
    release();
    waitForResult();
    EXPECT_EQ(resultLabel.copyText(), "102564");

    // The gate stays open after the first release(), so this run needs no second one.
    values.n = 12;
    run();
    EXPECT_EQ(resultLabel.copyText(), "") << "the last number is gone from the line, so it is not copied";
    waitForResult();
    EXPECT_EQ(resultLabel.text(), "No 12-parasitic number exists at or above 1");
    EXPECT_EQ(resultLabel.copyText(), "");
}

// With the default values x = 1 and n = 1 the first search answers 1. The second press changes
// only the error line.
TEST_F(RunControl, SecondPressDuringASearchIsRefusedAndTheFirstResultStillArrives) {
    run();
    run();
    application.uiQueue()->runPending();
    EXPECT_EQ(errorLabel.text(), "Already running calculation");
    EXPECT_EQ(resultLabel.text(), "Calculating...");

    release();
    waitForResult();
    EXPECT_EQ(resultLabel.text(), "Smallest 1-parasitic number: 1");
    EXPECT_EQ(searchesAsked().size(), 1u) << "the refused press must start nothing";
}

// A run works on the values it started with: n becomes 5 while the search for 4 is under way, and
// the result still names 4.
TEST_F(RunControl, ValuesChangedDuringASearchAffectOnlyTheNextRun) {
    toolkit::Label nLabel("N: 1");
    toolkit::Entry nEntry;
    values.n = 4;
    run();

    nEntry.setText("5");
    makeChangeYAction(values, errorLabel, nEntry, nLabel)();
    EXPECT_EQ(nLabel.text(), "N: 5");
    // Refused text leaves n at 5, which the second run then uses.
    nEntry.setText("five");
    makeChangeYAction(values, errorLabel, nEntry, nLabel)();
    EXPECT_EQ(errorLabel.text(), "Not a number");

    release();
    waitForResult();
    EXPECT_EQ(resultLabel.text(), "Smallest 4-parasitic number: 102564");
    EXPECT_EQ(errorLabel.text(), "No Errors related to calculations") << "the input message is replaced";

    run();
    waitForResult();
    EXPECT_EQ(resultLabel.text(), "Smallest 5-parasitic number: 142857");
    using asked = std::pair<std::int64_t, std::int64_t>;
    // The second run starts only after the first result is shown, so the order of the log is
    // fixed.
    EXPECT_EQ(searchesAsked(), (std::vector<asked>{{1, 4}, {1, 5}}));
}

struct messageCase {
    std::int64_t x;
    std::int64_t n;
    std::string expected;
};

// GoogleTest finds this by argument type and prints it for a failing case in place of the raw
// bytes.
void PrintTo(const messageCase& run, std::ostream* out) { *out << "x = " << run.x << ", n = " << run.n; }

class ResultMessage : public testing::TestWithParam<messageCase> {};

TEST_P(ResultMessage, NamesTheRunsValues) {
    const auto& [x, n, expected] = GetParam();
    EXPECT_EQ(resultMessage(x, n, getPara(x, n)), expected);
}

// From -5 the first match for n = 4 is 0, since 4 * 0 is 0 and rotating a single digit changes
// nothing. The answer for n = 3 has 28 digits, more than 64 bits can hold, and the last case
// spells out both ends of the 64-bit range.
INSTANTIATE_TEST_SUITE_P(
    Runs, ResultMessage,
    testing::Values(messageCase{1, 1, "Smallest 1-parasitic number: 1"},
                    messageCase{-5, 4, "Smallest 4-parasitic number: 0"},
                    messageCase{1, 3, "Smallest 3-parasitic number: 1034482758620689655172413793"},
                    messageCase{5, 12, "No 12-parasitic number exists at or above 5"},
                    messageCase{INT64_MAX, INT64_MIN,
                                "No -9223372036854775808-parasitic number exists at or above "
                                "9223372036854775807"}));

}  // namespace
