/*
 * Builds the registration e-mail field: an address row with a send button, a tinted banner saying
 * where the link went or that it was opened, and an error line. The button starts runSendLink,
 * whose answer records the address mailed to, sets the proof to sent and starts the resend
 * countdown. Setting the proof also rekeys m_polling, so pollStatus calls runCheckStatus over and
 * over while the proof stays sent. Every state change ends in refresh, which redraws the button
 * and banner from m_value, m_busy, m_resendIn, m_sentTo and m_error. assignValue reports a new
 * proof to the host through valueChanged, while setValue takes the host's proof without echoing it
 * back.
 */
#include "signin/RegistrationEmailVerification.h"

#include "model/ClaimValidation.h"
#include "model/DetachedTask.h"
#include "session/AccountSession.h"
#include "signin/LabelledButton.h"
#include "store/WorkspaceStore.h"
#include "ui/AnimationEffects.h"
#include "ui/DisabledFocus.h"
#include "ui/FormField.h"
#include "ui/ProfileFields.h"
#include "ui/Shapes.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The status banner's ground: its colour at a faint opacity, rounded.
class EmailBanner : public QWidget {
public:
    EmailBanner(ColorSource color, QWidget *parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
    }

protected:
    // m_color is called at every paint, so the ground turns from the warning to the success colour
    // at the first repaint after the proof becomes verified.
    void paintEvent(QPaintEvent *) override
    {
        const RegistrationEmailFieldMetrics &m = RegistrationEmailField::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), m.bannerCornerRadius),
                         Palette::withOpacity(m_color(), m.bannerFillOpacity));
    }

private:
    ColorSource m_color;
};
} // namespace

// m_countdown and m_polling each run their coroutine under a token; their keys are set in
// setResendIn, assignValue and setValue, and a token that stops being current ends the sleeps in
// countDown and pollStatus.
RegistrationEmailField::RegistrationEmailField(AccountSession *session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_countdown(this, [this](TaskToken token) { return countDown(token); })
    , m_polling(this, [this](TaskToken token) { return pollStatus(token); })
{
    const RegistrationEmailFieldMetrics &m = metrics();

    auto *row = new QWidget;
    m_address = new UniformTextField(row);
    m_address->setPlaceholderText(exampleAddress);
    m_address->setAccessibleName(QStringLiteral("邮箱"));
    // The validator runs each edit through stripWhitespace, so spaces pasted or typed anywhere in
    // the address are dropped before textChanged reaches addressEdited.
    m_address->setValidator(new InputFilter(&RegistrationEmailField::stripWhitespace, m_address));
    m_button = new LabelledButton(QStringLiteral("发送验证邮件"),
                                  AppButtonStyle{AppButtonKind::secondary, true}, row);
    m_button->setFixedWidth(m.buttonWidth);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(m.itemSpacing);
    rowLayout->addWidget(m_address, 1, Qt::AlignVCenter);
    rowLayout->addWidget(m_button, 0, Qt::AlignVCenter);
    m_field = new FormField(QStringLiteral("邮箱"), row, this);
    m_field->setRequired(true);

    // One colour source serves the banner ground, its symbol and its lead text, and it reads
    // m_value when called, so all three follow the proof without being told.
    const ColorSource bannerColor = [this] {
        return m_value.isVerified() ? Palette::success() : Palette::warning();
    };
    m_banner = new EmailBanner(bannerColor, this);
    const QFont bannerFont = uiFont(m.bannerPixelSize);
    m_bannerSymbol = new SymbolView(QStringLiteral("envelope"), bannerColor,
                                    symbolExtent(m.bannerPixelSize), m_banner);
    m_bannerLead =
        new PaletteLabel(QString(), bannerColor, bannerFont, TextWrap::singleLine, m_banner);
    m_bannerAddress = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText),
                                       uiFont(m.bannerPixelSize, QFont::DemiBold),
                                       TextWrap::singleLine, m_banner);
    auto *bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(m.bannerPaddingX, m.bannerPaddingY, m.bannerPaddingX,
                                     m.bannerPaddingY);
    bannerLayout->setSpacing(m.bannerSpacing);
    bannerLayout->addWidget(m_bannerSymbol, 0, Qt::AlignVCenter);
    auto *words = new QHBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(0);
    words->addWidget(m_bannerLead, 0, Qt::AlignVCenter);
    words->addWidget(m_bannerAddress, 0, Qt::AlignVCenter);
    bannerLayout->addLayout(words);
    bannerLayout->addStretch(1);

    SymbolLabelParts errorParts;
    errorParts.symbol = QStringLiteral("exclamationmark.circle.fill");
    errorParts.color = systemRedColor();
    errorParts.font = uiFont(m.errorPixelSize);
    m_errorLine = new SymbolLabel(errorParts, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.rowSpacing);
    layout->addWidget(m_field);
    layout->addWidget(m_banner);
    layout->addWidget(m_errorLine);

    connect(m_address, &QLineEdit::textChanged, this, &RegistrationEmailField::addressEdited);
    connect(m_button, &QAbstractButton::clicked, this, &RegistrationEmailField::sendLink);
    // Each time the application becomes active, one status check runs; runCheckStatus returns at
    // once unless a link is out.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    checkStatus();
            });
    // The first refresh sets the button title and enabled state and hides the banner while the
    // proof is idle.
    refresh();
}

