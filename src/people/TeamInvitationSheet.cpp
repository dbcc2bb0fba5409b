/*
 * A sheet that makes an invitation code for a team or for one of its member groups. The sheet
 * opens on a form: validity presets, a deadline picker shown only for the custom preset, and a
 * maximum number of applicants. The primary button validates the input with invitationInputError,
 * then awaits the cloud API's createInvitation. On success, the stacked body swaps the form for a
 * card showing the code, expiry and maximum, and the same button then copies the share text from
 * invitationShareText. refresh updates preset selection, deadline-row visibility, button texts and
 * enabled state from m_selectedDays, m_busy, m_invitation and m_copied, so each change of state
 * ends with a call to it.
 */
#include "people/TeamInvitationSheet.h"

#include "cloud/CloudAPI.h"
#include "model/Formatters.h"
#include "model/ServerTime.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/SheetActionBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Durations in seconds: one day, and the shortest (one minute) and longest (31536000 seconds, i.e.
// 365 days) gap allowed between now and a deadline.
constexpr double day = 86400;
constexpr double minimumLead = 60;
constexpr double maximumLead = 31536000;

// Pixel sizes for the sheet. maximumWidth is the width of the applicant-count field, not of the
// sheet.
struct InvitationMetrics {
    int padding = 24;
    int spacing = 18;
    int tile = 48;
    int tileSymbol = 24;
    int presetHeight = 36;
    int pickerWidth = 240;
    int maximumWidth = 100;
    int primaryMinimumWidth = 110;
    int codePixelSize = 28;
    int smallPixelSize = 12;
    int targetPixelSize = 18;
    int ruleHeight = 36;
    qreal cardRadius = 14;
};

const InvitationMetrics &invitationMetrics()
{
    static const InvitationMetrics m;
    return m;
}

// smallText makes wrapped secondary text at the small size; strongText makes wrapped primary text
// in demi-bold at a given size.
PaletteLabel *smallText(const QString &text, QWidget *parent = nullptr)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText),
                            uiFont(invitationMetrics().smallPixelSize), TextWrap::wrap, parent);
}

PaletteLabel *strongText(const QString &text, int size, QWidget *parent = nullptr)
{
    return new PaletteLabel(text, roleColor(PaletteRole::primaryText),
                            uiFont(size, QFont::DemiBold), TextWrap::wrap, parent);
}

// A rounded card: the surface with a border, or an accent wash.
class InvitationCard : public QWidget {
public:
    // The accent variant is the generated-code card made by makeCard; the plain one holds the
    // form.
    explicit InvitationCard(bool accent, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_accent(accent)
    {
    }

protected:
    // The half-pixel inset keeps the 1-pixel antialiased border inside the widget. The accent card
    // fills with the accent at 6% and borders it at 22%; the plain card uses the opaque surface
    // and border colours.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal r = invitationMetrics().cardRadius;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        QColor fill =
            m_accent ? Palette::color(PaletteRole::accent) : Palette::color(PaletteRole::surface);
        QColor border =
            m_accent ? Palette::color(PaletteRole::accent) : Palette::color(PaletteRole::border);
        if (m_accent) {
            fill.setAlphaF(0.06f);
            border.setAlphaF(0.22f);
        }
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }

private:
    bool m_accent;
};

// The accent tile beside the target's name.
class TargetTile : public QWidget {
public:
    // A 48-pixel square with a 24-pixel symbol centred on a rounded fill of the accent at 10%,
    // corner radius 12.
    TargetTile(const QString &symbol, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(invitationMetrics().tile, invitationMetrics().tile);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolView(symbol, roleColor(PaletteRole::accent),
                                         invitationMetrics().tileSymbol, this),
                          0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::color(PaletteRole::accent);
        fill.setAlphaF(0.1f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, fill);
    }
};

} // namespace

