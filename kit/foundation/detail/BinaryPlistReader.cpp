/*
 * Parses a binary property list held in memory into a Value tree, turning every structural problem
 * into an Error instead of a crash. readBinaryPlist checks the magic and version, then a Reader
 * reads the 32-byte trailer, after which object() walks from the top object, following references
 * through the offset table and recursing into arrays and dictionaries. Reads are bounds-checked
 * before use, and any check that fails throws Failure, which read() catches and reports under one
 * error code. Depth, element count, expanded content bytes and one-time container expansion are
 * tracked in Reader fields across the whole walk.
 */
#include "kit/foundation/detail/BinaryPlistReader.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kit/foundation/Utf8.h"

namespace kit::detail {

namespace {

constexpr const char* kDomain = "kit.plist";
constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr double kPlistEpoch = 978307200;

struct Failure {
    std::string message;
};

class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const PlistLimits& limits) : bytes_(bytes), limits_(limits) {}

    // Order matters: the trailer sets objectCount_, which sizes expanded_ before the walk starts,
    // and a Failure thrown anywhere below ends the whole read with error code 3.
    Expected<Value> read() {
        try {
            readTrailer();
            expanded_.assign(objectCount_, false);
            return object(topObject_, 0);
        } catch (const Failure& failure) {
            return Error{kDomain, 3, "Malformed binary property list: " + failure.message};
        }
    }

private:
    [[noreturn]] static void fail(const std::string& message) { throw Failure{message}; }

    uint64_t bigEndian(size_t offset, size_t width) const {
        // Offset is compared first so the subtraction cannot wrap; widths 1 to 8 are all a
        // uint64_t can hold.
        if (width == 0 || width > 8 || offset > bytes_.size() || bytes_.size() - offset < width) fail("read past the end");
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes_[offset + i];
        return value;
    }

