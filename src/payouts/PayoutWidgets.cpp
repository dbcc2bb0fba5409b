/*
 * Draws the pieces of the payouts screens: a summary with a progress bar, figures and a status
 * line, a pill-shaped status capsule, a clickable card per payee, an animated ring of received
 * against waiting money, a painted list of payment records, and a labelled amount. Each widget
 * keeps its data in members and rebuilds its texts through one refresh or show method, called from
 * the constructor and from every setter. Metrics come from function-local statics, so all
 * instances share one set. In the record list, PayoutRecordList owns the model, PayoutRecordView
 * sizes itself to the model's row count, and PayoutRecordDelegate paints each row from the model's
 * records.
 */
#include "payouts/PayoutWidgets.h"

#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "ui/AllowanceColors.h"
#include "ui/AllowanceProgress.h"
#include "ui/Headings.h"
#include "ui/MemberIdentity.h"
#include "ui/PaletteLabel.h"
#include "ui/Symbol.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// --- PayoutProgressSummary ---

PayoutProgressSummary::PayoutProgressSummary(PayoutProgressArguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
{
    // The column holds the bar on top, then one line with the figures, the pending legend, a
    // stretch and the status text pushed to the right edge.
    const PayoutProgressMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    m_bar = new AllowanceProgress(this);
    column->addWidget(m_bar);

    auto *line = new QHBoxLayout;
    line->setSpacing(m.minimumGap);
    m_figures = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                 uiFont(m.figurePixelSize), TextWrap::wrap, this);
    line->addWidget(m_figures, 0, Qt::AlignVCenter);
    m_legend = new QWidget(this);
    auto *legend = new QHBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(m.legendSpacing);
    legend->addWidget(new AllowanceSwatch(2, m_arguments.isGroup, std::nullopt, m_legend));
    legend->addWidget(new PaletteLabel(m_arguments.pendingLabel,
                                       roleColor(PaletteRole::secondaryText),
                                       uiFont(m.figurePixelSize), TextWrap::singleLine, m_legend));
    line->addWidget(m_legend, 0, Qt::AlignVCenter);
    line->addStretch(1);
    m_status =
        new PaletteLabel(QString(), roleColor(PaletteRole::accent),
                         uiFont(m.figurePixelSize, QFont::DemiBold), TextWrap::singleLine, this);
    line->addWidget(m_status, 0, Qt::AlignVCenter);
    column->addLayout(line);
    // Runs last because refresh writes to the bar, figures, legend and status labels, and all of
    // them must exist first.
    refresh();
}

const PayoutProgressMetrics &PayoutProgressSummary::metrics()
{
    // Built on the first call and shared by every summary afterwards.
    static const PayoutProgressMetrics m;
    return m;
}

void PayoutProgressSummary::setArguments(PayoutProgressArguments arguments)
{
    m_arguments = std::move(arguments);
    refresh();
}

PayoutProgressSummary::Status PayoutProgressSummary::status(const PayoutProgressArguments &a)
{
    // Group summaries use the group tint and others the accent; only the no-limit case uses
    // secondary text.
    const PaletteRole tint = a.isGroup ? PaletteRole::groupTint : PaletteRole::accent;
    // Without a limit no sums are compared and the fixed no-limit text is shown.
    if (!a.limit)
        return {a.noLimitText, PaletteRole::secondaryText, false};
    const Decimal total = a.used + a.pending;
    const Decimal &limit = *a.limit;
    // Completion needs a complete text, an exact match and a positive limit; with limit 0 and
    // nothing used the code falls through to the remaining text with HK$0.
    if (a.completeText && total == limit && limit > Decimal(0))
        return {*a.completeText, tint, false};
    // The third field marks the orange case; e.g. limit 1000, used 900, pending 200 gives total
    // 1100 and "超出 " with HK$100.
    if (total > limit)
        return {u"超出 "_s + formatHKD(total - limit), tint, true};
    // With something pending the remainder is phrased as after the pending part; e.g. used 700,
    // pending 200, limit 1000 gives the pending label, "后", the remaining label and HK$100.
    if (a.pending > Decimal(0))
        return {a.pendingLabel + u"后"_s + a.remainingLabel + u' ' + formatHKD(limit - total), tint,
                false};
    return {a.remainingLabel + u' ' + formatHKD(limit - total), tint, false};
}

