/*
 * Converts UTF-8 text into the GBK bytes that a GB2312 page is sent in, and hashes text with
 * 64-bit FNV-1a so simulated figures are deterministic.
 */
#include "page_bytes.h"

#include "platform/charset.h"

#include <QString>

namespace fakeweb {

std::string gb2312(const std::string &utf8) {
    return tolvera::encodeGbk(QString::fromStdString(utf8)).toStdString();
}

unsigned long fnv1a(const std::string &text) {
    unsigned long hash = 1469598103934665603UL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211UL;
    }
    return hash;
}

} // namespace fakeweb
