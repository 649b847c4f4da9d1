// digitshifter: the smallest N-parasitic number at or above a start value X.
#include "digitshifter.hpp"
#include "parasitic.hpp"

int main() { return runDigitshifter(getPara); }