// Zero stands for the custom preset, and any other value is shown as a day count; for example, 7
// gives "7 天".
QString invitationPresetTitle(int days)
{
    return days == 0 ? u"自定义"_s : QString::number(days) + u" 天"_s;
}

// --- ValidityPresetButton ---

ValidityPresetButton::ValidityPresetButton(const QString &title, QWidget *parent)
    : PaintedButton(parent)
{
    // The accessible name is the title, so assistive technology reads the same text the button
    // shows.
    setText(title);
    setAccessibleName(title);
}

const ValidityPresetMetrics &ValidityPresetButton::metrics()
{
    static const ValidityPresetMetrics m;
    return m;
}

// A selected button uses the selected surface whatever its hover state. Otherwise the fill blends
// from the background toward the accent hover tint by hoverLevel. A press on an enabled button
// goes straight to the full tint (level 1.0).
QColor ValidityPresetButton::fillColor() const
{
    if (isSelected())
        return Palette::selectedSurface();
    const qreal level = isEnabled() && isPressed() ? 1.0 : hoverLevel();
    return Palette::mix(Palette::color(PaletteRole::background),
                        Palette::tint(PaletteRole::accent, metrics().hoverFill), level);
}

// A visible keyboard focus ring wins over the selected border.
QColor ValidityPresetButton::borderColor() const
{
    if (hasVisibleFocus())
        return Palette::accent();
    return isSelected() ? Palette::tint(PaletteRole::accent, metrics().selectedBorder)
                        : Palette::border();
}

QColor ValidityPresetButton::textColor() const
{
    return isSelected() ? Palette::accent() : Palette::primaryText();
}

QFont ValidityPresetButton::labelFont() const
{
    return uiFont(metrics().fontPixelSize, isSelected() ? QFont::DemiBold : QFont::Normal);
}

// The width is measured with the demi-bold font even when the label is normal weight, so the
// button keeps its size when selection turns the label bold. minimumSizeHint returns the same
// size, so a layout never squeezes the button below its label.
QSize ValidityPresetButton::sizeHint() const
{
    const int width =
        QFontMetrics(uiFont(metrics().fontPixelSize, QFont::DemiBold)).horizontalAdvance(text());
    return {width + 2 * metrics().horizontalPadding, metrics().height};
}

QSize ValidityPresetButton::minimumSizeHint() const
{
    return sizeHint();
}

// A disabled button is painted at 40% opacity, and a label wider than the button is elided at the
// right.
void ValidityPresetButton::paintEvent(QPaintEvent *)
{
    const ValidityPresetMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    Shapes::paintFace(painter, QRectF(rect()), m.cornerRadius, fillColor(), borderColor(),
                      m.borderWidth);
    painter.setFont(labelFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, width()));
}