const RegistrationEmailFieldMetrics &RegistrationEmailField::metrics()
{
    // Built once on first use and shared by every field and by the banner's paint.
    static const RegistrationEmailFieldMetrics m;
    return m;
}

// The checks run in a fixed order, so verified beats busy and busy beats idle. For a sent proof
// with resendIn 42 the title is "42 秒后重发"; once resendIn reaches 0 it is "重新发送".
QString RegistrationEmailField::buttonTitle(const EmailVerification &value, bool busy,
                                            qint64 resendIn)
{
    if (value.isVerified())
        return QStringLiteral("已验证");
    if (busy)
        return QStringLiteral("正在发送…");
    if (value.isIdle())
        return QStringLiteral("发送验证邮件");
    if (resendIn < 1)
        return QStringLiteral("重新发送");
    return QString::number(resendIn) + QStringLiteral(" 秒后重发");
}

bool RegistrationEmailField::isButtonEnabled(const EmailVerification &value, bool busy,
                                             const QString &email, qint64 resendIn)
{
    // A sent proof with resendIn 5 keeps the button disabled. An idle proof does not, whatever the
    // count, so a new address can be mailed while the old countdown is still running.
    return !value.isVerified() && !busy && isValidEmail(email) && !(value.isSent() && resendIn > 0);
}

QString RegistrationEmailField::stripWhitespace(const QString &text)
{
    return EmailField::cleaned(text);
}

QString RegistrationEmailField::normalisedEmail(const QString &text)
{
    // Used both for the address sent and for m_sentTo comparisons, so a change of letter case or
    // surrounding white space alone never resets the proof.
    return text.trimmed().toLower();
}

QString RegistrationEmailField::email() const
{
    return m_address->text();
}

void RegistrationEmailField::setEmail(const QString &email)
{
    // The host echoes back what was typed; writing only differing text leaves the cursor where the
    // user put it.
    if (email != m_address->text())
        m_address->setText(email);
}

void RegistrationEmailField::setFieldError(const std::optional<QString> &error)
{
    if (error != m_field->error())
        m_field->setError(error);
}

void RegistrationEmailField::setValue(const EmailVerification &value)
{
    // No valueChanged here: the value comes from the host, which already holds it.
    if (value == m_value)
        return;
    // A proof the host kept from an earlier field: the host drops a proof as
    // soon as its address changes, so the link went to the address it holds.
    if (m_value.isIdle() && !value.isIdle() && m_sentTo.isEmpty())
        m_sentTo = normalisedEmail(email());
    // Rekeying m_polling starts polling for a sent proof and stops it for an idle or verified one.
    m_value = value;
    m_polling.setKey(m_value);
    refresh();
}

