/*
 * Shared pieces for the approval screens: a scroll-bar styler that restyles on every appearance
 * change, a rounded, bordered card that paints itself, an empty-state card built on that card, and
 * a helper that opens a two-button payout confirmation alert. Every card reads one static metrics
 * instance for its radius and border width.
 */
#include "approvals/InboxWidgets.h"

#include "ui/AppAlert.h"
#include "ui/Appearance.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Palette.h"
#include "ui/ScrollablePage.h"
#include "ui/Shapes.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

void styleInboxScrollBar(QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    ScrollablePage::styleScrollBar(bar);
    // The bar is the connection's context object, so the connection ends when the bar is destroyed
    // and the lambda never runs on a deleted bar.
    QObject::connect(Appearance::instance(), &Appearance::changed, bar,
                     [bar] { ScrollablePage::styleScrollBar(bar); });
}

const InboxCardMetrics &InboxCard::metrics()
{
    // A function-local static: it is built on the first call and then shared by every card.
    static const InboxCardMetrics m;
    return m;
}

InboxCard::InboxCard(QWidget *parent)
    : QWidget(parent)
{
}

void InboxCard::paintEvent(QPaintEvent *)
{
    const InboxCardMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face and its border are drawn over the widget's whole rectangle, using the shared corner
    // radius and border width.
    Shapes::paintFace(painter, QRectF(rect()), m.cornerRadius, Palette::surface(),
                      Palette::border(), m.borderWidth);
}

InboxEmptyState::InboxEmptyState(const QString &title, const QString &description, QWidget *parent)
    : InboxCard(parent)
    , m_title(title)
    , m_description(description)
{
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new ContentUnavailableView(title, QStringLiteral("checkmark.circle"), description, this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

AppAlert *presentPayoutApprovalAlert(QWidget *parent,
                                     const PayoutApprovalConfirmation &confirmation,
                                     std::function<void()> closed)
{
    // The approve button gets a copy of the confirmation's callback, and the cancel button gets an
    // empty action.
    auto approve = confirmation.approve;
    AppAlert *alert =
        AppAlert::present(parent, {QStringLiteral("本单会计入发放"),
                                   confirmation.message,
                                   {{QStringLiteral("通过并计入发放"), ButtonRole::none, approve},
                                    {QStringLiteral("取消"), ButtonRole::cancel, {}}}});
    if (closed)
        QObject::connect(alert, &QObject::destroyed, parent, closed);
    return alert;
}
