#pragma once

#include "kit/foundation/Fnv1a.h"
#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Rect.h"
#include "kit/graphics/Size.h"

#include <cstddef>
#include <cstdint>

namespace kit {

/// A 64-bit FNV-1a digest of the values that decide how something looks; equal values give equal
/// digests within a run, which is all the caches compare.
class Fingerprint {
public:
    Fingerprint& add(const void* data, std::size_t size) {
        hash_.add(data, size);
        return *this;
    }
    Fingerprint& add(double v) { return add(&v, sizeof v); }
    Fingerprint& add(uint64_t v) { return add(&v, sizeof v); }
    Fingerprint& add(bool v) { return add(static_cast<uint64_t>(v)); }
    Fingerprint& add(const void* p) { return add(reinterpret_cast<uint64_t>(p)); }
    Fingerprint& add(const Rect& r) {
        return add(r.origin.x).add(r.origin.y).add(r.size.width).add(r.size.height);
    }
    Fingerprint& add(Size s) { return add(s.width).add(s.height); }
    Fingerprint& add(const Color& c) { return add(c.red).add(c.green).add(c.blue).add(c.alpha); }
    Fingerprint& add(const AffineTransform& t) {
        return add(t.a).add(t.b).add(t.c).add(t.d).add(t.tx).add(t.ty);
    }
    uint64_t value() const { return hash_.value(); }

private:
    Fnv1a hash_;
};

} // namespace kit
