/*
 * Builds the developer console's monitoring widgets: four usage meters in a grid, a header card
 * with a refresh button, and a safety panel for upload, billing and cleanup state.
 * DeveloperMeterRules turns a value and its limit into a ratio, a capped fraction, a tone and a
 * percentage. Each meter bar paints and reports through those rules, so the painted fill, the
 * percent label and the accessible value agree. DeveloperUsageGrid maps one DeveloperStatus onto
 * its four meters by position. The setStatus methods only copy the given status into labels and
 * fetch nothing themselves.
 */
#include "developer/DeveloperMonitoring.h"

#include "ui/AppButton.h"
#include "ui/DisabledFocus.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Symbol.h"
#include "ui/TextLink.h"
#include "ui/WidgetAccessibility.h"

#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QUrl billingPage(u"https://dash.cloudflare.com/?to=/:account/billing"_s);

// The orange is looked up each time the source is called, not fixed when the line is built.
ColorSource orangeColor()
{
    return [] {
        return Palette::systemOrange();
    };
}

// Builds a line with a symbol and text, where the symbol's size is the text's pixel size times the
// shared symbol scale.
SymbolLabel *symbolLine(const QString &symbol, const QString &text, ColorSource color,
                        int pixelSize, QFont::Weight weight = QFont::Normal)
{
    SymbolLabelParts parts;
    parts.symbol = symbol;
    parts.text = text;
    parts.color = std::move(color);
    parts.font = uiFont(pixelSize, weight);
    parts.symbolExtent = symbolExtent(pixelSize * textStyles().symbolScale);
    return new SymbolLabel(parts);
}

PaletteLabel *secondaryLabel(const QString &text, int pixelSize, TextWrap wrap = TextWrap::wrap)
{
    return new PaletteLabel(text, roleColor(PaletteRole::secondaryText), uiFont(pixelSize), wrap);
}

// A meter's bar is told as a progress bar: named by its title, its figures
// as the value's text and, since the desktop's accessibility bus carries
// values as numbers only, as its description too; its number is the shown
// percentage.
class DeveloperMeterBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DeveloperMeterBarAccessible(DeveloperMeterBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    [[nodiscard]] const DeveloperMeterBar *bar() const
    {
        return static_cast<const DeveloperMeterBar *>(widget());
    }

    QString text(QAccessible::Text kind) const override
    {
        // The value's text is the bar's accessible description, which setContent fills with the
        // figures, such as "1.2 GB / 8 GB".
        if (kind == QAccessible::Value)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }

    // Handing out the value interface is what lets the bar report a number as well as its text.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->percent(); }
    // Read-only: assistive technology cannot change the usage.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// Installed as an accessibility factory; for any object that is not a meter bar it returns null,
// so Qt asks its other factories.
QAccessibleInterface *meterBarFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<DeveloperMeterBar *>(object))
        return new DeveloperMeterBarAccessible(bar);
    return nullptr;
}

} // namespace

