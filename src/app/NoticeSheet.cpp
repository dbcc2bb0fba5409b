/*
 * Builds the notice sheet from an AppNotice. The title goes to the window title, the accessible
 * name and the header band. The message goes into a wrapping label padded on all four sides, and a
 * single primary button sits at the right of the action bar. The button, and Return as the default
 * button, both go through runClose, which calls the close function given at construction. The
 * sheet's size is fixed once, here in the constructor, from the laid-out content.
 */
#include "app/NoticeSheet.h"

#include "ui/AppButton.h"
#include "ui/EditorHeader.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetActionBar.h"

#include <QVBoxLayout>

NoticeSheet::NoticeSheet(AppNotice notice, std::function<void()> close, QWidget *parent)
    : SheetDialog(parent)
    , m_notice(std::move(notice))
    , m_close(std::move(close))
{
    const NoticeSheetMetrics &m = metrics();
    setWindowTitle(m_notice.title());
    setAccessibleName(m_notice.title());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    EditorHeaderArguments header;
    header.title = m_notice.title();
    layout->addWidget(new EditorHeader(header, this));

    auto *messageBox = new QWidget(this);
    auto *messageLayout = new QVBoxLayout(messageBox);
    messageLayout->setContentsMargins(m.messagePadding, m.messagePadding, m.messagePadding,
                                      m.messagePadding);
    m_message = new PaletteLabel(m_notice.message(), roleColor(PaletteRole::secondaryText),
                                 uiFont(m.messagePixelSize), TextWrap::wrap, messageBox);
    m_message->setObjectName(QStringLiteral("noticeMessage"));
    messageLayout->addWidget(m_message);
    layout->addWidget(messageBox);

    auto *bar = new SheetActionBar(this);
    bar->addStretch();
    m_button = new AppButton(QStringLiteral("知道了"), {AppButtonKind::primary, false}, bar);
    connect(m_button, &QAbstractButton::clicked, this, &NoticeSheet::runClose);
    bar->addWidget(m_button);
    setDefaultButton(this, m_button);
    layout->addWidget(bar);

    // The sheet is as tall as its message needs at its fixed width.
    setFixedWidth(m.width);
    // totalHeightForWidth asks the layout how tall it must be at the fixed width, so a longer
    // message wraps onto more lines and makes the sheet taller.
    setFixedHeight(layout->totalHeightForWidth(m.width));
}

const NoticeSheetMetrics &NoticeSheet::metrics()
{
    static const NoticeSheetMetrics m;
    return m;
}

void NoticeSheet::runClose()
{
    // An empty close function makes the button do nothing; runClose never closes the sheet by
    // itself.
    if (m_close)
        m_close();
}