void PayoutProgressSummary::refresh()
{
    const PayoutProgressArguments &a = m_arguments;
    // The bar is hidden without a limit but still gets amounts, with a limit of 0.
    m_bar->setVisible(a.limit.has_value());
    m_bar->setGroup(a.isGroup);
    m_bar->setBarHeight(a.barHeight);
    m_bar->setShowsOverflow(true);
    m_bar->setAmounts(
        AllowanceAmounts{a.used, a.limit.value_or(Decimal(0)), a.pending, Decimal(0)});

    // Figures read as the used label and amount, plus " / " with the limit label and limit when
    // there is one.
    QString figures = a.usedLabel + u' ' + formatHKD(a.used);
    if (a.limit)
        figures += u" / "_s + a.limitLabel + u' ' + formatHKD(*a.limit);
    m_figures->setText(figures);
    m_figures->setVisible(a.showsFigures);
    // The legend only explains the pending colour, so it appears only when figures are shown and
    // something is pending.
    m_legend->setVisible(a.showsFigures && a.pending > Decimal(0));

    const Status shown = status(a);
    m_status->setText(shown.text);
    // An overrun status is painted in system orange in place of its palette role.
    if (shown.orange)
        m_status->setColorSource([] { return Palette::systemOrange(); });
    else
        m_status->setColorSource(roleColor(shown.color));
    m_status->setVisible(a.showsFigures);
}

QString PayoutProgressSummary::statusText() const
{
    return m_status->text();
}

QString PayoutProgressSummary::figuresText() const
{
    return m_figures->text();
}

// --- PayoutStatusCapsule ---

PayoutStatusCapsule::PayoutStatusCapsule(const QString &text, PaletteRole tint, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_tint(tint)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PayoutStatusCapsule::setStatus(const QString &text, PaletteRole tint)
{
    // Nothing is done when both text and tint are unchanged, so repeated updates cost no relayout
    // or repaint.
    if (text == m_text && tint == m_tint)
        return;
    // Only the text affects sizeHint, so a tint-only change repaints without asking the layout for
    // new geometry.
    const bool resized = text != m_text;
    m_text = text;
    m_tint = tint;
    setAccessibleName(text);
    if (resized)
        updateGeometry();
    update();
}

const StatusCapsuleMetrics &PayoutStatusCapsule::metrics()
{
    static const StatusCapsuleMetrics m;
    return m;
}

QSize PayoutStatusCapsule::sizeHint() const
{
    const StatusCapsuleMetrics &m = metrics();
    const QFontMetrics fm(uiFont(m.pixelSize, QFont::Medium));
    // The width is the text's advance plus horizontal padding on both sides; the height is the
    // font height plus vertical padding on both sides.
    return {fm.horizontalAdvance(m_text) + 2 * m.paddingX, fm.height() + 2 * m.paddingY};
}

void PayoutStatusCapsule::paintEvent(QPaintEvent *)
{
    const StatusCapsuleMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::tint(m_tint, m.fillOpacity));
    // A corner radius of half the height turns both ends into semicircles, giving the pill shape.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Palette::color(m_tint));
    painter.setFont(uiFont(m.pixelSize, QFont::Medium));
    painter.drawText(box, Qt::AlignCenter, m_text);
}

// --- PersonPayoutCard ---

PersonPayoutCard::PersonPayoutCard(const PayoutRow &row, std::function<void()> open,
                                   QWidget *parent)
    : InteractiveSurface(metrics().cornerRadius, true, parent)
    , m_row(row)
{
    const PersonPayoutCardMetrics &m = metrics();
    setToolTip(u"查看收款信息并发放"_s);
    // When the full name is empty, the username becomes the spoken name.
    setAccessibleName(fullName(row.profile).isEmpty() ? row.profile.username
                                                      : fullName(row.profile));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);

    auto *top = new QHBoxLayout;
    top->setSpacing(m.minimumGap);
    top->addWidget(new MemberIdentity(row.profile, this), 1);
    auto *chevron = new SurfaceArrow(u"chevron.right"_s, this);
    top->addWidget(chevron, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_bar = new AllowanceProgress(this);
    // The card bar never shows overflow; showRow also caps its fill at the amount due.
    m_bar->setBarHeight(12);
    m_bar->setShowsOverflow(false);
    column->addWidget(m_bar);

    auto *status = new QHBoxLayout;
    status->setSpacing(m.minimumGap);
    m_capsule = new PayoutStatusCapsule(row.statusLabel(), row.statusTint(), this);
    status->addWidget(m_capsule, 0, Qt::AlignVCenter);
    status->addStretch(1);
    m_remaining =
        new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                         uiFont(m.amountPixelSize, QFont::DemiBold), TextWrap::singleLine, this);
    status->addWidget(m_remaining, 0, Qt::AlignVCenter);
    column->addLayout(status);

    m_amounts = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText),
                                 uiFont(m.captionPixelSize), TextWrap::wrap, this);
    column->addWidget(m_amounts);
    column->addStretch(1);
    showRow();

    // The callback is moved into the lambda, and an empty function makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
}

