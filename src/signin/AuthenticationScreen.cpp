#include "signin/AuthenticationScreen.h"
#include "ui/DisabledFocus.h"

#include "model/DetachedTask.h"
#include "session/AccountSession.h"
#include "session/LoginMemory.h"
#include "signin/AuthenticationChrome.h"
#include "signin/CaptchaField.h"
#include "signin/LabelledButton.h"
#include "signin/RegistrationEmailVerification.h"
#include "signin/RegistrationPayeeFields.h"
#include "signin/RestoreAccountSheet.h"
#include "store/WorkspaceStore.h"
#include "ui/Animation.h"
#include "ui/AppCheckbox.h"
#include "ui/FormField.h"
#include "ui/PaintedButton.h"
#include "ui/PaletteLabel.h"
#include "ui/PrefixedTextField.h"
#include "ui/ProfileFields.h"
#include "ui/ProgressSpinner.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollReveal.h"
#include "ui/ScrollablePage.h"
#include "ui/Shapes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The sign-in card: the surface colour in a rounded frame around the rows.
// The rows are laid out at their full height at once; the card itself grows
// or shrinks to them over a moment (ease in and out), so that field messages
// coming or going move the form smoothly instead of making it jump. While it
// grows, the rows below its edge wait out of sight.
class CardSurface : public QWidget {
public:
    explicit CardSurface(QWidget *parent)
        : QWidget(parent)
        , m_rows(new QWidget(this))
        , m_height(new Animation(
              this, MotionCurve::easeInOut(AuthenticationScreen::metrics().cardResizeMs)))
    {
        m_rows->installEventFilter(this);
        m_height->setOnStep([this] {
            updateGeometry();
            update();
        });
    }

    // The widget the rows are laid out in.
    [[nodiscard]] QWidget *rows() const { return m_rows; }
    // Takes the rows' height at once, without moving there.
    void settle()
    {
        follow();
        m_height->finish();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        return {m_rows->sizeHint().width(), int(std::ceil(m_height->value()))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_rows && event->type() == QEvent::LayoutRequest)
            follow();
        return QWidget::eventFilter(watched, event);
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        follow();
        // What the first layout on screen brings is no change to show.
        if (!m_shown)
            QTimer::singleShot(0, this, [this] {
                follow();
                m_height->finish();
                updateGeometry();
                m_shown = true;
            });
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        follow();
    }

    void paintEvent(QPaintEvent *) override
    {
        const AuthenticationScreenMetrics &m = AuthenticationScreen::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.fillPath(Shapes::continuousRoundedRect(box, m.cardCornerRadius),
                         Palette::surface());
        painter.setPen(QPen(Palette::border(), m.cardBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(box, m.cardCornerRadius, m.cardBorderWidth));
    }

private:
    [[nodiscard]] int rowsHeight() const
    {
        QLayout *layout = m_rows->layout();
        if (!layout)
            return 0;
        const int width = this->width() > 0 ? this->width() : layout->totalSizeHint().width();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                           : layout->totalSizeHint().height();
    }

    // Lays the rows out at their own height and moves the card towards it;
    // a card not on screen yet takes it at once.
    void follow()
    {
        const int target = rowsHeight();
        m_rows->setGeometry(0, 0, width(), target);
        if (target == int(m_height->target()))
            return;
        if (!isVisible() || !m_shown)
            m_height->jumpTo(target);
        else
            m_height->setTarget(target);
        updateGeometry();
    }

    QWidget *m_rows;
    Animation *m_height;
    bool m_shown = false;
};

// Pressing the page or the card (not a control) takes the keyboard focus away.
class BackgroundTap : public QObject {
public:
    BackgroundTap(QObject *parent, std::function<void()> tapped)
        : QObject(parent)
        , m_tapped(std::move(tapped))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_tapped();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_tapped;
};

void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void setFieldError(FormField *field, const std::optional<QString> &error)
{
    if (field->error() != error)
        field->setError(error);
}

QString storedLastUsername()
{
    return QSettings().value(LoginMemory::usernameKey).toString();
}

// A profile with nothing filled in and a new account id.
PayeeProfile emptyProfile()
{
    PayeeProfile profile;
    profile.firstName.clear();
    profile.lastName.clear();
    profile.studentNumber.clear();
    profile.phone.clear();
    profile.username.clear();
    profile.fpsName.clear();
    profile.accountID = QUuid::createUuid();
    return profile;
}
} // namespace