namespace DeveloperMeterRules {

// A limit of 0 or less means there is no ratio. A value over its limit gives a ratio above 1, so 9
// of 8 gives 1.125.
std::optional<double> ratio(qint64 value, qint64 limit)
{
    if (limit < 1)
        return std::nullopt;
    return double(value) / double(limit);
}

double fraction(qint64 value, qint64 limit)
{
    const std::optional<double> r = ratio(value, limit);
    // Negative ratios clamp to 0 and overfull ones to 1, so a bar never draws outside its track.
    return r ? std::clamp(*r, 0.0, 1.0) : 0.0;
}

MeterTone tone(qint64 value, qint64 limit)
{
    const std::optional<double> r = ratio(value, limit);
    if (!r)
        return MeterTone::accent;
    // Any ratio above 1 is also at least 0.95, so red covers everything from 95 %. For example, 9
    // of 8 and 19 of 20 are red, 16 of 20 is orange, and 15 of 20 keeps the accent.
    if (*r > 1 || *r >= 0.95)
        return MeterTone::red;
    if (*r >= 0.8)
        return MeterTone::orange;
    return MeterTone::accent;
}

QColor toneColor(MeterTone tone)
{
    switch (tone) {
    case MeterTone::red:
        return Palette::systemRed();
    case MeterTone::orange:
        return Palette::systemOrange();
    case MeterTone::accent:
        break;
    }
    // The accent case drops out of the switch so that every path returns a color.
    return Palette::accent();
}

int percent(qint64 value, qint64 limit)
{
    // Rounded from the clamped fraction: 1 of 3 gives 33, 2 of 3 gives 67, and 9 of 8 shows 100.
    return qRound(fraction(value, limit) * 100);
}

QString percentText(qint64 value, qint64 limit)
{
    return QLocale().toString(percent(value, limit)) + u"%"_s;
}

QString byteText(qint64 bytes)
{
    // Uses one decimal in SI units, so 1 500 000 bytes reads as 1.5 MB.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString numberText(qint64 value)
{
    return QLocale().toString(value);
}

} // namespace DeveloperMeterRules

DeveloperMeterBar::DeveloperMeterBar(QWidget *parent)
    : QWidget(parent)
{
    // The static initializer installs the factory once per process, when the first bar is built
    // and before any bar can be asked about.
    static const bool taught = [] {
        QAccessible::installFactory(meterBarFactory);
        return true;
    }();
    Q_UNUSED(taught);
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DeveloperMeterBar::setUsage(qint64 value, qint64 limit)
{
    // The old percentage is taken first so that an accessibility value event goes out only when
    // the whole percentage changes, not on every update.
    const int before = percent();
    m_value = value;
    m_limit = limit;
    update();
    if (percent() != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, percent());
        QAccessible::updateAccessibility(&event);
    }
}

int DeveloperMeterBar::percent() const
{
    return DeveloperMeterRules::percent(m_value, m_limit);
}

double DeveloperMeterBar::fraction() const
{
    return DeveloperMeterRules::fraction(m_value, m_limit);
}

MeterTone DeveloperMeterBar::tone() const
{
    return DeveloperMeterRules::tone(m_value, m_limit);
}

void DeveloperMeterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    // Clipping to the rounded track keeps a short fill inside the track's rounded ends.
    painter.setClipPath(clip);
    painter.fillPath(clip, Palette::withOpacity(Palette::border(), 0.5));
    // A 120-pixel track at 3 of 4 fills 90 pixels; at 0 no fill is drawn.
    const qreal width = track.width() * fraction();
    if (width > 0) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(track.left(), track.top(), width, track.height()), radius,
                            radius);
        painter.fillPath(fill, DeveloperMeterRules::toneColor(tone()));
    }
}

DeveloperMeter::DeveloperMeter(QWidget *parent)
    : Panel(QString(), parent)
{
    // A group named by its title, its help as the description.
    setAccessibleRole(this, QAccessible::Grouping);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = symbolLine(QString(), QString(), roleColor(PaletteRole::secondaryText), 13);
    // The symbol takes the accent color while the title text stays secondary.
    m_title->symbolView()->setColorSource(roleColor(PaletteRole::accent));
    top->addWidget(m_title);
    top->addStretch(1);
    m_percent = secondaryLabel(QString(), 13, TextWrap::singleLine);
    top->addWidget(m_percent);
    addLayout(top);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(6);
    QFont big = uiFont(28, QFont::DemiBold);
    m_display =
        new PaletteLabel(QString(), roleColor(PaletteRole::primaryText), big, TextWrap::singleLine);
    m_limit = secondaryLabel(QString(), 13, TextWrap::singleLine);
    // The large figure sits on the baseline and the smaller limit at the bottom, so the two read
    // as one line.
    figures->addWidget(m_display, 0, Qt::AlignBaseline);
    figures->addWidget(m_limit, 0, Qt::AlignBottom);
    figures->addStretch(1);
    addLayout(figures);

    m_bar = new DeveloperMeterBar(this);
    addWidget(m_bar);
}

void DeveloperMeter::setContent(const DeveloperMeterContent &content)
{
    // The content is kept so that content() can hand it back.
    m_content = content;
    m_title->setText(content.title);
    m_title->setSymbol(content.symbol);
    // The percentage comes from the raw value and limit, not from the display strings.
    m_percent->setText(DeveloperMeterRules::percentText(content.value, content.limit));
    m_display->setText(content.display);
    m_limit->setText(u"/ "_s + content.limitDisplay);
    // The bar gets the same pair, so its fill, tone and accessible number match the label.
    m_bar->setUsage(content.value, content.limit);
    setAccessibleName(content.title);
    m_bar->setAccessibleName(content.title + u"使用进度"_s);
    // This description is what the bar's accessible value text reads back.
    m_bar->setAccessibleDescription(content.display + u" / "_s + content.limitDisplay);
    setToolTip(content.help);
}

