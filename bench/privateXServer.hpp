// An Xvfb of its own for one measured run, on a display number that it picks
// itself (-displayfd), so nothing else draws on it or is mapped on it.
#pragma once

#include <sys/types.h>

#include <string>

class PrivateXServer {
public:
    PrivateXServer(int width, int height);  // throws std::runtime_error
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};
