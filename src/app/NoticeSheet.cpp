#include "app/NoticeSheet.h"

#include "ui/AppButton.h"
#include "ui/Palette.h"
#include "ui/RoleLabel.h"
#include "ui/SeparatorLine.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A band in the surface colour (the header and the action bar).
class SurfaceBand : public QWidget {
public:
    explicit SurfaceBand(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::surface());
    }
};
} // namespace

NoticeSheet::NoticeSheet(AppNotice notice, std::function<void()> close, QWidget *parent)
    : QDialog(parent)
    , m_notice(std::move(notice))
    , m_close(std::move(close))
{
    const NoticeSheetMetrics &m = metrics();
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_notice.title());
    setAccessibleName(m_notice.title());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new SurfaceBand(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(m.headerHorizontalPadding, m.headerVerticalPadding,
                                     m.headerHorizontalPadding, m.headerVerticalPadding);
    auto *title = new RoleLabel(m_notice.title(), PaletteRole::primaryText, header);
    title->setFontSpec(m.titlePixelSize, QFont::DemiBold);
    title->setWordWrap(true);
    headerLayout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(new SeparatorLine(this));

    auto *message = new RoleLabel(m_notice.message(), PaletteRole::secondaryText, this);
    message->setFontSpec(m.messagePixelSize, QFont::Normal);
    message->setWordWrap(true);
    message->setObjectName(QStringLiteral("noticeMessage"));
    message->setContentsMargins(m.messagePadding, m.messagePadding, m.messagePadding,
                                m.messagePadding);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(message);

    layout->addWidget(new SeparatorLine(this));
    auto *bar = new SurfaceBand(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(m.barHorizontalPadding, m.barVerticalPadding,
                                  m.barHorizontalPadding, m.barVerticalPadding);
    barLayout->setSpacing(m.barSpacing);
    barLayout->addStretch();
    m_button = new AppButton(QStringLiteral("知道了"), {AppButtonKind::primary, false}, bar);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    barLayout->addWidget(m_button);
    layout->addWidget(bar);

    setFixedWidth(m.width);
    setFixedHeight(layout->totalHeightForWidth(m.width));
}

const NoticeSheetMetrics &NoticeSheet::metrics()
{
    static const NoticeSheetMetrics m;
    return m;
}

void NoticeSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}

void NoticeSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_close)
            m_close();
        return;
    }
    QDialog::keyPressEvent(event);
}
