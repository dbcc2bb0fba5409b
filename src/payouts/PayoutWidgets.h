#pragma once

#include "model/Decimal.h"
#include "payouts/PayoutFigures.h"
#include "ui/Animation.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedListView.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class AllowanceProgress;
class AllowanceSwatch;
class PaletteLabel;

// The labels and figures of one payout progress block: a bar of what has
// been paid (plus what is being paid now) against what is due, a line of
// figures and a status at its end.
struct PayoutProgressArguments {
    Decimal used;
    // None: nothing is due, no bar and the no-limit text as status.
    std::optional<Decimal> limit;
    Decimal pending;
    QString usedLabel;
    QString limitLabel;
    QString pendingLabel = QStringLiteral("本次");
    QString remainingLabel;
    std::optional<QString> completeText;
    QString noLimitText;
    bool isGroup = false;
    qreal barHeight = 12;
    bool showsFigures = true;
};

struct PayoutProgressMetrics {
    int spacing = 8;
    int figurePixelSize = 12;
    int legendSpacing = 6;
    int minimumGap = 8;
};

class PayoutProgressSummary : public QWidget {
    Q_OBJECT

public:
    explicit PayoutProgressSummary(PayoutProgressArguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const PayoutProgressMetrics &metrics();

    void setArguments(PayoutProgressArguments arguments);

    // What the status and the figures say now.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString figuresText() const;
    [[nodiscard]] AllowanceProgress *bar() const { return m_bar; }

    // The status and its colour for these arguments.
    struct Status {
        QString text;
        PaletteRole color = PaletteRole::secondaryText;
        bool orange = false;
    };
    [[nodiscard]] static Status status(const PayoutProgressArguments &arguments);

private:
    void refresh();

    PayoutProgressArguments m_arguments;
    AllowanceProgress *m_bar;
    PaletteLabel *m_figures;
    QWidget *m_legend;
    PaletteLabel *m_status;
};

struct StatusCapsuleMetrics {
    int pixelSize = 12;
    int paddingX = 10;
    int paddingY = 4;
    qreal fillOpacity = 0.12;
};

// A payee's status word in its tint on a pale capsule of the same tint.
class PayoutStatusCapsule : public QWidget {
    Q_OBJECT

public:
    PayoutStatusCapsule(const QString &text, PaletteRole tint, QWidget *parent = nullptr);

    [[nodiscard]] static const StatusCapsuleMetrics &metrics();
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] PaletteRole tint() const { return m_tint; }
    void setStatus(const QString &text, PaletteRole tint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    PaletteRole m_tint;
};

struct PersonPayoutCardMetrics {
    qreal cornerRadius = 16;
    int padding = 24;
    int spacing = 14;
    int minimumGap = 8;
    int amountPixelSize = 12;
    int captionPixelSize = 11;
    int chevronSize = 12;
};

// One payee of a batch as a card: who, a bar of what is paid, the status and
// what is left, and the paid and due amounts. The whole card is a button
// named after the payee.
class PersonPayoutCard : public InteractiveSurface {
    Q_OBJECT

public:
    PersonPayoutCard(const PayoutRow &row, std::function<void()> open, QWidget *parent = nullptr);

    [[nodiscard]] static const PersonPayoutCardMetrics &metrics();
    [[nodiscard]] const PayoutRow &row() const { return m_row; }
    // Shows the payee's figures as they stand now; the card itself stays,
    // with its focus and hover. Who it is for is fixed: a changed profile
    // takes a new card.
    void setRow(const PayoutRow &row);
    // "待发 …", "多发 …" or empty.
    [[nodiscard]] QString remainingText() const;
    [[nodiscard]] PayoutStatusCapsule *capsule() const { return m_capsule; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showRow();

    PayoutRow m_row;
    AllowanceProgress *m_bar = nullptr;
    PayoutStatusCapsule *m_capsule = nullptr;
    PaletteLabel *m_remaining = nullptr;
    PaletteLabel *m_amounts = nullptr;
};

struct PayoutRingMetrics {
    qreal strokeWidth = 14;
    qreal trackOpacity = 0.55;
    int percentPixelSize = 28;
    int captionPixelSize = 11;
    int lineSpacing = 4;
    int animationMs = 400;
};

// A ring of money received against money still to come, with the percent in
// its centre. Takes the size its caller gives it.
class PayoutRing : public QWidget {
    Q_OBJECT

public:
    explicit PayoutRing(QWidget *parent = nullptr);

    [[nodiscard]] static const PayoutRingMetrics &metrics();

