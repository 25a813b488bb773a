/*
 * Names pass through ICU as UTF-16: each function decodes UTF-8 with toUtf16, works on that buffer
 * and encodes back with toUtf8. normalized gives NFC and refuses characters that hide or turn
 * text; checkScripts folds compatibility forms and case, then asks a spoof checker for the highly
 * restrictive level; lookalikeKey and foldedKey give keys for comparing names. The ICU calls
 * follow one pattern: a first call without a buffer learns the length, then a second call fills a
 * buffer of that size.
 */
#include "server/accounts/PlayerNames.h"

#include "kit/gamekit/MatchServiceError.h"

#include <memory>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <vector>

namespace velmora::matchd {

namespace {

using UText16 = std::vector<UChar>;

// Every refusal of a name itself carries InvalidName; faults of the checking use Unknown instead.
kit::Error invalid(const std::string& message) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::InvalidName, message);
}

bool toUtf16(const std::string& text, UText16& out) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    // The sizing call reports U_BUFFER_OVERFLOW_ERROR together with the needed length, which is
    // expected here; any other failure, such as ill-formed UTF-8, refuses the text.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    out.assign(static_cast<std::size_t>(length), 0);
    // Reset because it still holds the overflow from the sizing call, and an ICU call does nothing
    // when handed a failed status.
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status);
}

std::string toUtf8(const UText16& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    // An empty string stands for a failed encoding.
    return U_SUCCESS(status) ? out : std::string();
}

UText16 normalize(const UNormalizer2* normalizer, UErrorCode status, const UText16& text) {
    // The status is the one from fetching the normalizer: when that failed, or the normalizing
    // fails, the text comes back unchanged rather than refused.
    if (U_FAILURE(status)) return text;
    int32_t length = unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), nullptr, 0,
                                      &status);
    UText16 out(static_cast<std::size_t>(length), 0);
    status = U_ZERO_ERROR;
    unorm2_normalize(normalizer, text.data(), static_cast<int32_t>(text.size()), out.data(), length, &status);
    return U_SUCCESS(status) ? out : text;
}

UText16 nfc(const UText16& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
    return normalize(normalizer, status, text);
}

// Compatibility forms and case together: fullwidth, mathematical bold and a ligature meet their
// plain lower-case letters.
UText16 nfkcCaseFolded(const UText16& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKCCasefoldInstance(&status);
    return normalize(normalizer, status, text);
}

struct SpoofCheckerClose {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};
using SpoofChecker = std::unique_ptr<USpoofChecker, SpoofCheckerClose>;

// Refuses more than one script, save Latin with the scripts written beside it in East Asia.
SpoofChecker scriptChecker() {
    UErrorCode status = U_ZERO_ERROR;
    SpoofChecker checker(uspoof_open(&status));
    if (U_FAILURE(status)) return nullptr;
    uspoof_setChecks(checker.get(), USPOOF_RESTRICTION_LEVEL, &status);
    uspoof_setRestrictionLevel(checker.get(), USPOOF_HIGHLY_RESTRICTIVE);
    if (U_FAILURE(status)) return nullptr;
    return checker;
}

// Characters a reader cannot see for what they are: they make one name look like another.
bool isHiddenOrTurning(UChar32 c) {
    // Controls, format characters, unassigned and private-use code points, surrogates and line or
    // paragraph separators are refused; of the space separators only U+0020 passes, so a no-break
    // or ideographic space is refused.
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    case U_SPACE_SEPARATOR:
        return c != ' ';
    default:
        break;
    }
    // The rest are still refused when default ignorable, a direction control or a variation
    // selector, which the categories above do not all cover.
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) || u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR);
}

} // namespace

kit::Expected<std::string> PlayerNames::normalized(const std::string& name) {
    UText16 text;
    if (!toUtf16(name, text)) return invalid("A name is UTF-8 text");
    text = nfc(text);
    // U16_NEXT steps one or two units, so each code point is tested whole and a surrogate pair
    // reads as one character.
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        if (isHiddenOrTurning(c)) return invalid("A name holds only visible characters and plain spaces");
    }
    return toUtf8(text);
}

kit::Expected<void> PlayerNames::checkScripts(const std::string& name) {
    UText16 text;
    if (!toUtf16(name, text)) return invalid("A name is UTF-8 text");
    // Looked at as it reads: mathematical letters count for the script of the letters they show.
    text = nfkcCaseFolded(text);
    auto checker = scriptChecker();
    // A checker that cannot open gives Unknown, so the name itself is not blamed.
    if (!checker) return kit::matchServiceError(kit::MatchServiceErrorCode::Unknown, "Names cannot be checked now");
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed =
        uspoof_check2(checker.get(), text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
    if (U_FAILURE(status))
        return kit::matchServiceError(kit::MatchServiceErrorCode::Unknown, "Names cannot be checked now");
    // Only the restriction-level bit counts, the only check set in scriptChecker.
    if (failed & USPOOF_RESTRICTION_LEVEL)
        return invalid("A name is written in one script: letters of two alphabets (such as Latin and "
                       "Cyrillic) together can pass for another player's name");
    return {};
}

std::string PlayerNames::lookalikeKey(const std::string& name) {
    UText16 text;
    toUtf16(name, text);
    text = nfkcCaseFolded(text);
    UErrorCode status = U_ZERO_ERROR;
    SpoofChecker checker(uspoof_open(&status));
    // Without a checker, or when the skeleton fails, the case-folded compatibility form serves as
    // the key, so a key is always returned.
    if (U_FAILURE(status)) return toUtf8(text);
    int32_t length =
        uspoof_getSkeleton(checker.get(), 0, text.data(), static_cast<int32_t>(text.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return toUtf8(text);
    UText16 skeleton(static_cast<std::size_t>(length), 0);
    status = U_ZERO_ERROR;
    uspoof_getSkeleton(checker.get(), 0, text.data(), static_cast<int32_t>(text.size()), skeleton.data(), length,
                       &status);
    return toUtf8(U_SUCCESS(status) ? skeleton : text);
}

std::string PlayerNames::foldedKey(const std::string& name) {
    UText16 text;
    toUtf16(name, text);
    UErrorCode status = U_ZERO_ERROR;
    // Full default folding lengthens some text, hence the sizing call; "Straße" and "STRASSE" both
    // give "strasse", and NFC afterwards puts the folded result back in one form.
    int32_t length = u_strFoldCase(nullptr, 0, text.data(), static_cast<int32_t>(text.size()),
                                   U_FOLD_CASE_DEFAULT, &status);
    UText16 folded(static_cast<std::size_t>(length), 0);
    status = U_ZERO_ERROR;
    u_strFoldCase(folded.data(), length, text.data(), static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT,
                  &status);
    // If folding failed, the unfolded text is used.
    return toUtf8(nfc(U_SUCCESS(status) ? folded : text));
}

} // namespace velmora::matchd