AuthenticationScreen::AuthenticationScreen(AccountSession *session, bool registering,
                                           QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_registering(registering)
    , m_username(registering ? QString() : storedLastUsername())
    , m_rememberPassword(QSettings().value(LoginMemory::rememberKey, false).toBool())
    , m_profile(emptyProfile())
    , m_usernameCheck(this, [this](TaskToken token) { return checkUsernameAvailability(token); })
    , m_captchaExpiry(this, [this](TaskToken token) { return watchCaptchaExpiry(token); })
{
    setAccessibleName(QStringLiteral("登录或注册"));
    build();
    if (m_registering)
        makeEmailField();
    connect(m_session, &AccountSession::changed, this, &AuthenticationScreen::sessionChanged);
    refresh();
}

AuthenticationScreen::~AuthenticationScreen()
{
    if (m_restoreSheet) {
        // Closing it with the screen is no decision about the deletion.
        m_restoreSheet->disconnect(this);
        m_restoreSheet->close();
    }
}

const AuthenticationScreenMetrics &AuthenticationScreen::metrics()
{
    static const AuthenticationScreenMetrics m;
    return m;
}

void AuthenticationScreen::build()
{
    const AuthenticationScreenMetrics &m = metrics();
    setMinimumSize(m.minimumWidth, m.minimumHeight);

    // The page scrolls in the app's own look; the column sits in the middle
    // of the height when it fits.
    m_scroll = new ScrollablePage(this);
    m_reveal = new ScrollReveal(m_scroll, MotionCurve::easeInOut(m.scrollMs));
    auto *screenLayout = new QVBoxLayout(this);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(m_scroll);
    if (auto *pageLayout = qobject_cast<QBoxLayout *>(m_scroll->column()->layout())) {
        pageLayout->setContentsMargins(m.columnMarginX, m.columnMarginY, m.columnMarginX,
                                       m.columnMarginY);
        pageLayout->setSpacing(0);
    }
    auto *above = new QWidget;
    above->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_scroll->addWidget(above, 1);
    m_column = new QWidget;
    m_scroll->addWidget(m_column);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.columnSpacing);
    m_header = new AuthenticationHeader(m_registering, m_column);
    column->addWidget(m_header, 0, Qt::AlignHCenter);

    auto *cardSurface = new CardSurface(m_column);
    m_card = cardSurface;
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    auto *footnote = new PaletteLabel(QStringLiteral("登录后可同步团队预算和报销记录。"),
                                      roleColor(PaletteRole::secondaryText),
                                      uiFont(m.footnotePixelSize), TextWrap::wrap, m_column);
    footnote->setTextAlignment(Qt::AlignHCenter);
    column->addWidget(footnote, 0, Qt::AlignHCenter);

    auto *tap = new BackgroundTap(this, [this] { clearFocus(); });
    for (QWidget *ground :
         {m_scroll->widget(), m_scroll->column(), above, m_column, m_card, cardSurface->rows()})
        ground->installEventFilter(tap);

    auto *card = new QVBoxLayout(cardSurface->rows());
    card->setContentsMargins(m.cardPadding, m.cardPadding, m.cardPadding, m.cardPadding);
    card->setSpacing(m.cardSpacing);

    // 1. Username, with the availability indicator beside its title.
    m_usernameInput = new PrefixedTextField(QStringLiteral("@"));
    m_usernameInput->lineEdit()->setPlaceholderText(QStringLiteral("输入用户名"));
    m_usernameInput->lineEdit()->setAccessibleName(QStringLiteral("用户名"));
    m_usernameInput->lineEdit()->setValidator(
        new InputFilter(&normalizedUsernameInput, m_usernameInput->lineEdit()));
    m_usernameInput->setText(m_username);
    m_usernameField = new FormField(QStringLiteral("用户名"), m_usernameInput, m_card);
    m_availability = new QWidget;
    m_availabilitySpinner = new ProgressSpinner(ProgressSpinner::Size::mini, m_availability);
    m_availabilityNotice = new PaletteLabel(
        QString(),
        [this] {
            return m_usernameAvailable == true ? Palette::accent() : Palette::secondaryText();
        },
        uiFont(m.noticePixelSize), TextWrap::singleLine, m_availability);
    auto *availability = new QHBoxLayout(m_availability);
    availability->setContentsMargins(0, 0, 0, 0);
    availability->addWidget(m_availabilitySpinner, 0, Qt::AlignVCenter);
    availability->addWidget(m_availabilityNotice, 0, Qt::AlignVCenter);
    m_usernameField->setAccessory(m_availability);
    card->addWidget(m_usernameField);

    // 2. E-mail and its verification (a field made for each visit to the
    // registration, makeEmailField), then the e-mail reminders.
    m_emailBlock = new QWidget(m_card);
    m_emailNotificationsBox = new AppCheckbox(QStringLiteral("接收重要动态的邮件提醒"),
                                              m_emailNotifications, m_emailBlock);
    m_emailLayout = new QVBoxLayout(m_emailBlock);
    m_emailLayout->setContentsMargins(0, 0, 0, 0);
    m_emailLayout->setSpacing(m.emailSpacing);
    m_emailLayout->addWidget(m_emailNotificationsBox, 0, Qt::AlignLeft);
    card->addWidget(m_emailBlock);

    // 3, 4. Password and its confirmation.
    m_passwordInput = new UniformTextField;
    m_passwordInput->setEchoMode(QLineEdit::Password);
    m_passwordInput->setAccessibleName(QStringLiteral("密码"));
    m_passwordField = new FormField(QStringLiteral("密码"), m_passwordInput, m_card);
    card->addWidget(m_passwordField);
    m_confirmationInput = new UniformTextField;
    m_confirmationInput->setEchoMode(QLineEdit::Password);
    m_confirmationInput->setPlaceholderText(QStringLiteral("再次输入密码"));
    m_confirmationInput->setAccessibleName(QStringLiteral("确认密码"));
    m_confirmationField = new FormField(QStringLiteral("确认密码"), m_confirmationInput, m_card);
    m_confirmationField->setRequired(true);
    card->addWidget(m_confirmationField);

    // 5. The payee details.
    m_payee = new RegistrationPayeeFields(m_profile, m_card);
    card->addWidget(m_payee);

    // 6, 7. A new team, or an invitation to an existing one.
    m_leaderBox = new AppCheckbox(QStringLiteral("我是团队负责人"), m_isTeamLeader, m_card);
    card->addWidget(m_leaderBox, 0, Qt::AlignLeft);
    m_teamNameField = new ProfileField(QStringLiteral("新团队名称"), m_teamName, true);
    m_teamNameField->setNote(QStringLiteral("注册时创建团队，你将成为首位团队管理员。"));
    card->addWidget(m_teamNameField);
    m_inviteField = new ProfileField(QStringLiteral("团队邀请码"), m_inviteCode, true);
    m_inviteField->setNote(QStringLiteral("注册后需由管理员审核，审核通过才能访问团队资料。"));
    m_inviteField->textField()->setPlaceholderText(QStringLiteral("例如 Q4TW-8N3D"));
    m_inviteField->textField()->setValidator(
        new InputFilter(&normalizedInviteCode, m_inviteField->textField()));
    card->addWidget(m_inviteField);

    // 8. The captcha.
    m_captchaField = new CaptchaField(m_card);
    card->addWidget(m_captchaField);

    // 9. Remember the password (login only).
    m_rememberBox = new AppCheckbox(QStringLiteral("记住密码"), m_rememberPassword, m_card);
    card->addWidget(m_rememberBox, 0, Qt::AlignLeft);

    // 10. The one error label.
    SymbolLabelParts errorParts;
    errorParts.symbol = QStringLiteral("exclamationmark.circle");
    errorParts.color = systemRedColor();
    errorParts.font = uiFont(m.errorPixelSize);
    m_errorLabel = new SymbolLabel(errorParts, m_card);
    card->addWidget(m_errorLabel);

    // 11. Submit, also on Return.
    m_submit = new LabelledButton(QStringLiteral("登录"), {AppButtonKind::primary, true}, m_card);
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_submit->setMinimumHeight(m.submitMinimumHeight);
    card->addWidget(m_submit);
    // The form's default action: Return submits from a field or a check box,
    // and after a click on the background took the focus from every field;
    // a focused link or button takes Return itself.
    setDefaultButton(this, m_submit);

    // 12. Mode links and the guest entry.
    m_options = new AuthenticationOptions(m_registering, m_card);
    card->addWidget(m_options, 0, Qt::AlignHCenter);

    connect(m_usernameInput->lineEdit(), &QLineEdit::textChanged, this,
            &AuthenticationScreen::usernameEdited);
    connect(m_passwordInput, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_password = text;
        refresh();
    });
    connect(m_confirmationInput, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_confirmation = text;
        refresh();
    });
    connect(m_emailNotificationsBox, &QAbstractButton::toggled, this, [this](bool on) {
        m_emailNotifications = on;
        refresh();
    });
    connect(m_payee, &RegistrationPayeeFields::profileEdited, this,
            [this](const PayeeProfile &edited) {
                // The username and the e-mail are this screen's own.
                const QString username = m_profile.username;
                const std::optional<QString> email = m_profile.email;
                m_profile = edited;
                m_profile.username = username;
                m_profile.email = email;
                refresh();
            });
    connect(m_leaderBox, &QAbstractButton::toggled, this, [this](bool on) {
        m_isTeamLeader = on;
        refresh();
    });
    connect(m_teamNameField, &ProfileField::textChanged, this, [this](const QString &text) {
        m_teamName = text;
        refresh();
    });
    connect(m_inviteField, &ProfileField::textChanged, this, [this](const QString &text) {
        m_inviteCode = text;
        refresh();
    });
    connect(m_captchaField, &CaptchaField::answerChanged, this, [this](const QString &answer) {
        m_captchaAnswer = answer;
        refresh();
    });
    connect(m_captchaField, &CaptchaField::refreshRequested, this, [this] { loadCaptcha(); });
    connect(m_rememberBox, &QAbstractButton::toggled, this, [this](bool on) {
        m_rememberPassword = on;
        refresh();
    });
    connect(m_rememberBox, &QAbstractButton::clicked, this,
            &AuthenticationScreen::rememberToggledByUser);
    connect(m_submit, &QAbstractButton::clicked, this, &AuthenticationScreen::submitAuthentication);
    connect(m_options, &AuthenticationOptions::registerRequested, this,
            [this] { setRegistering(true); });
    connect(m_options, &AuthenticationOptions::loginRequested, this,
            [this] { setRegistering(false); });
    connect(m_options, &AuthenticationOptions::guestRequested, this, [this] {
        if (m_session && !m_session->busy())
            m_session->enterGuestMode();
    });
}