DeveloperOverview::DeveloperOverview(std::function<void()> refresh, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);

    auto *badge = new QWidget(this);
    badge->setFixedSize(58, 58);
    badge->setObjectName(u"overviewBadge"_s);
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(
        new SymbolView(u"shield.lefthalf.filled"_s, roleColor(PaletteRole::accent), 26, badge), 0,
        Qt::AlignCenter);
    row->addWidget(badge);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(new PaletteLabel(u"Vestrano 运行与费用防护"_s,
                                       roleColor(PaletteRole::primaryText), uiFont(20, QFont::Bold),
                                       TextWrap::singleLine));
    m_time = secondaryLabel(QString(), textStyles().caption, TextWrap::singleLine);
    column->addWidget(m_time);
    row->addLayout(column);
    row->addStretch(1);

    m_button = new AppButton(u"刷新"_s, this);
    m_button->setSymbol(u"arrow.clockwise"_s);
    // The callback is moved into the slot; an empty function makes the button do nothing.
    connect(m_button, &QAbstractButton::clicked, this, [refresh = std::move(refresh)] {
        if (refresh)
            refresh();
    });
    row->addWidget(m_button);
    // The card starts out loading, with no time shown, until its owner calls setState.
    setState(true, std::nullopt);
}

void DeveloperOverview::setState(bool loading, std::optional<Date> refreshed)
{
    m_button->setText(loading ? u"正在刷新…"_s : u"刷新"_s);
    // While loading, the button shows the busy text and is disabled through DisabledFocus.
    DisabledFocus::setPartEnabled(m_button, !loading);
    m_time->setVisible(refreshed.has_value());
    if (refreshed) {
        // Only the local time of day is shown, as hours, minutes and seconds; the date is left
        // out.
        const QTime time = refreshed->toDateTime().toLocalTime().time();
        m_time->setText(u"更新于 "_s + QLocale().toString(time, u"HH:mm:ss"_s));
    }
}

void DeveloperOverview::paintEvent(QPaintEvent *)
{
    // The badge's rounded square behind the shield.
    QWidget *badge = findChild<QWidget *>(u"overviewBadge"_s);
    // Without the badge there is nothing to paint behind it.
    if (!badge)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The badge is a plain widget, so this parent paints its rounded square with 16-pixel corners
    // at the badge's geometry.
    path.addRoundedRect(QRectF(badge->geometry()), 16, 16);
    painter.fillPath(path, Palette::selectedSurface());
}

