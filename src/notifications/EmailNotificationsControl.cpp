#include "notifications/EmailNotificationsControl.h"

#include "cloud/CloudAPI.h"
#include "model/DetachedTask.h"
#include "model/Json.h"
#include "ui/AppButton.h"
#include "ui/DisabledFocus.h"
#include "ui/KeptFocus.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/PopoverPanel.h"
#include "ui/Symbol.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace EmailSettingsCache {

QString key(const QUuid &accountID)
{
    return u"emailSettings."_s + Json::uuidText(accountID);
}

std::optional<EmailSettings> cachedEmailSettings(const QUuid &accountID)
{
    const QVariant stored = QSettings().value(key(accountID));
    if (!stored.isValid())
        return std::nullopt;
    auto decoded = decodeJson<EmailSettings>(stored.toByteArray(), EmailSettings::fromJson);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

void cacheEmailSettings(const EmailSettings &settings, const QUuid &accountID)
{
    QSettings().setValue(key(accountID), Json::write(settings.toJson()));
}

} // namespace EmailSettingsCache

namespace EmailNotificationTexts {

const QStringList &emailNotificationTopics()
{
    static const QStringList topics{u"审核结果"_s, u"到账与发放"_s, u"截止提醒"_s,
                                    u"团队与预算变动"_s};
    return topics;
}

bool switchedOn(const EmailSettings &settings)
{
    return settings.enabled && settings.verified;
}

bool awaitingVerification(const EmailSettings &settings)
{
    return settings.enabled && !settings.verified;
}

QString accessibleLabel(const EmailSettings &settings)
{
    if (switchedOn(settings))
        return u"邮件通知，已开启"_s;
    if (awaitingVerification(settings))
        return u"邮件通知，邮箱待验证"_s;
    return u"邮件通知，未开启"_s;
}

Hint hint(const EmailSettings &settings)
{
    if (!settings.email)
        return {u"请先在“个人资料”中填写邮箱。"_s, {}, {}};
    const QString &address = *settings.email;
    if (!settings.enabled)
        return {u"开启后发送到 "_s, address, u"。"_s};
    if (settings.verified)
        return {u"通知将发送到 "_s, address, u"。"_s};
    if (settings.verificationPending)
        return {u"验证邮件已发送到 "_s, address,
                u"，点击邮件里的链接即可开始接收。没收到的话，看看垃圾邮件箱。"_s};
    return {u"需要先验证 "_s, address, u"，验证后才会开始发送。"_s};
}

QString verifyTitle(const EmailSettings &settings)
{
    return settings.verificationPending ? u"重新发送验证邮件"_s : u"发送验证邮件"_s;
}

} // namespace EmailNotificationTexts

namespace {
using namespace EmailNotificationTexts;

// The switch follows a click with a 0.15 s ease-out.
MotionCurve clickMotion()
{
    return MotionCurve::easeOut(150);
}

// The default motion of a change that names no timing of its own: 0.35 s
// ease-in-out.
MotionCurve defaultMotion()
{
    return MotionCurve::easeInOut(350);
}

// The popover's controls as the keyboard finds them again after a rebuild,
// whatever they read.
namespace PopoverFocusKeys {
const QString toggle = QStringLiteral("toggle");
const QString verify = QStringLiteral("verify");
} // namespace PopoverFocusKeys

constexpr int popoverWidth = 340;
constexpr int buttonHeight = 36;
constexpr int envelopeSize = 15;
constexpr qreal dotSize = 7;

QColor warningOrange()
{
    return Palette::warning();
}

// A label whose text takes its colour from `color` at every paint, so that
// it follows a switch of appearance while it shows; rich text in it names no
// colour of its own. Sizes come from the label as ever.
class EmailPopoverText : public QLabel {
public:
    explicit EmailPopoverText(ColorSource color)
        : m_color(std::move(color))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect area = contentsRect();
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font());
        if (textFormat() == Qt::PlainText)
            document.setPlainText(text());
        else
            document.setHtml(text());
        document.setTextWidth(area.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, m_color());
        QPainter painter(this);
        painter.translate(area.topLeft());
        document.documentLayout()->draw(&painter, context);
    }