QList<QWidget *> AuthenticationScreen::fieldsInError() const
{
    QList<QWidget *> blocks;
    const QMap<AuthField, QString> errors = authenticationFieldErrors();
    const std::pair<AuthField, QWidget *> authBlocks[] = {
        {AuthField::username, m_usernameField},         {AuthField::password, m_passwordField},
        {AuthField::confirmation, m_confirmationField}, {AuthField::teamName, m_teamNameField},
        {AuthField::inviteCode, m_inviteField},         {AuthField::captcha, m_captchaField}};
    for (const auto &[field, block] : authBlocks) {
        if (errors.contains(field))
            blocks.append(block);
    }
    if (m_registering) {
        const QMap<PayeeProfileField, QString> payee = payeeFieldErrors();
        const std::pair<PayeeProfileField, QWidget *> payeeBlocks[] = {
            {PayeeProfileField::email, m_emailField},
            {PayeeProfileField::firstName, m_payee->firstNameField()},
            {PayeeProfileField::lastName, m_payee->lastNameField()},
            {PayeeProfileField::studentNumber, m_payee->numberField()},
            {PayeeProfileField::phone, m_payee->phoneField()},
            {PayeeProfileField::fpsName, m_payee->fpsNameField()}};
        for (const auto &[field, block] : payeeBlocks) {
            if (payee.contains(field) && block)
                blocks.append(block);
        }
    }
    return blocks;
}

