/*
 * Works on digit strings from the last digit to the first and reverses the result at the end.
 * enumerateParasitic sorts with textLess because each last digit yields its own run of numbers.
 */
#include "decimalText.hpp"

#include <algorithm>

std::string multiplyText(const std::string& value, int n) {
    std::string product;
    int carry = 0;
    for (auto digit = value.rbegin(); digit != value.rend(); ++digit) {
        const int partial = (*digit - '0') * n + carry;
        product.push_back(static_cast<char>('0' + partial % 10));
        carry = partial / 10;
    }
    // The final carry can have two digits: 9 * 99 = 891 writes 1 and leaves 89.
    for (; carry != 0; carry /= 10) product.push_back(static_cast<char>('0' + carry % 10));
    while (product.size() > 1 && product.back() == '0') product.pop_back();
    std::reverse(product.begin(), product.end());
    return product;
}

std::string rotateLastToFront(const std::string& value) {
    if (value.empty()) return value;
    return value.back() + value.substr(0, value.size() - 1);
}

bool textLess(const std::string& a, const std::string& b) {
    // Comparing by length first is right only for texts without leading zeros.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<std::string> enumerateParasitic(int n, int maxDigits) {
    std::vector<std::string> found;
    for (int lastDigit = 1; lastDigit <= 9; ++lastDigit) {
        std::string reversedDigits(1, static_cast<char>('0' + lastDigit));
        int digit = lastDigit;
        int carry = 0;
        for (int length = 1; length <= maxDigits; ++length) {
            const int partial = n * digit + carry;
            // For n = 4 and last digit 4 the digits come as 4, 6, 5, 2, 0, 1, then 4 * 1 + 0 = 4
            // completes 102564. A leading zero is not accepted.
            if (partial == lastDigit && digit != 0)
                found.emplace_back(reversedDigits.rbegin(), reversedDigits.rend());
            digit = partial % 10;
            carry = partial / 10;
            reversedDigits.push_back(static_cast<char>('0' + digit));
        }
    }
    std::sort(found.begin(), found.end(), textLess);
    return found;
}
