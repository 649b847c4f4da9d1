// Arithmetic on decimal texts of any length, so tests can check answers
// beyond 64 bits without trusting the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// n * value for a non-negative decimal text and 0 <= n <= 99.
std::string multiplyText(const std::string& value, int n);

// The text with its last character moved to the front.
std::string rotateLastToFront(const std::string& value);

// Orders decimal texts of non-negative numbers by value.
bool textLess(const std::string& a, const std::string& b);

// Every n-parasitic number (1 <= n <= 9) with at most maxDigits digits, in
// increasing order, built digit by digit from the right: each next digit is
// the last digit of n times the previous one plus carry, and a number is
// complete when that product equals the chosen last digit with no carry.
std::vector<std::string> enumerateParasitic(int n, int maxDigits);