void AuthenticationScreen::revealFirstFieldInError()
{
    // The first in reading order: top to bottom, then leading to trailing
    // (the two names share a row). The messages just shown are laid out
    // first, so that the blocks compare by their places in the card.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *first = nullptr;
    QPoint firstAt;
    for (QWidget *block : fieldsInError()) {
        if (!block->isVisibleTo(m_card))
            continue;
        const QPoint at = block->mapTo(m_card, QPoint(0, 0));
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = block;
            firstAt = at;
        }
    }
    if (!first)
        return;
    QWidget *holder = nullptr;
    for (QLineEdit *input : first->findChildren<QLineEdit *>()) {
        if (input->isVisibleTo(first) && input->focusPolicy() != Qt::NoFocus) {
            input->setFocus(Qt::OtherFocusReason);
            holder = input;
            break;
        }
    }
    // The block to the middle of the page, over 0.25 s (at once with reduced
    // motion). The page settles later than this: the card grows to its
    // messages over a moment, and the page itself is laid out over later
    // turns of the event loop (right after a switch to the registration it
    // may still have the login's height). The reveal holds the block there
    // until then, or until the user scrolls or moves on.
    m_reveal->reveal(first, holder);
}

void AuthenticationScreen::makeEmailField()
{
    // Each visit gets a field of its own, with no mailing under way, no
    // error, no countdown; the address and its proof are the screen's and
    // carry over.
    if (m_emailField)
        return;
    m_emailField = new RegistrationEmailField(m_session, m_emailBlock);
    m_emailField->setEmail(m_profile.email.value_or(QString()));
    m_emailField->setValue(m_emailVerification);
    m_emailLayout->insertWidget(0, m_emailField);
    // Made after the rest of the form, it would come last in the Tab order.
    QWidget::setTabOrder(m_usernameInput->lineEdit(), m_emailField->addressField());
    QWidget::setTabOrder(m_emailField->addressField(), m_emailField->sendButton());
    QWidget::setTabOrder(m_emailField->sendButton(), m_emailNotificationsBox);
    connect(m_emailField, &RegistrationEmailField::emailChanged, this, [this](const QString &text) {
        m_profile.email = text;
        refresh();
    });
    connect(m_emailField, &RegistrationEmailField::valueChanged, this,
            [this](const EmailVerification &value) {
                m_emailVerification = value;
                refresh();
            });
    // A mailing answered after the user left the registration still moves
    // the proof, unless the address or the proof changed meanwhile.
    m_emailField->setKeepProof([screen = QPointer<AuthenticationScreen>(this)](
                                   const QString &address, const EmailVerification &before,
                                   const EmailVerification &after) {
        if (!screen || screen->m_emailVerification != before ||
            RegistrationEmailField::normalisedEmail(screen->m_profile.email.value_or(QString())) !=
                address)
            return;
        screen->m_emailVerification = after;
        screen->refresh();
    });
}

