/*
 * Holds the panels of the developer settings: attachment compression, the e-mail daily limit, the
 * role transfer button and the row of instance actions. The two settings panels keep the last
 * value handed in through setPolicy or setEmail. Each change builds a whole new value from that,
 * marks the panel busy and sends it through the store's CloudAPI in a coroutine. After a
 * successful send the coroutine awaits the saved callback before it clears busy. A QPointer taken
 * before each await ends the coroutine quietly if the panel was destroyed while it waited.
 */
#include "developer/DeveloperSettings.h"

#include "cloud/CloudAPI.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/AppCheckbox.h"
#include "ui/DisabledFocus.h"
#include "ui/FormField.h"
#include "ui/KeptFocus.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/SectionTabs.h"
#include "ui/Symbol.h"
#include "ui/TypedDate.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a red exclamation line sized to body text with the symbol scale applied; it starts
// hidden, and only showError makes it visible.
SymbolLabel *errorLine(QWidget *parent)
{
    SymbolLabelParts parts;
    parts.symbol = u"exclamationmark.circle"_s;
    parts.color = [] {
        return Palette::systemRed();
    };
    parts.font = uiFont(textStyles().body);
    parts.symbolExtent = symbolExtent(textStyles().body * textStyles().symbolScale);
    auto *line = new SymbolLabel(parts, parent);
    line->hide();
    return line;
}

// An empty error hides the line, so setError(QString()) both clears and hides it.
void showError(SymbolLabel *line, const QString &error)
{
    line->setText(error);
    line->setVisible(!error.isEmpty());
}

PaletteLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return new PaletteLabel(text, roleColor(PaletteRole::primaryText), uiFont(13, QFont::Medium),
                            TextWrap::singleLine, parent);
}

} // namespace

// Integer division truncates rather than rounds: 100'000 gives "100 KB", 999'999 gives "999 KB",
// 1'500'000 gives "1 MB" and 500 gives "0 KB".
QString decimalByteText(qint64 bytes)
{
    if (bytes < 1'000'000)
        return QString::number(bytes / 1000) + u" KB"_s;
    return QString::number(bytes / 1'000'000) + u" MB"_s;
}

CompressionSettingsPanel::CompressionSettingsPanel(WorkspaceStore *store, SavedCallback saved,
                                                   QWidget *parent)
    : Panel(u"附件压缩"_s, parent)
    , m_store(store)
    , m_saved(std::move(saved))
{
    m_pdf = new AppCheckbox(u"压缩 PDF"_s, false, this);
    m_pdf->setAccessibleName(u"压缩 PDF"_s);
    m_pdf->setToolTip(u"只压缩 PDF 里的图片，文字仍可选中和搜索"_s);
    addWidget(m_pdf);
    addWidget(new Divider(this));
    m_images = new AppCheckbox(u"压缩照片"_s, false, this);
    m_images->setAccessibleName(u"压缩照片"_s);
    m_images->setToolTip(u"超过所选大小的照片自动缩小并转为 JPEG；关闭后只在超过 1 MB 时压缩"_s);
    addWidget(m_images);
    contentLayout()->setAlignment(m_pdf, Qt::AlignLeft);
    contentLayout()->setAlignment(m_images, Qt::AlignLeft);

    m_sizeRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_sizeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(fieldLabel(u"照片压缩到"_s, m_sizeRow));
    QStringList titles;
    for (qint64 size : photoSizes)
        titles.append(decimalByteText(size));
    m_sizes = new SectionTabs(titles, -1, m_sizeRow);
    m_sizes->setAccessibleName(u"照片压缩到"_s);
    m_sizes->setMaximumWidth(480);
    row->addWidget(m_sizes, 1);
    row->addStretch(0);
    // showPolicy casts this effect back to QGraphicsOpacityEffect to dim the row, so the row's
    // effect must stay of this type.
    m_sizeRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_sizeRow));
    addWidget(m_sizeRow);

    m_errorLine = errorLine(this);
    addWidget(m_errorLine);

    // showPolicy runs before the save with m_policy unchanged, so the box snaps back to the held
    // value. The new state shows only when setPolicy brings the backend's policy. If saveAction
    // finds no client, the click is simply undone.
    connect(m_pdf, &QAbstractButton::clicked, this, [this](bool checked) {
        CompressionPolicy next = m_policy;
        next.pdf = checked;
        showPolicy();
        saveAction(next);
    });
    connect(m_images, &QAbstractButton::clicked, this, [this](bool checked) {
        CompressionPolicy next = m_policy;
        next.images = checked;
        showPolicy();
        saveAction(next);
    });
    // QList::value gives 0 for an index outside photoSizes. The equality check skips a save
    // whenever the index already names the held size, as when showPolicy itself selects it.
    connect(m_sizes, &SectionTabs::currentIndexChanged, this, [this](int index) {
        const qint64 size = photoSizes.value(index);
        showPolicy();
        if (size == m_policy.imageTargetBytes)
            return;
        CompressionPolicy next = m_policy;
        next.imageTargetBytes = size;
        saveAction(next);
    });
    showPolicy();
}

