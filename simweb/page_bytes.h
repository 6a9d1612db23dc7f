#pragma once

#include <string>

namespace fakeweb {

// The bytes a GB2312 service sends for a page written here in UTF-8 (GB18030,
// which is GBK's bytes for every GBK character, as the program encodes them too).
std::string gb2312(const std::string &utf8);

// A deterministic 64-bit FNV-1a hash: the simulated figures of a domain come from it.
unsigned long fnv1a(const std::string &text);

// The body of the simulated web's 404 answers.
inline constexpr const char *kNotFoundBody = "<html><body>not found</body></html>";

} // namespace fakeweb
