#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class AppAlert;
class ContentUnavailableView;
class QAbstractScrollArea;

// Gives the area's vertical scroll bar the pages' slim look, and gives it again
// whenever the appearance changes.
void styleInboxScrollBar(QAbstractScrollArea *area);

struct InboxCardMetrics {
    qreal cornerRadius = 16;
    qreal borderWidth = 1;
};

// A card on the surface colour with a thin border: the list cards of the
// approval page and the review history.
class InboxCard : public QWidget {
    Q_OBJECT

public:
    explicit InboxCard(QWidget *parent = nullptr);
    [[nodiscard]] static const InboxCardMetrics &metrics();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The card that stands for an empty list or an empty detail pane.
class InboxEmptyState : public InboxCard {
    Q_OBJECT

public:
    InboxEmptyState(const QString &title, const QString &description, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString description() const { return m_description; }

private:
    QString m_title;
    QString m_description;
};

// The confirmation asked before an approval adds money to members' payouts.
struct PayoutApprovalConfirmation {
    QUuid id = QUuid::createUuid();
    QString message;
    std::function<void()> approve;
};

// "本单会计入发放" with the confirmation's message verbatim; "通过并计入发放"
// runs `approve`, "取消" does nothing. `closed` runs after either, and when
// the alert goes away otherwise.
AppAlert *presentPayoutApprovalAlert(QWidget *parent,
                                     const PayoutApprovalConfirmation &confirmation,
                                     std::function<void()> closed);
