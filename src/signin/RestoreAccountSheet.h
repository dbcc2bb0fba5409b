#pragma once

#include "cloud/CloudFailure.h"
#include "model/Date.h"
#include "ui/SheetDialog.h"

class AppButton;
class PaletteLabel;
class QTextDocument;

struct RestoreAccountSheetMetrics {
    int contentWidth = 440;
    int margin = 26;
    int headerSpacing = 12;
    int badgeSize = 40;
    qreal badgeCornerRadius = 12;
    qreal badgeFillOpacity = 0.12;
    int badgeSymbolSize = 18;
    int titleSpacing = 4;
    int titlePixelSize = 17;
    int sentenceTop = 16;
    int sentencePixelSize = 14;
    int sentenceExtraLineSpacing = 3;
    int boxTop = 14;
    int boxPaddingX = 14;
    int boxPaddingY = 12;
    int boxSpacing = 6;
    qreal boxCornerRadius = 10;
    qreal boxFillOpacity = 0.05;
    int boxPixelSize = 13;
    int checkSize = 10;
    int checkSpacing = 8;
    int buttonsTop = 20;
    int buttonSpacing = 10;
};

// Offered when a sign-in meets an account whose deletion is pending: when the
// account goes for good, what undoing the deletion gives back, and the two
// choices. The sheet decides nothing and never closes itself: its host runs
// the session's operations and closes it once the pending restore is gone.
// Return chooses the undo, Escape keeps the deletion.
class RestoreAccountSheet : public SheetDialog {
    Q_OBJECT

public:
    RestoreAccountSheet(const DeletionPending &pending, const QString &username,
                        QWidget *parent = nullptr);

    [[nodiscard]] static const RestoreAccountSheetMetrics &metrics();

    // Whole days until `deletionDue` (seconds since 1970), rounded up; 0 once due.
    [[nodiscard]] static int daysLeft(double deletionDue, const Date &now = Clock::now());
    // "将于 <time> 后永久删除（还剩 <n> 天），删除后无法恢复。", the bracket only
    // while a day or more is left.
    [[nodiscard]] static QString deletionSentence(double deletionDue,
                                                  const Date &now = Clock::now());
    // "@<username>", then " 于 <time> 申请注销" when the request time is known.
    [[nodiscard]] static QString requestLine(const QString &username,
                                             std::optional<double> requestedAt);

    [[nodiscard]] AppButton *keepButton() const { return m_keep; }
    [[nodiscard]] AppButton *restoreButton() const { return m_restore; }
    [[nodiscard]] QString sentenceText() const;

signals:
    void keepRequested();
    void restoreRequested();

private:
    DeletionPending m_pending;
    QWidget *m_sentence;
    AppButton *m_keep;
    AppButton *m_restore;
};