void PersonPayoutCard::setRow(const PayoutRow &row)
{
    // Only due and paid are taken from the new row; the identity header built in the constructor
    // is not rebuilt.
    if (row == m_row)
        return;
    m_row.due = row.due;
    m_row.paid = row.paid;
    showRow();
}

void PersonPayoutCard::showRow()
{
    const PayoutRow &row = m_row;
    // The fill is min(due, paid) against due clamped at zero; e.g. due 500 and paid 650 fill 500
    // of 500, so overpayment shows only in the text.
    m_bar->setAmounts(AllowanceAmounts{std::min(row.due, row.paid),
                                       row.due > Decimal(0) ? row.due : Decimal(0), Decimal(0),
                                       Decimal(0)});
    m_capsule->setStatus(row.statusLabel(), row.statusTint());
    m_remaining->setText(remainingText());
    m_amounts->setText(u"已发 "_s + formatHKD(row.paid) + u" / 应发 "_s + formatHKD(row.due));
}

const PersonPayoutCardMetrics &PersonPayoutCard::metrics()
{
    static const PersonPayoutCardMetrics m;
    return m;
}

QString PersonPayoutCard::remainingText() const
{
    // The sign of the rest picks the text; e.g. a rest of -150 gives "多发 " with HK$150, and zero
    // gives an empty label.
    const Decimal rest = m_row.rest();
    if (rest > Decimal(0))
        return u"待发 "_s + formatHKD(rest);
    if (rest < Decimal(0))
        return u"多发 "_s + formatHKD(-rest);
    return QString();
}

void PersonPayoutCard::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in an inner scope, so it is destroyed before the base class paints on
        // the same widget, where two active painters would clash.
        const PersonPayoutCardMetrics &m = metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel border on whole pixels inside the widget's
        // rectangle.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Palette::border(), 1));
        painter.setBrush(Palette::surface());
        painter.drawRoundedRect(box, m.cornerRadius, m.cornerRadius);
    }
    InteractiveSurface::paintEvent(event);
}

// --- PayoutRing ---

PayoutRing::PayoutRing(QWidget *parent)
    : QWidget(parent)
    , m_progress(this, MotionCurve{metrics().animationMs, QEasingCurve(QEasingCurve::OutCubic)}, 0)
{
    setAccessibleName(u"到账进度"_s);
    setMinimumSize(96, 96);
}

const PayoutRingMetrics &PayoutRing::metrics()
{
    static const PayoutRingMetrics m;
    return m;
}

void PayoutRing::setAmounts(const Decimal &received, const Decimal &waiting)
{
    m_received = received;
    m_waiting = waiting;
    // The animation moves toward the new fraction; paintEvent draws the arc from its current
    // value.
    m_progress.setTarget(fraction());
    setAccessibleDescription(accessibleValue());
    // Assistive technology is told the spoken value changed, not only the description.
    QAccessibleValueChangeEvent event(this, accessibleValue());
    QAccessible::updateAccessibility(&event);
    update();
}

double PayoutRing::fraction(const Decimal &received, const Decimal &waiting)
{
    const Decimal sum = received + waiting;
    // A sum of zero or less returns 0, which avoids dividing by zero; e.g. 300 received and 100
    // waiting give 0.75.
    if (!(sum > Decimal(0)))
        return 0;
    const double value = received.divided(sum).toDouble();
    return std::clamp(value, 0.0, 1.0);
}

QString PayoutRing::percentText(double fraction)
{
    // The fraction is rounded to a whole percent in the current locale; e.g. 0.756 becomes "76%".
    return QLocale().toString(qRound(fraction * 100)) + u'%';
}

QString PayoutRing::accessibleValue() const
{
    return percentText(fraction()) + u"，已到账 "_s + formatHKD(m_received) + u"，等待到账 "_s +
           formatHKD(m_waiting);
}

