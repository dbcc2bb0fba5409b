#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "model/PayeeProfile.h"

#include <QMap>
#include <QString>

#include <optional>

// Whether a claim may be submitted and whether payee details are complete
// and well-formed. Messages are shown to the user as they are.

// The keys of a profile's field messages, in form order.
enum class PayeeProfileField {
    username,
    firstName,
    lastName,
    studentNumber,
    phone,
    fpsName,
    email
};

// Which part of a claim a failing check is about.
enum class ClaimCheckPlace {
    payee,
    amount,
    rate,
    title,
    category,
    remarks,
    documentDate,
    // The number or size of the files; `attachmentCategory` names the
    // category of the offending file when one is to blame.
    attachments,
    receipt,
    statement,
    exchangeEvidence
};

struct ClaimCheckFailure {
    QString message;
    ClaimCheckPlace place = ClaimCheckPlace::payee;
    std::optional<QString> attachmentCategory;
};

// The first failing check of a claim about to be submitted, or nothing. In
// the guest workspace an empty payee last name counts as filled. Status,
// deadline and allowances are judged elsewhere.
[[nodiscard]] std::optional<QString> validationError(const Claim &claim, const Budget &budget,
                                                     bool isGuest);
// The same check, also telling which part of the claim failed.
[[nodiscard]] std::optional<ClaimCheckFailure>
validationFailure(const Claim &claim, const Budget &budget, bool isGuest);

// One message per faulty field; empty when the profile is valid. The last
// name is not checked for a guest; a blank e-mail only counts when required.
[[nodiscard]] QMap<PayeeProfileField, QString> validationErrors(const PayeeProfile &profile,
                                                                bool isGuest, bool requireEmail);

// Names, FPS name, student or staff number, phone and username all pass;
// the e-mail plays no part.
[[nodiscard]] bool isComplete(const PayeeProfile &profile);
// As above, except that a guest's empty last name counts as "Guest".
[[nodiscard]] bool isComplete(const PayeeProfile &profile, bool isGuest);

// Some Unicode scalar lies in a CJK, kana, Hangul or full-width block.
[[nodiscard]] bool containsCJKCharacters(const QString &text);
// Trimmed and lower-cased: 3 to 30 bytes of a–z, 0–9, "." and "_".
[[nodiscard]] bool isValidUsername(const QString &text);
// Some byte is not a–z, 0–9, "." or "_"; false for the empty text.
[[nodiscard]] bool hasNonUsernameCharacter(const QString &text);
// Exactly 10 digits (student) or 6 digits (staff), untrimmed.
[[nodiscard]] bool isValidStudentOrStaffNumber(const QString &text);
// Some byte is not an ASCII digit; false for the empty text.
[[nodiscard]] bool hasNonDigitCharacter(const QString &text);
// Trimmed and lower-cased: at most 254 bytes and a plain address form.
[[nodiscard]] bool isValidEmail(const QString &text);