// The pattern admits only an optional sign followed by decimal digits across the whole text, so
// spaces, decimal points and empty text give nullopt. toLongLong then fails on digits beyond the
// qint64 range, which also gives nullopt. "-5" parses to -5, leaving the range check to the
// caller.
std::optional<qint64> parseInvitationMaximum(const QString &text)
{
    static const QRegularExpression pattern(u"\\A[+-]?[0-9]+\\z"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Checks run in order and the first failure is the one reported. The maximum must parse and lie in
// 1 to 1000; the deadline must fall between one minute and 365 days after now; only then is a
// missing client reported. For example, "0" together with a past deadline yields only the maximum
// message.
std::optional<QString> invitationInputError(const QString &maximum, const Date &deadline,
                                            const Date &now, bool hasClient)
{
    const std::optional<qint64> parsed = parseInvitationMaximum(maximum);
    if (!parsed || *parsed < 1 || *parsed > 1000)
        return InvitationText::maximumMessage;
    const double lead = deadline.secondsSince(now);
    if (lead < minimumLead || lead > maximumLead)
        return InvitationText::deadlineMessage;
    if (!hasClient)
        return InvitationText::signInMessage;
    return std::nullopt;
}

// A time that serverTimeDate rejects shows as a dash. Otherwise the time is shown in
// hongKongTimeZone() through the C locale, so the digits and layout do not follow the user's
// locale settings.
QString invitationExpiryText(double expiresAt)
{
    // The decoder refuses such a time; nothing here converts one either.
    const std::optional<Date> instant = serverTimeDate(expiresAt);
    if (!instant)
        return u"—"_s;
    return QLocale::c().toString(instant->toDateTime().toTimeZone(hongKongTimeZone()),
                                 u"yyyy-MM-dd HH:mm"_s);
}

// The group line appears only when a group name is given. The empty QString becomes a blank line
// when joined, separating the figures from the closing instructions, and the instructions' last
// words change with whether a group is named.
QString invitationShareText(const QString &teamName, const std::optional<QString> &groupName,
                            const CloudInvitation &invitation)
{
    QStringList lines;
    lines << u"邀请你加入 Vestrano"_s << u"团队："_s + teamName;
    if (groupName)
        lines << u"成员组："_s + *groupName;
    lines << u"邀请码："_s + invitation.code
          << u"有效至："_s + invitationExpiryText(invitation.expiresAt)
          << u"最多申请人数："_s + QString::number(invitation.maxUses) + u" 人"_s << QString()
          << u"注册时填写邀请码；已有账号可在「人员管理」中点击「输入邀请码」申请加入。"
             u"管理员审核通过后即可加入"_s +
                 (groupName ? u"团队及上述成员组。"_s : u"团队。"_s);
    return lines.join(u'\n');
}

// The deadline starts seven days after the sheet is made. The accessible name, the header title
// and the target tile all depend on whether a group ID was passed.
TeamInvitationSheet::TeamInvitationSheet(TeamInvitationArguments arguments, QWidget *parent)
    : SheetDialog(parent)
    , m_arguments(std::move(arguments))
    , m_deadline(Clock::now().addingSeconds(7 * day))
{
    const InvitationMetrics &m = invitationMetrics();
    const bool group = m_arguments.groupID.has_value();
    setFixedSize(sheetWidth, sheetHeight);
    setAccessibleName(group ? u"邀请加入成员组"_s : u"邀请加入团队"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    EditorHeaderArguments header;
    header.title = group ? u"邀请加入成员组"_s : u"邀请加入团队"_s;
    layout->addWidget(new EditorHeader(header, this));

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    column->setSpacing(m.spacing);

    auto *target = new QHBoxLayout;
    target->setSpacing(14);
    target->addWidget(new TargetTile(group ? u"person.2"_s : u"building.2"_s, content));
    auto *targetText = new QVBoxLayout;
    targetText->setSpacing(4);
    targetText->addWidget(smallText(group ? u"邀请至成员组"_s : u"邀请至团队"_s, content));
    // The target's name wraps to at most two lines: twice the line height plus 4 pixels.
    auto *name = strongText(m_arguments.targetName, m.targetPixelSize, content);
    name->setMaximumHeight(name->lineHeight() * 2 + 4);
    targetText->addWidget(name);
    target->addLayout(targetText, 1);
    column->addLayout(target);

    // A stacked widget lets generate later swap the form for the code card in the same place,
    // without disturbing the header or the note below.
    m_body = new QStackedWidget(content);
    m_body->addWidget(makeForm());
    column->addWidget(m_body);

    auto *note = new QHBoxLayout;
    note->setSpacing(10);
    note->addWidget(new SymbolView(u"person.crop.circle.badge.checkmark"_s,
                                   roleColor(PaletteRole::accent), 22, content),
                    0, Qt::AlignTop);
    auto *noteText = new QVBoxLayout;
    noteText->setSpacing(4);
    noteText->addWidget(strongText(u"管理员审核后加入"_s, 13, content));
    noteText->addWidget(smallText(
        u"分享邀请码给需要加入的成员。申请通过后才能访问团队，预算权限需另外分配。"_s, content));
    note->addLayout(noteText, 1);
    column->addLayout(note);
    column->addStretch(1);
    layout->addWidget(content, 1);

    m_bar = new SheetActionBar(this);
    m_bar->addStretch();
    m_cancel = new AppButton(u"取消"_s, m_bar);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { reject(); });
    m_bar->addWidget(m_cancel);
    m_primary = new AppButton(u"生成邀请码"_s, AppButtonStyle{AppButtonKind::primary}, m_bar);
    m_primary->setMinimumWidth(m.primaryMinimumWidth);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { generateAction(); });
    m_bar->addWidget(m_primary);
    layout->addWidget(m_bar);
    // Brings preset selection, deadline-row visibility and button texts in line with the starting
    // state.
    refresh();
}

// Returns right after open, while the sheet is still showing, so the caller can hand it to focus
// helpers.
TeamInvitationSheet *TeamInvitationSheet::present(TeamInvitationArguments arguments,
                                                  QWidget *parent)
{
    auto *sheet = new TeamInvitationSheet(std::move(arguments), parent);
    sheet->open();
    return sheet;
}

// The card is made without a parent, and the stacked widget takes it over in the constructor.
// m_presets pairs each button with its day count so refresh can mark the one matching
// m_selectedDays.
QWidget *TeamInvitationSheet::makeForm()
{
    const InvitationMetrics &m = invitationMetrics();
    auto *card = new InvitationCard(false);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);

    auto *validityHead = new QHBoxLayout;
    validityHead->addWidget(strongText(u"有效期"_s, 13, card));
    validityHead->addStretch(1);
    validityHead->addWidget(smallText(u"最长 365 天"_s, card));
    column->addLayout(validityHead);
    auto *presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (int days : invitationValidityPresets) {
        auto *button = new ValidityPresetButton(invitationPresetTitle(days), card);
        button->setFixedHeight(m.presetHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, days] { choosePreset(days); });
        presets->addWidget(button, 1);
        m_presets.append({days, button});
    }
    column->addLayout(presets);

    m_deadlineRow = new QWidget(card);
    auto *deadlineRow = new QHBoxLayout(m_deadlineRow);
    deadlineRow->setContentsMargins(0, 0, 0, 0);
    deadlineRow->addWidget(smallText(u"截止时间"_s, m_deadlineRow));
    deadlineRow->addStretch(1);
    // The picker's allowed range is fixed from the moment the form is built: one minute to 365
    // days ahead. invitationInputError checks again against the time of the click, so a deadline
    // that drifted under one minute while the sheet stayed open is still refused.
    const Date now = Clock::now();
    m_picker = new AppDatePicker(
        u"邀请码截止时间"_s, m_deadline,
        CalendarRange{now.addingSeconds(minimumLead), now.addingSeconds(maximumLead)}, true,
        m_deadlineRow);
    m_picker->setFixedWidth(m.pickerWidth);
    connect(m_picker, &AppDatePicker::selectionChanged, this, [this](const Date &picked) {
        // A preset moves the picker too; only a date picked in it
        // is a custom deadline.
        if (picked != m_deadline)
            pickDeadline(picked);
    });
    deadlineRow->addWidget(m_picker);
    column->addWidget(m_deadlineRow);

    column->addWidget(new Divider(card));

    auto *maximumRow = new QHBoxLayout;
    auto *maximumText = new QVBoxLayout;
    maximumText->setSpacing(4);
    maximumText->addWidget(strongText(u"最多申请人数"_s, 13, card));
    maximumText->addWidget(smallText(u"名额用完后，邀请码自动失效。"_s, card));
    maximumRow->addLayout(maximumText, 1);
    // The field starts at 20 applicants; the placeholder shows the allowed range only when the
    // text is cleared.
    m_maximum = new UniformTextField(card);
    m_maximum->setText(u"20"_s);
    m_maximum->setPlaceholderText(u"1–1000"_s);
    m_maximum->setAccessibleName(u"最多申请人数"_s);
    m_maximum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_maximum->setFixedWidth(m.maximumWidth);
    maximumRow->addWidget(m_maximum);
    maximumRow->addWidget(smallText(u"人"_s, card), 0, Qt::AlignVCenter);
    column->addLayout(maximumRow);
    return card;
}

