/*
 * Builds an allowance summary widget: an optional title, a painted bar of the amounts against a
 * limit, and, when figures are shown, a row of figures, legends and a status text. The constructor
 * turns the arguments into AllowanceAmounts for a file-local bar widget, which works out its
 * shares through AllowanceShares on every paint. The bar, the legends and the status get their
 * colour from lambdas that hold a QPointer to the summary. Each paint therefore reads tintColor()
 * afresh, and gets a fallback colour once the summary is gone. All sizes and strengths come from
 * one static metrics object.
 */
#include "ledger/LedgerAllowanceSummary.h"

#include "model/Formatters.h"
#include "ui/AllowanceProgress.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The bar: approved, waiting and pending in one colour at falling
// strengths, against the limit, with a mark where an overrun passes it.
class LedgerBar : public QWidget {
public:
    // The colour is a callback rather than a value, so the bar repaints in whatever the owner's
    // tint is at paint time; the amounts are fixed at construction.
    LedgerBar(AllowanceAmounts amounts, bool showsOverflow, std::function<QColor()> color,
              int height, QWidget *parent)
        : QWidget(parent)
        , m_amounts(amounts)
        , m_overflow(showsOverflow)
        , m_color(std::move(color))
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(u"额度使用进度"_s);
    }

protected:
    // Paints the track as a pill, with its radius at half the height, then clips to it so the
    // square ends of the layer rectangles take the rounded shape. The layers are laid end to end
    // from the left, so on a 200-pixel bar with shares 0.5, 0.2 and 0.1 the fills span 0–100,
    // 100–140 and 140–160.
    void paintEvent(QPaintEvent *) override
    {
        const LedgerAllowanceMetrics &m = LedgerAllowanceSummary::metrics();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const qreal radius = box.height() / 2;
        const QPainterPath track = Shapes::continuousRoundedRect(box, radius);
        // The border role is tinted at twice trackOpacity, so with the default 0.5 this passes
        // 1.0.
        painter.fillPath(track, Palette::tint(PaletteRole::border, m.trackOpacity * 2));
        painter.setClipPath(track);
        const AllowanceShares shares = AllowanceShares::of(m_amounts, m_overflow);
        const QColor base = m_color();
        const qreal opacities[3] = {1.0, m.waitingOpacity, m.pendingOpacity};
        qreal x = 0;
        for (int layer = 0; layer < 3; ++layer) {
            const qreal w = shares.shares[size_t(layer)] * box.width();
            // A zero-width layer is skipped, but x still advances by its zero width, so the next
            // layer starts where the last visible one ended.
            if (w > 0)
                painter.fillRect(QRectF(x, 0, w, box.height()),
                                 Palette::withOpacity(base, opacities[layer]));
            x += w;
        }
        // The orange mark is centred on markFraction of the width and is markWidth wide; it is
        // only drawn when the shares report an overflow.
        if (shares.overflow && shares.markFraction > 0) {
            painter.fillRect(QRectF(shares.markFraction * box.width() - m.markWidth / 2, 0,
                                    m.markWidth, box.height()),
                             Palette::systemOrange());
        }
    }

private:
    AllowanceAmounts m_amounts;
    bool m_overflow;
    std::function<QColor()> m_color;
};

} // namespace

// A function-local static, built on the first call and shared by every summary and bar.
const LedgerAllowanceMetrics &LedgerAllowanceSummary::metrics()
{
    static const LedgerAllowanceMetrics m;
    return m;
}

LedgerAllowanceSummary::LedgerAllowanceSummary(const LedgerAllowanceArguments &arguments,
                                               QWidget *parent)
    : QWidget(parent)
    , m_arguments(arguments)
{
    const LedgerAllowanceMetrics &m = metrics();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    if (!arguments.title.isEmpty()) {
        layout->addWidget(new PaletteLabel(arguments.title, roleColor(PaletteRole::primaryText),
                                           uiFont(arguments.titleSize, QFont::DemiBold),
                                           TextWrap::wrap, this));
    }
    AllowanceAmounts amounts;
    amounts.used = arguments.used;
    // Without a limit this zero is replaced below: used 300, waiting 50 and pending 20 give a
    // limit of 370, so the layers fill the whole bar.
    amounts.limit = arguments.limit.value_or(Decimal(0));
    amounts.pending = arguments.pending;
    amounts.waiting = arguments.waiting;
    if (!arguments.limit) {
        // Without a limit the bar shows the amounts against themselves.
        amounts.limit = arguments.used + arguments.waiting + arguments.pending;
    }
    // The QPointer goes null when the summary is destroyed, so each colour lambda, which runs from
    // a child's paint, checks it before calling tintColor().
    QPointer<LedgerAllowanceSummary> self(this);
    // Overflow is passed to the shares only when the limit is not hard.
    layout->addWidget(new LedgerBar(
        amounts, !arguments.hardLimit, [self] { return self ? self->tintColor() : QColor(); },
        arguments.barHeight, this));
    // Without figures the widget holds only the title and the bar, and m_figures and m_status stay
    // null.
    if (!arguments.showsFigures)
        return;
    const QFont font = uiFont(m.figurePixelSize);
    auto *row = new QHBoxLayout;
    row->setSpacing(m.spacing * 2);
    m_figures = new PaletteLabel(figuresText(), roleColor(PaletteRole::secondaryText), font,
                                 TextWrap::wrap, this);
    row->addWidget(m_figures);
    // The legend text never draws below 0.7 opacity, so with the default metrics both waiting
    // (0.45) and pending (0.25) legends draw at 0.7.
    const auto addLegend = [&](const QString &label, const Decimal &amount, qreal opacity) {
        auto *legend = new PaletteLabel(
            u"● "_s + label + u' ' + formatHKD(amount),
            [self, opacity] {
                return self ? Palette::withOpacity(self->tintColor(), std::max(opacity, 0.7))
                            : QColor();
            },
            font, TextWrap::singleLine, this);
        row->addWidget(legend);
    };
    // A legend appears only for a positive amount; a zero or negative waiting or pending amount
    // gets none.
    if (arguments.waiting > Decimal(0))
        addLegend(arguments.waitingLabel, arguments.waiting, m.waitingOpacity);
    if (arguments.pending > Decimal(0))
        addLegend(arguments.pendingLabel, arguments.pending, m.pendingOpacity);
    // The stretch pushes the status label to the right end of the row.
    row->addStretch();
    const AllowanceStatusText status = allowanceStatusText(arguments);
    // The tone is fixed at construction: emphasis takes the summary's tint, and other tones go
    // through allowanceToneColor with the stored arguments.
    m_status = new PaletteLabel(
        status.text,
        [self, tone = status.tone]() -> QColor {
            if (!self)
                return Palette::secondaryText();
            if (tone == AllowanceTone::emphasis)
                return self->tintColor();
            return allowanceToneColor(tone, self->arguments());
        },
        uiFont(m.figurePixelSize, QFont::Medium), TextWrap::singleLine, this);
    row->addWidget(m_status);
    layout->addLayout(row);
}

QString LedgerAllowanceSummary::figuresText() const
{
    return allowanceUsedText(m_arguments);
}

QString LedgerAllowanceSummary::statusText() const
{
    return allowanceStatusText(m_arguments).text;
}

QColor LedgerAllowanceSummary::tintColor() const
{
    // An explicit colour wins; otherwise group summaries take the group tint and the rest take the
    // accent.
    if (m_arguments.color)
        return *m_arguments.color;
    return m_arguments.isGroup ? Palette::groupTint() : Palette::accent();
}
