#pragma once

#include "signin/TeamAccountAction.h"
#include "ui/SheetDialog.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class EditorFooter;
class PaletteLabel;
class ProfileField;
class WorkspaceStore;

struct TeamAccountActionSheetMetrics {
    int sheetWidth = 600;
    int spacing = 20;
    int padding = 24;
    int hintPixelSize = 13;
    int examplePixelSize = 18;
};

// The texts that differ between creating a team and applying to one.
struct TeamAccountActionTexts {
    QString title;
    QString fieldTitle;
    QString hint;
    // Only applying shows an example code.
    std::optional<QString> example;
    QString buttonTitle;
    QString emptyFieldMessage;
};

// Creates a team, with the user as its first administrator, or applies to
// join a team or member group with an invitation code. It collects one text
// and hands it to the store's team action; it closes itself on success and
// otherwise shows why in its footer, keeping what was typed.
class TeamAccountActionSheet : public SheetDialog {
    Q_OBJECT

public:
    static inline const QString exampleCode = QStringLiteral("Q4TW-8N3D");
    // Shown when the store failed without saying why.
    static inline const QString failureMessage = QStringLiteral("操作失败，请重试。");

    TeamAccountActionSheet(WorkspaceStore *store, TeamAccountAction action,
                           QWidget *parent = nullptr);

    [[nodiscard]] static const TeamAccountActionSheetMetrics &metrics();
    [[nodiscard]] static TeamAccountActionTexts texts(TeamAccountAction action);

    [[nodiscard]] TeamAccountAction action() const { return m_action; }
    [[nodiscard]] QString value() const;
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool showsErrors() const { return m_showsErrors; }
    // The field's message: only after the first press of the primary button,
    // and only while the trimmed text is empty.
    [[nodiscard]] std::optional<QString> fieldError() const;

    [[nodiscard]] ProfileField *field() const { return m_field; }
    [[nodiscard]] PaletteLabel *hintLabel() const { return m_hint; }
    [[nodiscard]] PaletteLabel *exampleLabel() const { return m_example; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }

    // The primary button's step; what a click on it does.
    void submit();

private:
    QCoro::Task<> runAction(QString text);
    void setBusy(bool busy);
    void setError(const QString &error);
    void refreshFieldError();

    QPointer<WorkspaceStore> m_store;
    TeamAccountAction m_action;
    TeamAccountActionTexts m_texts;
    bool m_busy = false;
    QString m_error;
    bool m_showsErrors = false;

    QWidget *m_body = nullptr;
    ProfileField *m_field = nullptr;
    PaletteLabel *m_hint = nullptr;
    PaletteLabel *m_example = nullptr;
    EditorFooter *m_footer = nullptr;
};