void PayoutRing::paintEvent(QPaintEvent *)
{
    const PayoutRingMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QRectF frame((width() - side) / 2, (height() - side) / 2, side, side);
    // The ring is inset by half the stroke width, so the stroke's outer edge meets the square
    // frame without clipping.
    const QRectF ring = frame.adjusted(m.strokeWidth / 2, m.strokeWidth / 2, -m.strokeWidth / 2,
                                       -m.strokeWidth / 2);

    const QColor trackColor = Palette::withOpacity(Palette::border(), m.trackOpacity);
    const qreal shown = std::clamp(m_progress.value(), 0.0, 1.0);
    const qreal dpr = devicePixelRatioF();
    // The cached ring is redrawn only when size, pixel ratio, shown fraction, track colour or
    // layout direction change; while the animation runs, the fraction changes each frame, so it is
    // redrawn each frame.
    const RingKey key{size(), dpr, shown, trackColor.rgba(), QGuiApplication::layoutDirection()};
    if (m_ringCache.isNull() || !(key == m_ringKey)) {
        // The pixmap is allocated in device pixels and tagged with the ratio, so it is sharp on
        // high-density screens and drawn at logical size.
        QPixmap pixmap(size() * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter ringPainter(&pixmap);
        ringPainter.setRenderHint(QPainter::Antialiasing);
        paintRing(ringPainter, ring, shown, trackColor);
        ringPainter.end();
        m_ringCache = std::move(pixmap);
        m_ringKey = key;
    }
    painter.drawPixmap(QPointF(0, 0), m_ringCache);

    const QFont percentFont = uiFont(m.percentPixelSize, QFont::DemiBold);
    const QFont captionFont = uiFont(m.captionPixelSize);
    const QFontMetrics pf(percentFont);
    const QFontMetrics cf(captionFont);
    const qreal total = pf.height() + m.lineSpacing + cf.height();
    const qreal top = frame.center().y() - total / 2;
    painter.setPen(Palette::primaryText());
    painter.setFont(percentFont);
    // The percentage uses fraction() of the stored amounts, not the animated value, so it shows
    // the final figure at once while the arc is still moving.
    painter.drawText(QRectF(frame.left(), top, frame.width(), pf.height()), Qt::AlignCenter,
                     percentText(fraction()));
    painter.setPen(Palette::secondaryText());
    painter.setFont(captionFont);
    painter.drawText(
        QRectF(frame.left(), top + pf.height() + m.lineSpacing, frame.width(), cf.height()),
        Qt::AlignCenter, u"到账进度"_s);
}

void PayoutRing::paintRing(QPainter &painter, const QRectF &ring, qreal shown,
                           const QColor &trackColor) const
{
    const PayoutRingMetrics &m = metrics();
    QPen track(trackColor, m.strokeWidth);
    track.setCapStyle(Qt::FlatCap);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    // Qt arc angles are in sixteenths of a degree; 90*16 is the top, and a negative span runs
    // clockwise, e.g. 0.25 gives -1440, a quarter turn.
    if (shown > 0) {
        // The gradient is laid out over the ring's rectangle, so each part of the arc keeps its
        // colour whatever fraction is shown.
        QPen arc(QBrush(AllowanceColors::allowanceBarGradient(ring)), m.strokeWidth);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Starts at the top and runs clockwise.
        if (shown >= 1)
            painter.drawEllipse(ring);
        else
            painter.drawArc(ring, 90 * 16, -qRound(shown * 360 * 16));
    }
}

// --- PayoutRecordList ---

PayoutRecordModel::PayoutRecordModel(bool showsBudget, QObject *parent)
    : QAbstractListModel(parent)
    , m_showsBudget(showsBudget)
{
}

void PayoutRecordModel::setRecords(QList<PayoutRecord> records)
{
    // Unchanged rows keep the interfaces assistive technology holds.
    if (records == m_records)
        return;
    // A full reset rebuilds every row; the view listens for it to refit its height.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

QString PayoutRecordModel::titleText(const PayoutRecord &record) const
{
    // Without budgets the title is the payment date; with budgets the budget name takes the title
    // and the date moves into the caption.
    if (!m_showsBudget)
        return formatDate(record.payout.date);
    return record.budgetName;
}

QString PayoutRecordModel::captionText(const PayoutRecord &record) const
{
    // In budget mode the caption is the date plus the reference when present; otherwise it is only
    // "参考号 " with the reference, or empty.
    const QString &reference = record.payout.reference;
    if (m_showsBudget) {
        QString text = formatDate(record.payout.date);
        if (!reference.isEmpty())
            text += u"，参考号 "_s + reference;
        return text;
    }
    return reference.isEmpty() ? QString() : u"参考号 "_s + reference;
}

QString PayoutRecordModel::spokenText(const PayoutRecord &record) const
{
    // The spoken row is group name (budget mode only), title, non-empty caption and amount, joined
    // by "，", e.g. date, "参考号 " with the reference, then the amount.
    QStringList parts;
    if (m_showsBudget && record.groupName)
        parts.append(*record.groupName);
    parts.append(titleText(record));
    if (const QString caption = captionText(record); !caption.isEmpty())
        parts.append(caption);
    parts.append(formatHKD(record.payout.amount));
    return parts.join(u"，"_s);
}

int PayoutRecordModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant PayoutRecordModel::data(const QModelIndex &index, int role) const
{
    // Invalid, out-of-range or child indexes get an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PayoutRecord &record = m_records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return titleText(record);
    case Qt::AccessibleTextRole:
        return spokenText(record);
    default:
        return {};
    }
}

QSize PayoutRecordDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every row has the same fixed height, which fitToRows relies on for its height sum.
    return {200, PayoutRecordList::metrics().rowHeight};
}

void PayoutRecordDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const auto *model = qobject_cast<const PayoutRecordModel *>(index.model());
    // A foreign model or a stale row index paints nothing rather than reading past the records.
    if (!model || index.row() >= model->records().size())
        return;
    const PayoutRecordListMetrics &m = PayoutRecordList::metrics();
    const PayoutRecord &record = model->records().at(index.row());
    const bool showsBudget = model->showsBudget();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = uiFont(m.titlePixelSize, showsBudget ? QFont::Normal : QFont::Medium);
    const QFont captionFont = uiFont(m.captionPixelSize);
    const QFont amountFont = uiFont(m.amountPixelSize, QFont::DemiBold);
    const QFontMetrics tf(titleFont);
    const QFontMetrics cf(captionFont);
    const QRectF symbol(row.left(), row.center().y() - m.symbolSize / 2.0, m.symbolSize,
                        m.symbolSize);
    Symbol::paint(painter, symbol, u"checkmark.circle.fill"_s, Palette::success());

    const QString amount = formatHKD(record.payout.amount);
    painter->setFont(amountFont);
    // The amount is measured first, because its width decides how much room the title and caption
    // get.
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    painter->setPen(Palette::primaryText());
    painter->drawText(QRect(row.right() - amountWidth, row.top(), amountWidth, row.height()),
                      Qt::AlignRight | Qt::AlignVCenter, amount);

    const int textLeft = row.left() + m.symbolSize + m.spacing;
    // The text area runs from after the check mark to one spacing before the amount and never goes
    // below zero width.
    const int textWidth = std::max(0, row.right() - amountWidth - m.spacing - textLeft);
    const int blockHeight = tf.height() + m.lineSpacing + cf.height();
    const int top = row.center().y() - blockHeight / 2;
    int x = textLeft;
    if (showsBudget) {
        // Each label draws a symbol, then its text elided to whatever width remains, and advances
        // x; so the group name goes first and the budget name gets what is left.
        const auto drawLabel = [&](const QString &symbolName, const QString &text,
                                   const QColor &color) {
            const int extent = symbolExtent(m.titlePixelSize);
            Symbol::paint(painter, QRectF(x, top + (tf.height() - extent) / 2.0, extent, extent),
                          symbolName, color);
            x += extent + m.labelSymbolSpacing;
            painter->setFont(titleFont);
            painter->setPen(color);
            const QString shown =
                tf.elidedText(text, Qt::ElideRight, std::max(0, textLeft + textWidth - x));
            painter->drawText(QRect(x, top, tf.horizontalAdvance(shown), tf.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += tf.horizontalAdvance(shown) + m.groupSpacing;
        };
        if (record.groupName)
            drawLabel(headingTitleSymbol(HeadingTitleStyle::group), *record.groupName,
                      Palette::groupTint());
        drawLabel(headingTitleSymbol(HeadingTitleStyle::budget), record.budgetName,
                  Palette::accent());
    } else {
        painter->setFont(titleFont);
        painter->setPen(Palette::primaryText());
        painter->drawText(QRect(x, top, textWidth, tf.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          tf.elidedText(model->titleText(record), Qt::ElideRight, textWidth));
    }
    painter->setFont(captionFont);
    painter->setPen(Palette::secondaryText());
    painter->drawText(QRect(textLeft, top + tf.height() + m.lineSpacing, textWidth, cf.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      cf.elidedText(model->captionText(record), Qt::ElideRight, textWidth));
    // A separator is drawn under every row except the last, starting at the text so it does not
    // run under the check mark.
    if (index.row() + 1 < model->records().size()) {
        painter->setPen(QPen(Palette::border(), 1));
        painter->drawLine(QPointF(textLeft, row.bottom() + 0.5),
                          QPointF(row.right(), row.bottom() + 0.5));
    }
    // The painter's state was saved on entry and is restored here, so later rows start from the
    // same pen and font.
    painter->restore();
}

PayoutRecordView::PayoutRecordView(PayoutRecordModel *model, QWidget *parent)
    : PaintedListView(parent)
{
    setModel(model);
    setItemDelegate(new PayoutRecordDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are not interactive, so the view takes no focus.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(u"到账记录"_s);
    // After every reset the view resizes to the new row count; with scrollbars off it is always as
    // tall as all its rows.
    connect(model, &QAbstractItemModel::modelReset, this, &PayoutRecordView::fitToRows);
    fitToRows();
}

QList<PaintedRowPart> PayoutRecordView::accessibleParts(const QModelIndex &) const
{
    // Everything a row says is in its own name; its check mark is decoration.
    return {};
}

PaintedRowState PayoutRecordView::accessibleRowState(const QModelIndex &) const
{
    // A row only shows a payment: no keyboard stop, nothing to press.
    PaintedRowState state;
    state.focusable = false;
    state.pressable = false;
    return state;
}

QList<int> PayoutRecordView::rowParts(int) const
{
    return {};
}

void PayoutRecordView::fitToRows()
{
    const int rows = model() ? model()->rowCount() : 0;
    // Height is rows times the fixed row height plus the frame on both sides; no model gives only
    // the frame.
    setFixedHeight(rows * PayoutRecordList::metrics().rowHeight + 2 * frameWidth());
}

PayoutRecordList::PayoutRecordList(QList<PayoutRecord> records, bool showsBudget, QWidget *parent)
    : QWidget(parent)
    , m_model(new PayoutRecordModel(showsBudget, this))
{
    const PayoutRecordListMetrics &m = metrics();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = new PaletteLabel(u"暂无到账记录。"_s, roleColor(PaletteRole::secondaryText),
                               uiFont(m.titlePixelSize), TextWrap::wrap, this);
    column->addWidget(m_empty);
    m_view = new PayoutRecordView(m_model, this);
    column->addWidget(m_view);
    // Records are set after the empty label and view exist, because refresh toggles their
    // visibility.
    setRecords(std::move(records));
}

const PayoutRecordListMetrics &PayoutRecordList::metrics()
{
    static const PayoutRecordListMetrics m;
    return m;
}

void PayoutRecordList::setRecords(QList<PayoutRecord> records)
{
    m_model->setRecords(std::move(records));
    refresh();
}

void PayoutRecordList::refresh()
{
    // Exactly one of the empty notice and the list is visible, and geometry is refreshed since the
    // fixed heights change.
    const bool empty = m_model->records().isEmpty();
    m_empty->setVisible(empty);
    m_view->setVisible(!empty);
    updateGeometry();
}

// --- AmountFigure ---

AmountFigure::AmountFigure(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    const AmountFigureMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spacing);
    column->addWidget(new PaletteLabel(label, roleColor(PaletteRole::secondaryText),
                                       uiFont(m.labelPixelSize), TextWrap::singleLine, this));
    m_value =
        new PaletteLabel(value, roleColor(PaletteRole::primaryText),
                         uiFont(m.valuePixelSize, QFont::DemiBold), TextWrap::singleLine, this);
    column->addWidget(m_value);
    // The label alone is the spoken name; the value stays readable through its own label.
    setAccessibleName(label);
}

const AmountFigureMetrics &AmountFigure::metrics()
{
    static const AmountFigureMetrics m;
    return m;
}

QString AmountFigure::value() const
{
    return m_value->text();
}

void AmountFigure::setValue(const QString &value)
{
    m_value->setText(value);
}