QString RegistrationEmailField::bannerText() const
{
    return m_bannerLead->text() + m_bannerAddress->text();
}

void RegistrationEmailField::sendLink()
{
    // Checked again because sendLink is public and can be called while the button is disabled.
    if (!isButtonEnabled(m_value, m_busy, email(), m_resendIn))
        return;
    // The coroutine runs on its own; sendLink returns before the answer arrives.
    startDetached(this, &RegistrationEmailField::runSendLink);
}

void RegistrationEmailField::checkStatus()
{
    startDetached(this, &RegistrationEmailField::runCheckStatus);
}

QCoro::Task<> RegistrationEmailField::runSendLink()
{
    // The field can be destroyed during the co_await; the guard tells the resumed frame whether
    // members may still be touched.
    QPointer<RegistrationEmailField> self(this);
    // Busy is set before the request so refresh shows "正在发送…" and blocks a second click.
    m_busy = true;
    m_error.clear();
    refresh();
    // The address is fixed before the await, so edits made during the request do not change what
    // is sent or what m_sentTo becomes.
    const QString address = normalisedEmail(email());
    // Without a session the busy state is dropped and no error is shown.
    if (!m_session) {
        m_busy = false;
        refresh();
        co_return;
    }
    // Kept in the frame: the field may be gone when the answer comes.
    const KeepProof keep = m_keepProof;
    const EmailVerification before = m_value;
    // Arguments go into the task before the co_await (see CloudAPI.h).
    auto sending = m_session->sendEmailLink(address);
    const auto result = co_await std::move(sending);
    if (!self) {
        // The link is on its way to the user all the same; only the field's
        // own countdown and checks ended with it.
        if (result && keep)
            keep(address, before, EmailVerification::sent(result->ticket));
        co_return;
    }
    if (result) {
        // m_sentTo is set before assignValue, so the host's reaction to valueChanged and the
        // banner both see the new address.
        m_sentTo = address;
        m_busy = false;
        assignValue(EmailVerification::sent(result->ticket));
        // The server's resendAfter seconds start the countdown; setResendIn also refreshes.
        setResendIn(result->resendAfter);
    } else {
        // On failure the proof stays as it was, so a link sent earlier keeps its banner and
        // polling.
        m_error = result.error().description();
        m_busy = false;
    }
    refresh();
}

QCoro::Task<> RegistrationEmailField::runCheckStatus()
{
    if (!m_value.isSent())
        co_return;
    QPointer<RegistrationEmailField> self(this);
    // The ticket is copied so the comparison after the await refers to the mailing that was asked
    // about, even if m_value has changed meanwhile.
    const QString ticket = m_value.ticket;
    if (!m_session)
        co_return;
    // The status is asked for the address mailed to, not the text in the field now.
    auto checking = m_session->emailLinkStatus(m_sentTo, ticket);
    const auto result = co_await std::move(checking);
    if (!self)
        co_return;
    if (!result) {
        // An error is shown, but the proof stays sent, so pollStatus keeps trying at the next
        // interval.
        setError(result.error().description());
        co_return;
    }
    // Only the mailing that was asked about moves on; an answer about an
    // older ticket or a changed address is dropped.
    if (*result && m_value == EmailVerification::sent(ticket)) {
        m_error.clear();
        // The verified proof rekeys m_polling, and the poll loop ends because isSent is now false.
        assignValue(EmailVerification::verified(ticket));
        refresh();
    }
}

QCoro::Task<> RegistrationEmailField::countDown(TaskToken token)
{
    // At zero the chain stops: no new key is set, so no further step runs.
    if (m_resendIn < 1)
        co_return;
    auto step = sleepWhileCurrent(token, metrics().countdownStep);
    if (!co_await std::move(step))
        co_return;
    // The new count rekeys m_countdown, which starts the next step: 60 becomes 59 after one
    // second, and so on down to 0, where the title becomes "重新发送".
    setResendIn(m_resendIn - 1);
}

