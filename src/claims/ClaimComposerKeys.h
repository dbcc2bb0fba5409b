#pragma once

#include <QString>

// The composer's fixed currency and category keys, shared by its sources.
namespace ClaimComposerKeys {

inline const QString hkd = QStringLiteral("HKD");
inline const QString aiTools = QStringLiteral("AI tools");
inline const QString otherKind = QStringLiteral("Other");
inline const QString receiptCategory = QStringLiteral("Receipt");
inline const QString statementCategory = QStringLiteral("Credit Card Statement");
inline const QString exchangeCategory = QStringLiteral("Exchange Rate Evidence");
inline const QString otherCategoryName = QStringLiteral("Other");

} // namespace ClaimComposerKeys