private:
    ColorSource m_color;
};

// The panel of topics, tinted with the accent colour of the moment.
class EmailTopicsPanel : public QFrame {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, Palette::tint(PaletteRole::accent, 0.05));
    }
};
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : PaintedButton(parent)
    , m_knob(new Animation(this, clickMotion(), 0))
    , m_knobTiming(clickMotion().durationMs)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { knob(clickMotion())->setTarget(on ? 1 : 0); });
}

Animation *ToggleSwitch::knob(MotionCurve curve)
{
    if (m_knobTiming != curve.durationMs) {
        // A motion under way ends where it was going first.
        const qreal position = m_knob->target();
        m_knobTiming = curve.durationMs;
        delete m_knob;
        m_knob = new Animation(this, std::move(curve), position);
    }
    return m_knob;
}

void ToggleSwitch::slideFrom(qreal position, MotionCurve curve)
{
    const qreal target = isChecked() ? 1 : 0;
    if (position == target)
        return;
    knob(std::move(curve))->setMovesBeforeShown(true);
    m_knob->jumpTo(position);
    m_knob->setTarget(target);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    const qreal on = m_knob->value();
    const QColor offColor = Palette::tint(PaletteRole::secondaryText, 0.3);
    const QColor onColor = Palette::accent();
    const auto mix = [on](float from, float to) {
        return from + (to - from) * float(on);
    };
    painter.setBrush(QColor::fromRgbF(
        mix(offColor.redF(), onColor.redF()), mix(offColor.greenF(), onColor.greenF()),
        mix(offColor.blueF(), onColor.blueF()), mix(offColor.alphaF(), onColor.alphaF())));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = track.left() + 2 + on * (track.width() - 4 - knob);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasVisibleFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::tint(PaletteRole::accent, 0.6), 1));
        painter.drawRoundedRect(track, radius, radius);
    }
}

// The envelope and "邮件通知", coloured by the state, with an orange dot on
// the envelope while the address awaits verification.
class EmailNotificationsControl::EnvelopeButton : public PaintedButton {
public:
    explicit EnvelopeButton(QWidget *parent)
        : PaintedButton(parent)
    {
        setText(u"邮件通知"_s);
        setFocusPolicy(Qt::TabFocus);
    }

    void setLook(bool accent, bool dot)
    {
        m_accent = accent;
        m_dot = dot;
        update();
    }
    [[nodiscard]] bool showsDot() const { return m_dot; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(uiFont(13, QFont::Medium));
        return {12 + envelopeSize + 6 + metrics.horizontalAdvance(text()) + 12, buttonHeight};
    }

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal fill = isPressed() ? 0.16 : 0.09 * hoverLevel();
        // The keyboard's focus shows as an accent border.
        painter.setPen(QPen(hasVisibleFocus() ? Palette::accent() : Palette::border(), 1));
        painter.setBrush(fill > 0 ? Palette::tint(PaletteRole::accent, fill)
                                  : QColor(Qt::transparent));
        painter.drawRoundedRect(frame, 8, 8);

        const QColor color = m_accent ? Palette::accent() : Palette::primaryText();
        const QRectF envelope(12, (height() - envelopeSize) / 2.0, envelopeSize, envelopeSize);
        Symbol::paint(&painter, envelope, u"envelope"_s, color);
        if (m_dot) {
            const QRectF dot(envelope.right() - dotSize / 2, envelope.top() - dotSize / 2 + 1,
                             dotSize, dotSize);
            painter.setPen(QPen(Palette::surface(), 1.5));
            painter.setBrush(warningOrange());
            painter.drawEllipse(dot);
        }
        painter.setPen(color);
        painter.setFont(uiFont(13, QFont::Medium));
        painter.drawText(QRectF(envelope.right() + 6, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    bool m_accent = false;
    bool m_dot = false;
};

EmailNotificationsControl::EmailNotificationsControl(std::shared_ptr<CloudAPI> api,
                                                     const QUuid &accountID, QWidget *parent)
    : QWidget(parent)
    , m_api(std::move(api))
    , m_accountID(accountID)
    , m_settings(EmailSettingsCache::cachedEmailSettings(accountID))
    , m_knobMotion(clickMotion())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new EnvelopeButton(this);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    // Each return to the application reads the settings again, so a
    // verification done through the mail's link shows up by itself.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && isVisible())
                    startDetached(load());
            });
    sync();
}

