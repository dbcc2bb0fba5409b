#pragma once

#include "cloud/DeveloperStatus.h"
#include "model/Date.h"
#include "ui/Panel.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class PaletteLabel;
class SymbolLabel;

// How full a usage meter is drawn.
enum class MeterTone { accent, orange, red };

namespace DeveloperMeterRules {
// value ÷ limit, or none when the limit is below 1.
[[nodiscard]] std::optional<double> ratio(qint64 value, qint64 limit);
// The ratio capped at 1; 0 without a ratio.
[[nodiscard]] double fraction(qint64 value, qint64 limit);
// Red from 0.95 on, orange from 0.8 on, the accent otherwise and without a ratio.
[[nodiscard]] MeterTone tone(qint64 value, qint64 limit);
[[nodiscard]] QColor toneColor(MeterTone tone);
// The shown fraction as a whole percentage (0 to 100).
[[nodiscard]] int percent(qint64 value, qint64 limit);
// The same in the current locale's digits, with "%".
[[nodiscard]] QString percentText(qint64 value, qint64 limit);
// Decimal byte count (1 kB = 1000 bytes) and grouped integer text.
[[nodiscard]] QString byteText(qint64 bytes);
[[nodiscard]] QString numberText(qint64 value);
} // namespace DeveloperMeterRules

// The capsule bar of one meter. Assistive technology hears a progress bar
// whose number is the shown percentage and whose text (its accessible
// description) is the figures.
class DeveloperMeterBar : public QWidget {
    Q_OBJECT

public:
    explicit DeveloperMeterBar(QWidget *parent = nullptr);
    void setUsage(qint64 value, qint64 limit);
    [[nodiscard]] double fraction() const;
    [[nodiscard]] int percent() const;
    [[nodiscard]] MeterTone tone() const;
    [[nodiscard]] QSize sizeHint() const override { return {120, 10}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_value = 0;
    qint64 m_limit = 0;
};

struct DeveloperMeterContent {
    QString title;
    qint64 value = 0;
    qint64 limit = 0;
    QString display;
    QString limitDisplay;
    QString help;
    QString symbol;
};

// One usage meter: title and percentage, the used amount over its limit, and
// the bar.
class DeveloperMeter : public Panel {
    Q_OBJECT

public:
    explicit DeveloperMeter(QWidget *parent = nullptr);
    void setContent(const DeveloperMeterContent &content);
    [[nodiscard]] const DeveloperMeterContent &content() const { return m_content; }
    [[nodiscard]] DeveloperMeterBar *bar() const { return m_bar; }
    [[nodiscard]] PaletteLabel *percentLabel() const { return m_percent; }

private:
    DeveloperMeterContent m_content;
    SymbolLabel *m_title;
    PaletteLabel *m_percent;
    PaletteLabel *m_display;
    PaletteLabel *m_limit;
    DeveloperMeterBar *m_bar;
};

// The header card: title, time of the last load and the refresh button.
class DeveloperOverview : public QWidget {
    Q_OBJECT

public:
    explicit DeveloperOverview(std::function<void()> refresh, QWidget *parent = nullptr);
    void setState(bool loading, std::optional<Date> refreshed);
    [[nodiscard]] AppButton *refreshButton() const { return m_button; }
    [[nodiscard]] PaletteLabel *timeLabel() const { return m_time; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteLabel *m_time;
    AppButton *m_button;
};

// The four meters, two rows of two.
class DeveloperUsageGrid : public QWidget {
    Q_OBJECT

public:
    explicit DeveloperUsageGrid(QWidget *parent = nullptr);
    void setStatus(const DeveloperStatus &status);
    [[nodiscard]] QList<DeveloperMeter *> meters() const { return m_meters; }
    [[nodiscard]] static QList<DeveloperMeterContent> meterContents(const DeveloperStatus &status);

private:
    QList<DeveloperMeter *> m_meters;
};

// Upload protection, the backend's limits, billing and housekeeping.
class DeveloperSafetyPanel : public Panel {
    Q_OBJECT

public:
    static inline const QString billingWarning = QStringLiteral("Cloudflare 账单尚未核实");

    explicit DeveloperSafetyPanel(QWidget *parent = nullptr);
    void setStatus(const DeveloperStatus &status);
    [[nodiscard]] SymbolLabel *stateLine() const { return m_state; }
    [[nodiscard]] SymbolLabel *billingWarningLine() const { return m_billing; }
    [[nodiscard]] PaletteLabel *lastCleanupLabel() const { return m_lastCleanup; }

private:
    SymbolLabel *m_state;
    PaletteLabel *m_counts;
    SymbolLabel *m_billing;
    PaletteLabel *m_billingMessage;
    PaletteLabel *m_backlog;
    PaletteLabel *m_deletions;
    PaletteLabel *m_lastCleanup;
};
