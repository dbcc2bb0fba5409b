#pragma once

#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// Derived rules on people and member groups. All are pure.

// First and last name, each capitalised word by word, empty parts dropped,
// joined with one space. The names are not trimmed.
[[nodiscard]] QString fullName(const PayeeProfile &profile);

// The group's administrators, or its owner alone when none are stored.
[[nodiscard]] QList<QUuid> effectiveAdministratorIDs(const MemberGroup &group);
// The members together with the effective administrators.
[[nodiscard]] QSet<QUuid> allMemberIDs(const MemberGroup &group);