PaintedButton *EmailNotificationsControl::button() const
{
    return m_button;
}

EmailNotificationsControl::~EmailNotificationsControl()
{
    closePopover(false);
}

void EmailNotificationsControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        startDetached(load());
    }
}

QCoro::Task<> EmailNotificationsControl::load()
{
    QPointer<EmailNotificationsControl> self(this);
    const std::shared_ptr<CloudAPI> api = m_api;
    if (!api)
        co_return;
    const auto reply = co_await api->emailSettings();
    if (!self)
        co_return;
    if (reply) {
        m_settings = *reply;
        EmailSettingsCache::cacheEmailSettings(*reply, m_accountID);
        m_error.reset();
    } else {
        m_error = reply.error().description();
    }
    sync();
}

void EmailNotificationsControl::toggleAction(bool enabled)
{
    if (!m_settings)
        return;
    const std::optional<EmailSettings> kept = m_settings;
    m_settings->enabled = enabled;
    m_busy = true;
    m_error.reset();
    sync();
    startDetached(sendToggle(enabled, kept));
}

QCoro::Task<> EmailNotificationsControl::sendToggle(bool enabled, std::optional<EmailSettings> kept)
{
    QPointer<EmailNotificationsControl> self(this);
    const std::shared_ptr<CloudAPI> api = m_api;
    const auto reply = co_await api->setEmailNotificationsEnabled(enabled);
    if (!self)
        co_return;
    if (reply) {
        m_settings = *reply;
        EmailSettingsCache::cacheEmailSettings(*reply, m_accountID);
    } else {
        // The switch springs back to where it was before the click, with
        // the default motion rather than the click's.
        m_settings = kept;
        m_error = reply.error().description();
        m_knobMotion = defaultMotion();
    }
    m_busy = false;
    sync();
    m_knobMotion = clickMotion();
}

void EmailNotificationsControl::requestVerification()
{
    m_busy = true;
    m_error.reset();
    sync();
    startDetached(sendVerification());
}

QCoro::Task<> EmailNotificationsControl::sendVerification()
{
    QPointer<EmailNotificationsControl> self(this);
    const std::shared_ptr<CloudAPI> api = m_api;
    const auto reply = co_await api->requestEmailVerification();
    if (!self)
        co_return;
    if (reply) {
        m_settings = *reply;
        EmailSettingsCache::cacheEmailSettings(*reply, m_accountID);
    } else {
        m_error = reply.error().description();
    }
    m_busy = false;
    sync();
}

void EmailNotificationsControl::setOpen(bool open)
{
    const bool usable = m_settings && m_settings->available;
    open = open && usable;
    if (m_open == open)
        return;
    m_open = open;
    if (open)
        buildPopover();
    else
        closePopover();
    emit stateChanged();
}

void EmailNotificationsControl::sync()
{
    const bool usable = m_settings && m_settings->available;
    m_button->setEnabled(usable);
    if (usable) {
        m_button->setLook(switchedOn(*m_settings), awaitingVerification(*m_settings));
        m_button->setAccessibleName(accessibleLabel(*m_settings));
        m_button->setToolTip(QString());
    } else {
        m_button->setLook(false, false);
        m_button->setAccessibleName(u"邮件通知"_s);
        m_button->setToolTip(m_settings ? u"邮件通知暂未开通"_s
                             : m_error  ? *m_error
                                        : u"正在读取邮件通知设置"_s);
    }
    if (m_open && !usable) {
        m_open = false;
        closePopover();
    } else if (m_open) {
        buildPopover();
    }
    emit stateChanged();
}