    // The trailer is the last 32 bytes: offset width at byte 6, reference width at byte 7, then
    // the 8-byte object count, top object index and offset table position. The minimum size of 41
    // leaves room for the header, one object byte and the trailer.
    void readTrailer() {
        if (bytes_.size() < kHeaderSize + 1 + kTrailerSize) fail("too short");
        size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        uint64_t count = bigEndian(trailer + 8, 8);
        uint64_t top = bigEndian(trailer + 16, 8);
        uint64_t table = bigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) fail("bad integer sizes");
        if (count == 0 || count > limits_.maxObjects) fail("bad object count");
        if (top >= count) fail("bad top object");
        // Dividing instead of multiplying count by offsetSize_ avoids overflow; for example, a
        // trailer at 100, a table at 90 and 2-byte offsets leave room for 5 entries, so a count of
        // 6 fails.
        if (table < kHeaderSize || table > trailer || (trailer - table) / offsetSize_ < count) fail("bad offset table");
        objectCount_ = static_cast<size_t>(count);
        topObject_ = static_cast<size_t>(top);
        offsetTable_ = static_cast<size_t>(table);
    }

    // Callers pass only indexes below objectCount_ (the top object is checked in readTrailer, the
    // others by reference()), so the table slot lies inside the range validated there.
    size_t offsetOf(size_t index) const {
        uint64_t offset = bigEndian(offsetTable_ + index * offsetSize_, offsetSize_);
        // Keeping every offset between the header and the table is what lets object() read the
        // marker byte without a further check.
        if (offset < kHeaderSize || offset >= offsetTable_) fail("object offset out of range");
        return static_cast<size_t>(offset);
    }

    size_t reference(size_t at) const {
        uint64_t ref = bigEndian(at, refSize_);
        if (ref >= objectCount_) fail("object reference out of range");
        return static_cast<size_t>(ref);
    }

    // The byte count or element count after a marker: its low nibble, or an integer object after it.
    std::pair<size_t, size_t> lengthAndStart(size_t offset, uint8_t marker) const {
        size_t length = marker & 0x0F;
        size_t start = offset + 1;
        // Example: marker 0x5F followed by 0x11 0x01 0x00 gives a 2-byte length of 256, with
        // content starting four bytes after the marker.
        if (length == 0x0F) {
            if (start >= offsetTable_) fail("read past the end");
            uint8_t intMarker = bytes_[start];
            if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) fail("bad length");
            size_t width = size_t(1) << (intMarker & 0x0F);
            uint64_t value = bigEndian(start + 1, width);
            // No valid length can exceed the object area, so this also makes the size_t cast
            // lossless; requireSpan then checks the exact span.
            if (value > offsetTable_) fail("length out of range");
            length = static_cast<size_t>(value);
            start += 1 + width;
        }
        return {length, start};
    }

    // Checks that `count` items of `size` bytes from `start` stay inside the object area.
    void requireSpan(size_t start, size_t count, size_t size) const {
        // Division instead of count * size avoids overflow; with size 0 only start is checked.
        if (start > offsetTable_ || (size != 0 && count > (offsetTable_ - start) / size)) fail("read past the end");
    }

    void countElement() {
        // Counts every visit, so a scalar shared by many references is counted each time it is
        // copied.
        if (++elements_ > limits_.maxObjects) fail("too many elements");
    }

    // Shared objects are copied where they are used, so the copies are what must stay bounded: by the
    // same cap as the caller's file.
    void countContentBytes(size_t length) {
        contentBytes_ += length;
        if (contentBytes_ > limits_.maxBytes) fail("expands too much");
    }

    Value object(size_t index, size_t depth) {
        countElement();
        if (depth > limits_.maxDepth) fail("nested too deeply");
        size_t offset = offsetOf(index);
        uint8_t marker = bytes_[offset];
        switch (marker >> 4) {
        // fail never returns, so no case falls through into the next one.
        case 0x0:
            if (marker == 0x08) return Value(false);
            if (marker == 0x09) return Value(true);
            if (marker == 0x00) return Value();
            fail("unknown marker");
        case 0x1: return integer(offset, marker);
        case 0x2: {
            // Reals store their width as a power of two in the low nibble; only nibbles 2 and 3,
            // meaning 4 and 8 bytes, are accepted.
            size_t width = size_t(1) << (marker & 0x0F);
            if (width != 4 && width != 8) fail("bad real size");
            uint64_t bits = bigEndian(offset + 1, width);
            if (width == 4) {
                float f;
                uint32_t narrow = static_cast<uint32_t>(bits);
                std::memcpy(&f, &narrow, 4);
                return Value(static_cast<double>(f));
            }
            double d;
            std::memcpy(&d, &bits, 8);
            return Value(d);
        }
        case 0x3: {
            if (marker != 0x33) fail("bad date");
            uint64_t bits = bigEndian(offset + 1, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            // Dates are a big-endian double relative to the list's epoch; adding kPlistEpoch gives
            // seconds since 1970, the form Date keeps.
            return Value(Date{d + kPlistEpoch});
        }
        case 0x4: {
            auto [length, start] = lengthAndStart(offset, marker);
            requireSpan(start, length, 1);
            countContentBytes(length);
            return Value(Data(bytes_.begin() + start, bytes_.begin() + start + length));
        }
        case 0x5: {
            auto [length, start] = lengthAndStart(offset, marker);
            requireSpan(start, length, 1);
            countContentBytes(length);
            return Value(std::string(reinterpret_cast<const char*>(bytes_.data()) + start, length));
        }
        case 0x6: {
            auto [length, start] = lengthAndStart(offset, marker);
            requireSpan(start, length, 2);
            // UTF-8 needs at most three bytes per UTF-16 unit, so this bounds the converted string
            // before it is built.
            countContentBytes(3 * length);
            return Value(utf16(start, length));
        }
        case 0x8: fail("object references are not supported");
        case 0xA:
        // 0xC objects are read exactly like arrays, so they come back as an Array.
        case 0xC: return array(index, offset, marker, depth);
        case 0xD: return dictionary(index, offset, marker, depth);
        default: fail("unknown marker");
        }
    }

    Value integer(size_t offset, uint8_t marker) const {
        size_t width = size_t(1) << (marker & 0x0F);
        // Widths of 1, 2 and 4 bytes always read as non-negative; an 8-byte value is reinterpreted
        // as two's complement, so the writer's negative numbers come back negative.
        if (width <= 4) return Value(static_cast<int64_t>(bigEndian(offset + 1, width)));
        if (width == 8) return Value(static_cast<int64_t>(bigEndian(offset + 1, 8)));
        if (width == 16) {
            uint64_t high = bigEndian(offset + 1, 8);
            uint64_t low = bigEndian(offset + 9, 8);
            // A 16-byte integer is kept only when it fits 64 bits: a zero high word gives an Int,
            // or a UInt above INT64_MAX such as 2^63; an all-ones high word with the low word's
            // top bit set is a negative Int.
            if (high == 0) return low <= uint64_t(INT64_MAX) ? Value(static_cast<int64_t>(low)) : Value(low);
            if (high == UINT64_MAX && low > uint64_t(INT64_MAX)) return Value(static_cast<int64_t>(low));
            fail("integer out of range");
        }
        fail("bad integer size");
    }

    std::string utf16(size_t start, size_t units) const {
        return utf16ToUtf8(units, [&](size_t i) {
            // Each unit is two big-endian bytes; requireSpan has already checked 2 * units bytes.
            return static_cast<uint32_t>(bytes_[start + 2 * i]) << 8 | bytes_[start + 2 * i + 1];
        });
    }

    // A container is read once. Writers share only scalars (strings, numbers), never an array or a
    // dictionary, so a container reached a second time is hostile: a few hundred bytes of containers
    // each holding the next one twice would expand to millions of copies. Refusing it keeps the work
    // linear in the file's size, and a container holding itself is caught the same way.
    void expandOnce(size_t index) {
        if (expanded_[index]) fail("a container is shared or contains itself");
        expanded_[index] = true;
    }

    Value array(size_t index, size_t offset, uint8_t marker, size_t depth) {
        auto [count, start] = lengthAndStart(offset, marker);
        requireSpan(start, count, refSize_);
        // Marked after the span check but before any child is read, so a child that refers back to
        // this array fails.
        expandOnce(index);
        Array items;
        items.reserve(count);
        // Each reference is range-checked against objectCount_ before object() looks up its
        // offset.
        for (size_t i = 0; i < count; ++i) items.push_back(object(reference(start + i * refSize_), depth + 1));
        return Value(std::move(items));
    }

    Value dictionary(size_t index, size_t offset, uint8_t marker, size_t depth) {
        auto [count, start] = lengthAndStart(offset, marker);
        // Dictionaries hold all key references first, then all value references, hence twice the
        // span.
        requireSpan(start, count, 2 * size_t(refSize_));
        expandOnce(index);
        Dictionary entries;
        for (size_t i = 0; i < count; ++i) {
            Value key = object(reference(start + i * refSize_), depth + 1);
            // Keys must be strings, since entries are stored under key.asString().
            if (!key.isString()) fail("dictionary key is not a string");
            Value value = object(reference(start + (count + i) * refSize_), depth + 1);
            entries[key.asString()] = std::move(value);
        }
        return Value(std::move(entries));
    }

    std::span<const uint8_t> bytes_;
    // Held by reference, so a Reader must not outlive the limits it was given; readBinaryPlist
    // uses it only as a temporary.
    const PlistLimits& limits_;
    size_t offsetSize_ = 0;
    size_t refSize_ = 0;
    size_t objectCount_ = 0;
    size_t topObject_ = 0;
    size_t offsetTable_ = 0;
    size_t elements_ = 0;
    size_t contentBytes_ = 0;
    // One flag per object index, sized in read() from the trailer's count.
    std::vector<bool> expanded_;
};

} // namespace

bool looksLikeBinaryPlist(std::span<const uint8_t> bytes) {
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "bplist", 6) == 0;
}

Expected<Value> readBinaryPlist(std::span<const uint8_t> bytes, const PlistLimits& limits) {
    // Only version 00 is accepted, and input shorter than the full magic is refused before any
    // trailer parsing.
    if (!looksLikeBinaryPlist(bytes) || bytes.size() < 8 || std::memcmp(bytes.data() + 6, "00", 2) != 0)
        return Error{kDomain, 3, "Not a binary property list of a known version"};
    return Reader(bytes, limits).read();
}

} // namespace kit::detail
