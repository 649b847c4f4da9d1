/*
 * Starts background tasks on detached threads, since destroying a joinable std::thread would
 * terminate the program.
 */
#include "application.hpp"

#include <thread>
#include <utility>

namespace toolkit {

void Application::runInBackground(std::function<void()> task) {
    std::thread(std::move(task)).detach();
}

}  // namespace toolkit