void AuthenticationScreen::dropEmailField()
{
    // Its countdown and its checks end with it.
    delete m_emailField;
    m_emailField = nullptr;
}

AccountSession *AuthenticationScreen::session() const
{
    return m_session;
}

RestoreAccountSheet *AuthenticationScreen::restoreSheet() const
{
    return m_restoreSheet;
}

AuthenticationForm AuthenticationScreen::form() const
{
    AuthenticationForm form;
    form.registering = m_registering;
    form.username = m_username;
    form.password = m_password;
    form.confirmation = m_confirmation;
    form.inviteCode = m_inviteCode;
    form.isTeamLeader = m_isTeamLeader;
    form.teamName = m_teamName;
    form.captchaAnswer = m_captchaAnswer;
    form.usernameAvailable = m_usernameAvailable;
    form.profile = m_profile;
    return form;
}

QMap<AuthField, QString> AuthenticationScreen::authenticationFieldErrors() const
{
    return ::authenticationFieldErrors(form());
}

QMap<PayeeProfileField, QString> AuthenticationScreen::payeeFieldErrors() const
{
    return ::payeeFieldErrors(form());
}

std::optional<QString> AuthenticationScreen::visibleFieldError(AuthField field) const
{
    if (!m_showsErrors)
        return std::nullopt;
    const QMap<AuthField, QString> errors = authenticationFieldErrors();
    const auto it = errors.constFind(field);
    if (it == errors.constEnd())
        return std::nullopt;
    return *it;
}

