#pragma once

// The selection rules of the people picker, apart from its widgets: which
// people a bulk action may touch, how a group's check box reads, and what a
// confirmation hands back. All are pure.

#include "model/MemberGroup.h"
#include "model/PayeeProfile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// How a host opens the picker.
struct PickerSetup {
    // The people already in the host's list.
    QSet<QUuid> existing;
    // Offers choosing by member group.
    bool allowsGroups = false;
    // The result replaces the host's list instead of adding to it.
    bool editsExisting = false;
    // Always selected; cannot be unticked.
    QSet<QUuid> protectedIDs;
    // When not empty, one of them must stay selected.
    QSet<QUuid> requiredSelectionIDs;
};

// The look of a tri-state check box.
enum class SelectionTick { empty, mixed, ticked };

namespace PeopleSelection {

inline const QString nobodyNewMessage = QStringLiteral("请至少选择一位未加入的成员。");
inline const QString keepAdministratorMessage = QStringLiteral("至少保留一位管理员，请重新勾选。");

// People no bulk action adds or removes: the protected ones while editing,
// the existing ones while adding.
[[nodiscard]] QSet<QUuid> excluded(const PickerSetup &setup);
// What is ticked when the picker opens.
[[nodiscard]] QSet<QUuid> initialSelection(const PickerSetup &setup);
// Whether `text` contains `search`, ignoring case and diacritics. An empty
// search matches everything; the search is used as typed.
[[nodiscard]] bool matches(const QString &text, const QString &search);
[[nodiscard]] QList<PayeeProfile> filterPeople(const QList<PayeeProfile> &people,
                                               const QString &search);
// Groups whose name matches, or with a matching person among all members.
[[nodiscard]] QList<MemberGroup> filterGroups(const QList<MemberGroup> &groups,
                                              const QList<PayeeProfile> &people,
                                              const QString &search);
// The group's people (its listed members that the workspace holds), in
// `people` order.
[[nodiscard]] QList<PayeeProfile> groupPeople(const MemberGroup &group,
                                              const QList<PayeeProfile> &people);
// The ids a group's check box acts on: its people minus `excludedIDs`.
[[nodiscard]] QSet<QUuid> groupCandidates(const MemberGroup &group,
                                          const QList<PayeeProfile> &people,
                                          const QSet<QUuid> &excludedIDs);
// The ids "选择所有成员组" acts on: held people among all members of any of
// the groups, minus `excludedIDs`.
[[nodiscard]] QSet<QUuid> allGroupsCandidates(const QList<MemberGroup> &groups,
                                              const QList<PayeeProfile> &people,
                                              const QSet<QUuid> &excludedIDs);
// The ids "全选" acts on.
[[nodiscard]] QSet<QUuid> peopleCandidates(const QList<PayeeProfile> &people,
                                           const QSet<QUuid> &excludedIDs);
// Ticked when `candidates` is not empty and all selected; mixed when some are.
[[nodiscard]] SelectionTick tick(const QSet<QUuid> &candidates, const QSet<QUuid> &selected);
// A bulk press: removes the candidates when all are selected, else adds them.
[[nodiscard]] QSet<QUuid> toggled(const QSet<QUuid> &candidates, QSet<QUuid> selected);
// Shown as already in the list: protected, or existing while adding.
[[nodiscard]] bool joined(const PickerSetup &setup, const QUuid &id);
// A row's press: protected people never change.
[[nodiscard]] QSet<QUuid> toggledPerson(const PickerSetup &setup, const QUuid &id,
                                        QSet<QUuid> selected);

struct Counts {
    qsizetype added = 0;
    qsizetype removed = 0;
};
[[nodiscard]] Counts counts(const PickerSetup &setup, const QSet<QUuid> &selected);
// "将新增 N 人，移除 M 人" while editing, "将新增 N 人" otherwise.
[[nodiscard]] QString summary(const PickerSetup &setup, const QSet<QUuid> &selected);

struct Confirmation {
    // The message to show; none means `chosen` goes to the host.
    std::optional<QString> error;
    // In `people` order; only people the workspace holds.
    QList<PayeeProfile> chosen;
};
[[nodiscard]] Confirmation confirm(const PickerSetup &setup, const QList<PayeeProfile> &people,
                                   const QSet<QUuid> &selected);

} // namespace PeopleSelection
