/*
 * Turns a board file's flat arrays of numeric codes into the board's byte values: each element is
 * first read as an unsigned code, then mapped by the translator for types, states or substates.
 * Negative or out-of-range numbers become the largest unsigned code, which the type and state
 * translators treat like any unknown code (normal and empty).
 */
#include "core/board/BoardFileImport.h"

#include "core/board/BoardValues.h"
#include "core/board/RampartCode.h"

#include <cmath>
#include <limits>

namespace velmora::BoardFileImport {

namespace {

// The element's unsigned integer value; no code for anything that is not a number.
std::uint64_t codeOfElement(const kit::Value& element) {
    if (element.isUInt()) return element.asUInt();
    if (element.isInt()) {
        const std::int64_t number = element.asInt();
        // A negative integer becomes the largest code instead of wrapping round.
        return number < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(number);
    }
    if (element.isDouble()) {
        const double number = element.asDouble();
        // NaN, infinities, negatives and anything from 2^64 up become the largest code; doubles in
        // range are truncated, so 3.9 reads as 3.
        if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        return static_cast<std::uint64_t>(number);
    }
    // Strings, dictionaries and other non-numbers read as code 0.
    return 0;
}

// Translates each element in order; a non-array gives nullopt while an empty array gives an empty
// vector.
template <class Translate>
std::optional<std::vector<std::uint8_t>> translate(const kit::Value& value, Translate translateCode) {
    if (!value.isArray()) return std::nullopt;
    std::vector<std::uint8_t> codes;
    codes.reserve(value.asArray().size());
    for (const kit::Value& element : value.asArray())
        codes.push_back(translateCode(codeOfElement(element)));
    return codes;
}

} // namespace

std::optional<std::vector<std::uint8_t>> typesFromFlatMatrix(const kit::Value& value) {
    return translate(value, typeForNumber);
}

std::optional<std::vector<std::uint8_t>> statesFromFlatMatrix(const kit::Value& value) {
    return translate(value, stateForNumber);
}

std::optional<std::vector<std::uint8_t>> subStatesFromFlatMatrix(const kit::Value& value) {
    return translate(value, subStateForNumber);
}

std::uint8_t typeForNumber(std::uint64_t number) {
    // Only code 1 is unfortifiable; 0, 2 and the largest code are all normal.
    return number == 1 ? TileTypeUnfortifiable : TileTypeNormal;
}

std::uint8_t stateForNumber(std::uint64_t number) {
    switch (number) {
    case 1:
        return TileStateKingPlayer1;
    case 2:
        return TileStateKingPlayer2;
    case 3:
        return TileStatePlayer1;
    case 4:
        return TileStatePlayer2;
    default:
        return TileStateEmpty;
    }
}

std::uint8_t subStateForNumber(std::uint64_t number) {
    return subStateOfRampartCode(number, NoSideRampartCode::Read);
}

} // namespace velmora::BoardFileImport