void AuthenticationScreen::setRegistering(bool registering)
{
    if (registering == m_registering)
        return;
    m_registering = registering;
    resetForMode();
    // The link that switched is gone in the new mode; the keyboard goes on
    // at the form's first field rather than wherever Qt would pass it.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || isAncestorOf(focused))
        m_usernameInput->lineEdit()->setFocus(Qt::OtherFocusReason);
}

bool AuthenticationScreen::focusNextPrevChild(bool next)
{
    // A control disabled under the keyboard (the captcha picture while it
    // loads, 发送验证邮件 while it mails) keeps it.
    if (DisabledFocus::keeps(this))
        return true;
    // The form's blocks come and go (registration, the team's fields) and
    // some are made late: Tab follows what shows, in reading order.
    applyReadingTabOrder(this);
    return QWidget::focusNextPrevChild(next);
}

void AuthenticationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    updateTaskKeys();
    syncRestoreSheet();
    startDetached(this, &AuthenticationScreen::start);
}

void AuthenticationScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}

void AuthenticationScreen::mousePressEvent(QMouseEvent *event)
{
    clearFocus();
    QWidget::mousePressEvent(event);
}

void AuthenticationScreen::clearFocus()
{
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

void AuthenticationScreen::sessionChanged()
{
    syncRestoreSheet();
    refresh();
}

void AuthenticationScreen::usernameEdited(const QString &text)
{
    if (text == m_username)
        return;
    m_username = text;
    // Another name makes any typed or remembered password meaningless.
    m_password.clear();
    updateTaskKeys();
    refresh();
}

void AuthenticationScreen::resetForMode()
{
    if (m_session)
        m_session->setError(QString());
    m_password.clear();
    m_confirmation.clear();
    m_showsErrors = false;
    m_reveal->cancel();
    m_username = m_registering ? QString() : storedLastUsername();
    if (m_registering)
        makeEmailField();
    else
        dropEmailField();
    updateTaskKeys();
    refresh();
    // Another form altogether: the card takes its height at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    static_cast<CardSurface *>(m_card)->settle();
    startDetached(this, &AuthenticationScreen::afterModeSwitch, m_registering);
}

void AuthenticationScreen::updateTaskKeys()
{
    // The tasks start once the screen is on show.
    if (!m_appeared)
        return;
    m_usernameCheck.setKey(m_username +
                           (m_registering ? QStringLiteral("true") : QStringLiteral("false")));
    m_captchaExpiry.setKey(m_captcha ? std::optional<QString>(m_captcha->id) : std::nullopt);
}

void AuthenticationScreen::refresh()
{
    // Writing into the widgets reports back through their change signals;
    // those reports carry what the state already holds.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const AuthenticationScreenMetrics &m = metrics();
    const bool busy = m_session && m_session->busy();
    const QString error = m_session ? m_session->error() : QString();

    DisabledFocus::setPartEnabled(m_column, !busy);
    m_header->setRegistering(m_registering);
    // The card takes its full width; the window's minimum width always
    // leaves room for it.
    m_card->setFixedWidth(m_registering ? m.cardRegistrationWidth : m.cardLoginWidth);

    // Username.
    setText(m_usernameInput->lineEdit(), m_username);
    m_usernameField->setRequired(m_registering);
    m_usernameField->setNote(
        m_registering ? std::optional<QString>(QStringLiteral(
                            "3–30 个字符，可使用字母、数字、句点及下划线；不区分大小写。"))
                      : std::nullopt);
    setFieldError(m_usernameField, visibleFieldError(AuthField::username));
    m_availability->setVisible(m_registering &&
                               (m_checkingUsername || !m_usernameNotice.isEmpty()));
    m_availabilitySpinner->setVisible(m_checkingUsername);
    m_availabilityNotice->setVisible(!m_checkingUsername && !m_usernameNotice.isEmpty());
    m_availabilityNotice->setText(m_usernameNotice);
    m_availabilityNotice->update();

    // E-mail.
    m_emailBlock->setVisible(m_registering);
    const QMap<PayeeProfileField, QString> payeeErrors = payeeFieldErrors();
    if (m_emailField) {
        m_emailField->setEmail(m_profile.email.value_or(QString()));
        m_emailField->setValue(m_emailVerification);
        m_emailField->setFieldError(
            m_showsErrors && payeeErrors.contains(PayeeProfileField::email)
                ? std::optional<QString>(payeeErrors.value(PayeeProfileField::email))
                : std::nullopt);
    }
    m_emailNotificationsBox->setChecked(m_emailNotifications);

    // Passwords.
    setText(m_passwordInput, m_password);
    m_passwordInput->setPlaceholderText(m_registering ? QStringLiteral("至少 8 个字符")
                                                      : QStringLiteral("输入密码"));
    m_passwordField->setRequired(m_registering);
    setFieldError(m_passwordField, visibleFieldError(AuthField::password));
    m_confirmationField->setVisible(m_registering);
    setText(m_confirmationInput, m_confirmation);
    setFieldError(m_confirmationField, visibleFieldError(AuthField::confirmation));

    // Payee details and the team.
    m_payee->setVisible(m_registering);
    m_payee->setErrors(m_showsErrors ? payeeErrors : QMap<PayeeProfileField, QString>());
    m_leaderBox->setVisible(m_registering);
    m_leaderBox->setChecked(m_isTeamLeader);
    m_teamNameField->setVisible(m_registering && m_isTeamLeader);
    setText(m_teamNameField->textField(), m_teamName);
    setFieldError(m_teamNameField, visibleFieldError(AuthField::teamName));
    m_inviteField->setVisible(m_registering && !m_isTeamLeader);
    setText(m_inviteField->textField(), m_inviteCode);
    setFieldError(m_inviteField, visibleFieldError(AuthField::inviteCode));

    // Captcha: no picture once the challenge has expired.
    m_captchaField->setChallenge(m_captchaExpired ? std::nullopt : m_captcha);
    m_captchaField->setAnswer(m_captchaAnswer);
    m_captchaField->setLoading(m_loadingCaptcha);
    m_captchaField->setError(visibleFieldError(AuthField::captcha));

    m_rememberBox->setVisible(!m_registering);
    m_rememberBox->setChecked(m_rememberPassword);

    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());

    m_submit->setShowsProgress(busy);
    m_submit->setTitle(busy            ? QStringLiteral("正在处理…")
                       : m_registering ? QStringLiteral("创建账号")
                                       : QStringLiteral("登录"));
    m_options->setRegistering(m_registering);

    m_refreshing = false;
    emit stateChanged();
}