void CompressionSettingsPanel::setPolicy(const CompressionPolicy &policy)
{
    m_policy = policy;
    showPolicy();
}

void CompressionSettingsPanel::showPolicy()
{
    m_pdf->setChecked(m_policy.pdf);
    m_images->setChecked(m_policy.images);
    // indexOf gives -1 for a size that is not in photoSizes, for example 300'000.
    m_sizes->setCurrentIndex(int(photoSizes.indexOf(m_policy.imageTargetBytes)));
    // The size tabs depend on both busy and the images flag, so they are refreshed here rather
    // than in setBusy.
    DisabledFocus::setBusyEnabled(m_sizes, m_busy, m_policy.images);
    // With photo compression off, the size row stays visible but is dimmed to 45% opacity.
    static_cast<QGraphicsOpacityEffect *>(m_sizeRow->graphicsEffect())
        ->setOpacity(m_policy.images ? 1.0 : 0.45);
}

// Without a store or client, nothing is sent and busy is left alone. save is not awaited: it runs
// to its first suspension, then returns, and clears busy itself.
void CompressionSettingsPanel::saveAction(CompressionPolicy policy)
{
    if (!m_store || !m_store->cloudAPI())
        return;
    setBusy(true);
    save(policy);
}

QCoro::Task<> CompressionSettingsPanel::save(CompressionPolicy policy)
{
    // The shared_ptr copy keeps the client alive across the await even if the store drops it
    // meanwhile.
    QPointer<CompressionSettingsPanel> self(this);
    std::shared_ptr<CloudAPI> api = m_store->cloudAPI();
    const CloudResult<Success> result = co_await api->setCompressionPolicy(policy);
    if (!self)
        co_return;
    if (!result) {
        setError(result.error().description());
        setBusy(false);
        co_return;
    }
    setError(QString());
    // The callback is copied so the suspended coroutine owns its own callable. Busy stays set
    // until the callback finishes, so the controls stay locked during the reload it runs.
    if (m_saved) {
        SavedCallback saved = m_saved;
        co_await saved();
        if (!self)
            co_return;
    }
    setBusy(false);
}

// The checkboxes are switched directly; the size tabs go through showPolicy, which also needs the
// images flag.
void CompressionSettingsPanel::setBusy(bool busy)
{
    m_busy = busy;
    DisabledFocus::setPartEnabled(m_pdf, !busy);
    DisabledFocus::setPartEnabled(m_images, !busy);
    showPolicy();
}

void CompressionSettingsPanel::setError(const QString &error)
{
    m_error = error;
    showError(m_errorLine, error);
}

EmailLimitPanel::EmailLimitPanel(WorkspaceStore *store, SavedCallback saved, QWidget *parent)
    : Panel(u"邮件通知"_s, parent)
    , m_store(store)
    , m_saved(std::move(saved))
{
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    SymbolLabelParts parts;
    parts.font = uiFont(13);
    parts.color = roleColor(PaletteRole::secondaryText);
    parts.symbolExtent = symbolExtent(13 * textStyles().symbolScale);
    m_state = new SymbolLabel(parts, this);
    top->addWidget(m_state, 1);
    QFont mono = uiFont(13);
    mono.setStyleHint(QFont::Monospace);
    m_sent = new PaletteLabel(QString(), roleColor(PaletteRole::secondaryText), mono,
                              TextWrap::singleLine, this);
    top->addWidget(m_sent);
    addLayout(top);
    addWidget(new Divider(this));

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(fieldLabel(u"每天最多发送"_s, this));
    m_field = new UniformTextField(this);
    m_field->setAccessibleName(u"每天最多发送"_s);
    m_field->setFixedWidth(120);
    row->addWidget(m_field);
    row->addWidget(new PaletteLabel(u"封"_s, roleColor(PaletteRole::secondaryText), uiFont(13),
                                    TextWrap::singleLine, this));
    row->addStretch(1);
    m_save = new AppButton(u"保存"_s, AppButtonStyle{AppButtonKind::primary, false}, this);
    row->addWidget(m_save);
    addLayout(row);

    addWidget(new PaletteLabel(u"按 UTC 日期计算（香港时间每天早上 8 点重置），验证邮件也计入。"
                               u"设为 0 暂停发送，未发出的邮件最多保留 3 天。"_s,
                               roleColor(PaletteRole::secondaryText), uiFont(textStyles().caption),
                               TextWrap::wrap, this));
    m_errorLine = errorLine(this);
    addWidget(m_errorLine);

    // QLineEdit::textChanged also fires for programmatic setText, so the limit that setEmail
    // writes passes through the filter as well.
    connect(m_field, &QLineEdit::textChanged, this, &EmailLimitPanel::textEdited);
    connect(m_save, &QAbstractButton::clicked, this, &EmailLimitPanel::saveAction);
    // No e-mail status has arrived yet, so parsedLimit is empty and Save starts disabled.
    refreshButton();
}

