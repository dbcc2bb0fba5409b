#pragma once

#include "payouts/PayoutFigures.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppButton;
class PayoutProgressSummary;
class PersonPayoutCard;
class QVBoxLayout;
class TextLink;
class WorkspaceStore;

struct BatchPayoutPageMetrics {
    int spacing = 24;
    int linePixelSize = 13;
    int lineSpacing = 16;
    int labelWidth = 64;
    int cardMinimumWidth = 260;
    int cardSpacing = 16;
    int emptyMinimumHeight = 240;
};

// Payee cards in as many columns of at least the minimum width as fit, rows
// as tall as their tallest card.
class PayoutCardGrid : public QWidget {
    Q_OBJECT

public:
    explicit PayoutCardGrid(QWidget *parent = nullptr);
    void addCard(QWidget *card);
    [[nodiscard]] int columnCount(int width) const;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply);

    QList<QWidget *> m_cards;
};

// One batch in payout: how much is paid of what is due, the funding from
// above, a card per payee (which opens the payout sheet) and the export of
// the transfer list. Follows the store; changes nothing itself.
class BatchPayoutPage : public QWidget {
    Q_OBJECT

public:
    BatchPayoutPage(WorkspaceStore &store, const QUuid &budgetID, QWidget *parent = nullptr);

    [[nodiscard]] static const BatchPayoutPageMetrics &metrics();

    [[nodiscard]] QList<PayoutRow> rows() const;
    [[nodiscard]] QString settledText() const;
    [[nodiscard]] QString fundingText() const;
    [[nodiscard]] PayoutProgressSummary *summary() const { return m_summary; }
    [[nodiscard]] AppButton *exportButton() const { return m_export; }
    [[nodiscard]] TextLink *fundingLink() const { return m_fundingLink; }
    // The payee cards, in row order.
    [[nodiscard]] QList<PersonPayoutCard *> cards() const;

    // The buttons' actions.
    void exportTransferList();
    void openPayout(const PayoutRow &row);
    void openFundingReceipt();

signals:
    // The transfer list export finished; false when the file was not written.
    void transferListExported(bool written);

private:
    [[nodiscard]] std::optional<Budget> budget() const;
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QUuid m_budgetID;
    PayoutProgressSummary *m_summary = nullptr;
    QWidget *m_settled = nullptr;
    QWidget *m_funding = nullptr;
    TextLink *m_fundingLink = nullptr;
    QWidget *m_membersHeading = nullptr;
    AppButton *m_export = nullptr;
    QVBoxLayout *m_cardsSlot = nullptr;
    QList<PayoutRow> m_shownRows;
    QList<PayoutRow> m_shownCards;
    QPointer<PayoutCardGrid> m_grid;
    QList<QPointer<PersonPayoutCard>> m_cards;
    bool m_cardsBuilt = false;
};