void AuthenticationScreen::rememberToggledByUser(bool on)
{
    if (!on)
        startDetached(this, &AuthenticationScreen::forgetRememberedPassword);
}

void AuthenticationScreen::syncRestoreSheet()
{
    if (!m_appeared || !m_session)
        return;
    const bool pending = m_session->pendingRestore().has_value();
    if (pending && !m_restoreSheet)
        presentRestoreSheet();
    else if (!pending && m_restoreSheet) {
        // The session settled the matter itself; closing says nothing more.
        RestoreAccountSheet *sheet = m_restoreSheet;
        m_restoreSheet = nullptr;
        sheet->disconnect(this);
        sheet->accept();
    }
}

void AuthenticationScreen::presentRestoreSheet()
{
    const AccountSession::PendingRestore &restore = *m_session->pendingRestore();
    auto *sheet = new RestoreAccountSheet(restore.pending, restore.username, window());
    m_restoreSheet = sheet;
    connect(sheet, &RestoreAccountSheet::keepRequested, this, [this] {
        if (m_session)
            m_session->keepDeletion();
    });
    connect(sheet, &RestoreAccountSheet::restoreRequested, this, [this] { restoreAccount(); });
    // Closed any other way while the restore is still pending: the deletion goes on.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_restoreSheet == sheet)
            m_restoreSheet = nullptr;
        if (m_session && m_session->pendingRestore())
            m_session->keepDeletion();
    });
    sheet->open();
}
