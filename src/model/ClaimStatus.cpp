/*
 * Maps each ClaimStatus to and from its stored English text, and decides which review decisions
 * may move a claim. Parsing, hashing and JSON reading all go through claimStatusText. Renaming one
 * of those texts therefore changes stored data, hash values and accepted input together.
 */
#include "model/ClaimStatus.h"

#include <QHashFunctions>

QString claimStatusText(ClaimStatus status)
{
    switch (status) {
    case ClaimStatus::draft:
        return QStringLiteral("Draft");
    case ClaimStatus::submitted:
        return QStringLiteral("Submitted");
    case ClaimStatus::changesRequested:
        return QStringLiteral("Changes Requested");
    case ClaimStatus::approved:
        return QStringLiteral("Approved");
    case ClaimStatus::rejected:
        return QStringLiteral("Rejected");
    }
    // Reached only for a value outside the five cases, which then gets an empty text that no valid
    // status shares.
    return {};
}

std::optional<ClaimStatus> claimStatusFromText(const QString &text)
{
    // A linear scan over the five cases that compares the whole text, so "approved" in lower case
    // gives nothing.
    for (ClaimStatus status : allClaimStatuses()) {
        if (claimStatusText(status) == text)
            return status;
    }
    return std::nullopt;
}

const QList<ClaimStatus> &allClaimStatuses()
{
    static const QList<ClaimStatus> all{ClaimStatus::draft, ClaimStatus::submitted,
                                        ClaimStatus::changesRequested, ClaimStatus::approved,
                                        ClaimStatus::rejected};
    return all;
}

bool canTransition(ClaimStatus from, ClaimStatus to)
{
    switch (from) {
    case ClaimStatus::submitted:
        return to == ClaimStatus::changesRequested || to == ClaimStatus::approved ||
               to == ClaimStatus::rejected;
    case ClaimStatus::changesRequested:
        return to == ClaimStatus::approved || to == ClaimStatus::rejected;
    case ClaimStatus::approved:
        // Approved may only go back to changesRequested; this is the move by which an approved
        // claim is sent back.
        return to == ClaimStatus::changesRequested;
    case ClaimStatus::draft:
    case ClaimStatus::rejected:
        return false;
    }
    return false;
}

size_t qHash(ClaimStatus status, size_t seed)
{
    // Hashes the text rather than the enum's integer value, so equal statuses hash equally for a
    // given seed.
    return qHash(claimStatusText(status), seed);
}

ClaimStatus readClaimStatus(const JsonReader &reader, QLatin1StringView key)
{
    const auto status = claimStatusFromText(reader.string(key));
    if (!status)
        reader.fail(key, QStringLiteral("not a claim status"));
    return *status;
}