void EmailLimitPanel::setEmail(const DeveloperStatus::EmailStatus &email)
{
    // The field is overwritten only on the first status or when the backend's limit differs from
    // the last one. For example, a refresh that still reports 100 leaves a typed 50 in place.
    const bool limitChanged = !m_email || m_email->dailyLimit != email.dailyLimit;
    m_email = email;
    if (email.configured) {
        m_state->setSymbol(u"checkmark.circle"_s);
        m_state->symbolView()->setColorSource(roleColor(PaletteRole::success));
        m_state->setText(u"Brevo 已配置"_s);
    } else {
        m_state->setSymbol(u"exclamationmark.circle"_s);
        m_state->symbolView()->setColorSource([] { return Palette::systemOrange(); });
        m_state->setText(u"尚未配置 Brevo（BREVO_API_KEY、EMAIL_SENDER），不会发送任何邮件"_s);
    }
    m_sent->setText(u"今日已发 "_s + QString::number(email.sentToday) + u" / "_s +
                    QString::number(email.dailyLimit));
    if (limitChanged)
        m_field->setText(QString::number(email.dailyLimit));
    refreshButton();
}

QString EmailLimitPanel::filterText(const QString &text)
{
    // The characters whose first code point has a Unicode numeric type (any
    // script's digits, fractions, circled numbers, CJK numerals such as 壹
    // and 廿), in order.
    const QString numeric = splitDigitRuns(text).join(QString());
    // At most five characters, each counted once however many code points
    // it takes.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, numeric);
    // toNextBoundary returns -1 when there is no further boundary. Any result that does not move
    // forward ends the text, so "123456" stops at 5 and gives "12345". A non-ASCII numeral such as
    // 壹 passes the filter, but parseDecimalInt then rejects it.
    qsizetype end = 0;
    for (int count = 0; count < 5 && end < numeric.size(); ++count) {
        const qsizetype next = finder.toNextBoundary();
        end = next > end ? next : numeric.size();
    }
    return numeric.left(end);
}