DeveloperUsageGrid::DeveloperUsageGrid(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(18);
    // Meter i goes to row i / 2 and column i % 2, so meters 0 and 1 share the first row and 2 and
    // 3 the second.
    for (int i = 0; i < 4; ++i) {
        auto *meter = new DeveloperMeter(this);
        m_meters.append(meter);
        grid->addWidget(meter, i / 2, i % 2);
    }
    // Equal stretch splits the width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

QList<DeveloperMeterContent> DeveloperUsageGrid::meterContents(const DeveloperStatus &status)
{
    using namespace DeveloperMeterRules;
    // The order here must match the grid's meters, which setStatus pairs by index. Each entry
    // lists title, value, limit, display, limit display, help and symbol, in
    // DeveloperMeterContent's field order.
    return {
        {u"云端附件容量"_s, status.storageBytes, status.storageLimit, byteText(status.storageBytes),
         byteText(status.storageLimit),
         status.attachmentsEnabled ? u"8 GB 硬上限，包含上传预留与待清理文件"_s
                                   : u"R2 未启用，附件仍保存在原电脑"_s,
         u"externaldrive"_s},
        {u"D1 数据库"_s, status.databaseBytes, status.databaseSafetyLimit,
         byteText(status.databaseBytes), byteText(status.databaseSafetyLimit),
         u"400 MB 为容量预警参考值"_s, u"cylinder.split.1x2"_s},
        {u"今日请求"_s, status.requestsToday, status.requestLimit, numberText(status.requestsToday),
         numberText(status.requestLimit),
         u"Vestrano 应用自己的限额，不等于 Cloudflare 全账户请求数"_s, u"network"_s},
        {u"本月 R2 写入"_s, status.r2WritesMonth, status.r2WriteLimit,
         numberText(status.r2WritesMonth), numberText(status.r2WriteLimit),
         u"本月下载 "_s + numberText(status.r2ReadsMonth) + u" / "_s +
             numberText(status.r2ReadLimit),
         u"arrow.up.doc"_s},
    };
}

void DeveloperUsageGrid::setStatus(const DeveloperStatus &status)
{
    const QList<DeveloperMeterContent> contents = meterContents(status);
    // Indexing contents by meter position relies on meterContents giving at least as many entries
    // as there are meters; both are four.
    for (int i = 0; i < m_meters.size(); ++i)
        m_meters[i]->setContent(contents[i]);
}

DeveloperSafetyPanel::DeveloperSafetyPanel(QWidget *parent)
    : Panel(u"防护状态"_s, parent)
{
    const int callout = textStyles().callout;
    auto *top = new QHBoxLayout;
    m_state = symbolLine(QString(), QString(), roleColor(PaletteRole::accent), 13);
    top->addWidget(m_state);
    top->addStretch(1);
    m_counts = secondaryLabel(QString(), 13, TextWrap::singleLine);
    top->addWidget(m_counts);
    addLayout(top);

    addWidget(
        secondaryLabel(u"每个附件 1 MB，每笔报销最多 5 个；每个账户每分钟20次、每天200次上传。"
                       u"容量与请求限额均由服务端执行。"_s,
                       callout));
    addWidget(new Divider(this));
    // The billing line starts with the warning text and is only shown or hidden later.
    m_billing = symbolLine(u"exclamationmark.shield"_s, billingWarning, orangeColor(), 13);
    addWidget(m_billing);
    m_billingMessage = secondaryLabel(QString(), callout);
    addWidget(m_billingMessage);
    addWidget(
        secondaryLabel(u"应用内拒绝请求不能撤销已经到达 Worker 的调用费用。请同时核对 "
                       u"Cloudflare 套餐、账单提醒及原生支出上限；这里不会自动升级任何套餐。"_s,
                       textStyles().caption));
    auto *link = new TextLink(u"打开 Cloudflare 账单与用量"_s, this);
    link->setAccessibleName(link->text());
    // Opens the billing page in the system's browser through QDesktopServices.
    connect(link, &QAbstractButton::clicked, this, [] { QDesktopServices::openUrl(billingPage); });
    addWidget(link, 0);
    // Left alignment keeps the link at its own width instead of stretching it.
    contentLayout()->setAlignment(link, Qt::AlignLeft);

    auto *housekeeping = new QHBoxLayout;
    m_backlog = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText), uiFont(callout),
                                 TextWrap::singleLine);
    m_deletions = new PaletteLabel(QString(), roleColor(PaletteRole::primaryText), uiFont(callout),
                                   TextWrap::singleLine);
    housekeeping->addWidget(m_backlog);
    housekeeping->addStretch(1);
    housekeeping->addWidget(m_deletions);
    addLayout(housekeeping);
    m_lastCleanup = secondaryLabel(QString(), textStyles().caption, TextWrap::singleLine);
    addWidget(m_lastCleanup);
}

void DeveloperSafetyPanel::setStatus(const DeveloperStatus &status)
{
    // Paused uploads take precedence over the attachments state on the status line.
    if (status.uploadsPaused) {
        m_state->setText(u"上传已暂停"_s);
        m_state->setSymbol(u"pause.circle"_s);
        m_state->setColorSource(orangeColor());
    } else {
        m_state->setText(status.attachmentsEnabled ? u"上传保护已启用"_s
                                                   : u"附件保护已就绪，R2 未启用"_s);
        m_state->setSymbol(u"checkmark.shield"_s);
        m_state->setColorSource(roleColor(PaletteRole::accent));
    }
    m_counts->setText(QString::number(status.teamCount) + u" 个团队，"_s +
                      QString::number(status.userCount) + u" 个账户"_s);
    // A verified billing setup needs no warning.
    m_billing->setVisible(!status.billingVerified);
    // The backend's billing message is shown whether or not billing is verified.
    m_billingMessage->setText(status.billingMessage);
    m_backlog->setText(u"待清理文件："_s + QString::number(status.cleanupBacklog));
    m_deletions->setText(u"待永久注销："_s + QString::number(status.pendingDeletions));
    // The last-cleanup line appears only when the backend sent a time; the seconds since 1970 are
    // shown in local time in the locale's short format.
    m_lastCleanup->setVisible(status.lastCleanup.has_value());
    if (status.lastCleanup) {
        const QDateTime time =
            Date::fromSecondsSince1970(*status.lastCleanup).toDateTime().toLocalTime();
        m_lastCleanup->setText(u"上次自动清理："_s +
                               QLocale().toString(time, QLocale::ShortFormat));
    }
}