QCoro::Task<> RegistrationEmailField::pollStatus(TaskToken token)
{
    // The first check comes only after one pollInterval. A falsy token means the proof's key has
    // changed and a newer poll has taken over.
    while (token && m_value.isSent()) {
        auto pause = sleepWhileCurrent(token, metrics().pollInterval);
        if (!co_await std::move(pause))
            co_return;
        // Awaited inline, so checks from this loop never overlap one another.
        co_await runCheckStatus();
    }
}

void RegistrationEmailField::addressEdited(const QString &text)
{
    // The host hears of the new text first: it redraws on the proof's reset
    // below and must not write its older address back into the field.
    emit emailChanged(text);
    // A different address than the one mailed to needs a new proof; the
    // countdown keeps running for the old one.
    if (!m_value.isIdle() && normalisedEmail(text) != m_sentTo) {
        m_error.clear();
        assignValue(EmailVerification::idle());
    }
    // Refreshed on every keystroke, so the button's enabled state follows whether the text is a
    // valid address.
    refresh();
}

// The inner setter for proofs the field itself produces; unlike setValue it tells the host.
void RegistrationEmailField::assignValue(const EmailVerification &value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_polling.setKey(m_value);
    emit valueChanged(m_value);
}

void RegistrationEmailField::setResendIn(qint64 seconds)
{
    m_resendIn = seconds;
    // Each new count starts the next one-second step.
    m_countdown.setKey(seconds);
    refresh();
}

void RegistrationEmailField::setError(const QString &error)
{
    m_error = error;
    refresh();
}

void RegistrationEmailField::refresh()
{
    m_button->setTitle(buttonTitle(m_value, m_busy, m_resendIn));
    m_button->setLeadingSymbol(m_value.isVerified() ? QStringLiteral("checkmark.circle.fill")
                                                    : QStringLiteral("envelope"));
    m_button->setInkRole(m_value.isVerified() ? PaletteRole::success : PaletteRole::primaryText);
    // The enabled state is computed as if not busy and passed beside m_busy, so DisabledFocus sees
    // both the busy flag and the state the button returns to afterwards.
    DisabledFocus::setBusyEnabled(m_button, m_busy,
                                  isButtonEnabled(m_value, false, email(), m_resendIn));

    // Changes of the state ease out over 0.2 s: the banner fades in sliding
    // down from the top edge, and out the same way; its look cross-fades.
    const MotionCurve change = MotionCurve::easeOut(200);
    const bool verified = m_value.isVerified();
    const auto fill = [this, verified] {
        if (verified) {
            m_bannerSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
            m_bannerLead->setText(QStringLiteral("邮箱已验证"));
            m_bannerLead->setFont(uiFont(metrics().bannerPixelSize, QFont::DemiBold));
            m_bannerAddress->setText(QString());
            m_bannerAddress->setVisible(false);
        } else {
            m_bannerSymbol->setSymbol(QStringLiteral("envelope"));
            m_bannerLead->setText(QStringLiteral("验证邮件已发送到 "));
            m_bannerLead->setFont(uiFont(metrics().bannerPixelSize));
            m_bannerAddress->setText(m_sentTo);
            m_bannerAddress->setVisible(true);
        }
        m_banner->update();
    };
    // Idle hides the banner and then fills it. A hidden banner is filled before it fades in, so
    // old text never shows. A visible banner whose words differ cross-fades, for example going
    // from "sent to" to "verified". Unchanged words are refilled without motion.
    if (m_value.isIdle()) {
        Motion::setVisible(m_banner, false, change, MotionEdge::top);
        fill();
    } else if (m_banner->isHidden()) {
        fill();
        Motion::setVisible(m_banner, true, change, MotionEdge::top);
    } else if (m_bannerLead->text() != (verified ? QStringLiteral("邮箱已验证")
                                                 : QStringLiteral("验证邮件已发送到 ")) ||
               m_bannerAddress->text() != (verified ? QString() : m_sentTo)) {
        Motion::crossFade(m_banner, change, fill);
    } else {
        fill();
    }

    // An empty error hides the line, so a cleared m_error takes no space.
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
}