// Called only after m_invitation holds a value, since it reads the code, expiry and maximum from
// it. The code is plain, mouse-selectable text in a monospaced font with 3-pixel letter spacing.
// The figure helper adds a titled column to the figures row, and a 1-pixel divider of ruleHeight
// sits between the two columns.
QWidget *TeamInvitationSheet::makeCard()
{
    const InvitationMetrics &m = invitationMetrics();
    auto *card = new InvitationCard(true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto *done = new SymbolLabel({.symbol = u"checkmark.circle.fill"_s,
                                  .text = u"邀请码已生成"_s,
                                  .color = roleColor(PaletteRole::accent),
                                  .font = uiFont(13, QFont::DemiBold)},
                                 card);
    column->addWidget(done, 0, Qt::AlignHCenter);
    auto *code = new QLabel(m_invitation->code, card);
    code->setTextFormat(Qt::PlainText);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont codeFont(u"monospace"_s);
    codeFont.setStyleHint(QFont::Monospace);
    codeFont.setPixelSize(m.codePixelSize);
    codeFont.setWeight(QFont::DemiBold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    code->setFont(codeFont);
    code->setAlignment(Qt::AlignCenter);
    code->setAccessibleName(u"邀请码"_s);
    QPalette codePalette = code->palette();
    codePalette.setColor(QPalette::WindowText, Palette::color(PaletteRole::primaryText));
    code->setPalette(codePalette);
    column->addWidget(code);
    column->addWidget(new Divider(card));
    auto *figures = new QHBoxLayout;
    auto figure = [&](const QString &title, const QString &value) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *titleLabel = smallText(title, card);
        titleLabel->setTextAlignment(Qt::AlignHCenter);
        box->addWidget(titleLabel);
        auto *valueLabel = strongText(value, 14, card);
        valueLabel->setTextAlignment(Qt::AlignHCenter);
        valueLabel->setAccessibleName(title);
        box->addWidget(valueLabel);
        figures->addLayout(box, 1);
    };
    figure(u"有效至"_s, invitationExpiryText(m_invitation->expiresAt));
    auto *rule = new Divider(card);
    rule->setFixedSize(1, m.ruleHeight);
    figures->addWidget(rule);
    figure(u"最多申请人数"_s, QString::number(m_invitation->maxUses) + u" 人"_s);
    column->addLayout(figures);
    return card;
}

// Gives empty text once the form has been replaced by the card, because m_maximum is set to null
// then.
QString TeamInvitationSheet::maximum() const
{
    return m_maximum ? m_maximum->text() : QString();
}

// A preset of one or more days sets the deadline that many days from now; for example, 30 gives
// now plus 2592000 seconds. The custom preset (0) keeps the current deadline. If moving the picker
// emits selectionChanged, the picked date already equals m_deadline, so the handler in makeForm
// does not call pickDeadline and the preset stays selected.
void TeamInvitationSheet::choosePreset(int days)
{
    m_selectedDays = days;
    setError(QString());
    if (days >= 1)
        m_deadline = Clock::now().addingSeconds(days * day);
    if (m_picker)
        m_picker->setSelection(m_deadline);
    refresh();
}

// Any date picked in the picker switches the selection to the custom preset (0) and clears an
// earlier error.
void TeamInvitationSheet::pickDeadline(const Date &deadline)
{
    m_deadline = deadline;
    m_selectedDays = 0;
    setError(QString());
    refresh();
}

// The primary button has two roles: before an invitation exists it validates and generates, and
// afterwards it copies the share text. Clicks during a running request are ignored.
// invitationInputError has already shown that the maximum parses, so the optional holds a value
// when it is read again for the request.
void TeamInvitationSheet::generateAction()
{
    if (m_busy)
        return;
    if (m_invitation) {
        copy();
        return;
    }
    if (const auto error =
            invitationInputError(maximum(), m_deadline, Clock::now(), m_arguments.api != nullptr)) {
        setError(*error);
        return;
    }
    generate(m_deadline, *parseInvitationMaximum(maximum()));
}

// The API is copied into a local shared_ptr that lives across the suspension. self is a QPointer
// because the sheet may be destroyed while waiting, and then nothing after the await touches it.
// The sheet cannot be dismissed while busy.
QCoro::Task<> TeamInvitationSheet::generate(Date deadline, qint64 maximum)
{
    QPointer<TeamInvitationSheet> self(this);
    std::shared_ptr<CloudAPI> api = m_arguments.api;
    m_busy = true;
    setDismissible(false);
    refresh();
    const auto reply = co_await api->createInvitation(deadline, maximum, m_arguments.groupID);
    if (!self)
        co_return;
    m_busy = false;
    setDismissible(true);
    // The card goes in at index 1, since the form still occupies 0, and is shown before the form
    // is removed and deleted later. The form's pointers are nulled and m_presets emptied so
    // refresh and maximum() no longer reach its widgets. On failure the form stays and shows the
    // error.
    if (reply) {
        m_invitation = reply.value();
        setError(QString());
        QWidget *form = m_body->currentWidget();
        m_body->addWidget(makeCard());
        m_body->setCurrentIndex(1);
        m_body->removeWidget(form);
        form->deleteLater();
        m_picker = nullptr;
        m_maximum = nullptr;
        m_presets.clear();
        m_deadlineRow = nullptr;
    } else {
        setError(reply.error().description());
    }
    refresh();
}

// The clipboard is cleared first and read back after setting, so m_copied is true only when it
// really holds the text; otherwise the copy-failed message shows. The team name falls back to the
// target name, and the target name becomes the group line only for a group invitation.
void TeamInvitationSheet::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const QString text = invitationShareText(
        m_arguments.teamName.value_or(m_arguments.targetName),
        m_arguments.groupID ? std::optional<QString>(m_arguments.targetName) : std::nullopt,
        *m_invitation);
    clipboard->setText(text);
    m_copied = clipboard->text() == text;
    setError(m_copied ? QString() : InvitationText::copyFailedMessage);
    refresh();
}

