#include "ui/AppAlert.h"
#include "ui/DisabledFocus.h"

#include "ui/ModalFocus.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetPresentation.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

int AppAlert::defaultIndex(const QList<AppAlertButton> &buttons)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i).role == ButtonRole::none)
            return i;
    }
    return buttons.isEmpty() ? -1 : 0;
}

AppAlert *AppAlert::present(QWidget *parent, AppAlertArguments arguments)
{
    auto *alert = new AppAlert(parent, std::move(arguments));
    alert->open();
    return alert;
}

const AppAlertMetrics &AppAlert::metrics()
{
    static const AppAlertMetrics m;
    return m;
}

AppAlert::AppAlert(QWidget *parent, AppAlertArguments arguments)
    : QDialog(parent)
    , m_title(std::move(arguments.title))
    , m_message(std::move(arguments.message))
    , m_specs(std::move(arguments.buttons))
{
    const AppAlertMetrics &m = metrics();
    new SheetPresentation(this);
    ModalFocus::watch();
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_title);
    setAccessibleName(m_title);
    if (m_specs.isEmpty())
        m_specs.append({QStringLiteral("确定"), ButtonRole::none, {}});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto *title = new PaletteLabel(m_title, roleColor(PaletteRole::primaryText),
                                   uiFont(m.titlePixelSize, QFont::DemiBold), TextWrap::wrap, this);
    title->setObjectName(QStringLiteral("alertTitle"));
    column->addWidget(title);
    m_titleLabel = title;
    m_messageLabel = new PaletteLabel(m_message, roleColor(PaletteRole::secondaryText),
                                      uiFont(m.messagePixelSize), TextWrap::wrap, this);
    m_messageLabel->setObjectName(QStringLiteral("alertMessage"));
    m_messageLabel->setVisible(!m_message.isEmpty());
    column->addWidget(m_messageLabel);

    auto *row = new QHBoxLayout;
    row->setSpacing(m.buttonSpacing);
    row->addStretch(1);
    const int defaultIndex = AppAlert::defaultIndex(m_specs);
    // They stand in the order given, leading to trailing, and Tab follows
    // it: the caller gives the order its alert lists them in.
    for (int i = 0; i < m_specs.size(); ++i) {
        AppButtonStyle style;
        style.kind = i == defaultIndex && m_specs[i].role == ButtonRole::none
                         ? AppButtonKind::primary
                         : AppButtonKind::secondary;
        auto *button = new AppButton(m_specs[i].text, style, this);
        button->setRole(m_specs[i].role);
        connect(button, &QAbstractButton::clicked, this, [this, i] { finish(i); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    column->addLayout(row);

    fitWidth();

    // It opens on its default button. Return presses the button the keyboard
    // is on, so a Tab to 取消 and Return only cancels.
    if (defaultIndex >= 0 && defaultIndex < m_buttons.size()) {
        setDefaultButton(this, m_buttons[defaultIndex]);
        m_buttons[defaultIndex]->setFocus();
    }
}

void AppAlert::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    m_messageLabel->setText(message);
    m_messageLabel->setVisible(!message.isEmpty());
    fitWidth();
}

void AppAlert::fitWidth()
{
    // Width follows the text: as wide as the longest line needs, within the
    // alert's bounds, and the message wraps beyond that.
    const AppAlertMetrics &m = metrics();
    const QFontMetrics messageMetrics(uiFont(m.messagePixelSize));
    const QFontMetrics titleMetrics(uiFont(m.titlePixelSize, QFont::DemiBold));
    int textWidth = titleMetrics.horizontalAdvance(m_title);
    for (const QString &line : m_message.split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, messageMetrics.horizontalAdvance(line));
    int buttonsWidth = 0;
    for (AppButton *button : m_buttons)
        buttonsWidth += button->sizeHint().width() + m.buttonSpacing;
    textWidth = std::max(textWidth + 2, buttonsWidth);
    const int width =
        std::clamp(textWidth + 2 * m.padding, m.minimumWidth, m.maximumWidth) - 2 * m.padding;
    m_titleLabel->setFixedWidth(width);
    m_messageLabel->setFixedWidth(width);
}

bool AppAlert::press(const QString &text)
{
    for (int i = 0; i < m_specs.size(); ++i) {
        if (m_specs[i].text == text) {
            finish(i);
            return true;
        }
    }
    return false;
}

void AppAlert::reject()
{
    // Escape answers the cancel button when there is one; an alert without
    // one is closed only by its buttons, except a lone acknowledgement.
    for (int i = 0; i < m_specs.size(); ++i) {
        if (m_specs[i].role == ButtonRole::cancel) {
            finish(i);
            return;
        }
    }
    if (m_specs.size() == 1)
        finish(0);
}

void AppAlert::finish(int index)
{
    if (m_finished || index < 0 || index >= m_specs.size())
        return;
    m_finished = true;
    std::function<void()> action = m_specs[index].action;
    // The action runs once the alert has closed (it is deleted later), so it
    // may open the next sheet or alert over the same window.
    done(m_specs[index].role == ButtonRole::cancel ? QDialog::Rejected : QDialog::Accepted);
    if (action)
        action();
}

bool AppAlert::focusNextPrevChild(bool next)
{
    if (DisabledFocus::keeps(this))
        return true;
    return QDialog::focusNextPrevChild(next);
}

void AppAlert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::surface());
    painter.end();
    paintSheetBorder(this);
}