    void setAmounts(const Decimal &received, const Decimal &waiting);
    // received ÷ (received + waiting), at most 1; 0 when nothing at all.
    [[nodiscard]] static double fraction(const Decimal &received, const Decimal &waiting);
    [[nodiscard]] double fraction() const { return fraction(m_received, m_waiting); }
    [[nodiscard]] static QString percentText(double fraction);
    [[nodiscard]] QString accessibleValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The track and arc, drawn once for a given size, progress and colours:
    // stroking a wide antialiased ellipse is slow, and the ring repaints with
    // every frame of the page around it.
    struct RingKey {
        QSize size;
        qreal devicePixelRatio = 0;
        qreal shown = -1;
        QRgb track = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const RingKey &) const = default;
    };
    void paintRing(QPainter &painter, const QRectF &ring, qreal shown, const QColor &track) const;

    Decimal m_received;
    Decimal m_waiting;
    Animation m_progress;
    RingKey m_ringKey;
    QPixmap m_ringCache;
};

struct PayoutRecordListMetrics {
    int rowHeight = 56;
    int spacing = 12;
    int symbolSize = 18;
    int titlePixelSize = 13;
    int captionPixelSize = 11;
    int lineSpacing = 4;
    int amountPixelSize = 14;
    int labelSymbolSpacing = 6;
    int groupSpacing = 14;
};

// The payments of a PayoutRecordList as rows.
class PayoutRecordModel : public QAbstractListModel {
    Q_OBJECT

public:
    PayoutRecordModel(bool showsBudget, QObject *parent = nullptr);

    [[nodiscard]] const QList<PayoutRecord> &records() const { return m_records; }
    void setRecords(QList<PayoutRecord> records);
    [[nodiscard]] bool showsBudget() const { return m_showsBudget; }
    // The two text lines of a row as shown.
    [[nodiscard]] QString titleText(const PayoutRecord &record) const;
    [[nodiscard]] QString captionText(const PayoutRecord &record) const;
    // What assistive technology reads for a row: the batch (with its
    // group), the date, the reference and the amount.
    [[nodiscard]] QString spokenText(const PayoutRecord &record) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<PayoutRecord> m_records;
    bool m_showsBudget;
};

// Paints one payment: a check mark, the batch (or the date) over a caption,
// and the amount at the end; a divider under every row but the last.
class PayoutRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The rows of a PayoutRecordList, as tall as they are; each row is told to
// assistive technology as one element with all its texts (the check mark
// says nothing). The rows open nothing, so the list takes no focus and
// its rows are plain elements.
class PayoutRecordView : public PaintedListView {
    Q_OBJECT

public:
    explicit PayoutRecordView(PayoutRecordModel *model, QWidget *parent = nullptr);

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    [[nodiscard]] PaintedRowState accessibleRowState(const QModelIndex &index) const override;
    void fitToRows();

protected:
    // No row is a button.
    [[nodiscard]] QList<int> rowParts(int row) const override;
    void activate(Key) override {}
};

// Payments, one painted row each (no widget per row), or "暂无到账记录。".
class PayoutRecordList : public QWidget {
    Q_OBJECT

public:
    PayoutRecordList(QList<PayoutRecord> records, bool showsBudget, QWidget *parent = nullptr);

    [[nodiscard]] static const PayoutRecordListMetrics &metrics();
    [[nodiscard]] const QList<PayoutRecord> &records() const { return m_model->records(); }
    void setRecords(QList<PayoutRecord> records);
    // The two text lines of a row as shown.
    [[nodiscard]] QString titleText(const PayoutRecord &record) const
    {
        return m_model->titleText(record);
    }
    [[nodiscard]] QString captionText(const PayoutRecord &record) const
    {
        return m_model->captionText(record);
    }
    [[nodiscard]] PayoutRecordView *view() const { return m_view; }

private:
    void refresh();

    PayoutRecordModel *m_model;
    PayoutRecordView *m_view;
    PaletteLabel *m_empty;
};

struct AmountFigureMetrics {
    int labelPixelSize = 12;
    int valuePixelSize = 17;
    int spacing = 4;
};

// A labelled figure: the label in the secondary colour above the value.
class AmountFigure : public QWidget {
    Q_OBJECT

public:
    AmountFigure(const QString &label, const QString &value, QWidget *parent = nullptr);
    [[nodiscard]] static const AmountFigureMetrics &metrics();
    [[nodiscard]] QString value() const;
    void setValue(const QString &value);

private:
    PaletteLabel *m_value;
};