bool EmailNotificationsControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popover && event->type() == QEvent::Hide) {
        m_open = false;
        closePopover();
        emit stateChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void EmailNotificationsControl::closePopover(bool returnFocus)
{
    // The keyboard goes back to the button that opened the popover, wearing
    // its ring again if it wore one then; left alone, it would move on to
    // whatever follows the popover in the window.
    if (returnFocus && m_popover && m_button->isEnabled() && m_button->isVisible()) {
        const QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == m_popover || m_popover->isAncestorOf(focus)))
            m_button->setFocus(Qt::PopupFocusReason);
    }
    // A popover opened again starts from its own look.
    m_hintLook = {};
    m_verifyLook = {};
    m_errorLook = {};
    m_toggle = nullptr;
    m_verify = nullptr;
    m_hint = nullptr;
    m_errorLabel = nullptr;
    if (m_popover) {
        QFrame *popover = m_popover;
        m_popover = nullptr;
        popover->disconnect(this);
        popover->hide();
        popover->deleteLater();
    }
}

void EmailNotificationsControl::buildPopover()
{
    if (!m_settings)
        return;
    const EmailSettings &settings = *m_settings;
    const bool reopen = !m_popover;
    if (!m_popover) {
        m_popover = new PopoverPanel(this);
        m_popover->setObjectName(u"emailNotificationsPopover"_s);
        m_popover->setAccessibleName(u"邮件通知"_s);
        const QMargins frame = m_popover->contentsMargins();
        m_popover->setFixedWidth(popoverWidth + frame.left() + frame.right());
        // A click outside closes the popover; the control follows.
        m_popover->installEventFilter(this);
        new QVBoxLayout(m_popover);
    }
    // Rebuilt from the settings each time they change; the new switch's knob
    // slides on from where the old one was.
    const qreal knobWas = m_toggle ? m_toggle->knobPosition() : -1;
    // The control that holds the keyboard goes with its row: the keyboard
    // rests on the panel meanwhile and goes to the one built in its place,
    // which takes it disabled while a request runs. Left to Qt, it would
    // rest on nothing that a screen reader can name.
    const KeptFocus kept = reopen ? KeptFocus() : KeptFocus(m_popover);
    const bool keepsFocus = kept.isHeld() && kept.widget() != m_popover;
    if (keepsFocus)
        kept.park(m_popover);
    m_toggle = nullptr;
    m_verify = nullptr;
    m_hint = nullptr;
    m_errorLabel = nullptr;
    auto *layout = static_cast<QVBoxLayout *>(m_popover->layout());
    QList<QPointer<QWidget>> oldRows;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            oldRows.append(widget);
            widget->deleteLater();
        }
        delete item;
    }
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *titleRow = new QWidget;
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(new PaletteLabel(u"邮件通知"_s, roleColor(PaletteRole::primaryText),
                                            uiFont(14, QFont::DemiBold), TextWrap::singleLine));
    titleLayout->addStretch();
    m_toggle = new ToggleSwitch;
    m_toggle->setAccessibleName(u"邮件通知"_s);
    setFocusKey(m_toggle, PopoverFocusKeys::toggle);
    m_toggle->setChecked(settings.enabled);
    // Mails cannot be turned on without an address, but can always be
    // turned off.
    m_toggle->setEnabled(settings.email || settings.enabled);
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this](bool checked) { toggleAction(checked); });
    titleLayout->addWidget(m_toggle);
    if (knobWas >= 0)
        m_toggle->slideFrom(knobWas, m_knobMotion);
    layout->addWidget(titleRow);

    auto *topics = new EmailTopicsPanel;
    topics->setObjectName(u"emailTopics"_s);
    auto *topicsLayout = new QVBoxLayout(topics);
    topicsLayout->setContentsMargins(12, 10, 12, 10);
    topicsLayout->setSpacing(6);
    for (const QString &topic : emailNotificationTopics()) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new SymbolView(u"checkmark"_s, roleColor(PaletteRole::accent), 11));
        rowLayout->addWidget(new PaletteLabel(topic, roleColor(PaletteRole::primaryText),
                                              uiFont(13), TextWrap::singleLine),
                             1);
        topicsLayout->addWidget(row);
    }
    topicsLayout->addWidget(new PaletteLabel(u"其他动态只在这里显示，不发邮件。"_s,
                                             roleColor(PaletteRole::secondaryText),
                                             uiFont(textStyles().caption)));
    layout->addWidget(topics);

    const bool waiting = awaitingVerification(settings);
    const Hint text = hint(settings);
    auto *hintRow = new QWidget;
    auto *hintLayout = new QHBoxLayout(hintRow);
    hintLayout->setContentsMargins(0, 0, 0, 0);
    hintLayout->setSpacing(6);
    auto *hintSymbol = new SymbolView(
        waiting ? u"exclamationmark.circle"_s : u"info.circle"_s,
        waiting ? ColorSource(warningOrange) : roleColor(PaletteRole::secondaryText), 14);
    hintLayout->addWidget(hintSymbol, 0, Qt::AlignTop);
    m_hint = new EmailPopoverText(roleColor(PaletteRole::secondaryText));
    m_hint->setObjectName(u"emailHint"_s);
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::RichText);
    m_hint->setFont(uiFont(12));
    // The address comes from the profile: escaped, never read as markup. It
    // stands out in semibold, not bold.
    m_hint->setText(u"%1<span style=\"font-weight:%2\">%3</span>%4"_s.arg(
        text.before.toHtmlEscaped(), QString::number(int(QFont::DemiBold)),
        text.address.toHtmlEscaped(), text.after.toHtmlEscaped()));
    m_hint->setAccessibleName(text.plainText());
    hintLayout->addWidget(m_hint, 1);
    layout->addWidget(hintRow);
    m_hintLook.crossFade(QString::number(waiting) + text.plainText(), hintRow, m_knobMotion);

    if (waiting && settings.email) {
        m_verify = new AppButton(verifyTitle(settings));
        setFocusKey(m_verify, PopoverFocusKeys::verify);
        DisabledFocus::setPartEnabled(m_verify, !m_busy);
        connect(m_verify, &QAbstractButton::clicked, this, [this] { requestVerification(); });
        layout->addWidget(m_verify, 0, Qt::AlignLeft);
    }
    m_verifyLook.build(m_verify ? m_verify->text() : QString(), m_knobMotion);
    if (m_verify)
        m_verifyLook.show(m_verify);

    if (m_error) {
        m_errorLabel = new EmailPopoverText(systemRedColor());
        m_errorLabel->setObjectName(u"emailError"_s);
        m_errorLabel->setTextFormat(Qt::PlainText);
        m_errorLabel->setWordWrap(true);
        m_errorLabel->setFont(uiFont(12));
        m_errorLabel->setText(*m_error);
        auto *errorRow = new QWidget;
        auto *errorLayout = new QHBoxLayout(errorRow);
        errorLayout->setContentsMargins(0, 0, 0, 0);
        errorLayout->setSpacing(6);
        errorLayout->addWidget(new SymbolView(u"exclamationmark.circle"_s, systemRedColor(), 14), 0,
                               Qt::AlignTop);
        errorLayout->addWidget(m_errorLabel, 1);
        layout->addWidget(errorRow);
    }
    m_errorLook.build(m_error.value_or(QString()), m_knobMotion);
    if (m_errorLabel)
        m_errorLook.show(m_errorLabel->parentWidget());

    // Widgets added to a popover on screen would only show once the event
    // loop runs, and hidden ones count for nothing in its size: shown now,
    // the popover keeps its content's size when it is rebuilt while open.
    if (m_popover->isVisible())
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *row = layout->itemAt(i)->widget();
            if (row && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
                row->show();
        }
    layout->activate();
    m_popover->adjustSize();
    // The old rows have left their pictures to fade out; hidden until they
    // are deleted, they no longer stand for the control the keyboard was on.
    for (const QPointer<QWidget> &row : std::as_const(oldRows))
        if (row)
            row->hide();
    if (keepsFocus) {
        // A control that is gone (the verify button once the address is
        // verified) hands the keyboard to the panel, as when it opened.
        FocusRestoreOptions options;
        options.fallbacks = {m_popover.data()};
        options.firstControlLast = false;
        kept.restore(m_popover, options);
    }
    // Under the button, its arrow edge at the bottom of the button.
    if (reopen)
        static_cast<PopoverPanel *>(m_popover.data())->popUnder(m_button);
}