// The message is kept in m_error even when there is no action bar to show it.
void TeamInvitationSheet::setError(const QString &error)
{
    m_error = error;
    if (m_bar)
        m_bar->setError(error);
}

// The deadline row eases in or out over 250 ms as the custom preset (0) is chosen or left. The
// primary button's label is decided in this order: busy, then no invitation yet, then copied, then
// ready to copy.
void TeamInvitationSheet::refresh()
{
    for (const auto &[days, button] : std::as_const(m_presets)) {
        button->setSelected(days == m_selectedDays);
    }
    if (m_deadlineRow)
        Motion::setVisible(m_deadlineRow, m_selectedDays == 0, MotionCurve::easeInOut(250));
    m_cancel->setText(m_invitation ? u"关闭"_s : u"取消"_s);
    if (m_busy) {
        m_primary->setText(u"正在生成…"_s);
        m_primary->setSymbol(QString());
    } else if (!m_invitation) {
        m_primary->setText(u"生成邀请码"_s);
        m_primary->setSymbol(u"ticket"_s);
    } else if (m_copied) {
        m_primary->setText(u"已复制"_s);
        m_primary->setSymbol(u"checkmark"_s);
    } else {
        m_primary->setText(u"复制邀请信息"_s);
        m_primary->setSymbol(u"doc.on.doc"_s);
    }
    // Every direct child (header, content and action bar) is enabled or disabled as a whole with
    // the busy flag, so nothing can be edited or pressed while the request runs.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        DisabledFocus::setPartEnabled(child, !m_busy);
}
