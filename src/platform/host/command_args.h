#pragma once
#include <cstdint>
#include <string>

namespace bs {

// Command-line values shared by `bankshot sim` and `bankshot play`. Both take the whole
// string or nothing, so "0.5s" or "12x" is refused rather than read as a prefix. Numbers are
// plain decimals: an optional minus, digits, and an optional point with more digits ("2",
// "0.25", "-1"); spaces, a plus, hex, exponents, "inf" and "nan" are refused.
bool ParseNumberArg(const std::string& s, double* out);
bool ParseSeedArg(const std::string& s, uint64_t* out);

}  // namespace bs
