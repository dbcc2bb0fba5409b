#include "payouts/MyBatchPayoutPage.h"

#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutWidgets.h"
#include "store/WorkspaceStore.h"
#include "budgets/BudgetCards.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/Symbol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// --- CountedClaimList ---

CountedClaimList::CountedClaimList(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAccessibleName(u"计入应发的报销单"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const CountedClaimListMetrics &CountedClaimList::metrics()
{
    static const CountedClaimListMetrics m;
    return m;
}

void CountedClaimList::setClaims(QList<Claim> claims)
{
    m_claims = std::move(claims);
    m_hovered = -1;
    updateGeometry();
    update();
}

QSize CountedClaimList::sizeHint() const
{
    return {200, int(m_claims.size()) * metrics().rowHeight};
}

void CountedClaimList::paintEvent(QPaintEvent *)
{
    const CountedClaimListMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = uiFont(m.titlePixelSize, QFont::Medium);
    const QFont captionFont = uiFont(m.captionPixelSize);
    const QFont amountFont = uiFont(m.amountPixelSize, QFont::DemiBold);
    const QFontMetrics tf(titleFont);
    const QFontMetrics cf(captionFont);
    for (qsizetype i = 0; i < m_claims.size(); ++i) {
        const Claim &claim = m_claims.at(i);
        const QRect row(0, int(i) * m.rowHeight, width(), m.rowHeight);
        if (i == m_hovered)
            painter.fillRect(row, Palette::tint(PaletteRole::accent, 0.05));
        const QRectF chevron(row.right() - m.chevronSize, row.center().y() - m.chevronSize / 2.0,
                             m.chevronSize, m.chevronSize);
        Symbol::paint(&painter, chevron, u"chevron.right"_s,
                      i == m_hovered ? Palette::accent() : Palette::secondaryText());
        const QString amount = formatHKD(effectiveHKDAmount(claim));
        painter.setFont(amountFont);
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
        const int amountRight = int(chevron.left()) - m.spacing;
        painter.setPen(Palette::primaryText());
        painter.drawText(QRect(amountRight - amountWidth, row.top(), amountWidth, row.height()),
                         Qt::AlignRight | Qt::AlignVCenter, amount);
        const int textWidth = std::max(0, amountRight - amountWidth - m.spacing);
        const int top = row.center().y() - (tf.height() + m.lineSpacing + cf.height()) / 2;
        painter.setFont(titleFont);
        painter.drawText(
            QRect(0, top, textWidth, tf.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tf.elidedText(claim.title.isEmpty() ? resolvedCategory(claim) : claim.title,
                          Qt::ElideRight, textWidth));
        painter.setFont(captionFont);
        painter.setPen(Palette::secondaryText());
        painter.drawText(
            QRect(0, top + tf.height() + m.lineSpacing, textWidth, cf.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            cf.elidedText(resolvedCategory(claim) + u" · "_s + formatDate(claim.documentDate),
                          Qt::ElideRight, textWidth));
        if (i + 1 < m_claims.size()) {
            painter.setPen(QPen(Palette::border(), 1));
            painter.drawLine(QPointF(0, row.bottom() + 0.5),
                             QPointF(row.right(), row.bottom() + 0.5));
        }
    }
}

void CountedClaimList::mouseMoveEvent(QMouseEvent *event)
{
    const int row = int(event->position().y()) / metrics().rowHeight;
    const int hovered = row >= 0 && row < m_claims.size() ? row : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void CountedClaimList::leaveEvent(QEvent *)
{
    m_hovered = -1;
    update();
}

void CountedClaimList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = int(event->position().y()) / metrics().rowHeight;
    if (event->button() == Qt::LeftButton && row >= 0 && row < m_claims.size())
        emit claimClicked(m_claims.at(row).id);
}

// --- MyBatchPayoutPage ---

MyBatchPayoutPage::MyBatchPayoutPage(WorkspaceStore &store, const QUuid &budgetID,
                                     const QString &backTitle, std::function<void()> back,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_budgetID(budgetID)
    , m_backTitle(backTitle)
    , m_back(std::move(back))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);
    m_heading = new PageHeading({}, this);
    m_column->addWidget(m_heading);
    connect(&store, &WorkspaceStore::changed, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::budgetsChanged, this, [this] { refresh(); });
    connect(&store, &WorkspaceStore::claimsChanged, this, [this] { refresh(); });
    refresh();
}

QList<Claim> MyBatchPayoutPage::countedClaims(const WorkspaceStore &store, const QUuid &budgetID,
                                              const QUuid &payeeID)
{
    QList<Claim> claims;
    for (const Claim &claim : store.claims())
        if (claim.budgetID == budgetID && claim.payee.accountID == payeeID &&
            claim.status == ClaimStatus::approved)
            claims.append(claim);
    std::stable_sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        return a.submittedAt.value_or(a.documentDate) < b.submittedAt.value_or(b.documentDate);
    });
    return claims;
}

QString MyBatchPayoutPage::transferText() const
{
    return m_transfer ? static_cast<PaletteLabel *>(m_transfer)->text() : QString();
}

void MyBatchPayoutPage::refresh()
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    const QUuid me = store.profile().accountID;
    std::optional<MyBatchPayout> entry;
    for (const MyBatchPayout &candidate : PayoutIndex::of(store)->myBatchPayouts(me))
        if (candidate.budget.id == m_budgetID) {
            entry = candidate;
            break;
        }
    m_found = entry.has_value();

    PageHeadingArguments heading;
    heading.backTitle = m_backTitle;
    heading.back = m_back;
    if (entry) {
        auto [title, notes] = budgetHeadingTitle(entry->budget, store);
        heading.title = title;
        heading.notes = notes;
        heading.titleStyle = HeadingTitleStyle::budget;
    } else {
        heading.title = u"我的到账"_s;
    }
    m_heading->setArguments(std::move(heading));

    if (m_builtFound != m_found) {
        m_builtFound = m_found;
        while (m_column->count() > 1) {
            QLayoutItem *item = m_column->takeAt(1);
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        m_progress = nullptr;
        m_transfer = nullptr;
        m_claims = nullptr;
        m_records = nullptr;
        if (!m_found) {
            auto *empty = new Panel(QString(), this);
            empty->addWidget(new ContentUnavailableView(u"找不到这一批的到账信息"_s, u"banknote"_s,
                                                        QString(), empty));
            m_column->addWidget(empty);
            m_column->addStretch(1);
            return;
        }
        auto *progress = new Panel(u"到账进度"_s, this);
        m_progress = new PayoutProgressSummary({}, progress);
        progress->addWidget(m_progress);
        m_transfer = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), uiFont(12),
                                      TextWrap::wrap, progress);
        progress->addWidget(m_transfer);
        m_column->addWidget(progress);
        auto *claims = new Panel(u"计入应发的报销单"_s, this);
        m_claims = new CountedClaimList(claims);
        connect(m_claims, &CountedClaimList::claimClicked, this,
                &MyBatchPayoutPage::openClaimRequested);
        claims->addWidget(m_claims);
        m_column->addWidget(claims);
        auto *records = new Panel(u"到账记录"_s, this);
        m_records = new PayoutRecordList({}, false, records);
        records->addWidget(m_records);
        m_column->addWidget(records);
        m_column->addStretch(1);
    }
    if (!entry)
        return;
    PayoutProgressArguments figures;
    figures.used = entry->received;
    figures.limit = entry->due;
    figures.usedLabel = u"已到账"_s;
    figures.limitLabel = u"应到账"_s;
    figures.remainingLabel = u"待到账"_s;
    figures.completeText = u"已全部到账"_s;
    m_progress->setArguments(figures);
    static_cast<PaletteLabel *>(m_transfer)
        ->setText(entry->budget.transferredToPayoutAt
                      ? u"转入待发放 "_s + formatDate(*entry->budget.transferredToPayoutAt)
                      : QString());
    m_claims->setClaims(countedClaims(store, m_budgetID, me));
    QList<PayoutRecord> records;
    for (const Payout &payout : entry->budget.payouts)
        if (payout.payeeID == me)
            records.append(PayoutRecord{payout, entry->budget.name, std::nullopt});
    std::stable_sort(
        records.begin(), records.end(),
        [](const PayoutRecord &a, const PayoutRecord &b) { return a.payout.date > b.payout.date; });
    m_records->setRecords(records);
}