std::optional<qint64> EmailLimitPanel::parseDecimalInt(const QString &text)
{
    qsizetype start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        start = 1;
    }
    // A lone sign or an empty string has no digits and gives nullopt.
    if (start == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Accumulate toward the sign so that the lowest value still fits.
        if (negative) {
            // For "-9223372036854775808", the last step has value -922337203685477580 and digit 8.
            // The bound (min + 8) / 10 equals value, so the check passes and the result is exactly
            // the minimum.
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            // For "9223372036854775808", the last step has value 922337203685477580. The bound
            // (max - 8) / 10 is 922337203685477579, so the value is over it and the parse fails
            // instead of overflowing.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

std::optional<qint64> EmailLimitPanel::parsedLimit() const
{
    // The allowed maximum arrives with the status, so nothing parses before setEmail.
    if (!m_email)
        return std::nullopt;
    const std::optional<qint64> value = parseDecimalInt(m_field->text());
    // With maximum 300, "500" and "-1" both give nullopt, which keeps Save disabled.
    if (!value || *value < 0 || *value > m_email->maximum)
        return std::nullopt;
    return value;
}

bool EmailLimitPanel::canSave() const
{
    const std::optional<qint64> limit = parsedLimit();
    // A limit equal to the current daily limit leaves nothing to save.
    return !m_busy && limit && m_email && *limit != m_email->dailyLimit;
}

void EmailLimitPanel::textEdited(const QString &text)
{
    const QString filtered = filterText(text);
    // setText emits textChanged again, and that nested call with the filtered text refreshes the
    // button; returning here skips a second refresh.
    if (filtered != text) {
        m_field->setText(filtered);
        return;
    }
    refreshButton();
}

void EmailLimitPanel::refreshButton()
{
    m_save->setEnabled(canSave());
}

void EmailLimitPanel::saveAction()
{
    const std::optional<qint64> limit = parsedLimit();
    // The m_busy check drops a second click while a save is in flight.
    if (!m_store || !m_store->cloudAPI() || !limit || m_busy)
        return;
    m_busy = true;
    refreshButton();
    save(*limit);
}

QCoro::Task<> EmailLimitPanel::save(qint64 limit)
{
    QPointer<EmailLimitPanel> self(this);
    std::shared_ptr<CloudAPI> api = m_store->cloudAPI();
    const CloudResult<Success> result = co_await api->setDeveloperEmailDailyLimit(limit);
    if (!self)
        co_return;
    if (!result) {
        setError(result.error().description());
    } else {
        setError(QString());
        if (m_saved) {
            SavedCallback saved = m_saved;
            co_await saved();
            if (!self)
                co_return;
        }
    }
    // Busy is cleared on failure too, so the same value can be retried.
    m_busy = false;
    refreshButton();
    // Saved, the button has nothing left to save: the keyboard that waited
    // on it goes on to the limit, for the next change.
    if (result && m_save->hasFocus() && !m_save->isEnabled())
        giveFocus(m_field, showsFocusRing(m_save));
}

void EmailLimitPanel::setError(const QString &error)
{
    m_error = error;
    showError(m_errorLine, error);
}

RoleTransferButton::RoleTransferButton(QWidget *parent)
    : AppButton(u"转让开发者权限"_s, parent)
{
}

const RoleTransferButtonMetrics &RoleTransferButton::metrics()
{
    static const RoleTransferButtonMetrics m;
    return m;
}

QSize RoleTransferButton::sizeHint() const
{
    // Widens the base hint by 2 × labelSidePadding, which is 48 px with the default metrics.
    return AppButton::sizeHint() + QSize(2 * metrics().labelSidePadding, 0);
}

QSize RoleTransferButton::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes away the room the symbol lies in.
    return sizeHint();
}

QRectF RoleTransferButton::symbolRect() const
{
    // The text is centred with equal room on both sides, so the leading room
    // starts where the button's padding ends.
    const int padding = AppButton::metrics().horizontalPadding;
    const qreal available = width() - 2.0 * padding;
    const qreal label = sizeHint().width() - 2.0 * padding;
    // left works out to padding + (width − sizeHint) / 2. At exactly the hinted width the symbol
    // starts at padding; 40 px wider it starts at padding + 20. When narrower it is clamped to
    // padding.
    const qreal left = padding + std::max(0.0, (available - label) / 2);
    const qreal side = metrics().symbolFrameWidth;
    return {left, (height() - side) / 2, side, side};
}

void RoleTransferButton::paintEvent(QPaintEvent *event)
{
    // The base paints the frame and text first; the symbol is drawn over them.
    AppButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button dims its symbol by the same disabledOpacity that AppButton uses.
    if (!isEnabled())
        painter.setOpacity(AppButton::metrics().disabledOpacity);
    const QRectF frame = symbolRect();
    const qreal size = AppButton::metrics().symbolSize;
    // The symbol is symbolSize tall and vertically centred, sits at the frame's left edge, and is
    // at most the frame's 16 px wide.
    Symbol::paint(
        &painter,
        QRectF(frame.left(), frame.center().y() - size / 2, std::min(size, frame.width()), size),
        symbolName, textColor());
}

DeveloperActionsPanel::DeveloperActionsPanel(std::function<void()> pause,
                                             std::function<void()> cleanup,
                                             std::function<void()> transfer, QWidget *parent)
    : Panel(u"管理操作"_s, parent)
{
    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    m_pause = new AppButton(u"暂停新上传"_s, m_row);
    m_pause->setSymbol(u"pause"_s);
    auto *clean = new AppButton(u"执行清理"_s, m_row);
    clean->setSymbol(u"arrow.triangle.2.circlepath"_s);
    auto *hand = new RoleTransferButton(m_row);
    m_transfer = hand;
    hand->setToolTip(u"转让后你会立即失去开发者权限；Cloudflare 账户所有权不变"_s);
    row->addWidget(m_pause);
    row->addWidget(clean);
    row->addStretch(1);
    // The stretch before this button pushes the transfer button to the far right of the row.
    row->addWidget(hand);
    addWidget(m_row);
    // Each callback is moved into its own lambda, and the panel calls it only on a click.
    connect(m_pause, &QAbstractButton::clicked, this, [pause = std::move(pause)] { pause(); });
    connect(clean, &QAbstractButton::clicked, this, [cleanup = std::move(cleanup)] { cleanup(); });
    connect(hand, &QAbstractButton::clicked, this,
            [transfer = std::move(transfer)] { transfer(); });
}

void DeveloperActionsPanel::setState(const DeveloperStatus &status, bool busy)
{
    m_pause->setText(status.uploadsPaused ? u"恢复上传"_s : u"暂停新上传"_s);
    m_pause->setSymbol(status.uploadsPaused ? u"play"_s : u"pause"_s);
    // Busy disables the whole row at once, transfer button included.
    DisabledFocus::setPartEnabled(m_row, !busy);
}
