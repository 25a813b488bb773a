// XML and binary property lists: never a crash, and what is read is written back unchanged.
#include "FuzzInput.h"
#include "kit/formats/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Value equality where NaN equals NaN, and a date may move by the rounding of the format's 2001 epoch
// (a date a hair after 1970 cannot be stored more finely than that).
bool same(const kit::Value& a, const kit::Value& b) {
    if (a.isDouble() && b.isDouble()) {
        const double x = a.asDouble(), y = b.asDouble();
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.isDate() && b.isDate()) {
        const double x = a.asDate().secondsSince1970, y = b.asDate().secondsSince1970;
        return (std::isnan(x) && std::isnan(y)) || x == y ||
               std::fabs(x - y) <= 1e-6 * std::fmax(1, std::fabs(x));
    }
    if (a.type() != b.type() && !(a.isInteger() && b.isInteger())) return false;
    if (a.isArray()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same(a.at(i), b.at(i))) return false;
        return true;
    }
    if (a.isDictionary()) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.asDictionary())
            if (!b.contains(key) || !same(value, b[key])) return false;
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = kit::PropertyList::read(velmora::fuzz::bytesOf(data, size));
    if (!read || read->isNull()) return 0;
    auto again = kit::PropertyList::read(kit::PropertyList::writeBinary(*read));
    if (!again || !same(*read, *again)) std::abort();
    return 0;
}
