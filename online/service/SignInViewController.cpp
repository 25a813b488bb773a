/*
 * Builds and runs one of three sign-in forms, chosen by the service: a single name on this
 * computer, an account name and password, or those plus a server address when the service is a
 * RemoteMatchService. One NameKeyboardView types into whichever entry `editing_` names: `typed`
 * writes the text into the matching member through `editedText`, and `refreshEntries` mirrors
 * every entry into its button's title. Before each placement `willLayoutColumn` decides whether
 * the column goes compact, and `heightOfViewInWidth` then shares the room left between the keys
 * and the error. Sign-in requests go to the service with callbacks holding only a weak pointer,
 * and `signInAnswered` either shows the error or closes the screen.
 */
#include "online/service/SignInViewController.h"

#include "core/services/TextFormat.h"
#include "kit/foundation/TextCase.h"
#include "kit/gamekit/MatchService.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/views/Label.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/ServiceErrorText.h"
#include "online/service/TypedText.h"
#include "ui/buttons/VLIconButton.h"

#include <algorithm>
#include <filesystem>

namespace velmora {

namespace {

// Turns a refused address's problem into a text key; a value not listed falls through to the
// generic failure key.
std::string keyForAddressProblem(kit::MatchServerAddressProblem problem) {
    switch (problem) {
    case kit::MatchServerAddressProblem::NotHttp:
        return "online_error_address_not_http";
    case kit::MatchServerAddressProblem::NotJustHostAndPort:
        return "online_error_address_extra";
    case kit::MatchServerAddressProblem::NoValidHost:
        return "online_error_address_host";
    case kit::MatchServerAddressProblem::PlainHttpAcrossNetwork:
        return "online_error_address_plain_http";
    }
    return "online_error_failed";
}

} // namespace

// The kind of form is fixed here, once: `asksForAccount_` from the service's sign-in kind,
// `address_` from its current location, and `remote_` stays null unless the service is a
// RemoteMatchService, which is what later allows a server entry.
SignInViewController::SignInViewController(std::shared_ptr<kit::MatchService> service)
    : service_(std::move(service))
    , asksForAccount_(service_->signInKind() == kit::SignInKind::Account)
    , address_(service_->location())
    , remote_(std::dynamic_pointer_cast<kit::RemoteMatchService>(service_)) {
    setTitleKey("online_title");
}

void SignInViewController::buildColumn() {
    // Callbacks keep only a weak pointer, so the views holding them do not keep this screen alive;
    // `shared_from_this` needs the controller to be owned by a shared_ptr already.
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    // Wraps a member function into a callback that does nothing once the controller is gone.
    auto act = [weak](void (SignInViewController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    messageLabel_ = makeLabel(16, false);
    nameKeyboard_ = std::make_shared<NameKeyboardView>();
    nameKeyboard_->setOnChange([weak](const std::string& text) {
        if (auto self = weak.lock()) self->typed(text);
    });
    nameKeyboard_->setOnReturn(act(&SignInViewController::signIn));
    errorLabel_ = makeLabel(14, true);
    signInButton_ = makeButton(act(&SignInViewController::signIn));
    locationLabel_ = makeLabel(12, true);
    // The account controls exist only on the account form; on the name form they stay null, and
    // `refreshColors`, `refreshSignInButton` and `fullColumn` check for that.
    if (asksForAccount_) {
        accountButton_ = makeButton([weak] {
            if (auto self = weak.lock()) self->editPassword(false);
        });
        passwordButton_ = makeButton([weak] {
            if (auto self = weak.lock()) self->editPassword(true);
        });
        if (remote_)
            serverButton_ = makeButton([weak] {
                if (auto self = weak.lock()) self->editEntry(Entry::Server);
            });
        nameKeyboard_->setOnTab(act(&SignInViewController::editNextEntry));
        createAccountButton_ = makeButton(act(&SignInViewController::createAccount));
        // Runs only after every entry button is made, since it sets all their titles.
        refreshEntries();
    }
    refreshSignInButton();
}

std::vector<ServiceViewController::ColumnItem> SignInViewController::column() const {
    return columnItems(compact_);
}

// Compact halves each space and rounds it: 12 becomes 6, 24 becomes 12, 8 becomes 4.
std::vector<ServiceViewController::ColumnItem> SignInViewController::columnItems(bool compact) const {
    auto items = fullColumn();
    if (!compact) return items;
    for (auto& item : items)
        item.spaceAfter = std::round(item.spaceAfter / 2);
    // Nothing follows the last control: its space goes to the error's last line.
    items.back().spaceAfter = 0;
    return items;
}

// The server layout is tested first because it has a server button as well as the account flag; it
// leaves out the location label, since the address entry already shows it.
std::vector<ServiceViewController::ColumnItem> SignInViewController::fullColumn() const {
    // A server's address is in its own entry; a file's name is told under the form.
    if (serverButton_)
        return {{messageLabel_, 16}, {accountButton_, 8}, {passwordButton_, 8}, {serverButton_, 12},
                {nameKeyboard_, 12}, {errorLabel_, 12},   {signInButton_, 12},  {createAccountButton_, 24}};
    if (asksForAccount_)
        return {{messageLabel_, 16}, {accountButton_, 8}, {passwordButton_, 12},      {nameKeyboard_, 12},
                {errorLabel_, 12},   {signInButton_, 12}, {createAccountButton_, 24}, {locationLabel_, 8}};
    return {{messageLabel_, 16},
            {nameKeyboard_, 12},
            {errorLabel_, 12},
            {signInButton_, 24},
            {locationLabel_, 8}};
}

// Only the keyboard and the error get fitted heights; both come from one `fittedHeights` pass over
// the current column.
double SignInViewController::heightOfViewInWidth(const kit::View& view, double width) const {
    if (&view == nameKeyboard_.get()) return fittedHeights(width).keyboard;
    if (&view == errorLabel_.get()) return fittedHeights(width).error;
    return ServiceViewController::heightOfViewInWidth(view, width);
}

// Decided before placement, from the full layout, so `column()` and `fittedHeights` then read the
// same `compact_`.
void SignInViewController::willLayoutColumn() {
    compact_ = needsCompactColumn(columnWidth());
    // The form's own labels say what to type; the message is what gives way on a small screen.
    messageLabel_->setHidden(compact_);
}

// Measures the non-compact column with the keys at their lowest height and the error at its full
// height, and goes compact only when even that is taller than the room under the title.
bool SignInViewController::needsCompactColumn(double width) const {
    double needed = kColumnTop;
    for (const auto& [view, spaceAfter] : columnItems(false)) {
        // The message counts even while hidden: it was hidden by an earlier compact pass, and the
        // full layout must still be measured with it to know whether the column can leave compact.
        if (view != messageLabel_ && view->isHidden()) continue;
        needed += spaceAfter;
        if (view == nameKeyboard_)
            needed += nameKeyboard_->minimumHeightForWidth(width);
        else
            needed += ServiceViewController::heightOfViewInWidth(*view, width);
    }
    return needed > columnAvailableHeight();
}

// Every control stays in the window whatever the error says, in any language and on any device: the
// keys get lower first, then the error shows the lines that are left, its last one cut short.
SignInViewController::FittedHeights SignInViewController::fittedHeights(double width) const {
    // Adds up every visible view's space after it, and the heights of all visible views except the
    // keyboard and the error, which share what is left.
    double others = 0;
    for (const auto& [view, spaceAfter] : column()) {
        if (view->isHidden()) continue;
        others += spaceAfter;
        if (view != nameKeyboard_ && view != errorLabel_)
            others += ServiceViewController::heightOfViewInWidth(*view, width);
    }
    // The room left for the keys and the error together.
    const double space = columnAvailableHeight() - kColumnTop - others;
    const double fullKeyboard = nameKeyboard_->heightForWidth(width);
    const double fullError = ServiceViewController::heightOfViewInWidth(*errorLabel_, width);
    // For example, with 192 left, full keys 200 high, lowest keys 120 and a full error 40 high,
    // the keys get clamp(152, 120, 200) = 152 and the error gets all 40; with a full error 100
    // high, the keys drop to their lowest, 120, and the error gets 72.
    const double keyboard =
        std::clamp(space - fullError, nameKeyboard_->minimumHeightForWidth(width), fullKeyboard);
    // The error never gets less than kErrorLeastHeight, even when that is more than the room left.
    return {keyboard, std::min(fullError, std::max(kErrorLeastHeight, space - keyboard))};
}

void SignInViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    // Texts can be refreshed before `buildColumn` has made the views; until then there is nothing
    // to set.
    if (!messageLabel_) return;
    signInButton_->setTitle(localized("online_sign_in"));
    if (asksForAccount_) {
        messageLabel_->setText(localized("online_account_message"));
        createAccountButton_->setTitle(localized("online_create_account"));
        refreshEntries();
    } else {
        messageLabel_->setText(localized("online_choose_name"));
        nameKeyboard_->setPlaceholder(localized("online_name_placeholder"));
    }
    // The player's service in words: on this computer, or the server's host.
    std::string host = service_->location();
    // Everything up to and including the first "://" is removed, leaving the host part for the
    // label.
    if (const auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
    // On the name form the label says this computer; on the account form an empty host leaves the
    // label empty.
    locationLabel_->setText(!asksForAccount_ ? localized("online_location_this_computer")
                            : host.empty()   ? std::string()
                                             : TextFormat::fill(localized("online_location_server"), {host}));
    relayoutColumn();
}

void SignInViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (nameKeyboard_) nameKeyboard_->refreshColors();
    // Buttons the current form never made are null and are skipped.
    for (const auto& button :
         {signInButton_, accountButton_, passwordButton_, serverButton_, createAccountButton_})
        if (button) button->refreshColors();
}

// The entries show what they hold (the password as dots); the keys type into the chosen one.
void SignInViewController::refreshEntries() {
    // An empty entry shows the placeholder mark in place of its text.
    const auto shown = [](const std::string& text, const std::string& placeholder) {
        return text.empty() ? placeholder : text;
    };
    accountButton_->setTitle(
        TextFormat::fill(localized("online_account_field"), {shown(accountName_, "\u2026")}));
    // The password's dots are counted in characters, not bytes, so a character of several bytes
    // gives one dot.
    passwordButton_->setTitle(
        TextFormat::fill(localized("online_password_field"),
                         {shown(NameKeyboardView::dots(TypedText::characterCount(password_)), "\u2026")}));
    accountButton_->setSelected(editing_ == Entry::Account);
    passwordButton_->setSelected(editing_ == Entry::Password);
    if (serverButton_) {
        // The label in the buttons' capitals; the address as it is, since its case can matter.
        serverButton_->setTitleKeepingCase(
            TextFormat::fill(kit::uppercased(localized("online_server_field")), {shown(address_, "\u2026")}));
        serverButton_->setSelected(editing_ == Entry::Server);
    }
    // The keyboard's placeholder follows the entry being edited; Server is the last case, so it is
    // the default.
    const char* placeholder = editing_ == Entry::Account    ? "online_account_placeholder"
                              : editing_ == Entry::Password ? "online_password_placeholder"
                                                            : "online_server_placeholder";
    nameKeyboard_->setPlaceholder(localized(placeholder));
    nameKeyboard_->setEditedEntry(editing_ == Entry::Account    ? accountButton_
                                  : editing_ == Entry::Password ? passwordButton_
                                                                : serverButton_);
}

// Does nothing on the name form, and refuses Server when there is no server button; otherwise it
// loads the chosen entry's stored text into the keyboard, so switching entries never mixes their
// texts.
void SignInViewController::editEntry(Entry entry) {
    if (!asksForAccount_ || (entry == Entry::Server && !serverButton_)) return;
    editing_ = entry;
    nameKeyboard_->setKind(entry == Entry::Account    ? NameKeyboardView::Kind::Name
                           : entry == Entry::Password ? NameKeyboardView::Kind::Password
                                                      : NameKeyboardView::Kind::Address);
    nameKeyboard_->setText(editedText());
    refreshEntries();
    relayoutColumn();
}

// Tab goes from Account to Password, then to Server when there is one, and back to Account.
void SignInViewController::editNextEntry() {
    switch (editing_) {
    case Entry::Account:
        return editEntry(Entry::Password);
    case Entry::Password:
        return editEntry(serverButton_ ? Entry::Server : Entry::Account);
    case Entry::Server:
        return editEntry(Entry::Account);
    }
}

// Returns a reference, so `typed` can write the keyboard's text straight into the edited member.
std::string& SignInViewController::editedText() {
    switch (editing_) {
    case Entry::Password:
        return password_;
    case Entry::Server:
        return address_;
    case Entry::Account:
        break;
    }
    return accountName_;
}

// The keyboard reports its whole text on each change; any typing also clears the error shown.
void SignInViewController::typed(const std::string& text) {
    if (asksForAccount_) {
        editedText() = text;
        refreshEntries();
    }
    errorLabel_->setText({});
    refreshSignInButton();
    relayoutColumn();
}

// Busy while either button shows loading, which is how a request in flight is known.
bool SignInViewController::isBusy() const {
    return signInButton_->isLoading() || (createAccountButton_ && createAccountButton_->isLoading());
}

void SignInViewController::refreshSignInButton() {
    // The account form needs all three texts; the address counts too, since the player can empty
    // it in the server entry.
    const bool ready = asksForAccount_ ? !accountName_.empty() && !password_.empty() && !address_.empty()
                                       : !nameKeyboard_->text().empty();
    signInButton_->setEnabled(ready && !isBusy());
    if (createAccountButton_) createAccountButton_->setEnabled(ready && !isBusy());
}

void SignInViewController::signIn() {
    // The account form's Return and sign-in button both go through `submitAccount`.
    if (asksForAccount_) return submitAccount(false);
    const std::string name = nameKeyboard_->text();
    // An empty name or a request already in flight sends nothing.
    if (name.empty() || isBusy()) return;
    signInButton_->setLoading(true);
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    service_->signInWithPlayerName(name, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->signInAnswered(error);
    });
}

void SignInViewController::createAccount() {
    if (asksForAccount_) submitAccount(true);
}

bool SignInViewController::useTypedAddress() {
    // Nothing to change when the service has no settable address, or when the typed address is
    // already the one in use.
    if (!remote_ || address_ == remote_->location()) return true;
    if (auto refused = remote_->setAddress(address_)) {
        const auto problem = kit::MatchServerAddress::problemOf(*refused);
        showError(problem ? localized(keyForAddressProblem(*problem))
                          : ServiceErrorText::textForError(*refused));
        return false;
    }
    // Takes the service's location in place of the typed text, and puts it into the keyboard if
    // the server entry is being edited, so the keys and the entry show the same address.
    address_ = remote_->location();
    refreshEntries();
    if (editing_ == Entry::Server) nameKeyboard_->setText(address_);
    return true;
}

void SignInViewController::submitAccount(bool create) {
    if (accountName_.empty() || password_.empty() || isBusy()) return;
    // Checked in characters, and only for a new account: a password of 7 characters is refused
    // here, before any request.
    if (create && TypedText::characterCount(password_) < kMinimumPasswordLength)
        return showError(localized("online_error_password_too_short"));
    // The address is applied before the request, so it goes to the server that was typed.
    if (!useTypedAddress()) return;
    (create ? createAccountButton_ : signInButton_)->setLoading(true);
    refreshSignInButton();
    std::weak_ptr<SignInViewController> weak =
        std::static_pointer_cast<SignInViewController>(shared_from_this());
    service_->signInWithAccount(accountName_, password_, create, [weak](std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->signInAnswered(error);
    });
}

void SignInViewController::signInAnswered(const std::optional<kit::Error>& error) {
    // Both buttons are reset, whichever one was loading.
    signInButton_->setLoading(false);
    if (createAccountButton_) createAccountButton_->setLoading(false);
    refreshSignInButton();
    // On the account form, a refusal for lack of authentication is shown as a wrong name or
    // password; any other error uses the general text.
    if (error) {
        // Refused credentials: on this screen that can only mean the name or the password is wrong.
        const bool wrongPassword =
            asksForAccount_ && kit::isMatchServiceError(*error, kit::MatchServiceErrorCode::NotAuthenticated);
        return showError(wrongPassword ? localized("online_error_wrong_password")
                                       : ServiceErrorText::textForError(*error));
    }
    // Signed in: the screen's work is done.
    VLViewController::dismiss();
}

void SignInViewController::showError(const std::string& text) {
    errorLabel_->setText(text);
    relayoutColumn();
}

// Closing by the player cancels a pending sign-in first; a successful sign-in closes through the
// base directly and skips this.
void SignInViewController::dismiss() {
    service_->cancelSignIn();
    VLViewController::dismiss();
}

} // namespace velmora
